#include "preview/contact_sheet.h"

#include <algorithm>

#include "preview/bitmap_font.h"
#include "preview/drawing.h"
#include "preview/figures.h"
#include "settings/game.h"

namespace lumafix {

namespace {

using L = ContactSheetLayout;

int Height(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size()) * L::kLine;
}

// The sheet's own words: what the tiles are and how they are ordered.
std::vector<std::string> HeaderParagraphs(const SheetContent& content) {
  std::vector<std::string> paragraphs = {
      "Nine settings around yours: " + TitleOf(content.given),
      "Under each tile: its settings, and the lumafix command that installs "
      "them; run it in the game's folder.",
      "Left to right: intensity x .75, x 1, x 1.25. Top to bottom: gamma "
      "-.1, +0, +.1; lower gamma is lighter. Lightest at the top right.",
      "The middle tile is yours, the stock game above it. A changed value is "
      "rounded to two decimals, and never below .05."};
  if (FactsOf(content.given.game).quake2_rules) {
    paragraphs.push_back(
        "Quake 2 takes the gamma in the game, as vid_gamma: the rows differ "
        "there, not in the palette.");
  }
  return paragraphs;
}

std::vector<std::string> StockParagraphs(const SheetContent& content) {
  std::vector<std::string> paragraphs = {"Stock: the game as it ships",
                                         content.picture_words};
  paragraphs.push_back(content.walls.textures.empty()
                           ? content.walls.none
                           : "Walls of " + content.walls.source);
  return paragraphs;
}

// As many of the textures as fit in a row `width` wide, in their order,
// each at one place for its stock and its brightened picture: the sheet
// draws a tile's textures in one palette, and the texture block's drawing
// then shows each texture once.
TextureBlockLayout TextureRow(const WorldTextures& walls, int width) {
  TextureBlockLayout row;
  for (const WorldTexture& texture : walls.textures) {
    TexturePlace place;
    place.scale = ScaleOf(texture.picture);
    place.width = place.scale.Shown(texture.picture.width);
    place.height = place.scale.Shown(texture.picture.height);
    const int x = row.places.empty() ? 0 : row.width + kTextureGap;
    if (x + place.width > width) break;
    place.label_x = place.stock_x = place.bright_x = x;
    row.places.push_back(place);
    row.width = x + place.width;
    row.height = std::max(row.height, place.height);
  }
  return row;
}

void DrawLines(Canvas& canvas, int x, int y,
               const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawText(canvas, x, y + static_cast<int>(i) * L::kLine, lines[i],
             L::kTextScale, kTextColour);
  }
}

}  // namespace

Picture PalettePicture() {
  Picture picture;
  picture.width = 16;
  picture.height = 16;
  for (int index = 0; index < 256; ++index) {
    picture.indices.push_back(static_cast<std::uint8_t>(index));
  }
  return picture;
}

PictureScale SheetPictureScale(const Picture& picture) {
  const int longer = std::max(picture.width, picture.height);
  if (longer > kMaxShownSide) {
    return {1, (longer + kMaxShownSide - 1) / kMaxShownSide};
  }
  return {std::max(1, (kMinShownSide + longer - 1) / longer), 1};
}

