/*
 * Runs the directory listing and its DOS-name operations against real files in a temporary
 * directory. Each disk test creates its files by relative name first and calls Directory::Read
 * afterwards, since the listing is a snapshot that does not see files made later. Searches and
 * lookups are compared with expected names or with a plain scan, and renames with both the disk
 * and the listing. Cases needing two spellings of one name, or a link, are left out or replaced on
 * Windows.
 */
#include "driver/directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::ListDirectory;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

TEST(DirectorySearchTest, PatternsAndOrder) {
  TempDir dir;
  for (const char* name :
       {"pak3.pak", "PAK1.PAK", "pak10.pak", "config.cfg", "README.TXT"}) {
    WriteFile(name, "");
  }
  // A directory with a fitting name must be passed over, which is why the pattern "PAK2.PAK" below
  // finds nothing.
  std::filesystem::create_directory("PAK2.PAK");
#ifdef _WIN32
  // Making a link takes a privilege there; a plain file stands in.
  WriteFile("LINK.TXT", "");
#else
  std::filesystem::create_symlink("README.TXT", "LINK.TXT");  // a link counts
#endif
  const Directory here = Directory::Read();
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
      {"..\\PAK1.PAK", ""},
  };
  // The bytewise order on disk is LINK.TXT, PAK1.PAK, README.TXT, config.cfg, pak10.pak, pak3.pak,
  // capitals before small letters. So the empty pattern gives LINK.TXT, and "P*.*" gives PAK1.PAK.
  // "PAK?" finds nothing because it has no extension and each of the PAK files has one.
  for (const Case& c : cases) {
    EXPECT_EQ(FindFile(here, c.pattern), c.found) << c.pattern;
  }
}

// The search finds what a scan of every name in bytewise order finds,
// with or without wildcards, however the names differ by case or by a dot
// at the end.
TEST(DirectorySearchTest, FindsWhatAScanOfEveryNameFinds) {
  TempDir dir;
  // Chosen to collide: three spellings of pak1.pak, ABC against "abc.", and "x.y." against X.Y,
  // which differ by case and by the final dot at once.
  const Names names = {"ABC",      "abc.", "Abc.Def", "pak1.pak", "PAK1.PAK",
                       "Pak1.Pak", "x.y.", "X.Y",     ".hidden",  "config.cfg"};
#ifdef _WIN32
  // One spelling a name there: a plain set.
  const Names present = {"ABC",  "Abc.Def", "pak1.pak",
                         "x.y.", ".hidden", "config.cfg"};
#else
  const Names present = names;
#endif
  for (const std::string& name : present) WriteFile(name, "");
  const Directory here = Directory::Read();
  // The model against which FindFile is checked: no hashes and no second lookup for the dot. It
  // walks the listing rather than `names`, so whatever the listing leaves out is missing on both
  // sides.
  const auto scan = [&](std::string_view pattern) {
    for (const std::string& name : here.names()) {
      if (MatchesPattern(pattern, name)) return UpperAscii(name);
    }
    return std::string();
  };
  // Goes over all the names, not just those present, so on Windows the spellings that were not
  // created still serve as patterns.
  for (const std::string& name : names) {
    // Each name is tried as it is, in both cases, with a dot added and with its last character cut
    // off: "x.y." also gives "x.y.." and "x.y", and "ABC" gives "ABC." and "AB".
    for (const std::string& pattern :
         {name, UpperAscii(name), LowerAscii(name), name + ".",
          name.substr(0, name.size() - 1), std::string("PAK?.PAK"),
          std::string("*.CFG")}) {
      EXPECT_EQ(FindFile(here, pattern), scan(pattern)) << pattern;
    }
  }
}

