#include "mkdat/mkdat.h"

#include <optional>
#include <ostream>
#include <span>
#include <utility>

#include "datafile/data_file.h"
#include "driver/companion.h"
#include "driver/directory.h"
#include "driver/directory_lock.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/word_list.h"
#include "mkdat/data_file_builder.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "settings/game.h"
#include "settings/settings.h"

namespace lumafix::mkdat {

namespace {

constexpr char kUsage[] =
    "usage: lumafix-mkdat [--quake DIR|PAK] [--quake2 DIR|PAK] [--hexen2 "
    "DIR|PAK] "
    "[-o FILE]\n"
    "Builds LUMAFIX.DAT from your own games' stock palettes.\n"
    "  --quake DIR|PAK    Quake 1: its data directory (ID1) or its PAK0.PAK\n"
    "  --quake2 DIR|PAK   Quake 2: its data directory (BASEQ2) or its "
    "PAK0.PAK\n"
    "  --hexen2 DIR|PAK   Hexen 2: its data directory (DATA1) or its PAK0.PAK\n"
    "  -o FILE            the data file to write (default LUMAFIX.DAT); an\n"
    "                     existing one keeps the other games and its settings\n"
    "Without a game option, the current directory is used when it is named\n"
    "ID1, BASEQ2 or DATA1.\n";

// What the command line asks for.
struct Request {
  // The game options with their DIR|PAK, in the order given.
  std::vector<std::pair<std::string, std::string>> sources;
  std::optional<std::string> output;
};

// The game an option names; UsageError for anything else.
Game GameOfOption(const std::string& option) {
  for (const Game game : kKnownGames) {
    if (option == FactsOf(game).mkdat_option) return game;
  }
  throw UsageError("unknown argument " + option);
}

// The game option for the current directory: ID1, BASEQ2 or DATA1.
const char* OptionForCurrentDirectory() {
  const std::string here = UpperAscii(CurrentDirectoryName());
  for (const Game game : kKnownGames) {
    if (here == FactsOf(game).data_directory) return FactsOf(game).mkdat_option;
  }
  throw UsageError(
      "name a game with --quake, --quake2 or --hexen2, or run this inside "
      "ID1, BASEQ2 or DATA1");
}

// Throws UsageError for a command line that asks for nothing sensible.
Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool output = argument == "-o" || argument == "--output";
    if (!output) GameOfOption(argument);
    if (i + 1 == arguments.size()) {
      throw UsageError(argument + " needs a value");
    }
    const std::string& value = arguments[++i];
    if (output) {
      if (request.output) throw UsageError("-o given twice");
      request.output = value;
      continue;
    }
    for (const auto& [option, source] : request.sources) {
      if (option == argument) throw UsageError(argument + " given twice");
    }
    request.sources.emplace_back(argument, value);
  }
  if (request.sources.empty()) {
    request.sources.emplace_back(OptionForCurrentDirectory(), ".");
  }
  return request;
}

// The file of `directory` named `name` without regard to case, if any.
std::optional<std::string> FindInDirectory(const std::string& directory,
                                           const std::string& name) {
  try {
    const Directory listed = Directory::Read(directory);
    const std::string on_disk = listed.NameOnDisk(name);
    if (!on_disk.empty()) return listed.PathOf(on_disk);
  } catch (const RunError& error) {
    throw Refusal(directory + ": " + error.what());
  }
  return std::nullopt;
}

// The archive that holds a game's stock lumps: a directory's PAK0.PAK, never
// a higher archive, which may hold a patched palette.
std::string StockArchive(const std::string& source) {
  // A path that is not there, and names no archive, is a folder that
  // cannot be opened; the system says why.
  const bool folder =
      IsDirectory(source) || (KindOfPath(source) == PathKind::kMissing &&
                              !MatchesPattern("*.PAK", LastPartOf(source)));
  if (!folder) return source;
  try {
    ListFolder(source);
  } catch (const RunError& error) {
    throw Refusal(source + ": cannot open this folder (" + error.reason() +
                  ")");
  }
  const auto pak0 = FindInDirectory(source, "PAK0.PAK");
  if (!pak0) throw Refusal(source + ": no PAK0.PAK in this directory");
  return *pak0;
}

// The lumps are measured before they are read: an archive that declares a
// lump of gigabytes is refused without reading it.
std::string PaletteLump(const std::string& archive) {
  const PakEntry entry = FindLump(archive, "gfx/palette.lmp");
  if (entry.length != kPaletteSize) {
    throw Refusal(archive + ": gfx/palette.lmp is " +
                  std::to_string(entry.length) + " bytes, not 768");
  }
  return ReadLumpBytes(archive, entry, kPaletteSize);
}

std::string ColormapLump(const std::string& archive) {
  const PakEntry entry = FindLump(archive, "pics/colormap.pcx");
  try {
    CheckColormapFits(entry.length);
  } catch (const Refusal& refusal) {
    throw Refusal(archive + ": " + refusal.what());
  }
  const std::string colormap = ReadLumpBytes(archive, entry, entry.length);
  PaletteFromColormap(colormap, archive);
  return colormap;
}

