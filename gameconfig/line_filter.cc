#include "gameconfig/line_filter.h"

#include <array>
#include <cstdint>
#include <string>

#include "driver/dos_name.h"

namespace lumafix {

namespace {

struct Word {
  std::string_view upper;
  std::uint32_t bit;
};

// The words that drop a line, by the first letter they start with in
// either case: 1 INTENSITY, 2 VID_GAMMA, 3 GL_MODULATE, 4 R_MODULATE, the
// one engine's own name for gl_modulate that lumafix writes (Yamagi's).
constexpr Word kWords[] = {{"INTENSITY", kIntensityWord},
                           {"VID_GAMMA", kVidGammaWord},
                           {"GL_MODULATE", kGlModulateWord},
                           {"R_MODULATE", kRModulateWord}};
constexpr std::size_t kLongestWord = 11;

constexpr std::array<std::uint8_t, 256> kWordStarts = [] {
  std::array<std::uint8_t, 256> starts{};
  starts['I'] = starts['i'] = 1;
  starts['V'] = starts['v'] = 2;
  starts['G'] = starts['g'] = 3;
  starts['R'] = starts['r'] = 4;
  return starts;
}();

// Words that drop a line in every run, whatever its settings.
constexpr std::uint32_t kAlwaysDropped = kIntensityWord | kVidGammaWord;

// True when `text` begins with `word` (upper case) without regard to the
// letter case of a to z.
bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperAscii(text[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

void LineScanner::FindWords(std::string_view text, std::size_t starts) {
  // A word is tried only where its first letter stands.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < starts; ++i) {
    const std::uint8_t word = kWordStarts[bytes[i]];
    if (word == 0) continue;
    const Word& candidate = kWords[word - 1];
    if (StartsWithWord(text.substr(i), candidate.upper)) {
      words_.found |= candidate.bit;
      if ((candidate.bit & kAlwaysDropped) != 0) {
        decided_ = true;
        return;
      }
    }
  }
}

void LineScanner::Feed(std::string_view piece, bool line_ends) {
  if (piece.empty()) return;
  if (line_ends && words_.empty) {
    // The whole line in one piece, as nearly every line comes: its test
    // form is at hand.
    words_.empty = false;
    start_known_ = true;
    const std::size_t first = piece.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    const std::string_view form = piece.substr(first);
    words_.always_kept = form.starts_with("//") || StartsWithWord(form, "BIND");
    if (!words_.always_kept) FindWords(piece, piece.size());
    return;
  }
  words_.empty = false;
  if (!start_known_) {
    // Leading spaces are not part of the test form; tabs are.
    std::size_t i = 0;
    if (first_.empty()) {
      while (i < piece.size() && piece[i] == ' ') ++i;
    }
    while (i < piece.size() && first_.size() < 4) first_.push_back(piece[i++]);
    if (first_.starts_with("//") || first_.size() == 4) {
      words_.always_kept =
          first_.starts_with("//") || StartsWithWord(first_, "BIND");
      start_known_ = true;
    }
  }
  if (words_.always_kept || decided_) return;
  // A word that begins in the text before this piece and ends in it.
  if (!carry_.empty()) {
    const std::string joint =
        carry_ + std::string(piece.substr(0, kLongestWord - 1));
    FindWords(joint, carry_.size());
    if (decided_) return;
  }
  FindWords(piece, piece.size());
  if (line_ends || decided_) return;
  carry_.append(piece);
  if (carry_.size() > kLongestWord - 1) {
    carry_.erase(0, carry_.size() - (kLongestWord - 1));
  }
}

LineWords LineScanner::Finish() {
  if (!start_known_) words_.always_kept = first_.starts_with("//");
  const LineWords words = words_;
  words_ = {};
  decided_ = false;
  start_known_ = false;
  if (!first_.empty()) first_.clear();
  if (!carry_.empty()) carry_.clear();
  return words;
}

LineVerdict JudgeWords(const LineWords& words, double gl_modulate,
                       const char* own_modulate_word) {
  if (words.empty || words.always_kept) return {};
  if ((words.found & kAlwaysDropped) != 0) return {false, true};
  const bool modulate = gl_modulate != 0;
  // R_MODULATE is the one engine's own word there is (Yamagi's).
  const bool own_word = own_modulate_word != nullptr;
  LineVerdict verdict;
  if ((words.found & kGlModulateWord) != 0) {
    if (modulate) return {false, true};
    verdict.some_run_drops = true;
  }
  if ((words.found & kRModulateWord) != 0) {
    if (modulate && own_word) return {false, true};
    verdict.some_run_drops = true;
  }
  return verdict;
}

LineVerdict JudgeLine(std::string_view line, double gl_modulate,
                      const char* own_modulate_word) {
  LineScanner scanner;
  scanner.Feed(line, true);
  return JudgeWords(scanner.Finish(), gl_modulate, own_modulate_word);
}

bool KeepsLine(std::string_view line, double gl_modulate,
               const char* own_modulate_word) {
  return JudgeLine(line, gl_modulate, own_modulate_word).kept;
}

}  // namespace lumafix
