#include "preview/world_textures.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "driver/companion.h"
#include "driver/dos_name.h"
#include "driver/printable_name.h"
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

// A lump and the archive that holds it.
struct Found {
  std::string path;
  PakEntry entry;
};

// Each archive's directory in turn, in search order, `take` shown every
// entry of it: one directory at a time is held, however many archives
// there are. An archive that cannot be read is skipped with its line.
template <typename Take>
void ForEachEntry(const std::vector<std::string>& paths,
                  std::vector<std::string>& skipped, Take take) {
  for (const std::string& path : paths) {
    std::vector<PakEntry> entries;
    try {
      entries = ReadPakDirectory(path);
    } catch (const Refusal& refusal) {
      skipped.push_back(SkippedLine(refusal.what()));
      continue;
    }
    for (const PakEntry& entry : entries) take(path, entry);
  }
}

// The lumps met, one of each name (either letter case alike), the first
// met of it, in the order they are met: the engines take a name from the
// highest archive that holds it. At most kMaxLumpsLookedAt of them; `more`
// tells that there were others.
class FirstOfEachName {
 public:
  void Add(std::string_view name, const std::string& path,
           const PakEntry& entry) {
    if (lumps_.size() == kMaxLumpsLookedAt) {
      more_ = more_ || !seen_.contains(LowerAscii(name));
      return;
    }
    if (seen_.insert(LowerAscii(name)).second) lumps_.push_back({path, entry});
  }
  const std::vector<Found>& lumps() const { return lumps_; }
  bool more() const { return more_; }

 private:
  std::vector<Found> lumps_;
  std::unordered_set<std::string> seen_;
  bool more_ = false;
};

// --- Quake 1 and Hexen 2: the textures of a map.

bool IsMap(std::string_view name) {
  // The folder and the ending take 9 characters, so a longer name has at least one of its own and
  // "maps/.bsp" is no map. The last test turns down subfolders such as maps/sub/x.bsp.
  return name.size() > kMapsFolder.size() + kMapEnding.size() &&
         StartsWithIgnoringCase(name, kMapsFolder) &&
         EndsWithIgnoringCase(name, kMapEnding) &&
         name.find('/', kMapsFolder.size()) == std::string_view::npos;
}

// The textures of one map, read by seeking; throws Refusal when the map is
// not one.
void ReadMap(const Found& found, int fullbright_start, WorldTextures& result) {
  const std::string& path = found.path;
  const std::string name = PrintableName(found.entry.name);
  const std::string where = name + " in " + path;
  auto lump = std::make_shared<LumpReader>(path, found.entry);
  const ReadBytesAt read = [lump](std::uint64_t at, std::size_t count) {
    return lump->Read(at, count);
  };
  const MapTextures map = ReadMapTextures(lump->length(), read, where);
  for (const std::string& line : map.refused) {
    result.skipped.push_back(SkippedLine(line));
  }
  std::vector<TextureCandidate> candidates;
  for (const MapTexture& texture : map.textures) {
    // A sky is drawn as a sky, not as a wall.
    if (StartsWithIgnoringCase(texture.name, kSky)) continue;
    candidates.push_back({texture.name, [read, texture] {
                            return ReadMapTexturePixels(texture, read,
                                                        kLargeTexture);
                          }});
  }
  ChosenTextures chosen = ChooseTextures(candidates, fullbright_start);
  result.skipped.insert(result.skipped.end(), chosen.skipped.begin(),
                        chosen.skipped.end());
  result.textures = std::move(chosen.textures);
  result.source = name + " from " + path;
  if (result.textures.empty()) {
    result.none = result.source + " holds no textures to show";
  }
}

// The maps tried, in order: the one --map names, as the engines find it;
// without --map, the default ones, then every other in the archives' order
// (at most kMaxLumpsLookedAt of those; `more` tells that there were
// others).
struct MapsToTry {
  std::vector<Found> maps;
  bool more = false;
};

MapsToTry MapsOf(const std::vector<std::string>& archives,
                 const GameFacts& facts,
                 const std::optional<std::string>& requested,
                 std::vector<std::string>& skipped) {
  if (requested) {
    const std::string lump = RequestedMapLump(facts, *requested);
    std::optional<Found> found;
    ForEachEntry(archives, skipped,
                 [&](const std::string& path, const PakEntry& entry) {
                   if (!found && SameNameIgnoringCase(entry.name, lump)) {
                     found = Found{path, entry};
                   }
                 });
    return {found ? std::vector<Found>{*found} : std::vector<Found>{}, false};
  }
  std::optional<Found> defaults[std::size(kDefaultMaps)];
  FirstOfEachName others;
  ForEachEntry(archives, skipped,
               [&](const std::string& path, const PakEntry& entry) {
                 if (!IsMap(entry.name)) return;
                 for (std::size_t i = 0; i < std::size(kDefaultMaps); ++i) {
                   if (!SameNameIgnoringCase(entry.name, kDefaultMaps[i]))
                     continue;
                   if (!defaults[i]) defaults[i] = Found{path, entry};
                   return;
                 }
                 others.Add(entry.name, path, entry);
               });
  MapsToTry result;
  for (const std::optional<Found>& found : defaults) {
    if (found) result.maps.push_back(*found);
  }
  result.maps.insert(result.maps.end(), others.lumps().begin(),
                     others.lumps().end());
  result.more = others.more();
  return result;
}

