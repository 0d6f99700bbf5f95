#include "preview/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "datafile/data_file.h"
#include "demo/demo_game.h"
#include "driver/system_paths.h"
#include "mkdat/mkdat.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "preview/bitmap_font.h"
#include "preview/bsp_textures.h"
#include "preview/figures.h"
#include "preview/game_drawing.h"
#include "preview/picture.h"
#include "preview/preview_image.h"
#include "preview/texture_block.h"
#include "preview/world_textures.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/settings.h"
#include "tests/decoded_png.h"
#include "tests/test_helpers.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lumafix::preview {
namespace {

using lumafix::testing::Decode;
using lumafix::testing::Image;
using lumafix::testing::PatternPicture;
using lumafix::testing::ReadFile;
using lumafix::testing::ReadTree;
using lumafix::testing::ShowsText;
using lumafix::testing::StartMapTextures;
using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;
namespace fs = std::filesystem;

using PreviewRun = lumafix::testing::CompanionRun;

// Runs the program's entry point without starting a process, so it reads and writes the test's
// current directory. The result carries the exit code and what went to standard output and
// standard error.
PreviewRun Preview(const std::vector<std::string>& arguments) {
  return lumafix::testing::RunInProcess(RunPreview, arguments);
}

// A small picture whose pixel (x, y) is index (x * 7 + y * 3) % 256.
constexpr int kWidth = 12;
constexpr int kHeight = 5;
// Over the 12 by 5 pixels the largest sum is 11 * 7 + 4 * 3 = 89, so the remainder never wraps
// here. No two pixels share an index either, since that would need 7 * dx = 3 * dy with dy at
// least 7: a pixel decoded from the wrong place gives a wrong index.
int IndexAt(int x, int y) { return (x * 7 + y * 3) % 256; }
// The pixels row by row from the top, without padding. Lmp, Pcx and Wal all wrap these same 60
// bytes, so one expected value serves the three decoders.
std::string Rows() {
  std::string rows;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      rows.push_back(static_cast<char>(IndexAt(x, y)));
  }
  return rows;
}
// Eight bytes of width and height, then the 60 indices: 68 bytes in all. The truncation cases
// count on this, as the first 30 bytes leave 30 - 8 = 22 of the picture.
std::string Lmp() { return U32Bytes(kWidth) + U32Bytes(kHeight) + Rows(); }
// An .lmp of `width` by `height` in index 7.
std::string PlainLmp(std::uint32_t width, std::uint32_t height) {
  // One side is widened before multiplying, so that the product is not taken in 32 bits where
  // size_t is wider.
  return U32Bytes(width) + U32Bytes(height) +
         std::string(static_cast<std::size_t>(width) * height, '\x07');
}
// A PCX with runs, one of them going on into the next row.
std::string Pcx(char bits = 8) {
  // The 128-byte PCX header starts as zeros, and just the fields that matter are set below; the
  // upper bytes of the two-byte fields stay 0, which is right for sizes this small. `bits` is open
  // to the caller so that a PCX of another depth can be made to be refused.
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = bits;
  // PCX keeps the last column and row, not the size, and both bounds count from 0: 12 by 5 is
  // stored as 11 and 4.
  pcx[8] = kWidth - 1;
  pcx[10] = kHeight - 1;
  // One plane, and below it the bytes a row takes once unpacked. With 8 bits in one plane that
  // equals the width, so no padding has to be dropped at the end of a row.
  pcx[65] = 1;
  pcx[66] = kWidth;
  const std::string rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A byte with its two top bits set is a run, its low six bits the length: 0xC1 is a run of
    // one. Each pixel is written this way, though indices up to 89 could also stand as plain
    // bytes.
    pcx.push_back('\xC1');
    pcx.push_back(rows[i]);
  }
  // The usual end of an 8-bit PCX: the marker 0x0C and 256 colours of three bytes, all zero here.
  // The tests compare indices, not these colours.
  return pcx + '\x0C' + std::string(768, '\0');
}
// A .wal header of 100 bytes whose name and remaining fields stay zero, followed by the picture at
// full size.
std::string Wal() {
  std::string wal(100, '\0');
  // Width and height follow the 32 bytes of the name, four bytes each; the next four, at 40, say
  // where the full-size picture starts, here right behind the header.
  wal.replace(32, 8, U32Bytes(kWidth) + U32Bytes(kHeight));
  wal.replace(40, 4, U32Bytes(100));
  // The 60 / 4 = 15 bytes at the end stand where the next smaller level of the texture would be.
  // They come after the picture, so a decoder that reads past its 60 bytes gives more than Rows().
  return wal + Rows() + std::string(kWidth * kHeight / 4, '\0');
}

using Lumps = std::vector<std::pair<std::string, std::string>>;

// A game directory: the synthetic data file, and pak0.pak holding the
// game's console background and `more`.
void MakeGame(double game, const Lumps& more = {}) {
  // The settings kept in the data file name the same game as the lumps below. Tests that run the
  // preview without arguments depend on it: the Quake 2 cases of TheTexturesLine find Quake 2's
  // textures with no settings given.
  Settings saved{game, 0, 1, 1.5, 0.95, 3, 1};
  WriteFile("LUMAFIX.DAT", lumafix::testing::SyntheticDataFile(saved));
  // The name of the game's default picture also decides its format: a .pcx name gets the PCX, any
  // other the .lmp. Both hold the same 12 by 5 pixels, so the tests expect the same size for each
  // game.
  const std::string lump = DefaultPicture(game);
  const std::string bytes =
      lump.find(".pcx") != std::string::npos ? Pcx() : Lmp();
  Lumps lumps = {{lump, bytes}};
  // The extra lumps follow the background in the same archive. A test that needs an archive
  // without the background writes its own pak0.pak over this one afterwards.
  lumps.insert(lumps.end(), more.begin(), more.end());
  WriteFile("pak0.pak", BuildPak(lumps));
}

// The 768 bytes, 256 entries of three, that start at `at`, which counts from 0. There is no bounds
// check: `bytes` must hold at least at + 768 bytes.
PaletteBytes Block(const std::string& bytes, std::size_t at) {
  PaletteBytes block{};
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + 768),
            block.begin());
  return block;
}

// Sets one entry, `index` from 0 to 255, in the flat array of red, green and blue: entry 1 is
// bytes 3, 4 and 5.
void SetEntry(PaletteBytes& palette, int index, Rgb colour) {
  const auto at = static_cast<std::size_t>(3 * index);
  palette[at] = colour.red;
  palette[at + 1] = colour.green;
  palette[at + 2] = colour.blue;
}

// The preview of a game directory (MakeGame with `more`) into preview.png,
// and lumafix's run with the same settings on a copy of that directory:
// the palettes the preview should show, and what it showed.
struct BesideLumafix {
  PreviewRun run;
  std::string printed;  // the lines printed, "Wrote" aside
  // The two palettes are black and the image is empty until they are read. They stay so when a run
  // leaves no file behind, which is why callers check the exit code before they use them.
  PaletteBytes stock{};
  PaletteBytes written{};  // as lumafix wrote it into its archive
  Image image;
};

// Needs `dir` to be the current directory at the start and makes it so again before returning. Its
// own checks do not stop the test, so a failed run still returns, with whatever could be read.
BesideLumafix PreviewBesideLumafix(const TempDir& dir, double game,
                                   const std::string& settings_text,
                                   const Lumps& more = {}) {
  BesideLumafix both;
  fs::create_directories("game");
  fs::current_path("game");
  MakeGame(game, more);
  fs::current_path(dir.path());
  // The copy is taken before either program runs, so both start from the same files and neither
  // sees what the other wrote. It has to be made from the parent directory, as both names are
  // relative to it.
  fs::copy("game", "copy");
  fs::current_path("game");
  // The picture goes one level up, outside the game's directory, where it is read back as
  // "preview.png" once the parent is the current directory again.
  both.run = Preview({settings_text, "-o", "../preview.png"});
  fs::current_path(dir.path());
  EXPECT_EQ(both.run.exit_code, 0) << both.run.err;
  const auto lumafix =
      lumafix::testing::RunLumafix(dir.path() + "/copy", {settings_text});
  EXPECT_EQ(lumafix.exit_code, 0) << lumafix.output;
  // What is left are the lines the picture itself shows, so TextOfLines gives the words the
  // program drew and LayoutFor then gives the same places.
  both.printed = both.run.out.substr(0, both.run.out.rfind("Wrote "));
  Settings settings;
  settings.game = game;
  // The profile depends here on the game alone and tells where its palette lies in the data file
  // and in lumafix's archive. Both positions count from 1, while Block counts from 0, hence the -
  // 1 in each call.
  const GameProfile profile = SelectGameProfile(settings);
  // Without this check a failed lumafix run would have the test read an archive that is not there;
  // `written` stays black instead.
  if (fs::exists("copy/pak1.pak")) {
    both.written =
        Block(ReadFile("copy/pak1.pak"),
              static_cast<std::size_t>(profile.archive_palette_pos) - 1);
  }
  // The stock palette is read from the directory the preview ran in, not from the copy lumafix
  // worked on.
  both.stock = Block(ReadFile("game/LUMAFIX.DAT"),
                     static_cast<std::size_t>(profile.palette_pos) - 1);
  if (fs::exists("preview.png")) both.image = Decode(ReadFile("preview.png"));
  return both;
}

// Index `index` of `palette` as the game shows it on a picture (intensity
// 1) or a wall: the palette itself for Quake 1 and Hexen 2; for Quake 2 as
// its original engine draws, each channel v lit to min(255, v x intensity)
// and then through its gamma table, 255 x ((v + .5) / 255.5)^gamma + .5
// truncated.
Rgb AsShown(const PaletteBytes& palette, int index, double game, double gamma,
            double intensity) {
  const Rgb entry = EntryOf(palette, index);
  if (game != 2) return entry;
  const auto channel = [&](std::uint8_t v) {
    const int lit = std::min(255, static_cast<int>(v * intensity));
    const double shown = 255 * std::pow((lit + 0.5) / 255.5, gamma) + 0.5;
    return static_cast<std::uint8_t>(std::min(255, static_cast<int>(shown)));
  };
  return {channel(entry.red), channel(entry.green), channel(entry.blue)};
}

// The words of a preview as the program draws them, from what it printed
// for a game drawn as `drawing`: the title and the figures, then the
// notes on how the engine draws, which stand across the foot of the
// picture; the note under the game's picture, printed last.
PreviewText TextOfPrinted(const std::string& printed,
                          const GameDrawing& drawing) {
  std::string notes;
  PreviewText text;
  text.notes = DrawingNotes(drawing);
  text.picture_note = PictureNote(drawing);
  for (const std::string& note : text.notes) notes += note + "\n";
  if (!text.picture_note.empty()) notes += text.picture_note + "\n";
  EXPECT_GE(printed.size(), notes.size());
  EXPECT_EQ(printed.substr(printed.size() - notes.size()), notes);
  PreviewText figures =
      TextOfLines(printed.substr(0, printed.size() - notes.size()));
  text.title = figures.title;
  text.figures = figures.figures;
  return text;
}

// The original engine's drawing in a folder without ../ref_gl.dll.
GameDrawing OriginalWithoutLibrary() {
  return DrawingOf(DefaultEngine(), {LibraryIntensity::State::kMissing, 2});
}

