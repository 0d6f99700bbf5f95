// The contact sheet: the game's picture and a few of its wall textures
// under nine settings around the chosen ones, three tiles a row, each
// under the two settings it changes and the command that installs them;
// the tile of the chosen settings framed and labelled as the player's.
// The words the tiles share stand once across the top; the stock game
// stands in a column of its own at the left, for comparison, above the
// words that say how the tiles are ordered. Where everything goes is laid
// out here, from the sizes of the picture, the textures and the words, in
// a landscape arrangement that fits a player's screen for the games' own
// pictures.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "preview/canvas.h"
#include "preview/picture.h"
#include "preview/preview_layout.h"
#include "preview/sheet_tiles.h"
#include "preview/texture_block.h"
#include "preview/world_textures.h"

namespace lumafix {

struct EngineFacts;

struct SheetContent {
  const SheetTiles& tiles;
  const Settings& given;
  // For Quake 2, the engine the player runs (FiguresText's).
  const EngineFacts& engine;
  // The game's picture, or PalettePicture() when it was not found.
  const Picture& picture;
  // Where the picture came from ("gfx/conback.lmp from pak0.pak,
  // 320x200"), or why the palette stands in for it.
  std::string picture_words;
  const WorldTextures& walls;
};

// The palette as a picture: 16 colours a row, entry 0 at the top left.
Picture PalettePicture();

// How the sheet draws a picture: as it is when its longer side is 256 to
// 640 pixels (kMinShownSide, kMaxShownSide), else scaled by the whole
// factor that brings that side nearest into that range.
PictureScale SheetPictureScale(const Picture& picture);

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
  static constexpr int kTextScale = PreviewLayout::kTextScale;
  static constexpr int kLine = PreviewLayout::kLine;
  // The frame around the player's own tile: kFrameLine wide, kFramePad
  // outside the tile.
  static constexpr int kFrameLine = 2;
  static constexpr int kFramePad = 4;

  PictureScale picture_scale;
  int picture_width = 0, picture_height = 0;  // as drawn
  // The picture's left edge, from the tile's, at the tile's top: the
  // picture in the middle of the tile's width.
  int picture_x = 0;
  // The row of textures under the picture, textures_x right of the
  // tile's left edge and textures_y below its top: as many of the
  // textures shown as fit, in the middle of the tile's width too.
  TextureBlockLayout textures;
  int textures_x = 0, textures_y = 0;
  // A tile: the picture and the textures (or the words that the settings
  // stop lumafix) in the top image_height pixels, its words from words_y.
  int tile_width = 0, tile_height = 0;
  int image_height = 0, words_y = 0;
  // The words the tiles share, across the top.
  SheetPlace header;
  // The nine tiles, in NineSettings' order, in the three columns right of
  // the stock column, each with its words: the intensity and the gamma
  // (for the middle tile, the settings as given, with kYoursLabel before
  // them), then its command.
  std::array<SheetPlace, kSheetTiles> tiles;
  // For a tile whose settings stop lumafix, the lines that say so, in the
  // middle of its image area's height; no lines for the others.
  std::array<SheetPlace, kSheetTiles> stops;
  // The stock column, column_width wide: the stock tile, its picture and
  // textures stock_picture_x and stock_textures_x right of the column's
  // left edge, its words stock_words_y below its top (it stops nothing),
  // and below them the notes, the sheet's words on how the tiles are
  // ordered; for a picture so short that the column would be taller than
  // the rows of tiles, the notes stand under the tiles instead.
  int column_width = 0;
  SheetPlace stock;
  int stock_picture_x = 0, stock_textures_x = 0;
  int stock_words_y = 0;
  SheetPlace notes;
  int width = 0, height = 0;
};

// What the player's own tile is labelled with, before its settings.
inline constexpr const char* kYoursLabel = "Yours: ";

ContactSheetLayout LayOutContactSheet(const SheetContent& content);

// Draws the sheet: each tile's picture and textures in its palette, the
// stock tile's in the stock palette, every line of words and the frame of
// the player's tile in the preview's text colour on its background.
Canvas DrawContactSheet(const SheetContent& content);

}  // namespace lumafix
