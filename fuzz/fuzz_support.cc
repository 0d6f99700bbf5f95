/*
 * Gives the fuzz targets one setting for the whole process: a temporary directory made on the
 * first entry and removed at a normal exit, and a console device that drops its output. Inputs are
 * written and cleared by relative path, so a target enters the directory before it does either.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/console.h"

namespace lumafix::fuzz {

namespace {

std::string scratch_directory;

void RemoveScratchDirectory() {
  std::error_code ignored;
  // The process leaves the directory before removing it, since some systems refuse to remove the
  // current one. Errors go to `ignored` because an exception leaving an exit handler would
  // terminate the process.
  std::filesystem::current_path(std::filesystem::temp_directory_path(),
                                ignored);
  std::filesystem::remove_all(scratch_directory, ignored);
}

class SilentConsole : public ConsoleDevice {
 public:
  void Write(std::string_view) override {}
  void SetColour(int, int) override {}
  void Clear() override {}
  TypedLine ReadLine(std::size_t, std::size_t) override {
    // Input ends at once, so code that asks for a line does not wait for one.
    return {TypedLine::Status::kEndOfInput, ""};
  }
  bool IsTerminal() const override { return false; }
  bool IsInteractive() const override { return false; }
  void WaitForKey() override {}
  void Finish() override {}
  void WriteDiagnostic(std::string_view) override {}
};

}  // namespace

void EnterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "lumafix-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real name from here on.
  if (::mkdtemp(pattern.data()) == nullptr) Broken("no scratch directory");
  std::filesystem::current_path(pattern);
  scratch_directory = pattern;
  std::atexit(RemoveScratchDirectory);
  // Static, so that the pointer handed over stays valid after this function returns.
  static SilentConsole console;
  SetConsoleDevice(&console);
}

void WriteInput(const std::string& name, const std::uint8_t* data,
                std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data),
            static_cast<std::streamsize>(size));
  if (!out) Broken("cannot write the input file");
}

void ClearScratchDirectory() {
  // This empties whatever directory is current, so EnterScratchDirectory must have run first.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
}

void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  // abort skips the exit handlers, so the scratch directory and the input in it stay on the disk.
  std::abort();
}

}  // namespace lumafix::fuzz
