// lumafix-demo-game DIR [quake2|hexen2]: writes the demo's synthetic game
// data directory into DIR (demo/demo_game.h), for Quake 1 unless a game is
// named.
#include <iostream>
#include <string>

#include "demo/demo_game.h"

int main(int argc, char** argv) {
  using lumafix::demo::DemoGame;
  DemoGame game = DemoGame::kQuake1;
  const std::string named = argc == 3 ? argv[2] : "";
  if (named == "quake2") game = DemoGame::kQuake2;
  if (named == "hexen2") game = DemoGame::kHexen2;
  if (argc < 2 || argc > 3 || (argc == 3 && game == DemoGame::kQuake1)) {
    std::cerr << "usage: lumafix-demo-game DIR [quake2|hexen2]\n";
    return 2;
  }
  if (!lumafix::demo::WriteDemoGame(argv[1], game)) {
    std::cerr << "lumafix-demo-game: cannot write into " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