// For each game: the palette of the preview is the palette lumafix writes
// into its archive with the same settings, and the PNG shows it; the
// game's picture is drawn as the game shows it (Quake 2 through its
// engine's gamma).
TEST(PreviewTest, ShowsThePaletteLumafixWrites) {
  struct Case {
    double game;
    const char* settings;
    double gamma;
    const char* title;
  } cases[] = {
      {1, "#q1,1,0,1,2,.8,1,1", 0.8,
       "Quake 1 \u00B7 intensity 2 \u00B7 gamma .8 \u00B7 allowsat 1 (no) "
       "\u00B7 "
       "fullbrights brightened"},
      {2, "#q2,2,0,2,2,.8,1,0", 0.8,
       "Quake 2 \u00B7 original engine: vid_gamma .8, gl_modulate 2 in "
       "config.cfg, ref_gl.dll not found: intensity 2 as shipped \u00B7 "
       "intensity 2 \u00B7 gamma .8 \u00B7 allowsat 1 (no) \u00B7 "
       "fullbrights left alone"},
      {3, "#h2,3,0,1,1.7,.9,2,0", 0.9,
       "Hexen 2 \u00B7 intensity 1.7 \u00B7 gamma .9 \u00B7 allowsat 2 "
       "(little) \u00B7 "
       "fullbrights left alone"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const BesideLumafix both = PreviewBesideLumafix(dir, c.game, c.settings);
    ASSERT_EQ(both.run.exit_code, 0) << both.run.err;
    const PreviewRun& run = both.run;
    const PaletteBytes& stock = both.stock;
    const PaletteBytes& written = both.written;
    const Image& image = both.image;
    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    const PreviewLayout layout = LayoutFor(
        &picture, WorldTextures{},
        TextOfPrinted(both.printed,
                      c.game == 2 ? OriginalWithoutLibrary() : GameDrawing{}));
    ASSERT_EQ(image.width, layout.width) << c.game;
    ASSERT_EQ(image.height, layout.height) << c.game;
    constexpr int kSwatch = PreviewLayout::kSwatch;
    for (int index = 0; index < 256; ++index) {
      const int x = (index % 16) * kSwatch + kSwatch / 2;
      const int y = (index / 16) * kSwatch + kSwatch / 2;
      EXPECT_EQ(image.At(layout.stock_grid_x + x, layout.stock_grid_y + y),
                EntryOf(stock, index))
          << c.game << " stock " << index;
      EXPECT_EQ(image.At(layout.bright_grid_x + x, layout.bright_grid_y + y),
                EntryOf(written, index))
          << c.game << " brightened " << index;
      // A swatch's corner is its frame when the entry newly reaches 255.
      const Rgb corner = image.At(layout.bright_grid_x + x - kSwatch / 2,
                                  layout.bright_grid_y + y - kSwatch / 2);
      EXPECT_EQ(corner, NewlyAt255(stock, written, index)
                            ? FrameFor(EntryOf(written, index))
                            : EntryOf(written, index))
          << c.game << " frame " << index;
    }
    // The 12x5 picture is drawn larger, each pixel a square of `scale`.
    ASSERT_EQ(layout.picture_scale.down, 1) << c.game;
    const int scale = layout.picture_scale.up;
    for (const auto& [px, py] : {std::pair{0, 0}, {5, 2}, {11, 4}}) {
      const int index = IndexAt(px, py);
      for (const int dx : {0, scale - 1}) {
        EXPECT_EQ(image.At(layout.stock_picture_x + scale * px + dx,
                           layout.picture_y + scale * py + dx),
                  AsShown(stock, index, c.game, 1, 1))
            << c.game << " picture " << px << "," << py;
        EXPECT_EQ(image.At(layout.bright_picture_x + scale * px + dx,
                           layout.picture_y + scale * py + dx),
                  AsShown(written, index, c.game, c.gamma, 1))
            << c.game << " picture " << px << "," << py;
      }
    }
    // Every part's label, by its pixels.
    const auto shows = [&](int x, int y, std::string_view words) {
      return ShowsText(image, x, y, words);
    };
    constexpr int kAbove = PreviewLayout::kLabelled;
    // The title, as printed and on the picture, line by line.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.title);
    std::string title;
    for (std::size_t i = 0; i < layout.title_lines.size(); ++i) {
      const std::string& line = layout.title_lines[i];
      EXPECT_TRUE(shows(
          layout.title_x,
          layout.title_y + static_cast<int>(i) * PreviewLayout::kLine, line))
          << c.game << " " << line;
      title += (i == 0 ? "" : " ") + line;
    }
    EXPECT_EQ(title, c.title);
    // Each part named for what it is: the game's picture (its labels
    // broken to its width), the palettes, the plot.
    const auto joined = [](const std::vector<std::string>& lines) {
      std::string words;
      for (const std::string& line : lines) {
        words += (words.empty() ? "" : " ") + line;
      }
      return words;
    };
    EXPECT_EQ(joined(layout.stock_picture_label), "Console picture: stock");
    EXPECT_EQ(joined(layout.bright_picture_label),
              "Console picture: brightened");
    for (const auto& [x, label] :
         {std::pair{layout.stock_picture_x, layout.stock_picture_label},
          std::pair{layout.bright_picture_x, layout.bright_picture_label}}) {
      for (std::size_t i = 0; i < label.size(); ++i) {
        EXPECT_TRUE(shows(x,
                          layout.picture_y - layout.picture_label_height +
                              static_cast<int>(i) * PreviewLayout::kLine,
                          label[i]))
            << c.game << " " << label[i];
      }
    }
    for (const auto& [x, y, words] :
         {std::tuple{layout.stock_grid_x, layout.stock_grid_y,
                     "Palette: stock"},
          std::tuple{layout.bright_grid_x, layout.bright_grid_y,
                     "Palette: brightened"}}) {
      EXPECT_TRUE(shows(x, y - kAbove, words)) << c.game << " " << words;
    }
    const int marks = layout.plot_x - (TextWidth("255", 2) + 6);
    EXPECT_TRUE(shows(marks, layout.plot_y - kAbove, "Plot: brightened value"))
        << c.game;
    // The y axis's 0 stands on the x axis, its foot on the plot's bottom.
    EXPECT_TRUE(shows(marks,
                      layout.plot_y + PreviewLayout::kPlot -
                          kBaselineRows * PreviewLayout::kTextScale,
                      "0"))
        << c.game;
    EXPECT_TRUE(shows(marks, layout.plot_y, "255")) << c.game;
    EXPECT_TRUE(
        shows(layout.plot_x, layout.plot_y + PreviewLayout::kPlot + 4, "0"))
        << c.game;
    const std::string& legend = layout.text_lines[0];
    EXPECT_EQ(std::string(kFrameLegend).rfind(legend, 0), 0u) << legend;
    EXPECT_TRUE(shows(layout.text_x, layout.text_y, legend)) << c.game;
    // And the figures as printed.
    EXPECT_NE(
        std::find(layout.text_lines.begin(), layout.text_lines.end(),
                  "Pure white colours: " +
                      std::to_string(FiguresOf(stock).white) + " stock, " +
                      std::to_string(FiguresOf(written).white) + " brightened"),
        layout.text_lines.end())
        << c.game;
    // Entry 7's red channel in the plot: its stock value across, its new
    // value up from the bottom.
    const int from = stock[21], to = written[21];
    const Rgb point =
        image.At(layout.plot_x + from * PreviewLayout::kPlotScale,
                 layout.plot_y + (255 - to) * PreviewLayout::kPlotScale);
    EXPECT_EQ(point.red, 255) << c.game;
  }
}

// The game's own textures as each game keeps them: a map for Quake 1 and
// Hexen 2, .wal files of a folder for Quake 2. Three shown (one of them
// with the fullbright colours of every game, one scaled up, one down) and
// a sky that is not.
struct GameTextures {
  // The lumps go into pak0.pak through MakeGame. The other field is the expected answer, written
  // down by hand and not taken from the code that finds textures, and its order is the order of
  // the places in the layout.
  Lumps lumps;
  WorldTextures shown;  // as the preview should show them
};

GameTextures TexturesOf(double game) {
  // The sizes call for three different scales: 16x16 is shown at 64x64, 24x8 at 48x16 and 200x150
  // at 100x75.
  const std::vector<std::pair<std::string, Picture>> textures = {
      {"wall", PatternPicture(16, 16)},
      {"sky1", PatternPicture(32, 32, 5)},
      {"+0lamp", PatternPicture(24, 8, 200)},
      {"big", PatternPicture(200, 150, 1)}};
  GameTextures found;
  for (const auto& [name, picture] : textures) {
    // The sky goes into the game's files but not into the expected textures, so drawing it would
    // give four places where the test demands three.
    if (name != "sky1") found.shown.textures.push_back({name, picture});
  }
  if (game == 2) {
    for (const auto& [name, picture] : textures) {
      // The path and the name inside the .wal both carry the folder, whereas the expected name is
      // the bare "wall": a texture's folder is told by the block's label, not under the texture.
      found.lumps.push_back({"textures/e1u1/" + name + ".wal",
                             WalBytes("e1u1/" + name, picture)});
    }
    found.shown.source = "textures/e1u1/";
    return found;
  }
  const std::string map = game == 1 ? "maps/start.bsp" : "maps/demo1.bsp";
  found.lumps.push_back({map, BuildMap(textures)});
  // For a map, the source names the archive as well; for Quake 2 it is just the folder. The
  // block's label must begin with these words after "Textures of ".
  found.shown.source = map + " from pak0.pak";
  return found;
}

// For each game, the PNG of a whole run shows each of the game's textures
// in the stock palette and in the palette lumafix writes, as the game
// shows them (Quake 2 lit by its renderer's intensity, 2 where lumafix
// leaves the renderer alone and as the game ships, then through its
// engine's gamma), pixel by pixel, where the layout puts them, under their
// names and the block's label.
TEST(PreviewTest, ShowsTheGamesTexturesStockAndBrightened) {
  using State = LibraryIntensity::State;
  const struct {
    double game;
    const char* settings;
    bool library;  // a known ../ref_gl.dll
    double gamma, intensity;
    LibraryIntensity drawn;
  } cases[] = {
      {1, "#q1,1,0,1,2,.8,1,1", false, 0.8, 1, {}},
      {2, "#q2,2,0,2,2,.8,1,1", false, 0.8, 2, {State::kMissing, 2}},
      // Without the library, lumafix changes no intensity: the walls at 2.
      {2, "#q2,2,1.5,2,2,.7,1,1", false, 0.7, 2, {State::kMissing, 2}},
      {2, "#q2,2,1.5,2,2,.7,1,1", true, 0.7, 1.5, {State::kWritten, 1.5}},
      {3, "#h2,3,0,1,1.7,.9,2,1", false, 0.9, 1, {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.library) {
      WriteFile("ref_gl.dll", lumafix::testing::SyntheticRendererLibrary());
    }
    const GameTextures textures = TexturesOf(c.game);
    const BesideLumafix both =
        PreviewBesideLumafix(dir, c.game, c.settings, textures.lumps);
    ASSERT_EQ(both.run.exit_code, 0) << both.run.err;
    EXPECT_EQ(both.run.err, "") << c.game;
    ASSERT_NE(both.stock, both.written) << c.game;
    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    const PreviewLayout layout = LayoutFor(
        &picture, textures.shown,
        TextOfPrinted(both.printed, c.game == 2
                                        ? DrawingOf(DefaultEngine(), c.drawn)
                                        : GameDrawing{}));
    const Image& image = both.image;
    ASSERT_EQ(image.width, layout.width) << c.game;
    ASSERT_EQ(image.height, layout.height) << c.game;
    const TextureBlockLayout& block = layout.texture_block;
    ASSERT_EQ(block.places.size(), 3u) << c.game;
    const int x0 = layout.texture_x;
    const int y0 = layout.texture_y;
    std::string label;
    for (std::size_t i = 0; i < block.label_lines.size(); ++i) {
      EXPECT_TRUE(ShowsText(image, x0,
                            y0 + static_cast<int>(i) * PreviewLayout::kLine,
                            block.label_lines[i]))
          << c.game << " " << block.label_lines[i];
      label += (i == 0 ? "" : " ") + block.label_lines[i];
    }
    EXPECT_EQ(label, "Walls of " + textures.shown.source +
                         ", each stock and brightened");
    for (std::size_t t = 0; t < block.places.size(); ++t) {
      const WorldTexture& texture = textures.shown.textures[t];
      const TexturePlace& place = block.places[t];
      EXPECT_TRUE(ShowsText(image, x0 + place.label_x, y0 + place.label_y,
                            texture.name))
          << c.game << " " << texture.name;
      int differ = 0;
      for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
          const int from_x = x * place.scale.down / place.scale.up;
          const int from_y = y * place.scale.down / place.scale.up;
          const int index = texture.picture.indices[static_cast<std::size_t>(
              from_y * texture.picture.width + from_x)];
          const Rgb stock = image.At(x0 + place.stock_x + x, y0 + place.y + y);
          const Rgb bright =
              image.At(x0 + place.bright_x + x, y0 + place.y + y);
          ASSERT_EQ(stock, AsShown(both.stock, index, c.game, 1, 2))
              << c.game << " " << texture.name << " at " << x << "," << y;
          ASSERT_EQ(bright,
                    AsShown(both.written, index, c.game, c.gamma, c.intensity))
              << c.game << " " << texture.name << " at " << x << "," << y;
          differ += stock == bright ? 0 : 1;
        }
      }
      EXPECT_GT(differ, 0) << c.game << " " << texture.name;
    }
    // Scaled up, as it is, and down.
    EXPECT_EQ(block.places[0].scale, (PictureScale{4, 1})) << c.game;
    EXPECT_EQ(block.places[1].scale, (PictureScale{2, 1})) << c.game;
    EXPECT_EQ(block.places[2].scale, (PictureScale{1, 2})) << c.game;
  }
}

