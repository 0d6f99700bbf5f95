#include "driver/files.h"

#include <gtest/gtest.h>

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
  MakeWritable("ro.dat");
  File writable = OpenTextOutput("RO.DAT");
  WriteText(writable, "new");
  CloseFile(writable);
  EXPECT_EQ(ReadFile("RO.DAT"), "new");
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
#ifdef _WIN32
  // Making a link takes a privilege there; a plain file stands in.
  WriteFile("LINK.TXT", "");
#else
  std::filesystem::create_symlink("README.TXT", "LINK.TXT");  // a link counts
#endif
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

TEST(DirectorySearchTest, CaseBlindLookupGivesTheSpellingOnDisk) {
  TempDir dir;
  WriteFile("Pak0.pak", "");
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("sub/PAK1.PAK");
  WriteFile("sub/pak0.PAK", "");
  struct Case {
    const char* directory;
    const char* name;
    const char* path;
  } cases[] = {
      {"", "PAK0.PAK", "Pak0.pak"},
      {"", "Pak0.pak", "Pak0.pak"},
      {"sub", "PAK0.PAK", "sub/pak0.PAK"},
      {"sub", "PAK1.PAK", ""},  // a directory is not a file
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindCaseBlind(c.directory, c.name), c.path) << c.name;
  }
}

#ifndef _WIN32
// Only where names differ by their letter case can both spellings be there.
TEST(DirectorySearchTest, CaseBlindLookupPrefersTheExactSpelling) {
  TempDir dir;
  for (const char* name : {"LUMAFIX.DAT", "lumafix.dat"}) WriteFile(name, name);
  EXPECT_EQ(FindCaseBlind("", "lumafix.dat"), "lumafix.dat");
  EXPECT_EQ(FindCaseBlind("", "LUMAFIX.DAT"), "LUMAFIX.DAT");
  // Otherwise the first in bytewise order.
  EXPECT_EQ(FindCaseBlind("", "Lumafix.Dat"), "LUMAFIX.DAT");
}
#endif

TEST(CreatedNameCaseTest, TheArchivesDecideThenConfigCfg) {
  struct Case {
    Names present;
    const char* created;
  } cases[] = {
      {{"pak0.pak", "pak1.pak"}, "lumafix.ini"},
      {{"pak0.pak", "PAK1.PAK"}, "lumafix.ini"},  // any lower-case archive
      {{"PAK0.PAK", "pak1.pak"}, "lumafix.ini"},
      {{"pak0.pak", "CONFIG.CFG"}, "lumafix.ini"},
      {{"PAK0.PAK", "config.cfg"}, "LUMAFIX.INI"},
      {{"Pak0.pak"}, "LUMAFIX.INI"},  // not in lower case
      {{"config.cfg"}, "lumafix.ini"},
      {{"CONFIG.CFG"}, "LUMAFIX.INI"},
      {{"readme.txt", "pak10.pak"}, "LUMAFIX.INI"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.present) WriteFile(name, "");
    SetCreatedNameCase(DecideCreatedNameCase());
    File file = OpenTextOutput("LUMAFIX.INI");
    CloseFile(file);
    EXPECT_TRUE(FileExists(c.created)) << c.present[0] << " " << c.created;
    File exact = OpenTextOutput("Exact.Name", Spelling::kAsGiven);
    CloseFile(exact);
    EXPECT_TRUE(FileExists("Exact.Name"));
  }
  SetCreatedNameCase(NameCase::kUpper);
}

TEST(RenameTest, RenamesWithoutReplacing) {
  TempDir dir;
  WriteFile("pak1.pak", "one");
  WriteFile("pak2.pak", "two");
  SetCreatedNameCase(DecideCreatedNameCase());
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
  SetCreatedNameCase(NameCase::kUpper);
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

}  // namespace
}  // namespace lumafix
