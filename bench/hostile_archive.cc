// lumafix-hostile-archive FILE KIND [COUNT]: writes one archive for the
// benchmarks of lumafix-preview, every size within the preview's caps:
//   maps COUNT  COUNT maps (maps/m0000000.bsp on) and maps/start.bsp, none
//               of them a map: each lump is the same 4 bytes;
//   textures    maps/start.bsp with 12 textures of 4096x4096 (one 16 MiB
//               level 0 that every texture's offsets point at);
//   wals        textures/e1u1/big00.wal to big11.wal, 4096x4096 each (12
//               directory entries on one lump);
//   lmp, pcx    gfx/conback.lmp, pics/conback.pcx of 4096x4096 (the PCX's
//               rows each pixel a run of one, as large as its cap allows);
//   entries     262144 entries (the most an archive may hold) of 55-letter
//               names, none a map or a texture.
// The archive goes above the game's, at a number the benchmark chooses.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "palette/pak_archive.h"
#include "preview/bsp_textures.h"
#include "preview/picture.h"

namespace {

using lumafix::PakEntry;
using lumafix::U32Bytes;

constexpr std::uint32_t kSide = 4096;
constexpr int kTextures = 12;

// Pixels of a few colours in bands, so that a picture is not one flat area.
std::string Pixels(std::size_t count, std::uint32_t width) {
  std::string pixels(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i] =
        static_cast<char>(16 * ((i / width / 256) % 16) + (i % width) / 256);
  }
  return pixels;
}

// An archive of `data` followed by the directory of `entries`, whose
// offsets are from the start of `data`.
std::string Archive(const std::string& data,
                    const std::vector<PakEntry>& entries) {
  constexpr std::uint32_t kHeader = 12;
  std::string directory;
  for (PakEntry entry : entries) {
    entry.offset += kHeader;
    directory += lumafix::PakEntryBytes(entry);
  }
  return lumafix::PakHeader(kHeader + static_cast<std::uint32_t>(data.size()),
                            static_cast<std::uint32_t>(directory.size())) +
         data + directory;
}

std::string Maps(int count) {
  std::vector<PakEntry> entries = {{"maps/start.bsp", 0, 4}};
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "maps/m%07d.bsp", i);
    entries.push_back({name, 0, 4});
  }
  return Archive("junk", entries);
}

// A version 29 map whose texture lump holds 12 textures of kSide a side,
// the four mip offsets of each pointing at the one level 0 after them.
std::string Textures() {
  const std::uint32_t lump_at =
      static_cast<std::uint32_t>(lumafix::kMapHeaderBytes);
  const std::uint32_t offsets = 4 + 4 * kTextures;
  const std::uint32_t headers =
      kTextures * static_cast<std::uint32_t>(lumafix::kMapTextureHeaderBytes);
  const std::uint32_t pixels_at = offsets + headers;  // from the lump's start
  const std::uint32_t lump_length = pixels_at + kSide * kSide;
  std::string map = U32Bytes(lumafix::kMapVersion);
  for (std::size_t lump = 0; lump < lumafix::kMapLumps; ++lump) {
    const bool textures = lump == lumafix::kMapTextureLump;
    map +=
        U32Bytes(textures ? lump_at : 0) + U32Bytes(textures ? lump_length : 0);
  }
  map += U32Bytes(kTextures);
  for (int i = 0; i < kTextures; ++i) {
    map += U32Bytes(offsets + i * static_cast<std::uint32_t>(
                                      lumafix::kMapTextureHeaderBytes));
  }
  for (int i = 0; i < kTextures; ++i) {
    std::string name = "big" + std::to_string(i);
    name.resize(lumafix::kMapTextureNameBytes, '\0');
    map += name + U32Bytes(kSide) + U32Bytes(kSide);
    const std::uint32_t from_texture =
        pixels_at - offsets -
        i * static_cast<std::uint32_t>(lumafix::kMapTextureHeaderBytes);
    for (int level = 0; level < 4; ++level) map += U32Bytes(from_texture);
  }
  map += Pixels(static_cast<std::size_t>(kSide) * kSide, kSide);
  return Archive(
      map, {{"maps/start.bsp", 0, static_cast<std::uint32_t>(map.size())}});
}

std::string Wals() {
  std::string wal = "big";
  wal.resize(32, '\0');
  wal += U32Bytes(kSide) + U32Bytes(kSide);
  for (int level = 0; level < 4; ++level) {
    wal += U32Bytes(static_cast<std::uint32_t>(lumafix::kWalHeaderBytes));
  }
  wal.resize(lumafix::kWalHeaderBytes, '\0');
  wal += Pixels(static_cast<std::size_t>(kSide) * kSide, kSide);
  std::vector<PakEntry> entries;
  for (int i = 0; i < kTextures; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "textures/e1u1/big%02d.wal", i);
    entries.push_back({name, 0, static_cast<std::uint32_t>(wal.size())});
  }
  return Archive(wal, entries);
}

std::string Lmp() {
  const std::string lmp =
      U32Bytes(kSide) + U32Bytes(kSide) +
      Pixels(static_cast<std::size_t>(kSide) * kSide, kSide);
  return Archive(
      lmp, {{"gfx/conback.lmp", 0, static_cast<std::uint32_t>(lmp.size())}});
}

std::string Pcx() {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = pcx[10] = static_cast<char>((kSide - 1) & 0xFF);
  pcx[9] = pcx[11] = static_cast<char>((kSide - 1) >> 8);
  pcx[65] = 1;
  pcx[66] = static_cast<char>(kSide & 0xFF);
  pcx[67] = static_cast<char>(kSide >> 8);
  for (const char index :
       Pixels(static_cast<std::size_t>(kSide) * kSide, kSide)) {
    pcx.push_back('\xC1');
    pcx.push_back(index);
  }
  return Archive(
      pcx, {{"pics/conback.pcx", 0, static_cast<std::uint32_t>(pcx.size())}});
}

std::string Entries() {
  std::vector<PakEntry> entries;
  for (std::size_t i = 0; i < lumafix::kMaxDirectoryEntries; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "sound/%048zu.wav", i);
    entries.push_back({name, 0, 4});
  }
  return Archive("junk", entries);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc >= 3 ? argv[2] : "";
  std::string archive;
  if (kind == "maps" && argc == 4) {
    archive = Maps(std::stoi(argv[3]));
  } else if (argc == 3 && kind == "textures") {
    archive = Textures();
  } else if (argc == 3 && kind == "wals") {
    archive = Wals();
  } else if (argc == 3 && kind == "lmp") {
    archive = Lmp();
  } else if (argc == 3 && kind == "pcx") {
    archive = Pcx();
  } else if (argc == 3 && kind == "entries") {
    archive = Entries();
  } else {
    std::cerr << "usage: lumafix-hostile-archive FILE "
                 "maps COUNT|textures|wals|lmp|pcx|entries\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  out.close();
  if (!out) {
    std::cerr << "lumafix-hostile-archive: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