// The line about the textures, printed after the picture's and shown among
// the figures: where they came from and how many are shown, or why there
// are none. Without textures the block takes no place of its own: the rest
// is drawn as it would be were that line any other figure.
TEST(PreviewTest, TheTexturesLine) {
  const auto map = [](const std::string& name,
                      const std::vector<std::string>& textures) {
    std::vector<std::pair<std::string, Picture>> pictures;
    for (const std::string& texture : textures) {
      pictures.push_back({texture, PatternPicture(16, 16)});
    }
    return Lumps{{name, BuildMap(pictures)}};
  };
  const auto wal = [](const std::string& name) {
    return std::pair<std::string, std::string>{
        "textures/" + name + ".wal", WalBytes(name, PatternPicture(16, 16))};
  };
  const struct {
    const char* what;
    double game;
    Lumps lumps;
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {"Quake 1's start map",
       1,
       map("maps/start.bsp", {"wall", "sky1", "+0lamp"}),
       {},
       "Textures: maps/start.bsp from pak0.pak, 2 shown"},
      {"the map --map names",
       1,
       map("maps/e1m2.bsp", {"wall"}),
       {"--map", "e1m2"},
       "Textures: maps/e1m2.bsp from pak0.pak, 1 shown"},
      {"no map",
       1,
       {},
       {},
       "Textures: No map (maps/*.bsp) in the game's archives"},
      {"a map of skies alone",
       1,
       map("maps/start.bsp", {"sky1", "sky2"}),
       {},
       "Textures: maps/start.bsp from pak0.pak holds no textures to show"},
      {"a map --map names that is not there",
       1,
       map("maps/start.bsp", {"wall"}),
       {"--map", "e1m9"},
       "Textures: maps/e1m9.bsp is in none of the game's archives"},
      {"Hexen 2's first map",
       3,
       map("maps/demo1.bsp", {"wall", "floor"}),
       {},
       "Textures: maps/demo1.bsp from pak0.pak, 2 shown"},
      {"Quake 2's first unit",
       2,
       {wal("e1u1/wall"), wal("e1u1/sky1"), wal("e1u1/floor")},
       {},
       "Textures: textures/e1u1/, 2 shown"},
      {"Quake 2 without textures",
       2,
       {},
       {},
       "Textures: No textures (textures/*/*.wal) in the game's archives"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeGame(c.game, c.lumps);
    const PreviewRun run = Preview(c.arguments);
    ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.what;
    const std::size_t at = run.out.find("\nPicture: ");
    ASSERT_NE(at, std::string::npos) << c.what;
    // Quake 2's notes on how its engine draws come after it.
    const GameDrawing drawing =
        c.game == 2 ? OriginalWithoutLibrary() : GameDrawing{};
    std::string notes;
    for (const std::string& note : DrawingNotes(drawing)) notes += note + "\n";
    EXPECT_EQ(run.out.substr(at + 1),
              "Picture: " + DefaultPicture(c.game) + " from pak0.pak, 12x5\n" +
                  c.line + "\n" + notes + "Wrote lumafix-preview.png\n")
        << c.what;

    const std::string printed = run.out.substr(0, run.out.rfind("Wrote "));
    const WorldTextures found = FindWorldTextures(
        {"pak0.pak"}, FactsOf(GameOf(c.game)),
        c.arguments.empty() ? std::nullopt
                            : std::optional<std::string>(c.arguments[1]));
    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    const PreviewLayout layout =
        LayoutFor(&picture, found, TextOfPrinted(printed, drawing));
    const Image image = Decode(ReadFile("lumafix-preview.png"));
    ASSERT_EQ(image.width, layout.width) << c.what;
    ASSERT_EQ(image.height, layout.height) << c.what;
    // The line on the picture, on as many lines as the text's width takes.
    const std::vector<std::string>& lines = layout.text_lines;
    std::size_t first = 0;
    while (first < lines.size() && c.line.rfind(lines[first], 0) != 0) ++first;
    std::string shown;
    std::size_t end = first;
    while (end < lines.size() && shown.size() < c.line.size()) {
      shown += (shown.empty() ? "" : " ") + lines[end++];
    }
    EXPECT_EQ(shown, c.line) << c.what;
    for (std::size_t i = first; i < end; ++i) {
      EXPECT_TRUE(ShowsText(
          image, layout.text_x,
          layout.text_y + static_cast<int>(i) * PreviewLayout::kLine, lines[i]))
          << c.what << ": " << lines[i];
    }
    if (!found.textures.empty()) continue;
    EXPECT_TRUE(layout.texture_block.label_lines.empty()) << c.what;
    EXPECT_TRUE(layout.texture_block.places.empty()) << c.what;
    // Laid out as another figure of words as long would be: the block
    // takes no place.
    std::string other = c.line;
    for (char& character : other) {
      if (character != ' ') character = 'x';
    }
    std::string figure = printed;
    figure.replace(figure.find(c.line), c.line.size(), other);
    const PreviewLayout without =
        LayoutFor(&picture, WorldTextures{}, TextOfPrinted(figure, drawing));
    EXPECT_EQ(layout.width, without.width) << c.what;
    EXPECT_EQ(layout.height, without.height) << c.what;
    for (const auto& [now, then] :
         {std::pair{layout.stock_picture_x, without.stock_picture_x},
          {layout.picture_y, without.picture_y},
          {layout.stock_grid_x, without.stock_grid_x},
          {layout.stock_grid_y, without.stock_grid_y},
          {layout.bright_grid_y, without.bright_grid_y},
          {layout.plot_x, without.plot_x},
          {layout.plot_y, without.plot_y},
          {layout.text_y, without.text_y}}) {
      EXPECT_EQ(now, then) << c.what;
    }
  }
}

// The text of a preview as the program prints it.
PreviewText SampleText() {
  Settings settings{1, 0, 1, 1.5, 0.95, 3, 1};
  PaletteBytes stock{};
  for (std::size_t i = 0; i < stock.size(); ++i) {
    stock[i] = static_cast<std::uint8_t>(i % 251);
  }
  return TextOfLines(FiguresText(settings, GameDrawing{}, stock, stock) +
                     "Picture: gfx/conback.lmp from pak0.pak, 320x200\n");
}

// A picture of `width` by `height` in one colour that no other part uses.
Picture Plain(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // The indices are filled in because DrawPreview draws this picture; a layout alone would need
  // just the size.
  picture.indices.assign(static_cast<std::size_t>(width) * height, 7);
  return picture;
}

// `count` textures of `width` by `height` in the index 7, each named
// `name` and its number.
std::vector<WorldTexture> Walls(int count, int width, int height,
                                const std::string& name = "t") {
  std::vector<WorldTexture> walls;
  for (int i = 0; i < count; ++i) {
    // The names count up from 0, as in "t0" and "t1". They are drawn under the textures, so a long
    // `name` widens what a place needs and is one of the things tried out.
    walls.push_back({name + std::to_string(i), Plain(width, height)});
  }
  return walls;
}

// The textures the layouts are tried with: few and many, small and large,
// of the shapes and names the games have.
std::vector<std::pair<std::string, WorldTextures>> TextureSets() {
  std::vector<WorldTexture> demo = {
      {"brick1", Plain(64, 64)},  {"+0light", Plain(32, 32)},
      {"metal2", Plain(16, 16)},  {"*water0", Plain(64, 64)},
      {"tiles", Plain(128, 128)}, {"wood1", Plain(64, 32)}};
  std::vector<WorldTexture> shapes = Walls(4, 16, 128, "+0basebutton_");
  // The vector Walls returns lives until the loop ends, so its elements can be copied from it. The
  // three groups make 4 + 3 + 5 = 12 textures.
  for (WorldTexture& wall : Walls(3, 256, 16, "w")) shapes.push_back(wall);
  for (WorldTexture& wall : Walls(5, 1, 1, "dot")) shapes.push_back(wall);
  return {
      {"one 16x16", StartMapTextures(Walls(1, 16, 16))},
      {"three 32x32", StartMapTextures(Walls(3, 32, 32))},
      {"the demo's six", StartMapTextures(demo)},
      {"twelve 16x16", StartMapTextures(Walls(12, 16, 16))},
      {"twelve 256x256", StartMapTextures(Walls(12, 256, 256))},
      {"two 1024x1024", StartMapTextures(Walls(2, 1024, 1024))},
      {"twelve tall, wide and specks, long names", StartMapTextures(shapes)}};
}

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

// True when the two share at least one pixel. The comparisons are strict, so parts that touch do
// not overlap: one from 0 to 10 and another starting at x = 10 are apart.
bool Overlap(const Rectangle& a, const Rectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// What the layout places but the texture block: its words, the pictures,
// the grids and the plot.
std::vector<Rectangle> PartsBesideTheBlock(const PreviewLayout& layout) {
  std::vector<Rectangle> parts;
  // A line of words counts as a box of its full line height, more than the ink of its letters, so
  // the block of textures must keep clear of the space between lines too.
  for (const Label& label : LabelsOf(layout)) {
    parts.push_back(
        {label.x, label.y, TextWidth(label.words, 2), PreviewLayout::kLine});
  }
  // Without a picture nothing is drawn at the picture's places, so no boxes are made for them.
  if (layout.has_picture) {
    for (const int x : {layout.stock_picture_x, layout.bright_picture_x}) {
      parts.push_back(
          {x, layout.picture_y, layout.picture_width, layout.picture_height});
    }
  }
  constexpr int kGrid = 16 * PreviewLayout::kSwatch;
  parts.push_back({layout.stock_grid_x, layout.stock_grid_y, kGrid, kGrid});
  parts.push_back({layout.bright_grid_x, layout.bright_grid_y, kGrid, kGrid});
  parts.push_back({layout.plot_x, layout.plot_y, PreviewLayout::kPlot,
                   PreviewLayout::kPlot});
  return parts;
}

// The preview of `picture` (null for none) and `textures` leaves no empty
// area larger than a tenth of the canvas, and its block of textures lies
// inside the margins and on no other part.
void ExpectNoLargeEmptyArea(const Picture* picture,
                            const WorldTextures& textures,
                            const std::string& what) {
  PaletteBytes palette{};
  palette.fill(200);
  const PreviewText text = SampleText();
  const Canvas canvas = DrawPreview(
      picture, textures,
      PalettesFor(palette, palette, Settings{1, 0, 1, 1.5, 0.95, 3, 1},
                  GameDrawing{}),
      text);
  const long area = static_cast<long>(canvas.width) * canvas.height;
  EXPECT_LE(LargestEmptyArea(canvas) * 10, area)
      << what << ": " << canvas.width << "x" << canvas.height;
  const PreviewLayout layout = LayoutFor(picture, textures, text);
  const TextureBlockLayout& block = layout.texture_block;
  EXPECT_EQ(block.places.size(), textures.textures.size()) << what;
  if (textures.textures.empty()) {
    EXPECT_TRUE(block.label_lines.empty()) << what;
    EXPECT_EQ(layout.texture_x, 0) << what;
    EXPECT_EQ(layout.texture_y, 0) << what;
    return;
  }
  const Rectangle box{layout.texture_x, layout.texture_y, block.width,
                      block.height};
  constexpr int kMargin = PreviewLayout::kMargin;
  EXPECT_GE(box.x, kMargin) << what;
  EXPECT_GE(box.y, kMargin) << what;
  EXPECT_LE(box.x + box.width, layout.width - kMargin) << what;
  EXPECT_LE(box.y + box.height, layout.height - kMargin) << what;
  for (const Rectangle& part : PartsBesideTheBlock(layout)) {
    EXPECT_FALSE(Overlap(box, part))
        << what << ": the block at " << box.x << "," << box.y << " "
        << box.width << "x" << box.height << ", a part at " << part.x << ","
        << part.y;
  }
}

// Wherever the parts go, no empty area larger than a tenth of the canvas
// remains, for any picture the preview reads (from 1x1 to 4096x4096, each
// side at the edges of the scales: a picture drawn larger, as it is and
// smaller), or none, without textures (their one line among the figures).
TEST(PreviewLayoutTest, NoLargeEmptyArea) {
  WorldTextures none;
  none.none = "No map (maps/*.bsp) in the game's archives";
  // Sizes at both ends of the range and on either side of the limits for the shown side: 255 and
  // 256, 640 and 641. Crossed with the twelve heights they make 168 pictures, and a failure names
  // its size and lets the others go on.
  for (const int width :
       {1, 2, 64, 100, 160, 255, 256, 320, 400, 512, 640, 641, 1600, 4096}) {
    for (const int height :
         {1, 2, 64, 100, 200, 240, 320, 400, 480, 641, 1200, 4096}) {
      const Picture picture = Plain(width, height);
      ExpectNoLargeEmptyArea(
          &picture, none, std::to_string(width) + "x" + std::to_string(height));
    }
  }
  ExpectNoLargeEmptyArea(nullptr, none, "no picture");
}

// The same with the game's textures: few and many, small and large, beside
// pictures tall, wide, small and large, or none.
TEST(PreviewLayoutTest, NoLargeEmptyAreaWithTextures) {
  // Seven sets of textures, each with twenty sizes of picture and once without one: 147 canvases.
  for (const auto& [name, textures] : TextureSets()) {
    for (const int width : {1, 100, 320, 641, 4096}) {
      for (const int height : {1, 200, 480, 4096}) {
        const Picture picture = Plain(width, height);
        ExpectNoLargeEmptyArea(
            &picture, textures,
            name + ", " + std::to_string(width) + "x" + std::to_string(height));
      }
    }
    ExpectNoLargeEmptyArea(nullptr, textures, name + ", no picture");
  }
}

// For the games' console pictures of 320x200 and 640x480 and up to twelve
// textures of the sizes the games have (each the same, or a mix), the
// preview fits the room of 1800x1000 at its own size, for each game's
// words and each Quake 2 engine's notes: the 320x200 picture as it is, a
// 640x480 one at a half.
TEST(PreviewLayoutTest, FitsTheRoomForTheGamesPicturesAndTwelveTextures) {
  std::vector<std::pair<std::string, WorldTextures>> sets;
  for (const int side : {16, 32, 64, 128}) {
    for (int count = 0; count <= 12; ++count) {
      sets.push_back({std::to_string(count) + " of " + std::to_string(side),
                      StartMapTextures(Walls(count, side, side))});
    }
  }
  constexpr int kSides[] = {64, 32, 16, 128, 64};
  for (int count = 1; count <= 12; ++count) {
    std::vector<WorldTexture> mix;
    for (int i = 0; i < count; ++i) {
      mix.push_back({std::string(1, static_cast<char>('a' + i)),
                     Plain(kSides[i % 5], kSides[(i + 1) % 5])});
    }
    sets.push_back({std::to_string(count) + " mixed", StartMapTextures(mix)});
  }
  // The words: Quake 1's, and Quake 2's for each engine's renderer, the
  // longest title of each.
  std::vector<std::pair<std::string, PreviewText>> texts = {
      {"Quake 1", SampleText()}};
  PaletteBytes stock{};
  for (std::size_t i = 0; i < stock.size(); ++i) {
    stock[i] = static_cast<std::uint8_t>(i % 251);
  }
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    for (const RendererDrawing& renderer : FactsOf(engine).drawing.renderers) {
      GameDrawing drawing =
          DrawingOf(FactsOf(engine), {LibraryIntensity::State::kUnknown, 2});
      drawing.renderer = &renderer;
      PreviewText text = TextOfLines(
          FiguresText({2, 1.5, 2, 1.88, 1.05, 2.5, 1}, drawing, stock, stock) +
          "Picture: pics/conback.pcx from pak0.pak, 640x480\n");
      text.notes = DrawingNotes(drawing);
      text.picture_note = PictureNote(drawing);
      texts.push_back({std::string(FactsOf(engine).name) + " " +
                           (renderer.name == nullptr ? "" : renderer.name),
                       text});
    }
  }
  for (const auto& [width, height, scale] :
       {std::tuple{320, 200, PictureScale{}}, {640, 480, PictureScale{1, 2}}}) {
    const Picture picture = Plain(width, height);
    for (const auto& [words, text] : texts) {
      for (const auto& [what, textures] : sets) {
        const PreviewLayout layout = LayoutFor(&picture, textures, text);
        const std::string where = std::to_string(width) + "x" +
                                  std::to_string(height) + ", " + words + ", " +
                                  what;
        EXPECT_EQ(layout.picture_scale, scale) << where;
        EXPECT_LE(layout.width, 1800) << where;
        EXPECT_LE(layout.height, 1000) << where;
      }
    }
  }
}

// The picture is drawn no smaller than a palette grid and no larger than
// the plot on its longer side: a speck is scaled up, a large picture down,
// and of the scales allowed the one that gives the smallest canvas that
// fits the screen.
TEST(PreviewLayoutTest, ThePictureIsScaledToASensibleShare) {
  const PreviewText text = SampleText();
  const struct {
    int width, height;
    PictureScale scale;
    int shown_width, shown_height;
    int canvas_width, canvas_height;
  } cases[] = {
      {2, 2, {128, 1}, 256, 256, 1112, 994},
      {320, 200, {1, 1}, 320, 200, 1112, 938},
      {1600, 1200, {1, 6}, 267, 200, 1112, 938},
  };
  for (const auto& c : cases) {
    const Picture picture = Plain(c.width, c.height);
    const PreviewLayout layout = LayoutFor(&picture, WorldTextures{}, text);
    EXPECT_EQ(layout.picture_scale.up, c.scale.up) << c.width;
    EXPECT_EQ(layout.picture_scale.down, c.scale.down) << c.width;
    EXPECT_EQ(layout.picture_width, c.shown_width) << c.width;
    EXPECT_EQ(layout.picture_height, c.shown_height) << c.width;
    EXPECT_EQ(layout.width, c.canvas_width) << c.width;
    EXPECT_EQ(layout.height, c.canvas_height) << c.width;
  }
}

// The block of textures goes where the canvas is smallest (of those that
// fit the room): below the rest, in the middle of its width, under the
// game's picture where that stands to the left of the rest, beside it
// where it stands above the rest, or beside the rest at the width that
// best fills its height.
TEST(PreviewLayoutTest, TheTexturesGoWhereTheCanvasIsSmallest) {
  const PreviewText text = SampleText();
  enum class Where { kBelow, kUnderThePicture, kBesideThePicture, kBeside };
  const struct {
    const char* what;
    int picture_width, picture_height;  // 0 for none
    WorldTextures textures;
    Where where;
    int block_width, block_height;
    int canvas_width, canvas_height;
  } cases[] = {
      {"twelve large under a wide picture", 320, 200,
       StartMapTextures(Walls(12, 256, 256)), Where::kUnderThePicture, 812, 690,
       1668, 1000},
      {"six beside a wide picture", 320, 200,
       StartMapTextures(Walls(6, 64, 64)), Where::kBesideThePicture, 428, 244,
       1116, 938},
      {"six under a tall picture", 200, 400, StartMapTextures(Walls(6, 64, 64)),
       Where::kUnderThePicture, 428, 244, 1284, 850},
      {"three wide ones below the rest alone", 0, 0,
       StartMapTextures(Walls(3, 256, 16)), Where::kBelow, 812, 60, 840, 948},
      {"one beside the rest alone", 0, 0, StartMapTextures(Walls(1, 16, 16)),
       Where::kBeside, 166, 204, 1022, 850},
      {"six beside the rest alone", 0, 0, StartMapTextures(Walls(6, 64, 64)),
       Where::kBeside, 166, 734, 1022, 850},
      {"twelve large beside the rest alone", 0, 0,
       StartMapTextures(Walls(12, 256, 256)), Where::kBeside, 812, 690, 1668,
       850},
  };
  for (const auto& c : cases) {
    const Picture picture =
        Plain(std::max(1, c.picture_width), std::max(1, c.picture_height));
    const PreviewLayout layout =
        LayoutFor(c.picture_width == 0 ? nullptr : &picture, c.textures, text);
    const TextureBlockLayout& block = layout.texture_block;
    EXPECT_EQ(block.width, c.block_width) << c.what;
    EXPECT_EQ(block.height, c.block_height) << c.what;
    EXPECT_EQ(layout.width, c.canvas_width) << c.what;
    EXPECT_EQ(layout.height, c.canvas_height) << c.what;
    // The edges of the parts under the title.
    const int below_title =
        layout.title_y +
        static_cast<int>(layout.title_lines.size()) * PreviewLayout::kLine;
    int right = 0, bottom = 0;
    for (const Rectangle& part : PartsBesideTheBlock(layout)) {
      if (part.y < below_title) continue;
      right = std::max(right, part.x + part.width);
      bottom = std::max(bottom, part.y + part.height);
    }
    switch (c.where) {
      case Where::kBelow:
        EXPECT_EQ(layout.texture_x, (layout.width - block.width) / 2) << c.what;
        EXPECT_GT(layout.texture_y, bottom) << c.what;
        break;
      case Where::kBeside:
        EXPECT_GT(layout.texture_x, right) << c.what;
        break;
      case Where::kBesideThePicture:
        EXPECT_GT(layout.texture_x,
                  layout.bright_picture_x + layout.picture_width)
            << c.what;
        EXPECT_LT(layout.texture_y, layout.picture_y + layout.picture_height)
            << c.what;
        EXPECT_LT(layout.texture_y + block.height, layout.stock_grid_y)
            << c.what;
        break;
      case Where::kUnderThePicture:
        EXPECT_EQ(layout.texture_x, layout.stock_picture_x) << c.what;
        EXPECT_GT(layout.texture_y, layout.picture_y + layout.picture_height)
            << c.what;
        EXPECT_LT(layout.texture_x + block.width, layout.stock_grid_x)
            << c.what;
        break;
    }
  }
}

TEST(PreviewTest, WritesNothingButItsOutput) {
  TempDir dir;
  MakeGame(1);
  // The last of the argument lists names this file, so it must be there before the first tree is
  // read and unchanged after the last.
  WriteFile("q1.ini", "Mine,1,0,1,1.3,.9,4,1\r\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"#x,1,0,1,2,.8,1,1"},
                                                    {"[x],1,0,1,2,.8,1,1"},
                                                    {"q1.ini"}}) {
    // One directory serves all four runs, so from the second on the tree already holds the picture
    // of the run before. That is why the picture is taken out of both trees before they are
    // compared.
    auto before = ReadTree(dir.path());
    const PreviewRun run = Preview(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    auto after = ReadTree(dir.path());
    // Makes sure that the run did write its picture; erasing a missing name would pass in silence.
    ASSERT_EQ(after.count("lumafix-preview.png"), 1u);
    after.erase("lumafix-preview.png");
    before.erase("lumafix-preview.png");
    EXPECT_EQ(after, before);
  }
}

TEST(PreviewTest, FiguresAndTheirLines) {
  TempDir dir;
  MakeGame(1);
  const PreviewRun run = Preview({"#x,1,0,1,1.5,.95,3,1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string first_line = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(
      first_line,
      "Quake 1 \u00B7 intensity 1.5 \u00B7 gamma .95 \u00B7 allowsat 3 (some) "
      "\u00B7 fullbrights brightened");
  EXPECT_NE(run.out.find("Picture: gfx/conback.lmp from pak0.pak, 12x5\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 26), "Wrote lumafix-preview.png\n");

  PaletteBytes palette{};
  palette[3] = 255;  // entry 1: 255 0 0
  for (int i = 6; i < 9; ++i) palette[static_cast<std::size_t>(i)] = 255;
  palette[9] = 0;
  palette[10] = 2;   // entry 3: 0 2 0, the darkest that is not black
  palette[14] = 40;  // entry 4: 0 0 40
  const PaletteFigures figures = FiguresOf(palette);
  EXPECT_EQ(figures.at_255, 2);
  EXPECT_EQ(figures.white, 1);
  EXPECT_EQ(figures.darkest, 3);
  EXPECT_DOUBLE_EQ(figures.mean_luma,
                   (0.299 * 255 + 255 + 0.587 * 2 + 0.114 * 40) / 256);
  Settings settings{1, 0, 1, 1, 1, 4, 1};
  PaletteBytes brighter = palette;
  brighter[14] = 255;
  const std::string text =
      FiguresText(settings, GameDrawing{}, palette, brighter);
  EXPECT_EQ(text.substr(text.find('\n') + 1),
            "Colours at 255 in some channel: 2 stock, 3 brightened\n"
            "Pure white colours: 1 stock, 1 brightened\n"
            "Darkest colour that is not pure black: colour 3 (0 2 0) stock, "
            "colour 3 (0 2 0) brightened\n"
            "Mean brightness: 1.3 stock, 1.4 brightened (+7.3%)\n");
}

// The title names the game and says each setting in the dialogue's words;
// for Quake 2 the engine and its renderer, what lumafix writes for it and
// what the renderer draws with of its own where lumafix writes nothing,
// and for the original what ../ref_gl.dll holds after the run.
TEST(PreviewTest, TheTitleInThePlayersWords) {
  const Quake2Engine kOriginal = testing::EngineNamed("original");
  const Quake2Engine kYamagi = testing::EngineNamed("yamagi");
  const Quake2Engine kQ2pro = testing::EngineNamed("q2pro");
  using State = LibraryIntensity::State;
  const struct {
    Settings settings;
    Quake2Engine engine;
    std::size_t renderer;
    LibraryIntensity library;
    const char* title;
  } cases[] = {
      {{1, 0, 1, 1.5, 0.95, 3, 1},
       kOriginal,
       0,
       {},
       "Quake 1 · intensity 1.5 · gamma .95 · allowsat 3 (some) · "
       "fullbrights brightened"},
      {{1, 7, 3, 2, 0.8, 1, 0},
       kYamagi,
       0,
       {},
       "Quake 1 · intensity 2 · gamma .8 · allowsat 1 (no) · fullbrights "
       "left alone"},
      {{2, 0, 2, 2, 0.8, 1, 0},
       kOriginal,
       0,
       {State::kLeftAlone, 1.5},
       "Quake 2 · original engine: vid_gamma .8, gl_modulate 2 in "
       "config.cfg, ref_gl.dll left alone at intensity 1.5 · intensity 2 · "
       "gamma .8 · allowsat 1 (no) · fullbrights left alone"},
      {{2, 2, 1.5, 1, 1, 2, 1},
       kOriginal,
       0,
       {State::kWritten, 2},
       "Quake 2 · original engine: vid_gamma 1, gl_modulate 1.5 in "
       "config.cfg, intensity 2 in ref_gl.dll · intensity 1 · gamma 1 · "
       "allowsat 2 (little) · fullbrights brightened"},
      {{2, 1.5, 0, 2, 0.8, 1, 1},
       kOriginal,
       0,
       {State::kMissing, 2},
       "Quake 2 · original engine: vid_gamma .8 in config.cfg, ref_gl.dll "
       "not found: intensity 2 as shipped · intensity 2 · gamma .8 · "
       "allowsat 1 (no) · fullbrights brightened"},
      {{2, 1.5, 0, 2, 0.8, 1, 1},
       kOriginal,
       0,
       {State::kUnknown, 2},
       "Quake 2 · original engine: vid_gamma .8 in config.cfg, ref_gl.dll "
       "unknown, left alone: intensity 2 as shipped · intensity 2 · gamma "
       ".8 · allowsat 1 (no) · fullbrights brightened"},
      {{2, 1.5, 2, 2, 0.8, 1, 1},
       kYamagi,
       0,
       {},
       "Quake 2 · Yamagi Quake II, GL3 renderer: vid_gamma 1.25, "
       "gl1_intensity 1.5, gl3_intensity 1.5, r_modulate 2 in autoexec.cfg; "
       "its own gl3_intensity_2D 1.5 on pictures · intensity 2 · gamma .8 · "
       "allowsat 1 (no) · fullbrights brightened"},
      {{2, 0, 0, 2, 0.8, 1, 1},
       kYamagi,
       0,
       {},
       "Quake 2 · Yamagi Quake II, GL3 renderer: vid_gamma 1.25 in "
       "autoexec.cfg; its own gl3_intensity 1.5 on walls, gl3_intensity_2D "
       "1.5 on pictures · intensity 2 · gamma .8 · allowsat 1 (no) · "
       "fullbrights brightened"},
      {{2, 0, 0, 2, 0.8, 1, 1},
       kYamagi,
       1,
       {},
       "Quake 2 · Yamagi Quake II, GL1 renderer: vid_gamma 1.25 in "
       "autoexec.cfg; its own gl1_intensity 2 on walls · intensity 2 · "
       "gamma .8 · allowsat 1 (no) · fullbrights brightened"},
      {{2, 1.5, 0, 2, 0.8, 1, 1},
       kYamagi,
       1,
       {},
       "Quake 2 · Yamagi Quake II, GL1 renderer: vid_gamma 1.25, "
       "gl1_intensity 1.5, gl3_intensity 1.5 in autoexec.cfg · intensity 2 "
       "· gamma .8 · allowsat 1 (no) · fullbrights brightened"},
      {{2, 1.5, 0, 2, 0.8, 1, 1},
       kYamagi,
       2,
       {},
       "Quake 2 · Yamagi Quake II, software renderer: vid_gamma 1.25, "
       "gl1_intensity 1.5, gl3_intensity 1.5 in autoexec.cfg; no intensity "
       "on walls · intensity 2 · gamma .8 · allowsat 1 (no) · fullbrights "
       "brightened"},
      {{2, 0, 0, 2, 0.8, 1, 1},
       kQ2pro,
       0,
       {},
       "Quake 2 · q2pro: vid_gamma .8 in autoexec.cfg; its own intensity 2 "
       "on walls, pictures without gamma · intensity 2 · gamma .8 · "
       "allowsat 1 (no) · fullbrights brightened"},
      {{2, 1.5, 2, 2, 0.8, 1, 1},
       kQ2pro,
       0,
       {},
       "Quake 2 · q2pro: vid_gamma .8, intensity 1.5, gl_modulate 2 in "
       "autoexec.cfg; pictures without gamma · intensity 2 · gamma .8 · "
       "allowsat 1 (no) · fullbrights brightened"},
      {{3, 0, 1, 1.7, 0.9, 4, 0},
       kOriginal,
       0,
       {},
       "Hexen 2 · intensity 1.7 · gamma .9 · allowsat 4 (allow) · "
       "fullbrights left alone"},
      // Any value other than 1 to 4 has no word; any fullbright but 0
      // brightens them.
      {{3, 0, 1, 1.7, 0.9, 2.5, -1},
       kOriginal,
       0,
       {},
       "Hexen 2 · intensity 1.7 · gamma .9 · allowsat 2.5 · fullbrights "
       "brightened"},
      {{1, 0, 1, -1, 1.25, 0, 5},
       kOriginal,
       0,
       {},
       "Quake 1 · intensity -1 · gamma 1.25 · allowsat 0 · fullbrights "
       "brightened"},
      {{1, 0, 1, 1.5, 0.95, 5, 1},
       kOriginal,
       0,
       {},
       "Quake 1 · intensity 1.5 · gamma .95 · allowsat 5 · fullbrights "
       "brightened"},
      // A number that names no game takes Hexen 2's palette, and its
      // fullbright 0 leaves every colour alone.
      {{4, 0, 1, 1.5, 0.95, 3, 0},
       kOriginal,
       0,
       {},
       "game 4 (Hexen 2's palette) · intensity 1.5 · gamma .95 · allowsat 3 "
       "(some) · every colour left alone"},
      {{2.5, 0, 1, 1.5, 0.95, 3, 1},
       kOriginal,
       0,
       {},
       "game 2.5 (Hexen 2's palette) · intensity 1.5 · gamma .95 · allowsat "
       "3 (some) · fullbrights brightened"},
  };
  for (const auto& c : cases) {
    GameDrawing drawing = DrawingOf(FactsOf(c.engine), c.library);
    drawing.renderer = &FactsOf(c.engine).drawing.renderers.at(c.renderer);
    EXPECT_EQ(TitleOf(c.settings, drawing), c.title) << c.title;
    PaletteBytes palette{};
    const std::string text = FiguresText(c.settings, drawing, palette, palette);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.title);
  }
}

// For Quake 2 the title names the engine the player runs, as lumafix takes
// it: the one --engine names (in either form), else the one the folder
// above tells, else the original; and the renderer --renderer names, else
// the engine's first. Each engine draws the game its own way; one engine
// draws it the same however it is told.
TEST(PreviewTest, TheEngineOfQuake2) {
  const std::string settings = "#q2,2,1.5,2,2,.8,1,1";
  const std::string original =
      "Quake 2 · original engine: vid_gamma .8, gl_modulate 2 in "
      "config.cfg, ref_gl.dll not found: intensity 2 as shipped · ";
  const std::string unknown =
      "Quake 2 · original engine: vid_gamma .8, gl_modulate 2 in "
      "config.cfg, ref_gl.dll unknown, left alone: intensity 2 as shipped · ";
  const std::string yamagi =
      "Quake 2 · Yamagi Quake II, GL3 renderer: vid_gamma 1.25, "
      "gl1_intensity 1.5, gl3_intensity 1.5, r_modulate 2 in autoexec.cfg; "
      "its own gl3_intensity_2D 1.5 on pictures · ";
  const std::string gl1 =
      "Quake 2 · Yamagi Quake II, GL1 renderer: vid_gamma 1.25, "
      "gl1_intensity 1.5, gl3_intensity 1.5, r_modulate 2 in autoexec.cfg · ";
  const std::string q2pro =
      "Quake 2 · q2pro: vid_gamma .8, intensity 1.5, gl_modulate 2 in "
      "autoexec.cfg; pictures without gamma · ";
  const struct {
    const char* beside;  // a file in the folder above, or none
    std::vector<std::string> arguments;
    std::string title;
  } cases[] = {
      {nullptr, {}, original},
      {"ref_gl3.so", {}, yamagi},
      {"q2pro", {}, q2pro},
      {"ref_gl.dll", {}, unknown},
      {"ref_gl3.so", {"--engine", "original"}, original},
      {nullptr, {"--engine", "yamagi"}, yamagi},
      {nullptr, {"--engine=yamagi", "--renderer", "gl3"}, yamagi},
      {nullptr, {"--engine=q2pro"}, q2pro},
      {"ref_gl3.so", {"--renderer=gl1"}, gl1},
      {nullptr, {"--renderer", "gl1", "--engine", "yamagi"}, gl1},
  };
  std::map<std::string, std::string> pictures;  // by the title
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directories("game/baseq2");
    if (c.beside != nullptr) WriteFile(std::string("game/") + c.beside, "");
    fs::current_path("game/baseq2");
    MakeGame(2);
    std::vector<std::string> arguments = {settings};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const PreviewRun run = Preview(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, c.title.size()), c.title)
        << run.out.substr(0, run.out.find('\n'));
    // The game's picture, stock and brightened, and its palettes.
    const Image image = Decode(ReadFile("lumafix-preview.png"));
    std::string pixels;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Rgb pixel = image.At(x, y);
        if (pixel == kBackground || pixel == kTextColour) continue;
        pixels += static_cast<char>(pixel.red);
      }
    }
    const std::string engine = c.title == unknown ? original : c.title;
    if (pictures.count(engine) == 0) pictures[engine] = pixels;
    EXPECT_TRUE(pixels == pictures[engine]) << c.title;
  }
  ASSERT_EQ(pictures.size(), 4u);
  for (const auto& [title, pixels] : pictures) {
    for (const auto& [other, others] : pictures) {
      if (title == other) continue;
      EXPECT_FALSE(pixels == others) << title << other;
    }
  }
  TempDir dir;
  MakeGame(2);
  const std::string usage = Preview({"--help"}).out;
  for (const auto& [arguments, line] :
       {std::pair{std::vector<std::string>{"--engine"},
                  "lumafix-preview: --engine needs a value"},
        {{"--engine", "yamagi2"},
         "lumafix-preview: --engine takes original, yamagi or q2pro"},
        {{"--engine=Yamagi"},
         "lumafix-preview: --engine takes original, yamagi or q2pro"},
        {{"--engine", "q2pro", "--engine=q2pro"},
         "lumafix-preview: --engine given twice"},
        {{"--renderer"}, "lumafix-preview: --renderer needs a value"},
        {{"--renderer", "gl2"},
         "lumafix-preview: --renderer takes gl3, gl1 or soft"},
        {{"--renderer=GL1"},
         "lumafix-preview: --renderer takes gl3, gl1 or soft"},
        {{"--renderer=gl1", "--renderer", "soft"},
         "lumafix-preview: --renderer given twice"},
        // For Yamagi's renderers alone.
        {{"--engine", "q2pro", "--renderer", "gl1"},
         "lumafix-preview: --renderer gl1 is for Yamagi Quake II, not q2pro"},
        {{"--renderer", "soft", "--engine=original", "--sheet"},
         "lumafix-preview: --renderer soft is for Yamagi Quake II, not the "
         "original Quake 2"},
        {{"#q1,1,0,1,1.5,.95,3,1", "--renderer", "gl3"},
         "lumafix-preview: --renderer is for Yamagi Quake II, a Quake 2 "
         "engine"}}) {
    const std::vector<std::string> with =
        arguments.front().starts_with("#") ? arguments : [&] {
          std::vector<std::string> all = {"#q2,2,1.5,2,2,.8,1,1"};
          all.insert(all.end(), arguments.begin(), arguments.end());
          return all;
        }();
    if (with.front().starts_with("#q1")) {
      WriteFile("LUMAFIX.DAT", lumafix::testing::SyntheticDataFile(
                                   {1, 0, 1, 1.5, 0.95, 3, 1}));
      WriteFile("pak0.pak", BuildPak({{"gfx/conback.lmp", Lmp()}}));
    }
    const auto before = ReadTree(dir.path());
    const PreviewRun run = Preview(with);
    EXPECT_EQ(run.exit_code, 2) << line;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_EQ(run.err, line + std::string("\n") + usage) << line;
    EXPECT_EQ(ReadTree(dir.path()), before) << line;
  }
  // A gamma Yamagi cannot take is refused, as lumafix refuses it.
  for (const char* gamma : {"0", "-1", "201"}) {
    const PreviewRun run = Preview(
        {"#q2,2,1.5,2,2," + std::string(gamma) + ",1,1", "--engine", "yamagi"});
    EXPECT_EQ(run.exit_code, 1) << gamma;
    EXPECT_EQ(run.err, "lumafix-preview: gamma " + std::string(gamma) +
                           " cannot be used with Yamagi Quake II: choose one "
                           "above 0 and at most 200\n")
        << gamma;
  }
}

