/*
 * Works out which Quake 2 engine the settings are for, and turns the settings into what that
 * engine takes: variables, script lines, script and config names, and a reason when a value cannot
 * be used. The answers come from one table, built from EngineRows on first use and not changed
 * afterwards, so references and pointers into it stay good. An engine given as an option wins;
 * otherwise the names in the folders decide, tried in telling order. The chosen row then goes to
 * the functions that write or check settings. WhyNotForEngine has to accept the settings before
 * EngineSettings is used, because the inverse gamma divides by gamma's digits.
 */
#include "settings/quake2_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/user_folders.h"
#include "driver/word_list.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// True when every blank-separated name of `names` is in `directory`.
bool AllThere(const Directory& directory, std::string_view names) {
  // An empty list counts as all there, since the loop then has nothing to refuse.
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string_view::npos) end = names.size();
    if (directory.NameOnDisk(names.substr(start, end - start)).empty()) {
      return false;
    }
    // After the last name this is one past the length, which the loop's test takes as the end.
    start = end + 1;
  }
  return true;
}

// Looks for a file named REF_*.DLL or REF_*.SO in either letter case, so ref_gl.so counts as well
// as REF_GL.DLL.
bool HasRendererLibrary(const Directory& parent) {
  for (const std::string& name : parent.names()) {
    const std::string upper = UpperAscii(name);
    if (upper.starts_with("REF_") &&
        (upper.ends_with(".DLL") || upper.ends_with(".SO"))) {
      return true;
    }
  }
  return false;
}

// The engine's names are in the folders, whatever else is there.
bool NamesThere(const EngineFacts& facts, const Directory& parent,
                const Directory& data) {
  // Each entry is one alternative: the names inside an entry must all be present, but one complete
  // entry is enough. A single data name is enough too.
  for (const char* names : facts.telling_names) {
    if (AllThere(parent, names)) return true;
  }
  for (const char* name : facts.telling_data_names) {
    if (!data.NameOnDisk(name).empty()) return true;
  }
  return false;
}

// Names alone do not tell an engine that ships no renderer libraries: if a REF_ library lies in
// the parent folder, the row is passed over here, and TellQuake2Engine may still report it as
// standing beside the told engine.
bool Tells(const EngineFacts& facts, const Directory& parent,
           const Directory& data) {
  if (!NamesThere(facts, parent, data)) return false;
  return !(facts.has_no_renderer_libraries && HasRendererLibrary(parent));
}

// The setting of lumafix's that a variable's value comes from, as the
// messages name it.
std::string SettingName(std::optional<EngineValue> value) {
  // A variable that was not found is named as gamma. The return after the switch serves a number
  // outside the enum.
  switch (value.value_or(EngineValue::kGamma)) {
    case EngineValue::kGamma:
    case EngineValue::kInverseGamma:
      return "gamma";
    case EngineValue::kRendererIntensity:
      return "ref_gl_intensity";
    case EngineValue::kModulate:
      return "gl_modulate";
  }
  return "gamma";
}

// The power of ten in InverseToHundredths goes up to 10^38, which fits in 128 bits (about 3.4 x
// 10^38) but not in 64. The __extension__ mark keeps pedantic builds from warning about the type.
__extension__ using Unsigned128 = unsigned __int128;

// Writes the digits from the last to the first. The test stands at the end of the loop so that 0
// gives "0" and not an empty text.
std::string DecimalText(Unsigned128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

}  // namespace

const std::vector<EngineFacts>& EngineTable() {
  // Made at its first use, so that no other file's start-up depends on the
  // order the program's parts start in.
  static const std::vector<EngineFacts> table = [] {
    std::vector<EngineFacts> rows = EngineRows();
    // A row's engine is its position, so EngineRows must list the rows in the order of the
    // Quake2Engine values. FactsOf indexes the table on the strength of this.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].engine = static_cast<Quake2Engine>(i);
    }
    return rows;
  }();
  return table;
}

