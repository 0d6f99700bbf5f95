#include "app/program.h"
#include "driver/process.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  lumafix::PrepareProcess();
  return lumafix::RunProgram(lumafix::ArgumentsOf(argc, argv));
}
