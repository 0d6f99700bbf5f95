// Whole Quake 2 runs of the built lumafix beside each engine's files: where
// the settings go, in whose terms, what the run says, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::FileExists;
using testing::ListDirectory;
using testing::ReadFile;
using testing::RunLumafix;
using testing::RunOptions;
using testing::TempDir;
using testing::WithoutCr;
using testing::WriteFile;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// An inline settings line: after the name come game 2, renderer intensity 1, gl_modulate 2, a
// field these tests do not check by itself, gamma .8 and two more. The expected texts in the
// tables below are worked out from these numbers, so a change here changes them all.
const char kPresets[] = "#q2,2,1,2,2,.8,1,1";
// The three settings stand between two lines of the player's own, so that a comparison of the
// whole file shows both which lines a run drops and that the others keep their text and order.
const char kConfig[] =
    "bind a +attack\nset vid_gamma \"1\"\nset intensity \"2\"\nset "
    "gl_modulate \"1\"\nname me\n";

// A Quake 2 install as the engines on Linux keep it: lower-case names,
// `beside` in the folder above baseq2. The player's home is a folder of
// its own, so that the machine's does not count.
struct Install {
  // The body uses relative names, so it relies on `dir`, a member and thus built before the body
  // runs, being the current folder by then. The tests read their results by relative names for the
  // same reason, so an Install must exist before any of them is used.
  explicit Install(const Names& beside) {
    fs::create_directories("baseq2");
    fs::create_directories("home");
    for (const std::string& name : beside) {
      // Only ref_gl.dll needs real contents, because a run for the original engine changes the
      // default intensity inside it. The other files tell the engine by their names, and any text
      // will do.
      WriteFile(name, name == "ref_gl.dll" ? testing::SyntheticRendererLibrary()
                                           : "program");
    }
    // The settings saved by an earlier run, in the order of the inline ones: game 2, intensity 0
    // (leave it alone), gl_modulate 1, gamma 1 in the fifth place.
    WriteFile("baseq2/LUMAFIX.DAT",
              testing::SyntheticDataFile({2, 0, 1, 1, 1, 1, 1}));
    // With pak0.pak present the archive a run makes is pak1.pak, the name the expected outputs
    // hold.
    WriteFile("baseq2/pak0.pak", "0");
    WriteFile("baseq2/config.cfg", kConfig);
    // HOME has to stay the first entry: a test below replaces environment[0] to move the home
    // folder. XDG_DATA_HOME is set as well because Yamagi Quake II can keep its files there
    // instead of in ~/.yq2.
    options.environment = {
        "HOME=" + dir.path() + "/home",
        "XDG_DATA_HOME=" + dir.path() + "/home/.local/share"};
  }
  // Runs in baseq2 with nothing on standard input. A test that has to answer a question or change
  // the environment calls RunLumafix itself.
  testing::RunResult Run(const std::vector<std::string>& arguments) const {
    return RunLumafix(dir.path() + "/baseq2", arguments, "", options);
  }
  TempDir dir;
  RunOptions options;
};

// Kept out of the table: the loop below adds it to the expected error of the case whose
// description starts with "nothing".
const char kNothingTells[] =
    "lumafix: the Quake 2 settings were written for the original engine: "
    "nothing beside this folder tells which engine you play with (for Yamagi "
    "Quake II or q2pro, give --engine yamagi or --engine q2pro)\n";

