// What the files layer does with Windows's own file marks and its
// case-blind names.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "app/game_directory.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/transaction.h"
#include "driver/utf16.h"
#include "driver/user_folders.h"
#include "gameconfig/run_record.h"
#include "gameconfig/script_rewrite.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::ErrorOf;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

void Mark(const char* name, DWORD attributes) {
  ASSERT_NE(::SetFileAttributesA(name, attributes), 0) << name;
}

TEST(WindowsFilesTest, HiddenAndSystemFilesAreNotFound) {
  TempDir dir;
  for (const char* name : {"PAK1.PAK", "PAK2.PAK", "PAK3.PAK", "PAK4.PAK"}) {
    WriteFile(name, name);
  }
  Mark("PAK1.PAK", FILE_ATTRIBUTE_HIDDEN);
  Mark("PAK2.PAK", FILE_ATTRIBUTE_SYSTEM);
  Mark("PAK3.PAK", FILE_ATTRIBUTE_READONLY);
  Directory here = Directory::Read();
  EXPECT_EQ(FindFile(here, "PAK1.PAK"), "");
  EXPECT_EQ(FindFile(here, "PAK2.PAK"), "");
  EXPECT_EQ(FindFile(here, "PAK?.PAK"), "PAK3.PAK");  // read-only files count
  EXPECT_EQ(ErrorOf([&] { OpenTextInput(here, "PAK1.PAK"); }),
            "File not found");
  // A hidden file holds its name: a rename onto it is refused.
  EXPECT_EQ(ErrorOf([&] { RenameFile(here, "PAK4.PAK", "PAK1.PAK"); }),
            "File already exists");
  EXPECT_EQ(ReadFile("PAK4.PAK"), "PAK4.PAK");
  for (const char* name : {"PAK1.PAK", "PAK2.PAK", "PAK3.PAK"}) {
    Mark(name, FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(WindowsFilesTest, NamesInAnyLetterCase) {
  TempDir dir;
  WriteFile("Config.Cfg", "bind a b\r\n");
  Directory here = Directory::Read();
  EXPECT_EQ(FindFile(here, "config.cfg"), "CONFIG.CFG");
  EXPECT_EQ(here.NameOnDisk("CONFIG.CFG"), "Config.Cfg");
  File file = OpenTextInput(here, "CONFIG.CFG");
  CloseFile(file);
  // A rename onto a name that differs only in case is onto the file itself,
  // which is that name already; another file of that name in any case is
  // not replaced.
  RenameFile(here, "config.cfg", "CONFIG.CFG");
  EXPECT_EQ(ListDirectory("."), (Names{"Config.Cfg"}));
  WriteFile("other.cfg", "other");
  here = Directory::Read();
  EXPECT_EQ(ErrorOf([&] { RenameFile(here, "other.cfg", "config.CFG"); }),
            "File already exists");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "bind a b\r\n");
}

TEST(WindowsFilesTest, ReadOnlyHiddenSystemBackupIsClearedAndReplaced) {
  TempDir dir;
  WriteFile("CONFIG.CFG", "name me\r\n");
  WriteFile("CONFIG.LMF", "an older backup\r\n");
  Mark("CONFIG.LMF", FILE_ATTRIBUTE_READONLY);
  ScriptedConsole console;
  Settings settings;
  settings.gamma = 1;
  Directory here = ReadGameDirectory();
  Transaction transaction;
  StageScriptsAndRecord(transaction, here, settings,
                        FactsOf(testing::EngineNamed("original")), 0, std::nullopt,
                        std::nullopt, UserFolders{});
  transaction.Commit();
  EXPECT_EQ(ReadFile("CONFIG.LMF"), "name me\r\n");
  EXPECT_EQ(ReadFile("CONFIG.CFG"), "name me\r\nset vid_gamma 1 \r\n");
  // The old script keeps its own marks as the backup: none here.
  EXPECT_EQ(::GetFileAttributesA("CONFIG.LMF") & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(WindowsFilesTest, AReadOnlyFileIsNotWritten) {
  TempDir dir;
  WriteFile("REF_GL.DLL", "library");
  Mark("REF_GL.DLL", FILE_ATTRIBUTE_READONLY);
  Directory here = Directory::Read();
  File file = OpenBinary(here, "REF_GL.DLL");
  const std::uint8_t x[] = {'x'};
  EXPECT_EQ(ErrorOf([&] { WriteBytes(file, 1, x); }), "Path/File access error");
  CloseFile(file);
  EXPECT_EQ(ReadFile("REF_GL.DLL"), "library");
  Mark("REF_GL.DLL", FILE_ATTRIBUTE_NORMAL);
}

// A name typed with letters beyond ASCII reaches the program as it was
// typed (the command line in UTF-16, taken into UTF-8) and names the file.
TEST(WindowsFilesTest, NamesFromTheCommandLineReachTheProgram) {
  TempDir dir;
  WriteFile("LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  WriteFile("PAK0.PAK", "0");
  const std::string name = "r\xc3\xa9glages.ini";  // "réglages.ini"
  {
    std::ofstream ini(std::filesystem::path(std::u8string(
                          reinterpret_cast<const char8_t*>(name.c_str()))),
                      std::ios::binary);
    ini << "mine,1,0,1,1.5,.95,3,1\r\n";
  }
  const auto result = testing::RunLumafix(dir.path(), {name}, "y\n");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - 19),
            "PAK1.PAK created.\r\n");
  // The summary shows the INI file's caption: the file was read.
  EXPECT_NE(result.output.find("\r\nmine\r\n"), std::string::npos)
      << result.output;
}

// The game holding its archives open: the run finds out before it changes
// anything, and ends with the report its step would give.
TEST(WindowsFilesTest, AnArchiveTheGameHoldsOpenStopsTheRunFirst) {
  TempDir dir;
  std::filesystem::create_directory("baseq2");
  WriteFile("baseq2/LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  WriteFile("baseq2/PAK0.PAK", "0");
  // An earlier patch archive, to be written again in place.
  WriteFile("baseq2/PAK1.PAK", std::string(97004, 'T'));
  WriteFile("baseq2/CONFIG.CFG", "set vid_gamma 1\r\n");
  const HANDLE held =
      ::CreateFileW(L"baseq2\\PAK1.PAK", GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto result =
      testing::RunLumafix(dir.path() + "\\baseq2", {"#x,2,0,2,2,.8,1,1"});
  ::CloseHandle(held);
  EXPECT_EQ(result.output,
            "\r\nPermission denied in module LUMAFIX  at address "
            "000A:0046\r\n");
  EXPECT_EQ(result.exit_code, 255);
  // The scripts were not reached.
  EXPECT_EQ(ReadFile("baseq2/CONFIG.CFG"), "set vid_gamma 1\r\n");
  EXPECT_FALSE(std::filesystem::exists("baseq2/CONFIG.LMF"));
}

// A message that names a file names it as Windows spells paths.
TEST(WindowsFilesTest, MessagesNameFilesWithBackslashes) {
  TempDir dir;
  std::filesystem::create_directory("baseq2");
  const std::string library = testing::SyntheticRendererLibrary();
  WriteFile("REF_GL.DLL", library);
  Mark("REF_GL.DLL", FILE_ATTRIBUTE_READONLY);
  WriteFile("baseq2/LUMAFIX.DAT", testing::SyntheticDataFile(Settings{}));
  WriteFile("baseq2/PAK0.PAK", "0");
  const auto result =
      testing::RunLumafix(dir.path() + "\\baseq2", {"#x,2,1.5,2,2,.8,1,1"});
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.error, "lumafix: ..\\REF_GL.DLL: Permission denied\r\n");
  Mark("REF_GL.DLL", FILE_ATTRIBUTE_NORMAL);
}

// What the console is given to show: the program's UTF-8 as UTF-16, and
// bytes that are not UTF-8 through the console's code page.
TEST(WindowsConsoleTest, TextForTheConsole) {
  EXPECT_EQ(ConsoleUtf16(
                "[caf\xc3\xa9 \xd0\x9a\xd0\xb2\xd0\xb5\xd0\xb9\xd0\xba]", 850),
            L"[caf\u00e9 \u041a\u0432\u0435\u0439\u043a]");
  // A caption saved in code page 1252, and in 850.
  EXPECT_EQ(ConsoleUtf16("n\xe9"
                         "e.ini",
                         1252),
            L"n\u00e9e.ini");
  EXPECT_EQ(ConsoleUtf16("n\x82"
                         "e.ini",
                         850),
            L"n\u00e9e.ini");
}

}  // namespace
}  // namespace lumafix
