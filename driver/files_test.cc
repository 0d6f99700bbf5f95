/*
 * Exercises the file layer against real files, from line endings and byte positions to name
 * matching and the errors that failures raise. Each test makes a TempDir, puts any starting files
 * in it, and only then takes the Directory listing that the open calls work through. Results are
 * checked both by reading the file back from disk and, where names matter, by comparing the
 * listing with what is there.
 */
#include "driver/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/directory.h"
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

TEST(LineWriterTest, LinesEndAsAsked) {
  TempDir dir;
  Directory here = Directory::Read();
  File file = OpenTextOutput(here, "OUT.CFG");
  WriteText(file, "set vid_gamma 1.5 ");
  WriteLineEnd(file);
  WriteText(file, "x");
  // The call without an argument ends its line with CR LF; LF alone has to be asked for. The space
  // after 1.5 must survive, as nothing is trimmed.
  WriteLineEnd(file, LineEnd::kLf);
  CloseFile(file);
  CloseFile(file);  // closing a closed file does nothing
  EXPECT_EQ(ReadFile("OUT.CFG"), "set vid_gamma 1.5 \r\nx\n");
}

TEST(ByteAccessTest, ReadingPastTheEndGivesZeros) {
  TempDir dir;
  WriteFile("B.DAT", "12345");
  Directory here = Directory::Read();
  File file = OpenBinary(here, "B.DAT");
  EXPECT_FALSE(AtEndOfFile(file));
  // Positions count from 1, so bytes 1 to 5 come from the file and 6 to 8 are filled with zeros.
  const std::vector<std::uint8_t> bytes = ReadBytes(file, 1, 8);
  EXPECT_EQ(bytes,
            (std::vector<std::uint8_t>{'1', '2', '3', '4', '5', 0, 0, 0}));
  EXPECT_TRUE(AtEndOfFile(file));
  // The position moves by the count asked for, not by the bytes found: 1 + 8 = 9, though the file
  // ends at 5.
  EXPECT_EQ(NextPosition(file), 9);
  EXPECT_EQ(ReadBytes(file, 4, 1), (std::vector<std::uint8_t>{'4'}));
  // Without a position, the read goes on where the last one stopped: byte 4 was read, so this
  // gives byte 5.
  EXPECT_EQ(ReadBytes(file, std::nullopt, 1), (std::vector<std::uint8_t>{'5'}));
}

TEST(ByteAccessTest, WritesReplaceAndExtend) {
  TempDir dir;
  WriteFile("B.DAT", "abc");
  Directory here = Directory::Read();
  File file = OpenBinary(here, "B.DAT");
  const std::uint8_t xy[] = {'X', 'Y'};
  WriteBytes(file, 2, xy);
  WriteBytes(file, std::nullopt, xy);
  // The first two writes fill bytes 2-3 and 4-5. Starting at 7 skips byte 6, which must read as
  // zero, and ends the file at 8.
  WriteBytes(file, 7, xy);
  EXPECT_EQ(FileLength(file), 8);
  CloseFile(file);
  // The explicit length keeps the zero byte from ending the expected string early.
  EXPECT_EQ(ReadFile("B.DAT"), std::string("aXYXY\0XY", 8));
}

TEST(ByteAccessTest, PositionZeroIsABadRecordNumber) {
  TempDir dir;
  Directory here = Directory::Read();
  File file = OpenBinary(here, "B.DAT");
  EXPECT_EQ(ErrorOf([&] { ReadBytes(file, 0, 1); }), "Bad record number");
  EXPECT_EQ(ErrorOf([&] { SetPosition(file, -3); }), "Bad record number");
}

TEST(OpeningTest, MissingFiles) {
  TempDir dir;
  Directory here = Directory::Read();
  File created = OpenBinary(here, "NEW.DAT");
  CloseFile(created);
  EXPECT_EQ(ReadFile("NEW.DAT"), "");
  EXPECT_EQ(here.names(), (Names{"NEW.DAT"}));  // the listing keeps in step
  EXPECT_EQ(ErrorOf([&] { OpenTextInput(here, "NONE.INI"); }),
            "File not found");
  // Reading a directory that does not exist gives an empty listing; the error comes only when a
  // file is opened.
  const Directory missing = Directory::Read("NODIR");
  EXPECT_EQ(missing.names(), Names{});
  EXPECT_EQ(ErrorOf([&] { OpenTextInput(missing, "X.INI"); }),
            "File not found");
}

TEST(OpeningTest, ReadOnlyMarkIsHonoured) {
  TempDir dir;
  WriteFile("RO.DAT", "abc");
  testing::MakeReadOnly("RO.DAT");
  Directory here = Directory::Read();
  EXPECT_EQ(ErrorOf([&] { OpenTextOutput(here, "RO.DAT"); }),
            "Path/File access error");
  // A binary open of a read-only file succeeds for reading, and the refusal waits for the first
  // write.
  File file = OpenBinary(here, "RO.DAT");
  EXPECT_EQ(ReadBytes(file, 1, 3), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  const std::uint8_t x[] = {'x'};
  EXPECT_EQ(ErrorOf([&] { WriteBytes(file, 1, x); }), "Path/File access error");
  CloseFile(file);
  EXPECT_EQ(ReadFile("RO.DAT"), "abc");
  std::filesystem::permissions("RO.DAT", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // The listing dates from when the mark was set, yet the open succeeds: the mark is not
  // remembered from it.
  File writable = OpenTextOutput(here, "RO.DAT");
  WriteText(writable, "new");
  CloseFile(writable);
  EXPECT_EQ(ReadFile("RO.DAT"), "new");
}

TEST(OpeningTest, NamesActOnTheFileAsNamedOnDisk) {
  TempDir dir;
  WriteFile("pak1.pak", "old");
  Directory here = Directory::Read();
  File file = OpenTextOutput(here, "PAK1.PAK");
  WriteText(file, "new");
  CloseFile(file);
  // One entry shows that the differently cased name reached the existing file instead of creating
  // a second.
  EXPECT_EQ(ListDirectory("."), (Names{"pak1.pak"}));
  EXPECT_EQ(ReadFile("pak1.pak"), "new");
}

TEST(OpeningTest, ANewFileIsSpelledAsGiven) {
  TempDir dir;
  WriteFile("pak0.pak", "");
  Directory here = Directory::Read();
  for (const char* name : {"Exact.Name", "UPPER.INI"}) {
    File file = OpenTextOutput(here, name);
    CloseFile(file);
  }
  // Capitals sort before small letters, so pak0.pak comes last.
  EXPECT_EQ(ListDirectory("."), (Names{"Exact.Name", "UPPER.INI", "pak0.pak"}));
  EXPECT_EQ(here.names(), ListDirectory("."));
}

}  // namespace
}  // namespace lumafix
