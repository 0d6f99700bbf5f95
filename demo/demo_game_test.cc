#include "demo/demo_game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mkdat/mkdat.h"
#include "palette/pak_archive.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunLumafix;
using testing::TempDir;
using testing::WithoutCr;
using Names = std::vector<std::string>;

testing::RunResult DemoGame(const std::string& directory,
                            const std::vector<std::string>& arguments) {
  testing::RunOptions options;
  options.program = LUMAFIX_DEMO_GAME_BINARY;
  return RunLumafix(directory, arguments, "", options);
}

const char kUsage[] =
    "usage: lumafix-demo-game DIR [quake2|hexen2]\n"
    "Writes a small synthetic game data directory into DIR (made when\n"
    "missing), for trying lumafix without game data: Quake 1 unless a game\n"
    "is named. Quake 1 and Hexen 2 get pak0.pak and pak1.pak, Quake 2\n"
    "pak0.pak, config.cfg and autoexec.cfg. A DIR that holds any of them\n"
    "already (a game of yours) is left alone.\n";

// The program answers --help, makes the folders it is given, says what it
// wrote, and never writes over a game's files.
TEST(DemoGameTest, TheProgramMakesItsFolderAndSaysWhatItMade) {
  TempDir dir;
  const auto help = DemoGame(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(WithoutCr(help.output), kUsage);
  const auto version = DemoGame(dir.path(), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(WithoutCr(version.output),
            "lumafix-demo-game " LUMAFIX_VERSION "\n");
  EXPECT_FALSE(fs::exists("--version"));
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } wrong_lines[] = {
      {{"game", "doom"}, "unknown game doom"},
      {{}, "name a folder"},
      {{"game", "quake2", "more"}, "too many arguments"},
  };
  for (const auto& wrong_line : wrong_lines) {
    const auto wrong = DemoGame(dir.path(), wrong_line.arguments);
    EXPECT_EQ(wrong.exit_code, 2) << wrong_line.error;
    EXPECT_EQ(WithoutCr(wrong.error), std::string("lumafix-demo-game: ") +
                                          wrong_line.error + "\n" + kUsage);
    EXPECT_EQ(wrong.output, "") << wrong_line.error;
  }

  struct Case {
    std::vector<std::string> arguments;
    const char* said;
    Names files;
  } cases[] = {
      {{"quake/id1"},
       "lumafix-demo-game: wrote a synthetic Quake 1 game into quake/id1: "
       "pak0.pak pak1.pak\n",
       {"pak0.pak", "pak1.pak"}},
      {{"q2/new/baseq2", "quake2"},
       "lumafix-demo-game: wrote a synthetic Quake 2 game into "
       "q2/new/baseq2: pak0.pak config.cfg autoexec.cfg\n",
       {"autoexec.cfg", "config.cfg", "pak0.pak"}},
      {{"data1", "hexen2"},
       "lumafix-demo-game: wrote a synthetic Hexen 2 game into data1: "
       "pak0.pak pak1.pak\n",
       {"pak0.pak", "pak1.pak"}},
  };
  for (const Case& c : cases) {
    const std::string folder = c.arguments.front();
    const auto made = DemoGame(dir.path(), c.arguments);
    EXPECT_EQ(made.exit_code, 0) << folder << made.error;
    EXPECT_EQ(WithoutCr(made.output), c.said);
    EXPECT_EQ(testing::ListDirectory(folder), c.files) << folder;
    // Again into the same folder: its files are left as they are.
    testing::WriteFile(folder + "/pak0.pak", "the player's own");
    const auto again = DemoGame(dir.path(), c.arguments);
    EXPECT_EQ(again.exit_code, 1) << folder;
    EXPECT_EQ(WithoutCr(again.error),
              "lumafix-demo-game: " + folder +
                  " holds pak0.pak already: name a new or empty folder\n");
    EXPECT_EQ(ReadFile(folder + "/pak0.pak"), "the player's own");
  }
}

// The lump `name` of the archive at `path`, whole.
std::string Lump(const std::string& path, const std::string& name) {
  const PakEntry entry = FindLump(path, name);
  return ReadLumpBytes(path, entry, entry.length);
}

int U16At(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The index the console background of Quake 1 and Quake 2 holds at (x, y).
int SwatchIndexAt(int x, int y) {
  const int index =
      y / demo::kDemoSwatchHeight * 16 + x / demo::kDemoSwatchWidth;
  return y < 16 * demo::kDemoSwatchHeight && index < 255 ? index : 0;
}

// The Quake 1 engines' check table, as the facts of the engines give it.
constexpr char kPopTable[] =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 66 00 00 00 00 00 00 00 66 00 00 00 "
    "00 00 00 66 00 00 00 00 00 00 00 00 00 67 00 00 "
    "00 00 66 65 00 00 00 00 00 00 00 00 00 65 66 00 "
    "00 63 65 61 00 00 00 00 00 00 00 00 00 61 65 63 "
    "00 64 65 61 00 00 00 00 00 00 00 00 00 61 65 64 "
    "00 64 65 64 00 00 64 69 69 69 64 00 00 64 65 64 "
    "00 63 65 68 62 00 00 64 68 64 00 00 62 68 65 63 "
    "00 00 65 67 69 63 00 64 67 64 00 63 69 67 65 00 "
    "00 00 62 66 67 69 6a 68 67 68 6a 69 67 66 62 00 "
    "00 00 00 62 65 66 66 66 66 66 66 66 65 62 00 00 "
    "00 00 00 00 00 62 63 64 66 64 63 62 00 00 00 00 "
    "00 00 00 00 00 00 00 62 66 62 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 61 66 61 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 65 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 64 00 00 00 00 00 00 00";

std::string FromHex(const std::string& text) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < text.size(); at += 3) {
    bytes.push_back(
        static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// What the Quake 1 engines check before they start: the check table byte
// for byte, the palette, the light table of 64 rows and its fullbright
// count, gfx.wad's console font, a 320x200 console background of the
// palette's swatches, and quake.rc, which runs the command line.
TEST(DemoGameTest, TheQuake1GameHoldsWhatTheEnginesNeed) {
  TempDir dir;
  ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake1));
  Names lumps;
  for (const PakEntry& entry : ReadPakDirectory("pak0.pak")) {
    lumps.push_back(entry.name);
  }
  EXPECT_EQ(lumps, (Names{"gfx/palette.lmp", "gfx/colormap.lmp", "gfx/pop.lmp",
                          "gfx/conback.lmp", "gfx.wad", "quake.rc",
                          "maps/start.bsp"}));
  EXPECT_EQ(Lump("pak0.pak", "gfx/pop.lmp"), FromHex(kPopTable));
  EXPECT_EQ(Lump("pak0.pak", "gfx/palette.lmp").size(), 768u);

  const std::string colormap = Lump("pak0.pak", "gfx/colormap.lmp");
  ASSERT_EQ(colormap.size(), 256u * 64 + 1);
  EXPECT_EQ(colormap.back(), 32);  // the fullbright colours, 224 to 255
  for (int index = 0; index < 256; ++index) {
    // Light level 32 is the colour itself, and a fullbright one is never
    // lit.
    EXPECT_EQ(static_cast<unsigned char>(colormap[32 * 256 + index]), index);
    if (index >= 224) {
      EXPECT_EQ(static_cast<unsigned char>(colormap[index]), index);
      EXPECT_EQ(static_cast<unsigned char>(colormap[63 * 256 + index]), index);
    }
  }

  const std::string wad = Lump("pak0.pak", "gfx.wad");
  ASSERT_EQ(wad.size(), 12u + 16384 + 32);
  EXPECT_EQ(wad.substr(0, 4), "WAD2");
  EXPECT_EQ(ReadU32(wad, 4), 1u);
  EXPECT_EQ(ReadU32(wad, 8), 12u + 16384);
  const std::string entry = wad.substr(12 + 16384);
  EXPECT_EQ(ReadU32(entry, 0), 12u);
  EXPECT_EQ(ReadU32(entry, 4), 16384u);
  EXPECT_EQ(ReadU32(entry, 8), 16384u);
  EXPECT_EQ(entry.substr(12, 4), std::string("D\0\0\0", 4));
  EXPECT_EQ(entry.substr(16), std::string("conchars\0\0\0\0\0\0\0\0", 16));
  // The font's blank is the see-through 0; "A" (65) has pixels of its own.
  const std::string font = wad.substr(12, 16384);
  const auto cell = [&](int code) {
    std::string pixels;
    for (int y = 0; y < 8; ++y) {
      pixels += font.substr(
          static_cast<std::size_t>((code / 16 * 8 + y) * 128 + code % 16 * 8),
          8);
    }
    return pixels;
  };
  EXPECT_EQ(cell(' '), std::string(64, '\0'));
  EXPECT_NE(cell('A'), std::string(64, '\0'));
  EXPECT_NE(cell('A'), cell('B'));

  const std::string conback = Lump("pak0.pak", "gfx/conback.lmp");
  ASSERT_EQ(conback.size(), 8u + 320 * 200);
  EXPECT_EQ(ReadU32(conback, 0), 320u);
  EXPECT_EQ(ReadU32(conback, 4), 200u);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(static_cast<unsigned char>(
                    conback[8 + static_cast<std::size_t>(y * 320 + x)]),
                SwatchIndexAt(x, y))
          << x << "," << y;
    }
  }
  EXPECT_NE(Lump("pak0.pak", "quake.rc").find("\nstuffcmds\n"),
            std::string::npos);
}

