/*
 * Decides how a Quake 2 game is drawn and turns that decision into numbers and player-facing
 * sentences. DrawingFor picks the engine and renderer from the options and the directory, or
 * DrawingOf takes an engine's first renderer; either yields a GameDrawing that the remaining
 * public functions read. Its engine and renderer pointers refer to engine facts held elsewhere. A
 * null renderer marks a game without Quake 2 rules, and the functions that take a GameDrawing test
 * for it before they follow either pointer. BrightenedValues starts from StockValues and replaces
 * what the run changes, so the two sides differ nowhere else.
 */
#include "preview/game_drawing.h"

#include "driver/companion.h"
#include "driver/directory.h"
#include "driver/dos_name.h"
#include "driver/number.h"
#include "driver/run_error.h"
#include "driver/word_list.h"
#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

using State = LibraryIntensity::State;

// What lumafix's run with `settings` does to ../ref_gl.dll, found by
// reading only, as the run finds it.
LibraryIntensity LibraryFor(const Settings& settings) {
  try {
    const Directory parent = Directory::Read(TheRendererLibrary().folder);
    // The plan made here is the source of the answer, so the preview follows the same decision on
    // whether the library can take the new intensity.
    const RendererPatch patch = PlanRendererPatch(parent, settings);
    switch (patch.outcome) {
      case RendererPatch::Outcome::kNone:
        return {State::kMissing, TheRendererLibrary().shipped_intensity};
      case RendererPatch::Outcome::kUnknown:
        return {State::kUnknown, TheRendererLibrary().shipped_intensity};
      case RendererPatch::Outcome::kWrite:
        // A setting of 0 fits the field too, but leaves the library alone.
        if (settings.ref_gl_intensity > 0) {
          return {State::kWritten, settings.ref_gl_intensity};
        }
        // Leaves the switch, not the function: with a setting of 0 the answer is the value that
        // already stands in the library, read below.
        break;
      // The new value does not go in for these outcomes either, so they too end at the value that
      // stands there.
      case RendererPatch::Outcome::kTooLong:
      case RendererPatch::Outcome::kEndsInside:
        break;
    }
    // An empty result means no intensity could be told from the library; control then falls to the
    // last return, as it does after a caught RunError.
    if (const auto now = RendererLibraryIntensity(parent)) {
      return {State::kLeftAlone, *now};
    }
  } catch (const RunError&) {
    // The preview draws on where the run would report the library: its
    // renderer then starts with what it ships.
  }
  return {State::kUnknown, TheRendererLibrary().shipped_intensity};
}

// The engines with a renderer that --renderer names `word` (any word for
// nullptr), as messages name them ("Yamagi Quake II"), and how many.
std::pair<std::string, std::size_t> EnginesWithRenderers(
    const char* word = nullptr) {
  std::vector<std::string> names;
  for (const Quake2Engine engine : EnginesInTellingOrder()) {
    const EngineFacts& facts = FactsOf(engine);
    for (const RendererDrawing& renderer : facts.drawing.renderers) {
      if (renderer.option != nullptr &&
          (word == nullptr || std::string_view(word) == renderer.option)) {
        // One matching renderer is enough: leaving the inner loop here lists an engine once,
        // however many of its renderers match, and keeps the count a count of engines.
        names.emplace_back(facts.name);
        break;
      }
    }
  }
  return {ListedWords(names, " and "), names.size()};
}

// Returns a reference into `engine`, whose address DrawingFor keeps. A renderer with a null option
// cannot be asked for by name, and the error lists the engines that do have `word`.
const RendererDrawing& RendererNamed(const EngineFacts& engine,
                                     const std::string& word) {
  for (const RendererDrawing& renderer : engine.drawing.renderers) {
    if (renderer.option != nullptr && word == renderer.option) return renderer;
  }
  throw UsageError("--renderer " + word + " is for " +
                   EnginesWithRenderers(word.c_str()).first + ", not " +
                   engine.name);
}

// "gl3_intensity 1.5", or nothing for a renderer without the variable.
std::string Setting(const char* variable, double value) {
  // The null test comes first because a std::string must not be built from a null pointer.
  // StockWords drops the empty result.
  return variable == nullptr
             ? ""
             : std::string(variable) + " " + BareNumberText(value);
}

