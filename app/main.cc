#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "driver/files.h"

int main(int argc, char** argv) {
  lumafix::PrepareProcess();
  return lumafix::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
