#include "preview/preview.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "datafile/data_file.h"
#include "driver/companion.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/files.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/text_input.h"
#include "driver/word_list.h"
#include "palette/archive_slot.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/pak_archive.h"
#include "palette/patch_palette.h"
#include "preview/contact_sheet.h"
#include "preview/figures.h"
#include "preview/game_archives.h"
#include "preview/game_drawing.h"
#include "preview/picture.h"
#include "preview/preview_image.h"
#include "preview/sheet_tiles.h"
#include "preview/texture_block.h"
#include "preview/world_textures.h"
#include "settings/command_line.h"
#include "settings/game.h"
#include "settings/quake2_engine.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix::preview {

namespace {

constexpr char kDefaultOutput[] = "lumafix-preview.png";
constexpr char kSheetOutput[] = "lumafix-sheet.png";

struct Request {
  std::vector<std::string> settings;  // the words of SETTINGS
  std::optional<std::string> picture;
  std::optional<std::string> map;
  std::optional<std::string> output;
  std::optional<Quake2Engine> engine;
  std::optional<std::string> renderer;
  bool sheet = false;
};

// The words --renderer takes, the renderers of each engine in the table,
// each engine's first the one it starts with.
std::vector<std::string> RendererWords() {
  std::vector<std::string> words;
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    for (const RendererDrawing& renderer : FactsOf(engine).drawing.renderers) {
      if (renderer.option != nullptr) words.emplace_back(renderer.option);
    }
  }
  return words;
}

// The text of --renderer's usage entry: "for Yamagi Quake II, the renderer
// to draw as: gl3 (its default), gl1 or soft".
std::string RendererEntry() {
  std::vector<std::string> entries;
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    std::vector<std::string> words;
    for (const RendererDrawing& renderer : FactsOf(engine).drawing.renderers) {
      if (renderer.option == nullptr) continue;
      words.emplace_back(renderer.option);
      if (words.size() == 1) words.back() += " (its default)";
    }
    if (words.empty()) continue;
    entries.push_back(
        std::string("for ") + FactsOf(engine).name +
        ", the renderer to draw as: " + ListedWords(words, " or "));
  }
  std::string text;
  for (const std::string& entry : entries) {
    text += (text.empty() ? "" : "; ") + entry;
  }
  return text;
}

// The usage text; the entries of --engine and --renderer name the engines'
// and renderers the table holds.
const std::string& Usage() {
  static const std::string usage = [] {
    constexpr std::size_t kWidth = 70;
    // clang-format off
    std::string text =
        "usage: lumafix-preview [SETTINGS] [--picture LUMP] [--map NAME]\n"
        "                       [--engine NAME] [--renderer NAME] [--sheet]\n"
        "                       [-o FILE]\n"
        "Shows what lumafix would do, and installs nothing: writes a PNG with the\n"
        "game's picture and up to 12 of its wall textures, stock and brightened,\n"
        "both palettes and the transform's curve, and prints a few figures. Run\n"
        "it beside LUMAFIX.DAT.\n"
        "  SETTINGS        as for lumafix: an INI file, [caption],... or\n"
        "                  #caption,...; without them, the settings saved in\n"
        "                  LUMAFIX.DAT\n"
        "  --picture LUMP  the lump to show (.lmp, .pcx or .wal) from the game's\n"
        "                  archives, or a loose file of that name (gfx/x.lmp or\n"
        "                  gfx\\x.lmp); the console background without it\n"
        "  --map NAME      the map whose textures to show (e1m3, maps/e1m3.bsp);\n"
        "                  for Quake 2 the folder of textures (e1u2); without\n"
        "                  it start, e1m1 or demo1, else the first map (e1u1,\n"
        "                  else the first folder)\n";
    // clang-format on
    text += HangingLines(
        "  --engine NAME   ",
        "for Quake 2, the engine you play with, as for lumafix: " +
            EngineOptionWords() +
            "; without it, the one the folder above tells, else the " +
            DefaultEngine().option +
            ". The game is drawn as that engine's renderer draws it",
        kWidth);
    text += HangingLines("  --renderer NAME ", RendererEntry(), kWidth);
    // clang-format off
    text +=
        "  --sheet         a contact sheet instead: the picture under nine\n"
        "                  settings around these (intensity x .75, x 1, x 1.25;\n"
        "                  gamma -.1, +0, +.1), numbered, and a list of the\n"
        "                  lumafix commands that install them, which it also\n"
        "                  prints\n"
        "  -o FILE         the PNG to write (default lumafix-preview.png, or\n"
        "                  lumafix-sheet.png for --sheet)\n";
    // clang-format on
    return text;
  }();
  return usage;
}