// The stock game's values in words: "vid_gamma 1, gl3_intensity 1.5 and
// gl3_intensity_2D 1.5".
std::string StockWords(const GameDrawing& drawing) {
  // Needs a drawing with both pointers set; DrawingNotes returns early for the others before it
  // calls this.
  const RendererDrawing& renderer = *drawing.renderer;
  std::vector<std::string> parts = {"vid_gamma 1"};
  // An engine with a renderer library has its wall intensity named plainly here, the value being
  // held in the library and not in a script variable.
  if (drawing.engine->renderer_library.has_value()) {
    parts.push_back("intensity " + BareNumberText(renderer.wall_intensity));
  }
  for (const std::string& part :
       {Setting(renderer.wall_intensity_variable, renderer.wall_intensity),
        Setting(renderer.picture_intensity_variable,
                renderer.picture_intensity)}) {
    if (!part.empty()) parts.push_back(part);
  }
  return ListedWords(parts, " and ");
}

// Where a player sets a variable of the engine's own that lumafix leaves
// alone: a line that holds one of the filter's words is dropped from
// either script lumafix rewrites, any other stays in autoexec.cfg.
std::string WhereToSet(const char* variable, const char* value) {
  const std::string line = "put set " + std::string(variable) + " " + value;
  // The name is raised to capitals to compare with the filter's `upper` words, and a word found
  // anywhere inside it counts. The first one that matches is the one the advice names.
  const std::string upper = UpperAscii(variable);
  for (const FilterWord& word : FilterWords()) {
    if (upper.find(word.upper) == std::string::npos) continue;
    return line +
           " in a script of your own that autoexec.cfg runs (exec my.cfg): "
           "lumafix drops each line with " +
           word.upper + " from config.cfg and autoexec.cfg";
  }
  return line + " in autoexec.cfg";
}

}  // namespace

// Keeps pointers into `engine`, so pass facts that outlive the drawing, not a temporary. The
// engine must list at least one renderer, since front() of an empty list is undefined.
GameDrawing DrawingOf(const EngineFacts& engine, LibraryIntensity library) {
  GameDrawing drawing;
  drawing.engine = &engine;
  drawing.renderer = &engine.drawing.renderers.front();
  drawing.library = library;
  return drawing;
}

GameDrawing DrawingFor(const Settings& settings,
                       std::optional<Quake2Engine> engine_option,
                       const std::optional<std::string>& renderer_option,
                       const Directory& here) {
  // Settled before any engine is chosen: for these games a renderer option is an error, while
  // `engine_option` is not looked at.
  if (!FactsOf(GameOf(settings.game)).quake2_rules) {
    if (renderer_option) {
      const auto [engines, count] = EnginesWithRenderers();
      throw UsageError(
          "--renderer is for " + engines +
          (count == 1 ? ", a Quake 2 engine" : ", Quake 2 engines"));
    }
    return {};
  }
  const EngineChoice choice = ChooseQuake2EngineHere(engine_option, here);
  const EngineFacts& engine = FactsOf(choice.engine);
  GameDrawing drawing = DrawingOf(engine);
  if (renderer_option)
    drawing.renderer = &RendererNamed(engine, *renderer_option);
  drawing.engine_named = choice.by == EngineChoice::By::kOption;
  // Only such an engine has the library read; for the rest the field keeps its default, which
  // BrightenedValues does not use.
  if (engine.renderer_library.has_value())
    drawing.library = LibraryFor(settings);
  return drawing;
}

DrawnValues StockValues(const GameDrawing& drawing) {
  if (drawing.renderer == nullptr) return {};
  return {1, drawing.renderer->wall_intensity,
          drawing.renderer->picture_intensity};
}

