// The textures a Quake 1 or Hexen 2 map holds, read by seeking: the map's
// header, its texture lump's offsets, each texture's header, and the level 0
// pixels of only the textures asked for. Every size is checked against the
// map's own lengths and the caps below before it is trusted.
//
// A map (version 29): the version, then 15 lumps of offset and length, all
// little-endian 32-bit numbers, offsets from the map's start. Lump 2 holds
// the textures: their count, then one offset per texture from the lump's
// start (-1 for a texture the map does not store); each texture a 16-byte
// NUL-padded name, its width and height, and the offsets of its four mip
// levels from the texture's start. Level 0 is width x height palette
// indices, row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "preview/picture.h"

namespace lumafix {

inline constexpr std::uint32_t kMapVersion = 29;
inline constexpr std::size_t kMapLumps = 15;
inline constexpr std::size_t kMapTextureLump = 2;
inline constexpr std::size_t kMapHeaderBytes = 4 + 8 * kMapLumps;
inline constexpr std::size_t kMapTextureNameBytes = 16;
inline constexpr std::size_t kMapTextureHeaderBytes = 40;
// Far above any game's map, so that a hostile map cannot make the program
// allocate or read gigabytes.
inline constexpr std::uint32_t kMaxMapTextures = 4096;
inline constexpr std::uint32_t kMaxMapTextureSide = 4096;

struct MapTexture {
  int number = 0;  // its place in the lump's offsets, from 0
  std::string name;
  int width = 0;
  int height = 0;
  std::uint64_t pixels_at = 0;  // level 0, from the map's start
};

struct MapTextures {
  // In the map's order; those the map does not store, and those refused,
  // left out.
  std::vector<MapTexture> textures;
  // For each texture refused, a line naming the map, the texture and why.
  std::vector<std::string> refused;
};

// The textures of the map of `length` bytes that `read` reads; `where`
// names the map in the lines. Throws Refusal naming `where` when the map is
// not one: shorter than its header, of another version, its texture lump
// outside the map, more than kMaxMapTextures textures, or their offsets
// past the lump's end. A texture whose header lies outside the lump, whose
// size is outside 1x1 to kMaxMapTextureSide square, or whose level 0 ends
// past the lump's end is refused, with its line.
// `read` reads the map's bytes (ReadBytesAt).
MapTextures ReadMapTextures(std::uint64_t length, const ReadBytesAt& read,
                            const std::string& where);

// The level 0 of a texture ReadMapTextures gave, read with the same `read`
// and kept at most `side` a side (KeptPicture).
KeptPicture ReadMapTexturePixels(const MapTexture& texture,
                                 const ReadBytesAt& read,
                                 int side = kWholePicture);

// A version 29 map holding these textures and nothing else (every other
// lump empty), each with its four mip levels (MipLevel): the maps of the
// demo and of the tests.
std::string BuildMap(
    const std::vector<std::pair<std::string, Picture>>& textures);

}  // namespace lumafix
