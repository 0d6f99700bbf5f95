/*
 * Walks a map from its header to its texture lump, the lump's offsets and then the headers they
 * point at, fetching bytes through the caller's `read` after the range has been checked. A fault
 * in the map or its offset table throws and ends the walk; a fault in one texture adds a line to
 * `refused` and the walk goes on. The position stored for an accepted texture is what a later
 * pixel read starts from, so both reads must see the same bytes. BuildMap writes the same layout
 * in reverse.
 */
#include "preview/bsp_textures.h"

#include "driver/companion.h"
#include "driver/printable_name.h"
#include "palette/pak_archive.h"
#include "preview/picture.h"

namespace lumafix {

MapTextures ReadMapTextures(std::uint64_t length, const ReadBytesAt& read,
                            const std::string& where) {
  if (length < kMapHeaderBytes) {
    throw Refusal(where + ": not a map (" + std::to_string(length) +
                  " bytes, shorter than a map's header)");
  }
  const std::string header = read(0, kMapHeaderBytes);
  const std::uint32_t version = ReadU32(header, 0);
  if (version != kMapVersion) {
    throw Refusal(where + ": not a version 29 map (version " +
                  std::to_string(version) + ")");
  }
  // Lump 2's entry follows the version and two 8-byte entries: its offset is at byte 20 and its
  // length at byte 24. Both are widened to 64 bits for the sums below.
  const std::uint64_t lump_at = ReadU32(header, 4 + 8 * kMapTextureLump);
  const std::uint64_t lump_length = ReadU32(header, 8 + 8 * kMapTextureLump);
  // The start is compared first, so the subtraction cannot wrap; adding the two and comparing the
  // sum is avoided throughout.
  if (lump_at > length || lump_length > length - lump_at) {
    throw Refusal(where + ": its texture lump (" + std::to_string(lump_length) +
                  " bytes at " + std::to_string(lump_at) +
                  ") lies past the map's end (" + std::to_string(length) +
                  " bytes)");
  }
  MapTextures result;
  // A map without textures has an empty lump.
  if (lump_length == 0) return result;
  if (lump_length < 4) {
    throw Refusal(where + ": its texture lump of " +
                  std::to_string(lump_length) + " bytes holds no count");
  }
  const std::uint32_t count = ReadU32(read(lump_at, 4), 0);
  // Checked before the offsets are read, which bounds that read to 4 x 4096 = 16384 bytes.
  if (count > kMaxMapTextures) {
    throw Refusal(where + ": its texture lump declares " +
                  std::to_string(count) + " textures, beyond " +
                  std::to_string(kMaxMapTextures));
  }
  if (4 + 4 * static_cast<std::uint64_t>(count) > lump_length) {
    throw Refusal(where + ": its texture lump of " +
                  std::to_string(lump_length) +
                  " bytes is too short for the offsets of its " +
                  std::to_string(count) + " textures");
  }
  const std::string offsets = read(lump_at + 4, 4 * std::size_t{count});
  for (std::uint32_t number = 0; number < count; ++number) {
    const std::uint32_t offset = ReadU32(offsets, 4 * std::size_t{number});
    // Skipped without a line, but still counted, so later textures keep their place as their
    // number.
    if (offset == 0xFFFFFFFFu) continue;  // not stored in the map
    const std::string texture = where + ": texture " + std::to_string(number);
    // With a lump of 48 bytes, offset 8 leaves exactly the 40 a header needs, and offset 9 leaves
    // 39 and is refused.
    if (offset > lump_length || kMapTextureHeaderBytes > lump_length - offset) {
      result.refused.push_back(texture + " lies past the texture lump's end");
      continue;
    }
    const std::string head = read(lump_at + offset, kMapTextureHeaderBytes);
    const std::string raw = head.substr(0, kMapTextureNameBytes);
    // A name that fills all 16 bytes has no NUL; find then gives npos and substr keeps the whole
    // field.
    const std::string name = raw.substr(0, raw.find('\0'));
    const std::string named = texture + " (" + PrintableName(name) + ")";
    const std::uint32_t width = ReadU32(head, kMapTextureNameBytes);
    const std::uint32_t height = ReadU32(head, kMapTextureNameBytes + 4);
    // The cap also keeps the later casts to int in range.
    if (width == 0 || height == 0 || width > kMaxMapTextureSide ||
        height > kMaxMapTextureSide) {
      result.refused.push_back(
          named + ": " + SizeText(width, height) + ", outside 1x1 to " +
          SizeText(kMaxMapTextureSide, kMaxMapTextureSide));
      continue;
    }
    const std::uint64_t level0 = ReadU32(head, kMapTextureNameBytes + 8);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Level 0 counts from the texture's start, so what remains is the lump less both offsets. A
    // 4x2 texture at 8 in a 56-byte lump, with level 0 at 40, has exactly its 8 bytes left.
    if (level0 > lump_length - offset ||
        pixels > lump_length - offset - level0) {
      result.refused.push_back(named + ": its " + SizeText(width, height) +
                               " pixels lie past the texture lump's end");
      continue;
    }
    result.textures.push_back(
        {static_cast<int>(number), name, static_cast<int>(width),
         static_cast<int>(height), lump_at + offset + level0});
  }
  return result;
}

KeptPicture ReadMapTexturePixels(const MapTexture& texture,
                                 const ReadBytesAt& read, int side) {
  // No bounds are checked here: the position and size must come from ReadMapTextures on the same
  // map.
  return ReadKeptRows(read, texture.pixels_at, texture.width, texture.height,
                      side);
}

std::string BuildMap(
    const std::vector<std::pair<std::string, Picture>>& textures) {
  std::string lump = U32Bytes(static_cast<std::uint32_t>(textures.size()));
  std::string bodies;
  // Offsets count from the lump's start, so the first body lies behind the count and the table: at
  // 12 for two textures.
  const std::size_t table = 4 + 4 * textures.size();
  for (const auto& [name, picture] : textures) {
    lump += U32Bytes(static_cast<std::uint32_t>(table + bodies.size()));
    // Cut to 15 bytes so that the padding leaves at least one NUL.
    std::string body = name.substr(0, kMapTextureNameBytes - 1);
    body.resize(kMapTextureNameBytes, '\0');
    body += U32Bytes(static_cast<std::uint32_t>(picture.width));
    body += U32Bytes(static_cast<std::uint32_t>(picture.height));
    std::string levels;
    for (int level = 0; level < 4; ++level) {
      // Taken before the level is appended, so it is where the level starts: 40, 48, 50 and 51 for
      // a 4x2 picture.
      body += U32Bytes(
          static_cast<std::uint32_t>(kMapTextureHeaderBytes + levels.size()));
      levels += MipLevel(picture, level);
    }
    bodies += body + levels;
  }
  lump += bodies;
  std::string map = U32Bytes(kMapVersion);
  for (std::size_t i = 0; i < kMapLumps; ++i) {
    const bool textures_lump = i == kMapTextureLump;
    map += U32Bytes(textures_lump ? static_cast<std::uint32_t>(kMapHeaderBytes)
                                  : 0);
    map +=
        U32Bytes(textures_lump ? static_cast<std::uint32_t>(lump.size()) : 0);
  }
  return map + lump;
}

}  // namespace lumafix
