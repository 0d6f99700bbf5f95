#include "preview/sheet_tiles.h"

#include <algorithm>
#include <cstdint>

#include "driver/companion.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "palette/patch_palette.h"

namespace lumafix {

// Rounded to two decimals: a tile's intensity and gamma are worked out on
// the decimal the player reads, the given value's number text (so that 1.9
// is 1.9, not the double just below it), multiplied or shifted exactly and
// rounded to the nearest hundredth, a half going up (1.9 x 1.25 = 2.375
// gives 2.38, .955 - .1 = .855 gives .86); below .05 it is .05. The tile
// takes the double nearest that decimal, which is what lumafix reads for
// its text. A value of 10^13 or more has more digits with its hundredths
// than a number text holds: the tile takes what its command's text reads
// as, so that the command installs the tile.

namespace {

std::int64_t PowerOfTen(int power) {
  std::int64_t result = 1;
  for (int i = 0; i < power; ++i) result *= 10;
  return result;
}

// +-digits x 10^exponent in hundredths, a half going up (towards the
// larger number). The caller keeps digits x 10^(exponent + 2) below 10^18.
std::int64_t Hundredths(bool negative, std::int64_t digits, int exponent) {
  const int shift = exponent + 2;
  if (shift >= 0) {
    const std::int64_t whole = digits * PowerOfTen(shift);
    return negative ? -whole : whole;
  }
  // Digits below 10^18 are less than half of 10^19 and more.
  if (-shift > 18) return 0;
  const std::int64_t unit = PowerOfTen(-shift);
  std::int64_t whole = digits / unit;
  const std::int64_t rest = digits % unit;
  if (negative ? 2 * rest > unit : 2 * rest >= unit) ++whole;
  return negative ? -whole : whole;
}

// The double lumafix reads for `text`; `what` names the step for the
// refusal of a number beyond the doubles.
double Read(const std::string& text, const std::string& what) {
  try {
    return NumberFromText(text);
  } catch (const RunError& error) {
    if (error.code() != ErrorCode::kOverflow) throw;
    throw Refusal(what + " is beyond the largest number lumafix reads");
  }
}

// The double of `hundredths` / 100, no smaller than the floor.
double OfHundredths(std::int64_t hundredths, const std::string& what) {
  return Read(std::to_string(std::max<std::int64_t>(hundredths, 5)) + "D-2",
              what);
}

// What the value's number text reads as: the value itself unless it has
// more than 15 significant digits.
double AsWritten(double value, const std::string& what) {
  return Read(BareNumberText(value), what);
}

}  // namespace

double SheetIntensity(double given, int column) {
  if (column == 1) return given;
  const int percent = column == 0 ? 75 : 125;
  const std::string what = "intensity " + BareNumberText(given) +
                           (column == 0 ? " x .75" : " x 1.25");
  const Decimal decimal = DecimalOf(given);
  if (decimal.negative || decimal.digits == 0) return kSheetFloor;
  // digits x percent x 10^(exponent - 2): below 1.25 x 10^17.
  const std::int64_t product = decimal.digits * percent;
  const int exponent = decimal.exponent - 2;
  const double value =
      exponent >= -2
          // A whole number times .75 or 1.25 has two decimals at most.
          ? Read(std::to_string(product) + "D" + std::to_string(exponent), what)
          : OfHundredths(Hundredths(false, product, exponent), what);
  return AsWritten(value, what);
}

double SheetGamma(double given, int row) {
  if (row == 1) return given;
  const int step = row == 0 ? -10 : 10;  // in hundredths
  const std::string what =
      "gamma " + BareNumberText(given) + (row == 0 ? " - .1" : " + .1");
  const Decimal decimal = DecimalOf(given);
  if (decimal.count + decimal.exponent > 15) {
    // 10^15 and beyond: a tenth is below the last digit a number text
    // shows, and the command would say the given gamma.
    return decimal.negative ? kSheetFloor : AsWritten(given, what);
  }
  // A tenth is ten whole hundredths, so the gamma rounded and then shifted
  // is the shifted gamma rounded: a half goes up on either side of 0.
  const std::int64_t hundredths =
      Hundredths(decimal.negative, decimal.digits, decimal.exponent) + step;
  return AsWritten(OfHundredths(hundredths, what), what);
}

std::array<Settings, kSheetTiles> NineSettings(const Settings& given) {
  std::array<Settings, kSheetTiles> nine;
  for (int row = 0; row < kSheetRows; ++row) {
    for (int column = 0; column < kSheetColumns; ++column) {
      Settings& settings =
          nine[static_cast<std::size_t>(row * kSheetColumns + column)];
      settings = given;
      settings.intensity = SheetIntensity(given.intensity, column);
      settings.gamma = SheetGamma(given.gamma, row);
    }
  }
  return nine;
}

std::string SheetCommand(const Settings& settings, const EngineFacts* named) {
  Settings fields = settings;
  std::string command =
      named == nullptr
          ? "lumafix \"#sheet"
          : "lumafix --engine " + std::string(named->option) + " \"#sheet";
  for (const double* field : FieldsInOrder(fields)) {
    command += ',';
    command += BareNumberText(*field);
  }
  return command + "\"";
}

std::string NumberedCommand(std::size_t index, const std::string& command) {
  return std::to_string(index + 1) + ". " + command;
}

std::optional<SheetTiles> ComputeSheetTiles(File& data, const Settings& given,
                                            const GameDrawing& drawing) {
  const std::array<Settings, kSheetTiles> nine = NineSettings(given);
  std::array<SheetTile, kSheetTiles> tiles;
  std::optional<PatchPalette> first;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    SheetTile& tile = tiles[i];
    tile.settings = nine[i];
    tile.command = SheetCommand(
        tile.settings, drawing.engine_named ? drawing.engine : nullptr);
    // lumafix refuses, before it changes anything, a gamma the engine
    // cannot take.
    if (drawing.engine != nullptr) {
      if (const auto why = WhyNotForEngine(*drawing.engine, tile.settings)) {
        tile.stop = "lumafix refuses these settings: " + *why;
        continue;
      }
    }
    PaletteStage stage = PaletteStage::kProfile;
    try {
      std::optional<PatchPalette> patch = ComputePatchPalette(
          data, tile.settings, [&](PaletteStage now) { stage = now; });
      if (!patch) return std::nullopt;
      tile.bright = patch->bright;
      if (!first) first = std::move(patch);
    } catch (const RunError& error) {
      if (stage != PaletteStage::kTransform) throw;
      tile.stop =
          "These settings stop lumafix with " + TransformStopWords(error);
    }
  }
  if (!first) {
    throw Refusal(
        "the settings of every tile stop lumafix; the middle one's: " +
        tiles[kSheetTiles / 2].stop);
  }
  return SheetTiles{tiles, first->stock, first->own_archive};
}

}  // namespace lumafix
