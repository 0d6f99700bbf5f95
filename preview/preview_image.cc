#include "preview/preview_image.h"

#include <algorithm>

#include "stb_image_write.h"

namespace lumafix {

namespace {

void Fill(Canvas& canvas, int x, int y, int width, int height, Rgb colour) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      canvas.Set(column, row, colour);
    }
  }
}

void DrawPicture(Canvas& canvas, const Picture& picture,
                 const PaletteBytes& palette, int x, int y) {
  constexpr int kScale = PreviewLayout::kScale;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * picture.width +
                             static_cast<std::size_t>(column);
      Fill(canvas, x + column * kScale, y + row * kScale, kScale, kScale,
           EntryOf(palette, picture.indices[at]));
    }
  }
}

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
    Fill(canvas, x + from * kScale, y + (kValues - 1 - to) * kScale, kScale,
         kScale, colour);
  };
  for (int value = 0; value < kValues; ++value) point(value, value, kDiagonal);
  // A point where channels of several entries meet shows their colours
  // added: red and green together are yellow, all three white.
  std::vector<std::uint8_t> channels(kValues * kValues, 0);
  for (int index = 0; index < 256; ++index) {
    for (int channel = 0; channel < 3; ++channel) {
      const int from = stock[static_cast<std::size_t>(3 * index + channel)];
      const int to = bright[static_cast<std::size_t>(3 * index + channel)];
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

void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

Rgb Canvas::At(int x, int y) const {
  const std::size_t at =
      3 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

void Canvas::Set(int x, int y, Rgb colour) {
  const std::size_t at =
      3 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
  rgb[at] = colour.red;
  rgb[at + 1] = colour.green;
  rgb[at + 2] = colour.blue;
}

PreviewLayout LayoutFor(const Picture* picture) {
  using L = PreviewLayout;
  PreviewLayout layout;
  int y = L::kMargin;
  int width = 0;
  if (picture != nullptr) {
    layout.has_picture = true;
    layout.picture_y = y;
    layout.stock_picture_x = L::kMargin;
    layout.bright_picture_x = L::kMargin + picture->width * L::kScale + L::kGap;
    width = 2 * picture->width * L::kScale + L::kGap;
    y += picture->height * L::kScale + L::kGap;
  }
  layout.grids_y = y;
  layout.stock_grid_x = L::kMargin;
  layout.bright_grid_x = L::kMargin + 16 * L::kSwatch + L::kGap;
  width = std::max(width, 2 * 16 * L::kSwatch + L::kGap);
  y += 16 * L::kSwatch + L::kGap;
  layout.plot_x = L::kMargin;
  layout.plot_y = y;
  width = std::max(width, L::kPlot);
  layout.width = width + 2 * L::kMargin;
  layout.height = y + L::kPlot + L::kMargin;
  return layout;
}

Rgb FrameFor(Rgb swatch) {
  const int luma = 299 * swatch.red + 587 * swatch.green + 114 * swatch.blue;
  return luma > 128 * 1000 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

Rgb EntryOf(const PaletteBytes& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return {palette[at], palette[at + 1], palette[at + 2]};
}

bool NewlyAt255(const PaletteBytes& stock, const PaletteBytes& bright,
                int index) {
  for (int channel = 0; channel < 3; ++channel) {
    const auto at = static_cast<std::size_t>(3 * index + channel);
    if (bright[at] == 255 && stock[at] != 255) return true;
  }
  return false;
}

Canvas DrawPreview(const Picture* picture, const PaletteBytes& stock,
                   const PaletteBytes& bright) {
  const PreviewLayout layout = LayoutFor(picture);
  Canvas canvas;
  canvas.width = layout.width;
  canvas.height = layout.height;
  canvas.rgb.resize(3 * static_cast<std::size_t>(layout.width) *
                    static_cast<std::size_t>(layout.height));
  Fill(canvas, 0, 0, layout.width, layout.height, kBackground);
  if (picture != nullptr) {
    DrawPicture(canvas, *picture, stock, layout.stock_picture_x,
                layout.picture_y);
    DrawPicture(canvas, *picture, bright, layout.bright_picture_x,
                layout.picture_y);
  }
  DrawGrid(canvas, stock, nullptr, layout.stock_grid_x, layout.grids_y);
  DrawGrid(canvas, bright, &stock, layout.bright_grid_x, layout.grids_y);
  DrawPlot(canvas, stock, bright, layout.plot_x, layout.plot_y);
  return canvas;
}

std::string EncodePng(const Canvas& canvas) {
  std::string png;
  stbi_write_png_to_func(AppendToString, &png, canvas.width, canvas.height, 3,
                         canvas.rgb.data(), canvas.width * 3);
  return png;
}

}  // namespace lumafix
