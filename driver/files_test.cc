#include "driver/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::FileExists;
using testing::ListDirectory;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

TEST(FileItemsTest, CaptionAndSevenNumbers) {
  TempDir dir;
  WriteFile("T.INI", "Test,2,0,1,1.5,.8,1,1\r\n");
  File file = OpenTextInput("T.INI");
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
    File file = OpenTextInput("N.INI");
    for (double expected : c.values) {
      EXPECT_EQ(ReadNumberItem(file), expected) << c.bytes;
    }
    EXPECT_TRUE(AtEndOfFile(file)) << c.bytes;
  }
}

TEST(FileItemsTest, TextItems) {
  TempDir dir;
  WriteFile("T.INI", "  \"a,b\r\nc\" , next item  ,last\nLF line\r\n");
  File file = OpenTextInput("T.INI");
  EXPECT_EQ(ReadTextItem(file), "a,b\r\nc");
  EXPECT_EQ(ReadTextItem(file), "next item");
  EXPECT_EQ(ReadTextItem(file), "last");
  EXPECT_EQ(ReadTextItem(file), "LF line");
  EXPECT_EQ(ErrorOf([&] { ReadTextItem(file); }), "Input past end of file");
}

TEST(FileItemsTest, NumberTooLargeIsOverflow) {
  TempDir dir;
  WriteFile("T.INI", "1e999");
  File file = OpenTextInput("T.INI");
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
    File file = OpenTextInput("S.CFG");
    Names lines;
    while (!AtEndOfFile(file)) lines.push_back(ReadLine(file));
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(ErrorOf([&] { ReadLine(file); }), "Input past end of file");
  }
}

TEST(LineReaderTest, RemembersHowTheLastLineEnded) {
  TempDir dir;
  WriteFile("S.CFG", "a\nb\r\nc\rd");
  File file = OpenTextInput("S.CFG");
  const LineEnd expected[] = {LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCr,
                              LineEnd::kNone};
  for (LineEnd end : expected) {
    ReadLine(file);
    EXPECT_EQ(LastLineEnd(file), end);
  }
}

TEST(LineWriterTest, NumbersCarryOneTrailingBlank) {
  TempDir dir;
  File file = OpenTextOutput("OUT.CFG");
  WriteText(file, "set vid_gamma");
  WriteNumber(file, 1.5);
  WriteLineEnd(file);
  WriteText(file, "x");
  WriteLineEnd(file, LineEnd::kLf);
  CloseFile(file);
  CloseFile(file);  // closing a closed file does nothing
  EXPECT_EQ(ReadFile("OUT.CFG"), "set vid_gamma 1.5 \r\nx\n");
}

TEST(ByteAccessTest, ReadingPastTheEndGivesZeros) {
  TempDir dir;
  WriteFile("B.DAT", "12345");
  File file = OpenBinary("B.DAT");
  EXPECT_FALSE(AtEndOfFile(file));
  const std::vector<std::uint8_t> bytes = ReadBytes(file, 1, 8);
  EXPECT_EQ(bytes,
            (std::vector<std::uint8_t>{'1', '2', '3', '4', '5', 0, 0, 0}));
  EXPECT_TRUE(AtEndOfFile(file));
  EXPECT_EQ(NextPosition(file), 9);
  EXPECT_EQ(ReadBytes(file, 4, 1), (std::vector<std::uint8_t>{'4'}));
  EXPECT_EQ(ReadBytes(file, std::nullopt, 1), (std::vector<std::uint8_t>{'5'}));
}

TEST(ByteAccessTest, WritesReplaceAndExtend) {
  TempDir dir;
  WriteFile("B.DAT", "abc");
  File file = OpenBinary("B.DAT");
  const std::uint8_t xy[] = {'X', 'Y'};
  WriteBytes(file, 2, xy);
  WriteBytes(file, std::nullopt, xy);
  WriteBytes(file, 7, xy);
  EXPECT_EQ(FileLength(file), 8);
  CloseFile(file);
  EXPECT_EQ(ReadFile("B.DAT"), std::string("aXYXY\0XY", 8));
}

TEST(ByteAccessTest, PositionZeroIsABadRecordNumber) {
  TempDir dir;
  File file = OpenBinary("B.DAT");
  EXPECT_EQ(ErrorOf([&] { ReadBytes(file, 0, 1); }), "Bad record number");
  EXPECT_EQ(ErrorOf([&] { SetPosition(file, -3); }), "Bad record number");
}

TEST(OpeningTest, MissingFiles) {
  TempDir dir;
  File created = OpenBinary("NEW.DAT");
  CloseFile(created);
  EXPECT_EQ(ReadFile("NEW.DAT"), "");
  EXPECT_EQ(ErrorOf([] { OpenTextInput("NONE.INI"); }), "File not found");
  EXPECT_EQ(ErrorOf([] { OpenTextInput("NODIR\\X.INI"); }), "Path not found");
}