WorldTextures MapTexturesOf(const std::vector<std::string>& archives,
                            const GameFacts& facts,
                            const std::optional<std::string>& requested,
                            WorldTextures result) {
  const MapsToTry to_try = MapsOf(archives, facts, requested, result.skipped);
  for (const Found& found : to_try.maps) {
    try {
      ReadMap(found, facts.fullbright_start, result);
      return result;
    } catch (const Refusal& refusal) {
      result.skipped.push_back(SkippedLine(refusal.what()));
    }
  }
  const bool tried = !to_try.maps.empty();
  if (requested) {
    result.none =
        RequestedMapLump(facts, *requested) +
        (tried ? " cannot be read" : " is in none of the game's archives");
  } else if (!tried) {
    result.none = "No map (maps/*.bsp) in the game's archives";
  } else {
    result.none = "No map of the game's archives can be read";
    if (to_try.more) {
      result.none +=
          " (the first " + std::to_string(to_try.maps.size()) + " tried)";
    }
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

bool NamesSky(std::string_view name) {
  // Here "sky" counts anywhere in the name, so BLUESKY is left out too, while for a map's texture
  // it counts only at the start.
  return LowerAscii(name).find(kSky) != std::string::npos;
}

// The textures of the folder --map names; without it, of the default
// folder where an archive holds it, else of the first folder in the
// archives' order. `folder` is the folder as the archives spell it, or
// nothing when no archive holds it.
struct FolderTextures {
  std::optional<std::string> folder;
  FirstOfEachName textures;
};

FolderTextures FolderOf(const std::vector<std::string>& archives,
                        const GameFacts& facts,
                        const std::optional<std::string>& requested,
                        std::vector<std::string>& skipped) {
  const std::string wanted =
      requested ? RequestedMapLump(facts, *requested) : kDefaultTextureFolder;
  FolderTextures named;  // of `wanted`
  FolderTextures first;  // of the first folder met, without --map
  ForEachEntry(archives, skipped,
               [&](const std::string& path, const PakEntry& entry) {
                 const auto of = TextureFolderOf(entry.name);
                 if (!of) return;
                 const std::string name = TextureNameOf(entry.name);
                 if (SameNameIgnoringCase(*of, wanted)) {
                   if (!named.folder) named.folder = std::string(*of);
                   named.textures.Add(name, path, entry);
                 }
                 if (requested) return;
                 if (!first.folder) first.folder = std::string(*of);
                 if (SameNameIgnoringCase(*of, *first.folder)) {
                   first.textures.Add(name, path, entry);
                 }
               });
  return requested || named.folder ? std::move(named) : std::move(first);
}

WorldTextures FolderTexturesOf(const std::vector<std::string>& archives,
                               const GameFacts& facts,
                               const std::optional<std::string>& requested,
                               WorldTextures result) {
  const FolderTextures found =
      FolderOf(archives, facts, requested, result.skipped);
  if (!found.folder) {
    result.none = requested ? RequestedMapLump(facts, *requested) +
                                  " is in none of the game's archives"
                            : "No textures (textures/*/*.wal) in the game's "
                              "archives";
    return result;
  }
  std::vector<TextureCandidate> candidates;
  for (const Found& lump : found.textures.lumps()) {
    const std::string name = TextureNameOf(lump.entry.name);
    if (NamesSky(name)) continue;
    candidates.push_back({name, [lump, where = PrintableName(lump.entry.name) +
                                               " in " + lump.path] {
                            return ReadPictureLump(lump.path, lump.entry,
                                                   PictureKind::kWal,
                                                   kLargeTexture, where);
                          }});
  }
  ChosenTextures chosen = ChooseTextures(candidates, facts.fullbright_start);
  result.skipped.insert(result.skipped.end(), chosen.skipped.begin(),
                        chosen.skipped.end());
  result.textures = std::move(chosen.textures);
  result.source = PrintableName(*found.folder);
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
  if (facts.quake2_rules) return FolderTexturesOf(archives, facts, map, {});
  return MapTexturesOf(archives, facts, map, {});
}

}  // namespace lumafix
