#include "driver/companion.h"

#include <ostream>

#include "driver/run_error.h"
#include "driver/warning.h"

namespace lumafix {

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
