/*
 * Checks the item readers against values written out by hand, and the line readers against
 * Reference, a plain model of the same rules that works on the whole text at once.
 * ReadWithReadLine, ReadWithNextLine and ReadInPieces turn a file into the same list of lines and
 * line ends, so their results compare directly. Besides short cases, the files place line ends,
 * NULs and a Ctrl-Z around a block's end, where the buffer has to be refilled.
 */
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
  // The last number took the CR LF with it, so nothing is left, and that raises an error instead
  // of giving 0.
  EXPECT_EQ(ErrorOf([&] { ReadNumberItem(file); }), "Input past end of file");
}

TEST(FileItemsTest, NumberItems) {
  // An item runs to a comma, a blank or a line end, and its leading number counts: "1.5abc" is
  // taken whole and gives 1.5, while "x" and the empty item before the comma of ",7" give 0. The
  // explicit length 4 keeps the NULs in the string; reading drops them, so 8 and 9 join to 89.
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
  // Inside quotes the comma and the CR LF are text. Unquoted, the blanks around an item go, but
  // the one inside "next item" stays.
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

// The lines of a file and how each ended, read with ReadLine or with
// NextLine.
using Read = std::vector<std::pair<std::string, LineEnd>>;
Read ReadWithReadLine(const std::string& name) {
  File file = OpenTextInput(Directory::Read(), name);
  Read read;
  while (!AtEndOfFile(file)) {
    // A statement of its own: as arguments of one call, ReadLine and LastLineEnd could run in
    // either order.
    std::string line = ReadLine(file);
    read.emplace_back(std::move(line), LastLineEnd(file));
  }
  EXPECT_EQ(ErrorOf([&] { ReadLine(file); }), "Input past end of file");
  return read;
}
Read ReadWithNextLine(const std::string& name) {
  File file = OpenTextInput(Directory::Read(), name);
  Read read;
  std::string_view line;
  std::string spill;
  while (NextLine(file, line, spill)) {
    // Copied at once, as the view lasts only until the next read.
    read.emplace_back(std::string(line), LastLineEnd(file));
  }
  EXPECT_TRUE(AtEndOfFile(file));
  return read;
}

// The same read in pieces of at most `most` bytes, put together again.
Read ReadInPieces(const std::string& name, std::size_t most) {
  File file = OpenTextInput(Directory::Read(), name);
  Read read;
  std::string line;
  std::string_view piece;
  bool ends = false;
  while (NextLinePiece(file, most, piece, ends)) {
    EXPECT_LE(piece.size(), most);
    line.append(piece);
    // With `most` 1, "ab\r\n" comes as "a", "b" and an empty piece that ends; LastLineEnd tells of
    // this line only after that last piece.
    if (!ends) continue;
    read.emplace_back(line, LastLineEnd(file));
    line.clear();
  }
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(AtEndOfFile(file));
  return read;
}

// The line reader's rules, a byte at a time: NULs dropped, the end at a
// Ctrl-Z, a line ended by CR LF, a CR or an LF.
Read Reference(const std::string& bytes) {
  // With the NULs gone before the lines are split, CR NUL LF counts as one CR LF.
  std::string text;
  for (const char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\0') text.push_back(c);
  }
  Read read;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line.push_back(text[i]);
      continue;
    }
    LineEnd end = text[i] == '\n' ? LineEnd::kLf : LineEnd::kCr;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      end = LineEnd::kCrLf;
      ++i;
    }
    read.emplace_back(line, end);
    line.clear();
  }
  // Text that stops right after a line end has no further, empty line.
  if (!line.empty()) read.emplace_back(line, LineEnd::kNone);
  return read;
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
      {std::string("\0\0\r\n\0", 5), {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"last", {"last"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile("S.CFG", c.bytes);
    const Read read = ReadWithReadLine("S.CFG");
    Names lines;
    for (const auto& [line, end] : read) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(read, Reference(c.bytes)) << c.bytes;
    EXPECT_EQ(ReadWithNextLine("S.CFG"), read) << c.bytes;
    for (const std::size_t most : {1u, 2u, 1u << 20}) {
      EXPECT_EQ(ReadInPieces("S.CFG", most), read) << c.bytes << " " << most;
    }
  }
}

// The reader takes the file in blocks of 256 KiB: a line end, a NUL or a
// Ctrl-Z on either side of a block's end reads as anywhere else.
TEST(LineReaderTest, AtTheEndOfABlock) {
  constexpr std::size_t kBlock = 262144;
  // Two bytes short of a block, so that with shift 0 the tail's first two bytes end the block: in
  // "x\r\nafter" the CR is its last byte and the LF opens the next. Shifts 1 to 3 pull that many
  // more tail bytes into the block.
  const std::string filler(kBlock - 2, 'f');
  const std::string tails[] = {
      "\r\nafter\r\n",
      "x\r\nafter",
      "\rafter",
      "x\r",
      "\nx\n",
      std::string("x\0\0after\r\n", 10),
      std::string("\0\r\nz", 5),
      "x\x1A\r\nnever",
      "\r\x1Anever",
  };
  TempDir dir;
  for (const std::string& tail : tails) {
    for (const std::size_t shift : {0u, 1u, 2u, 3u}) {
      const std::string bytes = filler.substr(shift) + tail + "\r\nend";
      WriteFile("S.CFG", bytes);
      const Read expected = Reference(bytes);
      EXPECT_EQ(ReadWithReadLine("S.CFG"), expected) << tail << " " << shift;
      EXPECT_EQ(ReadWithNextLine("S.CFG"), expected) << tail << " " << shift;
      // 1 << 20 is more than a block, so there the buffer's end cuts a piece, not the limit.
      for (const std::size_t most : {7u, 1u << 20}) {
        EXPECT_EQ(ReadInPieces("S.CFG", most), expected)
            << tail << " " << shift << " " << most;
      }
    }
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
