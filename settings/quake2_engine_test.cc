/*
 * Checks the Quake 2 engine table and the functions that read it, from telling an engine to the
 * script lines written for it. The tests follow a run's own path: folder names or an option word
 * give an EngineChoice, its engine gives an EngineFacts row, and that row decides the lines, the
 * refusals and the home folder. Expected values are mostly whole texts, so a change of wording,
 * number form or order in the table shows up here. Tests that write files work through relative
 * paths in a TempDir, and the home folder tests also set HOME and XDG_DATA_HOME, so both are
 * process-wide state that must be put back afterwards.
 */
#include "settings/quake2_engine.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/number.h"
#include "driver/system_paths.h"
#include "driver/user_folders.h"
#include "settings/settings.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// The engine told by an install whose folder above baseq2 holds `parent`
// and whose baseq2 holds `data`.
EngineChoice TellFrom(const std::vector<std::string>& parent,
                      const std::vector<std::string>& data) {
  // Must come first: the relative paths below land in this folder only because TempDir makes it
  // the current one. A fresh folder for each call also keeps one case's names from telling the
  // engine in the next.
  TempDir dir;
  fs::create_directories("baseq2");
  // The content is a filler, since an engine is told by file names alone.
  for (const std::string& name : parent) WriteFile(name, "x");
  for (const std::string& name : data) WriteFile("baseq2/" + name, "x");
  // Both folders are read once their files are written. The choice is worked out before `dir` goes
  // out of scope, so the folder still stands while it is being read.
  return TellQuake2Engine(Directory::Read(dir.path()),
                          Directory::Read(dir.path() + "/baseq2"));
}

// Covers the order of ranks (Yamagi 0, q2pro 1, original 2) and the rule that q2pro is told only
// where no renderer library stands beside it. A new engine row needs cases here for its own names
// and for its names mixed with those of the others.
TEST(Quake2EngineTest, TheFolderAboveBaseq2TellsTheEngine) {
  using By = EngineChoice::By;
  // `by` tells apart two results with the same engine: the original told by its files (kFolder)
  // and the original taken as the default (kNothing). The last case shows that `beside` needs an
  // engine that was told: q2pro.exe with ref_other.so gives the default and no mention of q2pro.
  const struct {
    std::vector<std::string> parent;
    std::vector<std::string> data;
    Quake2Engine engine;
    By by;
    bool q2pro_beside;  // said to stand beside the engine told
  } cases[] = {
      // Nothing tells: a system-wide install keeps no program beside baseq2.
      {{}, {}, testing::EngineNamed("original"), By::kNothing, false},
      {{"readme.txt", "quake2"},
       {},
       testing::EngineNamed("original"),
       By::kNothing,
       false},
      // The original, by its library or by its program with the software
      // renderer, in any letter case.
      {{"REF_GL.DLL"},
       {},
       testing::EngineNamed("original"),
       By::kFolder,
       false},
      {{"quake2.exe", "ref_soft.dll"},
       {},
       testing::EngineNamed("original"),
       By::kFolder,
       false},
      {{"Quake2.EXE", "REF_SOFT.dll"},
       {},
       testing::EngineNamed("original"),
       By::kFolder,
       false},
      // The program alone tells nothing.
      {{"quake2.exe"},
       {},
       testing::EngineNamed("original"),
       By::kNothing,
       false},
      // Yamagi's own names, also where its Windows zip holds the original's
      // quake2.exe and ref_soft.dll beside them.
      {{"quake2", "ref_gl1.so", "ref_soft.so", "q2ded"},
       {},
       testing::EngineNamed("yamagi"),
       By::kFolder,
       false},
      {{"ref_gl3.so"}, {}, testing::EngineNamed("yamagi"), By::kFolder, false},
      {{"ref_gles3.so"},
       {},
       testing::EngineNamed("yamagi"),
       By::kFolder,
       false},
      {{"quake2.exe", "ref_soft.dll", "ref_gl1.dll", "ref_gl3.dll"},
       {},
       testing::EngineNamed("yamagi"),
       By::kFolder,
       false},
      {{"YQUAKE2.EXE"}, {}, testing::EngineNamed("yamagi"), By::kFolder, false},
      {{"ref_gles3.dll"},
       {},
       testing::EngineNamed("yamagi"),
       By::kFolder,
       false},
      // q2pro: its program, or its menu inside baseq2, with no renderer
      // library beside it.
      {{"q2pro"}, {}, testing::EngineNamed("q2pro"), By::kFolder, false},
      {{"q2pro.exe"}, {}, testing::EngineNamed("q2pro"), By::kFolder, false},
      {{"Q2PRO64.EXE"}, {}, testing::EngineNamed("q2pro"), By::kFolder, false},
      {{}, {"q2pro.menu"}, testing::EngineNamed("q2pro"), By::kFolder, false},
      // q2pro dropped into the original's folder: the original, said so.
      {{"q2pro.exe", "ref_gl.dll", "quake2.exe"},
       {},
       testing::EngineNamed("original"),
       By::kFolder,
       true},
      // q2pro beside a renderer library of no engine known.
      {{"q2pro.exe", "ref_other.so"},
       {},
       testing::EngineNamed("original"),
       By::kNothing,
       false},
  };
  for (const auto& c : cases) {
    // Lists the case's files for a failure message, those of the data folder with "baseq2/" before
    // them.
    std::string what;
    for (const auto& name : c.parent) what += name + " ";
    for (const auto& name : c.data) what += "baseq2/" + name + " ";
    const EngineChoice choice = TellFrom(c.parent, c.data);
    EXPECT_EQ(choice.engine, c.engine) << what;
    EXPECT_EQ(choice.by, c.by) << what;
    // The optional is spelled out because the two branches of ?: need a common type, which a bare
    // Quake2Engine and std::nullopt do not have.
    EXPECT_EQ(choice.beside, c.q2pro_beside ? std::optional<Quake2Engine>(
                                                  testing::EngineNamed("q2pro"))
                                            : std::nullopt)
        << what;
  }
}

