/*
 * Turns saturation choices 1 to 4 into words by exact comparison, so 2.5 gets "".
 */
#include "settings/setting_words.h"

namespace lumafix {

const char* SaturationChoiceWord(double allowsat) {
  static constexpr const char* kWords[] = {"No", "Little", "Some", "Allow"};
  for (int choice = 1; choice <= 4; ++choice) {
    if (allowsat == choice) return kWords[choice - 1];
  }
  return "";
}

}  // namespace lumafix
