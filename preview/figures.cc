#include "preview/figures.h"

#include <cmath>
#include <cstdio>

#include "driver/number.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

double Luma(const PaletteBytes& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return 0.299 * palette[at] + 0.587 * palette[at + 1] +
         0.114 * palette[at + 2];
}

std::string Entry(const PaletteBytes& palette, int index) {
  if (index < 0) return "none";
  const auto at = static_cast<std::size_t>(3 * index);
  return std::to_string(index) + " (" + std::to_string(palette[at]) + " " +
         std::to_string(palette[at + 1]) + " " +
         std::to_string(palette[at + 2]) + ")";
}

std::string Fixed(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

PaletteFigures FiguresOf(const PaletteBytes& palette) {
  PaletteFigures figures;
  double total = 0;
  for (int index = 0; index < 256; ++index) {
    const auto at = static_cast<std::size_t>(3 * index);
    const int r = palette[at], g = palette[at + 1], b = palette[at + 2];
    if (r == 255 || g == 255 || b == 255) ++figures.at_255;
    if (r == 255 && g == 255 && b == 255) ++figures.white;
    const double luma = Luma(palette, index);
    total += luma;
    if ((r != 0 || g != 0 || b != 0) &&
        (figures.darkest < 0 || luma < Luma(palette, figures.darkest))) {
      figures.darkest = index;
    }
  }
  figures.mean_luma = total / 256;
  return figures;
}

std::string FiguresText(const Settings& settings, const PaletteBytes& stock,
                        const PaletteBytes& bright) {
  Settings copy = settings;
  static constexpr const char* kNames[] = {
      "game",  "ref_gl_intensity", "gl_modulate", "intensity",
      "gamma", "allowsat",         "fullbright"};
  std::string text = "Settings:";
  std::size_t name = 0;
  for (const double* field : FieldsInOrder(copy)) {
    text += std::string(name == 0 ? " " : ", ") + kNames[name] + " =" +
            NumberText(*field);
    ++name;
  }
  text += "\n";
  const PaletteFigures before = FiguresOf(stock);
  const PaletteFigures after = FiguresOf(bright);
  text += "Entries at 255 in some channel: " + std::to_string(before.at_255) +
          " stock, " + std::to_string(after.at_255) + " brightened\n";
  text += "Pure white entries: " + std::to_string(before.white) + " stock, " +
          std::to_string(after.white) + " brightened\n";
  text += "Darkest entry that is not black: " + Entry(stock, before.darkest) +
          " stock, " + Entry(bright, after.darkest) + " brightened\n";
  text +=
      "Mean brightness (Rec. 601 luma): " + Fixed(before.mean_luma, "%.1f") +
      " stock, " + Fixed(after.mean_luma, "%.1f") + " brightened";
  if (before.mean_luma > 0) {
    text += " (" +
            Fixed(100 * (after.mean_luma - before.mean_luma) / before.mean_luma,
                  "%+.1f") +
            "%)";
  }
  text += "\n";
  return text;
}

}  // namespace lumafix
