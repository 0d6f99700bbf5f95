// Test helpers that differ between systems: POSIX.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/test_helpers.h"

namespace lumafix::testing {

namespace fs = std::filesystem;

std::string MakeTemporaryDirectory(const std::string& prefix) {
  std::string pattern =
      (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

namespace {

// The programs the tests run read and write the Quake 2 engines' configs
// in the player's home folder: every test process, and the programs it
// starts, get an empty home of their own unless a test names one, so that
// a test never reaches the home of whoever runs it.
struct HomeOfTheTests {
  HomeOfTheTests() : path(MakeTemporaryDirectory("lumafix-home")) {
    ::setenv("HOME", path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
  }
  ~HomeOfTheTests() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};
const HomeOfTheTests home_of_the_tests;

}  // namespace

RunResult RunLumafix(const std::string& directory,
                     const std::vector<std::string>& arguments,
                     const std::string& input, RunOptions options) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
    throw std::runtime_error("pipe");
  }
  // Standard error goes to a file, so that a long report cannot block the
  // child while the parent reads standard output.
  char error_path[] = "/tmp/lumafix-stderr-XXXXXX";
  const int error_fd = ::mkstemp(error_path);
  if (error_fd < 0) throw std::runtime_error("mkstemp");
  std::string program =
      options.program.empty() ? LumafixBinary() : options.program;
  // The user nobody runs a copy where it can: the build tree may lie below
  // a directory nobody cannot enter (root's home, a private temporary one).
  std::string nobodys_copy;
  if (options.as_nobody) {
    nobodys_copy = MakeTemporaryDirectory("lumafix-program");
    fs::permissions(nobodys_copy, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec |
                                      fs::perms::others_read |
                                      fs::perms::others_exec);
    const std::string copy =
        nobodys_copy + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy);
    program = copy;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    ::dup2(error_fd, STDERR_FILENO);
    ::close(to_child[0]);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::close(from_child[1]);
    ::close(error_fd);
    // The test itself ignores SIGPIPE; the program starts as a shell would
    // start it.
    ::signal(SIGPIPE, SIG_DFL);
    if (options.close_input) ::close(STDIN_FILENO);
    if (options.close_output) ::close(STDOUT_FILENO);
    if (options.file_size_limit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = static_cast<rlim_t>(options.file_size_limit);
      const rlimit size = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
    }
    if (options.as_nobody && (::setgroups(0, nullptr) != 0 ||
                              ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    for (std::string& setting : options.environment) {
      ::putenv(setting.data());
    }
    std::vector<char*> argv;
    std::string program_copy = program;
    argv.push_back(program_copy.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::alarm(options.timeout_seconds);
    ::execv(program_copy.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::close(error_fd);
  std::thread terminator;
  if (options.terminate_after_microseconds > 0) {
    terminator = std::thread([pid, &options] {
      std::this_thread::sleep_for(
          std::chrono::microseconds(options.terminate_after_microseconds));
      ::kill(pid, SIGTERM);
    });
  }
  if (options.output_reader_gone) ::close(from_child[0]);
  // The input is small enough for the pipe, so it is written before reading.
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t put =
        ::write(to_child[1], input.data() + written, input.size() - written);
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  ::close(to_child[1]);
  RunResult result;
  char buffer[4096];
  while (!options.output_reader_gone) {
    const ssize_t got = ::read(from_child[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  if (!options.output_reader_gone) ::close(from_child[0]);
  // Until it is waited for, the ended program keeps its process number, so
  // the signal cannot reach another process.
  if (terminator.joinable()) terminator.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.error = ReadFile(error_path);
  ::unlink(error_path);
  if (!nobodys_copy.empty()) fs::remove_all(nobodys_copy);
  return result;
}

}  // namespace lumafix::testing