// What a renderer's own variable that lumafix leaves alone does, and where
// the player sets it: in a script of their own where its name holds a word
// the filter drops lines for, else in autoexec.cfg, which keeps it.
TEST(PreviewTest, TheNotesSayWhereToSetWhatLumafixLeavesAlone) {
  const GameDrawing gl3 = DrawingOf(FactsOf(testing::EngineNamed("yamagi")));
  ASSERT_EQ(DrawingNotes(gl3).size(), 2u);
  EXPECT_EQ(DrawingNotes(gl3)[1],
            "gl3_intensity_2D makes the console and menus differ from the "
            "walls; lumafix leaves it alone. To set it, put set "
            "gl3_intensity_2D 1 in a script of your own that autoexec.cfg "
            "runs (exec my.cfg): lumafix drops each line with INTENSITY from "
            "config.cfg and autoexec.cfg.");
  const GameDrawing q2pro = DrawingOf(FactsOf(testing::EngineNamed("q2pro")));
  ASSERT_EQ(DrawingNotes(q2pro).size(), 2u);
  EXPECT_EQ(DrawingNotes(q2pro)[1],
            "gl_gamma_scale_pics 0, as it ships, keeps the gamma off the "
            "console and menus; lumafix leaves it alone. To give them the "
            "gamma, put set gl_gamma_scale_pics 1 in autoexec.cfg.");
}

