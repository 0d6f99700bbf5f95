#include "preview/contact_sheet.h"

#include <algorithm>

#include "preview/bitmap_font.h"
#include "preview/drawing.h"
#include "preview/figures.h"
#include "preview/shown_colours.h"
#include "settings/game.h"

namespace lumafix {

namespace {

using L = ContactSheetLayout;

int Height(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size()) * L::kLine;
}

// The words across the top: what the tiles share.
std::string HeaderOf(const SheetContent& content) {
  return "Nine settings around yours: " +
         SharedTitleOf(content.given, content.engine);
}

// The sheet's notes: how the tiles are ordered and what stands under each.
// "x .75" is kept on one line by its no-break space.
std::vector<std::string> NoteParagraphs(const SheetContent& content) {
  std::vector<std::string> paragraphs = {
      "Left to right: intensity \u00D7\u00A0.75, \u00D7\u00A01, "
      "\u00D7\u00A01.25. Top to bottom: gamma -.1, +0, +.1; lower gamma is "
      "lighter. Lightest at the top right.",
      "Under each tile: its intensity and gamma, and the lumafix command "
      "that installs them; run it in the game's folder.",
      "The framed tile is yours. A changed value is rounded to two "
      "decimals, and never below .05."};
  if (FactsOf(content.given.game).quake2_rules) {
    paragraphs.push_back(
        "Quake 2 is drawn as its original engine draws it: the gamma "
        "(vid_gamma) over the picture and the walls, the renderer's "
        "intensity over the walls.");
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
    place.scale = SheetTextureScale(texture.picture);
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

// A frame kFrameLine wide whose outer edge is the box at (x, y).
void DrawFrame(Canvas& canvas, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const bool inside =
          row >= y + L::kFrameLine && row < y + height - L::kFrameLine &&
          column >= x + L::kFrameLine && column < x + width - L::kFrameLine;
      if (!inside) canvas.Set(column, row, kTextColour);
    }
  }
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

PictureScale SheetTextureScale(const Picture& picture) {
  const int longer = std::max(picture.width, picture.height);
  const PictureScale scale = ScaleOf(picture);
  if (scale.Shown(longer) <= kSmallTexture) return scale;
  return {1, (longer + kSmallTexture - 1) / kSmallTexture};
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
  // A tile is as wide as its picture, and as its words, of which the
  // command stays on one line.
  int width = layout.picture_width;
  for (std::size_t i = 0; i < content.tiles.tiles.size(); ++i) {
    const SheetTile& tile = content.tiles.tiles[i];
    width = std::max(width, TextWidth(tile.command, L::kTextScale));
    const std::string settings = (i == kSheetTiles / 2 ? kYoursLabel : "") +
                                 IntensityAndGammaOf(tile.settings);
    width = std::max(width, TextWidth(settings, L::kTextScale));
  }
  layout.tile_width = width;
  layout.picture_x = (width - layout.picture_width) / 2;
  // The textures as many as fit under the picture, and no wider than the
  // stock column.
  layout.textures =
      TextureRow(content.walls, std::max(layout.picture_width, kMinShownSide));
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
    lines = WrapToWidth({(i == kSheetTiles / 2 ? kYoursLabel : "") +
                         IntensityAndGammaOf(tile.settings)},
                        width, L::kTextScale);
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

  // The stock column: as wide as a tile, or, where four columns of tiles
  // would not fit the screen, as wide as its picture and textures; its
  // words broken to that width.
  const int tiles_width =
      kSheetColumns * width + (kSheetColumns - 1) * L::kColumnGap;
  const bool four_fit =
      2 * L::kMargin + width + L::kColumnGap + tiles_width <= kScreenWidth;
  const int column = four_fit
                         ? width
                         : std::max({layout.picture_width,
                                     layout.textures.width, kMinShownSide});
  layout.column_width = column;
  layout.stock_picture_x = (column - layout.picture_width) / 2;
  layout.stock_textures_x = (column - layout.textures.width) / 2;
  layout.stock.lines =
      WrapToWidth(StockParagraphs(content), column, L::kTextScale);
  layout.stock_words_y = pictures + L::kInner;
  const int stock_height = layout.stock_words_y + Height(layout.stock.lines);
  const int rows_height =
      kSheetRows * layout.tile_height + (kSheetRows - 1) * L::kGap;
  // The notes go under the stock tile, or, where the column would then be
  // taller than the rows of tiles (a short picture), under the tiles.
  const auto notes_in = [&](int notes_width) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : NoteParagraphs(content)) {
      if (!lines.empty()) lines.emplace_back();
      for (std::string& line :
           WrapToWidth({paragraph}, notes_width, L::kTextScale)) {
        lines.push_back(std::move(line));
      }
    }
    return lines;
  };
  layout.notes.lines = notes_in(column);
  const bool notes_under_tiles =
      stock_height + L::kGap + Height(layout.notes.lines) > rows_height;
  if (notes_under_tiles) layout.notes.lines = notes_in(tiles_width);
  const int notes_height = L::kGap + Height(layout.notes.lines);
  const int column_height =
      stock_height + (notes_under_tiles ? 0 : notes_height);
  const int right_height = rows_height + (notes_under_tiles ? notes_height : 0);