// A number beyond the table, as a cast could produce, gets the default engine's row instead of a
// read past the end.
const EngineFacts& FactsOf(Quake2Engine engine) {
  const std::vector<EngineFacts>& table = EngineTable();
  const auto index = static_cast<std::size_t>(engine);
  return index < table.size() ? table[index] : DefaultEngine();
}

// The first row marked for the purpose wins; with none marked it is the first row, so the table
// must not be empty.
const EngineFacts& DefaultEngine() {
  for (const EngineFacts& facts : EngineTable()) {
    if (facts.taken_where_nothing_tells) return facts;
  }
  return EngineTable().front();
}

// Returns the first library in table order; a second row with a different library would not be
// seen here.
const RendererLibrary& TheRendererLibrary() {
  for (const EngineFacts& facts : EngineTable()) {
    if (facts.renderer_library) return *facts.renderer_library;
  }
  // A table without one writes into no library: a name that no folder
  // holds.
  static constexpr RendererLibrary kNone = {"..", "", 0};
  return kNone;
}

std::vector<Quake2Engine> Engines() {
  std::vector<Quake2Engine> engines;
  for (const EngineFacts& facts : EngineTable()) {
    engines.push_back(facts.engine);
  }
  return engines;
}

// The sort is stable, so engines of equal rank keep their table order and the telling gives the
// same result on each run.
std::vector<Quake2Engine> EnginesInTellingOrder() {
  std::vector<Quake2Engine> engines = Engines();
  std::stable_sort(engines.begin(), engines.end(),
                   [](Quake2Engine a, Quake2Engine b) {
                     return FactsOf(a).telling_rank < FactsOf(b).telling_rank;
                   });
  return engines;
}

std::string EngineOptionWords() {
  std::vector<std::string> words;
  for (const EngineFacts& facts : EngineTable())
    words.emplace_back(facts.option);
  return ListedWords(words, " or ");
}

const std::vector<FilterWord>& FilterWords() {
  static const std::vector<FilterWord> words = [] {
    // The flag marks the words that belong to gl_modulate; the rows' own variables are added with
    // the same rule.
    std::vector<FilterWord> all = {
        {"INTENSITY", false}, {"VID_GAMMA", false}, {"GL_MODULATE", true}};
    for (const EngineFacts& facts : EngineTable()) {
      for (const EngineVariable& variable : facts.variables) {
        all.push_back({UpperAscii(variable.name),
                       variable.value == EngineValue::kModulate});
      }
    }
    // A word that holds another dropped at least as often drops nothing
    // more.
    std::vector<FilterWord> kept;
    for (const FilterWord& word : all) {
      // A word is left out when another word is part of it and is not tied to gl_modulate more
      // narrowly. For example, a variable whose name contains INTENSITY adds nothing to INTENSITY
      // itself. Two equal words with the same flag would each rule out the other, so the address
      // test lets the earlier one stay; this needs the vector to keep still during the loop.
      const bool held =
          std::any_of(all.begin(), all.end(), [&](const FilterWord& other) {
            return &other != &word &&
                   word.upper.find(other.upper) != std::string::npos &&
                   (!other.with_modulate || word.with_modulate) &&
                   (other.upper != word.upper || &other < &word);
          });
      if (!held) kept.push_back(word);
    }
    return kept;
  }();
  return words;
}

// Letter case counts. The pointer leads into the row's own list, and null means that the engine
// has no such variable.
const EngineVariable* VariableNamed(const EngineFacts& facts,
                                    std::string_view name) {
  for (const EngineVariable& variable : facts.variables) {
    if (name == variable.name) return &variable;
  }
  return nullptr;
}

// The library's name stands in for the variables when the row has a library, matching
// EngineSettings, which then writes no intensity variable.
std::string IntensityVariables(const EngineFacts& facts) {
  if (facts.renderer_library) return facts.renderer_library->name;
  std::vector<std::string> names;
  for (const EngineVariable& variable : facts.variables) {
    if (variable.value == EngineValue::kRendererIntensity) {
      names.push_back(variable.name);
    }
  }
  return ListedWords(names, " and ");
}