// The darkest colour that is not pure black, before and after, and what a
// lifted black means.
TEST(PreviewTest, TheDarkestColourLine) {
  const auto line = [](const PaletteBytes& stock, const PaletteBytes& bright) {
    const std::string text =
        FiguresText({1, 0, 1, 1, 1, 1, 1}, GameDrawing{}, stock, bright);
    const std::size_t start = text.find("Darkest");
    return text.substr(start, text.find('\n', start) - start);
  };
  PaletteBytes stock{};
  SetEntry(stock, 1, {10, 10, 10});
  SetEntry(stock, 2, {0, 0, 1});
  PaletteBytes bright = stock;
  SetEntry(bright, 1, {20, 20, 20});
  EXPECT_EQ(line(stock, bright),
            "Darkest colour that is not pure black: colour 2 (0 0 1) stock, "
            "colour 2 (0 0 1) brightened");
  // Black lifted above every other colour: the darkest after was black.
  SetEntry(bright, 2, {30, 30, 30});
  SetEntry(bright, 0, {4, 4, 4});
  EXPECT_EQ(line(stock, bright),
            "Darkest colour that is not pure black: colour 2 (0 0 1) stock, "
            "colour 0 (4 4 4) brightened, which was pure black: the darks are "
            "made lighter");
  // Black lifted, but another colour darker still.
  SetEntry(bright, 2, {0, 0, 2});
  EXPECT_EQ(line(stock, bright),
            "Darkest colour that is not pure black: colour 2 (0 0 1) stock, "
            "colour 2 (0 0 2) brightened; pure black is lifted: the darks are "
            "made lighter");
  const PaletteBytes black{};
  SetEntry(bright, 0, {0, 0, 0});
  EXPECT_EQ(line(black, bright),
            "Darkest colour that is not pure black: none stock, colour 2 (0 0 "
            "2) brightened, which was pure black: the darks are made lighter");
}

