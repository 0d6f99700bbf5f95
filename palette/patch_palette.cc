#include "palette/patch_palette.h"

#include "palette/transform.h"
#include "settings/settings.h"

namespace lumafix {

std::optional<PatchPalette> ComputePatchPalette(
    File& data, const Settings& settings,
    const std::function<void(PaletteStage)>& entering) {
  const auto enter = [&](PaletteStage stage) {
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
  TransformPalette(palette, settings, result.profile);
  result.bright = result.stock;
  StorePalette(palette, result.bright);
  return result;
}

}  // namespace lumafix
