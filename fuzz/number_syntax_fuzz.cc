// The number syntax over arbitrary text, and NumberText of what it reads:
// the printed form must read back to a value that prints the same.
#include <cstdint>
#include <string_view>

#include "driver/number.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedNumber parsed = ParseNumberPrefix(text);
  if (parsed.length > size) fuzz::Broken("read past the text");
  if (parsed.overflow || !parsed.has_digits) return 0;
  const std::string printed = NumberText(parsed.value);
  const ParsedNumber again = ParseNumberPrefix(printed);
  if (again.length != printed.size() || again.overflow) {
    fuzz::Broken("the number text form does not read back whole");
  }
  if (NumberText(again.value) != printed)
    fuzz::Broken("number text not stable");
  return 0;
}