// ref_gl.dll alone tells the original, so asking for Yamagi here sets the option against a folder
// that really says something else.
TEST(Quake2EngineTest, TheOptionWinsOverTheFolder) {
  TempDir dir;
  WriteFile("ref_gl.dll", "x");
  const Directory parent = Directory::Read(dir.path());
  const EngineChoice choice =
      ChooseQuake2Engine(testing::EngineNamed("yamagi"), parent, Directory());
  EXPECT_EQ(choice.engine, testing::EngineNamed("yamagi"));
  EXPECT_EQ(choice.by, EngineChoice::By::kOption);
  // A player who named the engine needs no note, even though the folder tells another one.
  EXPECT_FALSE(EngineChoiceNote(choice));
  // The same folder without an option is told by its names, which proves that the option above
  // overruled something. The empty Directory stands for a baseq2 that tells nothing.
  EXPECT_EQ(ChooseQuake2Engine(std::nullopt, parent, Directory()).by,
            EngineChoice::By::kFolder);

  // Option words are matched exactly, unlike file names: "Yamagi" with a capital names no engine,
  // and neither does an empty word.
  EXPECT_EQ(EngineOfOption("original"), testing::EngineNamed("original"));
  EXPECT_EQ(EngineOfOption("yamagi"), testing::EngineNamed("yamagi"));
  EXPECT_EQ(EngineOfOption("q2pro"), testing::EngineNamed("q2pro"));
  EXPECT_FALSE(EngineOfOption("Yamagi"));
  EXPECT_FALSE(EngineOfOption(""));
}

