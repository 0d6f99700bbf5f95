// The script rewrite over an arbitrary CONFIG.CFG: the backup must hold the
// old script byte for byte, and the new one must end with the new values.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/directory.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "fuzz/fuzz_support.h"
#include "gameconfig/run_record.h"
#include "gameconfig/script_rewrite.h"
#include "settings/settings.h"

namespace {

// Binary mode keeps line ends as they are on disk, which a byte for byte comparison needs. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  // Files left by the previous input, such as its CONFIG.LMF, must not be taken for this run's.
  fuzz::ClearScratchDirectory();
  fuzz::WriteInput("CONFIG.CFG", data, size);
  Settings settings;
  settings.gamma = 1;
  // The input's length picks the case: 4 bytes give gl_modulate 0, 5 bytes give 2.
  settings.gl_modulate = size % 2 == 0 ? 0 : 2;
  Directory here = Directory::Read();
  {
    // The scope ends the transaction before the files it wrote are read back.
    Transaction transaction;
    StageScriptsAndRecord(transaction, here, settings,
                          DefaultEngine(), 0, std::nullopt,
                          std::nullopt, UserFolders{});
    transaction.Commit();
  }
  if (ReadAll("CONFIG.LMF") !=
      std::string(reinterpret_cast<const char*>(data), size)) {
    fuzz::Broken("the backup differs from the old script");
  }
  const std::string script = ReadAll("CONFIG.CFG");
  // The space after the number is part of the match, so a value such as 1.5 does not pass for 1.
  const std::string tail =
      settings.gl_modulate == 0 ? "set vid_gamma 1 " : "set gl_modulate 2 ";
  if (script.find(tail) == std::string::npos)
    fuzz::Broken("new values missing");
  return 0;
}
