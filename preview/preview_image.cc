/*
 * Composes the preview as pixels on one canvas and turns a canvas into PNG bytes in memory.
 * DrawPreview first has the layout computed from the picture, textures and text, since its size
 * fixes the canvas, then paints each part at the place the layout gives. The grids and the plot
 * use the palettes as computed, while the picture and the wall textures use the palettes as the
 * engine shows them. No file is written here: EncodePng returns the bytes to its caller.
 */
#include "preview/preview_image.h"

#include <vector>

#include "preview/bitmap_font.h"
#include "preview/texture_block.h"
#include "stb_image_write.h"

namespace lumafix {

namespace {

// The right and bottom edges are exclusive, so a zero or negative width or height paints nothing.
void Fill(Canvas& canvas, int x, int y, int width, int height, Rgb colour) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      canvas.Set(column, row, colour);
    }
  }
}

// Index 0 is at the top left, 16 swatches to a row: index 37 lands in column 5, row 2. With
// `stock` given, an entry that NewlyAt255 reports gets a one-pixel frame inside its swatch, so
// neighbours are not painted over; null draws no frames.
void DrawGrid(Canvas& canvas, const PaletteBytes& palette,
              const PaletteBytes* stock, int x, int y) {
  constexpr int kSwatch = PreviewLayout::kSwatch;
  for (int index = 0; index < 256; ++index) {
    const int left = x + (index % 16) * kSwatch;
    const int top = y + (index / 16) * kSwatch;
    const Rgb colour = EntryOf(palette, index);
    Fill(canvas, left, top, kSwatch, kSwatch, colour);
    if (stock == nullptr || !NewlyAt255(*stock, palette, index)) continue;
    const Rgb frame = FrameFor(colour);
    for (int i = 0; i < kSwatch; ++i) {
      canvas.Set(left + i, top, frame);
      canvas.Set(left + i, top + kSwatch - 1, frame);
      canvas.Set(left, top + i, frame);
      canvas.Set(left + kSwatch - 1, top + i, frame);
    }
  }
}

void DrawPlot(Canvas& canvas, const PaletteBytes& stock,
              const PaletteBytes& bright, int x, int y) {
  constexpr int kScale = PreviewLayout::kPlotScale;
  constexpr int kValues = 256;
  Fill(canvas, x, y, PreviewLayout::kPlot, PreviewLayout::kPlot,
       kPlotBackground);
  const auto point = [&](int from, int to, Rgb colour) {
    // Canvas rows count downwards, so `to` is flipped to put 0 at the bottom and 255 at the top.
    Fill(canvas, x + from * kScale, y + (kValues - 1 - to) * kScale, kScale,
         kScale, colour);
  };
  // The diagonal marks unchanged values. It goes first so that the palette's own points cover it
  // where they meet.
  for (int value = 0; value < kValues; ++value) point(value, value, kDiagonal);
  // A point where channels of several entries meet shows their colours
  // added: red and green together are yellow, all three white.
  std::vector<std::uint8_t> channels(kValues * kValues, 0);
  for (int index = 0; index < 256; ++index) {
    for (int channel = 0; channel < 3; ++channel) {
      const int from = stock[static_cast<std::size_t>(3 * index + channel)];
      const int to = bright[static_cast<std::size_t>(3 * index + channel)];
      // One bit per channel, or-ed in, so repeats of a channel change nothing. If one entry's red
      // and another's green both go from 100 to 150, the cell holds 1 | 2 = 3 and is drawn yellow
      // in column 100, 105 steps from the top.
      channels[static_cast<std::size_t>(to * kValues + from)] |=
          static_cast<std::uint8_t>(1 << channel);
    }
  }
  for (int to = 0; to < kValues; ++to) {
    for (int from = 0; from < kValues; ++from) {
      const std::uint8_t present =
          channels[static_cast<std::size_t>(to * kValues + from)];
      if (present == 0) continue;
      point(from, to,
            {static_cast<std::uint8_t>((present & 1) ? 255 : 0),
             static_cast<std::uint8_t>((present & 2) ? 255 : 0),
             static_cast<std::uint8_t>((present & 4) ? 255 : 0)});
    }
  }
}

