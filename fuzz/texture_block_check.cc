/*
 * Checks a search result in stages, stopping the process through Broken at the first property that
 * fails. The printed lines and the pictures' sizes come first, since the drawing stage relies on
 * those pictures. The block is then laid out and drawn alone on a canvas of its own, and last laid
 * out again within the whole preview, where its place among the other parts is checked without
 * drawing.
 */
#include "fuzz/texture_block_check.h"

#include "fuzz/fuzz_support.h"
#include "preview/preview_layout.h"
#include "preview/texture_block.h"

namespace lumafix::fuzz {

namespace {

// True when a line the program prints holds a control byte: a name read
// from the archives must reach it escaped.
bool HasControlByte(const std::string& line) {
  for (const char c : line) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
    // cast keeps them out of the control range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

void CheckTextureBlock(const WorldTextures& found) {
  for (const std::string& line : found.skipped) {
    if (HasControlByte(line)) Broken("a control byte in a skipped line");
  }
  if (HasControlByte(found.source) || HasControlByte(found.none)) {
    Broken("a control byte in the textures' line");
  }
  if (found.textures.size() > kMaxShownTextures) Broken("too many textures");
  // Exactly one of the two must be empty: textures come without the line that explains their
  // absence, and no textures come with it.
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
  // The colours drawn are not looked at, only where the pixels land, so both palettes can stay
  // zero.
  PaletteBytes palette{};
  DrawTextureBlock(canvas, layout, found, palette, palette, 0, 0);

  PreviewText text;
  text.title = "Quake 1";
  text.figures = {"Picture: gfx/conback.lmp from pak0.pak, 320x200"};
  const PreviewLayout preview = LayoutFor(nullptr, found, text);
  const TextureBlockLayout& block = preview.texture_block;
  if (block.places.size() !=
      (found.textures.empty() ? 0 : layout.places.size())) {
    Broken("the preview's block lost a texture");
  }
  if (preview.texture_x < 0 || preview.texture_y < 0 ||
      preview.texture_x + block.width > preview.width ||
      preview.texture_y + block.height > preview.height) {
    Broken("the block outside the preview's canvas");
  }
  // Two rectangles are apart when one ends at or before the other's start on either axis. Touching
  // edges pass: a block at x 0 of width 100 is clear of a grid at x 100.
  const auto apart = [&](int x, int y, int width, int height) {
    return preview.texture_x + block.width <= x ||
           x + width <= preview.texture_x ||
           preview.texture_y + block.height <= y ||
           y + height <= preview.texture_y;
  };
  // A palette is a square of 16 by 16 swatches, 256 in all.
  constexpr int kGrid = 16 * PreviewLayout::kSwatch;
  // A block without places covers nothing, so its position beside the other parts does not matter.
  if (!block.places.empty() &&
      (!apart(preview.stock_grid_x, preview.stock_grid_y, kGrid, kGrid) ||
       !apart(preview.bright_grid_x, preview.bright_grid_y, kGrid, kGrid) ||
       !apart(preview.plot_x, preview.plot_y, PreviewLayout::kPlot,
              PreviewLayout::kPlot))) {
    Broken("the block on the palettes or the plot");
  }
}

}  // namespace lumafix::fuzz
