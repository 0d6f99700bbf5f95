#include "preview/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include "datafile/data_file.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "preview/bitmap_font.h"
#include "preview/figures.h"
#include "preview/picture.h"
#include "preview/preview_image.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace lumafix::preview {
namespace {

using lumafix::testing::ReadFile;
using lumafix::testing::ReadTree;
using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;
namespace fs = std::filesystem;

using PreviewRun = lumafix::testing::CompanionRun;

PreviewRun Preview(const std::vector<std::string>& arguments) {
  return lumafix::testing::RunInProcess(RunPreview, arguments);
}

// A small picture whose pixel (x, y) is index (x * 7 + y * 3) % 256.
constexpr int kWidth = 12;
constexpr int kHeight = 5;
int IndexAt(int x, int y) { return (x * 7 + y * 3) % 256; }
std::string Rows() {
  std::string rows;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      rows.push_back(static_cast<char>(IndexAt(x, y)));
  }
  return rows;
}
std::string Lmp() { return U32Bytes(kWidth) + U32Bytes(kHeight) + Rows(); }
// A PCX with runs, one of them going on into the next row.
std::string Pcx(char bits = 8) {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = bits;
  pcx[8] = kWidth - 1;
  pcx[10] = kHeight - 1;
  pcx[65] = 1;
  pcx[66] = kWidth;
  const std::string rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    pcx.push_back('\xC1');
    pcx.push_back(rows[i]);
  }
  return pcx + '\x0C' + std::string(768, '\0');
}
std::string Wal() {
  std::string wal(100, '\0');
  wal.replace(32, 8, U32Bytes(kWidth) + U32Bytes(kHeight));
  wal.replace(40, 4, U32Bytes(100));
  return wal + Rows() + std::string(kWidth * kHeight / 4, '\0');
}

// A game directory: the synthetic data file, and pak0.pak holding the
// game's console background.
void MakeGame(double game) {
  Settings saved{game, 0, 1, 1.5, 0.95, 3, 1};
  WriteFile("LUMAFIX.DAT", lumafix::testing::SyntheticDataFile(saved));
  const std::string lump = DefaultPicture(game);
  const std::string bytes =
      lump.find(".pcx") != std::string::npos ? Pcx() : Lmp();
  WriteFile("pak0.pak", BuildPak({{lump, bytes}}));
}

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb At(int x, int y) const {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

Image Decode(const std::string& png) {
  Image image;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(
      reinterpret_cast<const unsigned char*>(png.data()),
      static_cast<int>(png.size()), &image.width, &image.height, &channels, 3);
  if (pixels == nullptr) return image;
  image.rgb.assign(pixels, pixels + 3 * image.width * image.height);
  stbi_image_free(pixels);
  return image;
}

// True when the image shows `words` at (x, y) in the preview's font at
// twice its size: the text colour where a glyph has ink, the background
// around it.
bool ShowsText(const Image& image, int x, int y, std::string_view words) {
  int left = x;
  for (const char c : words) {
    const unsigned char* rows = GlyphOf(c);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        const bool ink = (rows[row] & (0x10 >> column)) != 0;
        const Rgb pixel = image.At(left + 2 * column, y + 2 * row);
        if (pixel != (ink ? kTextColour : kBackground)) return false;
      }
    }
    left += 2 * kCellWidth;
  }
  return true;
}

PaletteBytes Block(const std::string& bytes, std::size_t at) {
  PaletteBytes block{};
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + 768),
            block.begin());
  return block;
}

