// lumafix-demo-game DIR [quake2|hexen2]: writes the demo's synthetic game
// data directory into DIR (demo/demo_game.h), for Quake 1 unless a game is
// named, making DIR and the folders above it when they are missing.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "demo/demo_game.h"

namespace {

constexpr char kUsage[] =
    "usage: lumafix-demo-game DIR [quake2|hexen2]\n"
    "Writes a small synthetic game data directory into DIR (made when\n"
    "missing), for trying lumafix without game data: Quake 1 unless a game\n"
    "is named. Quake 1 and Hexen 2 get pak0.pak and pak1.pak, Quake 2\n"
    "pak0.pak, config.cfg and autoexec.cfg. A DIR that holds any of them\n"
    "already (a game of yours) is left alone.\n";

const char* GameName(lumafix::demo::DemoGame game) {
  switch (game) {
    case lumafix::demo::DemoGame::kQuake2:
      return "Quake 2";
    case lumafix::demo::DemoGame::kHexen2:
      return "Hexen 2";
    case lumafix::demo::DemoGame::kQuake1:
      break;
  }
  return "Quake 1";
}

}  // namespace

int main(int argc, char** argv) {
  using lumafix::demo::DemoGame;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  DemoGame game = DemoGame::kQuake1;
  const std::string named = argc == 3 ? argv[2] : "";
  if (named == "quake2") game = DemoGame::kQuake2;
  if (named == "hexen2") game = DemoGame::kHexen2;
  if (argc < 2 || argc > 3 || (argc == 3 && game == DemoGame::kQuake1)) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string dir = argv[1];
  // A game's own archives and scripts are never written over.
  for (const std::string& name : lumafix::demo::DemoGameFiles(game)) {
    std::error_code missing;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(dir + "/" + name, missing))) {
      std::cerr << "lumafix-demo-game: " << dir << " holds " << name
                << " already: name a new or empty folder\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !lumafix::demo::WriteDemoGame(dir, game)) {
    std::cerr << "lumafix-demo-game: cannot write into " << dir
              << (error ? " (" + error.message() + ")" : "") << "\n";
    return 1;
  }
  std::cout << "lumafix-demo-game: wrote a synthetic " << GameName(game)
            << " game into " << dir << ":";
  for (const std::string& name : lumafix::demo::DemoGameFiles(game)) {
    std::cout << " " << name;
  }
  std::cout << "\n";
  return 0;
}
