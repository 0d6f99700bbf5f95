// Quake 2's .wal textures as lumafix-preview reads them, over arbitrary
// bytes taken as the one texture of a folder (beside a sky, which is never
// read): the texture is shown with as many indices as its size, or skipped
// with one line. Then the block, drawn on a canvas of the size it says it
// takes.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/texture_block_check.h"
#include "palette/pak_archive.h"
#include "preview/world_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::EnterScratchDirectory();
  const std::string archive = BuildPak(
      {{"textures/e1u1/sky1.wal", bytes}, {"textures/e1u1/wall.wal", bytes}});
  fuzz::WriteInput("pak0.pak",
                   reinterpret_cast<const std::uint8_t*>(archive.data()),
                   archive.size());
  const WorldTextures found =
      FindWorldTextures({"pak0.pak"}, kQuake2Facts, std::nullopt);
  if (found.textures.size() + found.skipped.size() != 1) {
    fuzz::Broken("the texture neither shown nor skipped once");
  }
  fuzz::CheckTextureBlock(found);
  return 0;
}
