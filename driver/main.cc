/*
 * Passes the arguments after the program's name to RunProgram and returns its exit code.
 */
#include <string>
#include <vector>

#include "driver/main_sequence.h"

int main(int argc, char** argv) {
  return lumafix::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