std::optional<Quake2Engine> EngineOfOption(std::string_view word) {
  for (const EngineFacts& facts : EngineTable()) {
    if (word == facts.option) return facts.engine;
  }
  return std::nullopt;
}

EngineChoice TellQuake2Engine(const Directory& parent, const Directory& data) {
  EngineChoice choice;
  // The first engine in telling order whose row tells is taken, so the rank settles a folder that
  // fits several.
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    if (!Tells(FactsOf(engine), parent, data)) continue;
    choice.engine = engine;
    choice.by = EngineChoice::By::kFolder;
    break;
  }
  // When nothing tells, the choice goes back as it was constructed, and EngineChoiceNote words
  // that case separately.
  if (choice.by != EngineChoice::By::kFolder) return choice;
  // Looks for a second engine by names alone. Tells would refuse it whenever a REF_ library is
  // there, which is just the case where files of two engines lie side by side.
  for (const EngineFacts& facts : EngineTable()) {
    if (facts.engine != choice.engine && facts.has_no_renderer_libraries &&
        NamesThere(facts, parent, data)) {
      choice.beside = facts.engine;
      break;
    }
  }
  return choice;
}

EngineChoice ChooseQuake2Engine(std::optional<Quake2Engine> option,
                                const Directory& parent,
                                const Directory& data) {
  if (option) return {*option, EngineChoice::By::kOption, std::nullopt};
  return TellQuake2Engine(parent, data);
}

EngineChoice ChooseQuake2EngineHere(std::optional<Quake2Engine> option,
                                    const Directory& data) {
  // With an option the folder above is not read, so a failure to read it cannot matter; the empty
  // Directory only fills the parameter.
  if (option) return ChooseQuake2Engine(option, Directory(), data);
  Directory parent;
  try {
    // If the read throws, parent stays empty, and the names in the data folder can still tell an
    // engine.
    parent = Directory::Read(TheRendererLibrary().folder);
  } catch (const RunError&) {
    // A folder above that cannot be read tells no engine; a library there
    // is met later, with its own report.
  }
  return ChooseQuake2Engine(std::nullopt, parent, data);
}

// There is a note only where the user may want to correct the choice: when nothing told the
// engine, or when another stands beside it. An engine given as an option yields none.
std::optional<std::string> EngineChoiceNote(const EngineChoice& choice) {
  const EngineFacts& told = FactsOf(choice.engine);
  if (choice.by == EngineChoice::By::kNothing) {
    std::vector<std::string> names;
    std::vector<std::string> options;
    for (const EngineFacts& facts : EngineTable()) {
      if (facts.engine == told.engine) continue;
      names.emplace_back(facts.name);
      options.push_back(Unbroken(std::string("--engine ") + facts.option));
    }
    return std::string("the Quake 2 settings were written for ") +
           told.note_name +
           ": nothing beside this folder tells which engine you play with "
           "(for " +
           ListedWords(names, " or ") + ", give " +
           ListedWords(options, " or ") + ")";
  }
  if (choice.beside) {
    const EngineFacts& beside = FactsOf(*choice.beside);
    return std::string(beside.name) + " stands beside " + told.note_name +
           "'s files: the Quake 2 settings were written for " + told.note_name +
           " (for " + beside.name + ", give " +
           Unbroken(std::string("--engine ") + beside.option) + ")";
  }
  return std::nullopt;
}

