// The words the player reads for the settings' values: the same on the
// dialogue's screens and in lumafix-preview's title.
#pragma once

namespace lumafix {

// The word of a saturation choice as the dialogue's table of them names it
// ("1 = No Saturation" to "4 = Allow Saturation"): "No", "Little", "Some",
// "Allow"; "" for any other allowsat.
const char* SaturationChoiceWord(double allowsat);

}  // namespace lumafix
