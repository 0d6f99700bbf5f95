#include "driver/text_input.h"

#include <gtest/gtest.h>

#include "driver/directory.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

TEST(FileItemsTest, CaptionAndSevenNumbers) {
  TempDir dir;
  WriteFile("T.INI", "Test,2,0,1,1.5,.8,1,1\r\n");
  File file = OpenTextInput(Directory::Read(), "T.INI");
  EXPECT_EQ(ReadTextItem(file), "Test");
  for (double expected : {2.0, 0.0, 1.0, 1.5, 0.8, 1.0, 1.0}) {
    EXPECT_EQ(ReadNumberItem(file), expected);
  }
  EXPECT_EQ(ErrorOf([&] { ReadNumberItem(file); }), "Input past end of file");
}

TEST(FileItemsTest, NumberItems) {
  struct Case {
    std::string bytes;
    std::vector<double> values;
  } cases[] = {
      {"1.5abc", {1.5}},
      {"x", {0}},
      {"1 2,3", {1, 2, 3}},
      {"  4 ,5\r\n6", {4, 5, 6}},
      {",7", {0, 7}},
      {"1\n2\n", {1, 2}},  // lone LF ends items too
      {std::string("8\0\09", 4), {89}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile("N.INI", c.bytes);
    File file = OpenTextInput(Directory::Read(), "N.INI");
    for (double expected : c.values) {
      EXPECT_EQ(ReadNumberItem(file), expected) << c.bytes;
    }
    EXPECT_TRUE(AtEndOfFile(file)) << c.bytes;
  }
}

TEST(FileItemsTest, TextItems) {
  TempDir dir;
  WriteFile("T.INI", "  \"a,b\r\nc\" , next item  ,last\nLF line\r\n");
  File file = OpenTextInput(Directory::Read(), "T.INI");
  EXPECT_EQ(ReadTextItem(file), "a,b\r\nc");
  EXPECT_EQ(ReadTextItem(file), "next item");
  EXPECT_EQ(ReadTextItem(file), "last");
  EXPECT_EQ(ReadTextItem(file), "LF line");
  EXPECT_EQ(ErrorOf([&] { ReadTextItem(file); }), "Input past end of file");
}

TEST(FileItemsTest, NumberTooLargeIsOverflow) {
  TempDir dir;
  WriteFile("T.INI", "1e999");
  File file = OpenTextInput(Directory::Read(), "T.INI");
  EXPECT_EQ(ErrorOf([&] { ReadNumberItem(file); }), "Overflow");
}

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string bytes;
    Names lines;
  } cases[] = {
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"a\nb\r\n", {"a", "b"}},  // a lone LF ends a line as well
      {"x\r\n\x1Ay\r\n", {"x"}},
      {std::string("a\0b\r\n", 5), {"ab"}},
      {"\r\n\r\n", {"", ""}},
      {"last", {"last"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile("S.CFG", c.bytes);
    File file = OpenTextInput(Directory::Read(), "S.CFG");
    Names lines;
    while (!AtEndOfFile(file)) lines.push_back(ReadLine(file));
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(ErrorOf([&] { ReadLine(file); }), "Input past end of file");
  }
}

TEST(LineReaderTest, RemembersHowTheLastLineEnded) {
  TempDir dir;
  WriteFile("S.CFG", "a\nb\r\nc\rd");
  File file = OpenTextInput(Directory::Read(), "S.CFG");
  const LineEnd expected[] = {LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCr,
                              LineEnd::kNone};
  for (LineEnd end : expected) {
    ReadLine(file);
    EXPECT_EQ(LastLineEnd(file), end);
  }
}

}  // namespace
}  // namespace lumafix
