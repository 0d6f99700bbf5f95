#include "preview/contact_sheet.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "preview/bitmap_font.h"
#include "preview/drawing.h"
#include "preview/figures.h"
#include "preview/game_drawing.h"
#include "preview/shown_colours.h"

namespace lumafix {

namespace {

using L = ContactSheetLayout;

int Height(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size()) * L::kLine;
}

// The words at the top: what the tiles share.
std::string HeaderOf(const SheetContent& content) {
  return "Nine settings around yours: " +
         SharedTitleOf(content.given, content.drawing);
}

// The sheet's own notes: how the tiles are ordered and rounded. "x .75" is
// kept on one line by its no-break space.
std::vector<std::string> SheetNotes() {
  return {
      "Left to right: intensity \u00D7\u00A0.75, \u00D7\u00A01, "
      "\u00D7\u00A01.25. Top to bottom: gamma -.1, +0, +.1; lower gamma "
      "is lighter.",
      "The framed tile is yours. A changed value is rounded to two "
      "decimals, and never below .05."};
}

std::vector<std::string> StockParagraphs(const SheetContent& content) {
  std::vector<std::string> paragraphs = {"Stock: the game as it ships",
                                         content.picture_words};
  const std::string note = PictureNote(content.drawing);
  if (!note.empty()) paragraphs.push_back(note);
  paragraphs.push_back(content.walls.textures.empty()
                           ? content.walls.none
                           : "Walls of " + content.walls.source);
  return paragraphs;
}

// A tile's words: its number, and its intensity and gamma, the player's
// labelled as theirs.
std::string TileLabel(std::size_t index, const Settings& settings) {
  return std::to_string(index + 1) + ". " +
         (index == kSheetTiles / 2 ? kYoursLabel : "") +
         IntensityAndGammaOf(settings);
}

// The numbered list in `width`: each command on one line where it fits,
// else broken at its blanks, the lines after the first under its first
// word.
std::vector<std::string> ListLines(const SheetTiles& tiles, int width) {
  std::vector<std::string> lines =
      WrapToWidth({kListHeading}, width, L::kTextScale);
  for (std::size_t i = 0; i < tiles.tiles.size(); ++i) {
    const std::string& command = tiles.tiles[i].command;
    const std::string line = NumberedCommand(i, command);
    if (TextWidth(line, L::kTextScale) <= width) {
      lines.push_back(line);
      continue;
    }
    const std::string number = line.substr(0, line.size() - command.size());
    const std::string indent(number.size(), ' ');
    const int number_width =
        static_cast<int>(number.size()) * kCellWidth * L::kTextScale;
    const std::vector<std::string> parts =
        WrapToWidth({command}, width - number_width, L::kTextScale);
    for (std::size_t part = 0; part < parts.size(); ++part) {
      lines.push_back((part == 0 ? number : indent) + parts[part]);
    }
  }
  return lines;
}

int WidestLine(const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, TextWidth(line, L::kTextScale));
  }
  return widest;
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

// The same in a column `height` high, kStackGap apart.
TextureBlockLayout TextureColumn(const WorldTextures& walls, int height) {
  TextureBlockLayout column;
  for (const WorldTexture& texture : walls.textures) {
    TexturePlace place;
    place.scale = SheetTextureScale(texture.picture);
    place.width = place.scale.Shown(texture.picture.width);
    place.height = place.scale.Shown(texture.picture.height);
    const int y = column.places.empty() ? 0 : column.height + L::kStackGap;
    if (y + place.height > height) break;
    place.label_y = place.y = y;
    column.places.push_back(place);
    column.width = std::max(column.width, place.width);
    column.height = y + place.height;
  }
  return column;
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
  return ScaleWithin(picture, kSmallTexture);
}

