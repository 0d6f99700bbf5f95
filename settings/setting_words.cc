/*
 * Turns settings held as unchecked doubles into the player's text, with an answer for values
 * outside the known ones.
 */
#include "settings/setting_words.h"

#include "driver/number.h"
#include "settings/game.h"

namespace lumafix {

const char* SaturationChoiceWord(double allowsat) {
  static constexpr const char* kWords[] = {"No", "Little", "Some", "Allow"};
  for (int choice = 1; choice <= 4; ++choice) {
    // Compared as doubles, never cast to an index: 3 gives kWords[2], "Some", while 2.5 or NaN
    // matches nothing.
    if (allowsat == choice) return kWords[choice - 1];
  }
  return "";
}

std::optional<std::string> UnknownGameRefusal(double game) {
  if (GameOf(game) != Game::kOther) return std::nullopt;
  return "Game " + BareNumberText(game) +
         " is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)";
}

}  // namespace lumafix