DrawnValues BrightenedValues(const GameDrawing& drawing,
                             const Settings& settings) {
  DrawnValues values = StockValues(drawing);
  if (drawing.renderer == nullptr) return values;
  const EngineFacts& engine = *drawing.engine;
  if (engine.renderer_library.has_value()) {
    // No look at the state is needed, as LibraryFor pairs each state with the intensity to draw
    // with.
    values.wall_intensity = drawing.library.intensity;
  }
  const char* walls = drawing.renderer->wall_intensity_variable;
  for (const EngineSetting& setting : EngineSettings(engine, settings)) {
    for (const EngineVariable& variable : engine.variables) {
      if (setting.name != variable.name) continue;
      if (variable.value == EngineValue::kGamma ||
          variable.value == EngineValue::kInverseGamma) {
        // Both kinds are taken as they come, because the number is already in the form the engine
        // reads: for a gamma of .8, an engine with the inverse gets 1 / .8 = 1.25.
        values.vid_gamma = setting.number;
      } else if (variable.value == EngineValue::kRendererIntensity &&
                 walls != nullptr && setting.name == walls) {
        // The name must match too: an intensity written for a different renderer of the same
        // engine leaves this one's walls at their stock value.
        values.wall_intensity = setting.number;
      }
    }
  }
  return values;
}

std::optional<std::uint8_t> TransparentIndex(const GameDrawing& drawing) {
  if (drawing.renderer == nullptr) return std::nullopt;
  return 255;
}

std::vector<std::string> DrawingNotes(const GameDrawing& drawing) {
  if (drawing.renderer == nullptr) return {};
  const RendererDrawing& renderer = *drawing.renderer;
  const std::string stock = ". Stock: " + StockWords(drawing) + ".";
  const std::string as =
      std::string("Drawn as ") + drawing.engine->name +
      (renderer.name == nullptr ? "" : std::string("'s ") + renderer.name) +
      " draws: ";
  // Copied into a string, empty for null, so that the cases below can join it without a test of
  // their own.
  const std::string walls = renderer.wall_intensity_variable == nullptr
                                ? ""
                                : renderer.wall_intensity_variable;
  switch (renderer.model) {
    case DrawingModel::kOriginalGl:
      return {
          "Drawn as the original engine draws: the gamma (vid_gamma) "
          "over the picture and the walls, the renderer's intensity "
          "over the walls first" +
          stock};
    case DrawingModel::kYamagiGl3: {
      const char* pictures = renderer.picture_intensity_variable;
      // The no-break space after the multiplication sign keeps it on one line with the name or
      // number that follows. A renderer without a picture variable shows its fixed number there.
      const std::string drawn =
          as + "the walls \u00D7\u00A0" + walls +
          ", the console, menus and HUD \u00D7\u00A0" +
          (pictures != nullptr ? pictures
                               : BareNumberText(renderer.picture_intensity)) +
          ", then each colour to the power 1 / vid_gamma" + stock;
      // Without a variable there is nothing for the player to set, so the second note, with its
      // advice, is left out.
      if (pictures == nullptr) return {drawn};
      return {drawn, std::string(pictures) +
                         " makes the console and menus differ from the "
                         "walls; lumafix leaves it alone. To set it, " +
                         WhereToSet(pictures, "1") + "."};
    }
    case DrawingModel::kYamagiGl1:
      return {as + "the walls \u00D7\u00A0" + walls +
              ", then the display's gamma ramp over the whole screen, each "
              "colour to the power 1 / vid_gamma" +
              stock};
    case DrawingModel::kYamagiSoft:
      return {as +
              "the original's gamma table for 2.1 - vid_gamma over the "
              "picture and the walls alike, no intensity" +
              stock};
    case DrawingModel::kQ2pro: {
      const char* pictures = renderer.picture_gamma_variable;
      const std::string drawn =
          as +
          "the walls through the gamma table of vid_gamma, then "
          "\u00D7\u00A0" +
          walls + "; the console, menus and HUD without the gamma" + stock;
      if (pictures == nullptr) return {drawn};
      return {drawn, std::string(pictures) +
                         " 0, as it ships, keeps the gamma off the console "
                         "and menus; lumafix leaves it alone. To give them "
                         "the gamma, " +
                         WhereToSet(pictures, "1") + "."};
    }
  }
  // Reached only by a model that no case names, since each case returns.
  return {};
}

std::string PictureNote(const GameDrawing& drawing) {
  if (drawing.renderer == nullptr ||
      drawing.renderer->model != DrawingModel::kYamagiGl1) {
    return "";
  }
  // Relies on a renderer of this model having a wall intensity variable, as the name is joined in
  // without a null test.
  return "Drawn with the display's gamma ramp: where the desktop gives "
         "none, the game shows the palette without vid_gamma (" +
         std::string(drawing.renderer->wall_intensity_variable) +
         " on the walls all the same).";
}

}  // namespace lumafix
