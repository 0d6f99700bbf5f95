#include "fuzz/texture_block_check.h"

#include "fuzz/fuzz_support.h"
#include "preview/texture_block.h"

namespace lumafix::fuzz {

void CheckTextureBlock(const WorldTextures& found) {
  if (found.textures.size() > kMaxShownTextures) Broken("too many textures");
  if (found.textures.empty() == found.none.empty()) {
    Broken("no line for no textures, or one beside them");
  }
  for (const WorldTexture& texture : found.textures) {
    const Picture& picture = texture.picture;
    if (picture.width < 1 || picture.height < 1 ||
        picture.indices.size() !=
            static_cast<std::size_t>(picture.width) *
                static_cast<std::size_t>(picture.height)) {
      Broken("a texture of the wrong size");
    }
  }
  const TextureBlockLayout layout = LayOutTextureBlock(found, 600);
  for (const TexturePlace& place : layout.places) {
    if (place.bright_x + place.width > layout.width ||
        place.y + place.height > layout.height) {
      Broken("a texture outside its block");
    }
  }
  Canvas canvas;
  canvas.width = layout.width;
  canvas.height = layout.height;
  canvas.rgb.resize(3 * static_cast<std::size_t>(canvas.width) *
                    static_cast<std::size_t>(canvas.height));
  PaletteBytes palette{};
  DrawTextureBlock(canvas, layout, found, palette, palette, 0, 0);
}

}  // namespace lumafix::fuzz
