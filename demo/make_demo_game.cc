// lumafix-demo-game DIR [quake2]: writes the demo's synthetic game data
// directory into DIR (demo/demo_game.h).
#include <iostream>
#include <string>

#include "demo/demo_game.h"

int main(int argc, char** argv) {
  const bool quake2 = argc == 3 && std::string(argv[2]) == "quake2";
  if (argc != 2 && !quake2) {
    std::cerr << "usage: lumafix-demo-game DIR [quake2]\n";
    return 2;
  }
  using lumafix::demo::DemoGame;
  if (!lumafix::demo::WriteDemoGame(
          argv[1], quake2 ? DemoGame::kQuake2 : DemoGame::kQuake1)) {
    std::cerr << "lumafix-demo-game: cannot write into " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
