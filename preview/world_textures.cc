/*
 * Turns a list of archive paths into the wall textures to show. FindWorldTextures reads the
 * archives' directories once, then goes by the game's rules to MapTexturesOf or FolderTexturesOf;
 * each settles on a map or folder, makes a candidate of each texture that is not a sky, and lets
 * ChooseTextures decide which pixels are read. One WorldTextures is moved through these steps and
 * gathers the skipped lines in the order things fail. The directories must outlive the search,
 * since what FindIn returns points into them.
 */
#include "preview/world_textures.h"

#include <algorithm>
#include <memory>

#include "driver/companion.h"
#include "driver/dos_name.h"
#include "palette/pak_archive.h"
#include "preview/bsp_textures.h"
#include "preview/game_archives.h"
#include "preview/picture.h"

namespace lumafix {

namespace {

constexpr std::string_view kMapsFolder = "maps/";
constexpr std::string_view kMapEnding = ".bsp";
constexpr std::string_view kTexturesFolder = "textures/";
constexpr std::string_view kWalEnding = ".wal";
constexpr std::string_view kSky = "sky";

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         SameNameIgnoringCase(text.substr(0, start.size()), start);
}
bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  // The length is tested first because the subtraction would wrap for a text shorter than the
  // ending.
  return text.size() >= end.size() &&
         SameNameIgnoringCase(text.substr(text.size() - end.size()), end);
}

struct Archive {
  std::string path;
  std::vector<PakEntry> entries;
};

// The directories of the archives that can be read, in search order.
std::vector<Archive> ReadArchives(const std::vector<std::string>& paths,
                                  std::vector<std::string>& skipped) {
  std::vector<Archive> archives;
  for (const std::string& path : paths) {
    try {
      // A Refusal comes before anything is added, so an archive that cannot be read leaves only
      // its line and the later ones are still searched.
      archives.push_back({path, ReadPakDirectory(path)});
    } catch (const Refusal& refusal) {
      skipped.push_back(SkippedLine(refusal.what()));
    }
  }
  return archives;
}

// `archive` points into the vector given to FindIn, which must stay alive and unchanged while this
// is used; `entry` is a copy.
struct Found {
  const Archive* archive = nullptr;
  PakEntry entry;
};

// The lump as the engines find it: in the first archive that holds it.
std::optional<Found> FindIn(const std::vector<Archive>& archives,
                            std::string_view lump) {
  for (const Archive& archive : archives) {
    for (const PakEntry& entry : archive.entries) {
      // Letter case is ignored, so MAPS/start.bsp in a higher archive wins over maps/start.bsp in
      // a lower one.
      if (SameNameIgnoringCase(entry.name, lump)) return Found{&archive, entry};
    }
  }
  return std::nullopt;
}

// --- Quake 1 and Hexen 2: the textures of a map.

bool IsMap(std::string_view name) {
  // The folder and the ending take 9 characters, so a longer name has at least one of its own and
  // "maps/.bsp" is no map. The last test turns down subfolders such as maps/sub/x.bsp.
  return name.size() > kMapsFolder.size() + kMapEnding.size() &&
         StartsWithIgnoringCase(name, kMapsFolder) &&
         EndsWithIgnoringCase(name, kMapEnding) &&
         name.find('/', kMapsFolder.size()) == std::string_view::npos;
}

// The maps tried without --map: the default ones, then every other in the
// archives' order.
std::vector<std::string> DefaultMaps(const std::vector<Archive>& archives) {
  // The default maps are listed whether or not an archive holds them; MapTexturesOf passes over
  // those it does not find.
  std::vector<std::string> maps(std::begin(kDefaultMaps),
                                std::end(kDefaultMaps));
  for (const Archive& archive : archives) {
    for (const PakEntry& entry : archive.entries) {
      if (!IsMap(entry.name)) continue;
      // A map held by two archives, or already among the defaults, is listed once. Otherwise one
      // that cannot be read would be tried again and give its line twice.
      bool listed = false;
      for (const std::string& map : maps) {
        listed = listed || SameNameIgnoringCase(map, entry.name);
      }
      if (!listed) maps.push_back(entry.name);
    }
  }
  return maps;
}

