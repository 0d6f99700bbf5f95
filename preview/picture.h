// The games' own pictures, as indices into the palette: the .lmp picture
// (Quake 1, Hexen 2), the 8-bit run-length PCX (Quake 2's pics) and the
// .wal texture (Quake 2's walls; its first mip level).
//
// .lmp: width and height as little-endian 32-bit numbers, then the rows.
// .pcx: a 128-byte header (0x0A, version, encoding 1, 8 bits per pixel, the
//       window xmin, ymin, xmax, ymax as 16-bit numbers at 4, one plane at
//       65, bytes per line at 66), then the rows run-length encoded: a byte
//       of 0xC0 or more repeats the next byte (its low six bits) times.
// .wal: a 32-byte name, width and height at 32 and 36, the offsets of the
//       four mip levels at 40, as little-endian 32-bit numbers, then the
//       32-byte name of the next frame of its animation, its flags,
//       contents and value (kWalHeaderBytes in all); level 0 is width x
//       height indices at the first offset, each level after it half the
//       size of the one before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "palette/pak_archive.h"

namespace lumafix {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // row by row, top first
};

// A picture's size as the preview's words give it: "64x48".
std::string SizeText(std::uint64_t width, std::uint64_t height);

enum class PictureKind { kLmp, kPcx, kWal };

// The kind a lump's name says (.lmp, .pcx, .wal in any letter case), or
// nothing.
std::optional<PictureKind> KindOfLump(const std::string& name);

// The largest picture the preview takes: 4096 pixels a side, far above any
// game's picture (640x480 at the most), whose rows take 16 MiB at the most
// (a PCX's rows may be padded beyond its width). A larger one is refused as
// "too large", so that a hostile header cannot make the program allocate
// or read gigabytes.
inline constexpr std::uint32_t kMaxPictureSide = 4096;
inline constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;
// How many bytes of a lump its header needs: the most a kind's header
// takes.
inline constexpr std::size_t kPictureHeaderBytes = 128;

// Reads `count` bytes at `offset` of a lump or file; it is asked only for
// bytes inside it.
using ReadBytesAt =
    std::function<std::string(std::uint64_t offset, std::size_t count)>;

// A picture kept at most `side` pixels a side, or whole: one larger keeps
// one pixel of each `step` by `step` block, the one at the block's top left
// (every step-th pixel of every step-th row), `step` the smallest whole
// factor that brings its longer side to `side` or below. With it, what only
// the whole picture tells: the highest index among all its pixels, and how
// many pixels it has.
inline constexpr int kWholePicture = 0;  // a `side` that keeps it whole
struct KeptPicture {
  Picture picture;
  std::uint8_t highest_index = 0;
  std::uint64_t pixels = 0;
};
int KeepStep(int width, int height, int side);
KeptPicture Keep(const Picture& picture, int side);

// The picture of `width` by `height` indices, row after row from `at`,
// kept at most `side` a side: read a part of rows at a time, so that no
// more than the kept picture and one part is ever held.
KeptPicture ReadKeptRows(const ReadBytesAt& read, std::uint64_t at, int width,
                         int height, int side);

// Reads the picture of a lump (or file) of `length` bytes that `read`
// reads, kept at most `side` a side: the header first (kPictureHeaderBytes,
// or the whole lump when it is shorter), then only as many bytes as the
// picture needs, a part at a time (a PCX's runs decoded as they come).
// Throws Refusal naming `where` when the header is not such a picture's,
// when the bytes are truncated or a PCX of another depth, and one that says
// "too large" when the picture is beyond the caps above. An .lmp or .wal
// header beyond them whose rows the lump does not hold is taken for bytes
// that are not a picture.
KeptPicture ReadKeptPicture(const ReadBytesAt& read, std::uint64_t length,
                            PictureKind kind, int side,
                            const std::string& where);
// The same, whole.
Picture ReadPicture(const ReadBytesAt& read, std::uint64_t length,
                    PictureKind kind, const std::string& where);

// The picture of `bytes`, a whole lump, as ReadPicture reads it.
Picture DecodePicture(const std::string& bytes, PictureKind kind,
                      const std::string& where);

// The picture of the lump `entry` of the archive at `path`, kept at most
// `side` a side, read as ReadKeptPicture reads it; throws Refusal naming
// `where` as that does, or the archive when it cannot be read.
KeptPicture ReadPictureLump(const std::string& path, const PakEntry& entry,
                            PictureKind kind, int side,
                            const std::string& where);

// Mip level `level` (0 to 3) of the picture: every 2^level-th pixel of
// every 2^level-th row, at least one of each, as the games' textures store
// their smaller levels.
std::string MipLevel(const Picture& picture, int level);

inline constexpr std::size_t kWalHeaderBytes = 100;

// A .wal texture named `name` (at most 31 characters): the header, then
// its four mip levels (MipLevel), animation, flags, contents and value 0.
std::string WalBytes(const std::string& name, const Picture& picture);

}  // namespace lumafix
