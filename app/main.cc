#include <string>
#include <vector>

#include "app/main_sequence.h"

int main(int argc, char** argv) {
  return lumafix::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
