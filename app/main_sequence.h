// The whole life of the program: the check that the current directory is a
// game data directory, then every step once in a fixed order, then the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run_options.h"
#include "driver/directory.h"
#include "driver/directory_lock.h"
#include "driver/run_error.h"

namespace lumafix {

// The current directory as a run finds it: its files, and the letter case
// of the names the run creates there, which follows its archives
// (CreatedNameCase).
Directory ReadGameDirectory();

// A refusal's line on the console.
void RefuseLine(const std::string& line);

// The game directory a run (or an undo) works in, held for it alone.
struct GameDirectory {
  DirectoryLock lock;
  Directory here;
};

// The start of a run and of an undo: the directory's lock ("Lumafix is
// already running in this directory" without it), then the check that it
// is a game data directory (the banner and four lines without a PAK?.PAK
// or CONFIG.CFG). Nothing after such a refusal, which has been shown.
std::optional<GameDirectory> EnterGameDirectory();

struct GameFacts;

struct UndoRecord;

// The refusal's line for the files of `here` that a run or an undo of
// `game` cannot change without losing one of the player's: an archive in
// two spellings, and for Quake 2 a script, its backup or the record in two
// spellings or that is a link, or a record lumafix cannot read. Nothing
// when there is none; then, for Quake 2, `record` holds the folder's
// record where it has one.
std::optional<std::string> FilesRefusal(const Directory& here,
                                        const GameFacts& game,
                                        std::optional<UndoRecord>& record);

// The steps in their order; the report of a run-time error names the step
// it happened in as the first half of its location.
enum class Step : unsigned {
  kDirectoryCheck = 1,
  kSettings,
  kRendererLibrary,
  kConfigScripts,
  kGameProfile,
  kArchiveSlot,
  kPatchArchive,
  kReadPalette,
  kTransformPalette,
  kWritePalette,
  kEnd,
};

// Runs every step in order in the current directory with the command line
// `command_text` (TypedCommandLine), for the Quake 2 engine `engine` names
// (or the folder tells), keeping `step` at the step being run. Returns
// kNormal, or kRefused after a refusal's message; a failing step raises
// RunError, and Ctrl-C at a question BreakKey.
ExitCode RunMainSequence(std::string_view command_text,
                         std::optional<Quake2Engine> engine, Step& step);

// The program: takes the arguments after the program's name, runs the main
// sequence (or, for --undo, the undo), shows the run-time error report when
// a step fails, and returns the exit code (0 normal end, 1 refusal, 255
// run-time error).
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace lumafix