// The directory that holds `archive`, for the checks of the game's
// edition; one that cannot be read holds nothing.
Directory DirectoryOfArchive(const std::string& archive) {
  try {
    return Directory::Read(DirectoryPartOf(archive));
  } catch (const RunError&) {
    return Directory();
  }
}

// The existing data file that `target` names, to be updated in place, or ""
// when there is none. Only a regular, writable file with the data file's
// layout is ever replaced: anything else (the game's own archive, a text, a
// link, a FIFO or device) is refused and left as it is.
std::string ExistingDataFile(const std::string& target) {
  if (const auto why = WhyNotReplaceable(target)) {
    throw Refusal(target + ": " + *why);
  }
  if (KindOfPath(target) == PathKind::kMissing) return "";
  try {
    File file = OpenPathReadOnly(target);
    const Position length = FileLength(file);
    if (length == kDataFileLength) {
      const std::vector<std::uint8_t> bytes =
          ReadBytes(file, 1, static_cast<std::size_t>(length));
      std::string data(bytes.begin(), bytes.end());
      if (HasDataFileLayout(data)) return data;
    }
  } catch (const RunError& error) {
    throw Refusal(target + ": cannot read it (" + error.reason() + ")");
  }
  throw Refusal(target +
                ": not a data file; it is left as it is (name another "
                "file with -o)");
}

void WriteDataFile(const std::string& target, const std::string& bytes) {
  try {
    ReplaceWholeFile(target, bytes);
  } catch (const RunError& error) {
    throw Refusal(target + ": cannot write the data file (" + error.detail() +
                  ")");
  }
}

// The games whose data the data file at `path` holds, in words ("Quake 1
// and Hexen 2").
std::string GamesHeldBy(const std::string& path) {
  File data = OpenPathReadOnly(path);
  std::vector<std::string> names;
  for (const Game game : kKnownGames) {
    Settings settings;
    settings.game = GameNumber(game);
    if (DataFileHoldsGame(data, SelectGameProfile(settings))) {
      names.push_back(FactsOf(game).name);
    }
  }
  return names.empty() ? "no game" : ListedWords(names, " and ");
}

// Reads the sources, writes the data file and reports; throws Refusal.
void Build(const Request& request, std::ostream& out, std::ostream& err) {
  GameLumps lumps;
  lumps.first_game = GameNumber(GameOfOption(request.sources.front().first));
  bool shareware = false;
  bool hexen2_demo = false;
  std::vector<std::pair<Game, std::string>> found;
  for (const auto& [option, source] : request.sources) {
    const std::string archive = StockArchive(source);
    const Game game = GameOfOption(option);
    found.emplace_back(game, archive);
    if (game == Game::kQuake1) {
      lumps.quake1_palette = PaletteLump(archive);
      shareware = LooksLikeSharewareQuake(DirectoryOfArchive(archive));
    } else if (game == Game::kHexen2) {
      lumps.hexen2_palette = PaletteLump(archive);
      hexen2_demo = LooksLikeHexen2Demo(DirectoryOfArchive(archive));
    } else {
      lumps.quake2_colormap = ColormapLump(archive);
    }
  }
  std::string target = request.output.value_or(kDataFileName);
  if (!request.output) {
    if (const auto existing = FindInDirectory("", kDataFileName)) {
      target = *existing;
    }
  }
  // lumafix keeps its data file open across the dialogue and saves the
  // settings into it at the end: while it runs there, the file stays.
  const std::optional<DirectoryLock> lock =
      DirectoryLock::TryTake(DirectoryPartOf(target));
  if (!lock) throw Refusal("Lumafix is already running in this directory");
  WriteDataFile(target, BuildDataFile(ExistingDataFile(target), lumps));
  if (shareware) err << "lumafix-mkdat: " << kSharewareWarning << "\n";
  if (hexen2_demo) err << "lumafix-mkdat: " << kHexen2DemoWarning << "\n";
  for (const auto& [game, archive] : found) {
    // The current directory by its own name (baseq2/pak0.pak, not
    // ./pak0.pak), as the player knows it.
    const std::string shown =
        DirectoryPartOf(archive) == "."
            ? JoinPath(CurrentDirectoryName(), LastPartOf(archive))
            : archive;
    out << "lumafix-mkdat: " << FactsOf(game).name << " from " << shown << "\n";
  }
  out << "lumafix-mkdat: wrote " << target << ", which holds "
      << GamesHeldBy(target) << "\n";
}

}  // namespace

int RunMkdat(const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err) {
  return RunCompanion("lumafix-mkdat", kUsage, arguments, out, err,
                      [&](const std::vector<std::string>& words) {
                        Build(ParseArguments(words), out, err);
                      });
}

}  // namespace lumafix::mkdat