TEST(DirectorySearchTest, AParentDirectoryIsReadByItsPath) {
  TempDir dir;
  WriteFile("ref_gl.dll", "x");
  std::filesystem::create_directory("baseq2");
  // The listing is read from inside baseq2, so ".." is the directory that holds ref_gl.dll.
  std::filesystem::current_path("baseq2");
  const Directory parent = Directory::Read("..");
  EXPECT_EQ(FindFile(parent, "REF_GL.DLL"), "REF_GL.DLL");
  EXPECT_EQ(FindFile(parent, "OTHER.DLL"), "");
#ifdef _WIN32
  const char* kPath = "..\\ref_gl.dll";
#else
  const char* kPath = "../ref_gl.dll";
#endif
  // The path must carry the spelling on disk, not the capitals asked for, or it would not open
  // where letter case matters.
  EXPECT_EQ(parent.PathOf(parent.NameOnDisk("REF_GL.DLL")), kPath);
  // Leaves baseq2 before the temporary directory goes out of scope.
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
    const char* on_disk;
  } cases[] = {
      {"", "PAK0.PAK", "Pak0.pak"},
      {"", "Pak0.pak", "Pak0.pak"},
      {"sub", "PAK0.PAK", "pak0.PAK"},
      {"sub", "PAK1.PAK", ""},  // a directory is not a file
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Each case reads its directory afresh; "" stands for the current one, where the only file is
    // Pak0.pak.
    EXPECT_EQ(Directory::Read(c.directory).NameOnDisk(c.name), c.on_disk)
        << c.name;
  }
}

#ifndef _WIN32
// Only where names differ by their letter case can both spellings be there.
TEST(DirectorySearchTest, CaseBlindLookupPrefersTheExactSpelling) {
  TempDir dir;
  for (const char* name : {"LUMAFIX.DAT", "lumafix.dat"}) WriteFile(name, name);
  const Directory here = Directory::Read();
  EXPECT_EQ(here.NameOnDisk("lumafix.dat"), "lumafix.dat");
  EXPECT_EQ(here.NameOnDisk("LUMAFIX.DAT"), "LUMAFIX.DAT");
  // Otherwise the first in bytewise order.
  EXPECT_EQ(here.NameOnDisk("Lumafix.Dat"), "LUMAFIX.DAT");
  // Both spellings come back in bytewise order, whatever the case of the name asked for.
  EXPECT_EQ(here.SpellingsOf("lumafix.DAT"),
            (Names{"LUMAFIX.DAT", "lumafix.dat"}));
  EXPECT_EQ(here.SpellingsOf("CONFIG.CFG"), Names{});
}
#endif

TEST(RenameTest, RenamesWithoutReplacing) {
  TempDir dir;
  WriteFile("pak1.pak", "one");
  WriteFile("pak2.pak", "two");
  Directory here = Directory::Read();
  // The names given are in capitals and the files in small letters, so the refusal shows that the
  // clash is found without regard to case.
  EXPECT_EQ(ErrorOf([&] { RenameFile(here, "PAK1.PAK", "PAK2.PAK"); }),
            "File already exists");
  // A refused rename must leave both files with their contents.
  EXPECT_EQ(ReadFile("pak1.pak"), "one");
  EXPECT_EQ(ReadFile("pak2.pak"), "two");
  EXPECT_EQ(ErrorOf([&] { RenameFile(here, "PAK7.PAK", "PAK8.PAK"); }),
            "File not found");
  // The wildcard is refused outright, though it would match both files.
  EXPECT_EQ(ErrorOf([&] { RenameFile(here, "PAK?.PAK", "PAK8.PAK"); }),
            "Bad file name");
  RenameFile(here, "PAK1.PAK", "pakb.pak");
  EXPECT_EQ(ListDirectory("."), (Names{"pak2.pak", "pakb.pak"}));
  // The listing was not read again: it agrees with the disk only because the rename noted the old
  // name's removal and the new name's arrival.
  EXPECT_EQ(here.names(), ListDirectory("."));
  EXPECT_EQ(ReadFile("pakb.pak"), "one");
}

// Only the last four characters count: "LM$" is one too short, ".LM~" is just enough, and "x.lm$x"
// has the ending in the wrong place.
TEST(DeleteTest, TheProgramsOwnNamesByTheirEnding) {
  struct Case {
    const char* name;
    bool own;
  } cases[] = {
      {"CONFIG.LM$", true},   {"config.lm~", true},  {"PakNew.Lm$", true},
      {"shot.png.lm$", true}, {".LM~", true},        {"LM$", false},
      {"CONFIG.LMF", false},  {"CONFIG.CFG", false}, {"x.lm$x", false},
      {"x.lm", false},        {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOwnTemporaryName(c.name), c.own) << c.name;
  }
}

}  // namespace
}  // namespace lumafix
