#include "settings/quake2_engine.h"

#include <cmath>
#include <cstdint>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "driver/system_paths.h"
#include "driver/user_folders.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

const EngineFacts kOriginalFacts = {
    .engine = Quake2Engine::kOriginal,
    .name = "the original Quake 2",
    .option = "original",
    .telling_names = {"ref_gl.dll", "quake2.exe ref_soft.dll"},
    .telling_data_names = {},
    .has_no_renderer_libraries = false,
    .settings_script = "CONFIG",
    .line_form = LineForm::kNumberItem,
    .variables = {{"vid_gamma", EngineValue::kGamma},
                  {"gl_modulate", EngineValue::kModulate}},
    .patches_renderer_library = true,
    .own_modulate_word = nullptr,
    .setting_commands = {SettingCommand::kSet, SettingCommand::kBare},
    .write_back_command = SettingCommand::kSet,
    .renames = {},
    .startup_scripts = {{"default.cfg", "default.cfg"},
                        {"config.cfg", "config.cfg"},
                        {"autoexec.cfg", "autoexec.cfg"}},
    .home_folders = {},
    .game_folder_config = {"config.cfg", "config.cfg"},
    .drawing = {{{nullptr, nullptr, DrawingModel::kOriginalGl,
                  kShippedIntensity, nullptr, 1, nullptr, true, nullptr}}},
};

// Its GL renderers raise a colour to the power 1/vid_gamma, where the
// original lowers it by vid_gamma: the original's gamma g is 1/g here. GL1
// multiplies textures by gl1_intensity as the original's renderer does by
// its default intensity; GL3, the default renderer, lit surfaces by
// gl3_intensity; in both 1 leaves them as they are. gl_modulate is renamed
// r_modulate on every get and set.
const EngineFacts kYamagiFacts = {
    .engine = Quake2Engine::kYamagi,
    .name = "Yamagi Quake II",
    .option = "yamagi",
    .telling_names = {"ref_gl1.dll", "ref_gl1.so", "ref_gl3.dll", "ref_gl3.so",
                      "ref_gles3.dll", "ref_gles3.so", "yquake2.exe"},
    .telling_data_names = {},
    .has_no_renderer_libraries = false,
    .settings_script = "AUTOEXEC",
    .line_form = LineForm::kSetNameValue,
    .variables = {{"vid_gamma", EngineValue::kInverseGamma},
                  {"gl1_intensity", EngineValue::kRendererIntensity},
                  {"gl3_intensity", EngineValue::kRendererIntensity},
                  {"r_modulate", EngineValue::kModulate}},
    .patches_renderer_library = false,
    .own_modulate_word = "R_MODULATE",
    // It has no seta, and a bare line fails for a variable of a renderer
    // that has not started yet.
    .setting_commands = {SettingCommand::kSet},
    .write_back_command = SettingCommand::kSet,
    .renames = {{"gl_modulate", "r_modulate"}, {"intensity", "gl1_intensity"}},
    .startup_scripts = {{"default.cfg", "default.cfg"},
                        {"yq2.cfg", "yq2.cfg"},
                        {"config.cfg", "config.cfg"},
                        {"autoexec.cfg", "autoexec.cfg"}},
    .home_folders = {{UserBase::kHome, ".yq2", true},
                     {UserBase::kXdgData, "YamagiQ2", false},
                     {UserBase::kDocuments, "YamagiQ2", false}},
    // With -portable.
    .game_folder_config = {"config.cfg", "config.cfg"},
    .drawing = {{{"gl3", "GL3 renderer", DrawingModel::kYamagiGl3, 1.5,
                  "gl3_intensity", 1.5, "gl3_intensity_2D", true, nullptr},
                 {"gl1", "GL1 renderer", DrawingModel::kYamagiGl1, 2,
                  "gl1_intensity", 1, nullptr, true, nullptr},
                 {"soft", "software renderer", DrawingModel::kYamagiSoft, 1,
                  nullptr, 1, nullptr, true, nullptr}}},
};

// The original's vid_gamma table and names; its intensity is not archived,
// so only a script that runs at every start keeps it.
const EngineFacts kQ2proFacts = {
    .engine = Quake2Engine::kQ2pro,
    .name = "q2pro",
    .option = "q2pro",
    .telling_names = {"q2pro", "q2pro.exe", "q2pro64.exe"},
    .telling_data_names = {"q2pro.menu"},
    .has_no_renderer_libraries = true,
    .settings_script = "AUTOEXEC",
    .line_form = LineForm::kSetNameValue,
    .variables = {{"vid_gamma", EngineValue::kGamma},
                  {"intensity", EngineValue::kRendererIntensity},
                  {"gl_modulate", EngineValue::kModulate}},
    .patches_renderer_library = false,
    .own_modulate_word = nullptr,
    .setting_commands = {SettingCommand::kSet, SettingCommand::kSeta},
    .write_back_command = SettingCommand::kSeta,
    .renames = {},
    // On Windows its config is q2config.cfg, and config.cfg is not run.
    .startup_scripts = {{"default.cfg", "default.cfg"},
                        {"config.cfg", "q2config.cfg"},
                        {"autoexec.cfg", "autoexec.cfg"},
                        {"postexec.cfg", "postexec.cfg"},
                        {"postinit.cfg", "postinit.cfg"}},
    // A system-wide build on Linux; a portable one has none.
    .home_folders = {{UserBase::kHome, ".q2pro", true}},
    .game_folder_config = {"config.cfg", "q2config.cfg"},
    .drawing = {{{nullptr, nullptr, DrawingModel::kQ2pro, 2, "intensity", 1,
                  nullptr, false, "gl_gamma_scale_pics"}}},
};