// The value of the option `name` where `arguments[i]` is it: joined to it
// (NAME=VALUE) or the next argument, which `i` then moves to. Nothing for
// another argument.
std::optional<std::string> JoinedOrNext(
    const std::vector<std::string>& arguments, std::size_t& i,
    const std::string& name) {
  const std::string& argument = arguments[i];
  if (argument.starts_with(name + "=")) return argument.substr(name.size() + 1);
  if (argument != name) return std::nullopt;
  if (i + 1 == arguments.size()) throw UsageError(argument + " needs a value");
  return arguments[++i];
}

Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool picture = argument == "--picture";
    const bool map = argument == "--map";
    const bool output = argument == "-o" || argument == "--output";
    if (argument == "--sheet") {
      if (request.sheet) throw UsageError(argument + " given twice");
      request.sheet = true;
      continue;
    }
    // --engine NAME or --engine=NAME, as lumafix takes it, and --renderer
    // alike.
    if (const auto word = JoinedOrNext(arguments, i, "--engine")) {
      if (request.engine) throw UsageError("--engine given twice");
      request.engine = EngineOfOption(*word);
      if (!request.engine) {
        throw UsageError("--engine takes " + EngineOptionWords());
      }
      continue;
    }
    if (const auto word = JoinedOrNext(arguments, i, "--renderer")) {
      if (request.renderer) throw UsageError("--renderer given twice");
      const std::vector<std::string> words = RendererWords();
      if (std::find(words.begin(), words.end(), *word) == words.end()) {
        throw UsageError("--renderer takes " + ListedWords(words, " or "));
      }
      request.renderer = *word;
      continue;
    }
    if (!picture && !map && !output) {
      if (argument.rfind("--", 0) == 0) {
        throw UsageError("unknown argument " + argument);
      }
      request.settings.push_back(argument);
      continue;
    }
    if (i + 1 == arguments.size()) {
      throw UsageError(argument + " needs a value");
    }
    std::optional<std::string>& value =
        picture ? request.picture : (map ? request.map : request.output);
    if (value) throw UsageError(argument + " given twice");
    value = arguments[++i];
  }
  return request;
}

// The settings of the command line, as lumafix takes them, except that the
// inline forms are read as they stand instead of through LUMAFIX.INI.
void ReadSettings(const Directory& here, const SettingsSource& source,
                  SettingsState& state) {
  const bool inline_form = source.kind == SettingsSource::Kind::kInline;
  const std::string where = inline_form ? "the settings" : source.typed_name;
  try {
    if (inline_form) {
      File text = OpenTextInputFromText(source.text + "\r\n");
      ReadIniSettings(text, state);
      return;
    }
    if (FindFile(here, source.text) != source.text) {
      throw Refusal(source.typed_name + " not found");
    }
    File ini = OpenTextInput(here, source.text);
    ReadIniSettings(ini, state);
  } catch (const RunError& error) {
    throw Refusal(where + ": " + error.what() +
                  " (a caption and seven numbers)");
  }
}

// A picture and the place it was read from, as the program names it.
struct FoundPicture {
  Picture picture;
  std::string from;  // "pak0.pak", "the loose file gfx/conback.lmp"
};

// The loose file at `path`, read only as far as its picture needs. A link,
// a FIFO or a directory there is refused, not read: the preview reads
// pictures, not what a name leads to.
FoundPicture ReadLooseFile(const std::string& path, PictureKind kind) {
  switch (KindOfPath(path)) {
    case PathKind::kLink:
      throw Refusal(path + ": a link, which is not read as a picture");
    case PathKind::kDirectory:
    case PathKind::kOther:
      throw Refusal(path +
                    ": not a regular file, which is not read as a "
                    "picture");
    case PathKind::kMissing:
    case PathKind::kRegular:
      break;
  }
  try {
    File file = OpenPathReadOnly(path);
    const auto length = static_cast<std::uint64_t>(FileLength(file));
    const auto read = [&](std::uint64_t offset, std::size_t count) {
      const std::vector<std::uint8_t> bytes =
          ReadBytes(file, static_cast<Position>(offset) + 1, count);
      return std::string(bytes.begin(), bytes.end());
    };
    return {ReadPicture(read, length, kind, path), "the loose file " + path};
  } catch (const RunError& error) {
    throw Refusal(path + ": cannot be read (" + error.reason() + ")");
  }
}

// The entry of `lump` in the archive at `path`, when it holds it.
std::optional<PakEntry> FindEntry(const std::string& path,
                                  const std::string& lump) {
  for (PakEntry& entry : ReadPakDirectory(path)) {
    if (SameNameIgnoringCase(entry.name, lump)) return std::move(entry);
  }
  return std::nullopt;
}

