#include "driver/process.h"

#include "driver/files_platform.h"

namespace lumafix {

void PrepareProcess() { platform::PrepareProcess(); }

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace lumafix