ContactSheetLayout LayOutContactSheet(const SheetContent& content) {
  ContactSheetLayout layout;
  layout.picture_scale = SheetPictureScale(content.picture);
  layout.picture_width = layout.picture_scale.Shown(content.picture.width);
  layout.picture_height = layout.picture_scale.Shown(content.picture.height);
  // A tile is as wide as its picture, and as its command, which stays on
  // one line.
  int width = layout.picture_width;
  for (const SheetTile& tile : content.tiles.tiles) {
    width = std::max(width, TextWidth(tile.command, L::kTextScale));
  }
  layout.tile_width = width;
  layout.picture_x = (width - layout.picture_width) / 2;
  layout.textures = TextureRow(content.walls, width);
  layout.textures_x = (width - layout.textures.width) / 2;
  layout.textures_y = layout.picture_height + L::kInner;
  const int pictures =
      layout.picture_height +
      (layout.textures.places.empty() ? 0 : L::kInner + layout.textures.height);
  int image = pictures;
  std::size_t words = 0;
  for (std::size_t i = 0; i < content.tiles.tiles.size(); ++i) {
    const SheetTile& tile = content.tiles.tiles[i];
    std::vector<std::string>& lines = layout.tiles[i].lines;
    lines = WrapToWidth({TitleOf(tile.settings)}, width, L::kTextScale);
    lines.push_back(tile.command);
    words = std::max(words, lines.size());
    if (!tile.bright) {
      layout.stops[i].lines = WrapToWidth({tile.stop}, width, L::kTextScale);
      image = std::max(image, Height(layout.stops[i].lines));
    }
  }
  layout.image_height = image;
  layout.words_y = image + L::kInner;
  layout.tile_height = layout.words_y + static_cast<int>(words) * L::kLine;

  // The stock tile, with the sheet's words in the columns beside it: the
  // paragraphs in order, as many in the left one as leave the two nearest
  // alike in height.
  layout.stock.lines =
      WrapToWidth(StockParagraphs(content), width, L::kTextScale);
  std::vector<std::vector<std::string>> paragraphs;
  std::size_t total = 0;
  for (const std::string& paragraph : HeaderParagraphs(content)) {
    paragraphs.push_back(WrapToWidth({paragraph}, width, L::kTextScale));
    total += paragraphs.back().size();
  }
  // A paragraph goes on the left while that brings the left's share of
  // the lines nearer a half: while twice the left's lines and its own come
  // to no more than all of them.
  std::size_t left = 0;
  std::size_t split = 0;
  while (split < paragraphs.size() &&
         2 * left + paragraphs[split].size() <= total) {
    left += paragraphs[split].size();
    ++split;
  }
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    std::vector<std::string>& block =
        (i < split ? layout.left_words : layout.right_words).lines;
    if (!block.empty()) block.emplace_back();  // a blank line between
    block.insert(block.end(), paragraphs[i].begin(), paragraphs[i].end());
  }
  layout.stock_words_y = pictures + L::kInner;
  const int header = std::max(
      {layout.stock_words_y + Height(layout.stock.lines),
       Height(layout.left_words.lines), Height(layout.right_words.lines)});

  const auto column_x = [&](int column) {
    return L::kMargin + column * (width + L::kColumnGap);
  };
  layout.left_words.x = column_x(0);
  layout.stock.x = column_x(1);
  layout.right_words.x = column_x(2);
  layout.left_words.y = layout.stock.y = layout.right_words.y = L::kMargin;
  const int rows_y = L::kMargin + header + L::kGap;
  for (int i = 0; i < kSheetTiles; ++i) {
    SheetPlace& place = layout.tiles[static_cast<std::size_t>(i)];
    place.x = column_x(i % kSheetColumns);
    place.y = rows_y + (i / kSheetColumns) * (layout.tile_height + L::kGap);
    SheetPlace& stop = layout.stops[static_cast<std::size_t>(i)];
    stop.x = place.x;
    stop.y = place.y + (image - Height(stop.lines)) / 2;
  }
  layout.width = 2 * L::kMargin + kSheetColumns * width +
                 (kSheetColumns - 1) * L::kColumnGap;
  layout.height = rows_y + kSheetRows * layout.tile_height +
                  (kSheetRows - 1) * L::kGap + L::kMargin;
  return layout;
}

Canvas DrawContactSheet(const SheetContent& content) {
  const ContactSheetLayout layout = LayOutContactSheet(content);
  Canvas canvas = BlankCanvas(layout.width, layout.height);
  // The textures of the row, their names left out: the stock tile's words
  // say where they come from.
  WorldTextures row;
  for (std::size_t i = 0; i < layout.textures.places.size(); ++i) {
    row.textures.push_back({"", content.walls.textures[i].picture});
  }
  const auto draw_pictures = [&](const PaletteBytes& palette, int x, int y) {
    DrawScaledPicture(canvas, content.picture, palette, layout.picture_scale,
                      x + layout.picture_x, y);
    DrawTextureBlock(canvas, layout.textures, row, palette, palette,
                     x + layout.textures_x, y + layout.textures_y);
  };
  draw_pictures(content.tiles.stock, layout.stock.x, layout.stock.y);
  DrawLines(canvas, layout.stock.x, layout.stock.y + layout.stock_words_y,
            layout.stock.lines);
  DrawLines(canvas, layout.left_words.x, layout.left_words.y,
            layout.left_words.lines);
  DrawLines(canvas, layout.right_words.x, layout.right_words.y,
            layout.right_words.lines);
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& place = layout.tiles[i];
    const SheetTile& tile = content.tiles.tiles[i];
    if (tile.bright) {
      draw_pictures(*tile.bright, place.x, place.y);
    } else {
      const SheetPlace& stop = layout.stops[i];
      DrawLines(canvas, stop.x, stop.y, stop.lines);
    }
    DrawLines(canvas, place.x, place.y + layout.words_y, place.lines);
  }
  return canvas;
}

}  // namespace lumafix
