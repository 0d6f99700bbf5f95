/*
 * Runs RunCompanion and RunCompanionWork against streams the tests supply and compares exit codes
 * and exact text. The first test drives a table of endings, returned and thrown, over HeldBack
 * buffers, where text reaches the screen only on a flush; the wait callback copies both screens
 * when it is called, and those copies are what is compared. The second sends repeated warnings
 * through ShowWarning into string streams, twice in one process, so state left from the first run
 * would show in the second.
 */
#include "driver/companion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/warning.h"

namespace lumafix {
namespace {

// A stream's buffer that holds everything written back until the stream is
// flushed, as the C runtime may: only then is it on the screen.
class HeldBack : public std::streambuf {
 public:
  const std::string& screen() const { return screen_; }

 protected:
  // No put area is ever set, so a character written singly arrives here instead of being stored by
  // the base class.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      held_.push_back(traits_type::to_char_type(c));
    }
    // Returning eof would signal failure and set the stream's badbit; not_eof gives another value
    // even when c is eof itself.
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    held_.append(text, static_cast<std::size_t>(n));
    return n;
  }
  // Reached by a flush of the stream. It appends, so text from several flushes adds up in order,
  // and 0 reports success.
  int sync() override {
    screen_ += held_;
    held_.clear();
    return 0;
  }

 private:
  std::string held_;
  std::string screen_;
};

constexpr char kUsage[] = "usage: lumafix-test [--help]\n";

// Whatever the companion wrote, on either stream and however it ended, is
// on the screen when the wait for a key begins.
TEST(CompanionTest, EveryMessageIsOnTheScreenBeforeTheWaitForAKey) {
  enum class Work { kWrites, kUsageError, kRefusal, kWritesThenRefuses };
  struct Case {
    std::vector<std::string> arguments;
    // For --help and --version the expected output lacks the lines kWrites would print, so these
    // cases also fail if the work is run.
    Work work;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, Work::kWrites, 0, kUsage, ""},
      {{"--version"},
       Work::kWrites,
       0,
       "lumafix-test " LUMAFIX_VERSION "\n",
       ""},
      {{},
       Work::kWrites,
       0,
       "lumafix-test: wrote it\n",
       "lumafix-test: a warning\n"},
      {{},
       Work::kUsageError,
       2,
       "",
       std::string("lumafix-test: no such option\n") + kUsage},
      {{}, Work::kRefusal, 1, "", "lumafix-test: nothing to do\n"},
      {{},
       Work::kWritesThenRefuses,
       1,
       "lumafix-test: half of it\n",
       "lumafix-test: nothing to do\n"},
  };
  for (const Case& c : cases) {
    HeldBack out_buffer;
    HeldBack err_buffer;
    std::ostream out(&out_buffer);
    std::ostream err(&err_buffer);
    int waits = 0;
    // Matches no expected text, so a wait that never came differs from an empty screen, which
    // several cases expect.
    std::string out_at_wait = "(no wait)";
    std::string err_at_wait = "(no wait)";
    const int code = RunCompanion(
        "lumafix-test", kUsage, c.arguments, out, err,
        [&](const std::vector<std::string>&) {
          switch (c.work) {
            case Work::kWrites:
              err << "lumafix-test: a warning\n";
              out << "lumafix-test: wrote it\n";
              return;
            case Work::kUsageError:
              throw UsageError("no such option");
            case Work::kRefusal:
              throw Refusal("nothing to do");
            case Work::kWritesThenRefuses:
              out << "lumafix-test: half of it\n";
              throw Refusal("nothing to do");
          }
        },
        [&] {
          ++waits;
          out_at_wait = out_buffer.screen();
          err_at_wait = err_buffer.screen();
        });
    // Cases without arguments are told apart by their Work number: kRefusal is reported as "2".
    const std::string what = c.arguments.empty()
                                 ? std::to_string(static_cast<int>(c.work))
                                 : c.arguments[0];
    EXPECT_EQ(code, c.code) << what;
    EXPECT_EQ(waits, 1) << what;
    EXPECT_EQ(out_at_wait, c.out) << what;
    EXPECT_EQ(err_at_wait, c.err) << what;
  }
}

// What the work goes on without is said once on the companion's standard
// error, under its name, and the next run says it again.
TEST(CompanionTest, WarningsGoToItsStandardErrorOnce) {
  for (int run = 0; run < 2; ++run) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCompanionWork(
        "lumafix-test", kUsage, {}, out, err,
        [](const std::vector<std::string>&) {
          ShowWarning("shot.png: mode 600 not kept (Operation not permitted)");
          // Same text as the call before: three calls must give two lines.
          ShowWarning("shot.png: mode 600 not kept (Operation not permitted)");
          ShowWarning("this folder: new files not given to its owner 1:1");
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err.str(),
              "lumafix-test: warning: shot.png: mode 600 not kept (Operation "
              "not permitted)\nlumafix-test: warning: this folder: new files "
              "not given to its owner 1:1\n")
        << "run " << run;
  }
}

}  // namespace
}  // namespace lumafix
