// lumafix-demo-game DIR [quake2|hexen2]: writes the demo's synthetic game
// data directory into DIR (demo/demo_game.h), for Quake 1 unless a game is
// named, making DIR and the folders above it when they are missing. It runs
// in the companions' frame: --help, --version, exit 2 for a bad command
// line and 1 for a folder it will not or cannot write.
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "demo/demo_game.h"
#include "driver/companion.h"
#include "driver/process.h"

namespace {

using lumafix::demo::DemoGame;

constexpr char kUsage[] =
    "usage: lumafix-demo-game DIR [quake2|hexen2]\n"
    "Writes a small synthetic game data directory into DIR (made when\n"
    "missing), for trying lumafix without game data: Quake 1 unless a game\n"
    "is named. Quake 1 and Hexen 2 get pak0.pak and pak1.pak, Quake 2\n"
    "pak0.pak, config.cfg and autoexec.cfg. A DIR that holds any of them\n"
    "already (a game of yours) is left alone.\n";

const char* GameName(DemoGame game) {
  switch (game) {
    case DemoGame::kQuake2:
      return "Quake 2";
    case DemoGame::kHexen2:
      return "Hexen 2";
    case DemoGame::kQuake1:
      break;
  }
  return "Quake 1";
}

void MakeDemoGame(const std::vector<std::string>& arguments,
                  std::ostream& out) {
  if (arguments.empty()) throw lumafix::UsageError("name a folder");
  if (arguments.size() > 2) throw lumafix::UsageError("too many arguments");
  DemoGame game = DemoGame::kQuake1;
  if (arguments.size() == 2) {
    if (arguments[1] == "quake2") {
      game = DemoGame::kQuake2;
    } else if (arguments[1] == "hexen2") {
      game = DemoGame::kHexen2;
    } else {
      throw lumafix::UsageError("unknown game " + arguments[1]);
    }
  }
  const std::string& dir = arguments[0];
  // A game's own archives and scripts are never written over.
  for (const std::string& name : lumafix::demo::DemoGameFiles(game)) {
    std::error_code missing;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(dir + "/" + name, missing))) {
      throw lumafix::Refusal(dir + " holds " + name +
                             " already: name a new or empty folder");
    }
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !lumafix::demo::WriteDemoGame(dir, game)) {
    throw lumafix::Refusal("cannot write into " + dir +
                           (error ? " (" + error.message() + ")" : ""));
  }
  out << "lumafix-demo-game: wrote a synthetic " << GameName(game)
      << " game into " << dir << ":";
  for (const std::string& name : lumafix::demo::DemoGameFiles(game)) {
    out << " " << name;
  }
  out << "\n";
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  lumafix::PrepareProcess();
  std::ostream& out = lumafix::CompanionOutput();
  return lumafix::RunCompanion(
      "lumafix-demo-game", kUsage, lumafix::ArgumentsOf(argc, argv), out,
      lumafix::CompanionError(),
      [&](const std::vector<std::string>& words) { MakeDemoGame(words, out); });
}
