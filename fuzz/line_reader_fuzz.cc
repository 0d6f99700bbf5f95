// The line reader over arbitrary bytes: the lines it returns and their line
// ends never hold more than the file did, it ends at the end, and the
// reader without copies reads the same.
#include <cstdint>

#include "driver/directory.h"
#include "driver/text_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  fuzz::EnterScratchDirectory();
  fuzz::WriteInput("LINES.CFG", data, size);
  File file = OpenTextInput(Directory::Read(), "LINES.CFG");
  std::size_t seen = 0;
  while (!AtEndOfFile(file)) {
    const std::string line = ReadLine(file);
    seen += line.size();
    switch (LastLineEnd(file)) {
      case LineEnd::kCrLf:
        seen += 2;
        break;
      case LineEnd::kCr:
      case LineEnd::kLf:
        seen += 1;
        break;
      case LineEnd::kNone:
        if (line.empty()) fuzz::Broken("an empty last line without a line end");
        break;
    }
    if (line.find('\0') != std::string::npos) fuzz::Broken("a NUL in a line");
    if (seen > size) fuzz::Broken("more read than the file holds");
  }
  CloseFile(file);
  // The reader without copies gives the same lines and line ends.
  File again = OpenTextInput(Directory::Read(), "LINES.CFG");
  File views = OpenTextInput(Directory::Read(), "LINES.CFG");
  std::string_view view;
  std::string spill;
  while (NextLine(views, view, spill)) {
    const LineEnd view_end = LastLineEnd(views);
    if (AtEndOfFile(again) || ReadLine(again) != view ||
        LastLineEnd(again) != view_end) {
      fuzz::Broken("NextLine and ReadLine differ");
    }
  }
  if (!AtEndOfFile(again)) fuzz::Broken("NextLine ended early");
  return 0;
}
