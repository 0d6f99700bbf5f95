// The three games, as the settings' `game` number names them. Any other
// number can arise (from an INI file or the dialogue) and is not refused;
// each step says what it does for such a number (Game::kOther).
#pragma once

namespace lumafix {

enum class Game { kOther = 0, kQuake1 = 1, kQuake2 = 2, kHexen2 = 3 };

// The settings' number for a game.
constexpr double GameNumber(Game game) { return static_cast<double>(game); }

// The game that `game` names: 1, 2 and 3 compared exactly, so that 2.0000001
// or -0.5 is kOther.
constexpr Game GameOf(double game) {
  for (const Game known : {Game::kQuake1, Game::kQuake2, Game::kHexen2}) {
    if (game == GameNumber(known)) return known;
  }
  return Game::kOther;
}

}  // namespace lumafix
