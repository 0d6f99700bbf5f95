#include "preview/preview_layout.h"

#include <algorithm>
#include <utility>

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
// Between the game's pictures and the note under them.
constexpr int kNoteGap = 4;
// The plot with its axes: the y axis's marks to the left, the x axis's
// marks and name below, the y axis's name above.
const int kAxisMarks = TextWidth("255", L::kTextScale) + 6;
const int kPlotWidth = kAxisMarks + L::kPlot;
constexpr int kPlotHeight = kLabelled + L::kPlot + 4 + L::kLine + 4 + L::kLine;

// The legends and the figures.
std::vector<std::string> TextParagraphs(const PreviewText& text) {
  std::vector<std::string> paragraphs = {kFrameLegend, kPlotLegend};
  paragraphs.insert(paragraphs.end(), text.figures.begin(), text.figures.end());
  return paragraphs;
}

int Height(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size()) * L::kLine;
}

// The width of the widest word of `text`, which no line break can make
// narrower.
int WidestWord(std::string_view text) {
  int widest = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    widest = std::max(
        widest, TextWidth(text.substr(start, end - start), L::kTextScale));
    start = end + 1;
  }
  return widest;
}

// The boxes that hold something, for the search of empty areas.
std::vector<Box> Contents(const PreviewLayout& layout,
                          const WorldTextures& textures) {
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
  const TextureBlockLayout& block = layout.texture_block;
  const int x = layout.texture_x;
  const int y = layout.texture_y;
  for (std::size_t i = 0; i < block.label_lines.size(); ++i) {
    boxes.push_back({x, y + static_cast<int>(i) * L::kLine,
                     TextWidth(block.label_lines[i], L::kTextScale), L::kInk});
  }
  for (std::size_t i = 0; i < block.places.size(); ++i) {
    const TexturePlace& place = block.places[i];
    boxes.push_back({x + place.label_x, y + place.label_y,
                     TextWidth(textures.textures[i].name, L::kTextScale),
                     L::kInk});
    for (const int picture_x : {place.stock_x, place.bright_x}) {
      boxes.push_back({x + picture_x, y + place.y, place.width, place.height});
    }
  }
  return boxes;
}

