#include "preview/preview_image.h"

#include <algorithm>

#include "preview/bitmap_font.h"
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
                 const PaletteBytes& palette, int scale, int x, int y) {
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * picture.width +
                             static_cast<std::size_t>(column);
      Fill(canvas, x + column * scale, y + row * scale, scale, scale,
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

namespace {

using L = PreviewLayout;

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// The sizes of the parts that do not depend on the picture.
constexpr int kLabelled = L::kLabelled;
constexpr int kGrid = 16 * L::kSwatch;
constexpr int kGridBlock = kLabelled + kGrid;  // a grid with its label
// The plot with its axes: the y axis's marks to the left, the x axis's
// marks and name below, the y axis's name above.
const int kAxisMarks = TextWidth("255", L::kTextScale) + 6;
const int kPlotWidth = kAxisMarks + L::kPlot;
constexpr int kPlotHeight = kLabelled + L::kPlot + 4 + L::kLine + 4 + L::kLine;

constexpr int kColumn = kCellWidth * L::kTextScale;

// `paragraphs` broken into lines that fit `width` pixels.
std::vector<std::string> Wrapped(const std::vector<std::string>& paragraphs,
                                 int width) {
  const int columns = std::max(1, (width + L::kTextScale) / kColumn);
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    for (std::string& line : WrapText(paragraph, columns)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// The legends and the figures.
std::vector<std::string> TextParagraphs(const PreviewText& text) {
  std::vector<std::string> paragraphs = {kFrameLegend, kPlotLegend};
  paragraphs.insert(paragraphs.end(), text.figures.begin(), text.figures.end());
  return paragraphs;
}

int Height(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size()) * L::kLine;
}

// A line of words and where it goes.
struct Label {
  int x = 0, y = 0;
  std::string words;
};

// Every line of words the layout shows: the title, the parts' labels, the
// plot's axes and the text.
std::vector<Label> LabelsOf(const PreviewLayout& layout) {
  std::vector<Label> labels;
  const auto lines = [&](int x, int y, const std::vector<std::string>& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      labels.push_back({x, y + static_cast<int>(i) * L::kLine, text[i]});
    }
  };
  lines(layout.title_x, layout.title_y, layout.title_lines);
  if (layout.has_picture) {
    labels.push_back(
        {layout.stock_picture_x, layout.picture_y - kLabelled, kStockLabel});
    labels.push_back(
        {layout.bright_picture_x, layout.picture_y - kLabelled, kBrightLabel});
  }
  labels.push_back(
      {layout.stock_grid_x, layout.stock_grid_y - kLabelled, kStockLabel});
  labels.push_back(
      {layout.bright_grid_x, layout.bright_grid_y - kLabelled, kBrightLabel});
  const int marks_x = layout.plot_x - kAxisMarks;
  labels.push_back({marks_x, layout.plot_y - kLabelled, kYAxisLabel});
  labels.push_back({marks_x, layout.plot_y, "255"});
  labels.push_back({marks_x, layout.plot_y + L::kPlot - L::kLine, "0"});
  const int marks_y = layout.plot_y + L::kPlot + 4;
  labels.push_back({layout.plot_x, marks_y, "0"});
  labels.push_back({layout.plot_x + L::kPlot - TextWidth("255", L::kTextScale),
                    marks_y, "255"});
  labels.push_back(
      {layout.plot_x + (L::kPlot - TextWidth(kXAxisLabel, L::kTextScale)) / 2,
       marks_y + L::kLine + 4, kXAxisLabel});
  lines(layout.text_x, layout.text_y, layout.text_lines);
  return labels;
}

// The boxes that hold something, for the search of empty areas.
std::vector<Box> Contents(const PreviewLayout& layout, const Picture* picture) {
  std::vector<Box> boxes;
  for (const Label& label : LabelsOf(layout)) {
    boxes.push_back({label.x, label.y, TextWidth(label.words, L::kTextScale),
                     L::kLine - 4});
  }
  if (picture != nullptr) {
    const int width = picture->width * layout.picture_scale;
    const int height = picture->height * layout.picture_scale;
    for (const int x : {layout.stock_picture_x, layout.bright_picture_x}) {
      boxes.push_back({x, layout.picture_y, width, height});
    }
  }
  boxes.push_back({layout.stock_grid_x, layout.stock_grid_y, kGrid, kGrid});
  boxes.push_back({layout.bright_grid_x, layout.bright_grid_y, kGrid, kGrid});
  boxes.push_back({layout.plot_x, layout.plot_y, L::kPlot, L::kPlot});
  return boxes;
}

// The area of the largest rectangle of empty cells in a grid of `columns`
// by `rows`, each `cell` pixels square.
long LargestEmptyRectangle(const std::vector<bool>& filled, int columns,
                           int rows, int cell) {
  std::vector<int> heights(static_cast<std::size_t>(columns) + 1, 0);
  long largest = 0;
  std::vector<int> stack;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const bool full =
          filled[static_cast<std::size_t>(row) * columns + column];
      heights[static_cast<std::size_t>(column)] =
          full ? 0 : heights[static_cast<std::size_t>(column)] + 1;
    }
    stack.clear();
    for (int column = 0; column <= columns; ++column) {
      const int height = heights[static_cast<std::size_t>(column)];
      while (!stack.empty() &&
             heights[static_cast<std::size_t>(stack.back())] >= height) {
        const int top = heights[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        largest = std::max(
            largest, static_cast<long>(top) * (column - left) * cell * cell);
      }
      stack.push_back(column);
    }
  }
  return largest;
}

// How much of the layout's canvas its largest empty area takes, judged on
// cells of 4 pixels, a cell that holds anything counting as full.
double EmptyShare(const PreviewLayout& layout, const std::vector<Box>& boxes) {
  constexpr int kCell = 4;
  const int columns = (layout.width + kCell - 1) / kCell;
  const int rows = (layout.height + kCell - 1) / kCell;
  std::vector<bool> filled(static_cast<std::size_t>(columns) * rows, false);
  for (const Box& box : boxes) {
    if (box.width <= 0 || box.height <= 0) continue;
    for (int row = std::max(0, box.y / kCell);
         row <= (box.y + box.height - 1) / kCell && row < rows; ++row) {
      for (int column = std::max(0, box.x / kCell);
           column <= (box.x + box.width - 1) / kCell && column < columns;
           ++column) {
        filled[static_cast<std::size_t>(row) * columns + column] = true;
      }
    }
  }
  const long empty = LargestEmptyRectangle(filled, columns, rows, kCell);
  return static_cast<double>(empty) /
         (static_cast<double>(layout.width) * layout.height);
}

// How the grids, the plot and the text are put together: the grids one
// above the other beside the plot with the text below, or the grids side
// by side with the text below them, beside the plot.
enum class Core { kGridsStacked, kGridsSideBySide };
// Where the game's picture goes: above the rest, or to its left.
enum class Band { kAbove, kLeft };

struct CoreSize {
  int width = 0, height = 0;
  int text_width = 0;  // the text's lines are broken to this
};

CoreSize SizeOf(Core core, const PreviewText& text) {
  CoreSize size;
  if (core == Core::kGridsStacked) {
    size.width = kGrid + L::kGap + kPlotWidth;
    size.text_width = size.width;
    const int text_height = Height(Wrapped(TextParagraphs(text), size.width));
    size.height =
        std::max(2 * kGridBlock + L::kGap, kPlotHeight) + L::kGap + text_height;
  } else {
    const int grids_width = 2 * kGrid + L::kGap;
    size.width = grids_width + L::kGap + kPlotWidth;
    size.text_width = grids_width;
    const int text_height = Height(Wrapped(TextParagraphs(text), grids_width));
    size.height = std::max(kGridBlock + L::kGap + text_height, kPlotHeight);
  }
  return size;
}

// Places the grids, the plot and the text with their top left at (x, y).
void PlaceCore(PreviewLayout& layout, Core core, const PreviewText& text, int x,
               int y) {
  const CoreSize size = SizeOf(core, text);
  layout.text_lines = Wrapped(TextParagraphs(text), size.text_width);
  layout.stock_grid_x = x;
  layout.stock_grid_y = y + kLabelled;
  if (core == Core::kGridsStacked) {
    layout.bright_grid_x = x;
    layout.bright_grid_y = layout.stock_grid_y + kGrid + L::kGap + kLabelled;
    layout.plot_x = x + kGrid + L::kGap + kAxisMarks;
    layout.text_x = x;
    layout.text_y =
        y + std::max(2 * kGridBlock + L::kGap, kPlotHeight) + L::kGap;
  } else {
    layout.bright_grid_x = x + kGrid + L::kGap;
    layout.bright_grid_y = layout.stock_grid_y;
    layout.plot_x = x + 2 * kGrid + 2 * L::kGap + kAxisMarks;
    layout.text_x = x;
    layout.text_y = y + kGridBlock + L::kGap;
  }
  layout.plot_y = y + kLabelled;
}

PreviewLayout Arrange(Band band, Core core, const Picture* picture, int scale,
                      const PreviewText& text) {
  PreviewLayout layout;
  const CoreSize core_size = SizeOf(core, text);
  int band_width = 0;
  int band_height = 0;
  // Each picture takes at least its label's width.
  int slot = 0;
  if (picture != nullptr) {
    layout.has_picture = true;
    layout.picture_scale = scale;
    slot = std::max(picture->width * scale,
                    TextWidth(kBrightLabel, L::kTextScale) + L::kGap / 2);
    band_width = 2 * slot + L::kGap;
    band_height = kLabelled + picture->height * scale;
  }
  const int gap = picture != nullptr ? L::kGap : 0;
  const int inner_width = band == Band::kAbove
                              ? std::max(band_width, core_size.width)
                              : band_width + gap + core_size.width;
  // The title is broken to the width the parts take.
  layout.title_lines = WrapText(
      text.title, std::max(1, (inner_width + L::kTextScale) / kColumn));
  layout.title_x = L::kMargin;
  layout.title_y = L::kMargin;
  const int top = L::kMargin + Height(layout.title_lines) + L::kGap / 2;
  const auto place_band = [&](int x, int y) {
    layout.picture_y = y + kLabelled;
    layout.stock_picture_x = x;
    layout.bright_picture_x = x + slot + L::kGap;
  };
  int inner_height = 0;
  if (band == Band::kAbove) {
    place_band(L::kMargin + (inner_width - band_width) / 2, top);
    PlaceCore(layout, core, text,
              L::kMargin + (inner_width - core_size.width) / 2,
              top + band_height + gap);
    inner_height = band_height + gap + core_size.height;
  } else {
    inner_height = std::max(band_height, core_size.height);
    place_band(L::kMargin, top + (inner_height - band_height) / 2);
    PlaceCore(layout, core, text, L::kMargin + band_width + gap,
              top + (inner_height - core_size.height) / 2);
  }
  layout.width = inner_width + 2 * L::kMargin;
  layout.height = top + inner_height + L::kMargin;
  return layout;
}

}  // namespace

PreviewLayout LayoutFor(const Picture* picture, const PreviewText& text) {
  // Of the layouts whose largest empty area is well below a tenth of the
  // canvas, the smallest canvas; without one, the least empty layout.
  constexpr double kWellBelow = 0.075;
  PreviewLayout best;
  double best_share = 2;
  long best_area = 0;
  // The picture is scaled up to the size of the rest at the most.
  const int scales =
      picture == nullptr
          ? 1
          : std::max(
                1, std::min({8, 640 / picture->width, 640 / picture->height}));
  for (const Band band : {Band::kAbove, Band::kLeft}) {
    for (const Core core : {Core::kGridsStacked, Core::kGridsSideBySide}) {
      for (int scale = 1; scale <= scales; ++scale) {
        PreviewLayout layout = Arrange(band, core, picture, scale, text);
        const double share = EmptyShare(layout, Contents(layout, picture));
        const long area = static_cast<long>(layout.width) * layout.height;
        const bool better = share < kWellBelow
                                ? best_share >= kWellBelow || area < best_area
                                : share < best_share;
        if (better) {
          best = std::move(layout);
          best_share = share;
          best_area = area;
        }
      }
    }
  }
  return best;
}

PreviewText TextOfLines(std::string_view lines) {
  PreviewText text;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    const std::string line(lines.substr(0, end));
    if (text.title.empty()) {
      text.title = line;
    } else {
      text.figures.push_back(line);
    }
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  return text;
}

long LargestEmptyArea(const Canvas& canvas) {
  std::vector<bool> filled(static_cast<std::size_t>(canvas.width) *
                           static_cast<std::size_t>(canvas.height));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      filled[static_cast<std::size_t>(y) * canvas.width + x] =
          !(canvas.At(x, y) == kBackground);
    }
  }
  return LargestEmptyRectangle(filled, canvas.width, canvas.height, 1);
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
                   const PaletteBytes& bright, const PreviewText& text) {
  const PreviewLayout layout = LayoutFor(picture, text);
  Canvas canvas;
  canvas.width = layout.width;
  canvas.height = layout.height;
  canvas.rgb.resize(3 * static_cast<std::size_t>(layout.width) *
                    static_cast<std::size_t>(layout.height));
  Fill(canvas, 0, 0, layout.width, layout.height, kBackground);
  if (picture != nullptr) {
    DrawPicture(canvas, *picture, stock, layout.picture_scale,
                layout.stock_picture_x, layout.picture_y);
    DrawPicture(canvas, *picture, bright, layout.picture_scale,
                layout.bright_picture_x, layout.picture_y);
  }
  DrawGrid(canvas, stock, nullptr, layout.stock_grid_x, layout.stock_grid_y);
  DrawGrid(canvas, bright, &stock, layout.bright_grid_x, layout.bright_grid_y);
  DrawPlot(canvas, stock, bright, layout.plot_x, layout.plot_y);
  for (const Label& label : LabelsOf(layout)) {
    DrawText(canvas, label.x, label.y, label.words, L::kTextScale, kTextColour);
  }
  return canvas;
}

std::string EncodePng(const Canvas& canvas) {
  std::string png;
  stbi_write_png_to_func(AppendToString, &png, canvas.width, canvas.height, 3,
                         canvas.rgb.data(), canvas.width * 3);
  return png;
}

}  // namespace lumafix
