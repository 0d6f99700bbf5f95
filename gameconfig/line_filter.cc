#include "gameconfig/line_filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/dos_name.h"
#include "settings/quake2_engine.h"

namespace lumafix {

namespace {

// The filter's words (at most 32, a bit each), and for each byte the words
// that begin with it in either letter case, so that a word is tried only
// where its first letter stands.
struct Words {
  std::vector<std::string> upper;
  std::array<std::uint32_t, 256> starting_with{};
  std::size_t longest = 0;
  // The words that drop a line in every run, whatever its settings.
  std::uint32_t always = 0;
  std::uint32_t with_modulate = 0;
};

const Words& TheWords() {
  static const Words words = [] {
    Words made;
    for (const FilterWord& word : FilterWords()) {
      const std::uint32_t bit = 1u << made.upper.size();
      made.upper.push_back(word.upper);
      const auto first = static_cast<unsigned char>(word.upper[0]);
      made.starting_with[first] |= bit;
      made.starting_with[static_cast<unsigned char>(
          LowerAscii(static_cast<char>(first)))] |= bit;
      made.longest = std::max(made.longest, word.upper.size());
      (word.with_modulate ? made.with_modulate : made.always) |= bit;
      if (made.upper.size() == 32) break;
    }
    return made;
  }();
  return words;
}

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
  const Words& words = TheWords();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < starts; ++i) {
    for (std::uint32_t candidates = words.starting_with[bytes[i]];
         candidates != 0; candidates &= candidates - 1) {
      const int word = std::countr_zero(candidates);
      if (!StartsWithWord(text.substr(i), words.upper[word])) continue;
      words_.found |= 1u << word;
      if ((words.always & (1u << word)) != 0) {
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
        carry_ + std::string(piece.substr(0, TheWords().longest - 1));
    FindWords(joint, carry_.size());
    if (decided_) return;
  }
  FindWords(piece, piece.size());
  if (line_ends || decided_) return;
  carry_.append(piece);
  const std::size_t kept = TheWords().longest - 1;
  if (carry_.size() > kept) carry_.erase(0, carry_.size() - kept);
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

LineVerdict JudgeWords(const LineWords& words, double gl_modulate) {
  if (words.empty || words.always_kept || words.found == 0) return {};
  const Words& filter = TheWords();
  if ((words.found & filter.always) != 0 || gl_modulate != 0) {
    return {false, true};
  }
  // A word of a gl_modulate, which a run with gl_modulate 0 keeps.
  return {true, true};
}

LineVerdict JudgeLine(std::string_view line, double gl_modulate) {
  LineScanner scanner;
  scanner.Feed(line, true);
  return JudgeWords(scanner.Finish(), gl_modulate);
}

}  // namespace lumafix
