/*
 * Answers a command line of exactly one help or version argument by printing the text and
 * returning true, so that the caller can end there. The usage is a table of finished lines with
 * one null entry in the place of the --engine line. That line is put together while printing,
 * because its words come from the engine table, and is then cut at its newlines.
 */
#include "app/help.h"

#include <string>

#include "driver/console.h"
#include "settings/quake2_engine.h"

namespace lumafix {

namespace {

// The widest line of the usage.
constexpr std::size_t kWidth = 74;

// Neighbouring literals with no comma between them join into one line, so a comma added or lost
// here changes the lines shown.
constexpr const char* kUsage[] = {
    "usage: lumafix [INI-FILE | [CAPTION],G,R,M,I,GA,S,F | "
    "#CAPTION,G,R,M,I,GA,S,F]",
    "       lumafix --engine ENGINE [INI-FILE | ...]",
    "       lumafix --undo",
    "Makes Quake 1, Quake 2 or Hexen 2 brighter: run it in the game's data",
    "directory (ID1, BASEQ2 or DATA1), beside LUMAFIX.DAT from lumafix-mkdat.",
    "Files it creates are named in lower case where the game's archives are",
    "(pak0.pak), else in upper case, and its report names them so.",
    "  (nothing)          the settings dialogue, starting from the last "
    "settings",
    "  INI-FILE           a caption and the seven settings from this file, "
    "then",
    "                     the dialogue",
    "  [CAPTION],...      the caption and the seven settings given here, then "
    "the",
    "                     dialogue (they are kept in LUMAFIX.INI)",
    "  #CAPTION,...       the same without any question",
    nullptr,  // --engine, whose words come from the engine table
    "  --undo             put the game back as it was before lumafix",
    "The settings: game (1 Quake 1, 2 Quake 2, 3 Hexen 2), REF_GL.DLL "
    "intensity",
    "(0 leaves it alone), gl_modulate, intensity, gamma, allowsat (1 no, 2 "
    "little,",
    "3 some, 4 allow saturation), fullbright (0 leaves the fullbrights alone).",
    "Exit codes: 0 done; 1 refused with a message, no game file changed; 255 a",
    "run-time error report, also for a fault found by the checks before any",
    "change, and then no game file changed either.",
};

}  // namespace

bool AnswerHelpOrVersion(const std::vector<std::string>& arguments) {
  // With a second argument, as in "--help x", nothing is answered here and the arguments go on to
  // the option parsing.
  if (arguments.size() != 1) return false;
  const std::string& argument = arguments[0];
  if (argument == "--version") {
    // The macro is joined to the text at compile time, so it must expand to a quoted string.
    PrintLine("lumafix " LUMAFIX_VERSION);
    return true;
  }
#ifdef _WIN32
  const bool help =
      argument == "--help" || argument == "-h" || argument == "/?";
#else
  // A slash starts a path here, so "/?" stays an ordinary argument.
  const bool help = argument == "--help" || argument == "-h";
#endif
  if (!help) return false;
  for (const char* line : kUsage) {
    if (line != nullptr) {
      PrintLine(line);
      continue;
    }
    std::string entry =
        HangingLines("  --engine ENGINE    ",
                     "Quake 2: write the settings for " + EngineOptionWords() +
                         " (by default the engine the folder above tells)",
                     kWidth);
    // Prints up to each newline, then erases that piece together with its newline: "a\nb\n" gives
    // the lines a and b. Text after the last newline is not printed, so this relies on
    // HangingLines ending its last line with one.
    for (std::size_t end; (end = entry.find('\n')) != std::string::npos;
         entry.erase(0, end + 1)) {
      PrintLine(entry.substr(0, end));
    }
  }
  return true;
}

}  // namespace lumafix