// The textures of one map, read by seeking; throws Refusal when the map is
// not one.
void ReadMap(const Found& found, int fullbright_start, WorldTextures& result) {
  const std::string& path = found.archive->path;
  const std::string where = found.entry.name + " in " + path;
  // Each candidate holds a copy of `read`, and the copies share this one reader, which lives until
  // the last of them is gone.
  auto lump = std::make_shared<LumpReader>(path, found.entry);
  const ReadBytesAt read = [lump](std::uint64_t at, std::size_t count) {
    return lump->Read(at, count);
  };
  // A Refusal from here leaves `result` as it was, so that MapTexturesOf can go on to the next map
  // with the same one.
  const MapTextures map = ReadMapTextures(lump->length(), read, where);
  for (const std::string& line : map.refused) {
    result.skipped.push_back(SkippedLine(line));
  }
  std::vector<TextureCandidate> candidates;
  for (const MapTexture& texture : map.textures) {
    // A sky is drawn as a sky, not as a wall.
    if (StartsWithIgnoringCase(texture.name, kSky)) continue;
    candidates.push_back({texture.name, [read, texture] {
                            return ReadMapTexturePixels(texture, read);
                          }});
  }
  ChosenTextures chosen = ChooseTextures(candidates, fullbright_start);
  result.skipped.insert(result.skipped.end(), chosen.skipped.begin(),
                        chosen.skipped.end());
  result.textures = std::move(chosen.textures);
  // The source is set even when no texture is left to show: a map with nothing but skies has both
  // a source and a line in `none`.
  result.source = found.entry.name + " from " + path;
  if (result.textures.empty()) {
    result.none = result.source + " holds no textures to show";
  }
}

WorldTextures MapTexturesOf(const std::vector<Archive>& archives,
                            const GameFacts& facts,
                            const std::optional<std::string>& requested,
                            WorldTextures result) {
  // A map asked for is the only one tried, so a failure does not fall back on a default map.
  const std::vector<std::string> maps =
      requested ? std::vector<std::string>{RequestedMapLump(facts, *requested)}
                : DefaultMaps(archives);
  // Tells a map that was found but refused from one that no archive holds; the two get different
  // lines in `none`.
  bool tried = false;
  for (const std::string& map : maps) {
    const std::optional<Found> found = FindIn(archives, map);
    if (!found) continue;
    tried = true;
    try {
      ReadMap(*found, facts.fullbright_start, result);
      // The first map that can be read ends the search, even if it has no textures to show.
      return result;
    } catch (const Refusal& refusal) {
      result.skipped.push_back(SkippedLine(refusal.what()));
    }
  }
  if (requested) {
    result.none = maps.front() + (tried ? " cannot be read"
                                        : " is in none of the game's archives");
  } else {
    result.none = tried ? "No map of the game's archives can be read"
                        : "No map (maps/*.bsp) in the game's archives";
  }
  return result;
}

// --- Quake 2: the .wal textures of a folder.

// The folder of a texture textures/DIR/NAME.wal ("textures/DIR/"), or
// nothing for any other lump.
std::optional<std::string_view> TextureFolderOf(std::string_view name) {
  if (!StartsWithIgnoringCase(name, kTexturesFolder) ||
      !EndsWithIgnoringCase(name, kWalEnding)) {
    return std::nullopt;
  }
  // In textures/e1u1/wall.wal the folder's slash is at 13, so the first 14 characters are
  // returned. Turned down are textures/d.wal (no folder), textures//d.wal (an empty one),
  // textures/a/b/c.wal (a deeper one) and textures/e1u1/.wal (no name). The result is a view into
  // `name` and must not outlive it.
  const std::size_t slash = name.find('/', kTexturesFolder.size());
  if (slash == std::string_view::npos || slash == kTexturesFolder.size() ||
      name.find('/', slash + 1) != std::string_view::npos ||
      name.size() == slash + 1 + kWalEnding.size()) {
    return std::nullopt;
  }
  return name.substr(0, slash + 1);
}

// The texture's name as its label shows it: without its folder and ending.
std::string TextureNameOf(std::string_view lump) {
  // Only for a lump that TextureFolderOf accepts, as the lengths are not tested here. For
  // textures/e1u1/wall.wal that leaves 22 - 13 - 1 - 4 = 4 characters, "wall".
  const std::size_t slash = lump.rfind('/');
  return std::string(
      lump.substr(slash + 1, lump.size() - slash - 1 - kWalEnding.size()));
}