// An EngineChoice made from {} takes its default members: the default engine, By::kNothing and
// nothing beside. That is the choice of a run where nothing told, so it must have a note, and the
// note can be dereferenced.
TEST(Quake2EngineTest, TheNotesNameTheOption) {
  // The options stand whole on a line however narrow the terminal.
  const std::string narrow = BreakLines(*EngineChoiceNote({}), 20);
  // "q2pro, give --engine" would be exactly 20 characters, yet the break is expected before
  // --engine, so that the option stays on one line with its word. If "q2pro, give" were itself
  // broken, rfind would find nothing and substr would throw, failing the test.
  EXPECT_EQ(narrow.substr(narrow.rfind("q2pro, give")),
            "q2pro, give\n--engine yamagi or\n--engine q2pro)");
  // Width 0 leaves the text on one line, so the wording can be compared without breaks.
  EXPECT_EQ(BreakLines(*EngineChoiceNote({}), 0),
            "the Quake 2 settings were written for the original engine: "
            "nothing beside this folder tells which engine you play with "
            "(for Yamagi Quake II or q2pro, give --engine yamagi or --engine "
            "q2pro)");
  // The fields are engine, by and beside, in that order. The note here comes from `beside`: the
  // original was told by its files, which on its own says nothing.
  EXPECT_EQ(BreakLines(*EngineChoiceNote({testing::EngineNamed("original"),
                                          EngineChoice::By::kFolder,
                                          testing::EngineNamed("q2pro")}),
                       0),
            "q2pro stands beside the original engine's files: the Quake 2 "
            "settings were written for the original engine (for q2pro, give "
            "--engine q2pro)");
  // An engine told by the folder with nothing beside it is the plain case and stays silent, for
  // the default engine as well as for a port.
  EXPECT_FALSE(EngineChoiceNote({testing::EngineNamed("original"),
                                 EngineChoice::By::kFolder, std::nullopt}));
  EXPECT_FALSE(EngineChoiceNote({testing::EngineNamed("yamagi"),
                                 EngineChoice::By::kFolder, std::nullopt}));
}

