/*
 * Runs the probe, the patch, the intensity question and the undo against made-up libraries in
 * temporary directories. Each Quake2Install makes its baseq2 the current directory, so ".." is
 * where the code under test finds the library. A library is filler bytes with "inten" at a chosen
 * position, and the file is read back from disk after a patch. Cases that must not see each
 * other's files build their own install in a scope or loop turn of their own. A ScriptedConsole
 * supplies the typed answers and catches the screen output and the diagnostics.
 */
#include "settings/renderer_patch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/directory.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "settings/dialogue.h"
#include "settings/quake2_engine.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

// The library in the directory above the current one, as a run looks.
Position Probe() { return ProbeRendererLibrary(Directory::Read("..")); }
// Stages and commits in one go, and drops the returned bool, so tests judge by the file and the
// messages. The directory is read anew on each call and sees files written just before. It is
// declared ahead of the transaction and so outlives it.
void Patch(const Settings& settings) {
  Directory parent = Directory::Read("..");
  Transaction transaction;
  PatchRendererLibrary(transaction, parent, settings, 0);
  transaction.Commit();
}

using testing::ReadFile;
using testing::ScriptedConsole;
using testing::TempDir;
using testing::WriteFile;
using Bytes = std::vector<std::uint8_t>;

// A game directory "baseq2" below a Quake 2 directory holding the library;
// the game directory is the current one while it lives.
class Quake2Install {
 public:
  // The names are relative, so they count on dir_, built before this body runs, having made its
  // directory the current one.
  Quake2Install() {
    std::filesystem::create_directory("baseq2");
    std::filesystem::current_path("baseq2");
  }
  // This body runs before dir_ is destroyed, so baseq2 is no longer the current directory when the
  // temporary directory goes.
  ~Quake2Install() { std::filesystem::current_path(dir_.path()); }
  // Writes ../REF_GL.DLL with "inten" at the 1-based position (0 for none).
  std::string WriteLibrary(Position marker, std::size_t length = 170000) {
    // The filler is no number text, so a field left as made reads as no intensity. The default
    // length reaches past the last known field, which ends at 161509 + 15 = 161524.
    std::string library(length, '\x90');
    if (marker > 0)
      library.replace(static_cast<std::size_t>(marker) - 1, 5, "inten");
    WriteFile("../REF_GL.DLL", library);
    return library;
  }

 private:
  TempDir dir_;
};

// 0.5 shows that the number text has no zero before the point: ".5" takes two of the three
// characters.
TEST(IntensityTextTest, FiveBytes) {
  struct Case {
    double value;
    Bytes bytes;
  } cases[] = {
      {1, {0, '1', 0, 0, 0}},       {1.5, {0, '1', '.', '5', 0}},
      {0.5, {0, '.', '5', 0, 0}},   {10, {0, '1', '0', 0, 0}},
      {2.3, {0, '2', '.', '3', 0}},
  };
  for (const Case& c : cases) {
    const auto field = IntensityText(c.value);
    ASSERT_TRUE(field.has_value()) << c.value;
    EXPECT_EQ(Bytes(field->begin(), field->end()), c.bytes) << c.value;
  }
  // Both texts, "1.25" and "1000", have four characters, one more than the field takes.
  EXPECT_FALSE(IntensityText(1.25).has_value());
  EXPECT_FALSE(IntensityText(1000).has_value());
}

// The marker at 160166 is one byte off and must give 0: the probe looks at fixed positions and
// does not search.
TEST(ProbeTest, ThreeKnownPositions) {
  struct Case {
    Position marker;
    std::size_t length;
    Position found;
  } cases[] = {
      {160165, 170000, 160165}, {160677, 170000, 160677},
      {161509, 170000, 161509}, {160166, 170000, 0},
      {0, 170000, 0},           {160165, 160168, 0},
  };
  for (const Case& c : cases) {
    Quake2Install install;
    // WriteLibrary cannot make this file: putting five characters at offset 160164 of a
    // 160168-byte string would grow it to 160169 bytes and complete the marker.
    if (c.length < 160169) {
      // Too short to hold the whole marker at the first position.
      WriteFile("../REF_GL.DLL", std::string(c.length, 'x'));
    } else {
      install.WriteLibrary(c.marker, c.length);
    }
    EXPECT_EQ(Probe(), c.found) << c.marker;
  }
  Quake2Install none;
  EXPECT_EQ(Probe(), 0);
  // Probing must not create the library it fails to find.
  EXPECT_FALSE(testing::FileExists("../REF_GL.DLL"));
}

