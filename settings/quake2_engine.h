// The Quake 2 engines players run, and the facts of each in one table, the
// one owner of them (its rows stand in quake2_engine_table.cc): the names
// beside baseq2 that tell it, the script it reads lumafix's settings from,
// the names it knows them by and how each value maps to its own, the forms
// of its setting lines, where it keeps the player's files, its renderer
// library and how its renderers draw. The original engine (3.20) reads
// vid_gamma and gl_modulate from CONFIG.CFG and its intensity from
// REF_GL.DLL; Yamagi Quake II and q2pro rewrite their config on quit and
// have no REF_GL.DLL, but read AUTOEXEC.CFG before their renderer starts
// and never write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumafix {

class Directory;
struct Settings;

// An engine: the index of its row in the table.
enum class Quake2Engine : std::uint8_t {};

// Which lumafix setting a variable takes, and how.
enum class EngineValue {
  kGamma,         // gamma as it is (lower is brighter)
  kInverseGamma,  // 1 / gamma, rounded to two decimals (higher is brighter)
  kRendererIntensity,  // ref_gl_intensity, written only when above 0
  kModulate,           // gl_modulate, written only when not 0
};

struct EngineVariable {
  const char* name;
  EngineValue value;
  // Its value where nothing sets it, as the engine starts.
  double default_value;
};

// How a script line sets a variable: the original's "set vid_gamma .8 ",
// the name joined to the number text and its trailing blank, or the ports'
// "set vid_gamma 1.25", which they need for a variable of a renderer that
// has not started yet.
enum class LineForm { kNumberItem, kSetNameValue };

// The commands a script line sets a variable with: "set NAME VALUE",
// q2pro's "seta NAME VALUE" (set, and archived), or the bare "NAME VALUE".
enum class SettingCommand { kSet, kSeta, kBare };

// One of the player's own folders (user_folders.h).
enum class UserBase { kHome, kXdgData, kDocuments };

// A folder an engine keeps the player's files in: `folder` below the
// player's folder `base`, used only where it exists when `only_if_there`.
struct HomeRule {
  UserBase base;
  const char* folder;
  bool only_if_there;
};

// A file name that differs between systems (q2pro's config on Windows).
struct SystemName {
  const char* posix;
  const char* windows;
};

// How a renderer puts a palette's colours on the screen; the preview holds
// the formula of each and draws by the one a renderer names.
enum class DrawingModel {
  // The original's GL renderer: its vid_gamma table over pictures and
  // walls, the walls first multiplied by the intensity in REF_GL.DLL.
  kOriginalGl,
  // Yamagi's GL3: each colour multiplied by an intensity (gl3_intensity on
  // walls, gl3_intensity_2D on pictures), then raised to 1 / vid_gamma.
  kYamagiGl3,
  // Yamagi's GL1: the walls multiplied by gl1_intensity; vid_gamma on the
  // display's gamma ramp, 1 / vid_gamma over the whole screen.
  kYamagiGl1,
  // Yamagi's software renderer: the original's table for 2.1 - vid_gamma
  // over pictures and walls alike, no intensity.
  kYamagiSoft,
  // q2pro: its walls through the original's table, then multiplied by its
  // intensity; its pictures through that table only where it is told to.
  kQ2pro,
};

// One renderer of an engine, with its own defaults that change what it
// draws, as it ships.
struct RendererDrawing {
  // --renderer's word for it ("gl3") and its name ("GL3 renderer");
  // nullptr for an engine that has one renderer.
  const char* option;
  const char* name;
  DrawingModel model;
  // The intensity of its walls where nothing sets it, and its variable
  // ("gl3_intensity"); nullptr for the original's, which REF_GL.DLL holds,
  // and for a renderer that multiplies by none.
  double wall_intensity;
  const char* wall_intensity_variable;
  // What its pictures are multiplied by (1: nothing), and its variable
  // ("gl3_intensity_2D"); nullptr for none.
  double picture_intensity;
  const char* picture_intensity_variable;
  // Whether its pictures take vid_gamma, and where they do not, the
  // variable that gives it to them ("gl_gamma_scale_pics").
  bool pictures_take_gamma;
  const char* picture_gamma_variable;
};

struct EngineDrawing {
  // Its renderers, the one it starts with first.
  std::vector<RendererDrawing> renderers;
};

// A renderer library of an engine's, whose default intensity lumafix
// writes: the original's REF_GL.DLL.
struct RendererLibrary {
  // Its folder, from the game's data folder, and its name.
  const char* folder;
  const char* name;
  // The default intensity it ships with.
  double shipped_intensity;
};

