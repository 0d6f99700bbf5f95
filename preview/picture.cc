#include "preview/picture.h"

#include <algorithm>
#include <string_view>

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

// How many bytes a picture is read in at a time.
constexpr std::size_t kReadPart = 1 << 20;

// Throws Refusal when the lump of `length` bytes ends before the `width` by
// `height` rows at `at` do.
void CheckHoldsRows(std::uint32_t width, std::uint32_t height, std::uint64_t at,
                    std::uint64_t length, const std::string& where) {
  const std::uint64_t size = static_cast<std::uint64_t>(width) * height;
  if (length < at || length - at < size) {
    throw Refusal(where + ": truncated (" + SizeText(width, height) +
                  " needs " + std::to_string(size) + " bytes of picture, " +
                  std::to_string(length > at ? length - at : 0) +
                  " are there)");
  }
}

// A picture's rows as they are read, kept at most a side.
class Keeper {
 public:
  Keeper(int width, int height, int side)
      : step_(KeepStep(width, height, side)), width_(width) {
    kept_.picture.width = (width + step_ - 1) / step_;
    kept_.picture.height = (height + step_ - 1) / step_;
    kept_.picture.indices.reserve(
        static_cast<std::size_t>(kept_.picture.width) *
        static_cast<std::size_t>(kept_.picture.height));
  }
  // The next whole rows, `width` indices each.
  void Rows(std::string_view rows) {
    for (const char index : rows) {
      kept_.highest_index =
          std::max(kept_.highest_index, static_cast<std::uint8_t>(index));
    }
    kept_.pixels += rows.size();
    for (; !rows.empty();
         rows.remove_prefix(static_cast<std::size_t>(width_))) {
      if (row_++ % step_ != 0) continue;
      for (int x = 0; x < width_; x += step_) {
        kept_.picture.indices.push_back(
            static_cast<std::uint8_t>(rows[static_cast<std::size_t>(x)]));
      }
    }
  }
  KeptPicture Take() { return std::move(kept_); }

 private:
  const int step_;
  const int width_;
  int row_ = 0;
  KeptPicture kept_;
};

// The .lmp or .wal picture of a header of at least `least` bytes, whose
// size stands at `size_at` and, for a .wal, whose rows' offset stands at
// `rows_at` (else the rows follow the size).
KeptPicture ReadUncompressed(const ReadBytesAt& read, const std::string& head,
                             std::uint64_t length, const char* not_kind,
                             std::size_t least, std::size_t size_at,
                             std::optional<std::size_t> rows_at, int side,
                             const std::string& where) {
  if (head.size() < least) throw Refusal(where + ": " + not_kind);
  const std::uint32_t width = ReadU32(head, size_at);
  const std::uint32_t height = ReadU32(head, size_at + 4);
  const std::uint64_t at = rows_at ? ReadU32(head, *rows_at) : size_at + 8;
  // The first mip of a .wal follows the header in every texture the games
  // ship.
  if (at > kMaxPictureBytes) {
    throw Refusal(where + ": its picture starts at " + std::to_string(at) +
                  ", beyond any game's");
  }
  RowsEnd(width, height, at, length, not_kind, where);
  CheckHoldsRows(width, height, at, length, where);
  return ReadKeptRows(read, at, static_cast<int>(width),
                      static_cast<int>(height), side);
}