TEST(ProbeTest, MarkerIsCaseSensitive) {
  Quake2Install install;
  std::string library(170000, 'x');
  // Offset 160164 is the first position probed, so the capitals alone account for the 0.
  library.replace(160164, 5, "INTEN");
  WriteFile("../REF_GL.DLL", library);
  EXPECT_EQ(Probe(), 0);
}

// Follows an answer from the typed text, through the value AskRendererIntensity stores, to the
// bytes on disk. The stored value may differ from the answer: 2.34 becomes 2.3 and 0.25 becomes
// 0.2, -3 and 12 both become 1, and 0.04 and an empty answer become 0.
TEST(RendererIntensityTest, AnswersAndBytesWritten) {
  struct Case {
    const char* answer;
    double stored;
    Bytes bytes;
  } cases[] = {
      {"1", 1, {0, '1', 0, 0, 0}},
      {"2.34", 2.3, {0, '2', '.', '3', 0}},
      {"-3", 1, {0, '1', 0, 0, 0}},
      {"12", 1, {0, '1', 0, 0, 0}},
      {"10", 10, {0, '1', '0', 0, 0}},
      {"0.04", 0, {}},
      {"", 0, {}},
      {"0.25", 0.2, {0, '.', '2', 0, 0}},
  };
  for (const Position marker : {160165, 160677, 161509}) {
    for (const Case& c : cases) {
      Quake2Install install;
      const std::string library = install.WriteLibrary(marker);
      ScriptedConsole console({c.answer});
      Settings settings;
      // No case expects 5, so a value left unset by the question would show.
      settings.ref_gl_intensity = 5;
      AskRendererIntensity(settings, DefaultEngine());
      EXPECT_EQ(
          console.output(),
          std::string(
              "\r\n"
              "Enter Quake2 Default intensity (See Lumafix.txt for details)\r\n"
              "Recommend Default intensity set to 1\r\n"
              "Press enter to leave REF_GL.DLL alone\r\n"
              "Default Intensity? ") +
              c.answer + "\r\n");
      EXPECT_EQ(settings.ref_gl_intensity, c.stored) << c.answer;
      // A stored 0 means the library is left alone. Those cases list no bytes, so the file is
      // expected back as it was made.
      if (settings.ref_gl_intensity > 0) Patch(settings);
      std::string expected = library;
      for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        // The field starts at position marker + 11, which is offset marker + 10 in a string
        // counted from 0.
        expected[static_cast<std::size_t>(marker) + 10 + i] =
            static_cast<char>(c.bytes[i]);
      }
      // The whole file is compared, so a byte changed outside the field or a change of length
      // fails too.
      EXPECT_EQ(ReadFile("../REF_GL.DLL"), expected)
          << c.answer << " at " << marker;
    }
  }
}

TEST(RendererIntensityTest, MissingOrUnknownLibrary) {
  {
    Quake2Install install;
    // No answers are scripted: without a usable library the question is not put, and 0 replaces
    // the 5.
    ScriptedConsole console;
    Settings settings;
    settings.ref_gl_intensity = 5;
    AskRendererIntensity(settings, DefaultEngine());
    EXPECT_EQ(console.output(), "Cannot find REF_GL.DLL\r\n");
    EXPECT_EQ(settings.ref_gl_intensity, 0);
  }
  {
    Quake2Install install;
    const std::string library = install.WriteLibrary(0);
    ScriptedConsole console;
    Settings settings;
    settings.ref_gl_intensity = 5;
    AskRendererIntensity(settings, DefaultEngine());
    EXPECT_EQ(console.output(), "REF_GL.DLL corrupt or wrong version\r\n");
    EXPECT_EQ(settings.ref_gl_intensity, 0);
    // The question has just stored 0, so a value is set by hand to make the patch itself meet the
    // unknown library.
    settings.ref_gl_intensity = 1;
    // Nothing on the screen, which the batch run's player does not watch;
    // the warning on standard error says why the intensity stays.
    Patch(settings);
    // The output gathers over the whole block, so the same single line as before shows that Patch
    // printed nothing.
    EXPECT_EQ(console.output(), "REF_GL.DLL corrupt or wrong version\r\n");
    EXPECT_EQ(console.diagnostics(),
              "lumafix: warning: " + JoinPath("..", "REF_GL.DLL") +
                  " is not a version lumafix knows: its default intensity "
                  "was not changed\n");
    EXPECT_EQ(ReadFile("../REF_GL.DLL"), library);
  }
  {
    Quake2Install install;
    ScriptedConsole console;
    Settings settings;
    settings.ref_gl_intensity = 1;
    Patch(settings);
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.diagnostics(),
              "lumafix: " + JoinPath("..", "ref_gl.dll") +
                  " not found: the renderer's default intensity was not "
                  "changed\n");
    // Both spellings are checked because they are two different files where the file system minds
    // case, and the message names the lower-case one.
    EXPECT_FALSE(testing::FileExists("../REF_GL.DLL"));
    EXPECT_FALSE(testing::FileExists("../ref_gl.dll"));
  }
}

