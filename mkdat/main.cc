#include "driver/companion.h"
#include "driver/process.h"
#include "mkdat/mkdat.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  lumafix::PrepareProcess();
  return lumafix::mkdat::RunMkdat(lumafix::ArgumentsOf(argc, argv),
                                  lumafix::CompanionOutput(),
                                  lumafix::CompanionError());
}
