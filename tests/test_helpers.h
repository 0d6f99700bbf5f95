// Shared test helpers: temporary game directories, whole files as strings,
// a scripted console, a synthetic LUMAFIX.DAT, and running the built program.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/run_error.h"
#include "preview/picture.h"
#include "preview/world_textures.h"
#include "settings/quake2_engine.h"
#include "settings/settings.h"

namespace lumafix::testing {

// A new, empty directory in the system's temporary directory; its path.
std::string MakeTemporaryDirectory(const std::string& prefix);

// A fresh directory that is the current one while the object lives; it is
// removed afterwards. `path()` is absolute.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);
void MakeReadOnly(const std::string& path);
// True for a file without write permission (the read-only mark on Windows).
bool IsReadOnlyFile(const std::string& path);

// Answers keyboard questions from a script and records everything written,
// as a redirected console would show it.
class ScriptedConsole : public ConsoleDevice {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers = {});
  ~ScriptedConsole() override;
  void Write(std::string_view text) override { output_ += text; }
  void SetColour(int foreground, int background) override;
  void Clear() override { output_ += "<clear>"; }
  TypedLine ReadLine(std::size_t max_bytes, std::size_t start_column) override;
  bool IsTerminal() const override { return terminal_; }
  bool IsInteractive() const override { return false; }
  void WaitForKey() override {}
  void Finish() override {}
  void WriteDiagnostic(std::string_view line) override {
    diagnostics_.append(line).append("\n");
  }

  // Everything written, with colour changes shown as <15> and so on when
  // `show_colours` was set.
  const std::string& output() const { return output_; }
  // The lines written to standard error.
  const std::string& diagnostics() const { return diagnostics_; }
  void set_show_colours(bool show) { show_colours_ = show; }
  // Makes it a terminal, on which the program itself moves text running
  // past column 80 to the next line.
  void set_terminal(bool terminal) { terminal_ = terminal; }
  // Answers not yet taken.
  std::size_t answers_left() const { return answers_.size() - next_; }
  // Makes the next answer a Ctrl-C after the given text.
  void BreakAfter(std::size_t answer_index) { break_at_ = answer_index; }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  std::size_t break_at_ = static_cast<std::size_t>(-1);
  std::string output_;
  std::string diagnostics_;
  bool show_colours_ = false;
  bool terminal_ = false;
};

// The Quake 2 engine --engine names `option` ("original", "yamagi",
// "q2pro").
Quake2Engine EngineNamed(std::string_view option);

// Quake 1 with its presets: (1, 0, 1, 1.5, .95, 3, 1) in field order.
Settings Quake1Presets();

// The summary screen as redirected output shows it, for the Quake 1 presets
// (1, 0, 1, 1.5, .95, 3, 1) and an empty caption, up to the question's "? ".
extern const char kQuake1PresetsSummary[];

// Byte layout helpers for a synthetic LUMAFIX.DAT (no game data: the
// palettes are patterns made here).
std::string SyntheticPalette(int seed);
// A data file of 98750 bytes: Quake 1 palette at 1, a 97004-byte Quake 2
// template from 769 whose palette is at 96940, the 844-byte template from
// 97773 holding a palette at 97785, and the settings block at 98695.
std::string SyntheticDataFile(const Settings& settings);
std::string SettingsBytes(const Settings& settings);
// The 768-byte palette block the program writes for `settings` from the data
// file `data`: the game's stock palette transformed, entry 255 as stock.
std::string TransformedPalette(const std::string& data,
                               const Settings& settings);
// A 170000-byte Quake 2 renderer library, all 0x90, whose default intensity
// ("inten" and the value after it) stands at 160676.
std::string SyntheticRendererLibrary();
// The record of an original engine's run that wrote vid_gamma `gamma` and,
// where `modulate` is given, gl_modulate (nothing set that before);
// `player_gamma` is the player's vid_gamma ("-" for none), `rest` the
// record's last lines. The run writes config.cfg, which Yamagi Quake II
// and q2pro read in the game folder too, with POSIX folders and neither's
// home folder holding one: the record holds what they take of it.
std::string OriginalRunRecord(const std::string& player_gamma,
                              const std::string& gamma,
                              const std::string& modulate,
                              const std::string& rest);
// SyntheticRendererLibrary with the default intensity it ships with, 2, in
// its field.
std::string ShippedRendererLibrary();
// A picture of `width` by `height` whose pixel (x, y) is the index
// (x + 16 * y + shift) % 256: in a 16x16 one each index once.
Picture PatternPicture(int width, int height, int shift = 0);

