// The words the player reads for the settings' values: the same on the
// dialogue's screens and in lumafix-preview's title.
#pragma once

#include <optional>
#include <string>

namespace lumafix {

// The word of a saturation choice as the dialogue's table of them names it
// ("1 = No Saturation" to "4 = Allow Saturation"): "No", "Little", "Some",
// "Allow"; "" for any other allowsat.
const char* SaturationChoiceWord(double allowsat);

// The line that refuses a game number other than 1, 2 and 3, which would be
// given another game's palette ("Game 11 is not 1 (Quake), 2 (Quake 2) or 3
// (Hexen 2)", "Game -2 is not ..."); nothing for the games the tool knows.
std::optional<std::string> UnknownGameRefusal(double game);

}  // namespace lumafix