// True when every blank-separated name of `names` is in `directory`.
bool AllThere(const Directory& directory, std::string_view names) {
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string_view::npos) end = names.size();
    if (directory.NameOnDisk(names.substr(start, end - start)).empty()) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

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
  for (const char* names : facts.telling_names) {
    if (AllThere(parent, names)) return true;
  }
  for (const char* name : facts.telling_data_names) {
    if (!data.NameOnDisk(name).empty()) return true;
  }
  return false;
}

bool Tells(const EngineFacts& facts, const Directory& parent,
           const Directory& data) {
  if (!NamesThere(facts, parent, data)) return false;
  return !(facts.has_no_renderer_libraries && HasRendererLibrary(parent));
}

// How the table's variable `name` takes its value.
std::optional<EngineValue> ValueOf(const EngineFacts& facts,
                                   std::string_view name) {
  for (const EngineVariable& variable : facts.variables) {
    if (name == variable.name) return variable.value;
  }
  return std::nullopt;
}

// The setting of lumafix's that a variable's value comes from, as the
// messages name it.
std::string SettingName(std::optional<EngineValue> value) {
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

__extension__ using Unsigned128 = unsigned __int128;

std::string DecimalText(Unsigned128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

}  // namespace

const EngineFacts& FactsOf(Quake2Engine engine) {
  switch (engine) {
    case Quake2Engine::kYamagi:
      return kYamagiFacts;
    case Quake2Engine::kQ2pro:
      return kQ2proFacts;
    case Quake2Engine::kOriginal:
      break;
  }
  return kOriginalFacts;
}

std::string IntensityVariables(const EngineFacts& facts) {
  if (facts.patches_renderer_library) return "REF_GL.DLL";
  std::vector<std::string> names;
  for (const EngineVariable& variable : facts.variables) {
    if (variable.value == EngineValue::kRendererIntensity) {
      names.push_back(variable.name);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

std::optional<Quake2Engine> EngineOfOption(std::string_view word) {
  for (const Quake2Engine engine : kEnginesInTellingOrder) {
    if (word == FactsOf(engine).option) return engine;
  }
  return std::nullopt;
}

EngineChoice TellQuake2Engine(const Directory& parent, const Directory& data) {
  EngineChoice choice;
  for (const Quake2Engine engine : kEnginesInTellingOrder) {
    if (!Tells(FactsOf(engine), parent, data)) continue;
    choice.engine = engine;
    choice.by = EngineChoice::By::kFolder;
    break;
  }
  choice.q2pro_beside = choice.by == EngineChoice::By::kFolder &&
                        choice.engine == Quake2Engine::kOriginal &&
                        NamesThere(kQ2proFacts, parent, data);
  return choice;
}

EngineChoice ChooseQuake2Engine(std::optional<Quake2Engine> option,
                                const Directory& parent,
                                const Directory& data) {
  if (option) return {*option, EngineChoice::By::kOption, false};
  return TellQuake2Engine(parent, data);
}

EngineChoice ChooseQuake2EngineHere(std::optional<Quake2Engine> option,
                                    const Directory& data) {
  if (option) return ChooseQuake2Engine(option, Directory(), data);
  Directory parent;
  try {
    parent = Directory::Read(kRendererDirectory);
  } catch (const RunError&) {
    // A folder above that cannot be read tells no engine; a library there
    // is met later, with its own report.
  }
  return ChooseQuake2Engine(std::nullopt, parent, data);
}

std::optional<std::string> EngineChoiceNote(const EngineChoice& choice) {
  if (choice.by == EngineChoice::By::kNothing) {
    return "the Quake 2 settings were written for the original engine: "
           "nothing beside this folder tells which engine you play with "
           "(for Yamagi Quake II or q2pro, give " +
           Unbroken("--engine yamagi") + " or " + Unbroken("--engine q2pro") +
           ")";
  }
  if (choice.q2pro_beside) {
    return "q2pro stands beside the original engine's files: the Quake 2 "
           "settings were written for the original engine (for q2pro, give " +
           Unbroken("--engine q2pro") + ")";
  }
  return std::nullopt;
}

double InverseToHundredths(double value) {
  const Decimal decimal = DecimalOf(value);
  // 100 / (digits x 10^exponent) = 10^(2 - exponent) / digits.
  const int power = 2 - decimal.exponent;
  if (power < 0) return 0;  // below a hundredth's half
  if (power > 38) return Store(Divide(1, value));
  Unsigned128 numerator = 1;
  for (int i = 0; i < power; ++i) numerator *= 10;
  const auto digits = static_cast<Unsigned128>(decimal.digits);
  Unsigned128 hundredths = numerator / digits;
  if (2 * (numerator % digits) >= digits) ++hundredths;
  return NumberFromText(DecimalText(hundredths) + "D-2");
}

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
        if (!facts.patches_renderer_library && settings.ref_gl_intensity > 0) {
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
    return "set " + setting.name + NumberText(setting.number) + " ";
  }
  return "set " + setting.name + " " + BareNumberText(setting.number);
}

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
    const std::optional<EngineValue> value = ValueOf(facts, written.name);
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

std::string_view OwnVariableName(const EngineFacts& facts,
                                 std::string_view name) {
  for (const auto& [old_name, own] : facts.renames) {
    if (name == old_name) return own;
  }
  return name;
}

}  // namespace lumafix
