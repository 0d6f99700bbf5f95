#include "preview/picture.h"

#include <algorithm>

#include "driver/dos_name.h"

namespace lumafix {

namespace {

// The largest side a picture of these games has is well below this; a
// larger one is taken for bytes that are not a picture.
constexpr std::uint32_t kMaxSide = 4096;

std::uint32_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1]))
             << 8;
}

bool Sensible(std::uint32_t width, std::uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// The PCX window and bytes per line, checked; throws Refusal for a header
// that is not an 8-bit PCX's.
struct PcxShape {
  std::uint32_t width = 0, height = 0, line = 0;
};
PcxShape PcxShapeOf(const std::string& bytes, const std::string& where) {
  constexpr std::size_t kHeader = 128;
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
  if (xmax < xmin || ymax < ymin ||
      !Sensible(xmax - xmin + 1, ymax - ymin + 1) || line < xmax - xmin + 1) {
    throw Refusal(where + ": not a PCX picture");
  }
  return {xmax - xmin + 1, ymax - ymin + 1, line};
}

void CheckRowsFit(std::size_t rows_bytes, std::uint32_t width,
                  std::uint32_t height, const std::string& where) {
  if (rows_bytes > kMaxPictureBytes) {
    throw Refusal(where + ": a picture of " + std::to_string(width) + "x" +
                  std::to_string(height) + " taking " +
                  std::to_string(rows_bytes) + " bytes, beyond any game's");
  }
}

// The bytes of a picture's rows of a byte a pixel, checked.
std::size_t RowsOf(std::uint32_t width, std::uint32_t height,
                   const std::string& where) {
  const std::size_t rows = static_cast<std::size_t>(width) * height;
  CheckRowsFit(rows, width, height, where);
  return rows;
}

Picture Rows(std::uint32_t width, std::uint32_t height,
             const std::string& bytes, std::size_t at,
             const std::string& where) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  if (bytes.size() < at || bytes.size() - at < size) {
    throw Refusal(where + ": truncated (" + std::to_string(width) + "x" +
                  std::to_string(height) + " needs " + std::to_string(size) +
                  " bytes of picture, " +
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
  if (bytes.size() < 8 || !Sensible(ReadU32(bytes, 0), ReadU32(bytes, 4))) {
    throw Refusal(where + ": not an .lmp picture");
  }
  return Rows(ReadU32(bytes, 0), ReadU32(bytes, 4), bytes, 8, where);
}

Picture DecodeWal(const std::string& bytes, const std::string& where) {
  if (bytes.size() < 56 || !Sensible(ReadU32(bytes, 32), ReadU32(bytes, 36))) {
    throw Refusal(where + ": not a .wal texture");
  }
  return Rows(ReadU32(bytes, 32), ReadU32(bytes, 36), bytes, ReadU32(bytes, 40),
              where);
}

Picture DecodePcx(const std::string& bytes, const std::string& where) {
  constexpr std::size_t kHeader = 128;
  const PcxShape shape = PcxShapeOf(bytes, where);
  const std::uint32_t line = shape.line;
  CheckRowsFit(static_cast<std::size_t>(line) * shape.height, shape.width,
               shape.height, where);
  Picture picture;
  picture.width = static_cast<int>(shape.width);
  picture.height = static_cast<int>(shape.height);
  picture.indices.reserve(static_cast<std::size_t>(picture.width) *
                          static_cast<std::size_t>(picture.height));
  // The rows one after the other, each `line` bytes; a run may go on into
  // the next row.
  const std::size_t total = static_cast<std::size_t>(line) * picture.height;
  std::string decoded;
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
    decoded.append(byte & 0x3F, bytes[at++]);
  }
  for (int y = 0; y < picture.height; ++y) {
    const auto start = decoded.begin() + static_cast<std::ptrdiff_t>(y) * line;
    picture.indices.insert(picture.indices.end(), start, start + picture.width);
  }
  return picture;
}

}  // namespace

std::size_t PictureBytesNeeded(const std::string& head, PictureKind kind,
                               const std::string& where) {
  switch (kind) {
    case PictureKind::kLmp: {
      if (head.size() < 8 || !Sensible(ReadU32(head, 0), ReadU32(head, 4))) {
        throw Refusal(where + ": not an .lmp picture");
      }
      return 8 + RowsOf(ReadU32(head, 0), ReadU32(head, 4), where);
    }
    case PictureKind::kWal: {
      if (head.size() < 56 || !Sensible(ReadU32(head, 32), ReadU32(head, 36))) {
        throw Refusal(where + ": not a .wal texture");
      }
      const std::size_t rows =
          RowsOf(ReadU32(head, 32), ReadU32(head, 36), where);
      // The first mip follows the header in every texture the games ship.
      const std::size_t at = ReadU32(head, 40);
      if (at > kMaxPictureBytes) {
        throw Refusal(where + ": its picture starts at " + std::to_string(at) +
                      ", beyond any game's");
      }
      return at + rows;
    }
    case PictureKind::kPcx: {
      const PcxShape shape = PcxShapeOf(head, where);
      const std::size_t rows =
          static_cast<std::size_t>(shape.line) * shape.height;
      CheckRowsFit(rows, shape.width, shape.height, where);
      // A run of one byte takes two, so no PCX needs more than twice its rows.
      return 128 + 2 * rows;
    }
  }
  throw Refusal(where + ": not a picture");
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
  const std::size_t needed = PictureBytesNeeded(
      ReadLumpBytes(path, entry, kPictureHeaderBytes), kind, where);
  return DecodePicture(ReadLumpBytes(path, entry, needed), kind, where);
}

std::string MipLevel(const Picture& picture, int level) {
  const int step = 1 << level;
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
  std::string header = name.substr(0, 31);
  header.resize(32, '\0');
  header += U32Bytes(static_cast<std::uint32_t>(picture.width));
  header += U32Bytes(static_cast<std::uint32_t>(picture.height));
  std::string levels;
  for (int level = 0; level < 4; ++level) {
    header +=
        U32Bytes(static_cast<std::uint32_t>(kWalHeaderBytes + levels.size()));
    levels += MipLevel(picture, level);
  }
  header.resize(kWalHeaderBytes, '\0');
  return header + levels;
}

}  // namespace lumafix
