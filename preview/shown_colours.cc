#include "preview/shown_colours.h"

#include <cmath>
#include <cstddef>

#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// Each channel of `palette` through `first`, then `second`.
PaletteBytes Through(const PaletteBytes& palette,
                     const std::array<std::uint8_t, 256>& first,
                     const std::array<std::uint8_t, 256>& second) {
  PaletteBytes shown{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    shown[i] = second[first[palette[i]]];
  }
  return shown;
}

ShownColours Shown(const PaletteBytes& palette, const Settings& settings,
                   double gamma, double intensity) {
  if (!FactsOf(settings.game).quake2_rules) return {palette, palette};
  const std::array<std::uint8_t, 256> unchanged = Quake2IntensityTable(1);
  const std::array<std::uint8_t, 256> table = Quake2GammaTable(gamma);
  return {Through(palette, unchanged, table),
          Through(palette, Quake2IntensityTable(intensity), table)};
}

}  // namespace

std::array<std::uint8_t, 256> Quake2GammaTable(double gamma) {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double value = 255 * std::pow((i + 0.5) / 255.5, gamma) + 0.5;
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >= 255 ? 255
                                  : value <= 0 ? 0
                                               : static_cast<int>(value));
  }
  return table;
}

std::array<std::uint8_t, 256> Quake2IntensityTable(double intensity) {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double value = i * intensity;
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >= 255 ? 255
                                  : value <= 0 ? 0
                                               : static_cast<int>(value));
  }
  return table;
}

ShownColours ShownBrightened(const PaletteBytes& palette,
                             const Settings& settings) {
  return Shown(palette, settings, settings.gamma,
               settings.ref_gl_intensity > 0 ? settings.ref_gl_intensity
                                             : kShippedIntensity);
}

ShownColours ShownStock(const PaletteBytes& stock, const Settings& settings) {
  return Shown(stock, settings, 1, kShippedIntensity);
}

}  // namespace lumafix
