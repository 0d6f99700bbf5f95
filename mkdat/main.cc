#include <iostream>
#include <string>
#include <vector>

#include "driver/files.h"
#include "mkdat/mkdat.h"

int main(int argc, char** argv) {
  lumafix::PrepareProcess();
  return lumafix::mkdat::RunMkdat(
      std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