struct EngineFacts {
  // Its row in the table (set by the table).
  Quake2Engine engine{};
  // The engine's name, as messages give it, as the notes on which engine
  // was written for name it, and as a title names it.
  const char* name;
  const char* note_name;
  const char* short_name;
  // --engine's word for it.
  const char* option;
  // Names in the folder above baseq2, any letter case, that tell it: each
  // entry is a set of names that must all be there ("quake2.exe
  // ref_soft.dll"), blank-separated.
  std::vector<const char*> telling_names;
  // Names inside baseq2 that tell it.
  std::vector<const char*> telling_data_names;
  // Told by its names only where no renderer library (REF_*.DLL, REF_*.SO)
  // stands beside them: such a folder is another engine's.
  bool has_no_renderer_libraries;
  // Its names are looked for before those of an engine of a higher rank
  // (Yamagi's Windows zip also holds the original's).
  int telling_rank;
  // The engine taken where nothing tells.
  bool taken_where_nothing_tells;
  // The script whose end gets the settings, "CONFIG" or "AUTOEXEC"; it is
  // made when it is missing.
  const char* settings_script;
  LineForm line_form;
  // The variables written, in this order.
  std::vector<EngineVariable> variables;
  // The library ref_gl_intensity goes into, where it has one; an engine
  // without one, a port, takes it in its own variables.
  std::optional<RendererLibrary> renderer_library;
  // The commands its scripts set a variable with.
  std::vector<SettingCommand> setting_commands;
  // The command it writes each archived variable back with when it quits,
  // as `set NAME "VALUE"`: kSet, or q2pro's kSeta.
  SettingCommand write_back_command;
  // Old names it takes for its own on every get and set: {old, own}.
  std::vector<std::pair<const char*, const char*>> renames;
  // The scripts it runs at start, in their order: loose files of its home
  // folder first (where it has one), else of baseq2.
  std::vector<SystemName> startup_scripts;
  // Its home folder, where it writes its config on quit and looks for its
  // scripts first: "baseq2" below the folder of the first rule that
  // applies (".yq2" below the home folder where that exists, else
  // "YamagiQ2" below the XDG data folder; on Windows below Documents).
  // Empty where it has none.
  std::vector<HomeRule> home_folders;
  // The config it writes on quit in the install's baseq2: the original's
  // always, a port's in a portable install (q2pro's on Windows always).
  SystemName game_folder_config;
  // How its renderers draw.
  EngineDrawing drawing;
};

// The table's rows, as quake2_engine_table.cc holds them.
std::vector<EngineFacts> EngineRows();

// The table, in its rows' order, each row's `engine` set.
const std::vector<EngineFacts>& EngineTable();

const EngineFacts& FactsOf(Quake2Engine engine);

// True for an engine without a renderer library of lumafix's to write, a
// port (Yamagi Quake II, q2pro): its summary and reports name it, and its
// own variables take ref_gl_intensity.
inline bool IsPort(const EngineFacts& facts) { return !facts.renderer_library; }

// The engine taken where nothing tells (the original).
const EngineFacts& DefaultEngine();

// The renderer library lumafix writes: the one of the table's engines that
// has one.
const RendererLibrary& TheRendererLibrary();

// --engine's words, as a message lists them: "original, yamagi or q2pro".
std::string EngineOptionWords();

// The variable of `facts` named `name` exactly; nullptr where lumafix
// writes none of that name for the engine.
const EngineVariable* VariableNamed(const EngineFacts& facts,
                                    std::string_view name);

// What takes ref_gl_intensity, as the dialogue names it: "REF_GL.DLL" for
// the original, the port's variables ("gl1_intensity and gl3_intensity")
// for a port.
std::string IntensityVariables(const EngineFacts& facts);

// The engines in the order their names are looked for (by rank): Yamagi's
// own names first (its Windows zip also holds the original's quake2.exe
// and ref_soft.dll), then q2pro's, then the original's.
std::vector<Quake2Engine> EnginesInTellingOrder();

// The engine --engine names (its word exactly), or nothing.
std::optional<Quake2Engine> EngineOfOption(std::string_view word);

// Which engine runs a game, and how that is known.
struct EngineChoice {
  enum class By { kOption, kFolder, kNothing };
  Quake2Engine engine = DefaultEngine().engine;
  By by = By::kNothing;
  // An engine told only where no renderer library stands beside its names
  // (q2pro), whose names stand beside the one told all the same.
  std::optional<Quake2Engine> beside;
};

