#include "demo/demo_game.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "palette/pak_archive.h"
#include "preview/bitmap_font.h"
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

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string U16Bytes(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The indices of a picture, row by row.
std::string Indices(const Picture& picture) {
  return std::string(picture.indices.begin(), picture.indices.end());
}

// The Quake 1 engines' check table: a gfx/pop.lmp of any other bytes stops
// them ("Corrupted data file."), and without one they take the folder for
// the shareware game, which refuses any archive beyond its own.
constexpr unsigned char kPopTable[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x66, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x66,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x67, 0x00, 0x00,
    0x00, 0x00, 0x66, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x65, 0x66, 0x00, 0x00, 0x63, 0x65, 0x61, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x65, 0x63, 0x00, 0x64, 0x65, 0x61,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x65, 0x64,
    0x00, 0x64, 0x65, 0x64, 0x00, 0x00, 0x64, 0x69, 0x69, 0x69, 0x64, 0x00,
    0x00, 0x64, 0x65, 0x64, 0x00, 0x63, 0x65, 0x68, 0x62, 0x00, 0x00, 0x64,
    0x68, 0x64, 0x00, 0x00, 0x62, 0x68, 0x65, 0x63, 0x00, 0x00, 0x65, 0x67,
    0x69, 0x63, 0x00, 0x64, 0x67, 0x64, 0x00, 0x63, 0x69, 0x67, 0x65, 0x00,
    0x00, 0x00, 0x62, 0x66, 0x67, 0x69, 0x6a, 0x68, 0x67, 0x68, 0x6a, 0x69,
    0x67, 0x66, 0x62, 0x00, 0x00, 0x00, 0x00, 0x62, 0x65, 0x66, 0x66, 0x66,
    0x66, 0x66, 0x66, 0x66, 0x65, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x62, 0x63, 0x64, 0x66, 0x64, 0x63, 0x62, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x62, 0x66, 0x62, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61,
    0x66, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00};

// The 320x200 console background: the palette's colours 0 to 254 in
// swatches of 20 by 11 pixels, sixteen to a row in index order, over a
// black band at the bottom where the console's own lines stand. Index 255
// is see-through in the engines' pictures, so its place stays black.
Picture SwatchPicture() {
  return Painted(320, 200, [](int x, int y) {
    const int index = (y / kDemoSwatchHeight) * 16 + x / kDemoSwatchWidth;
    return y < 16 * kDemoSwatchHeight && index < 255 ? index : 0;
  });
}

// The .lmp picture: width, height, the rows.
std::string LmpPicture(const Picture& picture) {
  return U32Bytes(static_cast<std::uint32_t>(picture.width)) +
         U32Bytes(static_cast<std::uint32_t>(picture.height)) +
         Indices(picture);
}

// The engines' 8-bit PCX: the 128-byte header, each row run-length encoded
// on its own (a run of up to 63 bytes as 0xC0 + its length and the byte; a
// lone byte below 0xC0 as itself), then 0x0C and the 768-byte palette.
std::string PcxBytes(const Picture& picture, const std::string& palette) {
  std::string pcx(128, '\0');
  pcx[0] = '\x0A';  // manufacturer: ZSoft
  pcx[1] = 5;       // version 3.0, with a 256-colour palette
  pcx[2] = 1;       // run-length encoding
  pcx[3] = 8;       // bits per pixel
  pcx.replace(8, 2, U16Bytes(picture.width - 1));    // xmax (xmin, ymin 0)
  pcx.replace(10, 2, U16Bytes(picture.height - 1));  // ymax
  pcx.replace(12, 2, U16Bytes(72));                  // dots per inch
  pcx.replace(14, 2, U16Bytes(72));
  pcx[65] = 1;                                  // one colour plane
  pcx.replace(66, 2, U16Bytes(picture.width));  // bytes per line
  pcx.replace(68, 2, U16Bytes(1));              // a colour palette
  for (int y = 0; y < picture.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * picture.width);
    for (int x = 0; x < picture.width;) {
      const std::uint8_t byte =
          picture.indices[row + static_cast<std::size_t>(x)];
      int run = 1;
      while (run < 63 && x + run < picture.width &&
             picture.indices[row + static_cast<std::size_t>(x + run)] == byte) {
        ++run;
      }
      if (run > 1 || byte >= 0xC0) pcx.push_back(static_cast<char>(0xC0 | run));
      pcx.push_back(static_cast<char>(byte));
      x += run;
    }
  }
  pcx.push_back('\x0C');
  return pcx + palette;
}

// The index for light level `row` (0 to 63, 32 the colour itself, 0 twice
// as bright, 63 nearly black) of colour `index`: its ramp's shade scaled,
// the fullbright colours (from `fullbright_start`) unlit.
int Lit(int index, int row, int fullbright_start) {
  if (index >= fullbright_start) return index;
  const int shade = (index % 16 * (64 - row) + 16) / 32;
  return index / 16 * 16 + (shade > 15 ? 15 : shade);
}

// Quake 1's gfx/colormap.lmp: 64 light levels of 256 indices, then the
// number of fullbright colours.
std::string Quake1Colormap() {
  const Picture table =
      Painted(256, 64, [](int x, int y) { return Lit(x, y, 224); });
  return Indices(table) + std::string(1, '\x20');
}

