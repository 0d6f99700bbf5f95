// The contact sheet: the game's picture and a few of its wall textures
// under nine settings around the chosen ones, three tiles a row, each
// under its number and the two settings it changes; the tile of the chosen
// settings framed and labelled as the player's; the tiles' commands in a
// list numbered as the tiles. A column at the left holds the words the
// tiles share, the stock game for comparison, and the words on how the
// tiles are ordered and how the engine draws. Where everything goes is
// laid out here, from
// the sizes of the picture, the textures and the words, so that for the
// games' own pictures the sheet fits the room (kRoomWidth by kRoomHeight);
// a larger picture, or settings of long numbers, may make it larger.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preview/canvas.h"
#include "preview/picture.h"
#include "preview/preview_layout.h"
#include "preview/sheet_tiles.h"
#include "preview/texture_block.h"
#include "preview/world_textures.h"

namespace lumafix {

struct SheetContent {
  const SheetTiles& tiles;
  const Settings& given;
  // How the game is drawn (FiguresText's).
  const GameDrawing& drawing;
  // The game's picture, or PalettePicture() when it was not found.
  const Picture& picture;
  // The index of the picture that the game leaves undrawn, drawn as the
  // background (TransparentIndex); nothing for the palette, drawn whole.
  std::optional<std::uint8_t> transparent;
  // Where the picture came from ("gfx/conback.lmp from pak0.pak,
  // 320x200"), or why the palette stands in for it.
  std::string picture_words;
  const WorldTextures& walls;
};

// The palette as a picture: 16 colours a row, entry 0 at the top left.
Picture PalettePicture();

// The scales the sheet may draw a picture at, the largest first: by whole
// factors up or down, its longer side at most kMaxShownSide and, but for
// the first, no shorter than kLeastSheetSide. The sheet takes the first
// at which it fits the room (kRoomWidth by kRoomHeight): the games'
// 320x200 console background as it is, a 640x480 one at a half or a
// third, as the words around it leave room.
inline constexpr int kLeastSheetSide = 16;
std::vector<PictureScale> SheetPictureScales(const Picture& picture);

// How the sheet draws a wall texture: as the preview's texture block does
// (ScaleOf), but no larger than kSmallTexture on its longer side, so that
// a tile's row of textures stays low: one of 128 pixels is drawn at 64.
PictureScale SheetTextureScale(const Picture& picture);

// A tile, or a block of words, and its lines of words.
struct SheetPlace {
  int x = 0, y = 0;  // the top left corner
  std::vector<std::string> lines;
};

struct ContactSheetLayout {
  static constexpr int kMargin = PreviewLayout::kMargin;
  // Between two rows of tiles, and between two columns: wider, so that
  // the words of two tiles side by side do not read as one line.
  static constexpr int kGap = PreviewLayout::kGap;
  static constexpr int kColumnGap = 2 * kGap;
  // Between a tile's picture, its textures and its words.
  static constexpr int kInner = 8;
  // Between two textures beside the picture: three of 64 pixels stand
  // beside the games' console background of 200.
  static constexpr int kStackGap = 4;
  static constexpr int kTextScale = PreviewLayout::kTextScale;
  static constexpr int kLine = PreviewLayout::kLine;
  // The frame around the player's own tile: kFrameLine wide, kFramePad
  // outside the tile.
  static constexpr int kFrameLine = 2;
  static constexpr int kFramePad = 4;

  PictureScale picture_scale;
  int picture_width = 0, picture_height = 0;  // as drawn
  // The picture's left edge, from the tile's, at the tile's top.
  int picture_x = 0;
  // The textures, textures_x right of the tile's left edge and textures_y
  // below its top: as many of those shown as fit in a column beside the
  // picture, kStackGap apart, or, where the picture is too low for one, in
  // a row under it; the picture and the textures together in the middle
  // of the tile's width.
  TextureBlockLayout textures;
  int textures_x = 0, textures_y = 0;
  // A tile: the picture and the textures (or the words that the settings
  // stop lumafix) in the top image_height pixels, its words from words_y;
  // the tiles of a row row_heights[row] high, as their words take.
  int tile_width = 0;
  std::array<int, kSheetRows> row_heights{};
  int image_height = 0, words_y = 0;
  // The nine tiles, in NineSettings' order, in the three columns right of
  // the left column, each with its words: its number and its intensity
  // and gamma (for the middle tile, the settings as given, with
  // kYoursLabel before them).
  std::array<SheetPlace, kSheetTiles> tiles;
  // For a tile whose settings stop lumafix, the lines that say so, in the
  // middle of its image area's height; no lines for the others.
  std::array<SheetPlace, kSheetTiles> stops;
  // The list: kListHeading, then the tiles' commands numbered as the
  // tiles, each on a line of its own where its place holds it (else on
  // more, the rest under its first word). It stands under the tiles, with
  // the sheet's notes on how the tiles are ordered beside it where the
  // commands leave room (list_notes; else they stand in the left column);
  // or, where that makes the sheet lower, in the left column under the
  // stock tile's words, the notes under it.
  SheetPlace list;
  SheetPlace list_notes;
  // The left column, column_width wide, from the top: the header, the
  // words the tiles share; the stock tile, its picture and textures
  // stock_picture_x and stock_textures_x right of the column's left edge,
  // its words stock_words_y below its top (it stops nothing); and the
  // notes, on how the engine draws (and the sheet's own, where they are
  // not beside the list).
  int column_width = 0;
  SheetPlace header;
  SheetPlace stock;
  int stock_picture_x = 0, stock_textures_x = 0;
  int stock_words_y = 0;
  SheetPlace notes;
  int width = 0, height = 0;
};

// What the player's own tile is labelled with, before its settings.
inline constexpr const char* kYoursLabel = "Yours: ";

// The layout at the first of SheetPictureScales at which the sheet fits
// the room, else at the one that gives the least canvas; and the layout
// with the picture at `scale`.
ContactSheetLayout LayOutContactSheet(const SheetContent& content);
ContactSheetLayout LayOutContactSheetAt(const SheetContent& content,
                                        PictureScale scale);

// The tiles' list as its words stand at the top of it.
inline constexpr const char* kListHeading =
    "The tiles' commands; run one in the game's folder:";

// Draws the sheet: each tile's picture and textures in its palette, the
// stock tile's in the stock palette, as the game draws them; every line
// of words and the frame of the player's tile in the preview's text
// colour on its background.
Canvas DrawContactSheet(const SheetContent& content);

}  // namespace lumafix
