#include "preview/figures.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/dos_name.h"
#include "driver/number.h"
#include "driver/word_list.h"
#include "palette/game_profile.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/setting_words.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The weights add up to 1, so the result runs from 0 for black to 255 for white. The index must be
// 0 to 255: a -1 would become a huge offset in the cast.
double Luma(const PaletteBytes& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return 0.299 * palette[at] + 0.587 * palette[at + 1] +
         0.114 * palette[at + 2];
}

bool IsBlack(const PaletteBytes& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return palette[at] == 0 && palette[at + 1] == 0 && palette[at + 2] == 0;
}

std::string Entry(const PaletteBytes& palette, int index) {
  if (index < 0) return "none";
  const auto at = static_cast<std::size_t>(3 * index);
  return "colour " + std::to_string(index) + " (" +
         std::to_string(palette[at]) + " " + std::to_string(palette[at + 1]) +
         " " + std::to_string(palette[at + 2]) + ")";
}

// The darkest colour that is not pure black, before and after. Where the
// gamma offset lifts pure black, the darkest colour after is often what
// black became: the darks are lighter, which a player sees first in the
// shadows.
std::string DarkestLine(const PaletteBytes& stock, const PaletteBytes& bright,
                        int stock_darkest, int bright_darkest) {
  std::string line =
      "Darkest colour that is not pure black: " + Entry(stock, stock_darkest) +
      " stock, " + Entry(bright, bright_darkest) + " brightened";
  bool lifted = false;
  for (int index = 0; index < 256; ++index) {
    // Both palettes are asked about the same entry number, so one black entry that gained any
    // colour is enough.
    lifted = lifted || (IsBlack(stock, index) && !IsBlack(bright, index));
  }
  // The sign test comes first because IsBlack cannot take -1. If entry 0 goes from 0 0 0 to 8 8 8
  // and is then the darkest, the first wording is used; if another entry is darker still, the
  // second.
  if (bright_darkest >= 0 && IsBlack(stock, bright_darkest)) {
    line += ", which was pure black: the darks are made lighter";
  } else if (lifted) {
    line += "; pure black is lifted: the darks are made lighter";
  }
  return line;
}

std::string Fixed(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The parts of the title: all of them, or those a contact sheet's tiles
// share (all but the intensity and the gamma), or those two alone.
enum class TitleWords { kAll, kShared, kIntensityAndGamma };

// The words on ../ref_gl.dll after the run, for the original engine.
std::string LibraryWords(const LibraryIntensity& library) {
  const std::string intensity = BareNumberText(library.intensity);
  switch (library.state) {
    case LibraryIntensity::State::kWritten:
      return "intensity " + intensity + " in ref_gl.dll";
    case LibraryIntensity::State::kLeftAlone:
      return "ref_gl.dll left alone at intensity " + intensity;
    case LibraryIntensity::State::kMissing:
      return "ref_gl.dll not found: intensity " + intensity + " as shipped";
    case LibraryIntensity::State::kUnknown:
      break;
  }
  return "ref_gl.dll unknown, left alone: intensity " + intensity +
         " as shipped";
}

// What the renderer draws with of its own where lumafix writes nothing:
// "its own gl3_intensity 1.5 on walls, gl3_intensity_2D 1.5 on pictures",
// "pictures without gamma"; empty for none.
std::string OwnWords(const GameDrawing& drawing,
                     const std::vector<EngineSetting>& written) {
  const RendererDrawing& renderer = *drawing.renderer;
  std::vector<std::string> own;
  const auto is_written = [&](const char* variable) {
    for (const EngineSetting& setting : written) {
      if (setting.name == variable) return true;
    }
    return false;
  };
  if (renderer.wall_intensity_variable != nullptr &&
      !is_written(renderer.wall_intensity_variable)) {
    own.push_back(std::string(renderer.wall_intensity_variable) + " " +
                  BareNumberText(renderer.wall_intensity) + " on walls");
  }
  if (renderer.picture_intensity_variable != nullptr) {
    own.push_back(std::string(renderer.picture_intensity_variable) + " " +
                  BareNumberText(renderer.picture_intensity) + " on pictures");
  }
  std::string words = own.empty() ? "" : "its own " + ListedWords(own, ", ");
  const auto also = [&](const std::string& part) {
    words += (words.empty() ? "" : ", ") + part;
  };
  if (renderer.model == DrawingModel::kYamagiSoft)
    also("no intensity on walls");
  if (!renderer.pictures_take_gamma) also("pictures without gamma");
  return words;
}

// What lumafix writes for the Quake 2 engine the player runs, named with
// it and its renderer, then what the renderer draws with of its own:
// "original engine: vid_gamma .8, gl_modulate 2 in config.cfg, intensity
// 1.5 in ref_gl.dll", "Yamagi Quake II, GL3 renderer: vid_gamma 1.25,
// r_modulate 2 in autoexec.cfg; its own gl3_intensity 1.5 on walls,
// gl3_intensity_2D 1.5 on pictures"; without the gamma's variables where
// the tiles of a sheet share the rest.
std::string EngineLines(const GameDrawing& drawing, const Settings& settings,
                        bool with_gamma) {
  const EngineFacts& engine = *drawing.engine;
  const std::vector<EngineSetting> written = EngineSettings(engine, settings);
  std::vector<std::string> lines;
  for (const EngineSetting& setting : written) {
    bool gamma = false;
    for (const EngineVariable& variable : engine.variables) {
      gamma = gamma || (variable.name == setting.name &&
                        (variable.value == EngineValue::kGamma ||
                         variable.value == EngineValue::kInverseGamma));
    }
    if (gamma && !with_gamma) continue;
    lines.push_back(setting.name + " " + BareNumberText(setting.number));
  }
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : ", ") + line;
  }
  if (!text.empty()) {
    text += " in " + LowerAscii(engine.settings_script) + ".cfg";
  }
  if (engine.renderer_library.has_value()) {
    text += (text.empty() ? "" : ", ") + LibraryWords(drawing.library);
  }
  const std::string own = OwnWords(drawing, written);
  if (!own.empty()) text += (text.empty() ? "" : "; ") + own;
  std::string name = engine.short_name;
  if (drawing.renderer->name != nullptr) {
    name += std::string(", ") + drawing.renderer->name;
  }
  return text.empty() ? name : name + ": " + text;
}

