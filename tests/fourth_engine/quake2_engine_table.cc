// The engine table with one more row, of an engine made up for the test
// that a build with it tells, writes, undoes and draws a fourth engine
// though no other file has changed: the shipped rows, then Kestrel's.
#define EngineRows ShippedEngineRows
#include "settings/quake2_engine_table.cc"
#undef EngineRows

namespace lumafix {

std::vector<EngineFacts> EngineRows() {
  std::vector<EngineFacts> rows = ShippedEngineRows();
  rows.push_back({
      .name = "Kestrel Quake II",
      .note_name = "Kestrel",
      .short_name = "Kestrel",
      .option = "kestrel",
      .telling_names = {"kestrel.exe", "kestrel"},
      .telling_data_names = {},
      .has_no_renderer_libraries = true,
      .telling_rank = 1,
      .taken_where_nothing_tells = false,
      .settings_script = "AUTOEXEC",
      .line_form = LineForm::kSetNameValue,
      // Words no other engine uses: its lines are filtered by them alone.
      // Its renderers raise a colour to 1/vid_gamma, as Yamagi's do.
      .variables = {{"vid_gamma", EngineValue::kInverseGamma, 1},
                    {"k_brightness", EngineValue::kRendererIntensity, 1.5},
                    {"k_lightmix", EngineValue::kModulate, 1}},
      .renderer_library = std::nullopt,
      .setting_commands = {SettingCommand::kSet, SettingCommand::kSeta},
      .write_back_command = SettingCommand::kSeta,
      .renames = {{"gl_modulate", "k_lightmix"}},
      .startup_scripts = {{"default.cfg", "default.cfg"},
                          {"kestrel.cfg", "kestrel.cfg"},
                          {"autoexec.cfg", "autoexec.cfg"}},
      .home_folders = {{UserBase::kHome, ".kestrel", false}},
      .game_folder_config = {"kestrel.cfg", "kestrel.cfg"},
      .drawing = {{{"sharp", "sharp renderer", DrawingModel::kYamagiGl3, 1.5,
                    "k_brightness", 1, nullptr, true, nullptr},
                   {"flat", "flat renderer", DrawingModel::kYamagiSoft, 1,
                    nullptr, 1, nullptr, true, nullptr}}},
  });
  return rows;
}

}  // namespace lumafix