// The same settings come out differently for each engine. The original gets gamma and gl_modulate
// in config.cfg and its intensity through the library; a port gets all of them in autoexec.cfg.
// Yamagi's gamma is the inverse, 1 / .8 = 1.25 and 1 / .9 = 1.11, while q2pro takes .8 as it is. A
// gl_modulate of 0 leaves the player's own line in config.cfg.
TEST(Quake2EnginesTest, EachEngineGetsItsLinesWhereItReadsThem) {
  const struct {
    // More than a label: a description that starts with "nothing" also makes the loop expect
    // kNothingTells.
    const char* what;
    Names beside;
    std::vector<std::string> arguments;
    const char* output;
    const char* error;
    const char* config;
    const char* autoexec;  // "" for none
  } cases[] = {
      {"the original, by its library",
       {"quake2.exe", "ref_gl.dll"},
       {kPresets},
       "\r\nconfig.cfg and autoexec.cfg updated.\r\n\r\npak1.pak created.\r\n",
       "lumafix: ../ref_gl.dll: its default intensity is now 1; lumafix --undo "
       "puts the old one back\n",
       "bind a +attack\nname me\nset vid_gamma .8 \nset gl_modulate 2 \n",
       ""},
      {"nothing tells: the original's, said so",
       {},
       {kPresets},
       "\r\nconfig.cfg and autoexec.cfg updated.\r\n\r\npak1.pak created.\r\n",
       "lumafix: ../ref_gl.dll not found: the renderer's default intensity "
       "was not changed\n",
       "bind a +attack\nname me\nset vid_gamma .8 \nset gl_modulate 2 \n",
       ""},
      {"Yamagi on Linux",
       {"quake2", "q2ded", "ref_gl1.so", "ref_gl3.so", "ref_soft.so"},
       {kPresets},
       "\r\nconfig.cfg and autoexec.cfg updated for Yamagi Quake II.\r\n\r\n"
       "pak1.pak created.\r\n"
       "Yamagi Quake II: vid_gamma 1.25, gl1_intensity 1, gl3_intensity 1, "
       "r_modulate 2 in autoexec.cfg\r\n",
       "",
       "bind a +attack\nname me\n",
       "set vid_gamma 1.25\r\nset gl1_intensity 1\r\nset gl3_intensity "
       "1\r\nset r_modulate 2\r\n"},
      {"Yamagi's Windows zip, which holds the original's names too",
       {"quake2.exe", "ref_soft.dll", "ref_gl1.dll", "ref_gl3.dll",
        "yquake2.exe"},
       {"#q2,2,0,0,2,.9,1,1"},
       "\r\nconfig.cfg and autoexec.cfg updated for Yamagi Quake II.\r\n\r\n"
       "pak1.pak created.\r\n"
       "Yamagi Quake II: vid_gamma 1.11 in autoexec.cfg\r\n",
       "",
       "bind a +attack\nset gl_modulate \"1\"\nname me\n",
       "set vid_gamma 1.11\r\n"},
      {"q2pro",
       {"q2pro"},
       {kPresets},
       "\r\nconfig.cfg and autoexec.cfg updated for q2pro.\r\n\r\n"
       "pak1.pak created.\r\n"
       "q2pro: vid_gamma .8, intensity 1, gl_modulate 2 in autoexec.cfg\r\n",
       "",
       "bind a +attack\nname me\n",
       "set vid_gamma .8\r\nset intensity 1\r\nset gl_modulate 2\r\n"},
      {"a system-wide install named by the option",
       {},
       {"--engine", "yamagi", kPresets},
       "\r\nconfig.cfg and autoexec.cfg updated for Yamagi Quake II.\r\n\r\n"
       "pak1.pak created.\r\n"
       "Yamagi Quake II: vid_gamma 1.25, gl1_intensity 1, gl3_intensity 1, "
       "r_modulate 2 in autoexec.cfg\r\n",
       "",
       "bind a +attack\nname me\n",
       "set vid_gamma 1.25\r\nset gl1_intensity 1\r\nset gl3_intensity "
       "1\r\nset r_modulate 2\r\n"},
      {"the option wins over the folder",
       {"ref_gl.dll"},
       {kPresets, "--engine=q2pro"},
       "\r\nconfig.cfg and autoexec.cfg updated for q2pro.\r\n\r\n"
       "pak1.pak created.\r\n"
       "q2pro: vid_gamma .8, intensity 1, gl_modulate 2 in autoexec.cfg\r\n",
       "",
       "bind a +attack\nname me\n",
       "set vid_gamma .8\r\nset intensity 1\r\nset gl_modulate 2\r\n"},
  };
  for (const auto& c : cases) {
    Install install(c.beside);
    // Taken before the run so that the bytes can be compared afterwards; empty where the case has
    // no library.
    const std::string library =
        FileExists("ref_gl.dll") ? ReadFile("ref_gl.dll") : "";
    const auto result = install.Run(c.arguments);
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    std::string error = c.error;
    // The note comes after the message about the library, and the comparison below holds the two
    // to that order.
    if (std::string(c.what).starts_with("nothing")) error += kNothingTells;
    EXPECT_EQ(WithoutCr(result.error), error) << c.what;
    EXPECT_EQ(ReadFile("baseq2/config.cfg"), c.config) << c.what;
    // The backup must be the script exactly as it was before the run, dropped lines included.
    EXPECT_EQ(ReadFile("baseq2/config.lmf"), kConfig) << c.what;
    if (*c.autoexec == 0) {
      EXPECT_FALSE(FileExists("baseq2/autoexec.cfg")) << c.what;
    } else {
      EXPECT_EQ(ReadFile("baseq2/autoexec.cfg"), c.autoexec) << c.what;
    }
    // No library is looked for or patched for a port.
    if (!library.empty() &&
        std::string(c.output).find(" for ") != std::string::npos) {
      // The word " for " in the expected output marks a run for a port. Of the cases above only
      // the one where the option wins over the folder has both that and a library, so it alone
      // gets here.
      EXPECT_EQ(ReadFile("ref_gl.dll"), library) << c.what;
    }
    // Where case counts in file names, a patched library saved under the upper-case name would
    // leave a second file beside the one the game loads.
    EXPECT_FALSE(FileExists("REF_GL.DLL")) << c.what;
  }
}

