#include "app/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "driver/run_error.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

// What the one catch makes of each way a run can end: the exit code, the
// screen and standard error.
TEST(RunCaughtTest, EachEndHasItsCodeAndItsLines) {
  const struct {
    const char* what;
    std::function<ExitCode(Step&)> run;
    int exit_code;
    const char* output;
    const char* diagnostics;
  } cases[] = {
      {"a normal end", [](Step&) { return ExitCode::kNormal; }, 0, "", ""},
      {"a refusal the run shows", [](Step&) { return ExitCode::kRefused; }, 1,
       "", ""},
      {"Ctrl-C at a question", [](Step&) -> ExitCode { throw BreakKey{}; }, 0,
       "", ""},
      {"a run-time error naming a file",
       [](Step& step) -> ExitCode {
         step = Step::kArchiveSlot;
         FailWith(ErrorCode::kPermissionDenied, "pak2.pak",
                  "Permission denied");
       },
       255, "\r\nPermission denied in module LUMAFIX  at address 0006:0046\r\n",
       "lumafix: pak2.pak: Permission denied\n"},
      {"memory running out",
       [](Step& step) -> ExitCode {
         step = Step::kReadPalette;
         throw std::bad_alloc();
       },
       255, "\r\nOut of memory in module LUMAFIX  at address 0008:0007\r\n",
       ""},
      // An archive's reader refuses what is no archive: the line, as the
      // run's own refusals are shown.
      {"a refusal of what a step read",
       [](Step& step) -> ExitCode {
         step = Step::kDirectoryCheck;
         throw Refusal("pak1.pak: not a game archive (too short)");
       },
       1, "pak1.pak: not a game archive (too short)\r\n", ""},
  };
  for (const auto& c : cases) {
    testing::ScriptedConsole console;
    EXPECT_EQ(RunCaught(c.run), c.exit_code) << c.what;
    EXPECT_EQ(console.output(), c.output) << c.what;
    EXPECT_EQ(console.diagnostics(), c.diagnostics) << c.what;
  }
}

}  // namespace
}  // namespace lumafix
