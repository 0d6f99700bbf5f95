// The demo's Quake 2 pictures decoded by a PCX reader that is not ours
// (netpbm's pcxtoppm): the pixels it reads are the palette's colours of the
// indices the demo means, and the patch archive's colormap decodes too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "mkdat/mkdat.h"
#include "palette/pak_archive.h"
#include "tests/decoded_ppm.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Lump(const std::string& path, const std::string& name) {
  const PakEntry entry = FindLump(path, name);
  return ReadLumpBytes(path, entry, entry.length);
}

// The picture as pcxtoppm reads it; fails the test when it refuses it.
testing::PpmImage Decoded(const std::string& pcx, const std::string& name) {
  WriteFile(name + ".pcx", pcx);
  const std::string command =
      "pcxtoppm " + name + ".pcx > " + name + ".ppm 2> " + name + ".err";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command << ": " << ReadFile(name + ".err");
  return testing::ParsePpm(ReadFile(name + ".ppm"));
}

testing::Rgb8 Colour(const std::string& palette, int index) {
  const auto at = static_cast<std::size_t>(index) * 3;
  return {static_cast<unsigned char>(palette[at]),
          static_cast<unsigned char>(palette[at + 1]),
          static_cast<unsigned char>(palette[at + 2])};
}

TEST(DemoPicturesTest, AnotherDecoderReadsTheQuake2Pictures) {
  ASSERT_EQ(std::system("command -v pcxtoppm > /dev/null"), 0)
      << "pcxtoppm is missing: apt-get install netpbm (tests/needs.sh does)";
  TempDir dir;
  fs::create_directories("id1");
  ASSERT_TRUE(demo::WriteDemoGame("id1", demo::DemoGame::kQuake1));
  const std::string palette = Lump("id1/pak0.pak", "gfx/palette.lmp");
  fs::create_directories("baseq2");
  ASSERT_TRUE(demo::WriteDemoGame("baseq2", demo::DemoGame::kQuake2));

  // The console background: colour i in the swatch at column i % 16, row
  // i / 16; colour 0 below them and in the place of 255.
  const testing::PpmImage conback =
      Decoded(Lump("baseq2/pak0.pak", "pics/conback.pcx"), "conback");
  ASSERT_EQ(conback.width, 320);
  ASSERT_EQ(conback.height, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int index =
          y / demo::kDemoSwatchHeight * 16 + x / demo::kDemoSwatchWidth;
      const int shown =
          y < 16 * demo::kDemoSwatchHeight && index < 255 ? index : 0;
      ASSERT_EQ(conback.At(x, y), Colour(palette, shown)) << x << "," << y;
    }
  }

  // The colormap: light level 32 is the palette itself; the blend table
  // below the 64 levels shows each colour over every other.
  const testing::PpmImage colormap =
      Decoded(Lump("baseq2/pak0.pak", "pics/colormap.pcx"), "colormap");
  ASSERT_EQ(colormap.width, 256);
  ASSERT_EQ(colormap.height, 320);
  for (int x = 0; x < 256; ++x) {
    ASSERT_EQ(colormap.At(x, 32), Colour(palette, x)) << x;
    for (int y = 64; y < 320; ++y) {
      ASSERT_EQ(colormap.At(x, y), Colour(palette, y - 64)) << x << "," << y;
    }
  }

  // The font: the see-through 255 around white glyphs, green ones from
  // code 128 on; a blank is all background.
  const testing::PpmImage font =
      Decoded(Lump("baseq2/pak0.pak", "pics/conchars.pcx"), "conchars");
  ASSERT_EQ(font.width, 128);
  ASSERT_EQ(font.height, 128);
  const auto glyph_pixels = [&](int code, const testing::Rgb8& colour) {
    int count = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        count += font.At(code % 16 * 8 + x, code / 16 * 8 + y) == colour;
      }
    }
    return count;
  };
  const testing::Rgb8 background = Colour(palette, 255);
  EXPECT_EQ(glyph_pixels(' ', background), 64);
  EXPECT_EQ(glyph_pixels(' ' + 128, background), 64);
  EXPECT_GT(glyph_pixels('A', Colour(palette, 15)), 8);
  EXPECT_EQ(
      glyph_pixels('A', Colour(palette, 15)) + glyph_pixels('A', background),
      64);
  EXPECT_EQ(glyph_pixels('A' + 128, Colour(palette, 3 * 16 + 12)),
            glyph_pixels('A', Colour(palette, 15)));

  // After a run, the patch archive's colormap is as readable, in the
  // brightened palette it carries.
  fs::current_path("baseq2");
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  const auto run = testing::RunLumafix(fs::current_path().string(),
                                       {"#demo q2 presets,2,0,2,2,.8,1,1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string patched = Lump("pak1.pak", "pics/colormap.pcx");
  const std::string bright = patched.substr(patched.size() - 768);
  ASSERT_NE(bright, palette);
  const testing::PpmImage patched_map = Decoded(patched, "patched");
  ASSERT_EQ(patched_map.width, 256);
  ASSERT_EQ(patched_map.height, 320);
  for (int x = 0; x < 256; ++x) {
    ASSERT_EQ(patched_map.At(x, 32), Colour(bright, x)) << x;
  }
}

}  // namespace
}  // namespace lumafix