// ref_gl1.so alone is enough to tell Yamagi Quake II. The run still succeeds, and since the whole
// error text is compared, the warning must be the only message.
TEST(Quake2EnginesTest, AHomeFolderAutoexecIsNamed) {
  Install install({"ref_gl1.so"});
  fs::create_directories("home/.yq2/baseq2");
  WriteFile("home/.yq2/baseq2/autoexec.cfg", "exec mine.cfg\n");
  const auto result = install.Run({kPresets});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(WithoutCr(result.error),
            "lumafix: warning: Yamagi Quake II runs " + install.dir.path() +
                "/home/.yq2/baseq2/autoexec.cfg in place of autoexec.cfg "
                "here: the settings lumafix wrote do not reach it (copy their "
                "lines into it, or remove it)\n");
  // It is only looked at.
  EXPECT_EQ(ReadFile("home/.yq2/baseq2/autoexec.cfg"), "exec mine.cfg\n");
  // Neither a backup nor a temporary may be left beside the player's file.
  EXPECT_EQ(ListDirectory("home/.yq2/baseq2"), Names{"autoexec.cfg"});
}

// The port runs a link there as it runs a file, and the note names it; a
// home folder whose name holds control characters is named escaped, so
// that the note moves no cursor.
TEST(Quake2EnginesTest, AHomeFolderAutoexecIsNamedWhateverItIs) {
  const struct {
    const char* what;
    // A hex escape in a literal runs on through every hex digit that follows. Here "[" and "m" end
    // the two escapes; a letter from a to f in their place would be taken into the number.
    std::string home;     // below the test's folder
    std::string printed;  // the home as the note names it
    bool link;
  } cases[] = {
      {"a link", "home", "home", true},
      {"a home with control characters", "ho\x1B[2J\x07me", "ho\\x1B[2J\\x07me",
       false},
  };
  for (const auto& c : cases) {
    Install install({"ref_gl1.so"});
    fs::create_directories(c.home + "/.yq2/baseq2");
    const std::string autoexec = c.home + "/.yq2/baseq2/autoexec.cfg";
    if (c.link) {
      WriteFile("mine.cfg", "exec mine.cfg\n");
      // The target is an absolute path because a relative one would be looked up from the link's
      // own folder.
      fs::create_symlink(install.dir.path() + "/mine.cfg", autoexec);
    } else {
      WriteFile(autoexec, "exec mine.cfg\n");
    }
    RunOptions options = install.options;
    // Replaces the HOME entry in a copy of the options, which is why the run below does not go
    // through Install::Run.
    options.environment[0] = "HOME=" + install.dir.path() + "/" + c.home;
    const auto result =
        RunLumafix(install.dir.path() + "/baseq2", {kPresets}, "", options);
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(WithoutCr(result.error),
              "lumafix: warning: Yamagi Quake II runs " + install.dir.path() +
                  "/" + c.printed +
                  "/.yq2/baseq2/autoexec.cfg in place of autoexec.cfg "
                  "here: the settings lumafix wrote do not reach it (copy "
                  "their lines into it, or remove it)\n")
        << c.what;
    // Reading follows the link, so in that case this checks that the file it points to is
    // unchanged.
    EXPECT_EQ(ReadFile(autoexec), "exec mine.cfg\n") << c.what;
  }
}