// The lump as the game loads it: from the first of `archives` (the game's,
// in its search order) that holds it, else from the loose file of its name;
// nothing when there is neither.
std::optional<FoundPicture> FindPicture(
    const Directory& here, const std::string& lump,
    const std::vector<std::string>& archives) {
  const std::optional<PictureKind> kind = KindOfLump(lump);
  if (!kind) {
    throw Refusal(lump +
                  ": not a picture lumafix-preview reads (.lmp, .pcx or "
                  ".wal)");
  }
  for (const std::string& path : archives) {
    // The directory is let go before the picture is read.
    const std::optional<PakEntry> entry = FindEntry(path, lump);
    if (!entry) continue;
    return FoundPicture{ReadPictureLump(path, *entry, *kind, kWholePicture,
                                        lump + " in " + path)
                            .picture,
                        path};
  }
  const std::optional<std::string> loose = LooseFilePath(here, lump);
  if (!loose || KindOfPath(*loose) == PathKind::kMissing) return std::nullopt;
  return ReadLooseFile(*loose, *kind);
}

// An existing output is replaced only when it is a picture: a regular file
// that starts with the PNG signature (a slip of -o must not turn an archive,
// the data file or a script into a picture), and a writable one.
void CheckOutput(const std::string& output) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P',  'N',  'G',
                                                   '\r', '\n', 0x1A, '\n'};
  const PathKind kind = KindOfPath(output);
  if (kind == PathKind::kMissing) return;
  bool png = false;
  if (kind == PathKind::kRegular) {
    try {
      File file = OpenPathReadOnly(output);
      const std::vector<std::uint8_t> head = ReadBytes(file, 1, 8);
      png = std::equal(head.begin(), head.end(), kPngSignature);
    } catch (const RunError&) {
    }
  }
  if (!png) throw Refusal(output + ": not a PNG picture, left alone");
  if (const auto why = WhyNotReplaceable(output)) {
    throw Refusal(output + ": " + *why);
  }
}

// Where the picture was found ("gfx/conback.lmp from pak0.pak, 320x200"),
// or that it was not.
std::string PictureWords(const std::string& lump,
                         const std::optional<FoundPicture>& found) {
  if (!found) {
    return lump + " is neither in the game's archives nor in this folder";
  }
  return lump + " from " + found->from + ", " +
         SizeText(found->picture.width, found->picture.height);
}

// The game's own wall textures; what cannot be read is left out, and named
// by PrintSkipped.
WorldTextures FindWalls(const std::vector<std::string>& archives,
                        const Settings& settings, const Request& request) {
  return FindWorldTextures(archives, FactsOf(GameOf(settings.game)),
                           request.map);
}

// The lines that name what was left out: the first few, then how many more
// there were, so that an archive of thousands of broken maps takes a line
// or two of the screen and not thousands.
constexpr std::size_t kSkippedLinesShown = 3;
void PrintSkipped(const WorldTextures& walls, std::ostream& err) {
  const std::vector<std::string>& skipped = walls.skipped;
  for (std::size_t i = 0; i < skipped.size() && i < kSkippedLinesShown; ++i) {
    err << "lumafix-preview: " << skipped[i] << "\n";
  }
  if (skipped.size() > kSkippedLinesShown) {
    err << "lumafix-preview: and " << skipped.size() - kSkippedLinesShown
        << " more skipped\n";
  }
}

void WritePng(const std::string& output, const std::string& png) {
  try {
    ReplaceWholeFile(output, png);
  } catch (const RunError& error) {
    throw Refusal(output + ": cannot be written (" + error.reason() + ")");
  }
}

// The contact sheet of the settings around `settings`: written first, then
// the tiles' commands printed, so that a sheet that cannot be written
// prints no command.
void Sheet(const Request& request, const Directory& here, File& data,
           const Settings& settings, const GameDrawing& drawing,
           const std::string& output, std::ostream& out, std::ostream& err) {
  const std::optional<SheetTiles> tiles =
      ComputeSheetTiles(data, settings, drawing);
  CloseFile(data);
  if (!tiles) throw Refusal(NoGameDataLine(settings));
  const std::string lump =
      LumpNameOf(request.picture.value_or(DefaultPicture(settings.game)));
  const std::vector<std::string> archives =
      GameArchivesInSearchOrder(here, tiles->own_archive);
  // The walls first: the archives' directories they read are let go
  // before the picture is read and held.
  const WorldTextures walls = FindWalls(archives, settings, request);
  Canvas sheet;
  {
    const std::optional<FoundPicture> found = FindPicture(here, lump, archives);
    PrintSkipped(walls, err);
    const Picture palette = found ? Picture{} : PalettePicture();
    const SheetContent content{
        *tiles,
        settings,
        drawing,
        found ? found->picture : palette,
        found ? TransparentIndex(drawing) : std::nullopt,
        PictureWords(lump, found) +
            (found ? "" : ": the tiles show the palette, 16 colours a row"),
        walls};
    sheet = DrawContactSheet(content);
  }  // The picture is let go before the PNG is made.
  WritePng(output, EncodePng(sheet));
  // Each command runs as printed: a terminal never breaks it.
  for (std::size_t i = 0; i < tiles->tiles.size(); ++i) {
    out << Unbroken(NumberedCommand(i, tiles->tiles[i].command)) << "\n";
  }
  out << "Wrote " << output << "\n";
}

