#include "mkdat/mkdat.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "mkdat/data_file_builder.h"
#include "mkdat/pak_archive.h"

namespace lumafix::mkdat {

namespace {

namespace fs = std::filesystem;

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

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// The entry of `directory` named `name` without regard to case, if any.
std::optional<fs::path> FindCaseBlind(const fs::path& directory,
                                      const std::string& name) {
  std::error_code error;
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string candidate = entry.path().filename().string();
    if (candidate == name) return entry.path();
    if (!found && Upper(candidate) == Upper(name)) found = entry.path();
  }
  return found;
}

// The archive that holds a game's stock lumps: a directory's PAK0.PAK, never
// a higher archive, which may hold a patched palette.
std::string StockArchive(const std::string& source) {
  std::error_code error;
  if (!fs::is_directory(source, error)) return source;
  const auto pak0 = FindCaseBlind(source, "PAK0.PAK");
  if (!pak0) throw MkdatError(source + ": no PAK0.PAK in this directory");
  return pak0->string();
}

std::string PaletteLump(const std::string& archive) {
  const std::string lump = ReadLump(archive, "gfx/palette.lmp");
  if (lump.size() != 768) {
    throw MkdatError(archive + ": gfx/palette.lmp is " +
                     std::to_string(lump.size()) + " bytes, not 768");
  }
  return lump;
}

// The shareware Quake 1 refuses to start beside any archive of its own
// unless the registered game's gfx/pop.lmp is among its archives.
bool LooksLikeShareware(const std::string& archive) {
  const fs::path directory = fs::path(archive).parent_path().empty()
                                 ? fs::path(".")
                                 : fs::path(archive).parent_path();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = Upper(entry.path().filename().string());
    if (name.size() != 8 || name.rfind("PAK", 0) != 0 ||
        name.substr(4) != ".PAK")
      continue;
    try {
      for (const PakEntry& lump : ReadPakDirectory(entry.path().string())) {
        if (Upper(lump.name) == "GFX/POP.LMP") return false;
      }
    } catch (const MkdatError&) {
    }
  }
  return true;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MkdatError(path.string() + ": cannot read the data file");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes beside the target and renames over it, so that a failure leaves
// the old file as it was.
void WriteWhole(const fs::path& path, const std::string& bytes) {
  fs::path temporary = path;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw MkdatError(path.string() + ": cannot write the data file");
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    throw MkdatError(path.string() + ": cannot write the data file");
  }
}

}  // namespace

int RunMkdat(const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err) {
  std::map<std::string, std::string> sources;  // option -> DIR|PAK
  std::vector<std::string> order;
  std::optional<std::string> output;
  try {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      if (argument == "--help" || argument == "-h") {
        out << kUsage;
        return 0;
      }
      if (argument == "--version") {
        out << "lumafix-mkdat 1.2d\n";
        return 0;
      }
      const bool game = argument == "--quake" || argument == "--quake2" ||
                        argument == "--hexen2";
      if (!game && argument != "-o" && argument != "--output") {
        throw UsageError("unknown argument " + argument);
      }
      if (i + 1 == arguments.size())
        throw UsageError(argument + " needs a value");
      const std::string& value = arguments[++i];
      if (!game) {
        if (output) throw UsageError("-o given twice");
        output = value;
      } else {
        if (sources.count(argument))
          throw UsageError(argument + " given twice");
        sources[argument] = value;
        order.push_back(argument);
      }
    }
    if (sources.empty()) {
      const std::string here = Upper(fs::current_path().filename().string());
      const char* option = here == "ID1"      ? "--quake"
                           : here == "BASEQ2" ? "--quake2"
                           : here == "DATA1"  ? "--hexen2"
                                              : nullptr;
      if (option == nullptr) {
        throw UsageError(
            "name a game with --quake, --quake2 or --hexen2, or run this "
            "inside "
            "ID1, BASEQ2 or DATA1");
      }
      sources[option] = ".";
      order.push_back(option);
    }
  } catch (const UsageError& error) {
    err << "lumafix-mkdat: " << error.what() << "\n" << kUsage;
    return 2;
  }

  try {
    GameLumps lumps;
    const std::map<std::string, double> game_numbers = {
        {"--quake", 1}, {"--quake2", 2}, {"--hexen2", 3}};
    lumps.first_game = game_numbers.at(order.front());
    bool shareware = false;
    for (const auto& [option, source] : sources) {
      const std::string archive = StockArchive(source);
      if (option == "--quake") {
        lumps.quake1_palette = PaletteLump(archive);
        shareware = LooksLikeShareware(archive);
      } else if (option == "--hexen2") {
        lumps.hexen2_palette = PaletteLump(archive);
      } else {
        const std::string colormap = ReadLump(archive, "pics/colormap.pcx");
        PaletteFromColormap(colormap, archive);
        lumps.quake2_colormap = colormap;
      }
    }
    fs::path target = output ? fs::path(*output) : fs::path("LUMAFIX.DAT");
    if (!output) {
      if (const auto existing = FindCaseBlind(".", "LUMAFIX.DAT"))
        target = *existing;
    }
    std::error_code error;
    const std::string existing =
        fs::exists(target, error) ? ReadWhole(target) : "";
    WriteWhole(target, BuildDataFile(existing, lumps));
    if (shareware) {
      err << "lumafix-mkdat: warning: the Quake 1 archives hold no "
             "gfx/pop.lmp; the "
             "shareware game will not start while a patch archive is "
             "installed\n";
    }
    out << "lumafix-mkdat: wrote " << target.string() << "\n";
    return 0;
  } catch (const MkdatError& error) {
    err << "lumafix-mkdat: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace lumafix::mkdat
