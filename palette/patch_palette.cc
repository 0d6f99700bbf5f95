/*
 * Decides whether a data file can serve the settings, and computes the stock and brightened
 * palettes from it. WhyNoPatchPalette runs the checks and words the refusal; ComputePatchPalette
 * repeats only the test that the game is present, so the game number and the damage checks have to
 * come first.
 */
#include "palette/patch_palette.h"

#include "datafile/data_file.h"
#include "driver/run_error.h"
#include "palette/game_editions.h"
#include "palette/transform.h"
#include "settings/setting_words.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// "LUMAFIX.DAT holds no Quake 1 data".
std::string NoGameData(const Settings& settings) {
  return "LUMAFIX.DAT holds no " + ProfileGameName(settings) + " data";
}

}  // namespace

std::string NoGameDataLine(const Settings& settings) {
  return NoGameData(settings) + ": build it from your game with lumafix-mkdat";
}

std::optional<PatchPaletteRefusal> WhyNoPatchPalette(
    File& data, const Settings& settings, const Directory& directory,
    std::string_view folder_name) {
  if (const auto refusal = UnknownGameRefusal(settings.game)) {
    return PatchPaletteRefusal{std::nullopt, *refusal};
  }
  const GameProfile profile = SelectGameProfile(settings);
  if (IsShorterThanLayout(data) ||
      OwnArchiveTest::TemplateIsDamaged(data, profile)) {
    return PatchPaletteRefusal{std::nullopt, kDamagedDataFile};
  }
  if (!DataFileHoldsGame(data, profile)) {
    auto way_out = AnotherGameHint(data, directory, folder_name, settings);
    return PatchPaletteRefusal{
        way_out, way_out ? NoGameData(settings) : NoGameDataLine(settings)};
  }
  return std::nullopt;
}

std::optional<PatchPalette> ComputePatchPalette(
    File& data, const Settings& settings,
    const std::function<void(PaletteStage)>& entering) {
  const auto enter = [&](PaletteStage stage) {
    // The callback is optional, and calling an empty std::function would throw.
    if (entering) entering(stage);
  };
  enter(PaletteStage::kProfile);
  const GameProfile profile = SelectGameProfile(settings);
  if (!DataFileHoldsGame(data, profile)) return std::nullopt;
  PatchPalette result{
      profile, {}, {}, OwnArchiveTest::ForTemplateIn(data, profile)};
  enter(PaletteStage::kRead);
  Palette palette;
  ReadPalette(data, result.profile, palette, result.stock);
  enter(PaletteStage::kTransform);
  // The transform works in place and can stop at entry 9, after entry 8 has been rewritten. The
  // explanation needs entry 8's original red, hence the copy.
  const Palette stock = palette;
  try {
    TransformPalette(palette, settings, result.profile);
  } catch (const RunError& error) {
    // The report stays; the player also learns which setting stops it.
    const auto why = WhyTheTransformStops(stock, settings, result.profile);
    if (!why) throw;
    FailWith(error.code(), "", *why);
  }
  // StorePalette leaves entry 255 alone, so starting from the stock bytes is what gives `bright`
  // the stock entry 255.
  result.bright = result.stock;
  StorePalette(palette, result.bright);
  return result;
}

std::string TransformStopWords(const RunError& error) {
  return std::string("\"") + error.what() + "\"" +
         (error.reason().empty() ? "" : ": " + error.reason());
}

}  // namespace lumafix
