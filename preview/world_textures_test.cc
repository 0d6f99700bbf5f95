/*
 * Builds small archives in a temporary folder, has the game's wall textures looked up in them, and
 * checks which textures come back, from where, and with what lines about things left out. MapOf
 * and Wal make the content, WriteArchives stores it as pak0.pak and pak1.pak, and Find passes on
 * the archives that exist, highest first. A TempDir must be alive before archives are written,
 * since the paths are relative. Expected sources such as "maps/start.bsp from pak0.pak" rest on
 * those short paths. The last two tests run the whole preview and check its exit code and output.
 */
#include "preview/world_textures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/directory.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/pak_archive.h"
#include "preview/bsp_textures.h"
#include "preview/game_archives.h"
#include "preview/picture.h"
#include "preview/preview.h"
#include "tests/test_helpers.h"

namespace lumafix {
namespace {

// t0, t1, ...
std::string NameOf(int i) {
  // The string is built from a count and a character and then appended to, so NameOf(12) gives
  // "t12".
  return std::string(1, 't').append(std::to_string(i));
}

using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;
using Lumps = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Highest archive first, the order FindWorldTextures expects: the first archive met with a name
// wins, so swapping these two would turn round every test about hiding.
const std::vector<std::string> kArchives = {"pak1.pak", "pak0.pak"};

// A texture of `width` x `height` in the one index `index`.
Picture Plain(int width, int height, std::uint8_t index) {
  // The width is widened before the multiplication, so that the product is computed as std::size_t
  // and not as int.
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.indices.assign(static_cast<std::size_t>(width) * height, index);
  return picture;
}

// A map holding one 16x16 texture of each name, in the index 7.
std::string MapOf(const Names& names) {
  // The textures keep the order of `names`, which the tests rely on when they compare lists. Index
  // 7 lies below the fullbright start of each game used here (208, 224 and 240), so no texture of
  // such a map can displace another for being fullbright.
  std::vector<std::pair<std::string, Picture>> textures;
  for (const std::string& name : names) {
    textures.push_back({name, Plain(16, 16, 7)});
  }
  return BuildMap(textures);
}

// The archives pak0.pak and, when it has lumps, pak1.pak.
void WriteArchives(const Lumps& pak0, const Lumps& pak1 = {}) {
  // An empty `pak1` writes no file at all, so Find then searches pak0.pak alone. A pak1.pak
  // written earlier in the same folder is not removed; tests that need a fresh pair open a new
  // TempDir.
  WriteFile("pak0.pak", BuildPak(pak0));
  if (!pak1.empty()) WriteFile("pak1.pak", BuildPak(pak1));
}

// Searches the archives present in the current folder. Leaving `map` out stands for a preview run
// without --map. An archive that does not exist is dropped here, because otherwise it could show
// up as a skipped line and upset the tests that expect none.
WorldTextures Find(const GameFacts& facts,
                   const std::optional<std::string>& map = std::nullopt) {
  std::vector<std::string> archives;
  for (const std::string& path : kArchives) {
    if (std::filesystem::exists(path)) archives.push_back(path);
  }
  return FindWorldTextures(archives, facts, map);
}

// Keeps the order of the result, so comparing with a Names list checks the order as well as the
// choice.
Names NamesOf(const WorldTextures& found) {
  Names names;
  for (const WorldTexture& texture : found.textures) {
    names.push_back(texture.name);
  }
  return names;
}

// The order of kDefaultMaps decides before the order of the archives: maps/start.bsp wins though
// maps/e1m1.bsp stands before it, and maps/e1m1.bsp in pak0.pak wins over maps/zz.bsp in the
// higher pak1.pak. Among maps that are not defaults, the archives' order decides, so zz of
// pak1.pak comes before aa of pak0.pak. The last case holds three names that do not count as maps:
// one in a subfolder, one with another ending and one outside maps/.
TEST(WorldTexturesTest, TheDefaultMap) {
  const struct Case {
    Names pak0, pak1;
    std::string source;  // empty: none
  } cases[] = {
      {{"maps/e1m1.bsp", "maps/start.bsp"}, {}, "maps/start.bsp from pak0.pak"},
      {{"maps/e1m2.bsp", "maps/e1m1.bsp"}, {}, "maps/e1m1.bsp from pak0.pak"},
      {{"maps/demo2.bsp", "maps/demo1.bsp"},
       {},
       "maps/demo1.bsp from pak0.pak"},
      {{"maps/e1m1.bsp", "maps/demo1.bsp"}, {}, "maps/e1m1.bsp from pak0.pak"},
      {{"maps/b.bsp", "maps/a.bsp"}, {}, "maps/b.bsp from pak0.pak"},
      {{"maps/aa.bsp"}, {"maps/zz.bsp"}, "maps/zz.bsp from pak1.pak"},
      {{"maps/e1m1.bsp"}, {"maps/zz.bsp"}, "maps/e1m1.bsp from pak0.pak"},
      {{"MAPS/START.BSP"}, {}, "MAPS/START.BSP from pak0.pak"},
      {{"maps/sub/x.bsp", "maps/readme.txt", "start.bsp"}, {}, ""},
  };
  // Both games share one list of default maps, so the same cases must give the same answers for
  // each.
  for (const GameFacts* facts : {&kQuake1Facts, &kHexen2Facts}) {
    for (const Case& c : cases) {
      TempDir dir;
      Lumps pak0, pak1;
      for (const std::string& name : c.pak0)
        pak0.push_back({name, MapOf({name})});
      for (const std::string& name : c.pak1)
        pak1.push_back({name, MapOf({name})});
      WriteArchives(pak0, pak1);
      const WorldTextures found = Find(*facts);
      EXPECT_EQ(found.source, c.source) << facts->name << " " << c.pak0[0];
      EXPECT_TRUE(found.skipped.empty()) << c.pak0[0];
      // An empty source in the case means that no map is found, and then `none` must say why. In
      // the other cases `none` stays empty, as there is something to show.
      if (c.source.empty()) {
        EXPECT_EQ(found.none, "No map (maps/*.bsp) in the game's archives");
        EXPECT_TRUE(found.textures.empty());
      } else {
        // Each map's one texture is named after it.
        EXPECT_EQ(NamesOf(found),
                  Names{c.source.substr(0, c.source.find(" from"))});
        EXPECT_EQ(found.none, "");
      }
    }
  }
}

// The prefix and ending are removed in either letter case and put back in lower case, while the
// part between keeps its spelling. "MAPS\E1M3.BSP" becomes "MAPS/E1M3.BSP", then "E1M3", then
// "maps/E1M3.bsp". For Quake 2, "TEXTURES\E1U2\" becomes "E1U2" and then "textures/E1U2/".
TEST(WorldTexturesTest, TheMapNamed) {
  const struct Case {
    const GameFacts& facts;
    const char* text;
    const char* lump;
  } cases[] = {
      {kQuake1Facts, "e1m3", "maps/e1m3.bsp"},
      {kQuake1Facts, "maps/e1m3.bsp", "maps/e1m3.bsp"},
      {kQuake1Facts, "MAPS\\E1M3.BSP", "maps/E1M3.bsp"},
      {kQuake1Facts, "e1m3.BSP", "maps/e1m3.bsp"},
      {kHexen2Facts, "maps/demo2", "maps/demo2.bsp"},
      {kQuake2Facts, "e1u2", "textures/e1u2/"},
      {kQuake2Facts, "textures/e1u2/", "textures/e1u2/"},
      {kQuake2Facts, "TEXTURES\\E1U2\\", "textures/E1U2/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestedMapLump(c.facts, c.text), c.lump) << c.text;
  }

  // The start map is there as a decoy: if the name given were ignored, the default map would be
  // taken and the texture would be "start" instead of "third".
  TempDir dir;
  WriteArchives({{"maps/start.bsp", MapOf({"start"})},
                 {"maps/e1m3.bsp", MapOf({"third"})}});
  for (const char* text :
       {"e1m3", "maps/e1m3.bsp", "MAPS\\E1M3.BSP", "E1M3", "e1m3.BSP"}) {
    const WorldTextures found = Find(kQuake1Facts, text);
    EXPECT_EQ(found.source, "maps/e1m3.bsp from pak0.pak") << text;
    EXPECT_EQ(NamesOf(found), Names{"third"}) << text;
  }
  // A named map that no archive holds does not fall back to the start map, although it is present.
  // The source stays empty, and `none` gives the full lump name made from "e1m9".
  const WorldTextures missing = Find(kQuake1Facts, "e1m9");
  EXPECT_EQ(missing.source, "");
  EXPECT_EQ(missing.none, "maps/e1m9.bsp is in none of the game's archives");
  EXPECT_TRUE(missing.textures.empty());
}

// The map --map names is taken from the highest archive that holds it, as
// the engine takes it, in whatever letter case.
TEST(WorldTexturesTest, TheMapNamedComesFromTheHighestArchive) {
  // The lump sought is "maps/e1m3.bsp", and the comparison ignores letter case, so MAPS/E1M3.BSP
  // of pak1.pak is met first and kept. The source shows the name as the archive spells it, not as
  // it was asked for.
  TempDir dir;
  WriteArchives({{"maps/e1m3.bsp", MapOf({"old"})}},
                {{"MAPS/E1M3.BSP", MapOf({"new"})}});
  const WorldTextures found = Find(kQuake1Facts, "e1m3");
  EXPECT_EQ(found.source, "MAPS/E1M3.BSP from pak1.pak");
  EXPECT_EQ(NamesOf(found), Names{"new"});
}

// A .wal texture of 16x16 in the index `index`.
std::string Wal(std::uint8_t index) {
  // The name stored inside the .wal is always "w". The tests expect names such as "wall", which
  // come from the lump's path, so the stored name must not matter.
  return WalBytes("w", Plain(16, 16, index));
}

// Without --map, textures/e1u1/ wins wherever it stands, in either letter case; else the first
// folder met is taken, which for e2u1 in pak0.pak and e3u1 in pak1.pak is e3u1. A folder that is
// named but not held gives no other folder in its place. The last case lists lumps that belong to
// no texture folder: one folder too deep, directly in textures/, with an empty name before .wal,
// and outside textures/.
TEST(WorldTexturesTest, TheQuake2Folder) {
  const struct Case {
    Names pak0, pak1;
    const char* map;
    std::string source;
    std::string none;
  } cases[] = {
      {{"textures/e2u1/a.wal", "textures/e1u1/b.wal"},
       {},
       nullptr,
       "textures/e1u1/",
       ""},
      {{"textures/e2u1/a.wal", "textures/e3u1/b.wal"},
       {},
       nullptr,
       "textures/e2u1/",
       ""},
      {{"textures/e2u1/a.wal"},
       {"textures/e3u1/c.wal"},
       nullptr,
       "textures/e3u1/",
       ""},
      {{"TEXTURES/E1U1/B.WAL", "textures/e2u1/a.wal"},
       {},
       nullptr,
       "TEXTURES/E1U1/",
       ""},
      {{"textures/e1u1/a.wal", "textures/e1u2/b.wal"},
       {},
       "e1u2",
       "textures/e1u2/",
       ""},
      {{"textures/e1u1/a.wal", "textures/e1u2/b.wal"},
       {},
       "TEXTURES\\E1U2",
       "textures/e1u2/",
       ""},
      {{"textures/e1u1/a.wal"},
       {},
       "e1u9",
       "",
       "textures/e1u9/ is in none of the game's archives"},
      {{"textures/a/b/c.wal", "textures/d.wal", "textures/e1u1/.wal",
        "pics/x.wal"},
       {},
       nullptr,
       "",
       "No textures (textures/*/*.wal) in the game's archives"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Lumps pak0, pak1;
    for (const std::string& name : c.pak0) pak0.push_back({name, Wal(3)});
    for (const std::string& name : c.pak1) pak1.push_back({name, Wal(3)});
    WriteArchives(pak0, pak1);
    // A null `map` has to become an empty optional before the call, since a std::string may not be
    // made from a null pointer.
    const WorldTextures found = Find(
        kQuake2Facts, c.map ? std::optional<std::string>(c.map) : std::nullopt);
    EXPECT_EQ(found.source, c.source) << c.pak0[0];
    EXPECT_EQ(found.none, c.none) << c.pak0[0];
    // In each case that finds a folder, that folder holds exactly one texture, so a count of 1
    // also shows that nothing of the other folders was mixed in.
    EXPECT_EQ(found.textures.size(), c.source.empty() ? 0u : 1u) << c.pak0[0];
    EXPECT_TRUE(found.skipped.empty()) << c.pak0[0];
  }
}

// The engines take a name from the highest archive that holds it.
TEST(WorldTexturesTest, AHigherArchiveHidesTheSameName) {
  {
    // The inner scope ends this TempDir before the next one is made, so that the archives of the
    // first half cannot be found by the second.
    TempDir dir;
    WriteArchives({{"maps/start.bsp", MapOf({"old"})}},
                  {{"MAPS/start.bsp", MapOf({"new"})}});
    const WorldTextures found = Find(kQuake1Facts);
    EXPECT_EQ(found.source, "MAPS/start.bsp from pak1.pak");
    EXPECT_EQ(NamesOf(found), Names{"new"});
  }
  TempDir dir;
  // Hiding works for each texture, not for the whole folder: WALL of pak1.pak is met first and
  // hides wall of pak0.pak, while floor, which pak1.pak lacks, is still added from below. The
  // order is the order of meeting, hence WALL before floor.
  WriteArchives(
      {{"textures/e1u1/wall.wal", Wal(1)}, {"textures/e1u1/floor.wal", Wal(1)}},
      {{"textures/e1u1/WALL.wal", Wal(2)}});
  const WorldTextures found = Find(kQuake2Facts);
  EXPECT_EQ(NamesOf(found), (Names{"WALL", "floor"}));
  // The pictures were written in different indices for each archive, so 2 proves that the pixels,
  // and not just the name, come from pak1.pak, and 1 that floor comes from pak0.pak.
  EXPECT_EQ(found.textures[0].picture.indices[0], 2);
  EXPECT_EQ(found.textures[1].picture.indices[0], 1);
}

// lumafix's own patch archive is left out of the search: here told by its
// length alone, so that it may hold a map.
TEST(WorldTexturesTest, TheOwnArchiveIsNeverSearched) {
  // Both archives hold a readable start map, and pak1.pak would win if it were searched, so the
  // texture name "game" shows that it was left out.
  TempDir dir;
  WriteArchives({{"maps/start.bsp", MapOf({"game"})}},
                {{"maps/start.bsp", MapOf({"own"})}});
  GameProfile profile;
  // The length is taken from the file just written, so pak1.pak matches the profile whatever size
  // BuildPak gives it. This must come after WriteArchives.
  profile.template_size =
      static_cast<Position>(std::filesystem::file_size("pak1.pak"));
  profile.palette_lump = "gfx/palette.lmp";
  const OwnArchiveTest own(profile, OwnArchiveTest::By::kLengthAlone);
  // Find is not used here, because it passes on each archive that exists; the list has to come
  // from the function that leaves lumafix's own archive out.
  const std::vector<std::string> archives =
      GameArchivesInSearchOrder(Directory::Read(), own);
  const WorldTextures found =
      FindWorldTextures(archives, kQuake1Facts, std::nullopt);
  EXPECT_EQ(archives, Names{"pak0.pak"});
  EXPECT_EQ(found.source, "maps/start.bsp from pak0.pak");
  EXPECT_EQ(NamesOf(found), Names{"game"});
}

TEST(WorldTexturesTest, SkiesAreNeverShown) {
  {
    // For a map, a texture is a sky when its name starts with "sky" in either letter case. So
    // "sky4" and "SKYBOX" go, while "asky" has it elsewhere and "skim" merely begins alike, and
    // both stay.
    TempDir dir;
    WriteArchives({{"maps/start.bsp",
                    MapOf({"sky4", "SKYBOX", "brick", "asky", "skim"})}});
    EXPECT_EQ(NamesOf(Find(kQuake1Facts)), (Names{"brick", "asky", "skim"}));
  }
  {
    // The map itself can be read, so the search ends with it and the source is set, even though no
    // texture is left to show. `none` then says so.
    TempDir dir;
    WriteArchives({{"maps/start.bsp", MapOf({"sky4", "sky1"})}});
    const WorldTextures found = Find(kQuake1Facts);
    EXPECT_TRUE(found.textures.empty());
    EXPECT_EQ(found.none,
              "maps/start.bsp from pak0.pak holds no textures to show");
  }
  // For Quake 2, "sky" counts anywhere in the name, which is why BLUESKY is left out here while
  // "asky" of a map was kept above.
  TempDir dir;
  WriteArchives({{"textures/e1u1/sky1.wal", Wal(1)},
                 {"textures/e1u1/BLUESKY.wal", Wal(1)},
                 {"textures/e1u1/wall.wal", Wal(1)}});
  EXPECT_EQ(NamesOf(Find(kQuake2Facts)), Names{"wall"});
}

TEST(WorldTexturesTest, AFullbrightOneIsKept) {
  // Twenty textures, t2 alone with an index at or above 224 (and below 240):
  // spread over the map, t1 would be shown where t2 is.
  std::vector<std::pair<std::string, Picture>> textures;
  // The same pictures are stored once as a map and once as .wal lumps, in the same order, so one
  // expected list serves both ways of finding them.
  Lumps wals;
  for (int i = 0; i < 20; ++i) {
    Picture picture = Plain(16, 16, 7);
    // A single pixel of the 256 is enough to make the texture count as fullbright.
    if (i == 2) picture.indices[5] = 230;
    const std::string name = NameOf(i);
    textures.push_back({name, picture});
    wals.push_back({"textures/e1u1/" + name + ".wal", WalBytes(name, picture)});
  }
  // Twelve places over twenty textures: place i takes i * 19 / 11 rounded down, giving 0, 1, 3, 5,
  // 6, 8, 10, 12, 13, 15, 17, 19. Here t2 stands in for t1, one of its two nearest neighbours; t3
  // is as near but keeps its place.
  const Names with_t2 = {"t0",  "t2",  "t3",  "t5",  "t6",  "t8",
                         "t10", "t12", "t13", "t15", "t17", "t19"};
  Names with_t1 = with_t2;
  with_t1[1] = "t1";
  TempDir dir;
  WriteArchives({{"maps/start.bsp", BuildMap(textures)}});
  EXPECT_EQ(NamesOf(Find(kQuake1Facts)), with_t2);
  EXPECT_EQ(NamesOf(Find(kHexen2Facts)), with_t1);  // 240 and above
  // This replaces pak0.pak in the same folder. The map is gone from then on, so the Quake 1 and
  // Hexen 2 checks must stand before it.
  WriteArchives(wals);
  EXPECT_EQ(NamesOf(Find(kQuake2Facts)), with_t2);  // 208 and above
}

TEST(WorldTexturesTest, WhatCannotBeReadIsSkippedWithItsLine) {
  // A map begins with its version as a little-endian 32-bit number, so changing the first byte
  // from 29 to 30 is enough to make it another version.
  std::string version30 = MapOf({"a"});
  version30[0] = 30;
  std::vector<std::pair<std::string, Picture>> textures = {
      {"good", Plain(4, 4, 1)}, {"big", Plain(4, 4, 1)}};
  // The header of a version 29 map is 124 bytes: the version and 15 entries of 8 bytes. This
  // counts on BuildMap placing the textures right after it, as a count followed by their offsets.
  // The second offset is therefore at 124 + 8, and it is measured from the start of the texture
  // lump, hence the 124 added to it.
  std::string refused = BuildMap(textures);
  // The second texture's width, 4097.
  const std::size_t second = 124 + ReadU32(refused, 124 + 8);
  // The width follows the 16 bytes of the texture's name. 4097 is one more than the largest side
  // accepted, so this checks the limit at its edge, while "good" in the same map must still be
  // shown.
  refused.replace(second + 16, 4, U32Bytes(4097));
  std::string truncated = Wal(1);
  // The header stays whole and 3 of the 256 pixel bytes remain, so the refusal concerns the
  // picture and names both numbers.
  truncated.resize(kWalHeaderBytes + 3);
  std::string huge = Wal(1);
  // The width of a .wal stands after its 32-byte name.
  huge.replace(32, 4, U32Bytes(5000));
  // Each case pairs what is shown with the exact lines about what was left out. `pak1` is raw
  // bytes rather than lumps, so that it can be something that is no archive. The first two cases
  // hold the same maps: without --map the unreadable start map gives way to maps/e1m1.bsp, but
  // when it is named nothing takes its place and `none` says that it cannot be read.
  const struct Case {
    const char* what;
    const GameFacts& facts;
    Lumps pak0;
    std::string pak1;  // written as it stands when not empty
    const char* map;
    std::string source;
    Names skipped;
    std::string none;
  } cases[] = {
      {"a default map of another version",
       kQuake1Facts,
       {{"maps/start.bsp", version30}, {"maps/e1m1.bsp", MapOf({"a"})}},
       "",
       nullptr,
       "maps/e1m1.bsp from pak0.pak",
       {"maps/start.bsp in pak0.pak: not a version 29 map (version 30); "
        "skipped"},
       ""},
      {"the map named, of another version",
       kQuake1Facts,
       {{"maps/start.bsp", version30}, {"maps/e1m1.bsp", MapOf({"a"})}},
       "",
       "start",
       "",
       {"maps/start.bsp in pak0.pak: not a version 29 map (version 30); "
        "skipped"},
       "maps/start.bsp cannot be read"},
      {"no map that can be read",
       kHexen2Facts,
       {{"maps/demo1.bsp", version30}, {"maps/x.bsp", "short"}},
       "",
       nullptr,
       "",
       {"maps/demo1.bsp in pak0.pak: not a version 29 map (version 30); "
        "skipped",
        "maps/x.bsp in pak0.pak: not a map (5 bytes, shorter than a map's "
        "header); skipped"},
       "No map of the game's archives can be read"},
      {"a texture beyond the cap",
       kQuake1Facts,
       {{"maps/start.bsp", refused}},
       "",
       nullptr,
       "maps/start.bsp from pak0.pak",
       {"maps/start.bsp in pak0.pak: texture 1 (big): 4097x4, outside 1x1 to "
        "4096x4096; skipped"},
       ""},
      {"an archive that is not one",
       kQuake1Facts,
       {{"maps/start.bsp", MapOf({"a"})}},
       "junk",
       nullptr,
       "maps/start.bsp from pak0.pak",
       {"pak1.pak: not a game archive (too short); skipped"},
       ""},
      {"a truncated and a huge .wal",
       kQuake2Facts,
       {{"textures/e1u1/bad.wal", truncated},
        {"textures/e1u1/huge.wal", huge},
        {"textures/e1u1/good.wal", Wal(1)}},
       "",
       nullptr,
       "textures/e1u1/",
       {"textures/e1u1/bad.wal in pak0.pak: truncated (16x16 needs 256 bytes "
        "of picture, 3 are there); skipped",
        "textures/e1u1/huge.wal in pak0.pak: not a .wal texture; skipped"},
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteArchives(c.pak0);
    // Written directly and not through WriteArchives, which would wrap the bytes in a valid
    // archive.
    if (!c.pak1.empty()) WriteFile("pak1.pak", c.pak1);
    const WorldTextures found =
        Find(c.facts, c.map ? std::optional<std::string>(c.map) : std::nullopt);
    // The lines are compared as a whole list, so an extra line, a missing one or another order
    // fails the case too.
    EXPECT_EQ(found.source, c.source) << c.what;
    EXPECT_EQ(found.skipped, c.skipped) << c.what;
    EXPECT_EQ(found.none, c.none) << c.what;
    EXPECT_EQ(found.textures.empty(), c.source.empty()) << c.what;
  }
}

// Without --map, every map the archives hold is tried in turn, each from
// the highest archive that holds it, up to kMaxLumpsLookedAt of them
// beyond the default ones: none of these can be read ("junk" is no map),
// but the one at `good`, when it is in reach.
TEST(WorldTexturesTest, TheMapsTriedWithoutMapAreBounded) {
  // The bound covers the maps beyond the default ones, so up to 1 + 4096 = 4097 are tried here.
  // With exactly 4096 others nothing is left over, and the message has no count. One more adds
  // "(the first 4097 tried)". A good map at 4095 is the last in reach, after the start map and m0
  // to m4094 have failed, which makes 4096 lines; one at 4096 is not tried.
  constexpr int kMost = static_cast<int>(kMaxLumpsLookedAt);
  const struct Case {
    int maps;
    int good;  // -1: none
    std::string source;
    std::string none;
    std::size_t skipped;
  } cases[] = {
      {kMost, -1, "", "No map of the game's archives can be read", 4097},
      {kMost + 1, -1, "",
       "No map of the game's archives can be read (the first 4097 tried)",
       4097},
      {kMost + 1, kMost - 1, "maps/m4095.bsp from pak0.pak", "", 4096},
      {kMost + 1, kMost, "",
       "No map of the game's archives can be read (the first 4097 tried)",
       4097},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The start map, in both archives: the higher one's is tried, once.
    Lumps pak0 = {{"maps/start.bsp", MapOf({"start"})}};
    for (int i = 0; i < c.maps; ++i) {
      const std::string name = "maps/m" + std::to_string(i) + ".bsp";
      pak0.push_back({name, i == c.good ? MapOf({"good"}) : "junk"});
    }
    WriteArchives(pak0, {{"maps/START.BSP", "junk"}});
    const WorldTextures found = Find(kQuake1Facts);
    EXPECT_EQ(found.source, c.source) << c.maps << " " << c.good;
    EXPECT_EQ(found.none, c.none) << c.maps << " " << c.good;
    // ASSERT ends the test here on a wrong count, because the checks below index into the list.
    ASSERT_EQ(found.skipped.size(), c.skipped) << c.maps << " " << c.good;
    // The first two lines show the order of the tries: the default map first, although the archive
    // order alone does not ask for it, then the others from m0 on.
    EXPECT_EQ(found.skipped[0],
              "maps/START.BSP in pak1.pak: not a map (4 bytes, shorter than a "
              "map's header); skipped");
    EXPECT_EQ(found.skipped[1],
              "maps/m0.bsp in pak0.pak: not a map (4 bytes, shorter than a "
              "map's header); skipped");
  }
}

// A Quake 2 folder's textures are looked at up to kMaxLumpsLookedAt of them:
// spread over those, the last shown is the last looked at.
TEST(WorldTexturesTest, TheTexturesOfAFolderLookedAtAreBounded) {
  // With 4096 textures all are looked at, and with 4097 the last, t4096, is left alone. The spread
  // includes both its ends, so t4095 is the last shown in both runs; were the bound missing, the
  // second run would end with t4096.
  constexpr int kMost = static_cast<int>(kMaxLumpsLookedAt);
  for (const int count : {kMost, kMost + 1}) {
    TempDir dir;
    Lumps wals;
    for (int i = 0; i < count; ++i) {
      wals.push_back({"textures/e1u1/" + NameOf(i) + ".wal", Wal(1)});
    }
    WriteArchives(wals);
    const WorldTextures found = Find(kQuake2Facts);
    ASSERT_EQ(found.textures.size(), kMaxShownTextures) << count;
    EXPECT_EQ(found.textures.front().name, "t0") << count;
    EXPECT_EQ(found.textures.back().name, "t4095") << count;
  }
}

// A texture larger than kLargeTexture is kept as the texture block draws
// it: one pixel of each 8 by 8 block of a 1024x300 one, its top left.
TEST(WorldTexturesTest, ALargeTextureIsKeptAtTheSizeItIsDrawn) {
  // The 1024 side is brought down to 128, a step of 8, and the same step applies to the height.
  // Rows 0, 8, ... 296 make 38, since the last block of 300 rows is only partly filled and still
  // gives a row. The loops below build the expected pixels independently of the code under test.
  const Picture large = lumafix::testing::PatternPicture(1024, 300);
  std::vector<std::uint8_t> kept;
  for (int y = 0; y < 300; y += 8) {
    for (int x = 0; x < 1024; x += 8) {
      kept.push_back(large.indices[static_cast<std::size_t>(y) * 1024 +
                                   static_cast<std::size_t>(x)]);
    }
  }
  for (const GameFacts* facts : {&kQuake1Facts, &kQuake2Facts}) {
    TempDir dir;
    // One archive serves both games: Quake 1 looks at the maps and passes over textures/, Quake 2
    // the other way round. The two formats must give the same reduced picture.
    WriteArchives({{"maps/start.bsp", BuildMap({{"large", large}})},
                   {"textures/e1u1/large.wal", WalBytes("large", large)}});
    const WorldTextures found = Find(*facts);
    ASSERT_EQ(NamesOf(found), Names{"large"}) << facts->name;
    EXPECT_EQ(found.textures[0].picture.width, 128) << facts->name;
    EXPECT_EQ(found.textures[0].picture.height, 38) << facts->name;
    EXPECT_EQ(found.textures[0].picture.indices, kept) << facts->name;
  }
}

// A map of 500 MB is read by seeking: the archive holding it is mostly a
// hole, and only the map's first bytes are there.
TEST(WorldTexturesTest, AHugeMapIsReadWhereItIsNeeded) {
  TempDir dir;
  // The directory gives the map a length of 500,000,000 bytes, while its real content is the small
  // map made by MapOf.
  lumafix::testing::WriteSparseArchive("pak0.pak", "maps/start.bsp",
                                       500'000'000, MapOf({"brick"}));
  const WorldTextures found = Find(kQuake1Facts);
  EXPECT_EQ(found.source, "maps/start.bsp from pak0.pak");
  EXPECT_EQ(NamesOf(found), Names{"brick"});
  // Comparing the pixels checks that the reads reached the right places in the map, beyond its
  // directory of names.
  EXPECT_EQ(found.textures[0].picture.indices, Plain(16, 16, 7).indices);
}

// The preview takes --map and names on standard error what it skips, and
// goes on.
TEST(WorldTexturesTest, ThePreviewNamesWhatItSkips) {
  TempDir dir;
  WriteFile("LUMAFIX.DAT", lumafix::testing::SyntheticDataFile(
                               lumafix::testing::Quake1Presets()));
  std::string version30 = MapOf({"a"});
  version30[0] = 30;
  // The conback lump is a picture of 1x1: two 32-bit sizes and one pixel of index 5. The named map
  // is the unreadable one, so that the preview has something to skip.
  WriteArchives({{"gfx/conback.lmp", U32Bytes(1) + U32Bytes(1) + "\x05"},
                 {"maps/e1m3.bsp", version30}});
  const auto run = [](const std::vector<std::string>& arguments) {
    return lumafix::testing::RunInProcess(preview::RunPreview, arguments);
  };
  const auto named = run({"--map", "e1m3"});
  // A map that cannot be read is no failure of the preview: the exit code stays 0 and the picture
  // is still written. Standard error is compared whole, so nothing else may be reported.
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(named.err,
            "lumafix-preview: maps/e1m3.bsp in pak0.pak: not a version 29 map "
            "(version 30); skipped\n");
  EXPECT_TRUE(lumafix::testing::FileExists("lumafix-preview.png"));
  // Wrong arguments, unlike an unreadable map, end the run with exit code 2. The checks compare
  // the first line alone, so whatever follows it is left open.
  const auto twice = run({"--map", "e1m3", "--map", "e1m1"});
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_EQ(twice.err.substr(0, twice.err.find('\n')),
            "lumafix-preview: --map given twice");
  const auto alone = run({"--map"});
  EXPECT_EQ(alone.exit_code, 2);
  EXPECT_EQ(alone.err.substr(0, alone.err.find('\n')),
            "lumafix-preview: --map needs a value");
}

// A thousand maps that cannot be read take four lines on standard error:
// the first three, and how many more.
TEST(WorldTexturesTest, ThePreviewNamesAFewOfWhatItSkipsAndCountsTheRest) {
  TempDir dir;
  WriteFile("LUMAFIX.DAT", lumafix::testing::SyntheticDataFile(
                               lumafix::testing::Quake1Presets()));
  Lumps pak0 = {{"gfx/conback.lmp", U32Bytes(1) + U32Bytes(1) + "\x05"}};
  for (int i = 0; i < 1000; ++i) {
    pak0.push_back({"maps/m" + std::to_string(i) + ".bsp", "junk"});
  }
  WriteArchives(pak0);
  // The counts go downwards because resize then just cuts maps off the end; growing the list would
  // add lumps with empty names. The 1 is the conback lump, which stays first. 4 and 3 lie on
  // either side of the point where the counting line appears.
  for (const int skipped : {1000, 4, 3}) {
    pak0.resize(1 + static_cast<std::size_t>(skipped));
    WriteArchives(pak0);
    const auto run =
        lumafix::testing::RunInProcess(preview::RunPreview, {"-o", "x.png"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      expected += "lumafix-preview: maps/m" + std::to_string(i) +
                  ".bsp in pak0.pak: not a map (4 bytes, shorter than a map's "
                  "header); skipped\n";
    }
    // With 4 skipped the last line reads "and 1 more skipped"; with 3 each has its own line and
    // there is no count.
    if (skipped > 3) {
      expected += "lumafix-preview: and " + std::to_string(skipped - 3) +
                  " more skipped\n";
    }
    EXPECT_EQ(run.err, expected) << skipped;
    // The reason why no texture is shown goes to standard output, apart from the skipped lines. It
    // carries no "(the first ... tried)", as even 1000 maps are below the bound and all were
    // tried.
    EXPECT_NE(run.out.find("Textures: No map of the game's archives can be "
                           "read\n"),
              std::string::npos)
        << run.out;
  }
}

}  // namespace
}  // namespace lumafix