void Preview(const Request& request, std::ostream& out, std::ostream& err) {
  const std::string output =
      request.output.value_or(request.sheet ? kSheetOutput : kDefaultOutput);
  CheckOutput(output);
  const Directory here = Directory::Read();
  if (FindFile(here, kDataFileName) != kDataFileName) {
    throw Refusal(
        "no LUMAFIX.DAT in this directory: build it from your game with "
        "lumafix-mkdat");
  }
  File data = OpenBinaryReadOnly(here, kDataFileName);
  SettingsState state;
  state.settings = DecodeSettingsBlock(ReadSettingsBlock(data));
  const SettingsSource source =
      ParseCommandText(TypedCommandLine(request.settings));
  if (source.kind != SettingsSource::Kind::kSaved) {
    ReadSettings(here, source, state);
  }
  const Settings& settings = state.settings;
  // What lumafix refuses for these settings, the preview refuses too; where
  // the folder tells another game, the line that says which to choose
  // comes first.
  if (const auto why =
          WhyNoPatchPalette(data, settings, here, CurrentDirectoryName())) {
    throw Refusal(why->way_out
                      ? *why->way_out + "\nlumafix-preview: " + why->line
                      : why->line);
  }
  // The engine that draws, and a gamma it cannot take, which lumafix
  // refuses.
  const GameDrawing drawing =
      DrawingFor(settings, request.engine, request.renderer, here);
  if (drawing.engine != nullptr) {
    if (const auto why = WhyNotForEngine(*drawing.engine, settings)) {
      throw Refusal(*why);
    }
  }
  if (request.sheet) {
    Sheet(request, here, data, settings, drawing, output, out, err);
    return;
  }

  // The palette as lumafix makes it.
  PaletteStage stage = PaletteStage::kProfile;
  std::optional<PatchPalette> patch;
  try {
    patch = ComputePatchPalette(data, settings,
                                [&](PaletteStage now) { stage = now; });
  } catch (const RunError& error) {
    if (stage != PaletteStage::kTransform) throw;
    throw Refusal("these settings stop lumafix with " +
                  TransformStopWords(error));
  }
  CloseFile(data);
  if (!patch) throw Refusal(NoGameDataLine(settings));
  const PaletteBytes& stock = patch->stock;
  const PaletteBytes& bright = patch->bright;

  const std::string lump =
      LumpNameOf(request.picture.value_or(DefaultPicture(settings.game)));
  const std::vector<std::string> archives =
      GameArchivesInSearchOrder(here, patch->own_archive);
  const WorldTextures walls = FindWalls(archives, settings, request);
  Canvas preview;
  {
    const std::optional<FoundPicture> found = FindPicture(here, lump, archives);
    PrintSkipped(walls, err);
    const Picture* picture = found ? &found->picture : nullptr;
    // The picture shows the lines the program prints.
    const std::string picture_line =
        "Picture: " + PictureWords(lump, found) +
        (picture ? "" : "; the palettes and the plot are drawn alone") + "\n";
    // How the engine draws ends them; a note on what the screen may show
    // instead stands under the picture.
    const std::string lines = FiguresText(settings, drawing, stock, bright) +
                              picture_line + TexturesLine(walls) + "\n";
    PreviewText text = TextOfLines(lines);
    if (request.picture) text.picture_name = lump;
    text.notes = DrawingNotes(drawing);
    const std::string picture_note = PictureNote(drawing);
    if (picture != nullptr) {
      text.picture_note = picture_note;
    } else if (!picture_note.empty()) {
      text.notes.push_back(picture_note);
    }
    out << lines;
    for (const std::string& note : text.notes) out << note << "\n";
    if (!text.picture_note.empty()) out << text.picture_note << "\n";
    preview = DrawPreview(picture, walls,
                          PalettesFor(stock, bright, settings, drawing), text);
  }  // The picture is let go before the PNG is made.
  WritePng(output, EncodePng(preview));
  out << "Wrote " << output << "\n";
}

}  // namespace

std::string DefaultPicture(double game) {
  return FactsOf(GameOf(game)).console_picture;
}

int RunPreview(const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& err) {
  return RunCompanion("lumafix-preview", Usage().c_str(), arguments, out, err,
                      [&](const std::vector<std::string>& words) {
                        Preview(ParseArguments(words), out, err);
                      });
}

}  // namespace lumafix::preview
