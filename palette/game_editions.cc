#include "palette/game_editions.h"

#include "driver/companion.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "palette/archive_slot.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/pak_archive.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The test for the patch archives lumafix makes for `game` from a data
// file lumafix-mkdat writes.
OwnArchiveTest OwnArchivesOf(Game game) {
  Settings settings;
  settings.game = GameNumber(game);
  return OwnArchiveTest(SelectGameProfile(settings));
}

}  // namespace

bool LooksLikeSharewareQuake(const Directory& directory) {
  const OwnArchiveTest own = OwnArchivesOf(Game::kQuake1);
  for (const std::string& name : directory.names()) {
    if (!MatchesPattern(kArchivePattern, name) || own.IsOwn(directory, name)) {
      continue;
    }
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

bool LooksLikeHexen2Demo(const Directory& directory) {
  const std::string pak1 = directory.NameOnDisk("PAK1.PAK");
  return pak1.empty() || OwnArchivesOf(Game::kHexen2).IsOwn(directory, pak1);
}

}  // namespace lumafix