// A port has no library: its own variables are asked for, whatever stands
// beside baseq2.
TEST(RendererIntensityTest, APortIsAskedForItsOwnVariables) {
  const struct {
    Quake2Engine engine;
    const char* names;
  } cases[] = {{testing::EngineNamed("yamagi"), "gl1_intensity and gl3_intensity"},
               {testing::EngineNamed("q2pro"), "intensity"}};
  for (const auto& c : cases) {
    // No library is written, yet the question is asked and its answer kept, where the default
    // engine would stop at "Cannot find REF_GL.DLL".
    Quake2Install install;
    ScriptedConsole console({"1.5"});
    Settings settings;
    settings.ref_gl_intensity = 5;
    AskRendererIntensity(settings, FactsOf(c.engine));
    EXPECT_EQ(console.output(),
              std::string("\r\n"
                          "Enter Quake2 Default intensity (See Lumafix.txt for "
                          "details)\r\n"
                          "Recommend Default intensity set to 1\r\n"
                          "Press enter to leave ") +
                  c.names + " alone\r\nDefault Intensity? 1.5\r\n");
    EXPECT_EQ(settings.ref_gl_intensity, 1.5);
    EXPECT_FALSE(testing::FileExists("../REF_GL.DLL"));
  }
}

// The undo gives a known library its shipped 2 back, and leaves alone one
// that holds 2, one of no version known, and none at all.
TEST(RendererIntensityTest, TheUndoRestoresTheShippedIntensity) {
  for (const Position marker : {160165, 160677, 161509}) {
    Quake2Install install;
    const std::string library = install.WriteLibrary(marker);
    Settings settings;
    settings.ref_gl_intensity = 1.5;
    Patch(settings);
    // Makes sure the patch did change the file; otherwise the undo below would have nothing to
    // prove.
    ASSERT_NE(ReadFile("../REF_GL.DLL"), library);
    Directory parent = Directory::Read("..");
    const RendererPatch restore = PlanRendererRestore(parent);
    ASSERT_EQ(restore.outcome, RendererPatch::Outcome::kWrite) << marker;
    {
      Transaction transaction;
      StageRendererPatch(transaction, parent, restore, 0);
      transaction.Commit();
    }
    std::string expected = library;
    // The literal is split after "\0" because "\02" would be read as one octal escape, and the
    // length 5 is given because the text holds NULs.
    expected.replace(static_cast<std::size_t>(marker) + 10, 5,
                     std::string("\0" "2\0\0\0", 5));
    EXPECT_EQ(ReadFile("../REF_GL.DLL"), expected) << marker;
    // The directory is read again so that the plan is made from the restored file, not from a
    // listing taken before the commit.
    EXPECT_EQ(PlanRendererRestore(Directory::Read("..")).outcome,
              RendererPatch::Outcome::kNone)
        << "a second undo finds 2 there";
  }
  {
    // "2" followed by other bytes than NULs still reads 2.
    Quake2Install install;
    std::string library = install.WriteLibrary(160677);
    // Offset 160687 is the marker position 160677 + 10, the first byte of the field.
    library.replace(160687, 5, std::string("\0" "2\0xy", 5));
    WriteFile("../REF_GL.DLL", library);
    EXPECT_EQ(PlanRendererRestore(Directory::Read("..")).outcome,
              RendererPatch::Outcome::kNone);
    // The text begins with the same 2 but reads 2.5, so a write is planned: the number counts up
    // to its NUL, not just its first digit.
    library.replace(160687, 5, std::string("\0" "2.5\0", 5));
    WriteFile("../REF_GL.DLL", library);
    EXPECT_EQ(PlanRendererRestore(Directory::Read("..")).outcome,
              RendererPatch::Outcome::kWrite);
  }
  {
    Quake2Install install;
    install.WriteLibrary(0);
    EXPECT_EQ(PlanRendererRestore(Directory::Read("..")).outcome,
              RendererPatch::Outcome::kNone);
  }
  {
    Quake2Install install;
    EXPECT_EQ(PlanRendererRestore(Directory::Read("..")).outcome,
              RendererPatch::Outcome::kNone);
  }
}