// Results are compared as number text, the form that goes into a script line, not as doubles. The
// halves matter most: 1/.32 = 3.125 gives 3.13 and 1/8 = .125 gives .13. 1/200 = .005 still rounds
// up to .01, while 1/201 = .004975 falls to 0, which is where Yamagi's upper limit of 200 comes
// from.
TEST(Quake2EngineTest, TheInverseIsRoundedToHundredthsAHalfUp) {
  const struct {
    double gamma;
    const char* inverse;
  } cases[] = {
      {0.8, "1.25"},  {1, "1"},        {0.95, "1.05"},    {0.9, "1.11"},
      {0.85, "1.18"}, {1.6, ".63"},    {0.32, "3.13"},    {8, ".13"},
      {0.5, "2"},     {3, ".33"},      {1.5, ".67"},      {200, ".01"},
      {201, "0"},     {0.001, "1000"}, {0.003, "333.33"}, {1e-20, "1D+20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BareNumberText(InverseToHundredths(c.gamma)), c.inverse)
        << c.gamma;
  }
}

// Traces one set of settings through the whole table: EngineSettings picks and converts the
// values, then ScriptLine writes them in the engine's form. The original's lines end in a blank,
// the ports' do not.
TEST(Quake2EngineTest, EachEngineGetsItsOwnLinesAndValues) {
  // Settings is filled by position: the second value is ref_gl_intensity, the third gl_modulate
  // and the fifth gamma. The lines below depend on these three only, so a field added before them
  // would shift the meaning of the values here.
  const Settings presets = {2, 1, 2, 2, 0.8, 1, 1};
  // 0 means "leave it alone" for both of these, so only the vid_gamma line remains.
  Settings left_alone = presets;
  left_alone.ref_gl_intensity = 0;
  left_alone.gl_modulate = 0;
  // Values off the presets: gl_modulate -1 is still written because only 0 leaves it alone, and
  // gamma 1.6 becomes .63 for Yamagi (1/1.6 = .625) but stays 1.6 for q2pro.
  Settings odd = presets;
  odd.ref_gl_intensity = 1.25;
  odd.gl_modulate = -1;
  odd.gamma = 1.6;
  // The original has no intensity line in its cases because REF_GL.DLL takes that value. Yamagi
  // writes the one ref_gl_intensity twice, to gl1_intensity and gl3_intensity, as either renderer
  // may be in use.
  const struct {
    Quake2Engine engine;
    Settings settings;
    std::vector<std::string> lines;
  } cases[] = {
      {testing::EngineNamed("original"),
       presets,
       {"set vid_gamma .8 ", "set gl_modulate 2 "}},
      {testing::EngineNamed("original"), left_alone, {"set vid_gamma .8 "}},
      {testing::EngineNamed("yamagi"),
       presets,
       {"set vid_gamma 1.25", "set gl1_intensity 1", "set gl3_intensity 1",
        "set r_modulate 2"}},
      {testing::EngineNamed("yamagi"), left_alone, {"set vid_gamma 1.25"}},
      {testing::EngineNamed("yamagi"),
       odd,
       {"set vid_gamma .63", "set gl1_intensity 1.25", "set gl3_intensity 1.25",
        "set r_modulate -1"}},
      {testing::EngineNamed("q2pro"),
       presets,
       {"set vid_gamma .8", "set intensity 1", "set gl_modulate 2"}},
      {testing::EngineNamed("q2pro"), left_alone, {"set vid_gamma .8"}},
      {testing::EngineNamed("q2pro"),
       odd,
       {"set vid_gamma 1.6", "set intensity 1.25", "set gl_modulate -1"}},
  };
  for (const auto& c : cases) {
    const EngineFacts& facts = FactsOf(c.engine);
    std::vector<std::string> lines;
    for (const EngineSetting& setting : EngineSettings(facts, c.settings)) {
      lines.push_back(ScriptLine(facts, setting));
    }
    // The vectors are compared whole, so the order of the lines counts too: it is the order of the
    // variables in the engine's row.
    EXPECT_EQ(lines, c.lines) << facts.name << " gamma " << c.settings.gamma;
  }
  EXPECT_STREQ(DefaultEngine().settings_script, "CONFIG");
  EXPECT_STREQ(FactsOf(testing::EngineNamed("yamagi")).settings_script,
               "AUTOEXEC");
  EXPECT_STREQ(FactsOf(testing::EngineNamed("q2pro")).settings_script,
               "AUTOEXEC");
}

// Each engine's renderers as they ship, the one it starts with first: the
// model each draws by and its own defaults; every wall intensity a
// renderer names is one of the variables lumafix writes for the engine.
TEST(Quake2EngineTest, EachEngineDrawsByItsRenderers) {
  // Each renderer is flattened into one string, its parts split by "/", so that a wrong default
  // shows in the failure as readable text.
  const struct {
    Quake2Engine engine;
    std::vector<std::string> renderers;  // option/name/model/defaults
  } cases[] = {
      {testing::EngineNamed("original"), {"-/-/original/2 -/1 -/gamma -"}},
      {testing::EngineNamed("yamagi"),
       {"gl3/GL3 renderer/gl3/1.5 gl3_intensity/1.5 gl3_intensity_2D/gamma -",
        "gl1/GL1 renderer/gl1/2 gl1_intensity/1 -/gamma -",
        "soft/software renderer/soft/1 -/1 -/gamma -"}},
      {testing::EngineNamed("q2pro"),
       {"-/-/q2pro/2 intensity/1 -/no gamma gl_gamma_scale_pics"}},
  };
  // Absent names are nullptr in the table, and building a std::string from nullptr is undefined,
  // so they become "-" here.
  const auto word = [](const char* text) {
    return text == nullptr ? std::string("-") : std::string(text);
  };
  for (const auto& c : cases) {
    const EngineFacts& facts = FactsOf(c.engine);
    std::vector<std::string> renderers;
    for (const RendererDrawing& renderer : facts.drawing.renderers) {
      // A model without a case below would leave this part empty and fail the comparison, so a new
      // DrawingModel needs a case here.
      const char* model = "";
      switch (renderer.model) {
        case DrawingModel::kOriginalGl:
          model = "original";
          break;
        case DrawingModel::kYamagiGl3:
          model = "gl3";
          break;
        case DrawingModel::kYamagiGl1:
          model = "gl1";
          break;
        case DrawingModel::kYamagiSoft:
          model = "soft";
          break;
        case DrawingModel::kQ2pro:
          model = "q2pro";
          break;
      }
      renderers.push_back(
          word(renderer.option) + "/" + word(renderer.name) + "/" + model +
          "/" + BareNumberText(renderer.wall_intensity) + " " +
          word(renderer.wall_intensity_variable) + "/" +
          BareNumberText(renderer.picture_intensity) + " " +
          word(renderer.picture_intensity_variable) + "/" +
          (renderer.pictures_take_gamma ? "gamma " : "no gamma ") +
          word(renderer.picture_gamma_variable));
      // The original and Yamagi's software renderer name no wall variable. The skip comes after
      // push_back, so they still count in the list compared below.
      if (renderer.wall_intensity_variable == nullptr) continue;
      bool written = false;
      for (const EngineVariable& variable : facts.variables) {
        // Both halves are needed: the name must match, and the variable must be one that takes
        // ref_gl_intensity. Making a std::string compares the text, where two char pointers would
        // compare addresses.
        written =
            written ||
            (variable.value == EngineValue::kRendererIntensity &&
             std::string(variable.name) == renderer.wall_intensity_variable);
      }
      EXPECT_TRUE(written) << facts.name << " " << renderers.back();
    }
    EXPECT_EQ(renderers, c.renderers) << facts.name;
  }
}

// 200.5 is refused because 1/200.5 = .0049... rounds to 0, and 1e300 for the same reason: its own
// D exponent does not matter, since only the inverse goes into the line. 0 and -.8 are not above
// 0, as the inverse requires.
TEST(Quake2EngineTest, AGammaYamagiCannotTakeIsRefused) {
  const EngineFacts& yamagi = FactsOf(testing::EngineNamed("yamagi"));
  for (const double gamma : {0.0, -0.8, 200.5, 1e300}) {
    const Settings settings = {2, 0, 1, 1, gamma, 1, 1};
    const auto why = WhyNotForEngine(yamagi, settings);
    // ASSERT, not EXPECT: the next check dereferences `why`, so the test must stop where there is
    // no refusal.
    ASSERT_TRUE(why) << gamma;
    EXPECT_EQ(*why, "gamma " + BareNumberText(gamma) +
                        " cannot be used with Yamagi Quake II: choose one "
                        "above 0 and at most 200");
  }
  // Both ends of what is taken: 200 gives .01, the smallest inverse above 0, and .01 gives 100.
  for (const double gamma : {200.0, 0.01, 1.0}) {
    EXPECT_FALSE(WhyNotForEngine(yamagi, {2, 0, 1, 1, gamma, 1, 1})) << gamma;
  }
}

// Each engine reads a number of a script line only as far as its digits
// go, and every gamma table turns the screen white at 0: a value that the
// engine would not read as lumafix means it is refused, judged by the value
// that goes into the line (for Yamagi's vid_gamma the rounded 1/gamma),
// and every value taken is written as a plain decimal.
TEST(Quake2EngineTest, NumbersTheEnginesReadAsWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // These three helpers vary one setting and keep the others harmless: gamma 1 is taken by every
  // engine, and 0 leaves the intensity and gl_modulate out. A refusal can then come only from the
  // value under test.
  const auto gamma = [](double value) {
    return Settings{2, 0, 0, 1, value, 1, 1};
  };
  const auto modulate = [](double value) {
    return Settings{2, 0, value, 1, 1, 1, 1};
  };
  const auto intensity = [](double value) {
    return Settings{2, value, 0, 1, 1, 1, 1};
  };
  const std::string original = " cannot be used with the original Quake 2: ";
  const std::string q2pro = " cannot be used with q2pro: ";
  const std::string yamagi = " cannot be used with Yamagi Quake II: ";
  const std::string before_d =
      "the engine reads only the digits before the D, ";
  const std::string choose =
      "; choose one below 1D+15 with at most 15 digits after the point";
  // One of `lines` and `refusal` is filled in each case. The limits come from the number text: 1/7
  // is .142857142857143, 15 places and plain, while 1/70 would need 16 and becomes
  // 1.42857142857143D-02, which an engine would read as 1.42857142857143. Not-a-number splits by
  // setting: as an intensity it is not above 0 and so is left out, as a gl_modulate it is not 0
  // and so is refused.
  const struct Case {
    Quake2Engine engine;
    Settings settings;
    std::vector<std::string> lines;  // when it is taken
    std::string refusal;             // else
  } cases[] = {
      {testing::EngineNamed("original"),
       gamma(.033),
       {"set vid_gamma .033 "},
       ""},
      {testing::EngineNamed("original"),
       gamma(1.0 / 7),
       {"set vid_gamma .142857142857143 "},
       ""},
      {testing::EngineNamed("original"),
       gamma(999999999999999),
       {"set vid_gamma 999999999999999 "},
       ""},
      {testing::EngineNamed("original"),
       gamma(200.5),
       {"set vid_gamma 200.5 "},
       ""},
      {testing::EngineNamed("original"),
       gamma(1e15),
       {},
       "gamma 1D+15" + original + before_d + "1" + choose},
      {testing::EngineNamed("original"),
       gamma(1.0 / 70),
       {},
       "gamma 1.42857142857143D-02" + original + before_d + "1.42857142857143" +
           choose},
      {testing::EngineNamed("original"),
       gamma(1e300),
       {},
       "gamma 1D+300" + original + before_d + "1" + choose},
      {testing::EngineNamed("original"),
       gamma(0),
       {},
       "gamma 0" + original + "choose one above 0"},
      {testing::EngineNamed("original"),
       gamma(-.8),
       {},
       "gamma -.8" + original + "choose one above 0"},
      {testing::EngineNamed("original"),
       gamma(nan),
       {},
       "a gamma that is not a number" + original + "choose one above 0"},
      {testing::EngineNamed("original"),
       gamma(infinity),
       {},
       "a gamma that is not a number" + original + "choose one above 0"},
      {testing::EngineNamed("original"),
       modulate(999999999999999),
       {"set vid_gamma 1 ", "set gl_modulate 999999999999999 "},
       ""},
      {testing::EngineNamed("original"),
       modulate(-1e15),
       {},
       "gl_modulate -1D+15" + original + before_d + "-1" + choose},
      {testing::EngineNamed("original"),
       modulate(1.0 / 70),
       {},
       "gl_modulate 1.42857142857143D-02" + original + before_d +
           "1.42857142857143" + choose},
      {testing::EngineNamed("original"),
       modulate(nan),
       {},
       "a gl_modulate that is not a number" + original +
           "choose a number, or 0 to leave it alone"},
      // The original's intensity goes into REF_GL.DLL, not into a line.
      {testing::EngineNamed("original"),
       intensity(1e15),
       {"set vid_gamma 1 "},
       ""},
      {testing::EngineNamed("q2pro"), gamma(.033), {"set vid_gamma .033"}, ""},
      {testing::EngineNamed("q2pro"),
       gamma(1.0 / 7),
       {"set vid_gamma .142857142857143"},
       ""},
      {testing::EngineNamed("q2pro"),
       gamma(999999999999999),
       {"set vid_gamma 999999999999999"},
       ""},
      {testing::EngineNamed("q2pro"),
       gamma(1e15),
       {},
       "gamma 1D+15" + q2pro + before_d + "1" + choose},
      {testing::EngineNamed("q2pro"),
       gamma(1.0 / 70),
       {},
       "gamma 1.42857142857143D-02" + q2pro + before_d + "1.42857142857143" +
           choose},
      {testing::EngineNamed("q2pro"),
       gamma(0),
       {},
       "gamma 0" + q2pro + "choose one above 0"},
      {testing::EngineNamed("q2pro"),
       modulate(1e15),
       {},
       "gl_modulate 1D+15" + q2pro + before_d + "1" + choose},
      {testing::EngineNamed("q2pro"),
       intensity(.033),
       {"set vid_gamma 1", "set intensity .033"},
       ""},
      {testing::EngineNamed("q2pro"),
       intensity(999999999999999),
       {"set vid_gamma 1", "set intensity 999999999999999"},
       ""},
      {testing::EngineNamed("q2pro"),
       intensity(1e15),
       {},
       "ref_gl_intensity 1D+15" + q2pro + before_d + "1" + choose},
      {testing::EngineNamed("q2pro"),
       intensity(1.0 / 70),
       {},
       "ref_gl_intensity 1.42857142857143D-02" + q2pro + before_d +
           "1.42857142857143" + choose},
      {testing::EngineNamed("q2pro"),
       intensity(infinity),
       {},
       "a ref_gl_intensity that is not a number" + q2pro +
           "choose a number, or 0 to leave it alone"},
      // An intensity that is not above 0 leaves the intensity alone.
      {testing::EngineNamed("q2pro"), intensity(nan), {"set vid_gamma 1"}, ""},
      {testing::EngineNamed("yamagi"),
       gamma(1.0 / 70),
       {"set vid_gamma 70"},
       ""},
      {testing::EngineNamed("yamagi"), gamma(200), {"set vid_gamma .01"}, ""},
      {testing::EngineNamed("yamagi"),
       gamma(201),
       {},
       "gamma 201" + yamagi + "choose one above 0 and at most 200"},
      {testing::EngineNamed("yamagi"),
       gamma(999999999999999),
       {},
       "gamma 999999999999999" + yamagi + "choose one above 0 and at most 200"},
      {testing::EngineNamed("yamagi"),
       gamma(nan),
       {},
       "a gamma that is not a number" + yamagi +
           "choose one above 0 and at most 200"},
      {testing::EngineNamed("yamagi"),
       gamma(1e-16),
       {},
       "gamma 1D-16" + yamagi + "its vid_gamma, 1/gamma, is 1D+16, and " +
           before_d + "1; choose a larger gamma"},
      {testing::EngineNamed("yamagi"),
       modulate(1e15),
       {},
       "gl_modulate 1D+15" + yamagi + before_d + "1" + choose},
      {testing::EngineNamed("yamagi"),
       intensity(1.0 / 70),
       {},
       "ref_gl_intensity 1.42857142857143D-02" + yamagi + before_d +
           "1.42857142857143" + choose},
      {testing::EngineNamed("yamagi"),
       intensity(999999999999999),
       {"set vid_gamma 1", "set gl1_intensity 999999999999999",
        "set gl3_intensity 999999999999999"},
       ""},
  };
  for (const Case& c : cases) {
    const EngineFacts& facts = FactsOf(c.engine);
    // Names the case by its engine and the three settings that vary, in the order intensity,
    // gl_modulate, gamma.
    const std::string what = std::string(facts.name) + ", " +
                             NumberText(c.settings.ref_gl_intensity) + "," +
                             NumberText(c.settings.gl_modulate) + "," +
                             NumberText(c.settings.gamma);
    const auto why = WhyNotForEngine(facts, c.settings);
    // Settings that are taken compare as "", the refusal such a case holds, so one check covers
    // both an unexpected refusal and a missing one.
    EXPECT_EQ(why.value_or(""), c.refusal) << what;
    // Lines are only asked for once the settings have passed: a refused gamma such as 0 has no
    // inverse to write.
    if (why) continue;
    std::vector<std::string> lines;
    for (const EngineSetting& setting : EngineSettings(facts, c.settings)) {
      lines.push_back(ScriptLine(facts, setting));
    }
    EXPECT_EQ(lines, c.lines) << what;
  }
}

#ifndef _WIN32
// Sets an environment variable for the test's length.
class ScopedVariable {
 public:
  // Keeps the pointer `name`, not a copy, so it must outlive the object; the tests pass string
  // literals.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the text getenv points to may change or
    // vanish once the variable is set.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again rather than left empty, since the two can
  // mean different things to the code that reads it.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Nothing where the variable was not set, which differs from one set to "".
  std::optional<std::string> old_;
};

// Builds up the folders step by step, so the order of the blocks matters: each check relies on
// what the earlier ones left in place. HOME is the temporary folder itself, so a relative ".yq2"
// is ~/.yq2.
TEST(Quake2EngineTest, AHomeFolderAutoexecIsFoundWhereThePortLooks) {
  TempDir dir;
  const ScopedVariable home("HOME", dir.path());
  const ScopedVariable xdg("XDG_DATA_HOME", dir.path() + "/data");
  const EngineFacts& yamagi = FactsOf(testing::EngineNamed("yamagi"));
  const EngineFacts& q2pro = FactsOf(testing::EngineNamed("q2pro"));
  // With no folders made, none of the engines has an autoexec.cfg at home. The original has no
  // home folder rules at all, so it can never have one.
  EXPECT_FALSE(HomeAutoexec(yamagi));
  EXPECT_FALSE(HomeAutoexec(q2pro));
  EXPECT_FALSE(HomeAutoexec(DefaultEngine()));

  // Without ~/.yq2, Yamagi keeps its files in the XDG data folder.
  fs::create_directories("data/YamagiQ2/baseq2");
  WriteFile("data/YamagiQ2/baseq2/AUTOEXEC.CFG", "");
  EXPECT_FALSE(HomeAutoexec(yamagi)) << "only the lower-case name is run";
  WriteFile("data/YamagiQ2/baseq2/autoexec.cfg", "");
  EXPECT_EQ(HomeAutoexec(yamagi),
            dir.path() + "/data/YamagiQ2/baseq2/autoexec.cfg");
  // With ~/.yq2 it looks there alone.
  fs::create_directories(".yq2/baseq2");
  // The autoexec.cfg in the XDG folder is still there, but the first rule that applies decides the
  // folder, and an existing .yq2 hides the later rules even while it holds no script.
  EXPECT_FALSE(HomeAutoexec(yamagi));
  WriteFile(".yq2/baseq2/autoexec.cfg", "");
  EXPECT_EQ(HomeAutoexec(yamagi), dir.path() + "/.yq2/baseq2/autoexec.cfg");

  fs::create_directories(".q2pro/baseq2");
  // The folder now exists, so q2pro's only rule applies, but the path is returned only once the
  // file itself is there.
  EXPECT_FALSE(HomeAutoexec(q2pro));
  WriteFile(".q2pro/baseq2/autoexec.cfg", "");
  EXPECT_EQ(HomeAutoexec(q2pro), dir.path() + "/.q2pro/baseq2/autoexec.cfg");
}

// An empty HOME is no home folder: the password database's is.
TEST(Quake2EngineTest, AnEmptyHomeIsThePasswordDatabasesHome) {
  const passwd* entry = ::getpwuid(::getuid());
  // An account without a home folder leaves nothing to compare with, so the test is skipped, not
  // failed. The pointers are checked before they are followed.
  if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == 0) {
    GTEST_SKIP() << "no home folder in the password database";
  }
  // Copied because a later lookup in the password database may overwrite the entry that getpwuid
  // returned.
  const std::string home_folder = entry->pw_dir;
  const ScopedVariable home("HOME", "");
  const ScopedVariable xdg("XDG_DATA_HOME", "");
  const UserFolders folders = ReadUserFolders();
  EXPECT_EQ(folders.home, home_folder);
  // An empty XDG_DATA_HOME counts as unset, so its folder is .local/share below the home folder,
  // here the one from the password database.
  EXPECT_EQ(folders.xdg_data_home, home_folder + "/.local/share");
}

