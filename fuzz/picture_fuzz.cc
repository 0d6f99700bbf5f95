// The picture decoders of lumafix-preview over arbitrary bytes, as each of
// the three kinds: a picture they return has as many indices as its width
// times its height, and every other outcome is a refusal.
#include <cstdint>
#include <string>

#include "driver/run_error.h"
#include "fuzz/fuzz_support.h"
#include "preview/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace lumafix;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const PictureKind kind :
       {PictureKind::kLmp, PictureKind::kPcx, PictureKind::kWal}) {
    try {
      // As the preview reads a lump: its header, then as far as it needs,
      // never outside the lump.
      const Picture picture = ReadPicture(
          [&](std::uint64_t offset, std::size_t count) {
            if (offset > bytes.size() || count > bytes.size() - offset) {
              fuzz::Broken("a read outside the lump");
            }
            return bytes.substr(static_cast<std::size_t>(offset), count);
          },
          bytes.size(), kind, "input");
      if (picture.width <= 0 || picture.height <= 0 ||
          picture.indices.size() !=
              static_cast<std::size_t>(picture.width) *
                  static_cast<std::size_t>(picture.height)) {
        fuzz::Broken("a picture of the wrong size");
      }
    } catch (const Refusal&) {
    }
  }
  return 0;
}