TEST(OpeningTest, ReadOnlyMarkIsHonoured) {
  TempDir dir;
  WriteFile("RO.DAT", "abc");
  testing::MakeReadOnly("RO.DAT");
  EXPECT_EQ(ErrorOf([] { OpenTextOutput("RO.DAT"); }),
            "Path/File access error");
  File file = OpenBinary("RO.DAT");
  EXPECT_EQ(ReadBytes(file, 1, 3), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  const std::uint8_t x[] = {'x'};
  EXPECT_EQ(ErrorOf([&] { WriteBytes(file, 1, x); }), "Path/File access error");
  CloseFile(file);
  EXPECT_EQ(ReadFile("RO.DAT"), "abc");
  EXPECT_TRUE(IsReadOnly("ro.dat"));
  MakeWritable("RO.DAT");
  EXPECT_FALSE(IsReadOnly("RO.DAT"));
}

TEST(OpeningTest, NamesActOnTheFileAsNamedOnDisk) {
  TempDir dir;
  WriteFile("pak1.pak", "old");
  File file = OpenTextOutput("PAK1.PAK");
  WriteText(file, "new");
  CloseFile(file);
  EXPECT_EQ(ListDirectory("."), (Names{"pak1.pak"}));
  EXPECT_EQ(ReadFile("pak1.pak"), "new");
}

TEST(DirectorySearchTest, PatternsAndOrder) {
  TempDir dir;
  for (const char* name :
       {"pak3.pak", "PAK1.PAK", "pak10.pak", "config.cfg", "README.TXT"}) {
    WriteFile(name, "");
  }
  std::filesystem::create_directory("PAK2.PAK");
  std::filesystem::create_symlink("README.TXT", "LINK.TXT");
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"PAK?.PAK", "PAK1.PAK"},
      {"pak3.PAK", "PAK3.PAK"},
      {"PAK2.PAK", ""},
      {"CONFIG.CFG", "CONFIG.CFG"},
      {"*.CFG", "CONFIG.CFG"},
      {"P*.*", "PAK1.PAK"},
      {"*.TXT", "LINK.TXT"},
      {"", "LINK.TXT"},
      {"PAK?", ""},
      {"LUMAFIX.DAT", ""},
      {"PAK??.PAK", "PAK10.PAK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFile(c.pattern), c.found) << c.pattern;
  }
}

TEST(DirectorySearchTest, ParentDirectoryGivesTheBareName) {
  TempDir dir;
  WriteFile("ref_gl.dll", "x");
  std::filesystem::create_directory("baseq2");
  std::filesystem::current_path("baseq2");
  EXPECT_EQ(FindFile("..\\REF_GL.DLL"), "REF_GL.DLL");
  EXPECT_EQ(FindFile("..\\OTHER.DLL"), "");
  std::filesystem::current_path(dir.path());
}

TEST(CreatedNameCaseTest, LowerCaseOnlyWhenTheGameFilesAreAllLowerCase) {
  struct Case {
    Names present;
    const char* created;
  } cases[] = {
      {{"pak0.pak", "pak1.pak"}, "lumafix.ini"},
      {{"config.cfg"}, "lumafix.ini"},
      {{"PAK0.PAK"}, "LUMAFIX.INI"},
      {{"pak0.pak", "PAK1.PAK"}, "LUMAFIX.INI"},
      {{"readme.txt"}, "LUMAFIX.INI"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.present) WriteFile(name, "");
    DecideCreatedNameCase();
    File file = OpenTextOutput("LUMAFIX.INI");
    CloseFile(file);
    EXPECT_TRUE(FileExists(c.created)) << c.created;
  }
  TempDir reset;
  DecideCreatedNameCase();
}

TEST(RenameTest, RenamesWithoutReplacing) {
  TempDir dir;
  WriteFile("pak1.pak", "one");
  WriteFile("pak2.pak", "two");
  DecideCreatedNameCase();
  EXPECT_EQ(ErrorOf([] { RenameFile("PAK1.PAK", "PAK2.PAK"); }),
            "File already exists");
  EXPECT_EQ(ReadFile("pak1.pak"), "one");
  EXPECT_EQ(ReadFile("pak2.pak"), "two");
  EXPECT_EQ(ErrorOf([] { RenameFile("PAK7.PAK", "PAK8.PAK"); }),
            "File not found");
  EXPECT_EQ(ErrorOf([] { RenameFile("PAK?.PAK", "PAK8.PAK"); }),
            "Bad file name");
  RenameFile("PAK1.PAK", "PAKB.PAK");
  EXPECT_EQ(ListDirectory("."), (Names{"pak2.pak", "pakb.pak"}));
  EXPECT_EQ(ReadFile("pakb.pak"), "one");
  TempDir reset;
  DecideCreatedNameCase();
}

TEST(DeleteTest, DeletesInOrderAndStopsAtAReadOnlyFile) {
  TempDir dir;
  for (const char* name : {"A.LMF", "B.LMF", "C.LMF", "KEEP.CFG"}) {
    WriteFile(name, "x");
  }
  testing::MakeReadOnly("B.LMF");
  EXPECT_EQ(ErrorOf([] { DeleteFiles("*.LMF"); }), "Path/File access error");
  EXPECT_EQ(ListDirectory("."), (Names{"B.LMF", "C.LMF", "KEEP.CFG"}));
  EXPECT_EQ(ErrorOf([] { DeleteFiles("NONE.LMF"); }), "File not found");
  DeleteFiles("c.lmf");
  EXPECT_EQ(ListDirectory("."), (Names{"B.LMF", "KEEP.CFG"}));
}

TEST(SystemTest, CommandLineText) {
  struct Case {
    std::vector<std::string> arguments;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"   "}, ""},
      {{"  #bright", "q1,1,0"}, "#BRIGHT Q1,1,0"},
      {{"q2.ini "}, "Q2.INI "},
      {{"\tab\xe9"}, "\tAB\xe9"},
  };
  for (const Case& c : cases) {
    SetCommandLine(c.arguments);
    EXPECT_EQ(CommandLineText(), c.text);
  }
  SetCommandLine({});
}

TEST(SystemTest, NoCommandInterpreterOnThisSystem) {
  EXPECT_EQ(ErrorOf([] { RunCommand(std::string(125, 'x')); }),
            "Illegal function call");
  EXPECT_EQ(ErrorOf([] { RunCommand("attrib -h -s -r CONFIG.LMF"); }),
            "Illegal function call");
}

}  // namespace
}  // namespace lumafix
