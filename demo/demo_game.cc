#include "demo/demo_game.h"

#include <cstdint>
#include <fstream>

#include "palette/pak_archive.h"

namespace lumafix::demo {

namespace {

std::string DemoPalette() {
  // Base colours of the ramps: greys, browns, blues, greens, reds, yellows...
  static constexpr int kBase[16][3] = {
      {255, 255, 255}, {160, 120, 80},  {120, 120, 200}, {80, 160, 80},
      {200, 60, 40},   {220, 180, 60},  {180, 100, 60},  {200, 150, 120},
      {150, 100, 150}, {180, 120, 180}, {200, 170, 140}, {100, 140, 120},
      {250, 220, 50},  {60, 60, 255},   {255, 120, 20},  {255, 240, 180}};
  std::string palette;
  for (int ramp = 0; ramp < 16; ++ramp) {
    for (int shade = 0; shade < 16; ++shade) {
      for (int channel = 0; channel < 3; ++channel) {
        palette.push_back(static_cast<char>(kBase[ramp][channel] * shade / 15));
      }
    }
  }
  return palette;
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A 320x200 console background: the sixteen ramps side by side, each
// running from its darkest shade at the top to its brightest at the bottom.
std::string DemoPictureIndices() {
  std::string indices;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      indices.push_back(static_cast<char>((x * 16 / 320) * 16 + y * 16 / 200));
    }
  }
  return indices;
}

// The .lmp picture: width, height, the rows.
std::string DemoConback() {
  return U32Bytes(320) + U32Bytes(200) + DemoPictureIndices();
}

// The 128-byte header of an 8-bit PCX, its window and lines left 0.
std::string PcxHeader() {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  return pcx;
}

// The same picture as Quake 2's 8-bit PCX, each byte written as a run of
// one (the games' encoder would pack the runs).
std::string DemoConbackPcx() {
  std::string pcx = PcxHeader();
  pcx[8] = static_cast<char>(319 & 0xFF);
  pcx[9] = static_cast<char>(319 >> 8);
  pcx[10] = static_cast<char>(199);
  pcx[65] = 1;
  pcx[66] = static_cast<char>(320 & 0xFF);
  pcx[67] = static_cast<char>(320 >> 8);
  for (const char index : DemoPictureIndices()) {
    pcx.push_back('\xC1');
    pcx.push_back(index);
  }
  pcx.push_back('\x0C');
  return pcx + DemoPalette();
}

// An 8-bit PCX of the colormap's shape: header, image bytes, marker 12 and
// the palette.
std::string DemoColormap() {
  std::string pcx = PcxHeader();
  for (int i = 0; i < 64 * 256; ++i) pcx.push_back(static_cast<char>(i % 256));
  pcx.push_back('\x0C');
  return pcx + DemoPalette();
}

}  // namespace

bool WriteDemoGame(const std::string& dir, DemoGame game) {
  if (game == DemoGame::kQuake2) {
    return Write(dir + "/pak0.pak",
                 BuildPak({{"pics/colormap.pcx", DemoColormap()},
                           {"pics/conback.pcx", DemoConbackPcx()}}));
  }
  // The registered game's marker lump, so that the demo is not taken for the
  // shareware release; its contents here are only a pattern.
  const std::string pop(256, '\x55');
  return Write(dir + "/pak0.pak",
               BuildPak({{"gfx/palette.lmp", DemoPalette()},
                         {"gfx/pop.lmp", pop},
                         {"gfx/conback.lmp", DemoConback()}})) &&
         Write(dir + "/pak1.pak",
               BuildPak({{"maps/readme.txt",
                          "A demo archive made by lumafix-demo-game.\n"}}));
}

}  // namespace lumafix::demo
