/*
 * Turns the bytes of three picture formats into rows of palette indices, and writes pictures back
 * as textures with smaller levels. Reading takes two steps: the header alone tells how many bytes
 * the picture needs, then that many are read from the start again and decoded. Both steps run the
 * same header checks, so a decoder can also be called by itself on a whole lump. The size limits
 * are tested before memory is set aside for the rows. Bytes that fail a check end in a Refusal
 * that begins with the caller's `where`.
 */
#include "preview/picture.h"

#include <algorithm>

#include "driver/dos_name.h"

namespace lumafix {

namespace {

// Plain char may be signed, so each byte passes through unsigned char first; otherwise 0x80 would
// spread its sign bit over the upper bits. The caller makes sure that at + 1 is inside the string.
std::uint32_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1]))
             << 8;
}

bool WithinSides(std::uint32_t width, std::uint32_t height) {
  return width <= kMaxPictureSide && height <= kMaxPictureSide;
}

[[noreturn]] void RefuseSides(std::uint32_t width, std::uint32_t height,
                              const std::string& where) {
  throw Refusal(where + ": too large (" + SizeText(width, height) +
                "; at most " + std::to_string(kMaxPictureSide) +
                " pixels a side)");
}

// Where the rows of an .lmp or .wal picture of `width` by `height` at `at`
// end, checked: a side of 0 is no picture; beyond the caps, a lump that
// holds all the rows is a picture too large, and one that does not is
// bytes that are not a picture (a header of random bytes declares
// gigabytes).
std::uint64_t RowsEnd(std::uint32_t width, std::uint32_t height,
                      std::uint64_t at, std::uint64_t length,
                      const std::string& not_kind, const std::string& where) {
  // The sum cannot overflow: two 32-bit sides and a 32-bit offset, the most the callers pass, stay
  // below 2^64. It can therefore be taken before the sides are checked.
  const std::uint64_t end = at + static_cast<std::uint64_t>(width) * height;
  if (width == 0 || height == 0) throw Refusal(where + ": " + not_kind);
  if (!WithinSides(width, height)) {
    if (end > length) throw Refusal(where + ": " + not_kind);
    RefuseSides(width, height, where);
  }
  return end;
}

constexpr char kNotLmp[] = "not an .lmp picture";
constexpr char kNotWal[] = "not a .wal texture";

// The PCX window and bytes per line, checked; throws Refusal for a header
// that is not an 8-bit PCX's, or one of a picture too large.
struct PcxShape {
  std::uint32_t width = 0, height = 0, line = 0;
};
PcxShape PcxShapeOf(const std::string& bytes, const std::string& where) {
  constexpr std::size_t kHeader = 128;
  // The size test must come first, as the header bytes up to 67 are read below without another
  // one.
  if (bytes.size() < kHeader || bytes[0] != '\x0A' || bytes[2] != 1) {
    throw Refusal(where + ": not a PCX picture");
  }
  if (bytes[3] != 8 || bytes[65] != 1) {
    throw Refusal(
        where + ": not an 8-bit PCX (" +
        std::to_string(static_cast<unsigned char>(bytes[3])) + " bits in " +
        std::to_string(static_cast<unsigned char>(bytes[65])) + " planes)");
  }
  const std::uint32_t xmin = U16(bytes, 4), ymin = U16(bytes, 6);
  const std::uint32_t xmax = U16(bytes, 8), ymax = U16(bytes, 10);
  const std::uint32_t line = U16(bytes, 66);
  // The order matters: once xmax is known to be no less than xmin, the unsigned subtraction cannot
  // wrap. The window includes both ends, so 0 to 319 is 320 pixels wide and needs at least 320
  // bytes per line.
  if (xmax < xmin || ymax < ymin || line < xmax - xmin + 1) {
    throw Refusal(where + ": not a PCX picture");
  }
  const PcxShape shape{xmax - xmin + 1, ymax - ymin + 1, line};
  if (!WithinSides(shape.width, shape.height)) {
    RefuseSides(shape.width, shape.height, where);
  }
  // The sides alone do not bound the memory, because a line may be padded up to 65535 bytes. At
  // that length 256 rows (16776960 bytes) still fit the cap and 257 do not.
  const std::size_t rows = static_cast<std::size_t>(line) * shape.height;
  if (rows > kMaxPictureBytes) {
    throw Refusal(where + ": too large (" +
                  SizeText(shape.width, shape.height) + " taking " +
                  std::to_string(rows) + " bytes; at most " +
                  std::to_string(kMaxPictureBytes) + ")");
  }
  return shape;
}

