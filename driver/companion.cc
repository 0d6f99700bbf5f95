#include "driver/companion.h"

#include <ostream>
#include <streambuf>

#include "driver/console.h"
#include "driver/run_error.h"
#include "driver/warning.h"

namespace lumafix {

namespace {

// A stream's text, held until the stream is flushed (after each operation)
// and then written in whole lines, which a terminal breaks between words;
// the start of a line waits for its end (or the program's).
class StandardStreamBuffer : public std::streambuf {
 public:
  explicit StandardStreamBuffer(StandardStream stream) : stream_(stream) {}
  ~StandardStreamBuffer() override {
    if (!held_.empty()) WriteToStandardStream(stream_, held_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      held_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    held_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    const std::size_t lines = held_.rfind('\n');
    if (lines != std::string::npos) {
      WriteToStandardStream(stream_,
                            std::string_view(held_).substr(0, lines + 1));
      held_.erase(0, lines + 1);
    }
    return 0;
  }

 private:
  const StandardStream stream_;
  std::string held_;
};

std::ostream& StreamOf(StandardStream stream) {
  static StandardStreamBuffer output_buffer(StandardStream::kOutput);
  static StandardStreamBuffer error_buffer(StandardStream::kError);
  static std::ostream output(&output_buffer);
  static std::ostream error(&error_buffer);
  std::ostream& chosen = stream == StandardStream::kOutput ? output : error;
  chosen.setf(std::ios::unitbuf);
  return chosen;
}

}  // namespace

std::ostream& CompanionOutput() { return StreamOf(StandardStream::kOutput); }
std::ostream& CompanionError() { return StreamOf(StandardStream::kError); }

int RunCompanion(
    const char* name, const char* usage,
    const std::vector<std::string>& arguments, std::ostream& out,
    std::ostream& err,
    const std::function<void(const std::vector<std::string>&)>& work,
    const std::function<void()>& wait_for_key) {
  const int code = RunCompanionWork(name, usage, arguments, out, err, work);
  // What a stream still holds, in its own buffer or the C runtime's, must
  // reach the screen before the wait: the wait writes its prompt to the
  // console directly, and a message held back would show only after the
  // key, as the window closes.
  out.flush();
  err.flush();
  wait_for_key();
  return code;
}

int RunCompanionWork(
    const char* name, const char* usage,
    const std::vector<std::string>& arguments, std::ostream& out,
    std::ostream& err,
    const std::function<void(const std::vector<std::string>&)>& work) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      out << usage;
      return 0;
    }
    if (argument == "--version") {
      out << name << " " LUMAFIX_VERSION "\n";
      return 0;
    }
  }
  // What the program goes on without is said on its own standard error.
  const WarningsTo warnings(name, err);
  try {
    work(arguments);
    return 0;
  } catch (const UsageError& error) {
    err << name << ": " << error.what() << "\n" << usage;
    return 2;
  } catch (const Refusal& refusal) {
    err << name << ": " << refusal.what() << "\n";
  } catch (const RunError& error) {
    err << name << ": "
        << (error.file().empty() ? std::string(error.what()) : error.detail())
        << "\n";
  } catch (const std::exception& error) {
    // Anything else the library gives up with (memory run out, a directory
    // gone from under the program) is reported the same way.
    err << name << ": " << error.what() << "\n";
  }
  return 1;
}

}  // namespace lumafix