std::vector<PictureScale> SheetPictureScales(const Picture& picture) {
  const int longer = std::max(picture.width, picture.height);
  std::vector<PictureScale> scales;
  const auto add = [&](PictureScale scale) {
    // Scales that draw the same size are one.
    if (scales.empty() || scale.Shown(longer) < scales.back().Shown(longer)) {
      scales.push_back(scale);
    }
  };
  if (longer <= kMaxShownSide) {
    // A speck would have hundreds of scales a pixel or two apart: the
    // drawn side shrinks by 16 pixels at least from one to the next.
    const int step = std::max(1, 16 / longer);
    for (int up = kMaxShownSide / longer; up >= 1; up -= step) {
      add({up, 1});
    }
  }
  for (int down = 2;; ++down) {
    const PictureScale scale{1, down};
    if (scale.Shown(longer) > kMaxShownSide) continue;
    if (scale.Shown(longer) < kLeastSheetSide && !scales.empty()) break;
    add(scale);
  }
  return scales;
}

namespace {

// Where the list and the notes go: the list under the tiles, the sheet's
// notes beside it (where they fit its height) and the engine's in the
// column; the list under the tiles and the notes in the column; the list
// and the notes in the column; the list in the column and the notes under
// the tiles; or the list and the notes under the tiles.
enum class WordsAt {
  kListUnderTiles,
  kListUnderNotesInColumn,
  kListInColumn,
  kNotesUnderTiles,
  kAllUnderTiles
};

// How much of the sheet its largest empty area takes, judged on cells of
// 8 pixels, a cell that holds anything counting as full: fine enough to
// tell two places of the words apart.
double EmptyShare(const ContactSheetLayout& layout) {
  constexpr int kCell = 8;
  const int columns = (layout.width + kCell - 1) / kCell;
  const int rows = (layout.height + kCell - 1) / kCell;
  std::vector<bool> filled(static_cast<std::size_t>(columns) * rows, false);
  const auto fill = [&](int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    for (int row = std::max(0, y / kCell);
         row <= (y + height - 1) / kCell && row < rows; ++row) {
      for (int column = std::max(0, x / kCell);
           column <= (x + width - 1) / kCell && column < columns; ++column) {
        filled[static_cast<std::size_t>(row) * columns + column] = true;
      }
    }
  };
  const auto lines = [&](int x, int y, const std::vector<std::string>& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      fill(x, y + static_cast<int>(i) * L::kLine,
           TextWidth(text[i], L::kTextScale), kTextInk);
    }
  };
  const auto pictures = [&](int x, int y, int picture_x, int textures_x) {
    fill(x + picture_x, y, layout.picture_width, layout.picture_height);
    fill(x + textures_x, y + layout.textures_y, layout.textures.width,
         layout.textures.height);
  };
  lines(layout.header.x, layout.header.y, layout.header.lines);
  pictures(layout.stock.x, layout.stock.y, layout.stock_picture_x,
           layout.stock_textures_x);
  lines(layout.stock.x, layout.stock.y + layout.stock_words_y,
        layout.stock.lines);
  for (const SheetPlace* place :
       {&layout.list, &layout.list_notes, &layout.notes}) {
    lines(place->x, place->y, place->lines);
  }
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& tile = layout.tiles[i];
    if (layout.stops[i].lines.empty()) {
      pictures(tile.x, tile.y, layout.picture_x, layout.textures_x);
    } else {
      lines(layout.stops[i].x, layout.stops[i].y, layout.stops[i].lines);
    }
    lines(tile.x, tile.y + layout.words_y, tile.lines);
  }
  const long empty = LargestEmptyRectangle(filled, columns, rows, kCell);
  return static_cast<double>(empty) /
         (static_cast<double>(layout.width) * layout.height);
}

}  // namespace

