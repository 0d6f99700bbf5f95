// Which of a map's or a folder's textures the preview shows: at most
// kMaxShownTextures, spread evenly over the order they come in, with one
// that has fullbright pixels kept when there is one (the fullbright setting
// changes it, and nothing else shows that). Only the textures chosen, and
// those looked at in the search for a fullbright one, are read, one at a
// time, and of each only what is drawn is kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "preview/picture.h"

namespace lumafix {

inline constexpr std::size_t kMaxShownTextures = 12;
// The most bytes of pixels read in the search for a fullbright texture,
// beyond those of the textures chosen: all of any game's map, and a bound
// on what a map of hundreds of megabytes can make the preview read.
inline constexpr std::size_t kFullbrightSearchBytes = 8 * 1024 * 1024;

// A texture is kept at the size it is drawn at the most, kLargeTexture a
// side (KeptPicture): the texture block draws one that large as it is, so
// the preview never holds more of a texture than it draws, however large
// the texture.
inline constexpr int kLargeTexture = 128;

struct WorldTexture {
  std::string name;  // as its label shows it
  Picture picture;   // its level 0, kept at most kLargeTexture a side
};

// A texture that may be shown.
struct TextureCandidate {
  std::string name;
  // Its level 0 kept at most kLargeTexture a side; throws Refusal with the
  // line that says which texture it is and why it cannot be read.
  std::function<KeptPicture()> read;
};

struct ChosenTextures {
  std::vector<WorldTexture> textures;  // in the candidates' order
  std::vector<std::string> skipped;    // a line for each that could not be read
};

// True when `index` is one of the game's fullbright colours: at or above
// `fullbright_start`, for a game that has them (a start of 1 to 255).
bool IsFullbrightIndex(int index, int fullbright_start);

// The line that says a map, texture or archive is left out: `why` (which
// names it) and "; skipped".
std::string SkippedLine(const std::string& why);

// The textures shown of `candidates` (skies already left out), as they are
// kept: the first and the last and the rest at even steps between them; when
// none of those has fullbright pixels, the first candidate in order that has
// replaces the one chosen nearest to it. A candidate that cannot be read is
// skipped with its line, and the next one not chosen takes its place.
ChosenTextures ChooseTextures(const std::vector<TextureCandidate>& candidates,
                              int fullbright_start);

}  // namespace lumafix
