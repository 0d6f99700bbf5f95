#include "demo/demo_game.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "palette/pak_archive.h"
#include "preview/bsp_textures.h"
#include "preview/picture.h"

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

// The index of shade `shade` (0 to 15, brighter up) of ramp `ramp`; ramps 14
// and 15 are the fullbright colours of Quake 1 (from 224), and 13 to 15 of
// Quake 2 (from 208).
int Shade(int ramp, int shade) {
  return ramp * 16 + (shade < 0 ? 0 : shade > 15 ? 15 : shade);
}

// A picture whose pixel (x, y) is `index(x, y)`.
template <typename Index>
Picture Painted(int width, int height, Index index) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.indices.push_back(static_cast<std::uint8_t>(index(x, y)));
    }
  }
  return picture;
}

struct DemoTexture {
  const char* quake1_name;
  const char* quake2_name;  // with its unit's folder
  Picture picture;
};

// Wall textures of patterns, of the sizes the games' textures have: bricks,
// a lamp whose light is fullbright, a small metal plate, water, floor tiles,
// wood and a sky.
std::vector<DemoTexture> DemoTextures() {
  std::vector<DemoTexture> textures;
  // Brown bricks 32 by 16 in grey mortar, every other row half a brick on.
  textures.push_back({"brick1", "e1u1/wall1", Painted(64, 64, [](int x, int y) {
                        const int row = y / 16;
                        const int bx = x + (row % 2) * 16;
                        if (y % 16 == 15 || bx % 32 == 31) return Shade(0, 5);
                        return Shade(1, 8 + (bx / 32 + row) % 3 +
                                            ((x * 7 + y * 3) % 5 == 0));
                      })});
  // A grey frame round a round orange light.
  textures.push_back(
      {"+0light", "e1u1/light1", Painted(32, 32, [](int x, int y) {
         const int dx = 2 * x - 31, dy = 2 * y - 31;
         const int distance = dx * dx + dy * dy;
         if (distance < 400) return Shade(14, 15 - distance / 40);
         return Shade(0, 6 + (x + y) % 3);
       })});
  // A green-grey plate with a rivet in each corner.
  textures.push_back(
      {"metal2", "e1u1/plate", Painted(16, 16, [](int x, int y) {
         const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
         const bool rivet = (x == 2 || x == 13) && (y == 2 || y == 13);
         return Shade(11, rim ? 4 : rivet ? 14 : 8 + (x + y) % 2);
       })});
  // Blue water in waves: bands that zigzag across.
  textures.push_back(
      {"*water0", "e1u1/water1", Painted(64, 64, [](int x, int y) {
         const int zigzag = x % 16 < 8 ? x % 16 : 15 - x % 16;
         return Shade(2, 6 + ((y + zigzag) / 4) % 5);
       })});
  // Floor tiles of two colours with dark joints.
  textures.push_back(
      {"tiles", "e1u1/floor1", Painted(128, 128, [](int x, int y) {
         if (x % 32 == 0 || y % 32 == 0) return Shade(0, 3);
         const int ramp = (x / 32 + y / 32) % 2 ? 7 : 10;
         return Shade(ramp, 9 + (x * y) % 3);
       })});
  // Wood: planks along, with their grain.
  textures.push_back({"wood1", "e1u2/wood1", Painted(64, 32, [](int x, int y) {
                        if (y % 8 == 7) return Shade(6, 3);
                        return Shade(6, 8 + ((x + 3 * (y / 8)) / 5 + y) % 4);
                      })});
  // A sky, which the preview never shows as a wall.
  textures.push_back({"sky4", "e1u1/sky1", Painted(128, 64, [](int x, int y) {
                        return Shade(13, 15 - y / 8 + (x / 16) % 2);
                      })});
  return textures;
}

// The start map of Quake 1 (and Hexen 2's first): the textures alone.
std::string DemoMap() {
  std::vector<std::pair<std::string, Picture>> textures;
  for (const DemoTexture& texture : DemoTextures()) {
    textures.push_back({texture.quake1_name, texture.picture});
  }
  return BuildMap(textures);
}

// Quake 2's textures, in the units e1u1 and e1u2.
std::vector<std::pair<std::string, std::string>> DemoWals() {
  std::vector<std::pair<std::string, std::string>> lumps;
  for (const DemoTexture& texture : DemoTextures()) {
    lumps.push_back({std::string("textures/") + texture.quake2_name + ".wal",
                     WalBytes(texture.quake2_name, texture.picture)});
  }
  return lumps;
}

// The game's files, by name, in the order they are written.
std::vector<std::pair<std::string, std::string>> DemoGameContents(
    DemoGame game) {
  if (game == DemoGame::kQuake2) {
    std::vector<std::pair<std::string, std::string>> lumps = {
        {"pics/colormap.pcx", DemoColormap()},
        {"pics/conback.pcx", DemoConbackPcx()}};
    for (auto& wal : DemoWals()) lumps.push_back(std::move(wal));
    // The scripts as a player's might be, with CR LF line ends: lumafix
    // drops the lines that set the brightness and adds its own to
    // config.cfg, and keeps the rest.
    return {{"pak0.pak", BuildPak(lumps)},
            {"config.cfg",
             "// made by lumafix-demo-game\r\n"
             "bind a +attack\r\n"
             "set vid_gamma 1\r\n"
             "set gl_modulate 1\r\n"
             "name player\r\n"},
            {"autoexec.cfg",
             "exec my.cfg\r\n"
             "set intensity 2\r\n"}};
  }
  std::vector<std::pair<std::string, std::string>> lumps = {
      {"gfx/palette.lmp", DemoPalette()}};
  if (game == DemoGame::kHexen2) {
    lumps.push_back({"gfx/menu/conback.lmp", DemoConback()});
    lumps.push_back({"maps/demo1.bsp", DemoMap()});
  } else {
    // The registered game's marker lump, so that the demo is not taken for
    // the shareware release; its contents here are only a pattern.
    lumps.push_back({"gfx/pop.lmp", std::string(256, '\x55')});
    lumps.push_back({"gfx/conback.lmp", DemoConback()});
    lumps.push_back({"maps/start.bsp", DemoMap()});
  }
  // A second archive, as the registered games have (Hexen 2's demo has
  // none).
  return {{"pak0.pak", BuildPak(lumps)},
          {"pak1.pak",
           BuildPak({{"maps/readme.txt",
                      "A demo archive made by lumafix-demo-game.\n"}})}};
}

}  // namespace

std::vector<std::string> DemoGameFiles(DemoGame game) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : DemoGameContents(game)) {
    names.push_back(name);
  }
  return names;
}

bool WriteDemoGame(const std::string& dir, DemoGame game) {
  for (const auto& [name, bytes] : DemoGameContents(game)) {
    if (!Write(dir + "/" + name, bytes)) return false;
  }
  return true;
}

}  // namespace lumafix::demo
