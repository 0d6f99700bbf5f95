#include "preview/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "datafile/data_file.h"
#include "demo/demo_game.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/number.h"
#include "mkdat/mkdat.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "preview/bitmap_font.h"
#include "preview/game_archives.h"
#include "preview/game_drawing.h"
#include "preview/preview.h"
#include "preview/preview_image.h"
#include "preview/shown_colours.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "tests/decoded_png.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using lumafix::testing::Decode;
using lumafix::testing::Image;
using lumafix::testing::ReadFile;
using lumafix::testing::ReadTree;
using lumafix::testing::ShowsText;
using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;
namespace fs = std::filesystem;
using L = ContactSheetLayout;

// Calls the program's entry point within the test process, so a run shares the test's current
// directory: relative paths in `arguments` resolve against the directory the test last changed to.
lumafix::testing::CompanionRun Preview(
    const std::vector<std::string>& arguments) {
  return lumafix::testing::RunInProcess(preview::RunPreview, arguments);
}

// A picture whose pixel (x, y) is index (x + 16 * y) % 256.
Picture Pattern(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The sum passes 255 from row 15 on, so the remainder keeps it within a palette: (15, 15)
      // gives 15 + 240 = 255 and (0, 16) gives 256, which wraps to 0.
      picture.indices.push_back(static_cast<std::uint8_t>((x + 16 * y) % 256));
    }
  }
  return picture;
}

// Textures of the sizes the games have, drawn 64 or 128 pixels a side.
WorldTextures SomeTextures() {
  WorldTextures walls;
  walls.source = "maps/start.bsp from pak0.pak";
  for (const auto& [width, height] : {std::pair{64, 64},
                                      {32, 32},
                                      {16, 16},
                                      {128, 128},
                                      {64, 32},
                                      {256, 256}}) {
    // All six share one name; the checks tell them apart by their index in `textures`, not by
    // name.
    walls.textures.push_back({"wall", Pattern(width, height)});
  }
  return walls;
}

// `textures` stays empty and `none` carries the reason, which the layout is expected to print in
// the stock tile in place of the line naming the walls' source.
WorldTextures NoTextures() {
  WorldTextures walls;
  walls.none = "No map of the game's archives can be read";
  return walls;
}

// The tiles around `given`, each palette a colour no word or background
// has, their commands for `drawing`; with `stopping`, the middle column's
// settings stop lumafix.
SheetTiles Tiles(const Settings& given, bool stopping,
                 const GameDrawing& drawing = {}) {
  const std::array<Settings, kSheetTiles> nine = NineSettings(given);
  std::array<SheetTile, kSheetTiles> tiles;
  PaletteBytes bright{};
  bright.fill(200);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tiles[i] = {
        nine[i],
        SheetCommand(nine[i], drawing.engine_named ? drawing.engine : nullptr),
        bright, ""};
    if (stopping && i % 3 == 1) {
      tiles[i].bright.reset();
      tiles[i].stop =
          "These settings stop lumafix with \"Division by zero\": intensity 0 "
          "cannot be used: choose one above 0";
    }
  }
  PaletteBytes stock{};
  stock.fill(150);
  return SheetTiles{tiles, stock, OwnArchiveTest(SelectGameProfile(given))};
}

TEST(ContactSheetTest, ThePicturesScale) {
  // From the largest whole factor that keeps the longer side at most 640
  // down to the last that keeps it at 16 or more; a speck's factors 16
  // pixels apart.
  const struct {
    int width, height;
    std::vector<PictureScale> first;
    PictureScale last;
    std::size_t count;
  } cases[] = {
      {1, 1, {{640, 1}, {624, 1}, {608, 1}}, {16, 1}, 40},
      {2, 2, {{320, 1}, {312, 1}, {304, 1}}, {8, 1}, 40},
      {16, 16, {{40, 1}, {39, 1}, {38, 1}}, {1, 1}, 40},
      {320, 200, {{2, 1}, {1, 1}, {1, 2}}, {1, 20}, 21},
      {640, 480, {{1, 1}, {1, 2}, {1, 3}}, {1, 40}, 35},
      {641, 100, {{1, 2}, {1, 3}, {1, 4}}, {1, 41}, 34},
      {4096, 4096, {{1, 7}, {1, 8}, {1, 9}}, {1, 256}, 106},
      {1, 4096, {{1, 7}, {1, 8}, {1, 9}}, {1, 256}, 106},
  };
  for (const auto& c : cases) {
    const std::vector<PictureScale> scales =
        SheetPictureScales(Pattern(c.width, c.height));
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_GE(scales.size(), c.first.size()) << what;
    EXPECT_EQ(std::vector<PictureScale>(scales.begin(),
                                        scales.begin() + c.first.size()),
              c.first)
        << what;
    EXPECT_EQ(scales.back(), c.last) << what;
    EXPECT_EQ(scales.size(), c.count) << what;
    const int longer = std::max(c.width, c.height);
    for (std::size_t i = 1; i < scales.size(); ++i) {
      EXPECT_LT(scales[i].Shown(longer), scales[i - 1].Shown(longer)) << what;
      EXPECT_GE(scales[i].Shown(longer), kLeastSheetSide) << what;
    }
    EXPECT_LE(scales.front().Shown(longer), 640) << what;
  }
  const struct {
    int width, height;
    PictureScale scale;
    int shown;  // the longer side
  } textures[] = {
      {1, 1, {64, 1}, 64},   {16, 16, {4, 1}, 64},   {33, 20, {1, 1}, 33},
      {64, 64, {1, 1}, 64},  {64, 32, {1, 1}, 64},   {65, 65, {1, 2}, 33},
      {32, 128, {1, 2}, 64}, {128, 128, {1, 2}, 64}, {129, 1, {1, 3}, 43},
  };
  for (const auto& c : textures) {
    const PictureScale scale = SheetTextureScale(Pattern(c.width, c.height));
    EXPECT_EQ(scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(scale.Shown(std::max(c.width, c.height)), c.shown) << c.width;
  }
  const Picture palette = PalettePicture();
  ASSERT_EQ(palette.indices.size(), 256u);
  for (int index = 0; index < 256; ++index) {
    EXPECT_EQ(palette.indices[static_cast<std::size_t>(index)], index);
  }
}

// A rectangle in canvas pixels, x and y being its top left corner. `what` has no part in the
// geometry; it names the box in a failure message.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  std::string what;
};