TEST(PreviewTest, PicturesOfEachKind) {
  for (const auto& [bytes, kind] : {std::pair{Lmp(), PictureKind::kLmp},
                                    {Pcx(), PictureKind::kPcx},
                                    {Wal(), PictureKind::kWal}}) {
    // The kind is passed in, not guessed from the bytes, and the name serves for messages. Three
    // containers around the same rows must give the same indices.
    const Picture picture = DecodePicture(bytes, kind, "lump");
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(std::string(picture.indices.begin(), picture.indices.end()),
              Rows());
  }
  // A run of three going on into the next row of a two-pixel-wide PCX.
  std::string pcx(128, '\0');
  // A header for 2 by 2 pixels, with 1 as the last column and row and two bytes a row. The file
  // has no palette at its end, so the picture must decode without one.
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = 1;
  pcx[10] = 1;
  pcx[65] = 1;
  pcx[66] = 2;
  // 0xC3 is a run of three, of index 5, and 9 stands as a plain byte. The run fills the first row
  // and the first pixel of the second: 5 5, then 5 9. A decoder that ended runs at the row's end
  // would lose a pixel.
  pcx += "\xC3\x05\x09";
  const Picture runs = DecodePicture(pcx, PictureKind::kPcx, "runs");
  EXPECT_EQ(runs.indices, (std::vector<std::uint8_t>{5, 5, 5, 9}));
  // The kind comes from the ending of the name, in upper or lower case. A name with another ending
  // has no kind, and the program refuses to read it as a picture.
  EXPECT_EQ(KindOfLump("PICS/CONBACK.PCX"), PictureKind::kPcx);
  EXPECT_EQ(KindOfLump("gfx/palette.dat"), std::nullopt);
}

// A picture kept at most a side keeps the top left pixel of each block of
// its step, and tells the highest index and the count of all its pixels:
// here 89, at (11, 4), which no step above 1 keeps.
TEST(PreviewTest, PicturesKeptSmaller) {
  const struct Case {
    int side;
    int step;
  } cases[] = {{kWholePicture, 1},
               {13, 1},
               {12, 1},
               {11, 2},
               {6, 2},
               {5, 3},
               {4, 3},
               {1, 12}};
  for (const auto& [bytes, kind] : {std::pair{Lmp(), PictureKind::kLmp},
                                    {Pcx(), PictureKind::kPcx},
                                    {Wal(), PictureKind::kWal}}) {
    for (const Case& c : cases) {
      const KeptPicture kept = ReadKeptPicture(
          [&](std::uint64_t offset, std::size_t count) {
            EXPECT_LE(offset + count, bytes.size());
            return bytes.substr(static_cast<std::size_t>(offset), count);
          },
          bytes.size(), kind, c.side, "lump");
      EXPECT_EQ(KeepStep(kWidth, kHeight, c.side), c.step) << c.side;
      std::vector<std::uint8_t> expected;
      for (int y = 0; y < kHeight; y += c.step) {
        for (int x = 0; x < kWidth; x += c.step) {
          expected.push_back(static_cast<std::uint8_t>(IndexAt(x, y)));
        }
      }
      EXPECT_EQ(kept.picture.width, (kWidth + c.step - 1) / c.step) << c.side;
      EXPECT_EQ(kept.picture.height, (kHeight + c.step - 1) / c.step) << c.side;
      EXPECT_EQ(kept.picture.indices, expected) << c.side;
      EXPECT_EQ(kept.highest_index, 89) << c.side;
      EXPECT_EQ(kept.pixels, std::uint64_t{kWidth * kHeight}) << c.side;
    }
  }
  EXPECT_EQ(KeepStep(128, 128, 128), 1);
  EXPECT_EQ(KeepStep(129, 1, 128), 2);
  EXPECT_EQ(KeepStep(1, 129, 128), 2);
  EXPECT_EQ(KeepStep(256, 256, 128), 2);
  EXPECT_EQ(KeepStep(257, 64, 128), 3);
  EXPECT_EQ(KeepStep(4096, 4096, 128), 32);
  EXPECT_EQ(KeepStep(4096, 4096, kWholePicture), 1);
}

// A PCX's rows may be padded beyond its width: the padding is no pixel of
// the picture, and a run may go on through it into the next row.
TEST(PreviewTest, APcxPaddedBeyondItsWidth) {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = 2;   // three pixels wide
  pcx[10] = 1;  // two high
  pcx[65] = 1;
  pcx[66] = 4;  // four bytes a row
  pcx += "\xC5\x05\x02\x03\xC2\x09";
  EXPECT_EQ(DecodePicture(pcx, PictureKind::kPcx, "padded").indices,
            (std::vector<std::uint8_t>{5, 5, 5, 5, 2, 3}));
}