// How much of the layout's canvas its largest empty area takes, judged on
// cells of 4 pixels, a cell that holds anything counting as full.
double EmptyShare(const PreviewLayout& layout, const WorldTextures& textures) {
  constexpr int kCell = 4;
  const int columns = (layout.width + kCell - 1) / kCell;
  const int rows = (layout.height + kCell - 1) / kCell;
  std::vector<bool> filled(static_cast<std::size_t>(columns) * rows, false);
  for (const Box& box : Contents(layout, textures)) {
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
  }
  // Smaller too, while the longer side stays kMinShownSide or more: a
  // 640x480 picture drawn at 320x240 leaves room for the rest.
  for (int down = std::max(2, (longer + kMaxShownSide - 1) / kMaxShownSide);;
       ++down) {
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
// Where the block of the game's textures goes: below everything else,
// beside it on the right, under the game's picture where that is to the
// left of the rest, or beside the game's picture where that is above it.
enum class TexturesAt { kBelow, kBeside, kUnderBand, kBesideBand };

// Where the notes go: across the foot of the canvas, or under the game's
// picture (and its textures) where that is to the left of the rest.
enum class NotesAt { kBelow, kUnderBand };

// One way of putting the parts together.
struct Arrangement {
  Band band = Band::kAbove;
  Core core = Core::kGridsStacked;
  PictureScale scale;
  TexturesAt textures_at = TexturesAt::kBelow;
  // The width the block is laid out in: beside the rest, this; under the
  // band, this or the band's width, whichever is wider.
  int block_width = 0;
  // The most a texture's longer side is drawn at.
  int texture_side = kLargeTexture;
  NotesAt notes_at = NotesAt::kBelow;
};

// What the preview shows.
struct Parts {
  const Picture* picture;
  const WorldTextures& textures;
  const PreviewText& text;
};

struct CoreSize {
  int width = 0, height = 0;
  int text_width = 0;  // the text's lines are broken to this
};

CoreSize SizeOf(Core core, const PreviewText& text) {
  CoreSize size;
  if (core == Core::kGridsStacked) {
    size.width = kGrid + L::kGap + kPlotWidth;
    size.text_width = size.width;
    const int text_height =
        Height(WrapToWidth(TextParagraphs(text), size.width, L::kTextScale));
    size.height =
        std::max(2 * kGridBlock + L::kGap, kPlotHeight) + L::kGap + text_height;
  } else {
    const int grids_width = 2 * kGrid + L::kGap;
    size.width = grids_width + L::kGap + kPlotWidth;
    size.text_width = grids_width;
    const int text_height =
        Height(WrapToWidth(TextParagraphs(text), grids_width, L::kTextScale));
    size.height = std::max(kGridBlock + L::kGap + text_height, kPlotHeight);
  }
  return size;
}

// Places the grids, the plot and the text with their top left at (x, y).
void PlaceCore(PreviewLayout& layout, Core core, const PreviewText& text, int x,
               int y) {
  const CoreSize size = SizeOf(core, text);
  layout.text_lines =
      WrapToWidth(TextParagraphs(text), size.text_width, L::kTextScale);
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

// The right edge of a texture's place in its block: its pictures or its
// name, whichever reaches further.
int PlaceEnd(const TexturePlace& place, const WorldTexture& texture) {
  return std::max(place.bright_x + place.width,
                  place.label_x + TextWidth(texture.name, L::kTextScale));
}

// The widths the block may take beside the rest: from one texture a row
// (and no word of its label broken), each width the least that takes one
// more texture onto a row above, up to all of them on one row. Between two
// of these the rows are the same.
std::vector<int> BlockWidths(const WorldTextures& textures, int side) {
  // More widths than textures are very rare; these are plenty.
  constexpr std::size_t kMostWidths = 4 * kMaxShownTextures;
  const std::vector<WorldTexture>& shown = textures.textures;
  const TextureBlockLayout narrowest = LayOutTextureBlock(textures, 1, side);
  int width = 1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const TexturePlace& place = narrowest.places[i];
    width = std::max(width, PlaceEnd(place, shown[i]) - place.label_x);
  }
  width = std::max(width, WidestWord(TextureBlockLabel(textures)));
  std::vector<int> widths;
  while (widths.size() < kMostWidths) {
    widths.push_back(width);
    const TextureBlockLayout block = LayOutTextureBlock(textures, width, side);
    int next = 0;
    for (std::size_t i = 1; i < block.places.size(); ++i) {
      const TexturePlace& place = block.places[i];
      const TexturePlace& before = block.places[i - 1];
      if (place.label_y == before.label_y) continue;
      // The first of a row, taken onto the end of the row above.
      const int takes = PlaceEnd(before, shown[i - 1]) + kTextureGap +
                        PlaceEnd(place, shown[i]) - place.label_x;
      if (next == 0 || takes < next) next = takes;
    }
    if (next == 0) break;
    width = next;
  }
  return widths;
}

PreviewLayout Arrange(const Arrangement& arrangement, const Parts& parts) {
  PreviewLayout layout;
  const CoreSize core_size = SizeOf(arrangement.core, parts.text);
  int band_width = 0;
  int band_height = 0;
  // Each picture takes at least its label's width.
  int slot = 0;
  if (parts.picture != nullptr) {
    layout.has_picture = true;
    layout.picture_scale = arrangement.scale;
    layout.picture_width = arrangement.scale.Shown(parts.picture->width);
    layout.picture_height = arrangement.scale.Shown(parts.picture->height);
    // Each label on as many lines as the picture's width takes, no word
    // broken.
    const std::string stock = StockLabel(parts.text.picture_name);
    const std::string bright = BrightLabel(parts.text.picture_name);
    slot =
        std::max(layout.picture_width,
                 std::max(WidestWord(stock), WidestWord(bright)) + L::kGap / 2);
    layout.stock_picture_label = WrapToWidth({stock}, slot, L::kTextScale);
    layout.bright_picture_label = WrapToWidth({bright}, slot, L::kTextScale);
    layout.picture_label_height =
        Height(layout.stock_picture_label.size() >
                       layout.bright_picture_label.size()
                   ? layout.stock_picture_label
                   : layout.bright_picture_label) +
        kLabelled - L::kLine;
    band_width = 2 * slot + L::kGap;
    band_height = layout.picture_label_height + layout.picture_height;
    if (!parts.text.picture_note.empty()) {
      layout.picture_note =
          WrapToWidth({parts.text.picture_note}, band_width, L::kTextScale);
      band_height += kNoteGap + Height(layout.picture_note);
    }
  }
  const int gap = parts.picture != nullptr ? L::kGap : 0;
  // Without textures the block takes no place: its one line is among the
  // figures.
  const bool has_block = !parts.textures.textures.empty();
  const TexturesAt at = arrangement.textures_at;
  TextureBlockLayout& block = layout.texture_block;
  // The band's column: the band, and the block under it when it goes there.
  int column_width = band_width;
  int column_height = band_height;
  if (has_block && at == TexturesAt::kUnderBand) {
    block = LayOutTextureBlock(parts.textures,
                               std::max(band_width, arrangement.block_width),
                               arrangement.texture_side);
    column_width = std::max(band_width, block.width);
    column_height = band_height + L::kGap + block.height;
  }
  // The notes under the band's column, when they go there.
  const bool notes_in_column =
      arrangement.notes_at == NotesAt::kUnderBand && !parts.text.notes.empty();
  int notes_column_y = 0;
  if (notes_in_column) {
    layout.notes_lines =
        WrapParagraphs(parts.text.notes, column_width, L::kTextScale);
    notes_column_y = column_height + L::kGap;
    column_height = notes_column_y + Height(layout.notes_lines);
  }
  // The band's row: the band, and the block beside it when it goes there.
  int row_width = band_width;
  int row_height = band_height;
  if (has_block && at == TexturesAt::kBesideBand) {
    block = LayOutTextureBlock(parts.textures, arrangement.block_width,
                               arrangement.texture_side);
    row_width = band_width + L::kGap + block.width;
    row_height = std::max(band_height, block.height);
  }
  // The rest: the band (or its column or row) and the core.
  const bool above = arrangement.band == Band::kAbove;
  const int rest_width = above ? std::max(row_width, core_size.width)
                               : column_width + gap + core_size.width;
  const int rest_height = above ? row_height + gap + core_size.height
                                : std::max(column_height, core_size.height);
  int inner_width = rest_width;
  int inner_height = rest_height;
  if (has_block && at == TexturesAt::kBelow) {
    block = LayOutTextureBlock(parts.textures, rest_width,
                               arrangement.texture_side);
    inner_width = std::max(rest_width, block.width);
    inner_height = rest_height + L::kGap + block.height;
  } else if (has_block && at == TexturesAt::kBeside) {
    block = LayOutTextureBlock(parts.textures, arrangement.block_width,
                               arrangement.texture_side);
    inner_width = rest_width + L::kGap + block.width;
    inner_height = std::max(rest_height, block.height);
  }
  // The title is broken to the width the parts take.
  layout.title_lines =
      WrapToWidth({parts.text.title}, inner_width, L::kTextScale);
  layout.title_x = L::kMargin;
  layout.title_y = L::kMargin;
  const int top = L::kMargin + Height(layout.title_lines) + L::kGap / 2;
  // Beside the block, the rest is centred on its height.
  const int rest_x = L::kMargin;
  const int rest_y = has_block && at == TexturesAt::kBeside
                         ? top + (inner_height - rest_height) / 2
                         : top;
  const auto place_band = [&](int x, int y) {
    layout.picture_y = y + layout.picture_label_height;
    layout.picture_note_y = layout.picture_y + layout.picture_height + kNoteGap;
    layout.stock_picture_x = x;
    layout.bright_picture_x = x + slot + L::kGap;
  };
  if (above) {
    // The row in the middle of the rest's width, the band and the block
    // each in the middle of the row's height.
    const int row_x = rest_x + (rest_width - row_width) / 2;
    place_band(row_x, rest_y + (row_height - band_height) / 2);
    if (has_block && at == TexturesAt::kBesideBand) {
      layout.texture_x = row_x + band_width + L::kGap;
      layout.texture_y = rest_y + (row_height - block.height) / 2;
    }
    PlaceCore(layout, arrangement.core, parts.text,
              rest_x + (rest_width - core_size.width) / 2,
              rest_y + row_height + gap);
  } else {
    const int column_y = rest_y + (rest_height - column_height) / 2;
    place_band(rest_x, column_y);
    PlaceCore(layout, arrangement.core, parts.text, rest_x + column_width + gap,
              rest_y + (rest_height - core_size.height) / 2);
    if (has_block && at == TexturesAt::kUnderBand) {
      layout.texture_x = rest_x;
      layout.texture_y = column_y + band_height + L::kGap;
    }
    if (notes_in_column) {
      layout.notes_x = rest_x;
      layout.notes_y = column_y + notes_column_y;
    }
  }
  if (has_block && at == TexturesAt::kBelow) {
    // Below the rest, in the middle of its width: what a narrow block
    // leaves empty is split to its two sides.
    layout.texture_x = rest_x + (inner_width - block.width) / 2;
    layout.texture_y = top + rest_height + L::kGap;
  } else if (has_block && at == TexturesAt::kBeside) {
    layout.texture_x = rest_x + rest_width + L::kGap;
    layout.texture_y = top + (inner_height - block.height) / 2;
  }
  // Else the notes under everything, broken to the width the parts take.
  int notes_height = 0;
  if (!notes_in_column && !parts.text.notes.empty()) {
    layout.notes_lines =
        WrapParagraphs(parts.text.notes, inner_width, L::kTextScale);
    layout.notes_x = L::kMargin;
    layout.notes_y = top + inner_height + L::kGap;
    notes_height = L::kGap + Height(layout.notes_lines);
  }
  layout.width = inner_width + 2 * L::kMargin;
  layout.height = top + inner_height + notes_height + L::kMargin;
  return layout;
}

// Every way of putting the parts together: each place of the picture, each
// of the core, each scale of the picture, and the block in each place and
// each width it may take there (without textures, below: it takes no
// place).
std::vector<Arrangement> ArrangementsFor(const Parts& parts, int side) {
  const std::vector<PictureScale> scales =
      parts.picture == nullptr ? std::vector<PictureScale>{PictureScale{}}
                               : ScalesFor(*parts.picture);
  const bool has_block = !parts.textures.textures.empty();
  const std::vector<int> block_widths =
      has_block ? BlockWidths(parts.textures, side) : std::vector<int>{};
  std::vector<Arrangement> arrangements;
  for (const Band band : {Band::kAbove, Band::kLeft}) {
    for (const Core core : {Core::kGridsStacked, Core::kGridsSideBySide}) {
      for (const PictureScale scale : scales) {
        arrangements.push_back({band, core, scale, TexturesAt::kBelow, 0});
        if (!has_block) continue;
        const bool under_band = parts.picture != nullptr && band == Band::kLeft;
        if (under_band) {
          arrangements.push_back(
              {band, core, scale, TexturesAt::kUnderBand, 0});
        }
        const bool beside_band =
            parts.picture != nullptr && band == Band::kAbove;
        for (const int width : block_widths) {
          arrangements.push_back(
              {band, core, scale, TexturesAt::kBeside, width});
          if (under_band) {
            arrangements.push_back(
                {band, core, scale, TexturesAt::kUnderBand, width});
          }
          if (beside_band) {
            arrangements.push_back(
                {band, core, scale, TexturesAt::kBesideBand, width});
          }
        }
      }
    }
  }
  for (Arrangement& arrangement : arrangements) arrangement.texture_side = side;
  // The notes under the band, where it is to the left of the rest.
  if (!parts.text.notes.empty() && parts.picture != nullptr) {
    const std::size_t count = arrangements.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (arrangements[i].band != Band::kLeft) continue;
      Arrangement under = arrangements[i];
      under.notes_at = NotesAt::kUnderBand;
      arrangements.push_back(under);
    }
  }
  return arrangements;
}

}  // namespace

