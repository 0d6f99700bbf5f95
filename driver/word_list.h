// Words as a message lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumafix {

// `words` joined by ", ", the last two by `last_join`: "a, b or c" for
// " or ", "a and b" for " and "; one word alone, and "" for none.
std::string ListedWords(const std::vector<std::string>& words,
                        std::string_view last_join);

}  // namespace lumafix