TEST(PreviewTest, AnEarlierPictureIsReplaced) {
  TempDir dir;
  MakeGame(1);
  // The eight bytes are the PNG signature, which is what lets the file be replaced; files without
  // it are refused and left alone in BadInputIsRefusedAndNothingWritten. The text after it is no
  // picture, so decoding the output proves that it was written anew.
  WriteFile("out.png", std::string("\x89PNG\r\n\x1a\n", 8) + "an older one");
  const PreviewRun run = Preview({"-o", "out.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The old file did not decode; the new one does.
  EXPECT_GT(Decode(ReadFile("out.png")).width, 0);
}

// A lump that declares gigabytes is read only as far as its picture needs.
TEST(PreviewTest, AHugeLumpIsReadOnlyAsFarAsItsPicture) {
  TempDir dir;
  MakeGame(1);
  // The archive's directory declares 2 GiB for the lump, with the 68 bytes of the real picture at
  // its start. The header's 12 by 5 says how much is needed, so the declared length must not
  // decide how much is read.
  lumafix::testing::WriteSparseArchive("pak0.pak", "gfx/conback.lmp",
                                       0x80000000u, Lmp());
  const PreviewRun run = Preview({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Picture: gfx/conback.lmp from pak0.pak, 12x5\n"),
            std::string::npos)
      << run.out;
}

// The picture the engines would show: from the highest archive that holds
// it, else from a loose file below the game's directory; a lump named with
// Windows's "\" is the lump of that name with "/".
TEST(PreviewTest, FindsThePictureWhereTheEnginesDo) {
  // Built with JoinPath because the program prints a loose file's path with the platform's
  // separator, while a lump's name keeps its "/".
  const std::string loose = JoinPath("gfx", "conback.lmp");
  // Replaces MakeGame's archive by one with another lump, so that the search has to go on to the
  // loose file.
  const auto without_conback = [] {
    WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", PlainLmp(2, 2)}}));
  };
  const auto loose_file = [](const std::string& bytes) {
    fs::create_directories("gfx");
    WriteFile("gfx/conback.lmp", bytes);
  };
  const struct {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {"the archive's", [] {}, {}, "from pak0.pak, 12x5"},
      {"the archive's, named with \\",
       [] {},
       {"--picture", "gfx\\conback.lmp"},
       "from pak0.pak, 12x5"},
      {"the higher archive's",
       [] {
         // The other source holds a 3 by 2 picture, so the size in the printed line tells which
         // one was read, not just which one was named.
         WriteFile("pak1.pak", BuildPak({{"gfx/conback.lmp", PlainLmp(3, 2)}}));
       },
       {},
       "from pak1.pak, 3x2"},
      {"the archive's before a loose file's",
       [&] { loose_file(PlainLmp(3, 2)); },
       {},
       "from pak0.pak, 12x5"},
      {"a loose file the archives do not hold",
       [&] {
         without_conback();
         loose_file(PlainLmp(3, 2));
       },
       {},
       "from the loose file " + loose + ", 3x2"},
      {"a loose file named with \\",
       [&] {
         without_conback();
         loose_file(PlainLmp(3, 2));
       },
       {"--picture", "gfx\\conback.lmp"},
       "from the loose file " + loose + ", 3x2"},
      {"a loose file that declares gigabytes, read as far as its picture",
       [&] {
         without_conback();
         loose_file(Lmp());
         // Growing the file behind its 68 bytes does for a loose file what the sparse archive does
         // for a lump: its length says 2 GiB, its header 12 by 5.
         fs::resize_file("gfx/conback.lmp", 0x80000000u);
       },
       {},
       "from the loose file " + loose + ", 12x5"},
      {"neither",
       without_conback,
       {},
       "is neither in the game's archives nor in this folder; the palettes "
       "and the plot are drawn alone"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeGame(1);
    // The case's changes come after MakeGame, as several of them overwrite the archive it wrote.
    c.setup();
    const PreviewRun run = Preview(c.arguments);
    // All the cases end well, the one without any picture too: a missing default picture is told
    // in the picture's line and the rest is still drawn.
    EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    const std::size_t at = run.out.find("Picture: ");
    ASSERT_NE(at, std::string::npos) << c.what;
    EXPECT_EQ(run.out.substr(at, run.out.find('\n', at) - at),
              "Picture: gfx/conback.lmp " + c.line)
        << c.what;
  }
}

// A picture past the caps is refused as too large, whether a lump or a
// loose file; one of exactly the largest size is drawn.
TEST(PreviewTest, PicturesPastTheCapAreTooLarge) {
  const std::string loose = JoinPath("gfx", "conback.lmp");
  const auto lump = [](const std::string& name, std::uint32_t width,
                       std::uint32_t height) {
    return [=] {
      lumafix::testing::WriteSparseArchive("pak0.pak", name, 8 + width * height,
                                           U32Bytes(width) + U32Bytes(height));
    };
  };
  const struct {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> arguments;
    int exit_code;
    std::string line;  // the error, or the picture line
  } cases[] = {
      {"8000x8000",
       lump("gfx/conback.lmp", 8000, 8000),
       {},
       1,
       "gfx/conback.lmp in pak0.pak: too large (8000x8000; at most 4096 "
       "pixels a side)"},
      {"4097 wide",
       lump("gfx/conback.lmp", 4097, 1),
       {},
       1,
       "gfx/conback.lmp in pak0.pak: too large (4097x1; at most 4096 pixels "
       "a side)"},
      {"4097 high",
       lump("gfx/conback.lmp", 1, 4097),
       {},
       1,
       "gfx/conback.lmp in pak0.pak: too large (1x4097; at most 4096 pixels "
       "a side)"},
      {"4096x4096",
       lump("gfx/conback.lmp", 4096, 4096),
       {},
       0,
       "Picture: gfx/conback.lmp from pak0.pak, 4096x4096"},
      // Its rows take 16 MiB, the most a picture's may.
      {"a PCX of 4096x4096, 4096 bytes a line",
       [] {
         std::string pcx = Pcx();
         pcx.resize(128);
         pcx[8] = '\xFF';  // xmax 4095
         pcx[9] = '\x0F';
         pcx[10] = '\xFF';  // ymax 4095
         pcx[11] = '\x0F';
         pcx[66] = '\x00';  // 4096 bytes a line
         pcx[67] = '\x10';
         // Each line 65 runs of 63 of one index, and one more of it.
         std::string line;
         for (int run = 0; run < 65; ++run) line += "\xFF\x07";
         line += "\x07";
         for (int y = 0; y < 4096; ++y) pcx += line;
         WriteFile("pak0.pak", BuildPak({{"pics/title.pcx", pcx}}));
       },
       {"--picture", "pics/title.pcx"},
       0,
       "Picture: pics/title.pcx from pak0.pak, 4096x4096"},
      {"a .wal texture 5000 wide",
       [] {
         std::string wal(100, '\0');
         wal.replace(32, 12, U32Bytes(5000) + U32Bytes(2) + U32Bytes(100));
         lumafix::testing::WriteSparseArchive("pak0.pak", "textures/big.wal",
                                              100 + 10000, wal);
       },
       {"--picture", "textures/big.wal"},
       1,
       "textures/big.wal in pak0.pak: too large (5000x2; at most 4096 pixels "
       "a side)"},
      {"a PCX 5000 wide",
       [] {
         std::string pcx = Pcx();
         pcx[8] = static_cast<char>(4999 & 0xFF);
         pcx[9] = static_cast<char>(4999 >> 8);
         pcx[66] = static_cast<char>(5000 & 0xFF);
         pcx[67] = static_cast<char>(5000 >> 8);
         WriteFile("pak0.pak", BuildPak({{"pics/title.pcx", pcx}}));
       },
       {"--picture", "pics/title.pcx"},
       1,
       "pics/title.pcx in pak0.pak: too large (5000x5; at most 4096 pixels "
       "a side)"},
      {"a loose file of 8000x8000",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", PlainLmp(2, 2)}}));
         fs::create_directories("gfx");
         WriteFile("gfx/conback.lmp", U32Bytes(8000) + U32Bytes(8000));
         fs::resize_file("gfx/conback.lmp", 8 + 8000 * 8000);
       },
       {},
       1,
       loose + ": too large (8000x8000; at most 4096 pixels a side)"},
      // A header past the caps whose rows are not there is no picture.
      {"an 8000x8000 header alone",
       [] {
         WriteFile(
             "pak0.pak",
             BuildPak({{"gfx/conback.lmp", U32Bytes(8000) + U32Bytes(8000)}}));
       },
       {},
       1,
       "gfx/conback.lmp in pak0.pak: not an .lmp picture"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeGame(1);
    c.setup();
    const PreviewRun run = Preview(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << ": " << run.err;
    if (c.exit_code == 1) {
      EXPECT_EQ(run.err, "lumafix-preview: " + c.line + "\n") << c.what;
      EXPECT_FALSE(fs::exists("lumafix-preview.png")) << c.what;
    } else {
      EXPECT_NE(run.out.find(c.line + "\n"), std::string::npos) << run.out;
      EXPECT_TRUE(fs::exists("lumafix-preview.png")) << c.what;
    }
  }
}

// A swatch is framed when its entry reaches 255 in a channel it had not
// reached: counted pixel by pixel, a framed swatch's one-pixel frame and
// the rest, and an unframed one all its colour, in both grids.
TEST(PreviewTest, OnlyANewlyReached255IsFramed) {
  PaletteBytes stock{};
  PaletteBytes bright{};
  SetEntry(stock, 1, {200, 0, 0});
  SetEntry(bright, 1, {255, 0, 0});  // red reaches 255: framed
  SetEntry(stock, 2, {255, 0, 0});
  SetEntry(bright, 2, {255, 0, 0});  // at 255 before: not framed
  SetEntry(stock, 3, {255, 10, 10});
  SetEntry(bright, 3, {255, 255, 10});  // green reaches 255: framed
  SetEntry(stock, 4, {100, 100, 100});
  SetEntry(bright, 4, {254, 254, 254});  // short of 255: not framed
  const PreviewText text = SampleText();
  const Canvas canvas =
      DrawPreview(nullptr, WorldTextures{},
                  PalettesFor(stock, bright, Settings{1, 0, 1, 1.5, 0.95, 3, 1},
                              GameDrawing{}),
                  text);
  const PreviewLayout layout = LayoutFor(nullptr, WorldTextures{}, text);
  constexpr int kSwatch = PreviewLayout::kSwatch;
  const auto count = [&](int grid_x, int grid_y, int index, Rgb colour) {
    int pixels = 0;
    const int left = grid_x + (index % 16) * kSwatch;
    const int top = grid_y + (index / 16) * kSwatch;
    for (int y = top; y < top + kSwatch; ++y) {
      for (int x = left; x < left + kSwatch; ++x) {
        pixels += canvas.At(x, y) == colour ? 1 : 0;
      }
    }
    return pixels;
  };
  const struct {
    int index;
    bool framed;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    const Rgb before = EntryOf(stock, c.index);
    const Rgb after = EntryOf(bright, c.index);
    EXPECT_EQ(count(layout.stock_grid_x, layout.stock_grid_y, c.index, before),
              256)
        << c.index;
    EXPECT_EQ(count(layout.bright_grid_x, layout.bright_grid_y, c.index, after),
              c.framed ? 14 * 14 : 256)
        << c.index;
    EXPECT_EQ(count(layout.bright_grid_x, layout.bright_grid_y, c.index,
                    FrameFor(after)),
              c.framed ? 4 * 15 : 0)
        << c.index;
  }
}

// A PCX of `picture`, each pixel a run of one.
std::string PcxOf(const Picture& picture) {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = 8;
  pcx.replace(8, 2, U32Bytes(static_cast<std::uint32_t>(picture.width - 1)), 0,
              2);
  pcx.replace(10, 2, U32Bytes(static_cast<std::uint32_t>(picture.height - 1)),
              0, 2);
  pcx[65] = 1;
  pcx.replace(66, 2, U32Bytes(static_cast<std::uint32_t>(picture.width)), 0, 2);
  for (const std::uint8_t index : picture.indices) {
    pcx.push_back('\xC1');
    pcx.push_back(static_cast<char>(index));
  }
  return pcx + '\x0C' + std::string(768, '\0');
}

// Over the demo's archives, one that holds a console background of
// `width` by `height` and twelve wall textures of 64 and 128 pixels, as the
// game keeps them.
void AddPictureAndTwelveWalls(demo::DemoGame game, int width, int height) {
  const double number = game == demo::DemoGame::kQuake1   ? 1
                        : game == demo::DemoGame::kQuake2 ? 2
                                                          : 3;
  const Picture conback = PatternPicture(width, height);
  const std::string lump = DefaultPicture(number);
  Lumps lumps = {{lump, number == 2
                            ? PcxOf(conback)
                            : U32Bytes(static_cast<std::uint32_t>(width)) +
                                  U32Bytes(static_cast<std::uint32_t>(height)) +
                                  std::string(conback.indices.begin(),
                                              conback.indices.end())}};
  std::vector<std::pair<std::string, Picture>> walls;
  for (int i = 0; i < 12; ++i) {
    const int side = i % 2 == 0 ? 64 : 128;
    walls.push_back(
        {"wall" + std::to_string(i), PatternPicture(side, side, i)});
  }
  if (number == 2) {
    for (const auto& [name, picture] : walls) {
      lumps.push_back({"textures/e1u1/" + name + ".wal",
                       WalBytes("e1u1/" + name, picture)});
    }
  } else {
    lumps.push_back(
        {number == 1 ? "maps/start.bsp" : "maps/demo1.bsp", BuildMap(walls)});
  }
  WriteFile(number == 2 ? "pak1.pak" : "pak2.pak", BuildPak(lumps));
}

// Palette index 255 in a Quake 2 picture is left undrawn by every engine:
// the preview draws it as its background, stock and brightened. Quake 1
// draws its console background whole, entry 255 too.
TEST(PreviewTest, PaletteIndex255OfAQuake2PictureIsTheBackground) {
  for (const double game : {1.0, 2.0}) {
    TempDir dir;
    fs::create_directories("game/baseq2");
    fs::current_path("game/baseq2");
    MakeGame(game);
    // A 16x16 picture of every index, 255 at its bottom right.
    const Picture picture = PatternPicture(16, 16);
    const std::string lump = DefaultPicture(game);
    WriteFile(
        "pak1.pak",
        BuildPak({{lump, game == 2 ? PcxOf(picture)
                                   : U32Bytes(16) + U32Bytes(16) +
                                         std::string(picture.indices.begin(),
                                                     picture.indices.end())}}));
    const PreviewRun run =
        Preview({game == 2 ? "#q2,2,0,2,2,.8,1,1" : "#q1,1,0,1,2,.8,1,1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string printed = run.out.substr(0, run.out.rfind("Wrote "));
    const PreviewLayout layout =
        LayoutFor(&picture, WorldTextures{},
                  TextOfPrinted(printed, game == 2 ? OriginalWithoutLibrary()
                                                   : GameDrawing{}));
    const Image image = Decode(ReadFile("lumafix-preview.png"));
    ASSERT_EQ(image.width, layout.width) << game;
    const int scale = layout.picture_scale.up;
    ASSERT_EQ(layout.picture_scale.down, 1);
    int background = 0;
    for (const int x : {layout.stock_picture_x, layout.bright_picture_x}) {
      for (int y = 0; y < 16 * scale; ++y) {
        for (int dx = 0; dx < 16 * scale; ++dx) {
          const int index = (dx / scale) + 16 * (y / scale);
          const bool is_background =
              image.At(x + dx, layout.picture_y + y) == kBackground;
          if (index == 255) {
            EXPECT_EQ(is_background, game == 2) << game;
          }
          background += is_background;
        }
      }
    }
    // In Quake 2, entry 255's squares and nothing else.
    EXPECT_EQ(background, game == 2 ? 2 * scale * scale : 0) << game;
  }
}

// The demo's preview and contact sheet of each game fit the room of
// 1800x1000 at their own size, for each Quake 2 engine and renderer: with
// the demo's 320x200 picture (drawn as it is) and textures, and with a
// 640x480 console background and twelve walls over them.
TEST(PreviewTest, TheDemosFitTheRoom) {
  const struct {
    demo::DemoGame game;
    const char* folder;
    const char* settings;
    const char* textures;
    // Of the preview of the demo and of its contact sheet; 0 for sizes
    // that differ by the engine.
    int width, height;
    int sheet_width, sheet_height;
  } cases[] = {
      {demo::DemoGame::kQuake1, "id1", "#demo q1 presets,1,0,1,1.5,.95,3,1",
       "Textures: maps/start.bsp from pak0.pak, 6 shown", 1784, 740, 1800, 778},
      {demo::DemoGame::kQuake2, "baseq2", "#demo q2 presets,2,0,2,2,.8,1,1",
       "Textures: textures/e1u1/, 5 shown", 0, 0, 0, 0},
      {demo::DemoGame::kHexen2, "data1", "#demo h2 presets,3,0,1,1.5,.95,3,1",
       "Textures: maps/demo1.bsp from pak0.pak, 6 shown", 1784, 740, 1800, 800},
  };
  const std::vector<std::vector<std::string>> engines = {
      {"--engine", "original"},
      {"--engine", "yamagi"},
      {"--engine", "yamagi", "--renderer", "gl1"},
      {"--engine", "yamagi", "--renderer", "soft"},
      {"--engine", "q2pro"}};
  for (const auto& c : cases) {
    const bool quake2 = c.game == demo::DemoGame::kQuake2;
    for (const std::vector<std::string>& engine :
         quake2 ? engines : std::vector<std::vector<std::string>>{{}}) {
      for (const bool larger : {false, true}) {
        TempDir dir;
        const std::string game = dir.path() + "/game/" + c.folder;
        fs::create_directories(game);
        fs::current_path(game);
        ASSERT_TRUE(demo::WriteDemoGame(".", c.game));
        const auto mkdat = lumafix::testing::RunInProcess(mkdat::RunMkdat, {});
        ASSERT_EQ(mkdat.exit_code, 0) << mkdat.err;
        if (larger) AddPictureAndTwelveWalls(c.game, 640, 480);
        std::string what = std::string(c.folder) + (larger ? " 640x480" : "");
        for (const std::string& word : engine) what += " " + word;
        std::vector<std::string> arguments = {c.settings, "-o",
                                              "../preview.png"};
        arguments.insert(arguments.end(), engine.begin(), engine.end());
        const PreviewRun run = Preview(arguments);
        ASSERT_EQ(run.exit_code, 0) << what << ": " << run.err;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_NE(run.out.find(larger ? ", 640x480\n" : ", 320x200\n"),
                  std::string::npos)
            << run.out;
        if (!larger) {
          EXPECT_NE(run.out.find("\n" + std::string(c.textures) + "\n"),
                    std::string::npos)
              << run.out;
        } else {
          EXPECT_NE(run.out.find(", 12 shown\n"), std::string::npos) << run.out;
        }
        arguments[2] = "../sheet.png";
        arguments.insert(arguments.begin(), "--sheet");
        const PreviewRun sheet = Preview(arguments);
        ASSERT_EQ(sheet.exit_code, 0) << what << ": " << sheet.err;
        EXPECT_EQ(sheet.err, "") << what;
        for (const auto& [png, width, height] :
             {std::tuple{"../preview.png", c.width, c.height},
              std::tuple{"../sheet.png", c.sheet_width, c.sheet_height}}) {
          const Image image = Decode(ReadFile(png));
          if (!larger && height != 0) {
            EXPECT_EQ(image.width, width) << what << " " << png;
            EXPECT_EQ(image.height, height) << what << " " << png;
          }
          EXPECT_LE(image.width, 1800) << what << " " << png;
          EXPECT_LE(image.height, 1000) << what << " " << png;
        }
      }
    }
  }
}

TEST(PreviewTest, BadInputIsRefusedAndNothingWritten) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> arguments;
    int exit_code;
    std::string error;
  } cases[] = {
      {"no data file",
       [] { fs::remove("LUMAFIX.DAT"); },
       {},
       1,
       "no LUMAFIX.DAT in this directory: build it from your game with "
       "lumafix-mkdat"},
      {"a data file without the game",
       [] {
         std::string data = ReadFile("LUMAFIX.DAT");
         data.replace(static_cast<std::size_t>(kQuake2TemplatePos) - 1,
                      static_cast<std::size_t>(kQuake2TemplateSize),
                      static_cast<std::size_t>(kQuake2TemplateSize), '\0');
         WriteFile("LUMAFIX.DAT", data);
       },
       {"#x,2,0,1,1,1,1,1"},
       1,
       "this folder holds Quake 1: choose game 1, or build Quake 2 data with "
       "lumafix-mkdat --quake2 <its BASEQ2 folder>\nlumafix-preview: "
       "LUMAFIX.DAT holds no Quake 2 data"},
      {"a game lumafix does not know",
       [] {},
       {"#x,11,0,1,1.5,.95,3,1"},
       1,
       "Game 11 is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)"},
      {"a data file cut short",
       [] {
         const std::string data = ReadFile("LUMAFIX.DAT");
         WriteFile("LUMAFIX.DAT", data.substr(0, data.size() - 1));
       },
       {},
       1,
       "LUMAFIX.DAT is damaged: build it again with lumafix-mkdat"},
      {"settings that stop lumafix",
       [] {},
       {"#x,1,0,1,0,.95,3,1"},
       1,
       "these settings stop lumafix with \"Division by zero\": intensity 0 "
       "cannot be used: choose one above 0"},
      {"a missing INI file", [] {}, {"q9.ini"}, 1, "q9.ini not found"},
      {"too few settings",
       [] {},
       {"#x,1,0"},
       1,
       "the settings: Input past end of file (a caption and seven numbers)"},
      {"a truncated lump",
       [] {
         WriteFile("pak0.pak",
                   BuildPak({{"gfx/conback.lmp", Lmp().substr(0, 30)}}));
       },
       {},
       1,
       "gfx/conback.lmp in pak0.pak: truncated (12x5 needs 60 bytes of "
       "picture, 22 are there)"},
      {"not a picture of its kind",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/conback.lmp",
                                          "\xFF\xFF\xFF\xFF"
                                          "junkjunk"}}));
       },
       {},
       1,
       "gfx/conback.lmp in pak0.pak: not an .lmp picture"},
      {"a PCX of another depth",
       [] {
         WriteFile("pak0.pak", BuildPak({{"pics/title.pcx", Pcx(4)}}));
       },
       {"--picture", "pics/title.pcx"},
       1,
       "pics/title.pcx in pak0.pak: not an 8-bit PCX (4 bits in 1 planes)"},
      {"not a picture at all",
       [] {},
       {"--picture", "maps/e1m1.bsp"},
       1,
       "maps/e1m1.bsp: not a picture lumafix-preview reads (.lmp, .pcx or "
       ".wal)"},
      {"an output that is a directory",
       [] { fs::create_directory("out"); },
       {"-o", "out"},
       1,
       "out: not a PNG picture, left alone"},
      {"an archive as the output",
       [] {},
       {"-o", "pak0.pak"},
       1,
       "pak0.pak: not a PNG picture, left alone"},
      {"the data file as the output",
       [] {},
       {"-o", "LUMAFIX.DAT"},
       1,
       "LUMAFIX.DAT: not a PNG picture, left alone"},
      {"a file of the default output's name that is no picture",
       [] { WriteFile("lumafix-preview.png", "\x89PNG notes"); },
       {},
       1,
       "lumafix-preview.png: not a PNG picture, left alone"},
#ifndef _WIN32  // making a link takes a privilege there
      {"a link to a picture as the output",
       [] {
         WriteFile("real.png", std::string("\x89PNG\r\n\x1a\n", 8));
         fs::create_symlink("real.png", "link.png");
       },
       {"-o", "link.png"},
       1,
       "link.png: not a PNG picture, left alone"},
#endif
      {"a PCX whose rows take more than 16 MiB",
       [] {
         std::string pcx = Pcx();
         pcx[8] = '\xFF';  // xmax 4095
         pcx[9] = '\x0F';
         pcx[10] = '\xFF';  // ymax 4095
         pcx[11] = '\x0F';
         pcx[66] = '\xFF';  // 65535 bytes a line
         pcx[67] = '\xFF';
         WriteFile("pak0.pak", BuildPak({{"pics/title.pcx", pcx}}));
       },
       {"--picture", "pics/title.pcx"},
       1,
       "pics/title.pcx in pak0.pak: too large (4096x4096 taking 268431360 "
       "bytes; at most 16777216)"},
      // Where the archives do not hold the picture, what stands in the
      // loose file's place is read only when it is a regular file.
      {"a directory in the loose file's place",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", Lmp()}}));
         fs::create_directories("gfx/conback.lmp");
       },
       {},
       1,
       JoinPath("gfx", "conback.lmp") +
           ": not a regular file, which is not read as a picture"},
#ifndef _WIN32  // making a link takes a privilege there; there are no FIFOs
      {"a link in the loose file's place",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", Lmp()}}));
         fs::create_directories("gfx");
         WriteFile("real.lmp", Lmp());
         fs::create_symlink("../real.lmp", "gfx/conback.lmp");
       },
       {},
       1,
       "gfx/conback.lmp: a link, which is not read as a picture"},
      {"a FIFO in the loose file's place",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", Lmp()}}));
         fs::create_directories("gfx");
         ASSERT_EQ(::mkfifo("gfx/conback.lmp", 0644), 0);
       },
       {},
       1,
       "gfx/conback.lmp: not a regular file, which is not read as a picture"},
