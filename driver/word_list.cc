/*
 * Joins the words in one pass, choosing the separator before each word after the first by whether
 * that word is the last.
 */
#include "driver/word_list.h"

namespace lumafix {

std::string ListedWords(const std::vector<std::string>& words,
                        std::string_view last_join) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      text += i + 1 == words.size() ? std::string(last_join) : ", ";
    }
    text += words[i];
  }
  return text;
}

}  // namespace lumafix
