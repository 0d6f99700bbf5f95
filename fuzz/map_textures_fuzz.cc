// The map reader of lumafix-preview over arbitrary bytes taken as a map: it
// asks only for bytes inside the map, and every texture it gives has a size
// within the caps and its pixels inside the map; every other outcome is a
// refusal. Then the same bytes as the start map of an archive, through the
// search, the choice and the block, drawn on a canvas of the size the block
// says it takes.
#include <cstdint>
#include <string>

#include "driver/run_error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/texture_block_check.h"
#include "palette/pak_archive.h"
#include "preview/bsp_textures.h"
#include "preview/world_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ReadBytesAt read = [&](std::uint64_t offset, std::size_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) {
      fuzz::Broken("a read outside the map");
    }
    return bytes.substr(static_cast<std::size_t>(offset), count);
  };
  try {
    const MapTextures map = ReadMapTextures(bytes.size(), read, "input");
    for (const MapTexture& texture : map.textures) {
      if (texture.width < 1 || texture.height < 1 ||
          texture.width > static_cast<int>(kMaxMapTextureSide) ||
          texture.height > static_cast<int>(kMaxMapTextureSide)) {
        fuzz::Broken("a texture beyond the caps");
      }
      const Picture picture = ReadMapTexturePixels(texture, read).picture;
      if (picture.indices.size() !=
          static_cast<std::size_t>(texture.width) *
              static_cast<std::size_t>(texture.height)) {
        fuzz::Broken("a texture of the wrong size");
      }
    }
  } catch (const Refusal&) {
  }

  fuzz::EnterScratchDirectory();
  const std::string archive = BuildPak({{"maps/start.bsp", bytes}});
  fuzz::WriteInput("pak0.pak",
                   reinterpret_cast<const std::uint8_t*>(archive.data()),
                   archive.size());
  fuzz::CheckTextureBlock(
      FindWorldTextures({"pak0.pak"}, kQuake1Facts, std::nullopt));
  return 0;
}