#endif
      {"a truncated loose file",
       [] {
         WriteFile("pak0.pak", BuildPak({{"gfx/other.lmp", Lmp()}}));
         fs::create_directories("gfx");
         WriteFile("gfx/conback.lmp", Lmp().substr(0, 30));
       },
       {},
       1,
       JoinPath("gfx", "conback.lmp") +
           ": truncated (12x5 needs 60 bytes of picture, 22 are there)"},
      {"an output that cannot be written",
       [] {},
       {"-o", "nodir/out.png"},
       1,
       ""},
      {"an unknown option", [] {}, {"--bogus"}, 2, ""},
      {"-o without its file", [] {}, {"-o"}, 2, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeGame(1);
    c.setup();
    const auto before = ReadTree(dir.path());
    const PreviewRun run = Preview(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << ": " << run.err;
    if (!c.error.empty()) {
      EXPECT_EQ(run.err, "lumafix-preview: " + c.error + "\n") << c.what;
    } else if (c.exit_code == 1) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1)
          << c.what << ": " << run.err;
    }
    EXPECT_EQ(ReadTree(dir.path()), before) << c.what;
  }
  EXPECT_EQ(Preview({"--version"}).out,
            "lumafix-preview " LUMAFIX_VERSION "\n");
  EXPECT_EQ(Preview({"--help"}).out.rfind("usage: lumafix-preview ", 0), 0u);
}

}  // namespace
}  // namespace lumafix::preview