Picture Rows(std::uint32_t width, std::uint32_t height,
             const std::string& bytes, std::size_t at,
             const std::string& where) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  // A .wal offset may point past the end, so that is tested first; the subtraction would wrap
  // otherwise.
  if (bytes.size() < at || bytes.size() - at < size) {
    throw Refusal(where + ": truncated (" + SizeText(width, height) +
                  " needs " + std::to_string(size) + " bytes of picture, " +
                  std::to_string(bytes.size() > at ? bytes.size() - at : 0) +
                  " are there)");
  }
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.indices.assign(
      bytes.begin() + static_cast<std::ptrdiff_t>(at),
      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return picture;
}

Picture DecodeLmp(const std::string& bytes, const std::string& where) {
  if (bytes.size() < 8) throw Refusal(where + ": " + kNotLmp);
  const std::uint32_t width = ReadU32(bytes, 0), height = ReadU32(bytes, 4);
  // Called for its checks alone. A picture within the caps whose rows are cut short passes here
  // and is refused as truncated by Rows.
  RowsEnd(width, height, 8, bytes.size(), kNotLmp, where);
  return Rows(width, height, bytes, 8, where);
}

Picture DecodeWal(const std::string& bytes, const std::string& where) {
  // 56 bytes reach to the end of the four level offsets at 40, of which the first is used.
  if (bytes.size() < 56) throw Refusal(where + ": " + kNotWal);
  const std::uint32_t width = ReadU32(bytes, 32), height = ReadU32(bytes, 36);
  const std::uint32_t at = ReadU32(bytes, 40);
  RowsEnd(width, height, at, bytes.size(), kNotWal, where);
  return Rows(width, height, bytes, at, where);
}

Picture DecodePcx(const std::string& bytes, const std::string& where) {
  constexpr std::size_t kHeader = 128;
  const PcxShape shape = PcxShapeOf(bytes, where);
  const std::uint32_t line = shape.line;
  Picture picture;
  picture.width = static_cast<int>(shape.width);
  picture.height = static_cast<int>(shape.height);
  picture.indices.reserve(static_cast<std::size_t>(picture.width) *
                          static_cast<std::size_t>(picture.height));
  // The rows one after the other, each `line` bytes; a run may go on into
  // the next row.
  const std::size_t total = static_cast<std::size_t>(line) * picture.height;
  std::string decoded;
  // PcxShapeOf has held this product to kMaxPictureBytes, so the header cannot ask for more.
  decoded.reserve(total);
  std::size_t at = kHeader;
  while (decoded.size() < total) {
    if (at >= bytes.size()) throw Refusal(where + ": truncated");
    const unsigned char byte = static_cast<unsigned char>(bytes[at++]);
    if (byte < 0xC0) {
      decoded.push_back(static_cast<char>(byte));
      continue;
    }
    if (at >= bytes.size()) throw Refusal(where + ": truncated");
    // The low six bits are the count: 0xC5 0x07 adds five 7s, and 0xC0 adds nothing but still uses
    // up two bytes. The last run may go up to 62 bytes past `total`; the copy below leaves those
    // out.
    decoded.append(byte & 0x3F, bytes[at++]);
  }
  for (int y = 0; y < picture.height; ++y) {
    // Rows start `line` bytes apart but only `width` are copied, which drops the padding.
    const auto start = decoded.begin() + static_cast<std::ptrdiff_t>(y) * line;
    picture.indices.insert(picture.indices.end(), start, start + picture.width);
  }
  return picture;
}

}  // namespace

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::size_t PictureBytesNeeded(const std::string& head, std::uint64_t length,
                               PictureKind kind, const std::string& where) {
  switch (kind) {
    case PictureKind::kLmp: {
      if (head.size() < 8) throw Refusal(where + ": " + kNotLmp);
      return static_cast<std::size_t>(RowsEnd(
          ReadU32(head, 0), ReadU32(head, 4), 8, length, kNotLmp, where));
    }
    case PictureKind::kWal: {
      if (head.size() < 56) throw Refusal(where + ": " + kNotWal);
      // The first mip follows the header in every texture the games ship.
      const std::size_t at = ReadU32(head, 40);
      // Tested before RowsEnd so that a far offset gets its own message. With both caps the result
      // is at most 32 MiB.
      if (at > kMaxPictureBytes) {
        throw Refusal(where + ": its picture starts at " + std::to_string(at) +
                      ", beyond any game's");
      }
      return static_cast<std::size_t>(RowsEnd(
          ReadU32(head, 32), ReadU32(head, 36), at, length, kNotWal, where));
    }
    case PictureKind::kPcx: {
      const PcxShape shape = PcxShapeOf(head, where);
      // A run of one byte takes two, so no PCX needs more than twice its rows.
      return 128 + 2 * static_cast<std::size_t>(shape.line) * shape.height;
    }
  }
  throw Refusal(where + ": not a picture");
}