// Every part the layout draws, as its box on the canvas.
std::vector<Box> PartsOf(const ContactSheetLayout& layout) {
  std::vector<Box> boxes;
  const auto lines = [&](int x, int y, const std::vector<std::string>& text,
                         const std::string& what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i].empty()) continue;
      boxes.push_back({x, y + static_cast<int>(i) * L::kLine,
                       TextWidth(text[i], L::kTextScale),
                       kGlyphHeight * L::kTextScale,
                       what + " line " + std::to_string(i)});
    }
  };
  const auto pictures = [&](int x, int y, int picture_x, int textures_x,
                            const std::string& what) {
    boxes.push_back({x + picture_x, y, layout.picture_width,
                     layout.picture_height, what + " picture"});
    for (const TexturePlace& place : layout.textures.places) {
      boxes.push_back({x + textures_x + place.stock_x,
                       y + layout.textures_y + place.y, place.width,
                       place.height, what + " texture"});
    }
  };
  lines(layout.header.x, layout.header.y, layout.header.lines, "header");
  pictures(layout.stock.x, layout.stock.y, layout.stock_picture_x,
           layout.stock_textures_x, "stock");
  lines(layout.stock.x, layout.stock.y + layout.stock_words_y,
        layout.stock.lines, "stock");
  lines(layout.list.x, layout.list.y, layout.list.lines, "list");
  lines(layout.list_notes.x, layout.list_notes.y, layout.list_notes.lines,
        "list notes");
  lines(layout.notes.x, layout.notes.y, layout.notes.lines, "notes");
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& tile = layout.tiles[i];
    const std::string what = "tile " + std::to_string(i);
    const SheetPlace& stop = layout.stops[i];
    if (stop.lines.empty()) {
      pictures(tile.x, tile.y, layout.picture_x, layout.textures_x, what);
    } else {
      lines(stop.x, stop.y, stop.lines, what + " stop");
    }
    lines(tile.x, tile.y + layout.words_y, tile.lines, what);
  }
  // The frame of the player's tile, its four sides.
  const SheetPlace& yours = layout.tiles[kSheetTiles / 2];
  const int out = L::kFramePad + L::kFrameLine;
  const int x = yours.x - out, y = yours.y - out;
  const int width = layout.tile_width + 2 * out;
  const int height = layout.row_heights[1] + 2 * out;
  boxes.push_back({x, y, width, L::kFrameLine, "frame top"});
  boxes.push_back(
      {x, y + height - L::kFrameLine, width, L::kFrameLine, "frame bottom"});
  boxes.push_back({x, y + L::kFrameLine, L::kFrameLine,
                   height - 2 * L::kFrameLine, "frame left"});
  boxes.push_back({x + width - L::kFrameLine, y + L::kFrameLine, L::kFrameLine,
                   height - 2 * L::kFrameLine, "frame right"});
  return boxes;
}

// The drawings a sheet is tried with: each engine's renderers, and the
// other games'.
std::vector<std::pair<std::string, GameDrawing>> Drawings() {
  std::vector<std::pair<std::string, GameDrawing>> drawings;
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    const EngineFacts& facts = FactsOf(engine);
    for (const RendererDrawing& renderer : facts.drawing.renderers) {
      GameDrawing drawing = DrawingOf(facts);
      drawing.renderer = &renderer;
      drawing.engine_named = true;
      drawings.push_back({std::string(facts.name) + " " +
                              (renderer.name == nullptr ? "" : renderer.name),
                          drawing});
    }
  }
  return drawings;
}

// For pictures of many sizes, with textures and without, with tiles that
// stop lumafix and without, and for the games' pictures with each engine's
// words: every part lies on the canvas and apart from every other, a tile
// is no narrower than its picture as the sheet draws it, and no empty area
// larger than a tenth of the canvas remains.
TEST(ContactSheetTest, NothingOverlapsAndNoLargeEmptyArea) {
  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const Settings zero{1, 0, 1, 0, 0.95, 3, 1};
  const Settings quake2{2, 1.5, 2, 2, 0.8, 1, 1};
  struct Case {
    int width, height;
    bool textures, stopping;
    std::string drawing_name;
    GameDrawing drawing;
  };
  std::vector<Case> cases;
  for (const auto& [width, height] : {std::pair{1, 1},
                                      {2, 2},
                                      {16, 16},
                                      {64, 100},
                                      {255, 255},
                                      {320, 200},
                                      {400, 320},
                                      {640, 480},
                                      {641, 100},
                                      {100, 641},
                                      {1600, 1200},
                                      {4096, 4096},
                                      {1, 4096},
                                      {4096, 1}}) {
    for (const bool textures : {true, false}) {
      for (const bool stopping : {false, true}) {
        cases.push_back({width, height, textures, stopping, "", {}});
      }
    }
  }
  for (const auto& [width, height] : {std::pair{320, 200}, {640, 480}}) {
    for (const auto& [name, drawing] : Drawings()) {
      cases.push_back({width, height, true, false, name, drawing});
    }
  }
  for (const Case& c : cases) {
    const Picture picture = Pattern(c.width, c.height);
    const Settings& settings = c.drawing.engine != nullptr ? quake2
                               : c.stopping                ? zero
                                                           : given;
    const SheetTiles tiles = Tiles(settings, c.stopping, c.drawing);
    const WorldTextures walls = c.textures ? SomeTextures() : NoTextures();
    const SheetContent content{tiles,
                               settings,
                               c.drawing,
                               picture,
                               std::nullopt,
                               "gfx/conback.lmp from pak0.pak, " +
                                   std::to_string(c.width) + "x" +
                                   std::to_string(c.height),
                               walls};
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) +
        (c.textures ? " with textures" : "") + (c.stopping ? " stopping" : "") +
        " " + c.drawing_name;
    const ContactSheetLayout layout = LayOutContactSheet(content);
    // At the largest scale that fits the room, where one does.
    const std::vector<PictureScale> scales = SheetPictureScales(picture);
    const auto at =
        std::find(scales.begin(), scales.end(), layout.picture_scale);
    ASSERT_NE(at, scales.end()) << what;
    if (FitsTheRoom(layout.width, layout.height)) {
      for (auto larger = scales.begin(); larger != at; ++larger) {
        const ContactSheetLayout other = LayOutContactSheetAt(content, *larger);
        EXPECT_FALSE(FitsTheRoom(other.width, other.height)) << what;
      }
    }
    EXPECT_GE(layout.tile_width, layout.picture_width) << what;
    EXPECT_EQ(layout.textures.places.empty(), !c.textures) << what;
    const std::vector<Box> parts = PartsOf(layout);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Box& a = parts[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= layout.width &&
                  a.y + a.height <= layout.height)
          << what << ": " << a.what;
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        const Box& b = parts[j];
        EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width &&
                     a.y < b.y + b.height && b.y < a.y + a.height)
            << what << ": " << a.what << " and " << b.what;
      }
    }
    const Canvas canvas = DrawContactSheet(content);
    ASSERT_EQ(canvas.width, layout.width) << what;
    ASSERT_EQ(canvas.height, layout.height) << what;
    EXPECT_LE(LargestEmptyArea(canvas) * 10,
              static_cast<long>(canvas.width) * canvas.height)
        << what << ": " << canvas.width << "x" << canvas.height;
  }
}

// `count` textures of `side` pixels square.
WorldTextures SquareTextures(int count, int side) {
  WorldTextures walls = SomeTextures();
  walls.textures.clear();
  for (int i = 0; i < count; ++i) {
    walls.textures.push_back({"wall", Pattern(side, side)});
  }
  return walls;
}

// For the games' console backgrounds of 320x200 and 640x480 and up to
// twelve textures of the sizes the games have, the sheet fits the room at
// its own size (1800x1000), for each game's settings and each engine's
// words, with every command on a line of its own.
TEST(ContactSheetTest, FitsTheRoomForTheGamesPictures) {
  const std::vector<Settings> settings = {
      {1, 0, 1, 1.5, 0.95, 3, 1},   {1, 0, 1, 1.13, 1.05, 3, 1},
      {2, 1.5, 2, 2, 0.8, 1, 1},    {2, 0, 2, 2, 0.8, 1, 1},
      {2, 1.5, 2, 1.5, 0.95, 1, 1}, {3, 0, 1, 1.5, 0.95, 3, 1},
      {3, 0, 1, 1.7, 0.9, 4, 0}};
  std::vector<std::pair<std::string, GameDrawing>> drawings = Drawings();
  GameDrawing told = DrawingOf(FactsOf(testing::EngineNamed("yamagi")));
  drawings.push_back({"Yamagi told by the folder", told});
  for (const auto& [width, height, scale] :
       {std::tuple{320, 200, PictureScale{}}, {640, 480, PictureScale{1, 2}}}) {
    const Picture picture = Pattern(width, height);
    for (const Settings& given : settings) {
      const bool quake2 = given.game == 2;
      for (const auto& [name, drawing] :
           quake2 ? drawings
                  : std::vector<std::pair<std::string, GameDrawing>>{
                        {"", GameDrawing{}}}) {
        const SheetTiles tiles = Tiles(given, false, drawing);
        for (const int side : {16, 32, 64, 128}) {
          for (const int count : {1, 6, 12}) {
            const WorldTextures walls = SquareTextures(count, side);
            const ContactSheetLayout layout = LayOutContactSheet(
                {tiles, given, drawing, picture, std::nullopt,
                 "pics/conback.pcx from pak0.pak, " + SizeText(width, height),
                 walls});
            const std::string what =
                std::to_string(width) + "x" + std::to_string(height) + " " +
                SheetCommand(given) + " " + name + ", " +
                std::to_string(count) + " textures of " + std::to_string(side);
            // As it is; a 640x480 one at a half, or a third where the
            // words take the room.
            if (width == 320) {
              EXPECT_EQ(layout.picture_scale, scale) << what;
            } else {
              const PictureScale third{1, 3};
              EXPECT_TRUE(layout.picture_scale == scale ||
                          layout.picture_scale == third)
                  << what;
            }
            EXPECT_LE(layout.width, 1800) << what;
            EXPECT_LE(layout.height, 1000) << what;
            int commands = 0;
            for (const std::string& line : layout.list.lines) {
              commands += line.find("lumafix ") != std::string::npos;
              EXPECT_EQ(line.find("lumafix ") == std::string::npos ||
                            line.find("\"#sheet") != std::string::npos,
                        true)
                  << what << ": " << line;
            }
            EXPECT_EQ(commands, kSheetTiles) << what;
          }
        }
      }
    }
  }
}

