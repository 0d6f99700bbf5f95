/*
 * Builds the world a test runs in and reads back what a run left there: a scratch directory,
 * made-up data files, archives and installs, a scripted keyboard, and directory trees as maps that
 * can be compared. Contents are computed from fixed patterns, so a test knows each byte in
 * advance. Two pieces of process-wide state tie the helpers together, the current directory and
 * the registered console device. Relative paths and the companion programs run in this process
 * depend on the first, so a TempDir normally comes before everything else in a test. Failed
 * preparations mostly surface as exceptions.
 */
#include "tests/test_helpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "datafile/data_file.h"
#include "demo/demo_game.h"
#include "driver/console.h"
#include "mkdat/mkdat.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "palette/palette_io.h"
#include "palette/transform.h"

namespace lumafix::testing {

namespace fs = std::filesystem;

// The old directory is noted before the change, since the destructor must return to it. Objects
// that overlap have to end in reverse order, or the process is left in the wrong directory.
TempDir::TempDir() {
  path_ = MakeTemporaryDirectory("lumafix");
  previous_ = fs::current_path().string();
  fs::current_path(path_);
  // A console registered earlier is dropped here, so a ScriptedConsole has to be created after the
  // TempDir.
  SetConsoleDevice(nullptr);
}

// Leaves the directory before removing it, because Windows refuses to remove a process's current
// directory. The error_code arguments let a failed step pass so that the next is still tried.
TempDir::~TempDir() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // Read-only marks left by a test must not keep the tree alive.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  }
  fs::remove_all(path_, ignored);
}

// Binary mode keeps CR LF and zero bytes as given, and an existing file is replaced whole. Folders
// are not created, so the parent must exist.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// An empty file gives "": inserting an empty buffer sets only the failure flag of `bytes`, which
// nothing reads.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified; sorting makes the list comparable with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

// Takes away the three write bits and keeps the others, so the file stays as readable as it was.
void MakeReadOnly(const std::string& path) {
  fs::permissions(
      path,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
}

// Only the owner's write bit counts; a file writable by its group alone is still read-only here.
bool IsReadOnlyFile(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) ==
         fs::perms::none;
}

// Registers the object itself, so it must outlive every use of the console. The destructor
// registers none rather than the device before it, so two such consoles should not be nested.
ScriptedConsole::ScriptedConsole(std::vector<std::string> answers)
    : answers_(std::move(answers)) {
  SetConsoleDevice(this);
}

ScriptedConsole::~ScriptedConsole() { SetConsoleDevice(nullptr); }

// With colours shown, SetColour(15, 1) adds "<15/1>" at the point where the change happens;
// otherwise the output holds text alone.
void ScriptedConsole::SetColour(int foreground, int background) {
  if (show_colours_) {
    output_.append("<").append(std::to_string(foreground)).append("/");
    output_.append(std::to_string(background)).append(">");
  }
}

// Hands out the answers in order and echoes each into the output without a line end. An answer is
// cut to `max_chars` bytes and the rest is lost, not kept for the next question: "2.25" with a
// limit of 3 gives "2.2". Once the script is used up, each further call reports the end of input.
TypedLine ScriptedConsole::ReadLine(std::size_t max_chars, std::size_t) {
  TypedLine line;
  if (next_ == answers_.size()) {
    line.status = TypedLine::Status::kEndOfInput;
    return line;
  }
  // Compared before `next_` moves on, so the index counts from 0. The initial value, the largest
  // size_t, matches no answer.
  if (next_ == break_at_) line.status = TypedLine::Status::kBreak;
  line.text = answers_[next_++].substr(0, max_chars);
  output_ += line.text;
  return line;
}

Quake2Engine EngineNamed(std::string_view option) {
  const auto engine = EngineOfOption(option);
  if (!engine) throw std::runtime_error("no engine " + std::string(option));
  return *engine;
}

Settings Quake1Presets() { return Settings{1, 0, 1, 1.5, 0.95, 3, 1}; }

// The blanks after the three plain numbers and the missing zero in ".95" are part of the expected
// bytes.
const char kQuake1PresetsSummary[] =
    "Lumafix Version " LUMAFIX_VERSION
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "               Game = 1 (Quake 1)\r\n"
    "        gl_modulate = 1 \r\n"
    "          Intensity = 1.5 \r\n"
    "              Gamma = .95 \r\n"
    "           Allowsat = 3 (Allow Some Saturation)\r\n"
    "         fullbright = N (Don't Leave Fullbrights Alone)\r\n"
    "\r\n"
    "Use these Values? (Y/N)? ";

// Byte i is (7 * i + 31 * seed) % 256, so seed 1 starts 31, 38, 45 and seed 2 starts 62, 69, 76.
// Different small seeds thus show which palette was taken from a data file.
std::string SyntheticPalette(int seed) {
  std::string palette(kPaletteSize, '\0');
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    palette[i] =
        static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31) % 256);
  }
  return palette;
}

std::string SettingsBytes(const Settings& settings) {
  const auto block = EncodeSettingsBlock(settings);
  return std::string(block.begin(), block.end());
}