// For each game: the palette of the preview is the palette lumafix writes
// into its archive with the same settings, and the PNG shows it.
TEST(PreviewTest, ShowsThePaletteLumafixWrites) {
  struct Case {
    double game;
    const char* settings;
  } cases[] = {
      {1, "#q1,1,0,1,2,.8,1,1"},
      {2, "#q2,2,0,2,2,.8,1,0"},
      {3, "#h2,3,0,1,1.7,.9,2,0"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directories("game");
    fs::current_path("game");
    MakeGame(c.game);
    fs::current_path(dir.path());
    fs::copy("game", "copy");

    fs::current_path("game");
    const PreviewRun run = Preview({c.settings, "-o", "../preview.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    fs::current_path(dir.path());
    const auto lumafix =
        lumafix::testing::RunLumafix(dir.path() + "/copy", {c.settings});
    ASSERT_EQ(lumafix.exit_code, 0) << lumafix.output;

    Settings settings;
    settings.game = c.game;
    const GameProfile profile = SelectGameProfile(settings);
    const PaletteBytes written =
        Block(ReadFile("copy/pak1.pak"),
              static_cast<std::size_t>(profile.archive_palette_pos) - 1);
    const PaletteBytes stock =
        Block(ReadFile("game/LUMAFIX.DAT"),
              static_cast<std::size_t>(profile.palette_pos) - 1);

    const Image image = Decode(ReadFile("preview.png"));
    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    // The layout for the lines the program printed, "Wrote" aside.
    const std::string printed = run.out.substr(0, run.out.rfind("Wrote "));
    const PreviewLayout layout = LayoutFor(&picture, TextOfLines(printed));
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
    const int scale = layout.picture_scale;
    for (const auto& [px, py] : {std::pair{0, 0}, {5, 2}, {11, 4}}) {
      const int index = IndexAt(px, py);
      for (const int dx : {0, scale - 1}) {
        EXPECT_EQ(image.At(layout.stock_picture_x + scale * px + dx,
                           layout.picture_y + scale * py + dx),
                  EntryOf(stock, index))
            << c.game << " picture " << px << "," << py;
        EXPECT_EQ(image.At(layout.bright_picture_x + scale * px + dx,
                           layout.picture_y + scale * py + dx),
                  EntryOf(written, index))
            << c.game << " picture " << px << "," << py;
      }
    }
    // Every part's label, by its pixels.
    const auto shows = [&](int x, int y, std::string_view words) {
      return ShowsText(image, x, y, words);
    };
    constexpr int kAbove = PreviewLayout::kLabelled;
    EXPECT_TRUE(shows(layout.title_x, layout.title_y, layout.title_lines[0]))
        << c.game;
    EXPECT_EQ(layout.title_lines[0].rfind("Settings: game =", 0), 0u);
    for (const auto& [x, y, words] :
         {std::tuple{layout.stock_picture_x, layout.picture_y, "stock"},
          std::tuple{layout.bright_picture_x, layout.picture_y, "brightened"},
          std::tuple{layout.stock_grid_x, layout.stock_grid_y, "stock"},
          std::tuple{layout.bright_grid_x, layout.bright_grid_y,
                     "brightened"}}) {
      EXPECT_TRUE(shows(x, y - kAbove, words)) << c.game << " " << words;
    }
    const int marks = layout.plot_x - (TextWidth("255", 2) + 6);
    EXPECT_TRUE(shows(marks, layout.plot_y - kAbove, "new value")) << c.game;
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
                  "Pure white entries: " +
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

// The text of a preview as the program prints it.
PreviewText SampleText() {
  Settings settings{1, 0, 1, 1.5, 0.95, 3, 1};
  PaletteBytes stock{};
  for (std::size_t i = 0; i < stock.size(); ++i) {
    stock[i] = static_cast<std::uint8_t>(i % 251);
  }
  return TextOfLines(FiguresText(settings, stock, stock) +
                     "Picture: gfx/conback.lmp from pak0.pak, 320x200\n");
}

// A picture of `width` by `height` in one colour that no other part uses.
Picture Plain(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.indices.assign(static_cast<std::size_t>(width) * height, 7);
  return picture;
}

// Wherever the parts go, no empty area larger than a tenth of the canvas
// remains, for any picture from 64x64 to 640x480, or none.
TEST(PreviewLayoutTest, NoLargeEmptyArea) {
  PaletteBytes palette{};
  palette.fill(200);
  const PreviewText text = SampleText();
  for (const int width : {64, 100, 160, 256, 320, 400, 512, 640}) {
    for (const int height : {64, 100, 200, 240, 320, 400, 480}) {
      const Picture picture = Plain(width, height);
      const Canvas canvas = DrawPreview(&picture, palette, palette, text);
      const long area = static_cast<long>(canvas.width) * canvas.height;
      EXPECT_LE(LargestEmptyArea(canvas) * 10, area)
          << width << "x" << height << ": " << canvas.width << "x"
          << canvas.height;
    }
  }
  const Canvas alone = DrawPreview(nullptr, palette, palette, text);
  EXPECT_LE(LargestEmptyArea(alone) * 10,
            static_cast<long>(alone.width) * alone.height);
}

TEST(PreviewTest, WritesNothingButItsOutput) {
  TempDir dir;
  MakeGame(1);
  WriteFile("q1.ini", "Mine,1,0,1,1.3,.9,4,1\r\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"#x,1,0,1,2,.8,1,1"},
                                                    {"[x],1,0,1,2,.8,1,1"},
                                                    {"q1.ini"}}) {
    auto before = ReadTree(dir.path());
    const PreviewRun run = Preview(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    auto after = ReadTree(dir.path());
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
  EXPECT_EQ(first_line,
            "Settings: game = 1, ref_gl_intensity = 0, gl_modulate = 1, "
            "intensity = 1.5, gamma = .95, allowsat = 3, fullbright = 1");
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
  EXPECT_EQ(
      FiguresText(settings, palette, brighter)
          .substr(FiguresText(settings, palette, brighter).find("Entries")),
      "Entries at 255 in some channel: 2 stock, 3 brightened\n"
      "Pure white entries: 1 stock, 1 brightened\n"
      "Darkest entry that is not black: 3 (0 2 0) stock, 3 (0 2 0) "
      "brightened\n"
      "Mean brightness (Rec. 601 luma): 1.3 stock, 1.4 brightened "
      "(+7.3%)\n");
}

TEST(PreviewTest, PicturesOfEachKind) {
  for (const auto& [bytes, kind] : {std::pair{Lmp(), PictureKind::kLmp},
                                    {Pcx(), PictureKind::kPcx},
                                    {Wal(), PictureKind::kWal}}) {
    const Picture picture = DecodePicture(bytes, kind, "lump");
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(std::string(picture.indices.begin(), picture.indices.end()),
              Rows());
  }
  // A run of three going on into the next row of a two-pixel-wide PCX.
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = 1;
  pcx[10] = 1;
  pcx[65] = 1;
  pcx[66] = 2;
  pcx += "\xC3\x05\x09";
  const Picture runs = DecodePicture(pcx, PictureKind::kPcx, "runs");
  EXPECT_EQ(runs.indices, (std::vector<std::uint8_t>{5, 5, 5, 9}));
  EXPECT_EQ(KindOfLump("PICS/CONBACK.PCX"), PictureKind::kPcx);
  EXPECT_EQ(KindOfLump("gfx/palette.dat"), std::nullopt);
}

TEST(PreviewTest, AnEarlierPictureIsReplaced) {
  TempDir dir;
  MakeGame(1);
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
  lumafix::testing::WriteSparseArchive("pak0.pak", "gfx/conback.lmp",
                                       0x80000000u, Lmp());
  const PreviewRun run = Preview({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Picture: gfx/conback.lmp from pak0.pak, 12x5\n"),
            std::string::npos)
      << run.out;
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
       "LUMAFIX.DAT holds no Quake 2 data: build it from your game with "
       "lumafix-mkdat"},
      {"a missing INI file", [] {}, {"q9.ini"}, 1, "Q9.INI not found"},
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
       "pics/title.pcx in pak0.pak: a picture of 4096x4096 taking 268431360 "
       "bytes, beyond any game's"},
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
