// Quake 2's renderer library REF_GL.DLL, in the directory above the game
// data directory, holds its default intensity as text. The library is
// recognised by "inten" at one of three byte positions, one for each version
// known; the five bytes from 11 positions after it are a NUL, the number text
// without its sign position, and NUL padding.
#pragma once

#include <string>

#include <array>
#include <cstdint>
#include <optional>

#include "driver/files.h"

namespace lumafix {

struct EngineFacts;
struct Settings;

class Directory;
class Transaction;


// The 1-based position of "inten" (160165, 160677 or 161509, tried in that
// order) in the library of `parent` (the directory above the game's), or 0
// when the library is missing or matches none. Only reads.
Position ProbeRendererLibrary(const Directory& parent);

// The five bytes for an intensity: NUL, NumberText without its sign
// position, NULs. Empty when the number text is longer than three characters.
std::optional<std::array<std::uint8_t, 5>> IntensityText(double intensity);

// What PatchRendererLibrary will do, found by reading only: nothing (a
// missing library), leave the library alone (a library of no version known,
// a value too long for the field, a library that ends inside the field), or
// write the field at its position.
struct RendererPatch {
  enum class Outcome { kNone, kUnknown, kTooLong, kEndsInside, kWrite };
  Outcome outcome = Outcome::kNone;
  Position field_position = 0;
  std::array<std::uint8_t, 5> field{};
};
RendererPatch PlanRendererPatch(const Directory& parent,
                                const Settings& settings);

// Checks, before the run changes anything, that a library the patch will
// write can be written ("Path/File access error", "Permission denied").
void CheckRendererLibrary(const Directory& parent, const Settings& settings);

// Stages, in `transaction` and tagged `step`, the write of ref_gl_intensity
// into a recognised library: the five bytes at the probe position + 11,
// written in place and through to the disk when the transaction commits. A
// missing library ("../ref_gl.dll not found: ...") and an unknown one are
// left alone with a line on standard error. A value too long for the field, or
// a library that ends inside the field, leaves the library unchanged and says
// so in one line, now. True when the write is staged.
bool PatchRendererLibrary(Transaction& transaction, Directory& parent,
                          const Settings& settings, unsigned step);

// The line on standard error once the write has been committed: the
// library as it is named on disk, its new default intensity and the way
// back ("../ref_gl.dll: its default intensity is now 1.5; lumafix --undo
// puts the old one back").
std::string RendererPatchedNote(const Directory& parent,
                                const Settings& settings);


// For an undo: the write that gives a library of a known version its
// shipped default intensity back, planned by reading only; kNone when
// there is no library, it is of no version known, or its intensity reads
// 2 already.
RendererPatch PlanRendererRestore(const Directory& parent);

// The default intensity field as it stands in a library of a known
// version that holds the field whole; nothing otherwise. Only reads.
std::optional<std::array<std::uint8_t, 5>> ReadRendererField(
    const Directory& parent);

// For an undo: the write that puts `field` back into a library of a known
// version, planned by reading only: kWrite, or kNone where the field holds
// it already; kNone or kUnknown for a library missing or of no version
// known.
RendererPatch PlanFieldRestore(const Directory& parent,
                               const std::array<std::uint8_t, 5>& field);

// The intensity a field holds as its number text reads; nothing for one
// that holds no number text (a NUL, digits, NULs).
std::optional<double> IntensityOfField(
    const std::array<std::uint8_t, 5>& field);

// The default intensity the library of a known version in `parent` holds
// now, read from its field: nothing when there is no library, it is of no
// version known, it ends inside the field, or the field holds no number
// text (a NUL, digits, NULs). Only reads.
std::optional<double> RendererLibraryIntensity(const Directory& parent);

// Stages a planned write (kWrite) in `transaction`, tagged `step`.
void StageRendererPatch(Transaction& transaction, Directory& parent,
                        const RendererPatch& patch, unsigned step);

}  // namespace lumafix