Picture ReadPicture(const std::function<std::string(std::size_t)>& read,
                    std::uint64_t length, PictureKind kind,
                    const std::string& where) {
  // Offsets count from the lump's start, so the second read begins there again and includes the
  // header.
  const std::size_t needed =
      PictureBytesNeeded(read(kPictureHeaderBytes), length, kind, where);
  return DecodePicture(read(needed), kind, where);
}

std::optional<PictureKind> KindOfLump(const std::string& name) {
  if (MatchesPattern("*.LMP", name)) return PictureKind::kLmp;
  if (MatchesPattern("*.PCX", name)) return PictureKind::kPcx;
  if (MatchesPattern("*.WAL", name)) return PictureKind::kWal;
  return std::nullopt;
}

Picture DecodePicture(const std::string& bytes, PictureKind kind,
                      const std::string& where) {
  switch (kind) {
    case PictureKind::kLmp:
      return DecodeLmp(bytes, where);
    case PictureKind::kPcx:
      return DecodePcx(bytes, where);
    case PictureKind::kWal:
      return DecodeWal(bytes, where);
  }
  throw Refusal(where + ": not a picture");
}

Picture ReadPictureLump(const std::string& path, const PakEntry& entry,
                        PictureKind kind, const std::string& where) {
  // The lambda holds references to the arguments, which is enough because ReadPicture calls it
  // before returning.
  return ReadPicture(
      [&](std::size_t count) { return ReadLumpBytes(path, entry, count); },
      entry.length, kind, where);
}

std::string MipLevel(const Picture& picture, int level) {
  const int step = 1 << level;
  // Small pictures would divide down to 0, so a side is at least 1: a 5x3 picture gives 2x1 at
  // level 1 and its first pixel at level 3. The picture must not be empty, as that first pixel is
  // read in any case.
  const int width = std::max(1, picture.width / step);
  const int height = std::max(1, picture.height / step);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(width) *
                static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bytes.push_back(static_cast<char>(
          picture.indices[static_cast<std::size_t>(y * step) *
                              static_cast<std::size_t>(picture.width) +
                          static_cast<std::size_t>(x * step)]));
    }
  }
  return bytes;
}

std::string WalBytes(const std::string& name, const Picture& picture) {
  // Cutting at 31 and then filling to 32 leaves at least one zero byte to end the name.
  std::string header = name.substr(0, 31);
  header.resize(32, '\0');
  header += U32Bytes(static_cast<std::uint32_t>(picture.width));
  header += U32Bytes(static_cast<std::uint32_t>(picture.height));
  std::string levels;
  for (int level = 0; level < 4; ++level) {
    // The offset is taken before the level is appended, so it counts just the levels before it. A
    // 64x64 picture gives 100, 4196, 5220 and 5476.
    header +=
        U32Bytes(static_cast<std::uint32_t>(kWalHeaderBytes + levels.size()));
    levels += MipLevel(picture, level);
  }
  // 56 bytes are written by now; the zeros up to 100 are the remaining fields, and the offsets
  // above rely on this exact length.
  header.resize(kWalHeaderBytes, '\0');
  return header + levels;
}

}  // namespace lumafix
