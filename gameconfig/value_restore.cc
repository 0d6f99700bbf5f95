#include "gameconfig/value_restore.h"

#include <algorithm>

#include "driver/files.h"
#include "gameconfig/lumafix_lines.h"
#include "gameconfig/setting_line.h"

namespace lumafix {

namespace {

// What one setting line becomes.
struct LineFate {
  bool handled = false;  // it sets a recorded variable
  const RecordedValue* player = nullptr;
  std::string variable;
  bool wrote = false;  // its value is one a run wrote
};

LineFate FateOf(std::string_view line, const SettingLine& setting,
                const std::vector<Quake2Engine>& engines,
                const UndoRecord& record) {
  LineFate fate;
  // The engine that wrote the value decides; where none did, the first
  // that has the variable recorded.
  for (const bool by_writer : {true, false}) {
    for (const Quake2Engine engine : engines) {
      const auto variable = VariableSetIn(FactsOf(engine), setting);
      if (!variable) continue;
      const RecordedValue* player = record.PlayerValue(engine, *variable);
      if (player == nullptr) continue;
      // Lumafix's value as a run wrote it, or as the engine writes it back
      // under its own name; the player's own line keeps its value.
      const bool wrote =
          HoldsValueLumafixWrote(record, engine, *variable, line, setting) &&
          EngineNumber(player->value) != setting.number;
      if (by_writer && !wrote) continue;
      return {true, player, std::string(*variable), wrote};
    }
  }
  return fate;
}

// Whether a line that is no setting line mentions a recorded variable of
// `engines`, by its own name or an old one: the name of the first.
std::optional<std::string> MentionedVariable(
    std::string_view line, const std::vector<Quake2Engine>& engines,
    const UndoRecord& record) {
  std::size_t first = line.find_first_not_of(" \t");
  if (first != std::string_view::npos && line.substr(first).starts_with("//")) {
    return std::nullopt;
  }
  for (const RecordedValue& value : record.player) {
    if (std::find(engines.begin(), engines.end(), value.engine) ==
        engines.end()) {
      continue;
    }
    if (MentionsName(line, value.variable)) return value.variable;
    for (const auto& [old_name, own] : FactsOf(value.engine).renames) {
      if (value.variable == own && MentionsName(line, old_name)) {
        return value.variable;
      }
    }
  }
  return std::nullopt;
}

template <typename Entry>
bool HasVariable(const std::vector<Entry>& entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const Entry& e) { return e.variable == name; });
}

}  // namespace

ValueRestore RestoreValues(const Directory& directory, const std::string& name,
                           const std::vector<Quake2Engine>& engines,
                           const std::vector<Quake2Engine>& savers,
                           const UndoRecord& record, File* output,
                           LineLimits limits) {
  ValueRestore restore;
  ScriptLines lines(directory, name, limits);
  const auto write_end = [&] {
    if (lines.end() != LineEnd::kNone) {
      WriteText(*output, LineEndText(lines.end()));
    }
  };
  while (lines.Next()) {
    const auto setting =
        lines.whole() ? ReadSettingLine(lines.text()) : std::nullopt;
    const LineFate fate =
        setting ? FateOf(lines.text(), *setting, engines, record) : LineFate{};
    if (fate.handled && fate.wrote) {
      const std::string& before = fate.player->value;
      if (!HasVariable(restore.put_back, fate.variable)) {
        restore.put_back.push_back(
            {fate.player->engine, fate.variable, before});
      }
      if (output != nullptr && !before.empty()) {
        WriteText(*output, WithValue(lines.text(), *setting, before));
        write_end();
      }
      continue;
    }
    if (fate.handled && EngineNumber(fate.player->value) != setting->number &&
        std::find(savers.begin(), savers.end(), fate.player->engine) !=
            savers.end()) {
      std::erase_if(restore.kept, [&](const ValueRestore::Kept& kept) {
        return kept.variable == fate.variable;
      });
      restore.kept.push_back(
          {fate.variable, std::string(setting->value), fate.player->value});
    } else if (!fate.handled) {
      if (const auto mentioned =
              MentionedVariable(lines.text(), engines, record);
          mentioned && !setting &&
          std::find(restore.other_lines.begin(), restore.other_lines.end(),
                    *mentioned) == restore.other_lines.end()) {
        restore.other_lines.push_back(*mentioned);
      }
    }
    if (output != nullptr) {
      lines.WriteTo(*output);
      write_end();
    }
  }
  lines.Close();
  return restore;
}

}  // namespace lumafix
