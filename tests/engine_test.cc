// lumafix seen in the engines players run: quakespasm and darkplaces are
// started on a virtual screen (Xvfb) on the demo's Quake 1 folder, before
// and after a lumafix run, and the screen is grabbed once they have drawn
// their console; the console background's swatches show the stock palette
// before and the patch archive's after. Without the engines or Xvfb the
// test is skipped, saying what to install; where LUMAFIX_REQUIRE_ENGINES
// is set (CI), it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_game.h"
#include "mkdat/mkdat.h"
#include "palette/pak_archive.h"
#include "tests/decoded_ppm.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ReadFile;
using testing::Rgb8;
using testing::TempDir;

// The engine's window, which is the whole virtual screen.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// How far a channel on the screen may be from the palette's.
constexpr int kTolerance = 3;
// How long an engine may take to draw its console.
constexpr auto kDrawLimit = std::chrono::seconds(40);

// The full path of `program` in PATH or /usr/games, or nothing.
std::optional<std::string> Find(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/games";
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// A program started with its output in `log`, ended (and waited for) when
// this goes.
class Started {
 public:
  Started(const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment, const std::string& log) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      ::setenv(setting.substr(0, equals).c_str(),
               setting.substr(equals + 1).c_str(), 1);
    }
    // A new process group, so that what the engine starts ends with it.
    ::setpgid(0, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ~Started() { Stop(); }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  void Stop() {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 40 && Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// The virtual screen: an Xvfb on a display number free on this machine.
class VirtualScreen {
 public:
  VirtualScreen(const std::string& xvfb, const std::string& log) {
    for (int number = 140; number < 240 && !server_; ++number) {
      const std::string digits = std::to_string(number);
      const std::string socket = std::string("/tmp/.X11-unix/X") + digits;
      if (fs::exists(std::string("/tmp/.X") + digits + "-lock") ||
          fs::exists(socket)) {
        continue;
      }
      display_ = std::string(":") + digits;
      server_.emplace(
          std::vector<std::string>{xvfb, display_, "-nolisten", "tcp", "-br",
                                   "-screen", "0",
                                   std::to_string(kScreenWidth) + "x" +
                                       std::to_string(kScreenHeight) + "x24"},
          std::vector<std::string>{}, log);
      const auto until = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < until && server_->Running() &&
             !fs::exists(socket)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!fs::exists(socket)) server_.reset();
    }
  }
  bool ready() const { return server_.has_value(); }
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  std::optional<Started> server_;
};

// The whole screen as xwd grabs it, in the folder `work`.
testing::PpmImage Grab(const std::string& display, const std::string& work) {
  const std::string ppm = work + "/grab.ppm";
  const std::string command = "xwd -silent -root -display " + display +
                              " 2>/dev/null | xwdtopnm 2>/dev/null > " + ppm;
  if (std::system(command.c_str()) != 0) return {};
  return testing::ParsePpm(ReadFile(ppm));
}

// The screen's pixel at the centre of each swatch of the console
// background, which the engines stretch over the whole screen.
std::vector<Rgb8> SwatchCentres(const testing::PpmImage& screen) {
  std::vector<Rgb8> centres;
  if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
    return centres;
  }
  for (int index = 0; index < 255; ++index) {
    const double x = (index % 16 + 0.5) * demo::kDemoSwatchWidth;
    const double y = (index / 16 + 0.5) * demo::kDemoSwatchHeight;
    centres.push_back(screen.At(static_cast<int>(x * kScreenWidth / 320),
                                static_cast<int>(y * kScreenHeight / 200)));
  }
  return centres;
}

std::string ColourText(const Rgb8& colour) {
  return std::to_string(colour.red) + " " + std::to_string(colour.green) + " " +
         std::to_string(colour.blue);
}

// The differences between what the screen shows and the palette, one line
// each; empty when every swatch is within the tolerance.
std::string Differences(const std::vector<Rgb8>& shown,
                        const std::string& palette) {
  std::string lines;
  for (std::size_t index = 0; index < shown.size(); ++index) {
    const Rgb8 want{static_cast<unsigned char>(palette[index * 3]),
                    static_cast<unsigned char>(palette[index * 3 + 1]),
                    static_cast<unsigned char>(palette[index * 3 + 2])};
    const auto off = [](int a, int b) { return std::abs(a - b) > kTolerance; };
    if (off(shown[index].red, want.red) ||
        off(shown[index].green, want.green) ||
        off(shown[index].blue, want.blue)) {
      lines += "colour " + std::to_string(index) + ": shown " +
               ColourText(shown[index]) + ", palette " + ColourText(want) +
               "\n";
    }
  }
  return lines;
}

struct Engine {
  const char* program;
  // After the folder and the window: what shows the console background
  // alone, its start-up lines cleared. darkplaces opens its menu over it
  // once its start-up commands have run, so it closes it a moment later.
  std::vector<std::string> arguments;
};

// The swatches the engine shows once it has drawn its console: the first
// grab that shows most swatches lit and matches the grab before it (the
// console stands still). Fails the test when none does in kDrawLimit.
std::vector<Rgb8> ShownByEngine(const std::string& program,
                                const Engine& engine,
                                const VirtualScreen& screen,
                                const std::string& quake,
                                const std::string& work,
                                const std::string& name) {
  fs::create_directories(work + "/home");
  std::vector<std::string> arguments = {program, "-basedir", quake};
  arguments.insert(arguments.end(), engine.arguments.begin(),
                   engine.arguments.end());
  const std::string log = work + "/" + name + ".log";
  Started started(arguments,
                  {"HOME=" + work + "/home", "DISPLAY=" + screen.display(),
                   "SDL_AUDIODRIVER=dummy"},
                  log);
  std::vector<Rgb8> before;
  testing::PpmImage last;
  const auto until = Clock::now() + kDrawLimit;
  while (Clock::now() < until && started.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    last = Grab(screen.display(), work);
    const std::vector<Rgb8> centres = SwatchCentres(last);
    int lit = 0;
    for (const Rgb8& colour : centres) {
      lit += colour.red + colour.green + colour.blue > 0;
    }
    if (lit > 200 && centres == before) {
      fs::copy_file(work + "/grab.ppm", work + "/" + name + ".ppm",
                    fs::copy_options::overwrite_existing);
      if (const char* shots = std::getenv("LUMAFIX_ENGINE_SHOTS")) {
        fs::create_directories(shots);
        fs::copy_file(work + "/grab.ppm",
                      std::string(shots) + "/" + name + ".ppm",
                      fs::copy_options::overwrite_existing);
      }
      return centres;
    }
    before = centres;
  }
  ADD_FAILURE() << name << ": the console was not drawn within "
                << kDrawLimit.count() << " s"
                << (started.Running() ? "" : " (the engine ended first)")
                << "; its output:\n"
                << ReadFile(log);
  return {};
}

TEST(EngineTest, Quake1EnginesShowTheStockPaletteThenThePatch) {
  const bool required = std::getenv("LUMAFIX_REQUIRE_ENGINES") != nullptr;
  std::vector<std::string> missing;
  const auto need = [&](const char* program, const char* package) {
    const auto found = Find(program);
    if (!found) missing.push_back(std::string(package));
    return found.value_or("");
  };
  const std::string quakespasm = need("quakespasm", "quakespasm");
  const std::string darkplaces = need("darkplaces", "darkplaces");
  const std::string xvfb = need("Xvfb", "xvfb");
  need("xwd", "x11-apps");
  need("xwdtopnm", "netpbm");
  if (!missing.empty()) {
    std::string packages;
    for (const std::string& package : missing) packages += " " + package;
    if (required) FAIL() << "missing:" << packages;
    GTEST_SKIP() << "the engines' test needs apt-get install" << packages;
  }

  TempDir dir;
  const std::string quake = dir.path() + "/quake";
  fs::create_directories(quake + "/id1");
  ASSERT_TRUE(demo::WriteDemoGame(quake + "/id1", demo::DemoGame::kQuake1));
  fs::current_path(quake + "/id1");
  ASSERT_EQ(testing::RunInProcess(mkdat::RunMkdat, {}).exit_code, 0);
  const PakEntry stock_entry = FindLump("pak0.pak", "gfx/palette.lmp");
  const std::string stock = ReadLumpBytes("pak0.pak", stock_entry, 768);

  VirtualScreen screen(xvfb, dir.path() + "/xvfb.log");
  ASSERT_TRUE(screen.ready()) << ReadFile(dir.path() + "/xvfb.log");

  const Engine engines[] = {
      {"quakespasm",
       {"-window", "-width", std::to_string(kScreenWidth), "-height",
        std::to_string(kScreenHeight), "-nosound", "+clear"}},
      {"darkplaces",
       {"-nosound", "+vid_fullscreen", "0", "+vid_width",
        std::to_string(kScreenWidth), "+vid_height",
        std::to_string(kScreenHeight), "+defer", "0.5", "togglemenu 0; clear"}},
  };
  const auto program_of = [&](const Engine& engine) {
    return std::string(engine.program) == "quakespasm" ? quakespasm
                                                       : darkplaces;
  };
  for (const Engine& engine : engines) {
    const std::string work = dir.path() + "/" + engine.program;
    const auto shown =
        ShownByEngine(program_of(engine), engine, screen, quake, work,
                      std::string(engine.program) + "-stock");
    ASSERT_FALSE(shown.empty()) << engine.program;
    EXPECT_EQ(Differences(shown, stock), "") << engine.program << " stock";
  }

  const auto run = testing::RunLumafix(quake + "/id1",
                                       {"#demo q1 presets,1,0,1,1.5,.95,3,1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const PakEntry patch_entry = FindLump("pak2.pak", "gfx/palette.lmp");
  const std::string patch = ReadLumpBytes("pak2.pak", patch_entry, 768);
  ASSERT_NE(patch, stock);
  for (const Engine& engine : engines) {
    const std::string work = dir.path() + "/" + engine.program;
    const auto shown =
        ShownByEngine(program_of(engine), engine, screen, quake, work,
                      std::string(engine.program) + "-lumafix");
    ASSERT_FALSE(shown.empty()) << engine.program;
    EXPECT_EQ(Differences(shown, patch), "") << engine.program << " patched";
  }
}

}  // namespace
}  // namespace lumafix
