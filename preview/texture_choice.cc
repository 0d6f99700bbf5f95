#include "preview/texture_choice.h"

#include <algorithm>
#include <optional>

#include "driver/companion.h"

namespace lumafix {

namespace {

// A game without fullbright colours starts them at 0 (or past 255).
bool GameHasFullbrights(int fullbright_start) {
  return fullbright_start >= 1 && fullbright_start <= 255;
}

// The candidates' places chosen first: as many as are shown, the first and
// the last among them and the rest at even steps, so that the textures of
// every part of the map are seen.
std::vector<std::size_t> SpreadPlaces(std::size_t count) {
  const std::size_t shown = std::min(count, kMaxShownTextures);
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < shown; ++i) {
    // For 30 candidates i * 29 / 11 gives 0, 2, 5, 7 and so on up to 29. A lone place is set apart
    // because shown - 1 would divide by zero; with no candidates the loop never runs, so count - 1
    // cannot wrap.
    places.push_back(shown == 1 ? 0 : i * (count - 1) / (shown - 1));
  }
  return places;
}

class Chooser {
 public:
  Chooser(const std::vector<TextureCandidate>& candidates, int fullbright_start)
      : candidates_(candidates),
        fullbright_start_(fullbright_start),
        tried_(candidates.size(), false) {}

  ChosenTextures Choose() {
    for (const std::size_t place : SpreadPlaces(candidates_.size())) {
      // A candidate that cannot be read gives its place to the next.
      for (std::size_t at = place; at < candidates_.size(); ++at) {
        if (tried_[at]) continue;
        if (std::optional<Chosen> picture = Read(at)) {
          chosen_.push_back(std::move(*picture));
          break;
        }
      }
    }
    KeepAFullbright();
    std::sort(chosen_.begin(), chosen_.end(),
              [](const Chosen& a, const Chosen& b) { return a.at < b.at; });
    ChosenTextures result;
    for (Chosen& chosen : chosen_) {
      result.textures.push_back(std::move(chosen.texture));
    }
    result.skipped = std::move(skipped_);
    return result;
  }

 private:
  // A texture read: its place among the candidates, as it is kept, whether
  // it has fullbright pixels, and how many pixels it has (all of them read).
  struct Chosen {
    std::size_t at = 0;
    WorldTexture texture;
    bool fullbright = false;
    std::size_t pixels = 0;
  };

  std::optional<Chosen> Read(std::size_t at) {
    tried_[at] = true;
    try {
      KeptPicture kept = candidates_[at].read();
      return Chosen{at,
                    {candidates_[at].name, std::move(kept.picture)},
                    IsFullbrightIndex(kept.highest_index, fullbright_start_),
                    static_cast<std::size_t>(kept.pixels)};
    } catch (const Refusal& refusal) {
      skipped_.push_back(SkippedLine(refusal.what()));
      return std::nullopt;
    }
  }

  void KeepAFullbright() {
    if (std::any_of(chosen_.begin(), chosen_.end(),
                    [](const Chosen& chosen) { return chosen.fullbright; })) {
      return;
    }
    if (!GameHasFullbrights(fullbright_start_)) return;
    std::size_t read = 0;
    for (std::size_t at = 0;
         at < candidates_.size() && read < kFullbrightSearchBytes; ++at) {
      if (tried_[at]) continue;
      std::optional<Chosen> found = Read(at);
      if (!found) continue;
      read += found->pixels;
      if (!found->fullbright) continue;
      if (chosen_.size() < kMaxShownTextures) {
        chosen_.push_back(std::move(*found));
        return;
      }
      const auto distance = [&](const Chosen& chosen) {
        return chosen.at > at ? chosen.at - at : at - chosen.at;
      };
      *std::min_element(chosen_.begin(), chosen_.end(),
                        [&](const Chosen& a, const Chosen& b) {
                          return distance(a) < distance(b);
                        }) = std::move(*found);
      return;
    }
  }

  const std::vector<TextureCandidate>& candidates_;
  const int fullbright_start_;
  std::vector<bool> tried_;
  std::vector<Chosen> chosen_;
  std::vector<std::string> skipped_;
};

}  // namespace

bool IsFullbrightIndex(int index, int fullbright_start) {
  return GameHasFullbrights(fullbright_start) && index >= fullbright_start;
}

std::string SkippedLine(const std::string& why) { return why + "; skipped"; }

ChosenTextures ChooseTextures(const std::vector<TextureCandidate>& candidates,
                              int fullbright_start) {
  return Chooser(candidates, fullbright_start).Choose();
}

}  // namespace lumafix
