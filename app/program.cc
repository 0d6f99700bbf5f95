#include "app/program.h"

#include <functional>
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

int RunCaught(const std::function<ExitCode(Step&)>& run) {
  Step step = Step::kDirectoryCheck;
  ExitCode exit_code = ExitCode::kNormal;
  // Every file a step opened is closed by the time a handler runs: each is
  // an object of the step, closed as the stack unwinds. No handler throws
  // (the console drops what it cannot show). Ctrl-C first, as the one
  // normal end among them; then the run-time error report, before any other
  // error a program ends with (a RunError is one too), which is a refusal;
  // then memory running out, which is shown as the report too.
  try {
    exit_code = run(step);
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
  } catch (const ProgramError& error) {
    // A Refusal of what a step read (an archive's reader meeting what is no
    // archive): its line, as the run's own refusals are shown.
    PrintLine(error.what());
    exit_code = ExitCode::kRefused;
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

int RunProgram(const std::vector<std::string>& arguments) {
  if (AnswerHelpOrVersion(arguments)) {
    FinishConsole();
    return static_cast<int>(ExitCode::kNormal);
  }
  const ParsedOptions parsed = ParseRunOptions(arguments);
  if (parsed.refusal) {
    PrintLine(*parsed.refusal);
    FinishConsole();
    return static_cast<int>(ExitCode::kRefused);
  }
  const RunOptions& options = parsed.options;
  return RunCaught([&](Step& step) {
    return options.undo ? RunUndoSequence(options.engine, step)
                        : RunMainSequence(TypedCommandLine(options.rest),
                                          options.engine, step);
  });
}

}  // namespace lumafix
