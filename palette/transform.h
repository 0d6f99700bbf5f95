// The palette transform: a gamma offset (not for Quake 2), the intensity
// multiplier, the saturation handling that allowsat chooses, a clamp to
// 0..255 and rounding, with the fullbright colours left alone when asked.
#pragma once

#include <optional>
#include <string>

namespace lumafix {

struct GameProfile;
struct Palette;
struct Settings;

// Rewrites the palette in place from the settings' intensity, gamma,
// allowsat and game and the profile's fullbright_start. An intensity of 0 or
// -2 raises "Division by zero" (or "Overflow" for 0 over 0) before any entry
// changes; so does a grey ramp whose base is 255, at entry 9.
void TransformPalette(Palette& palette, const Settings& settings,
                      const GameProfile& profile);

// Why TransformPalette stops for these settings and the stock palette, in
// the player's words and naming the values that cause it ("intensity 0
// cannot be used: choose one above 0"); nothing when it does not stop.
std::optional<std::string> WhyTheTransformStops(const Palette& stock,
                                                const Settings& settings,
                                                const GameProfile& profile);

}  // namespace lumafix
