// The PNG writer's code, compiled once here, with zlib doing its
// compression: several times faster than stb's own deflate, and the
// pictures come out a few times smaller. The pixels are the same.
#include <zlib.h>

#include <climits>
#include <cstdlib>

namespace {

// stb's compress hook: the zlib stream of `data`, in memory that stb frees
// with free(), or nullptr.
unsigned char* CompressWithZlib(unsigned char* data, int data_len,
                                int* out_len, int quality) {
  uLongf length = compressBound(static_cast<uLong>(data_len));
  auto* out = static_cast<unsigned char*>(std::malloc(length));
  if (out == nullptr) return nullptr;
  const int level = quality < 0 ? Z_DEFAULT_COMPRESSION
                                : (quality > 9 ? 9 : quality);
  if (compress2(out, &length, data, static_cast<uLong>(data_len), level) !=
          Z_OK ||
      length > static_cast<uLongf>(INT_MAX)) {
    std::free(out);
    return nullptr;
  }
  *out_len = static_cast<int>(length);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS CompressWithZlib
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