PreviewLayout LayoutFor(const Picture* picture, const WorldTextures& textures,
                        const PreviewText& text) {
  // Of the layouts that fit the room and whose largest empty area is below
  // a tenth of the canvas, the smallest canvas; where there is none with
  // the textures at their own size, the same with them drawn at most
  // kSmallTexture a side; else, of those whose largest empty area is well
  // below a tenth, the smallest canvas; without one, the least empty
  // layout. A canvas that fits the room may leave a little more empty than
  // one that does not: a picture an image viewer scales down is worse than
  // a few more empty pixels. The canvases are judged from the smallest up,
  // so that the search for empty areas stops at the first that fits and
  // passes.
  constexpr double kWellBelow = 0.075;
  constexpr double kBelowWhereItFits = 0.095;
  const Parts parts{picture, textures, text};
  std::vector<Arrangement> arrangements;
  std::vector<std::pair<long, std::size_t>> by_area;
  std::vector<bool> fits;
  std::vector<double> shares;
  // Each layout's empty share, judged once.
  const auto share_of = [&](std::size_t i) {
    if (shares[i] < 0) {
      shares[i] = EmptyShare(Arrange(arrangements[i], parts), textures);
    }
    return shares[i];
  };
  for (const int side : {kLargeTexture, kSmallTexture}) {
    arrangements = ArrangementsFor(parts, side);
    by_area.clear();
    fits.assign(arrangements.size(), false);
    shares.assign(arrangements.size(), -1);
    for (std::size_t i = 0; i < arrangements.size(); ++i) {
      const PreviewLayout layout = Arrange(arrangements[i], parts);
      by_area.emplace_back(static_cast<long>(layout.width) * layout.height, i);
      fits[i] = FitsTheRoom(layout.width, layout.height);
    }
    std::sort(by_area.begin(), by_area.end());
    for (const auto& [area, i] : by_area) {
      if (fits[i] && share_of(i) < kBelowWhereItFits) {
        return Arrange(arrangements[i], parts);
      }
    }
    if (textures.textures.empty()) break;
  }
  // The textures at their own size again.
  arrangements = ArrangementsFor(parts, kLargeTexture);
  by_area.clear();
  shares.assign(arrangements.size(), -1);
  for (std::size_t i = 0; i < arrangements.size(); ++i) {
    const PreviewLayout layout = Arrange(arrangements[i], parts);
    by_area.emplace_back(static_cast<long>(layout.width) * layout.height, i);
  }
  std::sort(by_area.begin(), by_area.end());
  std::size_t least_empty = by_area.front().second;
  for (const auto& [area, i] : by_area) {
    if (share_of(i) < kWellBelow) return Arrange(arrangements[i], parts);
    if (share_of(i) < share_of(least_empty)) least_empty = i;
  }
  return Arrange(arrangements[least_empty], parts);
}

