// The file items reader over arbitrary bytes: it must end every file with
// "Input past end of file" (or "Overflow"), always moving forward.
#include <cstdint>

#include "driver/directory.h"
#include "driver/run_error.h"
#include "driver/text_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  fuzz::WriteInput("ITEMS.INI", data, size);
  File file = OpenTextInput(Directory::Read(), "ITEMS.INI");
  for (std::size_t item = 0;; ++item) {
    if (item > size + 1)
      fuzz::Broken("an item was read without moving forward");
    try {
      if (item % 2 == 0 || (size > 0 && data[0] % 3 == 0)) {
        ReadTextItem(file);
      } else {
        ReadNumberItem(file);
      }
    } catch (const RunError& error) {
      if (error.code() == ErrorCode::kInputPastEndOfFile) break;
      if (error.code() != ErrorCode::kOverflow)
        fuzz::Broken("unexpected error");
    }
  }
  CloseFile(file);
  return 0;
}