// The textures `shown`, as found in maps/start.bsp of pak0.pak.
WorldTextures StartMapTextures(std::vector<WorldTexture> shown);

// An archive that is mostly a hole: its header, then the lump `lump_name`
// at offset 12 declared `declared` bytes long and starting with `lump_head`,
// the directory right after the declared lump. It takes a few kilobytes on
// the disk, whatever it declares.
void WriteSparseArchive(const std::string& path, const std::string& lump_name,
                        std::uint32_t declared,
                        const std::string& lump_head = "");

// The message of the RunError that `operation` raises, or "no error".
template <typename Operation>
std::string ErrorOf(Operation&& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.what();
  }
  return "no error";
}

struct RunResult {
  // The exit code, or -1 when a signal ended the program.
  int exit_code = -1;
  // The signal that ended the program, or 0.
  int signal = 0;
  std::string output;  // standard output
  std::string error;   // standard error
};

// How the program is started.
struct RunOptions {
  // The program to run instead of the built lumafix.
  std::string program;
  // Run as the unprivileged user nobody (only possible for root), from a
  // copy of the program that nobody can reach.
  bool as_nobody = false;
  // A file size limit (RLIMIT_FSIZE) in bytes with SIGXFSZ ignored, so that
  // writes past it fail as on a full disk; negative for none.
  long file_size_limit = -1;
  // Standard streams started closed, as a shell's "<&-" and ">&-" do.
  bool close_input = false;
  bool close_output = false;
  // Standard output a pipe whose reader has gone, as in "lumafix | true".
  bool output_reader_gone = false;
  // The run is ended with SIGALRM after this many seconds (a hang).
  unsigned timeout_seconds = 20;
  // When above 0, the run is sent SIGTERM this many microseconds after it
  // starts, as a player's kill would.
  long terminate_after_microseconds = 0;
  // NAME=value settings added to the environment.
  std::vector<std::string> environment;
};

// Runs the built program in `directory` with the arguments, feeding
// `input` to its standard input; standard output and error are captured.
RunResult RunLumafix(const std::string& directory,
                     const std::vector<std::string>& arguments,
                     const std::string& input = "", RunOptions options = {});

// What a companion program (lumafix-mkdat, lumafix-preview) run in this
// process gave: its exit code and what it wrote on its two streams.
struct CompanionRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};
using CompanionProgram = int (*)(const std::vector<std::string>&, std::ostream&,
                                 std::ostream&);
CompanionRun RunInProcess(CompanionProgram program,
                          const std::vector<std::string>& arguments);

#ifdef _WIN32
// The command line that starts `program` with the arguments, each quoted as
// the C runtime's command-line parser reads it back.
std::wstring CommandLineFor(const std::string& program,
                            const std::vector<std::string>& arguments);
#endif

// Standard error's lines without the CR that ends them on Windows.
std::string WithoutCr(std::string text);

// The built programs' paths.
std::string LumafixBinary();
std::string MkdatBinary();
std::string PreviewBinary();

// A Quake 2 install below `root`: REF_GL.DLL (SyntheticRendererLibrary),
// and baseq2 with the data file saving `saved`, PAK0.PAK, PAK1.PAK and
// PAK3.PAK (a gap to close), CONFIG.CFG ("bind a +attack", "set vid_gamma
// 1", "name me"), AUTOEXEC.CFG ("exec my.cfg", "set intensity 2") and an
// older CONFIG.LMF, all with CR LF.
void MakeQuake2Install(const std::string& root, const Settings& saved);

// The demo's Quake 1 directory (demo/demo_game.h) in a new folder id1 of
// the current directory, with the LUMAFIX.DAT that lumafix-mkdat builds
// there; id1 is then the current directory. Throws std::runtime_error
// when either cannot be made.
void MakeDemoQuake1();

// Every entry below `root` (links not followed) by path relative to it:
// "file:" and the bytes, with "(read-only)" for a file without write
// permission, "link:" and the target, "dir", or "other" (a FIFO, a device).
std::map<std::string, std::string> Snapshot(const std::string& root);

// All regular files below `directory`, by path relative to it.
std::map<std::string, std::string> ReadTree(const std::string& directory);

// The paths whose bytes differ between two trees, or that only `a` holds,
// then those only `b` holds ("(gone)"); "" for equal trees.
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b);

}  // namespace lumafix::testing
