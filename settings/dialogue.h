// The interactive dialogue: the summary of the settings in force with
// "Use these Values? (Y/N)", and on "N" the game question, then either the
// "Default Ideal Settings" or a question for each value. Only "Y" on the
// summary ends it.
#pragma once

#include <string_view>

namespace lumafix {

struct Settings;
struct SettingsState;

// Runs until the user accepts the summary; changes the settings and caption.
void RunDialogue(SettingsState& state);

// Shows the summary screen and returns 'Y' or 'N' to "Use these Values?".
char ShowSettingsSummary(const SettingsState& state);

// Asks until the answer starts with y or n (either case); 'Y' or 'N'. Only
// the first asking is in bright white.
char AskYesNo(std::string_view question);

// Asks for each value in turn; an answer of 0 (or Enter) keeps a value.
// The Quake 2 intensity question is for the state's engine.
void EnterManualSettings(SettingsState& state);

struct EngineFacts;
struct Settings;

// The question for the renderer library's default intensity, with the
// library looked for as the question is asked: sets ref_gl_intensity to 0
// (leave the library alone), or to the answer rounded to tenths, 1 for an
// answer below 0 or above 10. For a port, which has no library, the
// question is for its own intensity variables.
void AskRendererIntensity(Settings& settings, const EngineFacts& engine);

}  // namespace lumafix