// Three kinds of refusal: a gamma of 0, which has no inverse for Yamagi; a number that would be
// written with a D exponent, such as .0142857142857143 as 1.42857142857143D-02, of which the
// engine would read 1.42857142857143; and wrong arguments, among them an engine name in the wrong
// case and an option without its value.
TEST(Quake2EnginesTest, WhatCannotBeWrittenIsRefusedBeforeAnyChange) {
  const struct {
    Names beside;
    std::vector<std::string> arguments;
    const char* output;
  } cases[] = {
      {{"ref_gl1.so"},
       {"#g,2,0,1,1,0,1,1"},
       "gamma 0 cannot be used with Yamagi Quake II: choose one above 0 and "
       "at most 200\r\n"},
      {{"ref_gl.dll"},
       {"#g,2,0,1,1,0,1,1"},
       "gamma 0 cannot be used with the original Quake 2: choose one above "
       "0\r\n"},
      {{"ref_gl.dll"},
       {"#g,2,0,1,1,.0142857142857143,1,1"},
       "gamma 1.42857142857143D-02 cannot be used with the original Quake 2: "
       "the engine reads only the digits before the D, 1.42857142857143; "
       "choose one below 1D+15 with at most 15 digits after the point\r\n"},
      {{"q2pro"},
       {"#g,2,1D+15,1,1,1,1,1"},
       "ref_gl_intensity 1D+15 cannot be used with q2pro: the engine reads "
       "only the digits before the D, 1; choose one below 1D+15 with at most "
       "15 digits after the point\r\n"},
      {{},
       {"--engine", "Yamagi", kPresets},
       "--engine takes original, yamagi or q2pro\r\n"},
      {{},
       {kPresets, "--engine"},
       "--engine takes original, yamagi or q2pro\r\n"},
      {{},
       {"--undo", kPresets},
       "--undo takes no settings: run lumafix --undo alone\r\n"},
  };
  for (const auto& c : cases) {
    Install install(c.beside);
    const auto before = testing::ReadTree(install.dir.path() + "/baseq2");
    const auto result = install.Run(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << c.output;
    EXPECT_EQ(result.output, c.output);
    // The settings saved before stay, too: only the INI file the inline
    // settings go through is new.
    auto after = testing::ReadTree(install.dir.path() + "/baseq2");
    // Cases refused for their arguments may have written no INI file; erasing a name that is not
    // in the map does nothing.
    after.erase("lumafix.ini");
    EXPECT_EQ(after, before) << c.output;
  }
}

// A port's summary gives the renderer's intensity its own word, never
// ref_gl.dll's, which it has none of.
TEST(Quake2EnginesTest, TheSummaryNamesAPort) {
  const struct {
    Names beside;
    const char* lines;
  } cases[] = {
      {{"q2pro.exe"},
       "             Engine = q2pro\r\n"
       "          intensity = (Leave intensity Alone)\r\n"},
      {{"ref_gl1.so", "ref_gl3.so"},
       "             Engine = Yamagi Quake II\r\n"
       "  gl1/gl3_intensity = (Leave gl1_intensity and gl3_intensity "
       "Alone)\r\n"},
  };
  for (const auto& c : cases) {
    Install install(c.beside);
    // Replaces the saved settings from the constructor: intensity 0 gives the "Leave ... Alone"
    // line, and gl_modulate 2 the last line of the summary.
    WriteFile("baseq2/LUMAFIX.DAT",
              testing::SyntheticDataFile({2, 0, 2, 2, 0.8, 1, 1}));
    // No settings are given, so the run shows the saved ones and reads its answer, "y", from
    // standard input.
    const auto result =
        RunLumafix(install.dir.path() + "/baseq2", {}, "y\n", install.options);
    EXPECT_EQ(result.exit_code, 0);
    // Searched for as one piece, so the lines must follow each other with nothing between them.
    // Each label ends at column 19: "Engine" has 13 blanks before it, "gl1/gl3_intensity" has 2.
    const std::string summary =
        std::string("               Game = 2 (Quake 2)\r\n") + c.lines +
        "        gl_modulate = 2 \r\n";
    EXPECT_NE(result.output.find(summary), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace lumafix