  layout.width = 2 * L::kMargin + column + L::kColumnGap + tiles_width;
  layout.header.lines = WrapToWidth(
      {HeaderOf(content)}, layout.width - 2 * L::kMargin, L::kTextScale);
  layout.header.x = layout.header.y = L::kMargin;
  const int top = L::kMargin + Height(layout.header.lines) + L::kGap;
  const int body = std::max(right_height, column_height);
  // The column and the tiles, each in the middle of the body's height, so
  // that what the shorter leaves empty is split above and below it.
  const int tiles_x = L::kMargin + column + L::kColumnGap;
  const int rows_y = top + (body - right_height) / 2;
  layout.stock.x = L::kMargin;
  layout.stock.y = top + (body - column_height) / 2;
  layout.notes.x = notes_under_tiles ? tiles_x : L::kMargin;
  layout.notes.y = (notes_under_tiles ? rows_y + rows_height
                                      : layout.stock.y + stock_height) +
                   L::kGap;
  for (int i = 0; i < kSheetTiles; ++i) {
    SheetPlace& place = layout.tiles[static_cast<std::size_t>(i)];
    place.x = tiles_x + (i % kSheetColumns) * (width + L::kColumnGap);
    place.y = rows_y + (i / kSheetColumns) * (layout.tile_height + L::kGap);
    SheetPlace& stop = layout.stops[static_cast<std::size_t>(i)];
    stop.x = place.x;
    stop.y = place.y + (image - Height(stop.lines)) / 2;
  }
  layout.height = top + body + L::kMargin;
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
  const auto draw_pictures = [&](const ShownColours& shown, int x, int y,
                                 int picture_x, int textures_x) {
    DrawScaledPicture(canvas, content.picture, shown.pictures,
                      layout.picture_scale, x + picture_x, y);
    DrawTextureBlock(canvas, layout.textures, row, shown.walls, shown.walls,
                     x + textures_x, y + layout.textures_y);
  };
  draw_pictures(ShownStock(content.tiles.stock, content.given), layout.stock.x,
                layout.stock.y, layout.stock_picture_x,
                layout.stock_textures_x);
  DrawLines(canvas, layout.stock.x, layout.stock.y + layout.stock_words_y,
            layout.stock.lines);
  DrawLines(canvas, layout.notes.x, layout.notes.y, layout.notes.lines);
  DrawLines(canvas, layout.header.x, layout.header.y, layout.header.lines);
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& place = layout.tiles[i];
    const SheetTile& tile = content.tiles.tiles[i];
    if (tile.bright) {
      draw_pictures(ShownBrightened(*tile.bright, tile.settings), place.x,
                    place.y, layout.picture_x, layout.textures_x);
    } else {
      const SheetPlace& stop = layout.stops[i];
      DrawLines(canvas, stop.x, stop.y, stop.lines);
    }
    DrawLines(canvas, place.x, place.y + layout.words_y, place.lines);
  }
  const SheetPlace& yours = layout.tiles[kSheetTiles / 2];
  DrawFrame(canvas, yours.x - L::kFramePad - L::kFrameLine,
            yours.y - L::kFramePad - L::kFrameLine,
            layout.tile_width + 2 * (L::kFramePad + L::kFrameLine),
            layout.tile_height + 2 * (L::kFramePad + L::kFrameLine));
  return canvas;
}

}  // namespace lumafix
