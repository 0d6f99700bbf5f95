/*
 * Works out from a folder's name and the lump names in its archives which game and edition it
 * holds, and words the advice for a run set to the wrong game. GameOfFolder gives the answer that
 * AnotherGameHint compares with the settings and with the contents of the data file. The two
 * edition tests first set aside the program's own patch archives, so that an installed patch does
 * not change their answer. An archive that raises Refusal while its directory is read counts as
 * telling nothing.
 */
#include "palette/game_editions.h"

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/run_error.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/pak_archive.h"
#include "palette/planned_archives.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The profile of `game`'s data in LUMAFIX.DAT.
GameProfile ProfileOf(Game game) {
  // Only the game is set. The fullbright start that also lands in the profile plays no part in
  // telling archives apart.
  Settings settings;
  settings.game = GameNumber(game);
  return SelectGameProfile(settings);
}

// The test for the patch archives lumafix makes for `game` from a data
// file lumafix-mkdat writes.
OwnArchiveTest OwnArchivesOf(Game game) {
  return OwnArchiveTest(ProfileOf(game));
}

}  // namespace

// One archive with the marker settles it, whatever its slot. A folder without any archives gives
// true as well.
bool LooksLikeSharewareQuake(const Directory& directory) {
  const OwnArchiveTest own = OwnArchivesOf(Game::kQuake1);
  for (const std::string& name : directory.names()) {
    if (!IsArchiveName(name) || own.IsOwn(directory, name)) continue;
    try {
      for (const PakEntry& lump : ReadPakDirectory(directory.PathOf(name))) {
        if (SameNameIgnoringCase(lump.name, "gfx/pop.lmp")) return false;
      }
    } catch (const Refusal&) {
      // Not an archive the game reads either.
    }
  }
  return true;
}

// The folder's name wins over its contents: PAK0.PAK is opened only when the name matches no known
// game.
std::optional<Game> GameOfFolder(const Directory& directory,
                                 std::string_view folder_name) {
  for (const Game game : kKnownGames) {
    if (SameNameIgnoringCase(folder_name, FactsOf(game).data_directory)) {
      return game;
    }
  }
  const std::string pak0 = directory.NameOnDisk("PAK0.PAK");
  if (pak0.empty()) return std::nullopt;
  try {
    for (const PakEntry& lump : ReadPakDirectory(directory.PathOf(pak0))) {
      for (const Game game : kKnownGames) {
        if (SameNameIgnoringCase(lump.name, FactsOf(game).console_picture)) {
          return game;
        }
      }
    }
  } catch (const Refusal&) {
    // Not an archive of any of the games.
  }
  return std::nullopt;
}

// Only the folder's game is looked up in `data`; that the chosen game's data is lacking is for the
// caller to have found. With Quake 1 chosen in a BASEQ2 folder, `held` is Quake 2 and the advice
// starts with "choose game 2" if the file has its data.
std::optional<std::string> AnotherGameHint(File& data,
                                           const Directory& directory,
                                           std::string_view folder_name,
                                           const Settings& settings) {
  const std::optional<Game> held = GameOfFolder(directory, folder_name);
  const Game chosen = GameOf(settings.game);
  if (!held || *held == chosen || chosen == Game::kOther) return std::nullopt;
  const GameFacts& wanted = FactsOf(chosen);
  const std::string choose =
      "choose game " + std::to_string(static_cast<int>(*held));
  return std::string("this folder holds ") + FactsOf(*held).name + ": " +
         (DataFileHoldsGame(data, ProfileOf(*held))
              ? choose
              : "build its data here with lumafix-mkdat and " + choose) +
         ", or build " + wanted.name + " data with " +
         Unbroken(std::string("lumafix-mkdat ") + wanted.mkdat_option +
                  " <its " + wanted.data_directory + " folder>");
}

// A patch archive standing in slot 1 counts as no pak1.pak, so the answer stays the same after an
// install.
bool LooksLikeHexen2Demo(const Directory& directory) {
  const std::string pak1 = directory.NameOnDisk("PAK1.PAK");
  return pak1.empty() || OwnArchivesOf(Game::kHexen2).IsOwn(directory, pak1);
}

}  // namespace lumafix