// The sheet's words, every line exact, and where they stand: at the top
// of the left column the words the tiles share, then the stock tile and
// its words; under each tile its number, intensity and gamma (the middle
// tile's labelled as the player's); the tiles' commands numbered the same,
// where the sheet is lowest (for Quake 1's short words in the column,
// for a port's notes under the tiles); the notes, of which "x .75" is
// never broken.
TEST(ContactSheetTest, TheSheetsWords) {
  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const SheetTiles tiles = Tiles(given, false);
  const Picture picture = Pattern(320, 200);
  const WorldTextures walls = SomeTextures();
  const ContactSheetLayout layout =
      LayOutContactSheet({tiles, given, GameDrawing{}, picture, std::nullopt,
                          "gfx/conback.lmp from pak0.pak, 320x200", walls});
  // Three textures of 64 beside the picture, 4 apart: a tile 392 wide,
  // three a row right of the column of 512 that the room leaves.
  ASSERT_EQ(layout.textures.places.size(), 3u);
  EXPECT_EQ(layout.textures.width, 64);
  EXPECT_EQ(layout.textures.height, 200);
  EXPECT_EQ(layout.textures_x, 320 + 8);
  EXPECT_EQ(layout.textures_y, 0);
  EXPECT_EQ(layout.picture_x, 0);
  EXPECT_EQ(layout.tile_width, 392);
  EXPECT_EQ(layout.column_width, 512);
  EXPECT_EQ(layout.width, 1800);
  // The player's words take a second line: the middle row is taller.
  EXPECT_EQ(layout.row_heights,
            (std::array<int, 3>{208 + 22, 208 + 44, 208 + 22}));
  // The rows in the middle of the height the column takes.
  const int rows_height = 230 + 252 + 230 + 2 * 16;
  const int shift = (layout.height - 16 - rows_height) / 2;
  EXPECT_EQ(shift, 9);
  const int row_y[] = {8 + shift, 8 + shift + 230 + 16,
                       8 + shift + 230 + 16 + 252 + 16};
  for (int i = 0; i < kSheetTiles; ++i) {
    const SheetPlace& tile = layout.tiles[static_cast<std::size_t>(i)];
    EXPECT_EQ(tile.x, 8 + 512 + 32 + (i % 3) * (392 + 32)) << i;
    EXPECT_EQ(tile.y, row_y[i / 3]) << i;
  }
  EXPECT_EQ(layout.header.lines,
            (std::vector<std::string>{
                "Nine settings around yours: Quake 1 \u00B7",
                "allowsat 3 (some) \u00B7 fullbrights brightened"}));
  EXPECT_EQ(layout.header.x, 8);
  EXPECT_EQ(layout.header.y, 8);
  EXPECT_EQ(layout.stock.x, 8);
  EXPECT_EQ(layout.stock.y, 8 + 44 + 16);
  EXPECT_EQ(layout.stock_picture_x, (512 - 392) / 2);
  EXPECT_EQ(layout.stock_words_y, 208);
  EXPECT_EQ(layout.stock.lines, (std::vector<std::string>{
                                    "Stock: the game as it ships",
                                    "gfx/conback.lmp from pak0.pak, 320x200",
                                    "Walls of maps/start.bsp from pak0.pak",
                                }));
  const std::vector<std::string> labels = {
      "1. intensity 1.13 \u00B7 gamma .85",
      "2. intensity 1.5 \u00B7 gamma .85",
      "3. intensity 1.88 \u00B7 gamma .85",
      "4. intensity 1.13 \u00B7 gamma .95",
      "5. Yours:|intensity 1.5 \u00B7 gamma .95",
      "6. intensity 1.88 \u00B7 gamma .95",
      "7. intensity 1.13 \u00B7 gamma 1.05",
      "8. intensity 1.5 \u00B7 gamma 1.05",
      "9. intensity 1.88 \u00B7 gamma 1.05"};
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    std::string lines;
    for (const std::string& line : layout.tiles[i].lines) {
      lines += (lines.empty() ? "" : "|") + line;
    }
    EXPECT_EQ(lines, labels[i]) << i;
  }
  // Quake 1's words are short: the list in the column makes the sheet
  // lower than under the tiles would.
  EXPECT_EQ(layout.list.x, 8);
  EXPECT_EQ(layout.list.y, 8 + 60 + 208 + 66 + 16);
  EXPECT_EQ(layout.list.lines,
            (std::vector<std::string>{
                "The tiles' commands; run one in the game's",
                "folder:", "1. lumafix \"#sheet,1,0,1,1.13,.85,3,1\"",
                "2. lumafix \"#sheet,1,0,1,1.5,.85,3,1\"",
                "3. lumafix \"#sheet,1,0,1,1.88,.85,3,1\"",
                "4. lumafix \"#sheet,1,0,1,1.13,.95,3,1\"",
                "5. lumafix \"#sheet,1,0,1,1.5,.95,3,1\"",
                "6. lumafix \"#sheet,1,0,1,1.88,.95,3,1\"",
                "7. lumafix \"#sheet,1,0,1,1.13,1.05,3,1\"",
                "8. lumafix \"#sheet,1,0,1,1.5,1.05,3,1\"",
                "9. lumafix \"#sheet,1,0,1,1.88,1.05,3,1\""}));
  EXPECT_TRUE(layout.list_notes.lines.empty());
  EXPECT_EQ(layout.notes.x, 8);
  EXPECT_EQ(layout.notes.y, layout.list.y + 11 * 22 + 16);
  EXPECT_EQ(layout.notes.lines,
            (std::vector<std::string>{
                "Left to right: intensity \u00D7\u00A0.75, \u00D7\u00A01,",
                "\u00D7\u00A01.25. Top to bottom: gamma -.1, +0, +.1;",
                "lower gamma is lighter.",
                "",
                "The framed tile is yours. A changed value",
                "is rounded to two decimals, and never",
                "below .05.",
            }));
  EXPECT_EQ(layout.height, layout.notes.y + 7 * 22 + 8);

  // Yamagi named by the option: its commands name it, too long for the
  // column, so the list stands under the tiles with the sheet's notes
  // beside it; the engine's notes in the column; without textures, the
  // stock tile says why there are none.
  const Settings quake2{2, 1.5, 2, 2, 0.8, 1, 0};
  GameDrawing yamagi = DrawingOf(FactsOf(testing::EngineNamed("yamagi")));
  yamagi.engine_named = true;
  const SheetTiles quake2_tiles = Tiles(quake2, false, yamagi);
  const ContactSheetLayout port =
      LayOutContactSheet({quake2_tiles, quake2, yamagi, picture, 255,
                          "pics/conback.pcx from pak0.pak, 320x200", walls});
  EXPECT_EQ(port.tile_width, 392);
  EXPECT_EQ(port.header.lines,
            (std::vector<std::string>{
                "Nine settings around yours: Quake 2 \u00B7",
                "Yamagi Quake II, GL3 renderer:",
                "gl1_intensity 1.5, gl3_intensity 1.5,",
                "r_modulate 2 in autoexec.cfg; its own",
                "gl3_intensity_2D 1.5 on pictures \u00B7",
                "allowsat 1 (no) \u00B7 fullbrights left alone"}));
  EXPECT_EQ(
      port.tiles[4].lines,
      (std::vector<std::string>{"5. Yours: intensity 2 \u00B7 gamma .8"}));
  const int port_rows = 3 * (200 + 8 + 22) + 2 * 16;
  EXPECT_EQ(port.list.x, 8 + port.column_width + 32);
  EXPECT_EQ(port.list.y, 8 + port_rows + 16);
  EXPECT_EQ(port.list.lines,
            (std::vector<std::string>{
                "The tiles' commands; run one in the game's folder:",
                "1. lumafix --engine yamagi \"#sheet,2,1.5,2,1.5,.7,1,0\"",
                "2. lumafix --engine yamagi \"#sheet,2,1.5,2,2,.7,1,0\"",
                "3. lumafix --engine yamagi \"#sheet,2,1.5,2,2.5,.7,1,0\"",
                "4. lumafix --engine yamagi \"#sheet,2,1.5,2,1.5,.8,1,0\"",
                "5. lumafix --engine yamagi \"#sheet,2,1.5,2,2,.8,1,0\"",
                "6. lumafix --engine yamagi \"#sheet,2,1.5,2,2.5,.8,1,0\"",
                "7. lumafix --engine yamagi \"#sheet,2,1.5,2,1.5,.9,1,0\"",
                "8. lumafix --engine yamagi \"#sheet,2,1.5,2,2,.9,1,0\"",
                "9. lumafix --engine yamagi \"#sheet,2,1.5,2,2.5,.9,1,0\""}));
  const int list_width = TextWidth(port.list.lines[3], 2);
  EXPECT_EQ(port.list_notes.x, port.list.x + list_width + 32);
  // In the middle of the list's height.
  EXPECT_EQ(port.list_notes.y, port.list.y + (10 - 6) * 22 / 2);
  std::string beside;
  for (const std::string& line : port.list_notes.lines) beside += line + "|";
  EXPECT_EQ(beside,
            "Left to right: intensity \u00D7\u00A0.75, \u00D7\u00A01, "
            "\u00D7\u00A01.25.|Top to bottom: gamma -.1, +0, +.1; lower "
            "gamma|is lighter.||The framed tile is yours. A changed value "
            "is|rounded to two decimals, and never below .05.|");
  std::string notes;
  for (const std::string& line : port.notes.lines) notes += line + "|";
  EXPECT_EQ(notes,
            "Drawn as Yamagi Quake II's GL3 renderer|draws: the walls "
            "\u00D7\u00A0gl3_intensity, the|console, menus and HUD "
            "\u00D7\u00A0gl3_intensity_2D,|then each colour to the power 1 "
            "/|vid_gamma. Stock: vid_gamma 1,|gl3_intensity 1.5 and "
            "gl3_intensity_2D|1.5.||gl3_intensity_2D makes the console and|"
            "menus differ from the walls; lumafix|leaves it alone. To set "
            "it, put set|gl3_intensity_2D 1 in a script of your own|that "
            "autoexec.cfg runs (exec my.cfg):|lumafix drops each line with "
            "INTENSITY|from config.cfg and autoexec.cfg.|");
  EXPECT_EQ(port.stock.lines, (std::vector<std::string>{
                                  "Stock: the game as it ships",
                                  "pics/conback.pcx from pak0.pak, 320x200",
                                  "Walls of maps/start.bsp from pak0.pak",
                              }));
  const WorldTextures none = NoTextures();
  EXPECT_EQ(
      LayOutContactSheet({quake2_tiles, quake2, yamagi, picture, 255,
                          "pics/conback.pcx from pak0.pak, 320x200", none})
          .stock.lines.back(),
      "No map of the game's archives can be read");
  // Yamagi's GL1 says under the stock picture what a desktop without a
  // gamma ramp shows.
  GameDrawing gl1 = yamagi;
  gl1.renderer = &FactsOf(testing::EngineNamed("yamagi")).drawing.renderers[1];
  const ContactSheetLayout ramp =
      LayOutContactSheet({quake2_tiles, quake2, gl1, picture, 255,
                          "pics/conback.pcx from pak0.pak, 320x200", walls});
  EXPECT_EQ(ramp.stock.lines, (std::vector<std::string>{
                                  "Stock: the game as it ships",
                                  "pics/conback.pcx from pak0.pak, 320x200",
                                  "Drawn with the display's gamma ramp: where",
                                  "the desktop gives none, the game shows the",
                                  "palette without vid_gamma (gl1_intensity",
                                  "on the walls all the same).",
                                  "Walls of maps/start.bsp from pak0.pak"}));
}

