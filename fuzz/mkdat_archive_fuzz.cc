// lumafix-mkdat's reading of archives and PCX files from arbitrary bytes:
// a refusal with a message is fine, anything else is not.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>

#include "driver/dos_name.h"
#include "fuzz/fuzz_support.h"
#include "mkdat/data_file_builder.h"
#include "palette/pak_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  fuzz::WriteInput("pak0.pak", data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    // A name met again is read as its first entry, which is what is checked.
    std::set<std::string> seen;
    for (const PakEntry& entry : ReadPakDirectory("pak0.pak")) {
      if (!seen.insert(LowerAscii(entry.name)).second) continue;
      const PakEntry found = FindLump("pak0.pak", entry.name);
      if (found.offset != entry.offset || found.length != entry.length) {
        fuzz::Broken("another entry found for the name");
      }
      const std::string lump = ReadLumpBytes("pak0.pak", found, 1024);
      if (lump.size() != std::min<std::size_t>(entry.length, 1024)) {
        fuzz::Broken("lump of the wrong length");
      }
    }
  } catch (const Refusal&) {
  }
  try {
    const std::string palette = mkdat::PaletteFromColormap(bytes, "input");
    mkdat::Quake2Template(bytes);
    if (palette.size() != 768) fuzz::Broken("palette of the wrong length");
  } catch (const Refusal&) {
  }
  return 0;
}