ContactSheetLayout LayOutContactSheetAt(const SheetContent& content,
                                        PictureScale scale) {
  ContactSheetLayout layout;
  layout.picture_scale = scale;
  layout.picture_width = layout.picture_scale.Shown(content.picture.width);
  layout.picture_height = layout.picture_scale.Shown(content.picture.height);
  // The textures beside the picture, as many as its height holds; under it
  // where it is too low for one.
  layout.textures = TextureColumn(content.walls, layout.picture_height);
  const bool beside = !layout.textures.places.empty();
  if (!beside) {
    layout.textures = TextureRow(content.walls,
                                 std::max(layout.picture_width, kMinShownSide));
  }
  const bool textures = !layout.textures.places.empty();
  const int pictures_width =
      beside ? layout.picture_width + L::kInner + layout.textures.width
             : std::max(layout.picture_width, layout.textures.width);
  const int pictures_height =
      beside || !textures
          ? layout.picture_height
          : layout.picture_height + L::kInner + layout.textures.height;
  // A tile is as wide as its pictures, and as its words on one line; the
  // player's, longer by its label, is broken after it where it does not
  // fit.
  int width = pictures_width;
  for (std::size_t i = 0; i < content.tiles.tiles.size(); ++i) {
    if (i == kSheetTiles / 2) continue;
    width =
        std::max(width, TextWidth(TileLabel(i, content.tiles.tiles[i].settings),
                                  L::kTextScale));
  }
  layout.tile_width = width;
  // The pictures in the middle of the tile's width, the textures right of
  // the picture or under it.
  const auto place_pictures = [&](int room, int& picture_x, int& textures_x) {
    const int left = (room - pictures_width) / 2;
    picture_x =
        left + (beside ? 0 : (pictures_width - layout.picture_width) / 2);
    textures_x = beside ? left + layout.picture_width + L::kInner
                        : left + (pictures_width - layout.textures.width) / 2;
  };
  place_pictures(width, layout.picture_x, layout.textures_x);
  layout.textures_y = beside ? 0 : layout.picture_height + L::kInner;
  int image = pictures_height;
  std::array<std::size_t, kSheetRows> words{};
  for (std::size_t i = 0; i < content.tiles.tiles.size(); ++i) {
    const SheetTile& tile = content.tiles.tiles[i];
    std::vector<std::string>& lines = layout.tiles[i].lines;
    const std::string label = TileLabel(i, tile.settings);
    if (TextWidth(label, L::kTextScale) <= width) {
      lines = {label};
    } else {
      const std::string settings = IntensityAndGammaOf(tile.settings);
      lines = WrapToWidth(
          {label.substr(0, label.size() - settings.size() - 1), settings},
          width, L::kTextScale);
    }
    std::size_t& row_words = words[i / kSheetColumns];
    row_words = std::max(row_words, lines.size());
    if (!tile.bright) {
      layout.stops[i].lines = WrapToWidth({tile.stop}, width, L::kTextScale);
      image = std::max(image, Height(layout.stops[i].lines));
    }
  }
  layout.image_height = image;
  layout.words_y = image + L::kInner;
  int rows_height = (kSheetRows - 1) * L::kGap;
  for (int row = 0; row < kSheetRows; ++row) {
    const auto at = static_cast<std::size_t>(row);
    layout.row_heights[at] =
        layout.words_y + static_cast<int>(words[at]) * L::kLine;
    rows_height += layout.row_heights[at];
  }
  const int tiles_width =
      kSheetColumns * width + (kSheetColumns - 1) * L::kColumnGap;

  // The left column takes the width the tiles leave in the room, and no
  // less than its stock tile needs.
  const int column =
      std::max({pictures_width, kMinShownSide,
                kRoomWidth - 2 * L::kMargin - L::kColumnGap - tiles_width});
  layout.column_width = column;
  layout.header.lines = WrapToWidth({HeaderOf(content)}, column, L::kTextScale);
  layout.stock.lines =
      WrapToWidth(StockParagraphs(content), column, L::kTextScale);
  place_pictures(column, layout.stock_picture_x, layout.stock_textures_x);
  layout.stock_words_y = pictures_height + L::kInner;
  const int stock_y = Height(layout.header.lines) + L::kGap;
  const int stock_end =
      stock_y + layout.stock_words_y + Height(layout.stock.lines);
  const int top = L::kMargin;
  const int tiles_x = L::kMargin + column + L::kColumnGap;
  layout.width = 2 * L::kMargin + column + L::kColumnGap + tiles_width;
  layout.header.x = layout.stock.x = layout.notes.x = L::kMargin;
  layout.header.y = top;
  layout.stock.y = top + stock_y;

  int row_y = top;
  for (int i = 0; i < kSheetTiles; ++i) {
    const int row = i / kSheetColumns;
    if (i > 0 && i % kSheetColumns == 0) {
      row_y += layout.row_heights[static_cast<std::size_t>(row - 1)] + L::kGap;
    }
    SheetPlace& place = layout.tiles[static_cast<std::size_t>(i)];
    place.x = tiles_x + (i % kSheetColumns) * (width + L::kColumnGap);
    place.y = row_y;
    SheetPlace& stop = layout.stops[static_cast<std::size_t>(i)];
    stop.x = place.x;
    stop.y = place.y + (image - Height(stop.lines)) / 2;
  }

  // The list and the notes, in each of their places; of those that fit
  // the room, the one whose largest empty area is least (the lower where
  // two leave the same).
  std::vector<std::string> all_notes = SheetNotes();
  for (std::string& note : DrawingNotes(content.drawing)) {
    all_notes.push_back(std::move(note));
  }
  const auto place_words = [&](WordsAt at) {
    ContactSheetLayout placed = layout;
    const bool list_under = at == WordsAt::kListUnderTiles ||
                            at == WordsAt::kListUnderNotesInColumn ||
                            at == WordsAt::kAllUnderTiles;
    int column_height = stock_end;
    int right_height = rows_height;
    std::vector<std::string> column_notes;
    std::vector<std::string> right_notes;
    if (list_under) {
      placed.list.lines = ListLines(content.tiles, tiles_width);
      placed.list.x = tiles_x;
      placed.list.y = top + rows_height + L::kGap;
      right_height += L::kGap + Height(placed.list.lines);
    } else {
      placed.list.lines = ListLines(content.tiles, column);
      placed.list.x = L::kMargin;
      placed.list.y = top + stock_end + L::kGap;
      column_height += L::kGap + Height(placed.list.lines);
    }
    switch (at) {
      case WordsAt::kListUnderTiles: {
        // The sheet's notes beside the list where they fit its height.
        const int list_width = WidestLine(placed.list.lines);
        const int room = tiles_width - list_width - L::kColumnGap;
        placed.list_notes.lines =
            WrapParagraphs(SheetNotes(), room, L::kTextScale);
        // In the middle of the list's height.
        placed.list_notes.x = tiles_x + list_width + L::kColumnGap;
        placed.list_notes.y =
            placed.list.y +
            (Height(placed.list.lines) - Height(placed.list_notes.lines)) / 2;
        if (room < kMinShownSide ||
            Height(placed.list_notes.lines) > Height(placed.list.lines)) {
          placed.list_notes.lines.clear();
          column_notes = all_notes;
        } else {
          column_notes = DrawingNotes(content.drawing);
        }
        break;
      }
      case WordsAt::kListUnderNotesInColumn:
      case WordsAt::kListInColumn:
        column_notes = all_notes;
        break;
      case WordsAt::kNotesUnderTiles:
      case WordsAt::kAllUnderTiles:
        right_notes = all_notes;
        break;
    }
    placed.notes.lines = WrapParagraphs(
        right_notes.empty() ? column_notes : right_notes,
        right_notes.empty() ? column : tiles_width, L::kTextScale);
    int& notes_above = right_notes.empty() ? column_height : right_height;
    placed.notes.x = right_notes.empty() ? L::kMargin : tiles_x;
    placed.notes.y = top + notes_above + L::kGap;
    if (!placed.notes.lines.empty()) {
      notes_above += L::kGap + Height(placed.notes.lines);
    }
    // What the shorter side leaves empty is split above and below it (in
    // the column, below the header), so that no large area stays empty.
    const int body = std::max(column_height, right_height);
    const int column_shift = (body - column_height) / 2;
    const int right_shift = (body - right_height) / 2;
    placed.stock.y += column_shift;
    for (SheetPlace* place :
         {&placed.list, &placed.list_notes, &placed.notes}) {
      place->y += place->x == L::kMargin ? column_shift : right_shift;
    }
    for (std::size_t i = 0; i < placed.tiles.size(); ++i) {
      placed.tiles[i].y += right_shift;
      placed.stops[i].y += right_shift;
    }
    placed.height = top + body + L::kMargin;
    return placed;
  };
  // Of the places, those that fit the room come first, then those that
  // break no command, then the least empty, then the lowest. Only a place
  // that fits is judged for its empty areas: the others go by their height.
  const auto rank = [&](const ContactSheetLayout& placed) {
    const std::size_t heading =
        WrapToWidth({kListHeading}, WidestLine(placed.list.lines),
                    L::kTextScale)
            .size();
    const bool whole =
        placed.list.lines.size() <= heading + content.tiles.tiles.size();
    const bool fits = FitsTheRoom(placed.width, placed.height);
    return std::tuple{!fits, !whole, fits ? EmptyShare(placed) : 0.0,
                      placed.height};
  };
  std::optional<ContactSheetLayout> best;
  std::tuple<bool, bool, double, int> best_rank;
  for (const WordsAt at :
       {WordsAt::kListUnderTiles, WordsAt::kListUnderNotesInColumn,
        WordsAt::kListInColumn, WordsAt::kNotesUnderTiles,
        WordsAt::kAllUnderTiles}) {
    ContactSheetLayout placed = place_words(at);
    const auto placed_rank = rank(placed);
    if (!best || placed_rank < best_rank) {
      best = std::move(placed);
      best_rank = placed_rank;
    }
  }
  return *best;
}