// The arithmetic is the program's own TransformPalette, so the expected bytes follow any change
// made to it; what is laid out independently here is where the palette is read and how its bytes
// are ordered.
std::string TransformedPalette(const std::string& data,
                               const Settings& settings) {
  const GameProfile profile = SelectGameProfile(settings);
  // Positions in the data file count from 1, string offsets from 0.
  std::string block = data.substr(
      static_cast<std::size_t>(profile.palette_pos) - 1, kPaletteSize);
  Palette palette;
  // Stops at entry 254, bytes 762 to 764. Bytes 765 to 767 are never touched in `block` and so
  // return as stock.
  for (std::size_t i = 0; i < 255; ++i) {
    palette.red[i] = static_cast<std::uint8_t>(block[3 * i]);
    palette.green[i] = static_cast<std::uint8_t>(block[3 * i + 1]);
    palette.blue[i] = static_cast<std::uint8_t>(block[3 * i + 2]);
  }
  TransformPalette(palette, settings, profile);
  for (std::size_t i = 0; i < 255; ++i) {
    block[3 * i] = static_cast<char>(palette.red[i]);
    block[3 * i + 1] = static_cast<char>(palette.green[i]);
    block[3 * i + 2] = static_cast<char>(palette.blue[i]);
  }
  return block;
}

// Starts from zeros and lays the parts over them. Each template must be put before its palette,
// which lies inside it: the Quake 2 template covers 769 to 97772 and its palette starts at 96940,
// so the other order would overwrite the palette.
std::string SyntheticDataFile(const Settings& settings) {
  std::string data(static_cast<std::size_t>(kDataFileLength), '\0');
  auto put = [&](Position position, const std::string& bytes) {
    data.replace(static_cast<std::size_t>(position - 1), bytes.size(), bytes);
  };
  put(kQuake1PalettePos, SyntheticPalette(1));
  std::string quake2(static_cast<std::size_t>(kQuake2TemplateSize), '\0');
  // The pattern repeats every 251 bytes, so a copy displaced by a few bytes differs from the right
  // one.
  for (std::size_t i = 0; i < quake2.size(); ++i) {
    quake2[i] = static_cast<char>((i * 13 + 5) % 251);
  }
  // A header without a directory: the patch archives are told by their
  // length alone.
  quake2.replace(0, 12, "PACK" + std::string(8, '\0'));
  put(kQuake2TemplatePos, quake2);
  put(kQuake2PalettePos, SyntheticPalette(2));
  std::string small(static_cast<std::size_t>(kSmallTemplateSize), '\0');
  small.replace(0, 4, "PACK");
  small.replace(static_cast<std::size_t>(kSmallTemplateEntryOffset), 17,
                "gfx/palette.lmp\0\0");
  put(kSmallTemplatePos, small);
  put(kHexen2PalettePos, SyntheticPalette(3));
  put(kSettingsBlockPos, SettingsBytes(settings));
  return data;
}

// No value follows "inten" here, only 0x90 filler; ShippedRendererLibrary adds one.
std::string SyntheticRendererLibrary() {
  std::string library(170000, '\x90');
  library.replace(160676, 5, "inten");
  return library;
}

// Lines come in a fixed order: what the player had for all three engines, then what was written,
// then what the others read. With `modulate` empty its lines are left out in each group, giving 7
// lines instead of 13 before `rest`, which is appended as it is and needs its own line ends.
std::string OriginalRunRecord(const std::string& player_gamma,
                              const std::string& gamma,
                              const std::string& modulate,
                              const std::string& rest) {
  std::string record = "lumafix record 1\n";
  const auto players = [&](const std::string& engine,
                           const std::string& modulate_name) {
    record += "player " + engine + " vid_gamma " + player_gamma + "\n";
    if (!modulate.empty()) {
      record += "player " + engine + " " + modulate_name + " -\n";
    }
  };
  players("original", "gl_modulate");
  players("yamagi", "r_modulate");
  players("q2pro", "gl_modulate");
  const auto values = [&](const std::string& kind, const std::string& engine,
                          const std::string& modulate_name) {
    record += kind + " " + engine + " vid_gamma " + gamma + "\n";
    if (!modulate.empty()) {
      record +=
          kind + " " + engine + " " + modulate_name + " " + modulate + "\n";
    }
  };
  values("wrote", "original", "gl_modulate");
  values("read", "yamagi", "r_modulate");
  values("read", "q2pro", "gl_modulate");
  return record + rest;
}

std::string ShippedRendererLibrary() {
  std::string library = SyntheticRendererLibrary();
  // The five bytes are a zero, "2" and three zeros. The literal is split because "\02" would be
  // read as one octal escape, and the length is passed because the text would otherwise end at its
  // first zero.
  library.replace(160687, 5,
                  std::string("\0"
                              "2\0\0\0",
                              5));
  return library;
}

// Pixels are stored row by row. With shift 3, pixel (2, 1) is 2 + 16 + 3 = 21. In a picture wider
// than 16, pixel (16, 0) repeats the index of (0, 1).
Picture PatternPicture(int width, int height, int shift) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.indices.push_back(
          static_cast<std::uint8_t>((x + 16 * y + shift) % 256));
    }
  }
  return picture;
}