TEST(Quake2EngineTest, TheXdgFolderDefaultsBelowTheHomeFolder) {
  TempDir dir;
  const ScopedVariable home("HOME", dir.path());
  // A relative XDG folder counts as none.
  const ScopedVariable xdg("XDG_DATA_HOME", "relative");
  // Only the default place is made. If the relative value were used, the search would go to
  // relative/YamagiQ2 and find nothing.
  fs::create_directories(".local/share/YamagiQ2/baseq2");
  WriteFile(".local/share/YamagiQ2/baseq2/autoexec.cfg", "");
  EXPECT_EQ(HomeAutoexec(FactsOf(testing::EngineNamed("yamagi"))),
            dir.path() + "/.local/share/YamagiQ2/baseq2/autoexec.cfg");
}
#else
// On Windows Yamagi keeps its files below Documents; q2pro keeps none
// outside the game's folder.
TEST(Quake2EngineTest, AHomeFolderAutoexecIsFoundBelowDocuments) {
  const std::string documents = ReadUserFolders().documents;
  // An empty Documents path would turn the folder below into a relative one, so the test stops
  // here.
  ASSERT_FALSE(documents.empty());
  const fs::path folder = fs::u8path(documents) / "YamagiQ2" / "baseq2";
  // Must be asked before create_directories, after which the folder is always there. It decides
  // whether the clean-up at the end removes YamagiQ2 or leaves a folder that was there before.
  const bool made = !fs::exists(folder.parent_path());
  fs::create_directories(folder);
  const fs::path autoexec = folder / "autoexec.cfg";
  WriteFile(autoexec.string(), "");
  EXPECT_EQ(HomeAutoexec(FactsOf(testing::EngineNamed("yamagi"))),
            JoinPath(JoinPath(JoinPath(documents, "YamagiQ2"), "baseq2"),
                     "autoexec.cfg"));
  EXPECT_FALSE(HomeAutoexec(FactsOf(testing::EngineNamed("q2pro"))));
  fs::remove(autoexec);
  // The folder still stands at this point, so this shows that the file decides and not the folder.
  EXPECT_FALSE(HomeAutoexec(FactsOf(testing::EngineNamed("yamagi"))));
  if (made) fs::remove_all(folder.parent_path());
}
#endif

}  // namespace
}  // namespace lumafix