ContactSheetLayout LayOutContactSheet(const SheetContent& content) {
  std::optional<ContactSheetLayout> least;
  const auto area = [](const ContactSheetLayout& layout) {
    return static_cast<long>(layout.width) * layout.height;
  };
  for (const PictureScale scale : SheetPictureScales(content.picture)) {
    ContactSheetLayout layout = LayOutContactSheetAt(content, scale);
    if (FitsTheRoom(layout.width, layout.height)) return layout;
    if (!least || area(layout) < area(*least)) least = std::move(layout);
  }
  return *least;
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
                      layout.picture_scale, x + picture_x, y,
                      content.transparent);
    DrawTextureBlock(canvas, layout.textures, row, shown.walls, shown.walls,
                     x + textures_x, y + layout.textures_y);
  };
  draw_pictures(ShownStock(content.tiles.stock, content.drawing),
                layout.stock.x, layout.stock.y, layout.stock_picture_x,
                layout.stock_textures_x);
  DrawLines(canvas, layout.stock.x, layout.stock.y + layout.stock_words_y,
            layout.stock.lines);
  for (const SheetPlace* place :
       {&layout.header, &layout.list, &layout.list_notes, &layout.notes}) {
    DrawLines(canvas, place->x, place->y, place->lines);
  }
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& place = layout.tiles[i];
    const SheetTile& tile = content.tiles.tiles[i];
    if (tile.bright) {
      draw_pictures(
          ShownBrightened(*tile.bright, tile.settings, content.drawing),
          place.x, place.y, layout.picture_x, layout.textures_x);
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
            layout.row_heights[kSheetTiles / 2 / kSheetColumns] +
                2 * (L::kFramePad + L::kFrameLine));
  return canvas;
}

}  // namespace lumafix