WorldTextures StartMapTextures(std::vector<WorldTexture> shown) {
  WorldTextures textures;
  textures.source = "maps/start.bsp from pak0.pak";
  textures.textures = std::move(shown);
  return textures;
}

// For 1000 declared bytes the directory starts at 1012. `lump_head` must not be longer than
// `declared`, or the resize cuts it off. The header holds the offset in 32 bits, so `declared` may
// be at most 4294967283.
void WriteSparseArchive(const std::string& path, const std::string& lump_name,
                        std::uint32_t declared, const std::string& lump_head) {
  const std::uint64_t directory = 12 + static_cast<std::uint64_t>(declared);
  WriteFile(path,
            PakHeader(static_cast<std::uint32_t>(directory), 64) + lump_head);
  // Extends the file with zeros up to the directory without writing them, which is what leaves the
  // hole.
  fs::resize_file(path, directory);
  // Opened for reading as well, since opening for output alone would empty the file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(directory));
  const std::string entry = PakEntryBytes({lump_name, 12, declared});
  file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
}

// The program shares this process's current directory, and an exception it throws reaches the
// caller.
CompanionRun RunInProcess(CompanionProgram program,
                          const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = program(arguments, out, err);
  // The blanks that a terminal never breaks at are plain ones on the
  // program's streams.
  const auto shown = [](std::string text) {
    std::replace(text.begin(), text.end(), kUnbrokenBlank, ' ');
    return text;
  };
  return {code, shown(out.str()), shown(err.str())};
}

// Removes every CR, also one in the middle of a line.
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string LumafixBinary() { return LUMAFIX_BINARY; }
std::string MkdatBinary() { return LUMAFIX_MKDAT_BINARY; }
std::string PreviewBinary() { return LUMAFIX_PREVIEW_BINARY; }

// The folders come first, as WriteFile creates none. Each PAK file is filled with its own digit
// and has its own length, so it can be recognized after being renamed; none is a real archive.
void MakeQuake2Install(const std::string& root, const Settings& saved) {
  std::filesystem::create_directories(root + "/baseq2");
  WriteFile(root + "/REF_GL.DLL", SyntheticRendererLibrary());
  const std::string game = root + "/baseq2/";
  WriteFile(game + "LUMAFIX.DAT", SyntheticDataFile(saved));
  WriteFile(game + "PAK0.PAK", std::string(3000, '0'));
  WriteFile(game + "PAK1.PAK", std::string(2000, '1'));
  WriteFile(game + "PAK3.PAK", std::string(1000, '3'));
  WriteFile(game + "CONFIG.CFG",
            "bind a +attack\r\nset vid_gamma 1\r\nname me\r\n");
  WriteFile(game + "AUTOEXEC.CFG", "exec my.cfg\r\nset intensity 2\r\n");
  WriteFile(game + "CONFIG.LMF", "an older backup\r\n");
}

// Both the demo writer (".") and mkdat, run without arguments, work in the current directory, so
// the change to id1 comes before them. It is not undone here; an enclosing TempDir returns to the
// earlier directory.
void MakeDemoQuake1() {
  fs::create_directory("id1");
  fs::current_path("id1");
  if (!demo::WriteDemoGame(".", demo::DemoGame::kQuake1)) {
    throw std::runtime_error("cannot write the demo's game");
  }
  const CompanionRun mkdat = RunInProcess(mkdat::RunMkdat, {});
  if (mkdat.exit_code != 0) throw std::runtime_error(mkdat.err);
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    // Looks at the entry itself, so a link is recorded by its target's path and the target's bytes
    // are not read.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link:" + fs::read_symlink(entry.path()).generic_string();
    } else if (fs::is_regular_file(status)) {
      const bool read_only =
          (status.permissions() & fs::perms::owner_write) == fs::perms::none;
      entries[name] = std::string("file") + (read_only ? "(read-only)" : "") +
                      ":" + ReadFile(entry.path().string());
    } else if (fs::is_directory(status)) {
      entries[name] = "dir";
    } else {
      entries[name] = "other";
    }
  }
  return entries;
}

// Directories leave no trace, so an empty one makes no difference between two trees. Permissions
// are not recorded either, unlike in Snapshot.
std::map<std::string, std::string> ReadTree(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), directory).generic_string()] =
        ReadFile(entry.path().string());
  }
  return files;
}

// Pass the later tree as `a` and the earlier as `b` for "(gone)" to read rightly. With a = {x: 1,
// y: 2} and b = {x: 1, y: 3, z: 4} the result is "y z (gone) ", including the blank at the end.
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
  std::string paths;
  for (const auto& [path, bytes] : a) {
    if (!b.count(path) || b.at(path) != bytes) paths += path + " ";
  }
  for (const auto& [path, bytes] : b) {
    if (!a.count(path)) paths += path + " (gone) ";
  }
  return paths;
}

}  // namespace lumafix::testing
