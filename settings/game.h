// The three games, as the settings' `game` number names them, and the facts
// of each in one table. Any other number is refused before the settings are
// saved, but a data file saved by an older run can still hold one: its row
// says, column by column, what each step does for it.
#pragma once

namespace lumafix {

enum class Game { kOther = 0, kQuake1 = 1, kQuake2 = 2, kHexen2 = 3 };

// The settings' number for a game.
constexpr double GameNumber(Game game) { return static_cast<double>(game); }

// The games the tool knows, in the order of their numbers.
inline constexpr Game kKnownGames[] = {Game::kQuake1, Game::kQuake2,
                                       Game::kHexen2};

// The game that `game` names: 1, 2 and 3 compared exactly, so that 2.0000001
// or -0.5 is kOther.
constexpr Game GameOf(double game) {
  for (const Game known : kKnownGames) {
    if (game == GameNumber(known)) return known;
  }
  return Game::kOther;
}

// How the game's own numbered archives are treated (the rules themselves are
// palette/archive_slot's). Quake 1 and Quake 2 load their archives up to the
// first gap, so gaps are closed and an earlier patch archive climbs to the
// top by exchanges. Hexen 2 knows its own archives by their slots (the OEM
// edition is pak0 and pak2), so they keep them.
enum class SlotRule { kCloseGaps, kKeepSlots };

struct GameFacts {
  // The game's name, as messages give it.
  const char* name;
  // The name the settings summary shows beside the number.
  const char* summary_name;
  // The game's data directory, in upper case.
  const char* data_directory;
  // lumafix-mkdat's option for the game.
  const char* mkdat_option;
  // The game whose stock palette and patch archive template LUMAFIX.DAT
  // holds for this number.
  Game data_of;
  // The Quake 2 steps and rules: the renderer library and the start-up
  // scripts, its presets and manual questions, no gamma offset in the
  // palette and its top entries always transformed.
  bool quake2_rules;
  // The first palette index left alone when fullbright is 0 (the game's
  // fullbright colours).
  int fullbright_start;
  SlotRule slot_rule;
  // The lump the preview shows unless asked for another: the console
  // background the game ships.
  const char* console_picture;
  // The lump of the patch archive that holds the palette.
  const char* palette_lump;
};

inline constexpr GameFacts kQuake1Facts = {
    .name = "Quake 1",
    .summary_name = "(Quake 1)",
    .data_directory = "ID1",
    .mkdat_option = "--quake",
    .data_of = Game::kQuake1,
    .quake2_rules = false,
    .fullbright_start = 224,
    .slot_rule = SlotRule::kCloseGaps,
    .console_picture = "gfx/conback.lmp",
    .palette_lump = "gfx/palette.lmp",
};
inline constexpr GameFacts kQuake2Facts = {
    .name = "Quake 2",
    .summary_name = "(Quake 2)",
    .data_directory = "BASEQ2",
    .mkdat_option = "--quake2",
    .data_of = Game::kQuake2,
    .quake2_rules = true,
    .fullbright_start = 208,
    .slot_rule = SlotRule::kCloseGaps,
    .console_picture = "pics/conback.pcx",
    .palette_lump = "pics/colormap.pcx",
};
inline constexpr GameFacts kHexen2Facts = {
    .name = "Hexen 2",
    .summary_name = "(Hexen 2)",
    .data_directory = "DATA1",
    .mkdat_option = "--hexen2",
    .data_of = Game::kHexen2,
    .quake2_rules = false,
    .fullbright_start = 240,
    .slot_rule = SlotRule::kKeepSlots,
    .console_picture = "gfx/menu/conback.lmp",
    .palette_lump = "gfx/palette.lmp",
};
// Any other number, which a run refuses before it saves the settings but a
// data file saved by an older run can still hold: the summary says the tool
// does not know it, LUMAFIX.DAT's Hexen 2 data is used (and the preview
// shows Hexen 2's picture), fullbright 0 leaves every colour alone, and
// gaps among the archives are closed.
inline constexpr GameFacts kOtherGameFacts = {
    .name = "another game",
    .summary_name = "(a game lumafix does not know)",
    .data_directory = "",
    .mkdat_option = "",
    .data_of = Game::kHexen2,
    .quake2_rules = false,
    .fullbright_start = 0,
    .slot_rule = SlotRule::kCloseGaps,
    .console_picture = "gfx/menu/conback.lmp",
    .palette_lump = "gfx/palette.lmp",
};

constexpr const GameFacts& FactsOf(Game game) {
  switch (game) {
    case Game::kQuake1:
      return kQuake1Facts;
    case Game::kQuake2:
      return kQuake2Facts;
    case Game::kHexen2:
      return kHexen2Facts;
    case Game::kOther:
      break;
  }
  return kOtherGameFacts;
}

}  // namespace lumafix