// The folder shown without --map: the default one where an archive holds
// it, else the first in the archives' order.
std::optional<std::string> DefaultFolder(const std::vector<Archive>& archives) {
  std::optional<std::string> first;
  for (const Archive& archive : archives) {
    for (const PakEntry& entry : archive.entries) {
      const auto of = TextureFolderOf(entry.name);
      if (!of) continue;
      if (SameNameIgnoringCase(*of, kDefaultTextureFolder)) {
        // The default folder wins even from the last archive, so `first` is returned only after
        // all the entries have been looked at.
        return std::string(kDefaultTextureFolder);
      }
      if (!first) first = std::string(*of);
    }
  }
  return first;
}

bool NamesSky(std::string_view name) {
  // Here "sky" counts anywhere in the name, so BLUESKY is left out too, while for a map's texture
  // it counts only at the start.
  return LowerAscii(name).find(kSky) != std::string::npos;
}

WorldTextures FolderTexturesOf(const std::vector<Archive>& archives,
                               const GameFacts& facts,
                               const std::optional<std::string>& requested,
                               WorldTextures result) {
  const std::optional<std::string> folder =
      requested ? RequestedMapLump(facts, *requested) : DefaultFolder(archives);
  if (!folder) {
    result.none = "No textures (textures/*/*.wal) in the game's archives";
    return result;
  }
  std::vector<TextureCandidate> candidates;
  std::vector<std::string> seen;
  std::optional<std::string> spelled;  // the folder as the archives spell it
  for (const Archive& archive : archives) {
    for (const PakEntry& entry : archive.entries) {
      const auto of = TextureFolderOf(entry.name);
      if (!of || !SameNameIgnoringCase(*of, *folder)) continue;
      // Set before skies are left out, so a folder that holds nothing else is still known to exist
      // and gets the line for no textures, not the one for a missing folder.
      if (!spelled) spelled = std::string(*of);
      const std::string name = TextureNameOf(entry.name);
      const std::string lower = LowerAscii(name);
      // The engines take the texture from the highest archive that has it.
      if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
      // Noted before any pixels are read: a higher copy that turns out to be unreadable still
      // hides the lower one.
      seen.push_back(lower);
      if (NamesSky(name)) continue;
      // The function keeps its own copies of the path and the entry, and opens nothing until
      // ChooseTextures calls it.
      const std::string path = archive.path;
      candidates.push_back(
          {name, [path, entry, where = entry.name + " in " + path] {
             return ReadPictureLump(path, entry, PictureKind::kWal, where);
           }});
    }
  }
  if (!spelled) {
    result.none = *folder + " is in none of the game's archives";
    return result;
  }
  ChosenTextures chosen = ChooseTextures(candidates, facts.fullbright_start);
  result.skipped.insert(result.skipped.end(), chosen.skipped.begin(),
                        chosen.skipped.end());
  result.textures = std::move(chosen.textures);
  result.source = *spelled;
  if (result.textures.empty()) {
    result.none = result.source + " holds no textures to show";
  }
  return result;
}

// `text` without `start` and `end` where it has them, in either letter
// case, "\" read as "/".
std::string Stem(std::string_view text, std::string_view start,
                 std::string_view end) {
  // The slashes are turned first, so that MAPS\E1M3.BSP is seen to start with "maps/". It loses
  // both ends and becomes E1M3, which RequestedMapLump makes into maps/E1M3.bsp: the case of the
  // name itself is kept.
  std::string stem = LumpNameOf(text);
  if (StartsWithIgnoringCase(stem, start)) stem.erase(0, start.size());
  if (EndsWithIgnoringCase(stem, end)) stem.erase(stem.size() - end.size());
  return stem;
}

}  // namespace

std::string RequestedMapLump(const GameFacts& facts, std::string_view text) {
  if (facts.quake2_rules) {
    return std::string(kTexturesFolder) + Stem(text, kTexturesFolder, "/") +
           "/";
  }
  return std::string(kMapsFolder) + Stem(text, kMapsFolder, kMapEnding) +
         std::string(kMapEnding);
}

WorldTextures FindWorldTextures(const std::vector<std::string>& archives,
                                const GameFacts& facts,
                                const std::optional<std::string>& map) {
  WorldTextures result;
  // The lines for unreadable archives go into `result` before it is moved on, so they come ahead
  // of those for maps and textures.
  const std::vector<Archive> directories =
      ReadArchives(archives, result.skipped);
  if (facts.quake2_rules) {
    return FolderTexturesOf(directories, facts, map, std::move(result));
  }
  return MapTexturesOf(directories, facts, map, std::move(result));
}

}  // namespace lumafix
