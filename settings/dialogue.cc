/*
 * Lets the player confirm or change the settings at the console. RunDialogue shows the summary
 * and, until it is accepted, asks for the game and then either applies presets or asks for the
 * values one by one. The answers go straight into the caller's SettingsState, which the next
 * summary prints, so each round starts from the values of the last. The game has to be settled
 * before the other questions, since it decides whether the renderer intensity and gl_modulate are
 * asked at all.
 */
#include "settings/dialogue.h"

#include <cmath>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/renderer_patch.h"
#include "settings/setting_words.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// A value question: the label and current value in bright white, then the
// answer in yellow. An answer of 0 keeps the value.
void AskValue(std::string_view label, double& value) {
  SetTextColour(kBrightWhite, kBlue);
  PrintText(label);
  PrintNumber(value);
  SetTextColour(kYellow, kBlue);
  const double answer = AskNumber();
  // Since 0 means keep, this question cannot set a value to 0; other numbers, negative ones
  // included, are stored as given.
  if (answer != 0) value = answer;
}

// The summary's word in "(Allow <word> Saturation)": choice 4's own word is
// the "Allow" already there, so its line reads "(Allow  Saturation)".
const char* SaturationWord(double allowsat) {
  return allowsat == 4 ? "" : SaturationChoiceWord(allowsat);
}

// The game question, asked until the answer gives a game the tool knows:
// 0 (or Enter) keeps `game`, anything else above -1 and below 4 is rounded
// to a whole number, ties to the even one (2.5 gives 2, 3.5 gives 4, which
// is asked again).
double AskGame(double game) {
  for (;;) {
    PrintLine("Enter Game, (Quake1=1, Quake2=2, Hexen2=3)");
    SetTextColour(kBrightWhite, kBlue);
    PrintText("Game");
    PrintNumber(game);
    SetTextColour(kYellow, kBlue);
    const double answer = AskNumber();
    // Written as a negated range so that a NaN is asked again too. Both bounds are excluded: 4 is
    // turned away here, while 3.5 passes and is caught after rounding.
    if (!(answer > -1 && answer < 4)) continue;
    const double chosen = answer == 0 ? game : RoundHalfEven(answer);
    // The kept value is tested as well: if `game` came from an INI file with a number that GameOf
    // maps to kOther, Enter does not get past the question.
    if (GameOf(chosen) != Game::kOther) return chosen;
  }
}

void PrintSettingLine(std::string_view label, double value) {
  PrintText(label);
  PrintNumber(value);
  EndLine();
}

}  // namespace

void RunDialogue(SettingsState& state) {
  Settings& settings = state.settings;
  for (;;) {
    // The only way out of the loop. The summary comes first, so settings that already suit are
    // accepted without any other question.
    if (ShowSettingsSummary(state) == 'Y') return;
    ShowBanner();
    settings.game = AskGame(settings.game);
    EndLine();
    if (AskYesNo("Use Preselected Ideal Settings? (Y/N)") == 'Y') {
      ApplyIdealPresets(state);
    } else {
      EnterManualSettings(state);
    }
  }
}

namespace {

// The summary's label for ref_gl_intensity, its "=" in column 21: the
// original's "Ref_gl Intensity"; a port, which has no ref_gl.dll, its own
// variable for it ("intensity"), or its variables with the end they share
// written once ("gl1/gl3_intensity").
std::string RendererIntensityLabel(const EngineFacts& engine) {
  std::string word = "Ref_gl Intensity";
  if (IsPort(engine)) {
    std::vector<std::string> names;
    for (const EngineVariable& variable : engine.variables) {
      if (variable.value == EngineValue::kRendererIntensity) {
        names.emplace_back(variable.name);
      }
    }
    // For "gl1_intensity" and "gl3_intensity" the shared end is "_intensity", taken from the first
    // name at its first underscore. A name without an underscore, such as "intensity", gives no
    // shared end and is written whole.
    const std::size_t end = names.empty() ? 0 : names.front().find('_');
    const std::string shared =
        end == std::string::npos ? "" : names.front().substr(end);
    // Every name must end in the shared part and be longer than it, so that cutting it off never
    // leaves an empty piece between the slashes.
    bool all_share = !shared.empty();
    for (const std::string& name : names) {
      all_share =
          all_share && name.size() > shared.size() && name.ends_with(shared);
    }
    word.clear();
    for (const std::string& name : names) {
      word += (word.empty() ? "" : "/") +
              (all_share ? name.substr(0, name.size() - shared.size()) : name);
    }
    if (all_share) word += shared;
  }
  // The size is compared before subtracting because it is unsigned and 19 - size would wrap for a
  // longer word. "gl1/gl3_intensity" has 17 characters and gets two blanks; a word of 19 or more
  // gets none and may push the "=" to the right.
  return std::string(word.size() < 19 ? 19 - word.size() : 0, ' ') + word +
         " =";
}

}  // namespace