// The callback for stb_image_write: `context` is the std::string that EncodePng passes, and
// appending keeps the output whole however many pieces it comes in.
void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

long LargestEmptyArea(const Canvas& canvas) {
  std::vector<bool> filled(static_cast<std::size_t>(canvas.width) *
                           static_cast<std::size_t>(canvas.height));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      // Emptiness is judged by colour alone, so a drawn pixel that happens to equal kBackground
      // counts as empty too.
      filled[static_cast<std::size_t>(y) * canvas.width + x] =
          !(canvas.At(x, y) == kBackground);
    }
  }
  return LargestEmptyRectangle(filled, canvas.width, canvas.height, 1);
}

Rgb FrameFor(Rgb swatch) {
  // The weights add up to 1000, which keeps the sum in whole numbers. Pure green gives 149685,
  // above 128000, and gets a black frame; pure red gives 76245 and gets a white one.
  const int luma = 299 * swatch.red + 587 * swatch.green + 114 * swatch.blue;
  return luma > 128 * 1000 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

// One channel is enough: an entry already at 255 in red still counts when its green newly gets
// there.
bool NewlyAt255(const PaletteBytes& stock, const PaletteBytes& bright,
                int index) {
  for (int channel = 0; channel < 3; ++channel) {
    const auto at = static_cast<std::size_t>(3 * index + channel);
    if (bright[at] == 255 && stock[at] != 255) return true;
  }
  return false;
}

PreviewPalettes PalettesFor(const PaletteBytes& stock,
                            const PaletteBytes& bright,
                            const Settings& settings,
                            const GameDrawing& drawing) {
  // The values go in by position, and stock and bright share a type, so swapping them would still
  // compile.
  return {stock, bright, ShownStock(stock, drawing),
          ShownBrightened(bright, settings, drawing),
          TransparentIndex(drawing)};
}

Canvas DrawPreview(const Picture* picture, const WorldTextures& textures,
                   const PreviewPalettes& palettes, const PreviewText& text) {
  const PaletteBytes& stock = palettes.stock;
  const PaletteBytes& bright = palettes.bright;
  const PreviewLayout layout = LayoutFor(picture, textures, text);
  Canvas canvas = BlankCanvas(layout.width, layout.height);
  // Without a picture both copies are skipped, and the rest is still drawn where the layout puts
  // it.
  if (picture != nullptr) {
    DrawScaledPicture(canvas, *picture, palettes.stock_shown.pictures,
                      layout.picture_scale, layout.stock_picture_x,
                      layout.picture_y, palettes.transparent);
    DrawScaledPicture(canvas, *picture, palettes.bright_shown.pictures,
                      layout.picture_scale, layout.bright_picture_x,
                      layout.picture_y, palettes.transparent);
  }
  DrawGrid(canvas, stock, nullptr, layout.stock_grid_x, layout.stock_grid_y);
  DrawGrid(canvas, bright, &stock, layout.bright_grid_x, layout.bright_grid_y);
  DrawPlot(canvas, stock, bright, layout.plot_x, layout.plot_y);
  DrawTextureBlock(canvas, layout.texture_block, textures,
                   palettes.stock_shown.walls, palettes.bright_shown.walls,
                   layout.texture_x, layout.texture_y);
  // Labels go last, so that no other part paints over them.
  for (const Label& label : LabelsOf(layout)) {
    DrawText(canvas, label.x, label.y, label.words, PreviewLayout::kTextScale,
             kTextColour);
  }
  return canvas;
}

std::string EncodePng(const Canvas& canvas) {
  // Every row filtered by the one above it: these pictures are flat areas
  // and rows that repeat, which that filter serves about as well as the
  // writer's own choice row by row (the files within a few percent) in
  // two thirds of the time.
  constexpr int kUpFilter = 2;
  // This is a global of the library, so it stays set for later PNG writes in the process.
  stbi_write_force_png_filter = kUpFilter;
  std::string png;
  // The last argument is the bytes from one row to the next: three per pixel with no padding, as
  // `rgb` must be laid out.
  stbi_write_png_to_func(AppendToString, &png, canvas.width, canvas.height, 3,
                         canvas.rgb.data(), canvas.width * 3);
  return png;
}

}  // namespace lumafix