// The engine that `parent` (the folder above the data directory) and
// `data` (the data directory) tell; the default when nothing tells.
EngineChoice TellQuake2Engine(const Directory& parent, const Directory& data);

// The engine for a run: the one `option` names, else the one the folders
// tell.
EngineChoice ChooseQuake2Engine(std::optional<Quake2Engine> option,
                                const Directory& parent, const Directory& data);

// The same for the data directory `data` (the current one), whose folder
// above is read only when no option names the engine; one that cannot be
// read tells nothing.
EngineChoice ChooseQuake2EngineHere(std::optional<Quake2Engine> option,
                                    const Directory& data);

// The line on standard error for a choice the player should know of: the
// default engine taken because nothing told, or an engine told while
// another's names stand beside it. Nothing otherwise.
std::optional<std::string> EngineChoiceNote(const EngineChoice& choice);

// One variable and the value a run writes for it.
struct EngineSetting {
  std::string name;
  double number = 0;
};

// The variables `facts` gets for `settings`, in the table's order, without
// those whose setting leaves them alone (ref_gl_intensity 0, gl_modulate
// 0) and, where the library takes it, ref_gl_intensity.
std::vector<EngineSetting> EngineSettings(const EngineFacts& facts,
                                          const Settings& settings);

// The script line that sets `setting` in `facts`' form.
std::string ScriptLine(const EngineFacts& facts, const EngineSetting& setting);

// Why `settings` cannot be written for `facts`, judged by the value each
// variable gets: a gamma of 0 or below, or not a number (every engine's
// gamma table turns the screen white at 0), and where the engine takes
// 1/gamma one whose rounded inverse is 0 ("gamma 0 cannot be used with
// Yamagi Quake II: choose one above 0 and at most 200"); a value whose
// number text holds a D exponent, of which the engines read only the
// digits before the D (1D+15 and above, a last digit more than 15 places
// after the point); a value that is not a number. Nothing when it can:
// every line then holds a plain decimal of at most 15 significant digits.
std::optional<std::string> WhyNotForEngine(const EngineFacts& facts,
                                           const Settings& settings);

struct UserFolders;

// The engine's home folder (its baseq2), by the first of its rules that
// applies to `folders`; nothing where it has none. Only looks.
std::optional<std::string> EngineHomeFolder(const EngineFacts& facts,
                                            const UserFolders& folders);

// The engine's own autoexec.cfg in the player's home folder, which it runs
// in place of baseq2's (the engine never writes one): its path when it is
// there. Only looks.
std::optional<std::string> HomeAutoexec(const EngineFacts& facts);

// The names of the scripts `facts` runs at start, in their order, as the
// system `folders` are of names them.
std::vector<std::string> StartupScripts(const EngineFacts& facts,
                                        const UserFolders& folders);

// A config the engine writes its settings into when it quits.
struct SavedConfig {
  std::string folder;  // its folder: the home folder, or "" for the game's
  std::string name;    // its name there, lower case
};

// Every config `facts` may save its settings in, its home folder's first,
// then the game folder's; whether each is there is for the caller to see.
std::vector<SavedConfig> SavedConfigs(const EngineFacts& facts,
                                      const UserFolders& folders);

// True when `facts` takes a line with `command` as a setting.
bool TakesCommand(const EngineFacts& facts, SettingCommand command);

// The name `facts` keeps the variable `name` under: its own for an old name
// it renames ("gl_modulate" is Yamagi's "r_modulate"), else `name` itself
// (names are matched exactly, in their letter case).
std::string_view OwnVariableName(const EngineFacts& facts,
                                 std::string_view name);

// The engines, in the table's order.
std::vector<Quake2Engine> Engines();

// A word the script filter drops a line for: a name of a variable lumafix
// writes, upper case, and whether it drops the line only where a
// gl_modulate is given.
struct FilterWord {
  std::string upper;
  bool with_modulate;
};

// The filter's words: INTENSITY, VID_GAMMA and GL_MODULATE, and every
// engine's own names of what lumafix writes, but for a name that holds a
// word dropped as often (GL1_INTENSITY holds INTENSITY).
const std::vector<FilterWord>& FilterWords();

// 1 / value rounded to two decimals, a half going up, worked out on the
// decimal that value's number text reads (1/.8 = 1.25, 1/1.6 = .625 gives
// .63). value must be above 0.
double InverseToHundredths(double value);

}  // namespace lumafix