// Gives 1/value rounded to hundredths, halves upwards, in whole-number arithmetic on the decimal
// digits, so no binary rounding error can tip a half. The value must be finite and above 0, as its
// digits are the divisor. For .95 (95 x 10^-2) the power is 4 and 10000 / 95 is 105 with 25 left;
// twice 25 is below 95, so the result is 1.05.
double InverseToHundredths(double value) {
  const Decimal decimal = DecimalOf(value);
  // 100 / (digits x 10^exponent) = 10^(2 - exponent) / digits.
  const int power = 2 - decimal.exponent;
  if (power < 0) return 0;  // below a hundredth's half
  // 10^39 would overflow the 128-bit numerator, so such tiny values take the ordinary division.
  if (power > 38) return Store(Divide(1, value));
  Unsigned128 numerator = 1;
  for (int i = 0; i < power; ++i) numerator *= 10;
  const auto digits = static_cast<Unsigned128>(decimal.digits);
  Unsigned128 hundredths = numerator / digits;
  // Doubling the remainder compares it with half the divisor without a fraction. For 200 the
  // division is 1 / 2: 0 with 1 left, which rounds up to .01. For 201 it is 100 / 201, which
  // rounds down to 0.
  if (2 * (numerator % digits) >= digits) ++hundredths;
  return NumberFromText(DecimalText(hundredths) + "D-2");
}

// Lists the variables in the row's order. Gamma is written in either form whatever its value,
// while an intensity or gl_modulate of 0 means leave alone and is left out.
std::vector<EngineSetting> EngineSettings(const EngineFacts& facts,
                                          const Settings& settings) {
  std::vector<EngineSetting> written;
  for (const EngineVariable& variable : facts.variables) {
    switch (variable.value) {
      case EngineValue::kGamma:
        written.push_back({variable.name, settings.gamma});
        break;
      case EngineValue::kInverseGamma:
        written.push_back({variable.name, InverseToHundredths(settings.gamma)});
        break;
      case EngineValue::kRendererIntensity:
        // Only an engine without a renderer library gets the intensity as a variable. A NaN fails
        // this comparison and is left out, whereas a NaN gl_modulate passes its own test below and
        // is caught by WhyNotForEngine.
        if (!facts.renderer_library && settings.ref_gl_intensity > 0) {
          written.push_back({variable.name, settings.ref_gl_intensity});
        }
        break;
      case EngineValue::kModulate:
        if (settings.gl_modulate != 0) {
          written.push_back({variable.name, settings.gl_modulate});
        }
        break;
    }
  }
  return written;
}

std::string ScriptLine(const EngineFacts& facts, const EngineSetting& setting) {
  if (facts.line_form == LineForm::kNumberItem) {
    // NumberText brings its own blank before a number such as 1, so none is added here:
    // gl_modulate 1 becomes "set gl_modulate 1 ", with the blank at the end.
    return "set " + setting.name + NumberText(setting.number) + " ";
  }
  return "set " + setting.name + " " + BareNumberText(setting.number);
}

// Returns the reason as message text, or nothing when the engine can take the settings. The order
// of the tests matters: gamma must be known to be finite and above 0 before its inverse is worked
// out, here and again in EngineSettings.
std::optional<std::string> WhyNotForEngine(const EngineFacts& facts,
                                           const Settings& settings) {
  const std::string cannot =
      std::string(" cannot be used with ") + facts.name + ": ";
  // Where vid_gamma is 1/gamma, a gamma above 200 makes it 0, and every
  // colour black.
  bool inverse = false;
  for (const EngineVariable& variable : facts.variables) {
    inverse = inverse || variable.value == EngineValue::kInverseGamma;
  }
  const std::string range =
      inverse ? "choose one above 0 and at most 200" : "choose one above 0";
  if (!std::isfinite(settings.gamma)) {
    return "a gamma that is not a number" + cannot + range;
  }
  if (!(settings.gamma > 0) ||
      (inverse && InverseToHundredths(settings.gamma) == 0)) {
    return "gamma " + BareNumberText(settings.gamma) + cannot + range;
  }
  // The engines read a number as far as its digits go: of the number text
  // 1D+15 they take 1.
  for (const EngineSetting& written : EngineSettings(facts, settings)) {
    // An EngineSetting carries only the name, so its kind is looked up again to word the message
    // after the user's own setting.
    const EngineVariable* variable = VariableNamed(facts, written.name);
    const std::optional<EngineValue> value =
        variable != nullptr ? std::optional(variable->value) : std::nullopt;
    const std::string setting = SettingName(value);
    if (!std::isfinite(written.number)) {
      return "a " + setting + " that is not a number" + cannot +
             "choose a number, or 0 to leave it alone";
    }
    const std::string text = BareNumberText(written.number);
    const std::size_t d = text.find('D');
    if (d == std::string::npos) continue;
    const std::string read =
        "the engine reads only the digits before the D, " + text.substr(0, d);
    // The user did not type this number, so the message shows the gamma that led to it. A gamma of
    // 1D-16, for example, has the inverse 1D+16, and only a larger gamma brings that down.
    if (value == EngineValue::kInverseGamma) {
      return "gamma " + BareNumberText(settings.gamma) + cannot + "its " +
             written.name + ", 1/gamma, is " + text + ", and " + read +
             "; choose a larger gamma";
    }
    return setting + " " + text + cannot + read +
           "; choose one below 1D+15 with at most 15 digits after the point";
  }
  return std::nullopt;
}