// Copies a palette of 256 entries, three bytes each, out of a file's bytes. `at` counts from 1, so
// position 1 is bytes[0]. The caller must make sure that at least 768 bytes follow from there, as
// nothing here checks the length.
PaletteBytes Block(const std::string& bytes, Position at) {
  PaletteBytes block{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - 1), 768,
              block.begin());
  return block;
}

// What the program drew into `png` for the demo's directory and `given`,
// drawn as `drawing`, and the layout it drew it by: the demo's console
// background, or the palette in its place when `lump` names a missing
// picture.
struct DrawnSheet {
  SheetTiles tiles;
  Picture picture;
  std::optional<std::uint8_t> transparent;
  WorldTextures walls;
  ContactSheetLayout layout;
  Image image;
};

DrawnSheet DrawnFor(const Settings& given, const std::string& png,
                    const std::string& lump = "",
                    const GameDrawing& drawing = {}) {
  const Directory here = Directory::Read();
  File data = OpenBinaryReadOnly(here, kDataFileName);
  std::optional<SheetTiles> tiles = ComputeSheetTiles(data, given, drawing);
  EXPECT_TRUE(tiles);
  Picture picture = PalettePicture();
  std::optional<std::uint8_t> transparent;
  std::string words =
      lump +
      " is neither in the game's archives nor in this folder: the tiles "
      "show the palette, 16 colours a row";
  if (lump.empty()) {
    const std::string conback = preview::DefaultPicture(given.game);
    for (const PakEntry& entry : ReadPakDirectory("pak0.pak")) {
      if (entry.name != conback) continue;
      picture = ReadPictureLump("pak0.pak", entry, *KindOfLump(conback),
                                kWholePicture, "")
                    .picture;
      words = conback + " from pak0.pak, 320x200";
      if (given.game == 2) transparent = 255;
    }
  }
  WorldTextures walls =
      FindWorldTextures(GameArchivesInSearchOrder(here, tiles->own_archive),
                        FactsOf(GameOf(given.game)), std::nullopt);
  const ContactSheetLayout layout = LayOutContactSheet(
      {*tiles, given, drawing, picture, transparent, words, walls});
  Image image = Decode(ReadFile(png));
  EXPECT_EQ(image.width, layout.width);
  EXPECT_EQ(image.height, layout.height);
  return {std::move(*tiles),
          std::move(picture),
          transparent,
          std::move(walls),
          layout,
          std::move(image)};
}

