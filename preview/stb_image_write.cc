// The PNG writer's code, compiled once here, with zlib doing its
// compression: several times faster than stb's own deflate, and the
// pictures come out a few times smaller. The pixels are the same.
#include <zlib.h>

#include <climits>
#include <cstdlib>

namespace {

// stb's compress hook: the zlib stream of `data`, in memory that stb frees
// with free(), or nullptr. zlib's own default level, not stb's 8: on these
// pictures, with their flat areas, it makes files a few percent larger in
// about two thirds of the time.
unsigned char* CompressWithZlib(unsigned char* data, int data_len, int* out_len,
                                int /*stb's level*/) {
  uLongf length = compressBound(static_cast<uLong>(data_len));
  auto* out = static_cast<unsigned char*>(std::malloc(length));
  if (out == nullptr) return nullptr;
  if (compress2(out, &length, data, static_cast<uLong>(data_len),
                Z_DEFAULT_COMPRESSION) != Z_OK ||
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
