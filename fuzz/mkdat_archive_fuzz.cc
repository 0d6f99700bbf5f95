// lumafix-mkdat's reading of archives and PCX files from arbitrary bytes:
// a refusal with a message is fine, anything else is not.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "mkdat/data_file_builder.h"
#include "mkdat/pak_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  fuzz::WriteInput("pak0.pak", data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    for (const mkdat::PakEntry& entry : mkdat::ReadPakDirectory("pak0.pak")) {
      const std::string lump = mkdat::ReadLump("pak0.pak", entry.name);
      if (lump.size() != entry.length) fuzz::Broken("lump of the wrong length");
    }
  } catch (const mkdat::MkdatError&) {
  }
  try {
    const std::string palette = mkdat::PaletteFromColormap(bytes, "input");
    mkdat::Quake2Template(bytes);
    if (palette.size() != 768) fuzz::Broken("palette of the wrong length");
  } catch (const mkdat::MkdatError&) {
  }
  return 0;
}
