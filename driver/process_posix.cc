// The process's start on POSIX.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "driver/process.h"

namespace lumafix {

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

bool ConsoleIsTheProgramsOwn() { return false; }

void HoldOwnConsoleOpen() {
  // A terminal here outlives the programs started in it.
}

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace lumafix