// The PCX's rows decoded as the bytes come, a part at a time: a byte of
// 0xC0 or more repeats the next byte (its low six bits) times, and a run
// may go on into the next row; of each row of `line` bytes, the first
// `width` are the picture's.
KeptPicture ReadPcx(const ReadBytesAt& read, const std::string& head,
                    std::uint64_t length, int side, const std::string& where) {
  constexpr std::size_t kHeader = 128;
  const PcxShape shape = PcxShapeOf(head, where);
  // A run of one byte takes two, so no PCX needs more than twice its rows.
  const std::uint64_t end = std::min<std::uint64_t>(
      length,
      kHeader + 2 * static_cast<std::uint64_t>(shape.line) * shape.height);
  Keeper keeper(static_cast<int>(shape.width), static_cast<int>(shape.height),
                side);
  std::string part;
  std::size_t in = 0;
  std::uint64_t at = kHeader;
  const auto next = [&]() -> char {
    if (in == part.size()) {
      if (at >= end) throw Refusal(where + ": truncated");
      const auto count = static_cast<std::size_t>(
          std::min<std::uint64_t>(end - at, kReadPart));
      part = read(at, count);
      at += count;
      in = 0;
    }
    return part[in++];
  };
  std::string row;
  row.reserve(shape.line);
  std::uint32_t rows = 0;
  const auto put = [&](char index, unsigned count) {
    for (; count > 0 && rows < shape.height; --count) {
      row.push_back(index);
      if (row.size() < shape.line) continue;
      keeper.Rows(std::string_view(row).substr(0, shape.width));
      row.clear();
      ++rows;
    }
  };
  while (rows < shape.height) {
    const char byte = next();
    if (static_cast<unsigned char>(byte) < 0xC0) {
      put(byte, 1);
    } else {
      put(next(), static_cast<unsigned char>(byte) & 0x3Fu);
    }
  }
  return keeper.Take();
}

}  // namespace

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

int KeepStep(int width, int height, int side) {
  const int longer = std::max(width, height);
  return side > 0 && longer > side ? (longer + side - 1) / side : 1;
}

KeptPicture Keep(const Picture& picture, int side) {
  Keeper keeper(picture.width, picture.height, side);
  keeper.Rows(
      std::string_view(reinterpret_cast<const char*>(picture.indices.data()),
                       picture.indices.size()));
  return keeper.Take();
}

KeptPicture ReadKeptRows(const ReadBytesAt& read, std::uint64_t at, int width,
                         int height, int side) {
  Keeper keeper(width, height, side);
  const auto row = static_cast<std::size_t>(width);
  const std::size_t rows_a_part = std::max<std::size_t>(1, kReadPart / row);
  for (std::size_t done = 0; done < static_cast<std::size_t>(height);) {
    const std::size_t rows =
        std::min(static_cast<std::size_t>(height) - done, rows_a_part);
    keeper.Rows(read(at + done * row, rows * row));
    done += rows;
  }
  return keeper.Take();
}

KeptPicture ReadKeptPicture(const ReadBytesAt& read, std::uint64_t length,
                            PictureKind kind, int side,
                            const std::string& where) {
  const std::string head =
      read(0, static_cast<std::size_t>(
                  std::min<std::uint64_t>(kPictureHeaderBytes, length)));
  switch (kind) {
    case PictureKind::kLmp:
      return ReadUncompressed(read, head, length, kNotLmp, 8, 0, std::nullopt,
                              side, where);
    case PictureKind::kWal:
      return ReadUncompressed(read, head, length, kNotWal, 56, 32, 40, side,
                              where);
    case PictureKind::kPcx:
      return ReadPcx(read, head, length, side, where);
  }
  throw Refusal(where + ": not a picture");
}

Picture ReadPicture(const ReadBytesAt& read, std::uint64_t length,
                    PictureKind kind, const std::string& where) {
  return ReadKeptPicture(read, length, kind, kWholePicture, where).picture;
}

std::optional<PictureKind> KindOfLump(const std::string& name) {
  if (MatchesPattern("*.LMP", name)) return PictureKind::kLmp;
  if (MatchesPattern("*.PCX", name)) return PictureKind::kPcx;
  if (MatchesPattern("*.WAL", name)) return PictureKind::kWal;
  return std::nullopt;
}

Picture DecodePicture(const std::string& bytes, PictureKind kind,
                      const std::string& where) {
  return ReadPicture(
      [&](std::uint64_t offset, std::size_t count) {
        return bytes.substr(static_cast<std::size_t>(offset), count);
      },
      bytes.size(), kind, where);
}

KeptPicture ReadPictureLump(const std::string& path, const PakEntry& entry,
                            PictureKind kind, int side,
                            const std::string& where) {
  LumpReader lump(path, entry);
  return ReadKeptPicture(
      [&](std::uint64_t offset, std::size_t count) {
        return lump.Read(offset, count);
      },
      entry.length, kind, side, where);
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
