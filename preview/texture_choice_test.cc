#include "preview/texture_choice.h"

#include <gtest/gtest.h>

#include <set>

#include "driver/companion.h"

namespace lumafix {
namespace {

// t0, t1, ...
std::string NameOf(int i) {
  return std::string(1, 't').append(std::to_string(i));
}

constexpr int kFullbrightStart = 224;

// Candidates t0, t1, ... each a picture of `side` x `side` in one index
// below the fullbright start, but for those in `fullbright` (one pixel at
// the start) and `broken` (a refusal). Every read is counted.
struct Candidates {
  std::vector<TextureCandidate> list;
  std::vector<int> reads;
  Candidates(int count, std::set<int> fullbright, std::set<int> broken = {},
             int side = 2)
      : reads(static_cast<std::size_t>(count), 0) {
    for (int i = 0; i < count; ++i) {
      const std::string name = NameOf(i);
      const bool bright = fullbright.count(i) != 0;
      const bool fails = broken.count(i) != 0;
      list.push_back({name, [this, i, name, bright, fails, side] {
                        ++reads[static_cast<std::size_t>(i)];
                        if (fails) throw Refusal(name + ": cannot be read");
                        Picture picture;
                        picture.width = picture.height = side;
                        picture.indices.assign(
                            static_cast<std::size_t>(side) * side,
                            kFullbrightStart - 1);
                        if (bright) picture.indices[1] = kFullbrightStart;
                        return Keep(picture, kLargeTexture);
                      }});
    }
  }
  int TotalReads() const {
    int total = 0;
    for (const int r : reads) total += r;
    return total;
  }
};

std::vector<std::string> NamesOf(const ChosenTextures& chosen) {
  std::vector<std::string> names;
  for (const WorldTexture& texture : chosen.textures) {
    names.push_back(texture.name);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(TextureChoiceTest, SpreadOverTheirOrderFirstAndLastAmongThem) {
  Candidates thirty(30, {});
  const ChosenTextures chosen = ChooseTextures(thirty.list, kFullbrightStart);
  EXPECT_EQ(NamesOf(chosen), (Names{"t0", "t2", "t5", "t7", "t10", "t13", "t15",
                                    "t18", "t21", "t23", "t26", "t29"}));
  EXPECT_TRUE(chosen.skipped.empty());
  // Without a fullbright texture among them, every other is looked at too
  // (all of them together are far below the search's bound), once each.
  EXPECT_EQ(thirty.TotalReads(), 30);

  for (const int count : {0, 1, 2, 11, 12}) {
    Candidates few(count, {});
    Names all;
    for (int i = 0; i < count; ++i) all.push_back(NameOf(i));
    EXPECT_EQ(NamesOf(ChooseTextures(few.list, kFullbrightStart)), all)
        << count;
  }
  Candidates thirteen(13, {});
  EXPECT_EQ(NamesOf(ChooseTextures(thirteen.list, kFullbrightStart)),
            (Names{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9",
                   "t10", "t12"}));
}

TEST(TextureChoiceTest, KeepsAFullbrightOne) {
  // t8 alone has a fullbright pixel: it takes the place of t7, the nearest
  // chosen, and the search stops there.
  Candidates candidates(30, {8, 9});
  const ChosenTextures chosen =
      ChooseTextures(candidates.list, kFullbrightStart);
  EXPECT_EQ(NamesOf(chosen), (Names{"t0", "t2", "t5", "t8", "t10", "t13", "t15",
                                    "t18", "t21", "t23", "t26", "t29"}));
  EXPECT_EQ(candidates.reads[9], 0);
  EXPECT_EQ(candidates.TotalReads(), 12 + 5);  // t1, t3, t4, t6, t8

  // One already among those chosen: nothing else is read.
  Candidates among(30, {13});
  EXPECT_EQ(NamesOf(ChooseTextures(among.list, kFullbrightStart))[5], "t13");
  EXPECT_EQ(among.TotalReads(), 12);

  // Below the start is not fullbright; a game without fullbright colours
  // looks for none.
  Candidates below(30, {});
  EXPECT_EQ(NamesOf(ChooseTextures(below.list, kFullbrightStart + 1))[3], "t7");
  Candidates none(30, {8});
  EXPECT_EQ(NamesOf(ChooseTextures(none.list, 0))[3], "t7");
  EXPECT_EQ(none.TotalReads(), 12);
  EXPECT_TRUE(IsFullbrightIndex(224, 224));
  EXPECT_FALSE(IsFullbrightIndex(223, 224));
  EXPECT_TRUE(IsFullbrightIndex(1, 1));
  EXPECT_FALSE(IsFullbrightIndex(0, 1));
  EXPECT_TRUE(IsFullbrightIndex(255, 255));
  EXPECT_FALSE(IsFullbrightIndex(255, 0));
  EXPECT_FALSE(IsFullbrightIndex(255, 256));
}

// A texture larger than it is drawn is kept at kLargeTexture a side, and
// whether it has fullbright pixels is told by all of its pixels: here the
// one fullbright pixel of t8 (at 1, 0) is not among those kept.
TEST(TextureChoiceTest, ALargeTextureIsKeptAsDrawnAndJudgedWhole) {
  Candidates candidates(30, {8}, {}, 256);
  const ChosenTextures chosen =
      ChooseTextures(candidates.list, kFullbrightStart);
  EXPECT_EQ(NamesOf(chosen), (Names{"t0", "t2", "t5", "t8", "t10", "t13", "t15",
                                    "t18", "t21", "t23", "t26", "t29"}));
  for (const WorldTexture& texture : chosen.textures) {
    EXPECT_EQ(texture.picture.width, 128) << texture.name;
    EXPECT_EQ(texture.picture.height, 128) << texture.name;
    EXPECT_EQ(texture.picture.indices,
              std::vector<std::uint8_t>(128 * 128, kFullbrightStart - 1))
        << texture.name;
  }
}

// The search for a fullbright texture reads at most kFullbrightSearchBytes
// of pixels beyond those chosen.
TEST(TextureChoiceTest, TheSearchForAFullbrightOneIsBounded) {
  constexpr int kSide = 1024;
  constexpr int kBound =
      static_cast<int>(kFullbrightSearchBytes / (kSide * kSide));
  // Chosen: t0, t3, t7, ...; the search reads t1, t2, t4, ... and stops
  // before t38.
  Candidates candidates(40, {38}, {}, kSide);
  const ChosenTextures chosen =
      ChooseTextures(candidates.list, kFullbrightStart);
  EXPECT_EQ(candidates.reads[38], 0);
  EXPECT_EQ(candidates.TotalReads(), 12 + kBound);
  for (const WorldTexture& texture : chosen.textures) {
    EXPECT_NE(texture.name, "t38");
  }
}

TEST(TextureChoiceTest, OneThatCannotBeReadGivesItsPlaceToTheNext) {
  Candidates candidates(30, {}, {5, 6});
  const ChosenTextures chosen =
      ChooseTextures(candidates.list, kFullbrightStart);
  EXPECT_EQ(NamesOf(chosen), (Names{"t0", "t2", "t7", "t8", "t10", "t13", "t15",
                                    "t18", "t21", "t23", "t26", "t29"}));
  EXPECT_EQ(chosen.skipped, (Names{"t5: cannot be read; skipped",
                                   "t6: cannot be read; skipped"}));
  EXPECT_EQ(candidates.reads[5], 1);
  EXPECT_EQ(candidates.reads[6], 1);
}

}  // namespace
}  // namespace lumafix
