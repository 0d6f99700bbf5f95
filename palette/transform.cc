/*
 * Brightens a palette entry by entry and explains, for settings that would divide by zero, which
 * value is to blame. TransformPalette derives its constants first, then gives each entry that is
 * not kept an offset and a factor chosen by allowsat and the entry's brightest channel.
 * WhyTheTransformStops repeats the risky divisors on the stock palette, so a change to a formula
 * in one has to be matched in the other.
 */
#include "palette/transform.h"

#include "driver/number.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

double Clamp(double channel) {
  if (channel < 0) return 0;
  if (channel > 255) return 255;
  return channel;
}

// Clamping comes first, so that the conversion to 16 bits gets a value in range.
std::int16_t StoreChannel(double channel) { return ToInt16(Clamp(channel)); }

}  // namespace

// Each expression is evaluated in extended precision and stored as a double,
// exactly as the values were computed when the palettes were tuned: some
// entries come out one step different in plain double arithmetic.
void TransformPalette(Palette& palette, const Settings& settings,
                      const GameProfile& profile) {
  const Wide intensity = settings.intensity;
  const double saturation = settings.allowsat;
  const bool quake2 = FactsOf(GameOf(settings.game)).quake2_rules;

  const double a = Store(Divide(765, intensity + 2));
  const double d = Store(
      Divide(255 - static_cast<Wide>(settings.gamma) * 255, intensity * 3));
  // Taken before the loop, which overwrites entry 8 before the ramp entries 9 to 15 need it.
  const double e = Store(static_cast<Wide>(palette.red[8]) * intensity);

  for (std::size_t i = 0; i < 256; ++i) {
    double r = palette.red[i];
    double g = palette.green[i];
    double b = palette.blue[i];
    // For Quake 2 with a fullbright_start of 224, entries 224 to 239 are kept and 240 to 255 are
    // transformed again.
    const bool transformed =
        static_cast<int>(i) < profile.fullbright_start || (quake2 && i > 239);
    if (transformed) {
      if (!quake2) {
        r = Store(static_cast<Wide>(r) + d);
        g = Store(static_cast<Wide>(g) + d);
        b = Store(static_cast<Wide>(b) + d);
      }
      double m = r;
      if (g > m) m = g;
      if (b > m) m = b;
      double f = settings.intensity;
      m = Store(static_cast<Wide>(m) * intensity);

      if (saturation < 3) {
        if (saturation == 1 && i > 8 && i < 16) {
          // Replaces the entry by a grey that rises from the base e. With e = 120, entry 12 and a
          // red of 120 after the offset, v is 4 * 135 / 135 + 120 = 124.
          const double v = Store(
              Divide((static_cast<Wide>(i) - 8) * (255 - static_cast<Wide>(r)),
                     255 - static_cast<Wide>(e)) +
              e);
          r = g = b = v;
          f = 1;
        } else if (m > 255) {
          // Scales the brightest channel to exactly 255 and keeps the ratios: intensity 2 with
          // 200, 100, 50 gives m = 400, f = 1.275 and 255, 127.5, 63.75.
          f = Store(Divide(intensity, m) * 255);
          if (saturation == 2) {
            for (double* c : {&r, &g, &b}) {
              // Moves each scaled channel towards white by 1/intensity of its distance: at
              // intensity 2, 127.5 becomes 191.25. The result is final, so f is set to 1 below.
              const Wide scaled = static_cast<Wide>(*c) * f;
              *c = Store(scaled + Divide(255 - scaled, intensity));
            }
            f = 1;
          }
        }
      } else if (saturation == 3 && m > a) {
        if (m > 255) {
          const Wide peak = m;
          // Softens the factor without capping it: intensity 2 and m = 400 give 1055 / 1200 * 2,
          // about 1.76, so a channel of 200 passes 255 and is clamped.
          f = Store(Divide(peak + 255 + peak, peak + peak + peak) * f);
        }
      }

      r = Store(static_cast<Wide>(r) * f);
      g = Store(static_cast<Wide>(g) * f);
      b = Store(static_cast<Wide>(b) * f);
    }
    palette.red[i] = StoreChannel(r);
    palette.green[i] = StoreChannel(g);
    palette.blue[i] = StoreChannel(b);
  }
}

std::optional<std::string> WhyTheTransformStops(const Palette& stock,
                                                const Settings& settings,
                                                const GameProfile& profile) {
  const double intensity = settings.intensity;
  // The gamma offset and the saturation threshold divide by the intensity
  // and by the intensity + 2.
  if (intensity == 0 || intensity == -2) {
    return "intensity " + BareNumberText(intensity) +
           " cannot be used: choose one above 0";
  }
  // The grey ramp divides by the distance of its base (entry 8's red times
  // the intensity) from white.
  const double base = Store(static_cast<Wide>(stock.red[8]) * intensity);
  // The base is computed just as the transform computes e, so the exact comparison agrees with its
  // divisor: red 85 at intensity 3 gives 255. With fullbright_start at 9 or less the ramp is not
  // transformed and nothing stops.
  if (settings.allowsat == 1 && base == 255 && 9 < profile.fullbright_start) {
    return "allowsat 1 with intensity " + BareNumberText(intensity) +
           " cannot be used: it makes the grey ramp start at white (entry "
           "8's red, " +
           std::to_string(stock.red[8]) + ", times " + BareNumberText(intensity) +
           " is 255); choose another intensity or allowsat";
  }
  return std::nullopt;
}

}  // namespace lumafix