// `palette` as the original Quake 2 engine shows it: each channel v lit to
// min(255, v x intensity), then 255 x ((v + .5) / 255.5)^gamma + .5,
// truncated.
PaletteBytes AsQuake2Shows(const PaletteBytes& palette, double gamma,
                           double intensity) {
  PaletteBytes shown{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int lit = std::min(255, static_cast<int>(palette[i] * intensity));
    shown[i] = static_cast<std::uint8_t>(std::min(
        255,
        static_cast<int>(255 * std::pow((lit + 0.5) / 255.5, gamma) + 0.5)));
  }
  return shown;
}

// The pixels of the tile at (x, y): its picture in `pictures` (its
// transparent index in the background colour) and its textures in
// `walls` (the same palette for Quake 1 and Hexen 2), each pixel
// compared.
void ExpectPictures(const DrawnSheet& sheet, const PaletteBytes& pictures,
                    const PaletteBytes& walls, int x, int y,
                    const std::string& what) {
  const ContactSheetLayout& layout = sheet.layout;
  // The stock tile's pictures stand in the middle of its column.
  const bool stock = x == layout.stock.x && y == layout.stock.y;
  const int picture_x = stock ? layout.stock_picture_x : layout.picture_x;
  const int textures_x = stock ? layout.stock_textures_x : layout.textures_x;
  int wrong = 0;
  const PictureScale scale = layout.picture_scale;
  for (int row = 0; row < layout.picture_height; ++row) {
    for (int column = 0; column < layout.picture_width; ++column) {
      const int index = sheet.picture.indices[static_cast<std::size_t>(
          scale.SourceOf(row, sheet.picture.height) * sheet.picture.width +
          scale.SourceOf(column, sheet.picture.width))];
      wrong +=
          sheet.image.At(x + picture_x + column, y + row) !=
          (index == sheet.transparent ? kBackground : EntryOf(pictures, index));
    }
  }
  ASSERT_FALSE(layout.textures.places.empty()) << what;
  for (std::size_t i = 0; i < layout.textures.places.size(); ++i) {
    const TexturePlace& place = layout.textures.places[i];
    const Picture& texture = sheet.walls.textures[i].picture;
    for (int row = 0; row < place.height; ++row) {
      for (int column = 0; column < place.width; ++column) {
        const int index = texture.indices[static_cast<std::size_t>(
            row * place.scale.down / place.scale.up * texture.width +
            column * place.scale.down / place.scale.up)];
        wrong += sheet.image.At(x + textures_x + place.stock_x + column,
                                y + layout.textures_y + place.y + row) !=
                 EntryOf(walls, index);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}
void ExpectPictures(const DrawnSheet& sheet, const PaletteBytes& palette, int x,
                    int y, const std::string& what) {
  ExpectPictures(sheet, palette, palette, x, y, what);
}

// Takes the y of the first line from the caller, because the layout keeps it in different ways:
// `place.y` itself for the side columns and stops, but the tile's top plus an offset for the words
// under a picture.
void ExpectLines(const DrawnSheet& sheet, const SheetPlace& place, int y,
                 const std::string& what) {
  for (std::size_t i = 0; i < place.lines.size(); ++i) {
    EXPECT_TRUE(ShowsText(sheet.image, place.x,
                          y + static_cast<int>(i) * L::kLine, place.lines[i]))
        << what << ": " << place.lines[i];
  }
}

// The arguments of a command as the sheet prints it ("5. lumafix --engine
// yamagi "#sheet,...""), as a shell or cmd.exe passes them to lumafix: its
// number and the program's name dropped, words apart at blanks, a quoted
// word without its quotes.
std::vector<std::string> ArgumentsOf(const std::string& line) {
  const std::size_t start = line.find(". lumafix ");
  EXPECT_NE(start, std::string::npos) << line;
  std::vector<std::string> arguments;
  std::string word;
  bool quoted = false;
  for (const char c : line.substr(start + 10)) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!word.empty()) arguments.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) arguments.push_back(word);
  return arguments;
}

// The demo's sheet: the nine commands printed in tile order, numbered as
// the tiles; each tile's picture and textures in the palette that lumafix
// writes into its patch archive when run with that tile's command in a
// copy of the directory; the stock tile in the stock palette; every line
// of words where the layout puts it; nothing written but the sheet.
TEST(ContactSheetTest, EachTileIsWhatItsCommandInstalls) {
  TempDir dir;
  fs::create_directory("game");
  fs::current_path("game");
  lumafix::testing::MakeDemoQuake1();
  const auto before = ReadTree(".");
  const auto run = Preview({"--sheet", "#demo q1 presets,1,0,1,1.5,.95,3,1",
                            "-o", "../../sheet.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "1. lumafix \"#sheet,1,0,1,1.13,.85,3,1\"\n"
            "2. lumafix \"#sheet,1,0,1,1.5,.85,3,1\"\n"
            "3. lumafix \"#sheet,1,0,1,1.88,.85,3,1\"\n"
            "4. lumafix \"#sheet,1,0,1,1.13,.95,3,1\"\n"
            "5. lumafix \"#sheet,1,0,1,1.5,.95,3,1\"\n"
            "6. lumafix \"#sheet,1,0,1,1.88,.95,3,1\"\n"
            "7. lumafix \"#sheet,1,0,1,1.13,1.05,3,1\"\n"
            "8. lumafix \"#sheet,1,0,1,1.5,1.05,3,1\"\n"
            "9. lumafix \"#sheet,1,0,1,1.88,1.05,3,1\"\n"
            "Wrote ../../sheet.png\n");
  EXPECT_EQ(ReadTree("."), before);

  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const DrawnSheet sheet = DrawnFor(given, "../../sheet.png");
  const ContactSheetLayout& layout = sheet.layout;
  // The demo's sheet at its size: a 320x200 picture as it is.
  EXPECT_EQ(sheet.image.width, 1800);
  EXPECT_EQ(sheet.image.height, 778);
  EXPECT_EQ(layout.picture_width, 320);
  EXPECT_EQ(layout.picture_height, 200);

  fs::current_path(dir.path());
  const GameProfile profile = SelectGameProfile(given);
  const PaletteBytes stock =
      Block(ReadFile("game/id1/LUMAFIX.DAT"), profile.palette_pos);
  ExpectPictures(sheet, stock, layout.stock.x, layout.stock.y, "stock");
  ExpectLines(sheet, layout.stock, layout.stock.y + layout.stock_words_y,
              "stock");
  ExpectLines(sheet, layout.header, layout.header.y, "header");
  ExpectLines(sheet, layout.list, layout.list.y, "list");
  ExpectLines(sheet, layout.notes, layout.notes.y, "notes");
  std::istringstream printed(run.out);
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    std::string line;
    std::getline(printed, line);
    EXPECT_EQ(layout.list.lines[i + 2], line);
    const std::string copy = "copy" + std::to_string(i);
    fs::copy("game", copy, fs::copy_options::recursive);
    const auto lumafix = lumafix::testing::RunLumafix(
        dir.path() + "/" + copy + "/id1", ArgumentsOf(line));
    ASSERT_EQ(lumafix.exit_code, 0) << line << ": " << lumafix.output;
    const PaletteBytes written =
        Block(ReadFile(copy + "/id1/pak2.pak"), profile.archive_palette_pos);
    const SheetPlace& tile = layout.tiles[i];
    ExpectPictures(sheet, written, tile.x, tile.y, line);
    ExpectLines(sheet, tile, tile.y + layout.words_y, line);
    EXPECT_EQ(tile.lines.front().substr(0, 3), std::to_string(i + 1) + ". ");
  }
  // The player's tile alone is framed, in the words' colour all round it
  // and the background between the frame and the tile.
  const auto ring = [&](std::size_t i, int from, int to) {
    const SheetPlace& tile = layout.tiles[i];
    const int height = layout.row_heights[i / 3];
    std::set<std::string> colours;
    for (int y = tile.y - to; y < tile.y + height + to; ++y) {
      for (int x = tile.x - to; x < tile.x + layout.tile_width + to; ++x) {
        const bool inner = y >= tile.y - from && y < tile.y + height + from &&
                           x >= tile.x - from &&
                           x < tile.x + layout.tile_width + from;
        if (inner) continue;
        const Rgb pixel = sheet.image.At(x, y);
        colours.insert(pixel == kTextColour   ? "words"
                       : pixel == kBackground ? "background"
                                              : "other");
      }
    }
    return colours;
  };
  const int pad = L::kFramePad, line = L::kFrameLine;
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const std::set<std::string> frame = ring(i, pad, pad + line);
    EXPECT_EQ(frame, (std::set<std::string>{i == 4 ? "words" : "background"}))
        << i;
    EXPECT_EQ(ring(i, 0, pad), std::set<std::string>{"background"}) << i;
  }
  EXPECT_EQ(layout.tiles[4].lines,
            (std::vector<std::string>{"5. Yours:",
                                      "intensity 1.5 \u00B7 gamma .95"}));
}

