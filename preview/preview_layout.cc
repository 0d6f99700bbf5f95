#include "preview/preview_layout.h"

#include <algorithm>

namespace lumafix {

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

// The boxes that hold something, for the search of empty areas.
std::vector<Box> Contents(const PreviewLayout& layout) {
  std::vector<Box> boxes;
  for (const Label& label : LabelsOf(layout)) {
    boxes.push_back(
        {label.x, label.y, TextWidth(label.words, L::kTextScale), L::kInk});
  }
  if (layout.has_picture) {
    for (const int x : {layout.stock_picture_x, layout.bright_picture_x}) {
      boxes.push_back(
          {x, layout.picture_y, layout.picture_width, layout.picture_height});
    }
  }
  boxes.push_back({layout.stock_grid_x, layout.stock_grid_y, kGrid, kGrid});
  boxes.push_back({layout.bright_grid_x, layout.bright_grid_y, kGrid, kGrid});
  boxes.push_back({layout.plot_x, layout.plot_y, L::kPlot, L::kPlot});
  return boxes;
}

// How much of the layout's canvas its largest empty area takes, judged on
// cells of 4 pixels, a cell that holds anything counting as full.
double EmptyShare(const PreviewLayout& layout) {
  constexpr int kCell = 4;
  const int columns = (layout.width + kCell - 1) / kCell;
  const int rows = (layout.height + kCell - 1) / kCell;
  std::vector<bool> filled(static_cast<std::size_t>(columns) * rows, false);
  for (const Box& box : Contents(layout)) {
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

// The scales the picture may be drawn at: its longer side from
// kMinShownSide to kMaxShownSide, by whole factors up or down. A speck of a
// picture would have hundreds of scales a pixel or two apart: the drawn
// side grows by 16 pixels at least from one to the next.
std::vector<PictureScale> ScalesFor(const Picture& picture) {
  const int longer = std::max(picture.width, picture.height);
  std::vector<PictureScale> scales;
  if (longer <= kMaxShownSide) {
    const int step = std::max(1, 16 / longer);
    for (int up = std::max(1, (kMinShownSide + longer - 1) / longer);
         up * longer <= kMaxShownSide; up += step) {
      scales.push_back({up, 1});
    }
    return scales;
  }
  for (int down = (longer + kMaxShownSide - 1) / kMaxShownSide;; ++down) {
    const PictureScale scale{1, down};
    if (scale.Shown(longer) < kMinShownSide) break;
    scales.push_back(scale);
  }
  return scales;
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

PreviewLayout Arrange(Band band, Core core, const Picture* picture,
                      PictureScale scale, const PreviewText& text) {
  PreviewLayout layout;
  const CoreSize core_size = SizeOf(core, text);
  int band_width = 0;
  int band_height = 0;
  // Each picture takes at least its label's width.
  int slot = 0;
  if (picture != nullptr) {
    layout.has_picture = true;
    layout.picture_scale = scale;
    layout.picture_width = scale.Shown(picture->width);
    layout.picture_height = scale.Shown(picture->height);
    slot = std::max(layout.picture_width,
                    TextWidth(kBrightLabel, L::kTextScale) + L::kGap / 2);
    band_width = 2 * slot + L::kGap;
    band_height = kLabelled + layout.picture_height;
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

int PictureScale::SourceOf(int at, int length) const {
  // The centre of the drawn pixel, taken back to the picture.
  const long centre = (2L * at + 1) * down / (2L * up);
  return static_cast<int>(std::min<long>(centre, length - 1));
}

PreviewLayout LayoutFor(const Picture* picture, const PreviewText& text) {
  // Of the layouts whose largest empty area is well below a tenth of the
  // canvas, the smallest canvas; without one, the least empty layout.
  constexpr double kWellBelow = 0.075;
  const std::vector<PictureScale> scales =
      picture == nullptr ? std::vector<PictureScale>{PictureScale{}}
                         : ScalesFor(*picture);
  PreviewLayout best;
  double best_share = 2;
  long best_area = 0;
  for (const Band band : {Band::kAbove, Band::kLeft}) {
    for (const Core core : {Core::kGridsStacked, Core::kGridsSideBySide}) {
      for (const PictureScale scale : scales) {
        PreviewLayout layout = Arrange(band, core, picture, scale, text);
        const double share = EmptyShare(layout);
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

}  // namespace lumafix
