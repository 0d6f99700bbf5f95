// The block of the game's own textures on the preview: a label naming the
// map or folder they came from, then each texture under its name, stock
// and brightened side by side, in rows as wide as the layout gives. A small
// texture is scaled up and a large one down, so that each is readable and
// none takes the canvas. Where there is no texture, the block is the one
// line that says why.
#pragma once

#include <string>
#include <vector>

#include "palette/palette_io.h"
#include "preview/canvas.h"
#include "preview/texture_choice.h"
#include "preview/world_textures.h"

namespace lumafix {

// Textures whose longer side is below kSmallTexture are scaled up by the
// largest whole factor that keeps it at most kSmallTexture; those above
// kLargeTexture (which the textures found are kept at) are scaled down as
// they are kept (KeepStep).
inline constexpr int kSmallTexture = 64;
PictureScale ScaleOf(const Picture& picture);

// As ScaleOf, but no larger than `largest` on the longer side: one
// larger is drawn by the whole factor down that brings it there (a
// texture of 128 pixels at 64 for a `largest` of 64).
PictureScale ScaleWithin(const Picture& picture, int largest);

// The spaces of the block, in pixels: between a label and what it labels,
// between the stock and the brightened picture, between two textures and
// between two rows of them.
inline constexpr int kTextureLabelGap = 4;
inline constexpr int kTexturePairGap = 4;
inline constexpr int kTextureGap = 16;

// Where a texture goes, from the block's top left.
struct TexturePlace {
  int label_x = 0, label_y = 0;  // its name
  int stock_x = 0, bright_x = 0, y = 0;
  int width = 0, height = 0;  // of each of its two pictures
  PictureScale scale;
};

struct TextureBlockLayout {
  int width = 0, height = 0;
  // The block's label (or the line saying there is no texture), broken
  // into lines that fit; each line a cell height of the font apart.
  std::vector<std::string> label_lines;
  std::vector<TexturePlace> places;  // one per texture, in their order
};

// The block's label: the map or folder the textures came from, and what the
// two pictures of each are; or `textures.none`.
std::string TextureBlockLabel(const WorldTextures& textures);

// The line the preview prints about the textures, and shows among its
// figures: where they came from and how many are shown
// ("Textures: maps/start.bsp from pak0.pak, 6 shown"), or why there are
// none ("Textures: " and `textures.none`).
std::string TexturesLine(const WorldTextures& textures);

// The block laid out in `width` pixels: its label broken to fit, then as
// many textures on a row as fit (one at least, so that a texture wider
// than `width` makes the block wider), each drawn at ScaleWithin `largest`.
// Its width is what it takes, at most `width` unless one texture alone is
// wider.
TextureBlockLayout LayOutTextureBlock(const WorldTextures& textures, int width,
                                      int largest = kLargeTexture);

// Draws the block `layout` places with its top left at (x, y): the words in
// the preview's text colour, each texture's indices in the stock and the
// brightened palette; the rest is left as it is. The canvas holds the
// whole block there.
void DrawTextureBlock(Canvas& canvas, const TextureBlockLayout& layout,
                      const WorldTextures& textures, const PaletteBytes& stock,
                      const PaletteBytes& bright, int x, int y);

}  // namespace lumafix
