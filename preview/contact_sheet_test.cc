#include "preview/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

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
#include "preview/preview.h"
#include "preview/preview_image.h"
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
const EngineFacts& kOriginal = FactsOf(Quake2Engine::kOriginal);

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
    walls.textures.push_back({"wall", Pattern(width, height)});
  }
  return walls;
}

WorldTextures NoTextures() {
  WorldTextures walls;
  walls.none = "No map of the game's archives can be read";
  return walls;
}

// The tiles around `given`, each palette a colour no word or background
// has; with `stopping`, the middle column's settings stop lumafix.
SheetTiles Tiles(const Settings& given, bool stopping) {
  const std::array<Settings, kSheetTiles> nine = NineSettings(given);
  std::array<SheetTile, kSheetTiles> tiles;
  PaletteBytes bright{};
  bright.fill(200);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tiles[i] = {nine[i], SheetCommand(nine[i]), bright, ""};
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
  const struct {
    int width, height;
    PictureScale scale;
    int shown_width, shown_height;
  } cases[] = {
      {1, 1, {256, 1}, 256, 256},     {2, 2, {128, 1}, 256, 256},
      {16, 16, {16, 1}, 256, 256},    {255, 10, {2, 1}, 510, 20},
      {256, 256, {1, 1}, 256, 256},   {320, 200, {1, 1}, 320, 200},
      {640, 480, {1, 1}, 640, 480},   {641, 100, {1, 2}, 321, 50},
      {1600, 1200, {1, 3}, 534, 400}, {4096, 4096, {1, 7}, 586, 586},
      {1, 4096, {1, 7}, 1, 586},
  };
  for (const auto& c : cases) {
    const Picture picture = Pattern(c.width, c.height);
    const PictureScale scale = SheetPictureScale(picture);
    EXPECT_EQ(scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(scale.Shown(c.width), c.shown_width) << c.width;
    EXPECT_EQ(scale.Shown(c.height), c.shown_height) << c.height;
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
  const int height = layout.tile_height + 2 * out;
  boxes.push_back({x, y, width, L::kFrameLine, "frame top"});
  boxes.push_back(
      {x, y + height - L::kFrameLine, width, L::kFrameLine, "frame bottom"});
  boxes.push_back({x, y + L::kFrameLine, L::kFrameLine,
                   height - 2 * L::kFrameLine, "frame left"});
  boxes.push_back({x + width - L::kFrameLine, y + L::kFrameLine, L::kFrameLine,
                   height - 2 * L::kFrameLine, "frame right"});
  return boxes;
}

// For pictures of many sizes, with textures and without, with tiles that
// stop lumafix and without: every part lies on the canvas and apart from
// every other, a tile is no narrower than its picture as the sheet draws
// it, and no empty area larger than a tenth of the canvas remains.
TEST(ContactSheetTest, NothingOverlapsAndNoLargeEmptyArea) {
  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const Settings zero{1, 0, 1, 0, 0.95, 3, 1};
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
    const Picture picture = Pattern(width, height);
    for (const bool textures : {true, false}) {
      for (const bool stopping : {false, true}) {
        const SheetTiles tiles = Tiles(stopping ? zero : given, stopping);
        const WorldTextures walls = textures ? SomeTextures() : NoTextures();
        const SheetContent content{tiles,
                                   stopping ? zero : given,
                                   kOriginal,
                                   picture,
                                   "gfx/conback.lmp from pak0.pak, " +
                                       std::to_string(width) + "x" +
                                       std::to_string(height),
                                   walls};
        const std::string what =
            std::to_string(width) + "x" + std::to_string(height) +
            (textures ? " with textures" : "") + (stopping ? " stopping" : "");
        const ContactSheetLayout layout = LayOutContactSheet(content);
        EXPECT_EQ(layout.picture_scale, SheetPictureScale(picture)) << what;
        EXPECT_GE(layout.tile_width, layout.picture_width) << what;
        EXPECT_EQ(layout.textures.places.empty(), !textures) << what;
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
  }
}

// For the games' 320x200 console picture and textures of the sizes the
// games have, the sheet fits a player's screen of 1920x1080 at its own
// size, the picture as it is, for each game's settings.
TEST(ContactSheetTest, FitsAScreenForTheGamesPicture) {
  const Picture picture = Pattern(320, 200);
  for (const Settings& given :
       {Settings{1, 0, 1, 1.5, 0.95, 3, 1}, Settings{2, 1.5, 2, 2, 0.8, 1, 1},
        Settings{3, 0, 1, 1.5, 0.95, 3, 1}}) {
    const SheetTiles tiles = Tiles(given, false);
    for (const int side : {16, 32, 64, 128}) {
      WorldTextures walls = SomeTextures();
      for (WorldTexture& texture : walls.textures) {
        texture.picture = Pattern(side, side);
      }
      const ContactSheetLayout layout =
          LayOutContactSheet({tiles, given, kOriginal, picture,
                              "gfx/conback.lmp from pak0.pak, 320x200", walls});
      const std::string what =
          std::to_string(given.game) + ", textures of " + std::to_string(side);
      EXPECT_EQ(layout.picture_scale, PictureScale{}) << what;
      EXPECT_LE(layout.width, 1920) << what;
      EXPECT_LE(layout.height, 1080) << what;
    }
  }
}

// The sheet's words, every line exact: across the top the words the tiles
// share; under each tile its intensity and gamma (the middle tile's
// labelled as the player's) and its command; in the stock column the
// stock tile's words and the notes, of which "x .75" is never broken.
TEST(ContactSheetTest, TheSheetsWords) {
  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const SheetTiles tiles = Tiles(given, false);
  const Picture picture = Pattern(320, 200);
  const WorldTextures walls = SomeTextures();
  const ContactSheetLayout layout =
      LayOutContactSheet({tiles, given, kOriginal, picture,
                          "gfx/conback.lmp from pak0.pak, 320x200", walls});
  // The tiles are as wide as the widest command, 430 pixels, three a row
  // in NineSettings' order right of the stock column (as wide as a tile),
  // a wider gap between columns than rows.
  EXPECT_EQ(layout.tile_width,
            TextWidth("lumafix \"#sheet,1,0,1,1.13,1.05,3,1\"", 2));
  EXPECT_EQ(layout.tile_width, 430);
  EXPECT_EQ(layout.column_width, 430);
  const int top = 8 + L::kLine + 16;
  const int rows_height = 3 * layout.tile_height + 2 * 16;
  for (int i = 0; i < kSheetTiles; ++i) {
    const SheetPlace& tile = layout.tiles[static_cast<std::size_t>(i)];
    EXPECT_EQ(tile.x, 8 + 430 + 32 + (i % 3) * (430 + 32)) << i;
    EXPECT_EQ(tile.y, top + (i / 3) * (layout.tile_height + 16)) << i;
  }
  EXPECT_EQ(layout.header.x, 8);
  EXPECT_EQ(layout.header.y, 8);
  EXPECT_EQ(layout.stock.x, 8);
  EXPECT_EQ(layout.notes.x, 8);
  const int column_height =
      layout.notes.y + static_cast<int>(layout.notes.lines.size()) * L::kLine -
      layout.stock.y;
  EXPECT_EQ(layout.stock.y, top + (rows_height - column_height) / 2);
  EXPECT_EQ(layout.width, 8 + 4 * 430 + 3 * 32 + 8);
  EXPECT_EQ(layout.height, top + rows_height + 8);
  EXPECT_EQ(layout.header.lines,
            (std::vector<std::string>{
                "Nine settings around yours: Quake 1 \u00B7 allowsat 3 "
                "(some) \u00B7 fullbrights brightened"}));
  EXPECT_EQ(layout.notes.lines,
            (std::vector<std::string>{
                "Left to right: intensity \u00D7\u00A0.75, \u00D7\u00A01,",
                "\u00D7\u00A01.25. Top to bottom: gamma -.1,",
                "+0, +.1; lower gamma is lighter.",
                "Lightest at the top right.",
                "",
                "Under each tile: its intensity and",
                "gamma, and the lumafix command that",
                "installs them; run it in the game's",
                "folder.",
                "",
                "The framed tile is yours. A changed",
                "value is rounded to two decimals,",
                "and never below .05.",
            }));
  EXPECT_EQ(layout.stock.lines, (std::vector<std::string>{
                                    "Stock: the game as it ships",
                                    "gfx/conback.lmp from pak0.pak,",
                                    "320x200",
                                    "Walls of maps/start.bsp from",
                                    "pak0.pak",
                                }));
  const std::vector<std::string> commands = {
      "lumafix \"#sheet,1,0,1,1.13,.85,3,1\"",
      "lumafix \"#sheet,1,0,1,1.5,.85,3,1\"",
      "lumafix \"#sheet,1,0,1,1.88,.85,3,1\"",
      "lumafix \"#sheet,1,0,1,1.13,.95,3,1\"",
      "lumafix \"#sheet,1,0,1,1.5,.95,3,1\"",
      "lumafix \"#sheet,1,0,1,1.88,.95,3,1\"",
      "lumafix \"#sheet,1,0,1,1.13,1.05,3,1\"",
      "lumafix \"#sheet,1,0,1,1.5,1.05,3,1\"",
      "lumafix \"#sheet,1,0,1,1.88,1.05,3,1\""};
  const std::vector<std::string> settings = {
      "intensity 1.13 \u00B7 gamma .85",
      "intensity 1.5 \u00B7 gamma .85",
      "intensity 1.88 \u00B7 gamma .85",
      "intensity 1.13 \u00B7 gamma .95",
      "Yours: intensity 1.5 \u00B7 gamma .95",
      "intensity 1.88 \u00B7 gamma .95",
      "intensity 1.13 \u00B7 gamma 1.05",
      "intensity 1.5 \u00B7 gamma 1.05",
      "intensity 1.88 \u00B7 gamma 1.05"};
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    EXPECT_EQ(layout.tiles[i].lines,
              (std::vector<std::string>{settings[i], commands[i]}))
        << i;
  }
  // Quake 2 shares its engine's lines but the gamma's, and says how it is
  // drawn; without textures, the stock tile says why there are none.
  const Settings quake2{2, 1.5, 2, 2, 0.8, 1, 0};
  const SheetTiles quake2_tiles = Tiles(quake2, false);
  const WorldTextures none = NoTextures();
  const ContactSheetLayout quake2_layout =
      LayOutContactSheet({quake2_tiles, quake2, kOriginal, picture,
                          "pics/conback.pcx from pak0.pak, 320x200", none});
  EXPECT_EQ(quake2_layout.header.lines,
            (std::vector<std::string>{
                "Nine settings around yours: Quake 2 \u00B7 original engine: "
                "gl_modulate 2 in config.cfg, intensity 1.5 in ref_gl.dll "
                "\u00B7 allowsat 1 (no) \u00B7 fullbrights",
                "left alone"}));
  EXPECT_EQ(quake2_layout.tiles[4].lines,
            (std::vector<std::string>{"Yours: intensity 2 \u00B7 gamma .8",
                                      "lumafix \"#sheet,2,1.5,2,2,.8,1,0\""}));
  std::string notes;
  for (const std::string& line : quake2_layout.notes.lines) {
    notes += line + "|";
  }
  EXPECT_EQ(notes.substr(notes.rfind("||") + 2),
            "Quake 2 is drawn as its original|engine draws it: the gamma|"
            "(vid_gamma) over the picture and|the walls, the renderer's "
            "intensity|over the walls.|");
  EXPECT_EQ(quake2_layout.stock.lines, (std::vector<std::string>{
                                           "Stock: the game as it ships",
                                           "pics/conback.pcx from pak0.pak,",
                                           "320x200",
                                           "No map of the game's archives can",
                                           "be read",
                                       }));
}

PaletteBytes Block(const std::string& bytes, Position at) {
  PaletteBytes block{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - 1), 768,
              block.begin());
  return block;
}

// What the program drew into `png` for the demo's directory and `given`,
// and the layout it drew it by: the demo's console background, or the
// palette in its place when `lump` names a missing picture.
struct DrawnSheet {
  SheetTiles tiles;
  Picture picture;
  WorldTextures walls;
  ContactSheetLayout layout;
  Image image;
};

DrawnSheet DrawnFor(const Settings& given, const std::string& png,
                    const std::string& lump = "") {
  const Directory here = Directory::Read();
  File data = OpenBinaryReadOnly(here, kDataFileName);
  std::optional<SheetTiles> tiles = ComputeSheetTiles(data, given);
  EXPECT_TRUE(tiles);
  Picture picture = PalettePicture();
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
    }
  }
  WorldTextures walls =
      FindWorldTextures(GameArchivesInSearchOrder(here, tiles->own_archive),
                        FactsOf(given.game), std::nullopt);
  const ContactSheetLayout layout =
      LayOutContactSheet({*tiles, given, kOriginal, picture, words, walls});
  Image image = Decode(ReadFile(png));
  EXPECT_EQ(image.width, layout.width);
  EXPECT_EQ(image.height, layout.height);
  return {std::move(*tiles), std::move(picture), std::move(walls), layout,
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

// The pixels of the tile at (x, y): its picture in `pictures` and its
// textures in `walls` (the same palette for Quake 1 and Hexen 2), each
// pixel compared.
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
      wrong += sheet.image.At(x + picture_x + column, y + row) !=
               EntryOf(pictures, index);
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

void ExpectLines(const DrawnSheet& sheet, const SheetPlace& place, int y,
                 const std::string& what) {
  for (std::size_t i = 0; i < place.lines.size(); ++i) {
    EXPECT_TRUE(ShowsText(sheet.image, place.x,
                          y + static_cast<int>(i) * L::kLine, place.lines[i]))
        << what << ": " << place.lines[i];
  }
}

// The demo's sheet: the nine commands printed in tile order; each tile's
// picture and textures in the palette that lumafix writes into its patch
// archive when run with that tile's command in a copy of the directory;
// the stock tile in the stock palette; every line of words where the
// layout puts it; nothing written but the sheet.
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
            "lumafix \"#sheet,1,0,1,1.13,.85,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.5,.85,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.88,.85,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.13,.95,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.5,.95,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.88,.95,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.13,1.05,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.5,1.05,3,1\"\n"
            "lumafix \"#sheet,1,0,1,1.88,1.05,3,1\"\n"
            "Wrote ../../sheet.png\n");
  EXPECT_EQ(ReadTree("."), before);

  const Settings given{1, 0, 1, 1.5, 0.95, 3, 1};
  const DrawnSheet sheet = DrawnFor(given, "../../sheet.png");
  const ContactSheetLayout& layout = sheet.layout;
  // The demo's sheet at its size: a 320x200 picture as it is.
  EXPECT_EQ(sheet.image.width, 1832);
  EXPECT_EQ(sheet.image.height, 1058);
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
  ExpectLines(sheet, layout.notes, layout.notes.y, "notes");
  for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
    const std::string command = sheet.tiles.tiles[i].command;
    const std::string copy = "copy" + std::to_string(i);
    fs::copy("game", copy, fs::copy_options::recursive);
    const std::string inline_settings = command.substr(
        command.find('"') + 1, command.rfind('"') - command.find('"') - 1);
    const auto lumafix = lumafix::testing::RunLumafix(
        dir.path() + "/" + copy + "/id1", {inline_settings});
    ASSERT_EQ(lumafix.exit_code, 0) << command << ": " << lumafix.output;
    const PaletteBytes written =
        Block(ReadFile(copy + "/id1/pak2.pak"), profile.archive_palette_pos);
    const SheetPlace& tile = layout.tiles[i];
    ExpectPictures(sheet, written, tile.x, tile.y, command);
    ExpectLines(sheet, tile, tile.y + layout.words_y, command);
    EXPECT_EQ(tile.lines.back(), command);
  }
  // The player's tile alone is framed, in the words' colour all round it
  // and the background between the frame and the tile.
  const auto ring = [&](const SheetPlace& tile, int from, int to) {
    std::set<std::string> colours;
    for (int y = tile.y - to; y < tile.y + layout.tile_height + to; ++y) {
      for (int x = tile.x - to; x < tile.x + layout.tile_width + to; ++x) {
        const bool inner =
            y >= tile.y - from && y < tile.y + layout.tile_height + from &&
            x >= tile.x - from && x < tile.x + layout.tile_width + from;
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
    const std::set<std::string> frame = ring(layout.tiles[i], pad, pad + line);
    EXPECT_EQ(frame, (std::set<std::string>{i == 4 ? "words" : "background"}))
        << i;
    EXPECT_EQ(ring(layout.tiles[i], 0, pad),
              std::set<std::string>{"background"})
        << i;
  }
  EXPECT_EQ(layout.tiles[4].lines.front(),
            "Yours: intensity 1.5 \u00B7 gamma .95");
}

// Quake 2's sheet draws each tile as the original engine draws it: the
// picture through the gamma table of the tile's gamma, the walls lit by
// the renderer's intensity first; the stock tile with vid_gamma 1 and the
// renderer's shipped intensity 2. So the rows differ, though a column's
// palettes are the same (Quake 2 takes its gamma in the engine).
TEST(ContactSheetTest, Quake2sRowsDifferAsTheEngineDrawsThem) {
  for (const double ref_gl_intensity : {0.0, 1.5}) {
    TempDir dir;
    ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake2));
    ASSERT_EQ(lumafix::testing::RunInProcess(mkdat::RunMkdat, {"--quake2", "."})
                  .exit_code,
              0);
    const Settings given{2, ref_gl_intensity, 2, 2, 0.8, 1, 1};
    const std::string settings =
        "#q2,2," + BareNumberText(ref_gl_intensity) + ",2,2,.8,1,1";
    const auto run = Preview({"--sheet", settings, "-o", "../sheet.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const DrawnSheet sheet = DrawnFor(given, "../sheet.png");
    const ContactSheetLayout& layout = sheet.layout;
    const double intensity = ref_gl_intensity > 0 ? ref_gl_intensity : 2;
    ExpectPictures(sheet, sheet.tiles.stock,
                   AsQuake2Shows(sheet.tiles.stock, 1, 2), layout.stock.x,
                   layout.stock.y, "stock");
    for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
      const SheetTile& tile = sheet.tiles.tiles[i];
      ASSERT_TRUE(tile.bright) << i;
      ExpectPictures(
          sheet, AsQuake2Shows(*tile.bright, tile.settings.gamma, 1),
          AsQuake2Shows(*tile.bright, tile.settings.gamma, intensity),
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

// A tile whose settings stop lumafix shows why in words where its picture
// would be, and nothing else there; its command is listed all the same.
TEST(ContactSheetTest, ATileThatStopsLumafixSaysSo) {
  TempDir dir;
  lumafix::testing::MakeDemoQuake1();
  const auto run =
      Preview({"--sheet", "#zero,1,0,1,0,1,3,1", "-o", "../sheet.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "lumafix \"#sheet,1,0,1,.05,.9,3,1\"\n"
            "lumafix \"#sheet,1,0,1,0,.9,3,1\"\n"
            "lumafix \"#sheet,1,0,1,.05,.9,3,1\"\n"
            "lumafix \"#sheet,1,0,1,.05,1,3,1\"\n"
            "lumafix \"#sheet,1,0,1,0,1,3,1\"\n"
            "lumafix \"#sheet,1,0,1,.05,1,3,1\"\n"
            "lumafix \"#sheet,1,0,1,.05,1.1,3,1\"\n"
            "lumafix \"#sheet,1,0,1,0,1.1,3,1\"\n"
            "lumafix \"#sheet,1,0,1,.05,1.1,3,1\"\n"
            "Wrote ../sheet.png\n");
  const DrawnSheet sheet = DrawnFor({1, 0, 1, 0, 1, 3, 1}, "../sheet.png");
  const ContactSheetLayout& layout = sheet.layout;
  EXPECT_EQ(layout.stops[4].lines, (std::vector<std::string>{
                                       "These settings stop lumafix with",
                                       "\"Overflow\": intensity 0 cannot be",
                                       "used: choose one above 0",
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
    EXPECT_EQ(stop.y, tile.y + (layout.image_height - 3 * L::kLine) / 2) << i;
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
  EXPECT_EQ(layout.picture_width, 256);
  EXPECT_EQ(layout.stock.lines[1], "gfx/none.lmp is neither in the");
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
      "                       [--engine NAME] [--sheet] [-o FILE]\n"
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
      "                  picture is drawn as the original engine draws it\n"
      "  --sheet         a contact sheet instead: the picture under nine\n"
      "                  settings around these (intensity x .75, x 1, x "
      "1.25;\n"
      "                  gamma -.1, +0, +.1), each under the lumafix\n"
      "                  command that installs it, which it also prints\n"
      "  -o FILE         the PNG to write (default lumafix-preview.png, or\n"
      "                  lumafix-sheet.png for --sheet)\n");
}

}  // namespace
}  // namespace lumafix