std::optional<std::string> EngineHomeFolder(const EngineFacts& facts,
                                            const UserFolders& folders) {
  // The rules are tried in order and the first that applies wins. One is skipped when its base
  // folder is unknown, or when it asks for a folder that is not there. The baseq2 folder inside is
  // not checked, so the path returned may not exist.
  for (const HomeRule& rule : facts.home_folders) {
    const std::string& base = rule.base == UserBase::kHome ? folders.home
                              : rule.base == UserBase::kXdgData
                                  ? folders.xdg_data_home
                                  : folders.documents;
    if (base.empty()) continue;
    const std::string folder = JoinPath(base, rule.folder);
    if (rule.only_if_there && !IsDirectory(folder)) continue;
    return JoinPath(folder, "baseq2");
  }
  return std::nullopt;
}

std::optional<std::string> HomeAutoexec(const EngineFacts& facts) {
  const auto folder = EngineHomeFolder(facts, ReadUserFolders());
  if (!folder) return std::nullopt;
  // The ports find only the lower-case name where letter case matters.
  const std::string path = JoinPath(*folder, "autoexec.cfg");
  const PathKind kind = KindOfPath(path);
  // A link is accepted as it is, without a look at what it points to; a directory of that name is
  // not.
  if (kind == PathKind::kRegular || kind == PathKind::kLink) return path;
  return std::nullopt;
}

namespace {

const char* OnSystem(const SystemName& name, const UserFolders& folders) {
  return folders.windows ? name.windows : name.posix;
}

}  // namespace

std::vector<std::string> StartupScripts(const EngineFacts& facts,
                                        const UserFolders& folders) {
  std::vector<std::string> names;
  for (const SystemName& name : facts.startup_scripts) {
    names.emplace_back(OnSystem(name, folders));
  }
  return names;
}

// The home folder's file comes first when a rule yields such a folder. The entries are candidates
// only: nothing here checks that the files exist.
std::vector<SavedConfig> SavedConfigs(const EngineFacts& facts,
                                      const UserFolders& folders) {
  std::vector<SavedConfig> configs;
  const std::string name = OnSystem(facts.game_folder_config, folders);
  if (const auto home = EngineHomeFolder(facts, folders)) {
    configs.push_back({*home, name});
  }
  configs.push_back({"", name});
  return configs;
}

bool TakesCommand(const EngineFacts& facts, SettingCommand command) {
  for (const SettingCommand taken : facts.setting_commands) {
    if (taken == command) return true;
  }
  return false;
}

// A name without a rename comes back as the view that was passed in, so the caller's text must
// outlive the result.
std::string_view OwnVariableName(const EngineFacts& facts,
                                 std::string_view name) {
  for (const auto& [old_name, own] : facts.renames) {
    if (name == old_name) return own;
  }
  return name;
}

}  // namespace lumafix