std::vector<std::string> TitleParts(const Settings& settings,
                                    const GameDrawing& drawing,
                                    TitleWords which) {
  const GameFacts& facts = FactsOf(GameOf(settings.game));
  const bool shared = which != TitleWords::kIntensityAndGamma;
  const bool own = which != TitleWords::kShared;
  std::vector<std::string> parts;
  if (shared) {
    parts.push_back(GameOf(settings.game) != Game::kOther
                        ? std::string(facts.name)
                        : "game " + BareNumberText(settings.game) + " (" +
                              ProfileGameName(settings) + "'s palette)");
    if (facts.quake2_rules && drawing.renderer != nullptr) {
      parts.push_back(
          EngineLines(drawing, settings, which == TitleWords::kAll));
    }
  }
  if (own) {
    parts.push_back("intensity " + BareNumberText(settings.intensity));
    parts.push_back("gamma " + BareNumberText(settings.gamma));
  }
  if (!shared) return parts;
  const std::string word = SaturationChoiceWord(settings.allowsat);
  parts.push_back("allowsat " + BareNumberText(settings.allowsat) +
                  (word.empty() ? "" : " (" + LowerAscii(word) + ")"));
  // A number that names no game leaves every colour alone for fullbright
  // 0, from the first entry on.
  if (settings.fullbright != 0) {
    parts.push_back("fullbrights brightened");
  } else {
    parts.push_back(facts.fullbright_start == 0 ? "every colour left alone"
                                                : "fullbrights left alone");
  }
  return parts;
}

// The parts apart by a middle dot.
std::string Joined(const std::vector<std::string>& parts) {
  std::string title;
  for (const std::string& part : parts) {
    title += (title.empty() ? "" : " \u00B7 ") + part;
  }
  return title;
}

}  // namespace

PaletteFigures FiguresOf(const PaletteBytes& palette) {
  PaletteFigures figures;
  double total = 0;
  for (int index = 0; index < 256; ++index) {
    const auto at = static_cast<std::size_t>(3 * index);
    const int r = palette[at], g = palette[at + 1], b = palette[at + 2];
    // White entries count here too, so `white` is at most `at_255`.
    if (r == 255 || g == 255 || b == 255) ++figures.at_255;
    if (r == 255 && g == 255 && b == 255) ++figures.white;
    const double luma = Luma(palette, index);
    total += luma;
    // Black is skipped, and the test for -1 must stand before the call to Luma. The strict < keeps
    // the lowest index on a tie. For example, 3 0 0 (luma 0.897) is darker than 0 0 10 (1.14).
    if ((r != 0 || g != 0 || b != 0) &&
        (figures.darkest < 0 || luma < Luma(palette, figures.darkest))) {
      figures.darkest = index;
    }
  }
  figures.mean_luma = total / 256;
  return figures;
}

std::string TitleOf(const Settings& settings, const GameDrawing& drawing) {
  return Joined(TitleParts(settings, drawing, TitleWords::kAll));
}

std::string SharedTitleOf(const Settings& settings,
                          const GameDrawing& drawing) {
  return Joined(TitleParts(settings, drawing, TitleWords::kShared));
}

std::string IntensityAndGammaOf(const Settings& settings) {
  return Joined(
      TitleParts(settings, GameDrawing{}, TitleWords::kIntensityAndGamma));
}

std::string FiguresText(const Settings& settings, const GameDrawing& drawing,
                        const PaletteBytes& stock, const PaletteBytes& bright) {
  std::string text = TitleOf(settings, drawing) + "\n";
  const PaletteFigures before = FiguresOf(stock);
  const PaletteFigures after = FiguresOf(bright);
  text += "Colours at 255 in some channel: " + std::to_string(before.at_255) +
          " stock, " + std::to_string(after.at_255) + " brightened\n";
  text += "Pure white colours: " + std::to_string(before.white) + " stock, " +
          std::to_string(after.white) + " brightened\n";
  text += DarkestLine(stock, bright, before.darkest, after.darkest) + "\n";
  text += "Mean brightness: " + Fixed(before.mean_luma, "%.1f") + " stock, " +
          Fixed(after.mean_luma, "%.1f") + " brightened";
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
