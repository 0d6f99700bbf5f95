/*
 * Turns PNG bytes into RGB pixels with Decode, then lets ShowsText compare them, glyph by glyph,
 * with the rows of the preview's own font.
 */
#include "tests/decoded_png.h"

#include "driver/utf8.h"
#include "preview/bitmap_font.h"
#include "preview/preview_image.h"

#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace lumafix::testing {

Image Decode(const std::string& png) {
  Image image;
  int channels = 0;
  // The final 3 asks for three channels whatever the PNG holds, so 3 * width * height is the right
  // length below.
  unsigned char* pixels = stbi_load_from_memory(
      reinterpret_cast<const unsigned char*>(png.data()),
      static_cast<int>(png.size()), &image.width, &image.height, &channels, 3);
  if (pixels == nullptr) return image;
  image.rgb.assign(pixels, pixels + 3 * image.width * image.height);
  stbi_image_free(pixels);
  return image;
}

bool ShowsText(const Image& image, int x, int y, std::string_view words) {
  int left = x;
  while (!words.empty()) {
    const std::size_t length = CharacterLength(words);
    const unsigned char* rows = GlyphOf(words.substr(0, length));
    words.remove_prefix(length);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        // Bit 4 is the leftmost column: column 0 tests 0x10, column 1 tests 0x08.
        const bool ink = (rows[row] & (0x10 >> column)) != 0;
        const Rgb pixel = image.At(left + 2 * column, y + 2 * row);
        if (pixel != (ink ? kTextColour : kBackground)) return false;
      }
    }
    left += 2 * kCellWidth;
  }
  return true;
}

}  // namespace lumafix::testing