// Quake 2's pics/colormap.pcx, 256x320: the 64 light levels its software
// renderer lights with, then its 256x256 blend table (each colour drawn
// over another shows itself), and the palette every renderer takes from
// the file's end.
std::string Quake2Colormap() {
  return PcxBytes(
      Painted(256, 320,
              [](int x, int y) { return y < 64 ? Lit(x, y, 256) : y - 64; }),
      DemoPalette());
}

// The console font, 128x128: the characters in cells of 8 by 8, code c at
// column c % 16 of row c / 16, drawn with the preview's own glyphs; the
// codes from 128 on, the engines' coloured text, in `alternate`. The rest
// is `background`, which the engines leave see-through.
Picture Conchars(int background, int colour, int alternate) {
  Picture font = Painted(128, 128, [&](int, int) { return background; });
  for (int code = 32; code < 256; ++code) {
    if (code % 128 < 32 || code % 128 == 127) continue;
    const unsigned char* rows =
        GlyphOf(std::string(1, static_cast<char>(code % 128)));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if ((rows[row] & (0x10 >> column)) == 0) continue;
        const int x = code % 16 * 8 + 1 + column;
        const int y = code / 16 * 8 + row;
        font.indices[static_cast<std::size_t>(y * 128 + x)] =
            static_cast<std::uint8_t>(code < 128 ? colour : alternate);
      }
    }
  }
  return font;
}

// Quake 1's gfx.wad with the one picture its engines cannot start without:
// "WAD2", the number of lumps and the directory's offset; the lumps; one
// 32-byte entry each (offset, size on disk, size, type, compression, two
// pad bytes, a 16-byte name). conchars is raw 128x128 bytes, of type 'D'.
std::string Quake1Wad() {
  const std::string conchars = Indices(Conchars(0, 15, Shade(1, 12)));
  std::string wad = "WAD2" + U32Bytes(1) +
                    U32Bytes(static_cast<std::uint32_t>(12 + conchars.size()));
  wad += conchars;
  wad += U32Bytes(12) + U32Bytes(static_cast<std::uint32_t>(conchars.size())) +
         U32Bytes(static_cast<std::uint32_t>(conchars.size()));
  wad += std::string("D\0\0\0", 4);
  std::string name = "conchars";
  name.resize(16, '\0');
  return wad + name;
}

// pics/16to8.dat, which Yamagi's GL1 renderer reads: for each 16-bit colour
// (red in the low 5 bits, then 6 of green, 5 of blue) the nearest colour
// of the palette, the see-through 255 left out.
std::string Quake2SixteenToEight() {
  const std::string palette = DemoPalette();
  std::string table;
  table.reserve(65536);
  for (int colour = 0; colour < 65536; ++colour) {
    const int want[3] = {(colour & 31) * 8 + 4, (colour >> 5 & 63) * 4 + 2,
                         (colour >> 11) * 8 + 4};
    int best = 0;
    int best_distance = 1 << 30;
    for (int index = 0; index < 255; ++index) {
      int distance = 0;
      for (int channel = 0; channel < 3; ++channel) {
        const int d =
            static_cast<unsigned char>(
                palette[static_cast<std::size_t>(index * 3 + channel)]) -
            want[channel];
        distance += d * d;
      }
      if (distance < best_distance) {
        best_distance = distance;
        best = index;
      }
    }
    table.push_back(static_cast<char>(best));
  }
  return table;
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

// Hexen 2's console background, 320x200: the sixteen ramps side by side,
// each from its darkest shade at the top to its brightest at the bottom.
Picture RampPicture() {
  return Painted(320, 200,
                 [](int x, int y) { return x * 16 / 320 * 16 + y * 16 / 200; });
}

// The start-up script of the Quake 1 engines, which runs the commands of
// their command line (stuffcmds).
constexpr char kQuakeRc[] =
    "// made by lumafix-demo-game\n"
    "exec default.cfg\n"
    "exec config.cfg\n"
    "exec autoexec.cfg\n"
    "stuffcmds\n";

// The game's files, by name, in the order they are written.
std::vector<std::pair<std::string, std::string>> DemoGameContents(
    DemoGame game) {
  if (game == DemoGame::kQuake2) {
    std::vector<std::pair<std::string, std::string>> lumps = {
        {"pics/colormap.pcx", Quake2Colormap()},
        {"pics/conchars.pcx",
         PcxBytes(Conchars(255, 15, Shade(3, 12)), DemoPalette())},
        {"pics/conback.pcx", PcxBytes(SwatchPicture(), DemoPalette())},
        {"pics/16to8.dat", Quake2SixteenToEight()},
        {"default.cfg", "// made by lumafix-demo-game\n"}};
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
    lumps.push_back({"gfx/menu/conback.lmp", LmpPicture(RampPicture())});
    lumps.push_back({"maps/demo1.bsp", DemoMap()});
  } else {
    lumps.push_back({"gfx/colormap.lmp", Quake1Colormap()});
    lumps.push_back({"gfx/pop.lmp",
                     std::string(std::begin(kPopTable), std::end(kPopTable))});
    lumps.push_back({"gfx/conback.lmp", LmpPicture(SwatchPicture())});
    lumps.push_back({"gfx.wad", Quake1Wad()});
    lumps.push_back({"quake.rc", kQuakeRc});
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
