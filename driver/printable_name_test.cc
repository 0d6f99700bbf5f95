#include "driver/printable_name.h"

#include <gtest/gtest.h>

namespace lumafix {
namespace {

TEST(PrintableNameTest, ControlCharactersAndStrayBytesAreShownEscaped) {
  const struct Case {
    std::string name, printed;
  } cases[] = {
      {"", ""},
      {"maps/start.bsp", "maps/start.bsp"},
      {" !~", " !~"},
      // The C0 range at both ends, DEL.
      {std::string(1, '\0'), "\\x00"},
      {"\x1F", "\\x1F"},
      {"\x7F", "\\x7F"},
      {"a\tb\r\nc", "a\\x09b\\x0D\\x0Ac"},
      // What sets a terminal's title and clears its screen.
      {"\x1B]0;owned\x07wall\x1B[2J", "\\x1B]0;owned\\x07wall\\x1B[2J"},
      // C1 controls in UTF-8, at both ends, and the characters beside them.
      {"\xC2\x80", "\\xC2\\x80"},
      {"\xC2\x9B", "\\xC2\\x9B"},
      {"\xC2\xA0", "\xC2\xA0"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      // Bytes that start no UTF-8 character, one by one.
      {"\xFF", "\\xFF"},
      {"\x80", "\\x80"},
      {"\xE2\x82", "\\xE2\\x82"},
      {"+0\x9Blight", "+0\\x9Blight"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableName(c.name), c.printed) << c.printed;
  }
}

}  // namespace
}  // namespace lumafix