// Quake 2's pictures are the engines' PCX files: each header field as they
// check it, the rows run-length encoded, then 0x0C and the palette (the
// same as Quake 1's demo palette); the colormap 256x320, the font 128x128,
// the console background 320x200. A picture of this size fits the patch
// archive that lumafix-mkdat builds around the colormap, and each run
// copies its header unchanged.
TEST(DemoGameTest, TheQuake2PicturesAreTheEnginesPcxFiles) {
  TempDir dir;
  fs::create_directories("id1");
  ASSERT_TRUE(demo::WriteDemoGame("id1", demo::DemoGame::kQuake1));
  const std::string palette = Lump("id1/pak0.pak", "gfx/palette.lmp");
  fs::create_directories("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame("baseq2", demo::DemoGame::kQuake2));
  const struct {
    const char* name;
    int width, height;
  } pictures[] = {{"pics/colormap.pcx", 256, 320},
                  {"pics/conchars.pcx", 128, 128},
                  {"pics/conback.pcx", 320, 200}};
  for (const auto& picture : pictures) {
    const std::string pcx = Lump("baseq2/pak0.pak", picture.name);
    ASSERT_GT(pcx.size(), 128u + 769) << picture.name;
    const std::string header = pcx.substr(0, 128);
    std::string expected(128, '\0');
    expected[0] = 10;  // ZSoft
    expected[1] = 5;   // with a 256-colour palette
    expected[2] = 1;   // run-length encoded
    expected[3] = 8;   // bits per pixel
    expected[8] = static_cast<char>((picture.width - 1) & 0xFF);
    expected[9] = static_cast<char>((picture.width - 1) >> 8);
    expected[10] = static_cast<char>((picture.height - 1) & 0xFF);
    expected[11] = static_cast<char>((picture.height - 1) >> 8);
    expected[12] = 72;  // dots per inch, across and down
    expected[14] = 72;
    expected[65] = 1;  // planes
    expected[66] = static_cast<char>(picture.width & 0xFF);
    expected[67] = static_cast<char>(picture.width >> 8);
    expected[68] = 1;  // a colour palette
    EXPECT_EQ(header, expected) << picture.name;
    EXPECT_EQ(U16At(header, 4), 0) << picture.name;  // xmin
    EXPECT_EQ(U16At(header, 6), 0) << picture.name;  // ymin
    EXPECT_EQ(U16At(header, 8), picture.width - 1) << picture.name;
    EXPECT_EQ(U16At(header, 10), picture.height - 1) << picture.name;
    EXPECT_EQ(U16At(header, 66), picture.width) << picture.name;
    EXPECT_EQ(pcx[pcx.size() - 769], '\x0C') << picture.name;
    EXPECT_EQ(pcx.substr(pcx.size() - 768), palette) << picture.name;
    // The runs fill the rows exactly, none running past a row's end.
    std::size_t at = 128;
    for (int y = 0; y < picture.height; ++y) {
      int x = 0;
      while (x < picture.width) {
        ASSERT_LT(at, pcx.size() - 769) << picture.name << " row " << y;
        const auto byte = static_cast<unsigned char>(pcx[at++]);
        x += byte >= 0xC0 ? (++at, byte & 0x3F) : 1;
      }
      ASSERT_EQ(x, picture.width) << picture.name << " row " << y;
    }
    EXPECT_EQ(at, pcx.size() - 769) << picture.name;
  }
  EXPECT_EQ(Lump("baseq2/pak0.pak", "pics/16to8.dat").size(), 65536u);
  EXPECT_EQ(FindLump("baseq2/pak0.pak", "default.cfg").length > 0, true);

  fs::current_path("baseq2");
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  const auto run = RunLumafix(fs::current_path().string(),
                              {"#demo q2 presets,2,0,2,2,.8,1,1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string stock = Lump("pak0.pak", "pics/colormap.pcx");
  const std::string patched = Lump("pak1.pak", "pics/colormap.pcx");
  ASSERT_EQ(patched.size(), stock.size());
  EXPECT_EQ(patched.substr(0, stock.size() - 768),
            stock.substr(0, stock.size() - 768));
  EXPECT_NE(patched.substr(stock.size() - 768), palette);
}

// The Quake 2 game's scripts show the rewrite: the lines that set the
// brightness give way to lumafix's own, and the old script is the backup.
TEST(DemoGameTest, TheQuake2GameShowsTheScriptRewrite) {
  TempDir dir;
  fs::create_directories("baseq2");
  fs::current_path("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame(".", demo::DemoGame::kQuake2));
  const std::string config = ReadFile("config.cfg");
  const std::string autoexec = ReadFile("autoexec.cfg");
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  const auto run = RunLumafix(fs::current_path().string(),
                              {"#demo q2 presets,2,0,2,2,.8,1,1"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFile("config.cfg"),
            "// made by lumafix-demo-game\r\n"
            "bind a +attack\r\n"
            "name player\r\n"
            "set vid_gamma .8 \r\n"
            "set gl_modulate 2 \r\n");
  EXPECT_EQ(ReadFile("autoexec.cfg"), "exec my.cfg\r\n");
  EXPECT_EQ(ReadFile("config.lmf"), config);
  EXPECT_EQ(ReadFile("autoexec.lmf"), autoexec);
}

}  // namespace
}  // namespace lumafix
