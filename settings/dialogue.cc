#include "settings/dialogue.h"

#include <string>

#include "driver/console.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/renderer_patch.h"
#include "settings/setting_words.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

void PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
}

// A value question: the label and current value in bright white, then the
// answer in yellow. An answer of 0 keeps the value.
void AskValue(std::string_view label, double& value) {
  SetTextColour(kBrightWhite, kBlue);
  PrintText(label);
  PrintNumber(value);
  SetTextColour(kYellow, kBlue);
  const double answer = AskNumber();
  if (answer != 0) value = answer;
}

// The summary's word in "(Allow <word> Saturation)": choice 4's own word is
// the "Allow" already there, so its line reads "(Allow  Saturation)".
const char* SaturationWord(double allowsat) {
  return allowsat == 4 ? "" : SaturationChoiceWord(allowsat);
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
    if (ShowSettingsSummary(state) == 'Y') return;
    ShowBanner();
    double game = 0;
    do {
      PrintLine("Enter Game, (Quake1=1, Quake2=2, Hexen2=3)");
      SetTextColour(kBrightWhite, kBlue);
      PrintText("Game");
      PrintNumber(settings.game);
      SetTextColour(kYellow, kBlue);
      game = AskNumber();
    } while (!(game > -1 && game < 4));
    if (game != 0) settings.game = RoundHalfEven(game);
    EndLine();
    if (AskYesNo("Use Preselected Ideal Settings? (Y/N)") == 'Y') {
      ApplyIdealPresets(state);
    } else {
      EnterManualSettings(state);
    }
  }
}

char ShowSettingsSummary(const SettingsState& state) {
  const Settings& s = state.settings;
  ShowBanner();
  PrintLine(state.caption);
  EndLine();
  PrintText("               Game =");
  PrintNumber(s.game);
  PrintText(FactsOf(s.game).summary_name);
  EndLine();
  if (FactsOf(s.game).quake2_rules) {
    const EngineFacts& engine = FactsOf(state.engine);
    if (IsPort(engine)) {
      PrintText(std::string("             Engine = ") + engine.name);
      EndLine();
    }
    PrintText("   Ref_gl Intensity =");
    if (s.ref_gl_intensity == 0) {
      PrintText(IsPort(engine) ? " (Leave " + IntensityVariables(engine) +
                                     " Alone)"
                               : std::string(" (Leave Ref_gl.dll Alone)"));
    } else {
      PrintNumber(s.ref_gl_intensity);
    }
    EndLine();
  }
  PrintSettingLine("        gl_modulate =", s.gl_modulate);
  PrintSettingLine("          Intensity =", s.intensity);
  PrintSettingLine("              Gamma =", s.gamma);
  PrintText("           Allowsat =");
  PrintNumber(s.allowsat);
  PrintText(std::string("(Allow ") + SaturationWord(s.allowsat) +
            " Saturation)");
  EndLine();
  PrintText("         fullbright = ");
  PrintText(s.fullbright == 0 ? "Y (Leave Fullbrights Alone)"
                              : "N (Don't Leave Fullbrights Alone)");
  EndLine();
  EndLine();
  return AskYesNo("Use these Values? (Y/N)");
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
    if (first != std::string::npos) answer = UpperAscii(text[first]);
  } while (answer != 'Y' && answer != 'N');
  return answer;
}

void EnterManualSettings(SettingsState& state) {
  Settings& settings = state.settings;
  if (FactsOf(settings.game).quake2_rules) {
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
  if (!text.empty() && settings.game < 4) {
    settings.fullbright = LowerAscii(text.front()) == 'y' ? 0 : 1;
  }
}

}  // namespace lumafix
