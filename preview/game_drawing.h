// How the player's game will be drawn: for Quake 2, the engine that runs it
// and the renderer that draws it (its default, or the one --renderer
// names), and for the original engine what its REF_GL.DLL will hold after
// lumafix's run; the values each side of the preview, stock and
// brightened, is drawn with; and what the preview says of them in a
// player's words. Quake 1 and Hexen 2 show the palette as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/quake2_engine.h"

namespace lumafix {

class Directory;
struct Settings;

// What ../ref_gl.dll holds after lumafix's run, for the original engine.
struct LibraryIntensity {
  enum class State {
    kWritten,    // lumafix writes the settings' ref_gl_intensity into it
    kLeftAlone,  // a known library that lumafix leaves as it stands
    kMissing,    // no library
    kUnknown,    // a library of no version known, or one that cannot be read
  };
  State state = State::kMissing;
  // The intensity its renderer then draws the walls with: the one written,
  // the one that stands in a known library, else the shipped 2.
  double intensity = 2;
};

struct GameDrawing {
  // For Quake 2, the engine and the renderer; null for the other games.
  const EngineFacts* engine = nullptr;
  const RendererDrawing* renderer = nullptr;
  // Whether --engine named the engine: the sheet's commands name it then.
  bool engine_named = false;
  // For the original engine.
  LibraryIntensity library;
};

// The drawing of the Quake 2 engine `engine` by its first renderer, with
// `library` for the original's REF_GL.DLL.
GameDrawing DrawingOf(const EngineFacts& engine, LibraryIntensity library = {});

// The drawing of the game of `settings` in the data directory `here`: for
// Quake 2 the engine `engine_option` names, else the one the folder above
// tells, else the original; the renderer `renderer_option` names, else the
// engine's first; for the original, what lumafix would do to
// ../ref_gl.dll for settings.ref_gl_intensity (a folder or library that
// cannot be read counts as unknown). Throws UsageError for a
// `renderer_option` of another game or engine, or one the engine does not
// have.
GameDrawing DrawingFor(const Settings& settings,
                       std::optional<Quake2Engine> engine_option,
                       const std::optional<std::string>& renderer_option,
                       const Directory& here);

// The values a renderer draws with: the vid_gamma the engine reads, and
// what the walls and the pictures are multiplied by.
struct DrawnValues {
  double vid_gamma = 1;
  double wall_intensity = 1;
  double picture_intensity = 1;
};

// The stock game's: vid_gamma 1 and the renderer's own intensities (the
// original's shipped 2).
DrawnValues StockValues(const GameDrawing& drawing);

// Those after lumafix's run with `settings`: the vid_gamma lumafix writes
// for the engine (for Yamagi the rounded 1 / gamma), the walls' intensity
// it writes for the renderer (for the original the library's, `library`),
// else the renderer's own; the pictures' always the renderer's own, which
// lumafix does not write.
DrawnValues BrightenedValues(const GameDrawing& drawing,
                             const Settings& settings);

// The index that the game leaves undrawn in its pictures, where the
// preview draws its background: 255, in every Quake 2 engine; nothing for
// the other games.
std::optional<std::uint8_t> TransparentIndex(const GameDrawing& drawing);

// The words on how the engine draws, for the preview's and the sheet's
// notes: how its renderer puts the gamma and the intensity on the pictures
// and the walls, and for a port whose pictures differ from its walls, the
// setting that does it and where a player can set it so that lumafix's
// rewrite of the scripts keeps it. None for the other games.
std::vector<std::string> DrawingNotes(const GameDrawing& drawing);

// The words under the game's picture where the screen may not show what
// the preview draws (Yamagi's GL1 with its gamma on the display's ramp);
// empty for none.
std::string PictureNote(const GameDrawing& drawing);

}  // namespace lumafix