std::string StockLabel(std::string_view part) {
  return std::string(part) + ": stock";
}
std::string BrightLabel(std::string_view part) {
  return std::string(part) + ": brightened";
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
    const int labels_y = layout.picture_y - layout.picture_label_height;
    lines(layout.stock_picture_x, labels_y, layout.stock_picture_label);
    lines(layout.bright_picture_x, labels_y, layout.bright_picture_label);
    lines(layout.stock_picture_x, layout.picture_note_y, layout.picture_note);
  }
  labels.push_back({layout.stock_grid_x, layout.stock_grid_y - kLabelled,
                    StockLabel(kPalette)});
  labels.push_back({layout.bright_grid_x, layout.bright_grid_y - kLabelled,
                    BrightLabel(kPalette)});
  const int marks_x = layout.plot_x - kAxisMarks;
  labels.push_back({marks_x, layout.plot_y - kLabelled, kYAxisLabel});
  labels.push_back({marks_x, layout.plot_y, "255"});
  // The y axis's 0 stands on the x axis: its glyph's foot on the plot's
  // bottom edge.
  labels.push_back(
      {marks_x, layout.plot_y + L::kPlot - kBaselineRows * L::kTextScale, "0"});
  const int marks_y = layout.plot_y + L::kPlot + 4;
  labels.push_back({layout.plot_x, marks_y, "0"});
  labels.push_back({layout.plot_x + L::kPlot - TextWidth("255", L::kTextScale),
                    marks_y, "255"});
  labels.push_back(
      {layout.plot_x + (L::kPlot - TextWidth(kXAxisLabel, L::kTextScale)) / 2,
       marks_y + L::kLine + 4, kXAxisLabel});
  lines(layout.text_x, layout.text_y, layout.text_lines);
  lines(layout.notes_x, layout.notes_y, layout.notes_lines);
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
