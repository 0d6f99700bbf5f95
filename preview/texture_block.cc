/*
 * Layout and drawing are two passes. The first picks a scale for each texture, breaks the label
 * and fixes positions relative to the block's corner, which also gives the size of canvas the
 * block needs. The second adds its own offset and draws through the two palettes, reusing the
 * scale stored with each place, so the room reserved and the pixels drawn agree. The textures
 * drawn have to be the ones laid out, in the same order, since places and textures are matched by
 * index.
 */
#include "preview/texture_block.h"

#include <algorithm>

#include "preview/bitmap_font.h"
#include "preview/drawing.h"

namespace lumafix {

namespace {

// A texture is drawn with the pixel at the top left of each block it is
// scaled down by, where the game's picture takes the one at the centre.
void DrawTexture(Canvas& canvas, const Picture& picture,
                 const PaletteBytes& palette, PictureScale scale, int x,
                 int y) {
  const int width = scale.Shown(picture.width);
  const int height = scale.Shown(picture.height);
  for (int row = 0; row < height; ++row) {
    // Multiplying before dividing serves both directions: at 4 times, rows 0 to 3 all read source
    // row 0, and at half, row 5 reads source row 10.
    const std::size_t source_row =
        static_cast<std::size_t>(row * scale.down / scale.up);
    for (int column = 0; column < width; ++column) {
      const std::size_t source =
          source_row * static_cast<std::size_t>(picture.width) +
          static_cast<std::size_t>(column * scale.down / scale.up);
      canvas.Set(x + column, y + row,
                 EntryOf(palette, picture.indices[source]));
    }
  }
}

}  // namespace

PictureScale ScaleOf(const Picture& picture) {
  const int side = std::max(picture.width, picture.height);
  // The division rounds down, so a side of 24 gets 64 / 24 = 2 and is drawn at 48, while one of 33
  // gets 1 and keeps its size.
  if (side < kSmallTexture) return {kSmallTexture / side, 1};
  if (side > kLargeTexture) {
    return {1, KeepStep(picture.width, picture.height, kLargeTexture)};
  }
  return {};
}

PictureScale ScaleWithin(const Picture& picture, int largest) {
  const int longer = std::max(picture.width, picture.height);
  const PictureScale scale = ScaleOf(picture);
  if (scale.Shown(longer) <= largest) return scale;
  // Rounding up keeps the result within the limit: 129 for a limit of 64 gives 192 / 64 = 3, so 43
  // pixels. The step comes from the picture's own size, so a side of 16, which ScaleOf would draw
  // at 64, falls back to 1:1 for a limit of 32.
  return {1, (longer + largest - 1) / largest};
}

std::string TextureBlockLabel(const WorldTextures& textures) {
  if (textures.textures.empty()) return textures.none;
  return "Walls of " + textures.source + ", each stock and brightened";
}

std::string TexturesLine(const WorldTextures& textures) {
  if (textures.textures.empty()) return "Textures: " + textures.none;
  return "Textures: " + textures.source + ", " +
         std::to_string(textures.textures.size()) + " shown";
}

TextureBlockLayout LayOutTextureBlock(const WorldTextures& textures, int width,
                                      int largest) {
  TextureBlockLayout layout;
  layout.label_lines =
      WrapToWidth({TextureBlockLabel(textures)}, width, kTextScale);
  for (const std::string& line : layout.label_lines) {
    layout.width = std::max(layout.width, TextWidth(line, kTextScale));
  }
  int row_y = static_cast<int>(layout.label_lines.size()) * kTextLine;
  if (!textures.textures.empty()) row_y += kTextureLabelGap;
  layout.height = row_y;
  int x = 0;
  int row_height = 0;
  for (const WorldTexture& texture : textures.textures) {
    TexturePlace place;
    place.scale = ScaleWithin(texture.picture, largest);
    place.width = place.scale.Shown(texture.picture.width);
    place.height = place.scale.Shown(texture.picture.height);
    const int cell_width = std::max(2 * place.width + kTexturePairGap,
                                    TextWidth(texture.name, kTextScale));
    const int cell_height = kTextLine + kTextureLabelGap + place.height;
    // Here x is the right edge of the cell before, and 0 only at the start of a row, so a row's
    // first texture is placed whatever its width. Cells of 132 and 260 need 132 + 16 + 260 = 408:
    // a width of 408 keeps them together, 407 breaks the row.
    if (x > 0 && x + kTextureGap + cell_width > width) {
      row_y += row_height + kTextureGap;
      x = 0;
      row_height = 0;
    } else if (x > 0) {
      x += kTextureGap;
    }
    place.label_x = x;
    place.label_y = row_y;
    place.stock_x = x;
    place.bright_x = x + place.width + kTexturePairGap;
    place.y = row_y + kTextLine + kTextureLabelGap;
    layout.places.push_back(place);
    // The gap is added only before a following cell, so the block's width ends at the last picture
    // or name.
    x += cell_width;
    row_height = std::max(row_height, cell_height);
    layout.width = std::max(layout.width, x);
    layout.height = row_y + row_height;
  }
  return layout;
}

void DrawTextureBlock(Canvas& canvas, const TextureBlockLayout& layout,
                      const WorldTextures& textures, const PaletteBytes& stock,
                      const PaletteBytes& bright, int x, int y) {
  for (std::size_t i = 0; i < layout.label_lines.size(); ++i) {
    DrawText(canvas, x, y + static_cast<int>(i) * kTextLine,
             layout.label_lines[i], kTextScale, kTextColour);
  }
  for (std::size_t i = 0; i < layout.places.size(); ++i) {
    const TexturePlace& place = layout.places[i];
    const WorldTexture& texture = textures.textures[i];
    DrawText(canvas, x + place.label_x, y + place.label_y, texture.name,
             kTextScale, kTextColour);
    DrawTexture(canvas, texture.picture, stock, place.scale, x + place.stock_x,
                y + place.y);
    DrawTexture(canvas, texture.picture, bright, place.scale,
                x + place.bright_x, y + place.y);
  }
}

}  // namespace lumafix
