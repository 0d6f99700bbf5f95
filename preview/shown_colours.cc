/*
 * Turns a palette into the colours seen on screen by building two 256-entry lookup tables, one for
 * pictures and one for walls, and passing each palette byte through both. The model of the
 * renderer picks which table builders are used and in which order they are chained. The brightened
 * and the stock view share this path and differ only in the values they feed it; without a
 * renderer both skip it.
 */
#include "preview/shown_colours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumafix {

namespace {

// The range is tested before the cast, because converting a double that does not fit the integer
// type is undefined. What is left is truncated, so callers that want rounding do it first.
std::uint8_t Clamped(double value) {
  return static_cast<std::uint8_t>(value >= 255 ? 255
                                   : value <= 0 ? 0
                                                : static_cast<int>(value));
}

ChannelTable Unchanged() {
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  return table;
}

// `first`, then `second`.
ChannelTable Then(const ChannelTable& first, const ChannelTable& second) {
  ChannelTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = second[first[i]];
  return table;
}

// Each channel of `palette` through `table`.
PaletteBytes Through(const PaletteBytes& palette, const ChannelTable& table) {
  PaletteBytes shown{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    shown[i] = table[palette[i]];
  }
  return shown;
}

// The tables of the pictures and of the walls.
struct Tables {
  ChannelTable pictures, walls;
};

Tables TablesOf(const RendererDrawing& renderer, const DrawnValues& values) {
  const double vg = values.vid_gamma;
  switch (renderer.model) {
    case DrawingModel::kOriginalGl: {
      const ChannelTable gamma = Quake2GammaTable(vg);
      // Intensity comes first, so walls clip at 255 before the gamma: at intensity 1.5 and gamma
      // .8, 100 becomes 150, then 167. The q2pro case chains the other way, and 100 becomes 121,
      // then 182.
      return {gamma, Then(Quake2IntensityTable(values.wall_intensity), gamma)};
    }
    case DrawingModel::kYamagiGl3:
      return {PowerTable(values.picture_intensity, vg),
              PowerTable(values.wall_intensity, vg)};
    case DrawingModel::kYamagiGl1: {
      const ChannelTable ramp = PowerTable(1, vg);
      return {ramp, Then(Quake2IntensityTable(values.wall_intensity), ramp)};
    }
    case DrawingModel::kYamagiSoft: {
      // Its palette is made through the table; sw_overbrightbits, 1 as it
      // ships, would multiply it.
      const ChannelTable palette = Quake2GammaTable(2.1 - vg);
      // A higher vid_gamma means a lower exponent, thus lighter: 1.25 gives .85. Past 2.1 the
      // exponent is negative and every entry becomes 255.
      return {palette, palette};
    }
    case DrawingModel::kQ2pro: {
      const ChannelTable gamma = Quake2GammaTable(vg);
      return {renderer.pictures_take_gamma ? gamma : Unchanged(),
              Then(gamma, RoundedIntensityTable(values.wall_intensity))};
    }
  }
  return {Unchanged(), Unchanged()};
}

}  // namespace

ChannelTable Quake2GammaTable(double gamma) {
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    // The half steps keep the base above 0 and make it exactly 1 at entry 255, which therefore
    // stays 255 at any gamma, while entry 0 can rise: to 2 at gamma .8.
    table[static_cast<std::size_t>(i)] =
        Clamped(255 * std::pow((i + 0.5) / 255.5, gamma) + 0.5);
  }
  return table;
}

ChannelTable Quake2IntensityTable(double intensity) {
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = Clamped(i * intensity);
  }
  return table;
}

ChannelTable RoundedIntensityTable(double intensity) {
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = Clamped(std::round(i * intensity));
  }
  return table;
}

ChannelTable PowerTable(double intensity, double vid_gamma) {
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    // Capped at 1 before the power, so overbright values end at white.
    const double lit = std::min(1.0, i / 255.0 * intensity);
    table[static_cast<std::size_t>(i)] =
        Clamped(std::round(255 * std::pow(lit, 1 / vid_gamma)));
  }
  return table;
}

ShownColours ShownBy(const PaletteBytes& palette,
                     const RendererDrawing& renderer,
                     const DrawnValues& values) {
  const Tables tables = TablesOf(renderer, values);
  return {Through(palette, tables.pictures), Through(palette, tables.walls)};
}

ShownColours ShownBrightened(const PaletteBytes& palette,
                             const Settings& settings,
                             const GameDrawing& drawing) {
  // A null renderer must return here, before the dereference below.
  if (drawing.renderer == nullptr) return {palette, palette};
  return ShownBy(palette, *drawing.renderer,
                 BrightenedValues(drawing, settings));
}

ShownColours ShownStock(const PaletteBytes& stock, const GameDrawing& drawing) {
  if (drawing.renderer == nullptr) return {stock, stock};
  return ShownBy(stock, *drawing.renderer, StockValues(drawing));
}

}  // namespace lumafix