// Prints the state without changing it and returns the player's 'Y' or 'N', which RunDialogue uses
// to decide whether to go on asking.
char ShowSettingsSummary(const SettingsState& state) {
  const Settings& s = state.settings;
  ShowBanner();
  PrintLine(state.caption);
  EndLine();
  PrintText("               Game =");
  PrintNumber(s.game);
  const GameFacts& game = FactsOf(GameOf(s.game));
  PrintLine(game.summary_name);
  if (game.quake2_rules) {
    const EngineFacts& engine = FactsOf(state.engine);
    if (IsPort(engine)) {
      PrintLine(std::string("             Engine = ") + engine.name);
    }
    PrintText(RendererIntensityLabel(engine));
    if (s.ref_gl_intensity == 0) {
      PrintText(IsPort(engine)
                    ? " (Leave " + IntensityVariables(engine) + " Alone)"
                    : std::string(" (Leave Ref_gl.dll Alone)"));
    } else {
      PrintNumber(s.ref_gl_intensity);
    }
    EndLine();
  }
  // Shown for every game, although EnterManualSettings asks for it only under the Quake 2 rules.
  PrintSettingLine("        gl_modulate =", s.gl_modulate);
  PrintSettingLine("          Intensity =", s.intensity);
  PrintSettingLine("              Gamma =", s.gamma);
  PrintText("           Allowsat =");
  PrintNumber(s.allowsat);
  PrintText(std::string("(Allow ") + SaturationWord(s.allowsat) +
            " Saturation)");
  EndLine();
  PrintText("         fullbright = ");
  // The value runs opposite to the letter: 0 is "Y", and anything else, such as -1 from an INI
  // file, counts as "N".
  PrintText(s.fullbright == 0 ? "Y (Leave Fullbrights Alone)"
                              : "N (Don't Leave Fullbrights Alone)");
  EndLine();
  EndLine();
  return AskYesNo("Use these Values? (Y/N)");
}

void AskRendererIntensity(Settings& settings, const EngineFacts& engine) {
  // Cleared first, so that each early return below leaves the renderer alone. Unlike AskValue, an
  // answer of 0 here does not bring back the earlier value.
  settings.ref_gl_intensity = 0;
  // Only the original engine needs the library: it must be found in its folder and the probe must
  // give something other than 0 before the question is asked. A port goes straight to the
  // question.
  if (!IsPort(engine)) {
    const Directory parent = Directory::Read(TheRendererLibrary().folder);
    if (FindFile(parent, TheRendererLibrary().name).empty()) {
      PrintLine("Cannot find REF_GL.DLL");
      return;
    }
    if (ProbeRendererLibrary(parent) == 0) {
      PrintLine("REF_GL.DLL corrupt or wrong version");
      return;
    }
  }
  EndLine();
  for (const std::string& line :
       {std::string("Enter Quake2 Default intensity (See Lumafix.txt for "
                    "details)"),
        std::string("Recommend Default intensity set to 1"),
        "Press enter to leave " + IntensityVariables(engine) + " alone"}) {
    PrintLine(line);
  }
  SetTextColour(kBrightWhite, kBlue);
  PrintText("Default Intensity");
  SetTextColour(kYellow, kBlue);
  double answer = AskNumber();
  if (answer == 0) return;
  // Out of range, -3 or 12 for instance, becomes the recommended 1 and is not asked again.
  if (answer < 0 || answer > 10) answer = 1;
  // Rounds to one decimal place: 1.26 becomes 12.6, then 13, and is stored as 1.3. In the default
  // rounding mode ties go to the even digit, so 1.25 gives 1.2.
  const Wide tenths = std::nearbyint(static_cast<Wide>(answer) * 10);
  settings.ref_gl_intensity = Store(tenths / 10);
}

char AskYesNo(std::string_view question) {
  char answer = 0;
  SetTextColour(kBrightWhite, kBlue);
  do {
    PrintText(question);
    SetTextColour(kYellow, kBlue);
    const std::string text = AskText();
    EndLine();
    const std::size_t first = text.find_first_not_of(" \t");
    // Only the first character after blanks and tabs counts, so " yes" is 'Y'. A blank line leaves
    // `answer` as it was, still neither letter, and the question is repeated.
    if (first != std::string::npos) answer = UpperAscii(text[first]);
  } while (answer != 'Y' && answer != 'N');
  return answer;
}

void EnterManualSettings(SettingsState& state) {
  Settings& settings = state.settings;
  // For the other games both values stay in the state as they were.
  if (FactsOf(GameOf(settings.game)).quake2_rules) {
    AskRendererIntensity(settings, FactsOf(state.engine));
    EndLine();
    PrintLine("Enter gl_modulate, (1 = original, 2.5 is brighter)");
    AskValue("glmodulate", settings.gl_modulate);
  }
  EndLine();
  PrintLine("Enter Intensity, (1 = original, 2.5 is brighter)");
  AskValue("Intensity", settings.intensity);
  EndLine();
  PrintLine("Enter Gamma, (1 = original, .8 is lighter)");
  PrintLine("for quake2 use console vid_gamma instead");
  AskValue("Gamma", settings.gamma);
  EndLine();
  EndLine();
  PrintLine("Saturation is when brighter colors are replaced with white.");
  PrintLine("   / 1 = No     Saturation  3 = Some  Saturation  \\");
  PrintLine("   \\ 2 = Little Saturation  4 = Allow Saturation /");
  AskValue("Allow Saturation", settings.allowsat);
  EndLine();
  PrintLine("Some Fullbrights are used for explosions and fire");
  SetTextColour(kBrightWhite, kBlue);
  PrintText("Leave fullbrights Alone? (y/n) (");
  PrintText(settings.fullbright == 0 ? "y)" : "n)");
  SetTextColour(kYellow, kBlue);
  const std::string text = AskText();
  // Enter keeps the current choice, and the test for empty text also protects front(). No blanks
  // are skipped here, unlike in AskYesNo: a first character other than y or Y sets 1. A game of 4
  // or above leaves the value unchanged whatever the answer.
  if (!text.empty() && settings.game < 4) {
    settings.fullbright = LowerAscii(text.front()) == 'y' ? 0 : 1;
  }
}

}  // namespace lumafix
