#include "app/program.h"

#include <new>

#include "app/game_directory.h"
#include "app/help.h"
#include "app/main_sequence.h"
#include "app/run_options.h"
#include "app/undo_sequence.h"
#include "driver/console.h"
#include "driver/run_error.h"
#include "settings/command_line.h"

namespace lumafix {

int RunProgram(const std::vector<std::string>& arguments) {
  if (AnswerHelpOrVersion(arguments)) {
    FinishConsole();
    return static_cast<int>(ExitCode::kNormal);
  }
  const ParsedOptions parsed = ParseRunOptions(arguments);
  if (parsed.refusal) {
    RefuseLine(*parsed.refusal);
    FinishConsole();
    return static_cast<int>(ExitCode::kRefused);
  }
  const RunOptions& options = parsed.options;
  Step step = Step::kDirectoryCheck;
  ExitCode exit_code = ExitCode::kNormal;
  // Every file a step opened is closed by the time a handler runs: each is
  // an object of the step, closed as the stack unwinds. The three clauses
  // catch unrelated types, so none hides another, and no handler throws (the
  // console drops what it cannot show): Ctrl-C first, as the one normal end
  // among them, then the run-time error report, then memory running out,
  // which is shown as that report too.
  try {
    exit_code = options.undo ? RunUndoSequence(options.engine, step)
                             : RunMainSequence(TypedCommandLine(options.rest),
                                               options.engine, step);
  } catch (const BreakKey&) {
    // Ctrl-C at a question: "*Break*" is on the screen, nothing was saved.
    HitAnyKeyStep();
  } catch (const RunError& error) {
    ShowErrorReport(error.what(), static_cast<unsigned>(step),
                    static_cast<unsigned>(error.code()));
    // The file it concerns and the system's reason, or without a file the
    // cause in the player's words.
    if (!error.file().empty()) {
      ShowDiagnostic(error.detail());
    } else if (!error.reason().empty()) {
      ShowDiagnostic(error.reason());
    }
    HitAnyKeyStep();
    exit_code = ExitCode::kRunTimeError;
  } catch (const std::bad_alloc&) {
    // Memory ran out in the program's own containers: the same report as
    // for the system's "Out of memory".
    ShowErrorReport(ErrorMessage(ErrorCode::kOutOfMemory),
                    static_cast<unsigned>(step),
                    static_cast<unsigned>(ErrorCode::kOutOfMemory));
    HitAnyKeyStep();
    exit_code = ExitCode::kRunTimeError;
  }
  FinishConsole();
  return static_cast<int>(exit_code);
}

}  // namespace lumafix
