/*
 * Checks pattern matching, ASCII case folding and the respelling of endings on literal names,
 * without touching the disk.
 */
#include "driver/dos_name.h"

#include <gtest/gtest.h>

namespace lumafix {
namespace {

TEST(DosNameTest, PatternMatching) {
  // The last dot decides: "config.cfg.bak" has the extension bak and so fails "*.CFG". An
  // extension pattern of "*" accepts an empty extension, which lets "C*.*" match CONFIG.
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"PAK?.PAK", "pak0.pak", true},
      {"PAK?.PAK", "PAK.PAK", false},  // "?" is exactly one character
      {"PAK?.PAK", "PAK10.PAK", false},
      {"PAK?.PAK", "PAK1.PAKX", false},
      {"*.CFG", "config.cfg", true},
      {"*.CFG", "config.cfg.bak", false},
      {"C*.*", "CONFIG", true},
      {"CONFIG", "CONFIG.CFG", false},
      {"CONFIG.", "CONFIG", true},
      {"*.*", ".hidden", true},
      {"LUMAFIX.DAT", "lumafix.dat", true},
      {"LUMAFIX.DAT", "LUMAFIX.DA", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
  }
}

TEST(DosNameTest, CaseHelpersChangeOnlyAsciiLetters) {
  // The characters @, [, ` and { lie directly outside the two letter ranges, so a bound wrong by
  // one would change them. Bytes above 127 must pass through untouched.
  EXPECT_EQ(UpperAscii("az@[`{AZ\xe9"), "AZ@[`{AZ\xe9");
  EXPECT_EQ(LowerAscii("AZ@[`{az\xc9"), "az@[`{az\xc9");
  EXPECT_TRUE(SameNameIgnoringCase("Pak0.PAK", "pAK0.pak"));
  EXPECT_FALSE(SameNameIgnoringCase("PAK0.PAK", "PAK0.PA"));
  EXPECT_FALSE(SameNameIgnoringCase("\xe9", "\xc9"));
}

TEST(DosNameTest, EndingSpelledLikeTheName) {
  EXPECT_EQ(WithEndingSpelledLike("config.cfg", "LMF"), "config.lmf");
  EXPECT_EQ(WithEndingSpelledLike("CONFIG.CFG", "LMF"), "CONFIG.LMF");
  EXPECT_EQ(WithEndingSpelledLike("Config.Cfg", "LM$"), "Config.Lm$");
  EXPECT_EQ(WithEndingSpelledLike("autoexec.lmf", "CFG"), "autoexec.cfg");
  EXPECT_EQ(WithEndingSpelledLike("x.c1g", "LMF"), "x.lMf");
}

}  // namespace
}  // namespace lumafix