// The demo's Quake 2 in a folder of its own below a temporary one, with
// nothing beside it but `beside` (a system-wide install); its data file
// built; the game folder the current one.
void MakeQuake2Demo(const TempDir& dir, const std::vector<std::string>& beside,
                    const std::string& library = "") {
  fs::create_directories(dir.path() + "/game/baseq2");
  fs::current_path(dir.path() + "/game");
  for (const std::string& name : beside) WriteFile(name, "x");
  if (!library.empty()) WriteFile("ref_gl.dll", library);
  fs::current_path("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake2));
  ASSERT_EQ(lumafix::testing::RunInProcess(mkdat::RunMkdat, {"--quake2", "."})
                .exit_code,
            0);
}

// Quake 2's sheet draws each tile as the original engine draws it: the
// picture through the gamma table of the tile's gamma, the walls lit by
// the intensity the renderer will have (a known library's as lumafix
// writes it; 2, the shipped one, where lumafix does not change the
// library: missing, of a version it does not know, or the setting 0 where
// it holds 2); the stock tile with vid_gamma 1 and the shipped intensity
// 2. So the rows differ, though a column's palettes are the same (Quake 2
// takes its gamma in the engine). (The demo's picture keeps index 255, which
// the engines draw see-through, out of its swatches; the preview's own test
// of index 255 shows it drawn as the background.)
TEST(ContactSheetTest, Quake2sRowsDifferAsTheEngineDrawsThem) {
  std::string unknown = lumafix::testing::SyntheticRendererLibrary();
  unknown.replace(160676, 5, "INTEN");
  // A known library whose field holds `field` (five bytes).
  const auto holding = [](const char* field) {
    std::string library = lumafix::testing::SyntheticRendererLibrary();
    library.replace(160687, 5, std::string(field, 5));
    return library;
  };
  const struct {
    double ref_gl_intensity;
    std::string library;  // ../ref_gl.dll, or none
    double intensity;     // the walls'
    std::string words;    // in the header
  } cases[] = {
      {0, "", 2, "ref_gl.dll not found: intensity 2 as shipped"},
      {1.5, "", 2, "ref_gl.dll not found: intensity 2 as shipped"},
      {1.5, unknown, 2,
       "ref_gl.dll unknown, left alone: intensity 2 as shipped"},
      {1.5, lumafix::testing::SyntheticRendererLibrary(), 1.5,
       "intensity 1.5 in ref_gl.dll"},
      {0, holding("\0002\0\0\0"), 2, "ref_gl.dll left alone at intensity 2"},
      {0, holding("\0001.5\0"), 1.5, "ref_gl.dll left alone at intensity 1.5"},
      {1.25, holding("\0001.5\0"), 1.5,
       "ref_gl.dll left alone at intensity 1.5"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeQuake2Demo(dir, {}, c.library);
    const Settings given{2, c.ref_gl_intensity, 2, 2, 0.8, 1, 1};
    const std::string settings =
        "#q2,2," + BareNumberText(c.ref_gl_intensity) + ",2,2,.8,1,1";
    const auto run = Preview({"--sheet", settings, "-o", "../sheet.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    GameDrawing drawing = DrawingOf(DefaultEngine());
    drawing.library =
        DrawingFor(given, std::nullopt, std::nullopt, Directory::Read())
            .library;
    const DrawnSheet sheet = DrawnFor(given, "../sheet.png", "", drawing);
    const ContactSheetLayout& layout = sheet.layout;
    std::string header;
    for (const std::string& line : layout.header.lines) header += line + " ";
    EXPECT_NE(header.find(c.words), std::string::npos) << header;
    ExpectLines(sheet, layout.header, layout.header.y, c.words);
    ExpectPictures(sheet, sheet.tiles.stock,
                   AsQuake2Shows(sheet.tiles.stock, 1, 2), layout.stock.x,
                   layout.stock.y, "stock");
    for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
      const SheetTile& tile = sheet.tiles.tiles[i];
      ASSERT_TRUE(tile.bright) << i;
      ExpectPictures(
          sheet, AsQuake2Shows(*tile.bright, tile.settings.gamma, 1),
          AsQuake2Shows(*tile.bright, tile.settings.gamma, c.intensity),
          layout.tiles[i].x, layout.tiles[i].y, tile.command);
    }
    // The middle column: one palette, three pictures.
    const auto picture_of = [&](std::size_t i) {
      std::vector<Rgb> pixels;
      const SheetPlace& tile = layout.tiles[i];
      for (int y = 0; y < layout.picture_height; ++y) {
        for (int x = 0; x < layout.picture_width; ++x) {
          pixels.push_back(
              sheet.image.At(tile.x + layout.picture_x + x, tile.y + y));
        }
      }
      return pixels;
    };
    EXPECT_EQ(*sheet.tiles.tiles[1].bright, *sheet.tiles.tiles[4].bright);
    EXPECT_EQ(*sheet.tiles.tiles[4].bright, *sheet.tiles.tiles[7].bright);
    EXPECT_NE(picture_of(1), picture_of(4));
    EXPECT_NE(picture_of(4), picture_of(7));
    EXPECT_NE(picture_of(1), picture_of(7));
  }
}

// Each engine's sheet, and each of Yamagi's renderers', in a system-wide
// install named by the option: the stock tile with the engine's own
// defaults, each tile with the vid_gamma lumafix writes for its gamma
// (Yamagi's 1 / gamma in hundredths), the walls' intensity it writes and
// the pictures' the renderer's own; the commands name the engine and not
// the renderer.
TEST(ContactSheetTest, EachEnginesSheetIsDrawnAsItsRendererDraws) {
  const Quake2Engine kOriginal = testing::EngineNamed("original");
  const Quake2Engine kYamagi = testing::EngineNamed("yamagi");
  const Quake2Engine kQ2pro = testing::EngineNamed("q2pro");
  const struct {
    Quake2Engine engine;
    std::vector<std::string> renderer;  // the option, or none
    std::size_t index;                  // of the renderer
    std::array<double, 3> vid_gamma;    // of the three rows
    double walls, pictures;             // the tiles'
    double stock_walls, stock_pictures;
  } cases[] = {
      {kYamagi, {}, 0, {1.43, 1.25, 1.11}, 1.5, 1.5, 1.5, 1.5},
      {kYamagi,
       {"--renderer", "gl3"},
       0,
       {1.43, 1.25, 1.11},
       1.5,
       1.5,
       1.5,
       1.5},
      {kYamagi, {"--renderer=gl1"}, 1, {1.43, 1.25, 1.11}, 1.5, 1, 2, 1},
      {kYamagi, {"--renderer", "soft"}, 2, {1.43, 1.25, 1.11}, 1, 1, 1, 1},
      {kQ2pro, {}, 0, {0.7, 0.8, 0.9}, 1.5, 1, 2, 1},
      {kOriginal, {}, 0, {0.7, 0.8, 0.9}, 2, 1, 2, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeQuake2Demo(dir, {});
    const EngineFacts& facts = FactsOf(c.engine);
    std::vector<std::string> arguments = {"--sheet",    "--engine",
                                          facts.option, "#q2,2,1.5,2,2,.8,1,1",
                                          "-o",         "../sheet.png"};
    arguments.insert(arguments.end(), c.renderer.begin(), c.renderer.end());
    const auto run = Preview(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string what =
        std::string(facts.name) + " " + std::to_string(c.index);
    EXPECT_EQ(run.out.find("--renderer"), std::string::npos) << what;
    std::istringstream lines(run.out);
    std::string line;
    for (int i = 0; i < kSheetTiles; ++i) {
      std::getline(lines, line);
      EXPECT_EQ(
          line.substr(0, 22 + std::string(facts.option).size()),
          std::to_string(i + 1) + ". lumafix --engine " + facts.option + " \"")
          << what;
    }
    GameDrawing drawing = DrawingFor({2, 1.5, 2, 2, 0.8, 1, 1}, c.engine,
                                     std::nullopt, Directory::Read());
    drawing.renderer = &facts.drawing.renderers.at(c.index);
    const Settings given{2, 1.5, 2, 2, 0.8, 1, 1};
    const DrawnSheet sheet = DrawnFor(given, "../sheet.png", "", drawing);
    const ContactSheetLayout& layout = sheet.layout;
    const RendererDrawing& renderer = *drawing.renderer;
    const ShownColours stock = ShownBy(sheet.tiles.stock, renderer,
                                       {1, c.stock_walls, c.stock_pictures});
    ExpectPictures(sheet, stock.pictures, stock.walls, layout.stock.x,
                   layout.stock.y, what + " stock");
    for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
      const SheetTile& tile = sheet.tiles.tiles[i];
      ASSERT_TRUE(tile.bright) << what << " " << i;
      const ShownColours shown = ShownBy(
          *tile.bright, renderer, {c.vid_gamma[i / 3], c.walls, c.pictures});
      ExpectPictures(sheet, shown.pictures, shown.walls, layout.tiles[i].x,
                     layout.tiles[i].y, what + " " + tile.command);
    }
    ExpectLines(sheet, layout.notes, layout.notes.y, what);
  }
}

// Every command the sheet prints runs as printed, and installs what its
// tile shows for the engine the sheet was drawn for: in a system-wide
// install (nothing beside baseq2), where only the option tells the engine,
// each command names it, and lumafix writes that engine's lines; without
// it the original's would be written. Where the folder tells the engine,
// the commands need not name it.
TEST(ContactSheetTest, ThePrintedCommandsRunAsPrinted) {
  const struct {
    std::vector<std::string> beside;
    std::vector<std::string> option;
    std::string script;  // written at its end, for the third tile
    std::string lines;
  } cases[] = {
      {{},
       {"--engine", "yamagi"},
       "autoexec.cfg",
       "set vid_gamma 1.43\r\nset gl1_intensity 1.5\r\nset gl3_intensity "
       "1.5\r\nset r_modulate 2\r\n"},
      {{},
       {"--engine=q2pro"},
       "autoexec.cfg",
       "set vid_gamma .7\r\nset intensity 1.5\r\nset gl_modulate 2\r\n"},
      {{},
       {"--engine", "original"},
       "config.cfg",
       "set vid_gamma .7 \r\nset gl_modulate 2 \r\n"},
      {{"ref_gl3.so", "quake2"},
       {},
       "autoexec.cfg",
       "set vid_gamma 1.43\r\nset gl1_intensity 1.5\r\nset gl3_intensity "
       "1.5\r\nset r_modulate 2\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directories(dir.path() + "/home");
    MakeQuake2Demo(dir, c.beside);
    std::vector<std::string> arguments = {"--sheet", "#q2,2,1.5,2,2,.8,1,1",
                                          "-o", "../sheet.png"};
    arguments.insert(arguments.end(), c.option.begin(), c.option.end());
    const auto run = Preview(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream printed(run.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 10u) << run.out;
    const std::string named =
        c.option.empty()
            ? ""
            : "--engine " +
                  c.option.back().substr(c.option.back().find('=') + 1) + " ";
    EXPECT_EQ(lines[2],
              "3. lumafix " + named + "\"#sheet,2,1.5,2,2.5,.7,1,1\"");
    fs::current_path(dir.path());
    fs::copy("game", "copy", fs::copy_options::recursive);
    lumafix::testing::RunOptions options;
    options.environment = {"HOME=" + dir.path() + "/home",
                           "XDG_DATA_HOME=" + dir.path() + "/home/share",
                           "USERPROFILE=" + dir.path() + "/home"};
    const auto lumafix = lumafix::testing::RunLumafix(
        dir.path() + "/copy/baseq2", ArgumentsOf(lines[2]), "", options);
    ASSERT_EQ(lumafix.exit_code, 0) << lines[2] << ": " << lumafix.output;
    const std::string script = ReadFile("copy/baseq2/" + c.script);
    ASSERT_GE(script.size(), c.lines.size()) << script;
    EXPECT_EQ(script.substr(script.size() - c.lines.size()), c.lines)
        << lines[2];
    // The demo's own lines that lumafix drops are gone from both scripts.
    for (const char* name :
         {"copy/baseq2/config.cfg", "copy/baseq2/autoexec.cfg"}) {
      const std::string text = ReadFile(name);
      EXPECT_EQ(text.find("vid_gamma 1\r"), std::string::npos) << name;
    }
  }
}

// A tile whose settings stop lumafix shows why in words where its picture
// would be, and nothing else there; its command is listed all the same.
TEST(ContactSheetTest, ATileThatStopsLumafixSaysSo) {
  TempDir dir;
  lumafix::testing::MakeDemoQuake1();
  const auto run =
      Preview({"--sheet", "#zero,1,0,1,0,1,3,1", "-o", "../sheet.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "1. lumafix \"#sheet,1,0,1,.05,.9,3,1\"\n"
            "2. lumafix \"#sheet,1,0,1,0,.9,3,1\"\n"
            "3. lumafix \"#sheet,1,0,1,.05,.9,3,1\"\n"
            "4. lumafix \"#sheet,1,0,1,.05,1,3,1\"\n"
            "5. lumafix \"#sheet,1,0,1,0,1,3,1\"\n"
            "6. lumafix \"#sheet,1,0,1,.05,1,3,1\"\n"
            "7. lumafix \"#sheet,1,0,1,.05,1.1,3,1\"\n"
            "8. lumafix \"#sheet,1,0,1,0,1.1,3,1\"\n"
            "9. lumafix \"#sheet,1,0,1,.05,1.1,3,1\"\n"
            "Wrote ../sheet.png\n");
  const DrawnSheet sheet = DrawnFor({1, 0, 1, 0, 1, 3, 1}, "../sheet.png");
  const ContactSheetLayout& layout = sheet.layout;
  EXPECT_EQ(layout.stops[4].lines, (std::vector<std::string>{
                                       "These settings stop lumafix with",
                                       "\"Overflow\": intensity 0 cannot",
                                       "be used: choose one above 0",
                                   }));
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const SheetPlace& tile = layout.tiles[i];
    const SheetPlace& stop = layout.stops[i];
    const bool stops = i % 3 == 1;
    EXPECT_EQ(stop.lines.empty(), !stops) << i;
    if (!stops) {
      ExpectPictures(sheet, *sheet.tiles.tiles[i].bright, tile.x, tile.y,
                     std::to_string(i));
      continue;
    }
    // In the middle of the picture's and the textures' height.
    EXPECT_EQ(stop.x, tile.x) << i;
    EXPECT_EQ(stop.y,
              tile.y + (layout.image_height -
                        static_cast<int>(stop.lines.size()) * L::kLine) /
                           2)
        << i;
    ExpectLines(sheet, stop, stop.y, std::to_string(i));
    int other = 0;
    for (int y = tile.y; y < tile.y + layout.image_height; ++y) {
      for (int x = tile.x; x < tile.x + layout.tile_width; ++x) {
        const Rgb pixel = sheet.image.At(x, y);
        other += pixel != kBackground && pixel != kTextColour;
      }
    }
    EXPECT_EQ(other, 0) << i;
  }
}

// Without the picture, the tiles show the palette, each entry a square.
TEST(ContactSheetTest, WithoutThePictureThePalette) {
  TempDir dir;
  lumafix::testing::MakeDemoQuake1();
  const auto run = Preview({"--sheet", "#x,1,0,1,1.5,.95,3,1", "--picture",
                            "gfx/none.lmp", "-o", "../sheet.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DrawnSheet sheet =
      DrawnFor({1, 0, 1, 1.5, 0.95, 3, 1}, "../sheet.png", "gfx/none.lmp");
  const ContactSheetLayout& layout = sheet.layout;
  EXPECT_EQ(layout.picture_width, 272);
  EXPECT_EQ(layout.stock.lines[1],
            "gfx/none.lmp is neither in the game's archives nor");
  ExpectPictures(sheet, sheet.tiles.stock, layout.stock.x, layout.stock.y,
                 "stock");
  ExpectPictures(sheet, *sheet.tiles.tiles[8].bright, layout.tiles[8].x,
                 layout.tiles[8].y, "tile 8");
  ExpectLines(sheet, layout.stock, layout.stock.y + layout.stock_words_y,
              "stock");
}

TEST(ContactSheetTest, BadInputIsRefusedAndNothingWritten) {
  const struct {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> arguments;
    int exit_code;
    std::string error;  // the line, or "" for one line of any words
  } cases[] = {
      {"an archive as the output",
       [] {},
       {"--sheet", "-o", "pak0.pak"},
       1,
       "pak0.pak: not a PNG picture, left alone"},
      {"a file of the default output's name that is no picture",
       [] { WriteFile("lumafix-sheet.png", "notes"); },
       {"--sheet"},
       1,
       "lumafix-sheet.png: not a PNG picture, left alone"},
      {"an intensity whose x 1.25 is beyond the doubles",
       [] {},
       {"--sheet", "#x,1,0,1,1.5D+308,.95,3,1"},
       1,
       "intensity 1.5D+308 x 1.25 is beyond the largest number lumafix reads"},
      {"a picture past the cap",
       [] {
         lumafix::testing::WriteSparseArchive("pak0.pak", "gfx/conback.lmp",
                                              8 + 8000 * 8000,
                                              U32Bytes(8000) + U32Bytes(8000));
       },
       {"--sheet"},
       1,
       "gfx/conback.lmp in pak0.pak: too large (8000x8000; at most 4096 "
       "pixels a side)"},
      {"no data file",
       [] { fs::remove("LUMAFIX.DAT"); },
       {"--sheet"},
       1,
       "no LUMAFIX.DAT in this directory: build it from your game with "
       "lumafix-mkdat"},
      {"a data file without the game",
       [] {},
       {"--sheet", "#x,2,0,1,1,1,1,1"},
       1,
       "this folder holds Quake 1: choose game 1, or build Quake 2 data with "
       "lumafix-mkdat --quake2 <its BASEQ2 folder>\nlumafix-preview: "
       "LUMAFIX.DAT holds no Quake 2 data"},
      {"a missing INI file",
       [] {},
       {"--sheet", "q9.ini"},
       1,
       "q9.ini not found"},
      {"an output that cannot be written",
       [] {},
       {"--sheet", "-o", "nodir/out.png"},
       1,
       ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    lumafix::testing::MakeDemoQuake1();
    c.setup();
    const auto before = ReadTree(dir.path());
    const auto run = Preview(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    if (c.error.empty()) {
      EXPECT_EQ(run.err.rfind("lumafix-preview: nodir/out.png: cannot be "
                              "written (",
                              0),
                0u)
          << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1)
          << c.what << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, "lumafix-preview: " + c.error + "\n") << c.what;
    }
    EXPECT_EQ(ReadTree(dir.path()), before) << c.what;
  }
  // --sheet twice is a usage error, with the usage text.
  TempDir dir;
  const std::string usage = Preview({"--help"}).out;
  const auto twice = Preview({"--sheet", "--sheet"});
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_EQ(twice.err, "lumafix-preview: --sheet given twice\n" + usage);
  // The preview's own file is not the sheet's: one that is no picture
  // stays as it is.
  fs::current_path(dir.path());
  lumafix::testing::MakeDemoQuake1();
  WriteFile("lumafix-preview.png", "notes");
  const auto beside = Preview({"--sheet"});
  EXPECT_EQ(beside.exit_code, 0) << beside.err;
  EXPECT_EQ(ReadFile("lumafix-preview.png"), "notes");
  EXPECT_GT(Decode(ReadFile("lumafix-sheet.png")).width, 0);
}

TEST(ContactSheetTest, TheUsageText) {
  EXPECT_EQ(
      Preview({"--help"}).out,
      "usage: lumafix-preview [SETTINGS] [--picture LUMP] [--map NAME]\n"
      "                       [--engine NAME] [--renderer NAME] [--sheet]\n"
      "                       [-o FILE]\n"
      "Shows what lumafix would do, and installs nothing: writes a PNG with "
      "the\n"
      "game's picture and up to 12 of its wall textures, stock and "
      "brightened,\n"
      "both palettes and the transform's curve, and prints a few figures. "
      "Run\n"
      "it beside LUMAFIX.DAT.\n"
      "  SETTINGS        as for lumafix: an INI file, [caption],... or\n"
      "                  #caption,...; without them, the settings saved in\n"
      "                  LUMAFIX.DAT\n"
      "  --picture LUMP  the lump to show (.lmp, .pcx or .wal) from the "
      "game's\n"
      "                  archives, or a loose file of that name (gfx/x.lmp "
      "or\n"
      "                  gfx\\x.lmp); the console background without it\n"
      "  --map NAME      the map whose textures to show (e1m3, "
      "maps/e1m3.bsp);\n"
      "                  for Quake 2 the folder of textures (e1u2); without\n"
      "                  it start, e1m1 or demo1, else the first map (e1u1,\n"
      "                  else the first folder)\n"
      "  --engine NAME   for Quake 2, the engine you play with, as for\n"
      "                  lumafix: original, yamagi or q2pro; without it, the\n"
      "                  one the folder above tells, else the original. The\n"
      "                  game is drawn as that engine's renderer draws it\n"
      "  --renderer NAME for Yamagi Quake II, the renderer to draw as: gl3\n"
      "                  (its default), gl1 or soft\n"
      "  --sheet         a contact sheet instead: the picture under nine\n"
      "                  settings around these (intensity x .75, x 1, x "
      "1.25;\n"
      "                  gamma -.1, +0, +.1), numbered, and a list of the\n"
      "                  lumafix commands that install them, which it also\n"
      "                  prints\n"
      "  -o FILE         the PNG to write (default lumafix-preview.png, or\n"
      "                  lumafix-sheet.png for --sheet)\n");
}

}  // namespace
}  // namespace lumafix
