#include "driver/companion.h"
#include "driver/process.h"
#include "preview/preview.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  lumafix::PrepareProcess();
  return lumafix::preview::RunPreview(lumafix::ArgumentsOf(argc, argv),
                                      lumafix::CompanionOutput(),
                                      lumafix::CompanionError());
}