// The intensity a known library holds now: the number text of its field,
// read up to its first NUL after the leading one; nothing where there is
// no library, one of no version known, one that ends inside the field, or
// a field that holds no number text.
TEST(RendererIntensityTest, TheIntensityALibraryHoldsNow) {
  using namespace std::string_literals;
  // Before a digit the NUL is written "\000", since an octal escape ends after three digits and
  // the digit then stands for itself. The s suffix keeps the NULs inside the string. The case that
  // gives -1 shows that reading a field sets no lower limit.
  const struct {
    Position marker;
    std::size_t length;
    std::string field;  // the five bytes at the marker + 10; "" as made
    std::optional<double> intensity;
  } cases[] = {
      {160677, 170000, "", std::nullopt},  // 0x90 bytes there
      {160677, 170000, "\0002\0\0\0"s, 2},
      {160165, 170000, "\0001.5\0"s, 1.5},
      {161509, 170000, "\0.5\0\0"s, 0.5},
      {160677, 170000, "\0002\0xy"s, 2},
      {160677, 170000, "\0002.5\0"s, 2.5},
      {160677, 170000, "-1\0\0\0"s, std::nullopt},
      {160677, 170000, "\0\0\0\0\0"s, std::nullopt},
      {160677, 170000, "\0002x\0\0"s, std::nullopt},
      {160677, 170000, "\0-1\0\0"s, -1},
      {0, 170000, "\0002\0\0\0"s, std::nullopt},  // no version known
      {160165, 160179, "", std::nullopt},         // ends inside the field
  };
  for (const auto& c : cases) {
    Quake2Install install;
    std::string library = install.WriteLibrary(c.marker, c.length);
    if (!c.field.empty()) {
      // Where the field of a library with "inten" at 160677 would be.
      const Position marker = c.marker == 0 ? 160677 : c.marker;
      // In the case without a marker the field still spells a readable 2, so the failed probe
      // alone accounts for the empty result.
      library.replace(static_cast<std::size_t>(marker) + 10, 5, c.field);
      WriteFile("../REF_GL.DLL", library);
    }
    EXPECT_EQ(RendererLibraryIntensity(Directory::Read("..")), c.intensity)
        << c.marker << " " << c.field.substr(1);
  }
  Quake2Install none;
  EXPECT_EQ(RendererLibraryIntensity(Directory::Read("..")), std::nullopt);
}

TEST(RendererIntensityTest, ValueTooLongForTheFieldLeavesTheLibraryAlone) {
  Quake2Install install;
  const std::string library = install.WriteLibrary(160677);
  ScriptedConsole console;
  Settings settings;
  // Set straight in the settings, without the question, so that a text of four characters reaches
  // the patch.
  settings.ref_gl_intensity = 1.25;
  Patch(settings);
  EXPECT_EQ(
      console.output(),
      "REF_GL.DLL left alone: Default intensity 1.25 does not fit in its 3 "
      "characters\r\n");
  // The value is refused outright, not shortened to "1.2" to make it fit.
  EXPECT_EQ(ReadFile("../REF_GL.DLL"), library);
}

TEST(RendererIntensityTest, FieldMustLieWhollyInsideTheLibrary) {
  // "inten" at 160165: the field is positions 160176 to 160180.
  for (const std::size_t length : {160179u, 160180u}) {
    Quake2Install install;
    const std::string library = install.WriteLibrary(160165, length);
    ScriptedConsole console;
    Settings settings;
    settings.ref_gl_intensity = 2;
    Patch(settings);
    const std::string after = ReadFile("../REF_GL.DLL");
    if (length == 160179u) {
      EXPECT_EQ(console.output(),
                "REF_GL.DLL left alone: it ends inside its default "
                "intensity\r\n");
      EXPECT_EQ(after, library);
    } else {
      EXPECT_EQ(console.output(), "");
      // The last byte of the field is the last of the file, so an unchanged size shows that the
      // write stayed in place.
      EXPECT_EQ(after.size(), length);
      // Offset 160175 is position 160176, where the field begins.
      EXPECT_EQ(after.substr(160175), std::string("\0"
                                                  "2\0\0\0",
                                                  5));
    }
  }
}

}  // namespace
}  // namespace lumafix
