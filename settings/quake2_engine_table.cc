// The rows of the Quake 2 engine table (quake2_engine.h): one for each
// engine, all of its facts in it. An engine is added by a row here and
// nowhere else.
#include "settings/quake2_engine.h"

namespace lumafix {

std::vector<EngineFacts> EngineRows() {
  // The original's REF_GL.DLL, in the folder above baseq2.
  constexpr RendererLibrary kRefGl = {"..", "REF_GL.DLL", 2};
  return {
      {
          .name = "the original Quake 2",
          .note_name = "the original engine",
          .short_name = "original engine",
          .option = "original",
          .telling_names = {"ref_gl.dll", "quake2.exe ref_soft.dll"},
          .telling_data_names = {},
          .has_no_renderer_libraries = false,
          .telling_rank = 2,
          .taken_where_nothing_tells = true,
          .settings_script = "CONFIG",
          .line_form = LineForm::kNumberItem,
          .variables = {{"vid_gamma", EngineValue::kGamma, 1},
                        {"gl_modulate", EngineValue::kModulate, 1}},
          .renderer_library = kRefGl,
          .setting_commands = {SettingCommand::kSet, SettingCommand::kBare},
          .write_back_command = SettingCommand::kSet,
          .renames = {},
          .startup_scripts = {{"default.cfg", "default.cfg"},
                              {"config.cfg", "config.cfg"},
                              {"autoexec.cfg", "autoexec.cfg"}},
          .home_folders = {},
          .game_folder_config = {"config.cfg", "config.cfg"},
          .drawing = {{{nullptr, nullptr, DrawingModel::kOriginalGl,
                        kRefGl.shipped_intensity, nullptr, 1, nullptr, true,
                        nullptr}}},
      },
      // Its GL renderers raise a colour to the power 1/vid_gamma, where the
      // original lowers it by vid_gamma: the original's gamma g is 1/g here.
      // GL1 multiplies textures by gl1_intensity as the original's renderer
      // does by its default intensity; GL3, the default renderer, lit
      // surfaces by gl3_intensity; in both 1 leaves them as they are.
      // gl_modulate is renamed r_modulate on every get and set.
      {
          .name = "Yamagi Quake II",
          .note_name = "Yamagi Quake II",
          .short_name = "Yamagi Quake II",
          .option = "yamagi",
          .telling_names = {"ref_gl1.dll", "ref_gl1.so", "ref_gl3.dll",
                            "ref_gl3.so", "ref_gles3.dll", "ref_gles3.so",
                            "yquake2.exe"},
          .telling_data_names = {},
          .has_no_renderer_libraries = false,
          .telling_rank = 0,
          .taken_where_nothing_tells = false,
          .settings_script = "AUTOEXEC",
          .line_form = LineForm::kSetNameValue,
          .variables = {{"vid_gamma", EngineValue::kInverseGamma, 1},
                        {"gl1_intensity", EngineValue::kRendererIntensity, 2},
                        {"gl3_intensity", EngineValue::kRendererIntensity, 1.5},
                        {"r_modulate", EngineValue::kModulate, 1}},
          .renderer_library = std::nullopt,
          // It has no seta, and a bare line fails for a variable of a
          // renderer that has not started yet.
          .setting_commands = {SettingCommand::kSet},
          .write_back_command = SettingCommand::kSet,
          .renames = {{"gl_modulate", "r_modulate"},
                      {"intensity", "gl1_intensity"}},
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
                        "gl3_intensity", 1.5, "gl3_intensity_2D", true,
                        nullptr},
                       {"gl1", "GL1 renderer", DrawingModel::kYamagiGl1, 2,
                        "gl1_intensity", 1, nullptr, true, nullptr},
                       {"soft", "software renderer", DrawingModel::kYamagiSoft,
                        1, nullptr, 1, nullptr, true, nullptr}}},
      },
      // The original's vid_gamma table and names; its intensity is not
      // archived, so only a script that runs at every start keeps it.
      {
          .name = "q2pro",
          .note_name = "q2pro",
          .short_name = "q2pro",
          .option = "q2pro",
          .telling_names = {"q2pro", "q2pro.exe", "q2pro64.exe"},
          .telling_data_names = {"q2pro.menu"},
          .has_no_renderer_libraries = true,
          .telling_rank = 1,
          .taken_where_nothing_tells = false,
          .settings_script = "AUTOEXEC",
          .line_form = LineForm::kSetNameValue,
          .variables = {{"vid_gamma", EngineValue::kGamma, 1},
                        {"intensity", EngineValue::kRendererIntensity, 2},
                        {"gl_modulate", EngineValue::kModulate, 1}},
          .renderer_library = std::nullopt,
          .setting_commands = {SettingCommand::kSet, SettingCommand::kSeta},
          .write_back_command = SettingCommand::kSeta,
          .renames = {},
          // On Windows its config is q2config.cfg, and config.cfg is not
          // run.
          .startup_scripts = {{"default.cfg", "default.cfg"},
                              {"config.cfg", "q2config.cfg"},
                              {"autoexec.cfg", "autoexec.cfg"},
                              {"postexec.cfg", "postexec.cfg"},
                              {"postinit.cfg", "postinit.cfg"}},
          // A system-wide build on Linux; a portable one has none.
          .home_folders = {{UserBase::kHome, ".q2pro", true}},
          .game_folder_config = {"config.cfg", "q2config.cfg"},
          .drawing = {{{nullptr, nullptr, DrawingModel::kQ2pro, 2, "intensity",
                        1, nullptr, false, "gl_gamma_scale_pics"}}},
      },
  };
}

}  // namespace lumafix
