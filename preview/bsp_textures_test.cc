/*
 * Checks the map reader on small maps put together byte by byte, so that a test can set a count,
 * offset or size just inside or just outside its limit. Map, Lump and TextureHeader nest to form
 * the bytes, and Reader serves them while checking the range and totalling the size of the
 * requests. Faults of the whole map are compared through ErrorOf as exception text, those of one
 * texture through the `refused` lines. The last test feeds BuildMap's output back to the reader.
 */
#include "preview/bsp_textures.h"

#include <gtest/gtest.h>

#include "driver/companion.h"
#include "palette/pak_archive.h"

namespace lumafix {
namespace {

// Expected messages spell this name out in full, so changing it means changing them too.
constexpr char kWhere[] = "maps/x.bsp in pak0.pak";

// A map whose texture lump (lump 2) is `lump`, right after the header, and
// every other lump empty.
std::string Map(const std::string& lump, std::uint32_t version = 29) {
  std::string map = U32Bytes(version);
  for (std::size_t i = 0; i < kMapLumps; ++i) {
    // 124 is the header's size, 4 + 8 x 15, written as a number so that the test does not lean on
    // the constants it checks.
    map += U32Bytes(i == kMapTextureLump ? 124 : 0);
    map += U32Bytes(
        i == kMapTextureLump ? static_cast<std::uint32_t>(lump.size()) : 0);
  }
  return map + lump;
}

// A texture's header: its name, size and the offset of its level 0 (the
// other levels' offsets 0).
std::string TextureHeader(const std::string& name, std::uint32_t width,
                          std::uint32_t height, std::uint32_t level0 = 40) {
  std::string header = name;
  header.resize(16, '\0');
  // Name 16, three numbers 12 and padding 12 make the 40 bytes of a header; the default level 0
  // offset of 40 therefore points right behind it.
  return header + U32Bytes(width) + U32Bytes(height) + U32Bytes(level0) +
         std::string(12, '\0');
}

// A texture lump: the count, the offsets, then `bodies`.
std::string Lump(const std::vector<std::uint32_t>& offsets,
                 const std::string& bodies) {
  // The count is taken from the offsets given; tests that need a false count overwrite the first
  // four bytes afterwards.
  std::string lump = U32Bytes(static_cast<std::uint32_t>(offsets.size()));
  for (const std::uint32_t offset : offsets) lump += U32Bytes(offset);
  return lump + bodies;
}

// Reads the map's bytes, only inside it (a read outside fails the test and
// gives zeros), counting what it was asked for.
struct Reader {
  // The declared length can exceed the bytes held, which lets a test describe a huge map without
  // allocating it.
  std::string map;
  std::uint64_t length = 0;  // the map's declared length; `map` its start
  std::uint64_t asked = 0;
  ReadBytesAt At() {
    // The function captures this Reader by pointer, so the Reader must outlive it; `asked` adds up
    // over all functions got from the same Reader.
    return [this](std::uint64_t offset, std::size_t count) {
      // EXPECT_LE records the failure without stopping, so the code under test still gets `count`
      // bytes back.
      EXPECT_LE(offset + count, length) << offset << "+" << count;
      asked += count;
      std::string bytes(count, '\0');
      // Bytes inside the declared length but beyond those held stay zero.
      for (std::size_t i = 0; i < count && offset + i < map.size(); ++i) {
        bytes[i] = map[offset + i];
      }
      return bytes;
    };
  }
};

MapTextures Read(const std::string& map) {
  Reader reader{map, map.size()};
  return ReadMapTextures(map.size(), reader.At(), kWhere);
}

// Sees only what is thrown: a map whose textures are refused one by one still gives "no refusal".
std::string ErrorOf(const std::string& map) {
  try {
    Read(map);
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "no refusal";
}

// 0xE0 and 0xFF lie above 127, so a signed conversion on the way to the indices would show.
const std::string kPixels = "\x01\x02\x03\x04\xE0\x06\x07\xFF";  // 4x2

TEST(MapTexturesTest, ReadsTheNamesSizesAndExactPixels) {
  // Texture 1 is not stored (-1), texture 2 follows texture 0.
  const std::string brick = TextureHeader("brick", 4, 2) + kPixels + "mipm";
  const std::string sky = TextureHeader("sky4", 1, 1) + "\x09";
  // The count and three offsets take 16 bytes. The first body is 40 + 8 + 4 = 52 bytes long, which
  // puts texture 2 at 68 in the lump.
  const std::uint32_t first = 4 + 3 * 4;
  const std::string map = Map(Lump(
      {first, 0xFFFFFFFFu, first + static_cast<std::uint32_t>(brick.size())},
      brick + sky));
  Reader reader{map, map.size()};
  const MapTextures textures = ReadMapTextures(map.size(), reader.At(), kWhere);
  EXPECT_TRUE(textures.refused.empty());
  ASSERT_EQ(textures.textures.size(), 2u);
  const MapTexture& t0 = textures.textures[0];
  EXPECT_EQ(t0.number, 0);
  EXPECT_EQ(t0.name, "brick");
  EXPECT_EQ(t0.width, 4);
  EXPECT_EQ(t0.height, 2);
  // 124 + 16 + 40 = 180, counted from the map's start and not from the lump's.
  EXPECT_EQ(t0.pixels_at, 124u + first + 40);
  // The unstored texture leaves a gap in the numbers: the second entry of the list is number 2.
  EXPECT_EQ(textures.textures[1].number, 2);
  EXPECT_EQ(textures.textures[1].name, "sky4");
  const Picture picture = ReadMapTexturePixels(t0, reader.At()).picture;
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.indices,
            (std::vector<std::uint8_t>{1, 2, 3, 4, 0xE0, 6, 7, 0xFF}));
  EXPECT_EQ(
      ReadMapTexturePixels(textures.textures[1], reader.At()).picture.indices,
      (std::vector<std::uint8_t>{9}));
}

// A map is read by seeking: its header, the texture lump's count and
// offsets and the textures' headers, then only the pixels asked for.
TEST(MapTexturesTest, ReadsOnlyWhatItNeedsOfAHugeMap) {
  const std::string brick = TextureHeader("brick", 4, 2) + kPixels;
  const std::string map = Map(Lump({12, 12 + 48}, brick + brick));
  // The map holds 232 bytes but is declared as 500 million, so reading it whole would show in
  // `asked`.
  Reader reader{map, 500'000'000};
  const MapTextures textures =
      ReadMapTextures(reader.length, reader.At(), kWhere);
  ASSERT_EQ(textures.textures.size(), 2u);
  // 216 bytes: header, count, two offsets and two texture headers, with no pixels among them.
  EXPECT_EQ(reader.asked, 124u + 4 + 2 * 4 + 2 * 40);
  ReadMapTexturePixels(textures.textures[1], reader.At());
  // Just the 8 pixels of one 4x2 texture are added; the other's stay unread.
  EXPECT_EQ(reader.asked, 124u + 4 + 2 * 4 + 2 * 40 + 8);
}

TEST(MapTexturesTest, TheMapsItRefuses) {
  const std::string brick = TextureHeader("brick", 4, 2) + kPixels;
  const std::string good = Map(Lump({8}, brick));
  std::string past_end = good;
  // Overwrites the lump's length at byte 24 with 57, where 56 bytes follow the header.
  past_end.replace(4 + 8 * 2 + 4, 4, U32Bytes(4 + 4 + 48 + 1));
  std::string declares_more = Lump({8}, brick);
  // The 56-byte lump is also too short for 4097 offsets; the expected message shows that the cap
  // is tested first.
  declares_more.replace(0, 4, U32Bytes(4097));
  std::string too_short = Lump({8}, brick);
  // 15 textures need 4 + 60 = 64 bytes of the lump's 56.
  too_short.replace(0, 4, U32Bytes(15));
  std::string all_unstored;
  // With every offset -1 the largest permitted count needs no texture headers behind the table.
  for (int i = 0; i < 4096; ++i) all_unstored += U32Bytes(0xFFFFFFFFu);
  const struct Case {
    const char* what;
    std::string map;
    std::string error;
  } cases[] = {
      {"one byte short of a header", good.substr(0, 123),
       "maps/x.bsp in pak0.pak: not a map (123 bytes, shorter than a map's "
       "header)"},
      {"another version", Map(Lump({8}, brick), 30),
       "maps/x.bsp in pak0.pak: not a version 29 map (version 30)"},
      {"a texture lump one byte past the end", past_end,
       "maps/x.bsp in pak0.pak: its texture lump (57 bytes at 124) lies past "
       "the map's end (180 bytes)"},
      {"a texture lump too short for its count",
       Map(std::string("\x01\x00", 2)),
       "maps/x.bsp in pak0.pak: its texture lump of 2 bytes holds no count"},
      {"more textures than the cap", Map(declares_more),
       "maps/x.bsp in pak0.pak: its texture lump declares 4097 textures, "
       "beyond 4096"},
      {"offsets past the lump's end", Map(too_short),
       "maps/x.bsp in pak0.pak: its texture lump of 56 bytes is too short for "
       "the offsets of its 15 textures"},
      // And their edges, read.
      {"a header and nothing else",
       good.substr(0, 124).replace(4 + 8 * 2 + 4, 4, U32Bytes(0)),
       "no refusal"},
      {"a texture lump that ends with the map", good, "no refusal"},
      {"as many textures as the cap", Map(U32Bytes(4096) + all_unstored),
       "no refusal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.map), c.error) << c.what;
  }
  // ErrorOf shows just that nothing was thrown; this shows that the unstored textures are not
  // listed either.
  EXPECT_TRUE(Read(Map(U32Bytes(4096) + all_unstored)).textures.empty());
}

TEST(MapTexturesTest, TheTexturesItRefusesAndTheirLines) {
  // Exactly enough pixels for 4096x1. At 4097 the pixels would be missing too, so those cases also
  // show that the size is judged before the pixel range.
  std::string wide(4096, '\x05');
  // The offset of -2 shows that -1 alone means "not stored". The level 0 offset 0xFFFFFFF0 plus
  // the texture's 8 and its 8 pixels is exactly 2^32, so a sum in 32 bits would wrap to 0 and seem
  // to fit.
  const struct Case {
    const char* what;
    std::string lump;
    std::string line;  // empty: read
  } cases[] = {
      {"a header one byte past the lump's end",
       Lump({8 + 1}, TextureHeader("brick", 4, 2)),
       "maps/x.bsp in pak0.pak: texture 0 lies past the texture lump's end"},
      {"a negative offset other than -1",
       Lump({0xFFFFFFFEu}, TextureHeader("brick", 4, 2) + kPixels),
       "maps/x.bsp in pak0.pak: texture 0 lies past the texture lump's end"},
      {"wider than the cap", Lump({8}, TextureHeader("big", 4097, 1) + wide),
       "maps/x.bsp in pak0.pak: texture 0 (big): 4097x1, outside 1x1 to "
       "4096x4096"},
      {"as wide as the cap", Lump({8}, TextureHeader("big", 4096, 1) + wide),
       ""},
      {"taller than the cap", Lump({8}, TextureHeader("tall", 1, 4097) + wide),
       "maps/x.bsp in pak0.pak: texture 0 (tall): 1x4097, outside 1x1 to "
       "4096x4096"},
      {"no pixels", Lump({8}, TextureHeader("flat", 0, 16)),
       "maps/x.bsp in pak0.pak: texture 0 (flat): 0x16, outside 1x1 to "
       "4096x4096"},
      {"pixels one byte past the lump's end",
       Lump({8}, TextureHeader("brick", 4, 2) + kPixels.substr(0, 7)),
       "maps/x.bsp in pak0.pak: texture 0 (brick): its 4x2 pixels lie past "
       "the texture lump's end"},
      {"pixels that end with the lump",
       Lump({8}, TextureHeader("brick", 4, 2) + kPixels), ""},
      {"a level 0 offset far past the lump",
       Lump({8}, TextureHeader("brick", 4, 2, 0xFFFFFFF0u) + kPixels),
       "maps/x.bsp in pak0.pak: texture 0 (brick): its 4x2 pixels lie past "
       "the texture lump's end"},
  };
  for (const Case& c : cases) {
    const MapTextures textures = Read(Map(c.lump));
    if (c.line.empty()) {
      EXPECT_TRUE(textures.refused.empty()) << c.what;
      EXPECT_EQ(textures.textures.size(), 1u) << c.what;
    } else {
      // Comparing the whole list also proves that one fault gives one line, not several.
      EXPECT_EQ(textures.refused, std::vector<std::string>{c.line}) << c.what;
      EXPECT_TRUE(textures.textures.empty()) << c.what;
    }
  }
}

TEST(MapTexturesTest, BuildsMapsItReads) {
  Picture picture{4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  const std::string map = BuildMap({{"brick", picture}, {"sky1", picture}});
  EXPECT_EQ(ReadU32(map, 0), 29u);
  // Byte 20 holds the texture lump's offset, which is the header's size as the lump follows at
  // once.
  EXPECT_EQ(ReadU32(map, 4 + 8 * 2), 124u);
  const MapTextures textures = Read(map);
  ASSERT_EQ(textures.textures.size(), 2u);
  EXPECT_EQ(textures.textures[1].name, "sky1");
  Reader reader{map, map.size()};
  // Reading the second texture checks its table offset as well, which depends on the size of the
  // first body with all its levels.
  EXPECT_EQ(
      ReadMapTexturePixels(textures.textures[1], reader.At()).picture.indices,
      picture.indices);
  // The smaller levels follow level 0: 2x1, then 1x1 twice.
  const std::size_t texture = 124 + 4 + 2 * 4;
  // Byte 28 of a texture's header is the offset of level 1: 40 for the header plus 8 pixels of
  // level 0.
  EXPECT_EQ(ReadU32(map, texture + 28), 48u);
  // Level 1 is 1 and 3, the top left pixels of the two 2x2 blocks of the picture; the last two
  // levels are 1 each.
  EXPECT_EQ(map.substr(texture + 48, 4), std::string("\x01\x03\x01\x01", 4));
}

}  // namespace
}  // namespace lumafix
