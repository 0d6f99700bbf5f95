/*
 * Decides whether the intensity field of the renderer library can be rewritten, and hands the
 * write to a Transaction. PlanRendererPatch is the centre: the patch, the reading of the field and
 * both undo plans go through it, and the field is read or staged only when it answers kWrite.
 * Planning only reads, and the file is closed again before a plan is returned. A plan keeps no
 * open file, so each step that needs the library looks it up and probes it afresh.
 */
#include "settings/renderer_patch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/console.h"
#include "driver/directory.h"
#include "driver/number.h"
#include "driver/transaction.h"
#include "settings/quake2_engine.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// Counted from 1, so 160165 is the byte at offset 160164, and 0 stays free to mean no match.
constexpr Position kProbePositions[] = {160165, 160677, 161509};
// Listed as single characters so that no closing NUL is added: sizeof kMarker is 5, the number of
// bytes read at each position.
constexpr std::uint8_t kMarker[] = {'i', 'n', 't', 'e', 'n'};

}  // namespace

namespace {

// The probe in an open library.
Position Probe(File& library) {
  for (const Position position : kProbePositions) {
    const std::vector<std::uint8_t> bytes =
        ReadBytes(library, position, sizeof kMarker);
    if (std::equal(bytes.begin(), bytes.end(), std::begin(kMarker))) {
      return position;
    }
  }
  return 0;
}

}  // namespace

Position ProbeRendererLibrary(const Directory& parent) {
  // A missing library gives the same 0 as an unknown one; PlanRendererPatch is what tells the two
  // apart.
  if (FindFile(parent, TheRendererLibrary().name).empty()) return 0;
  File library = OpenBinaryReadOnly(parent, TheRendererLibrary().name);
  const Position found = Probe(library);
  CloseFile(library);
  return found;
}

// NumberText starts with a sign position, which substr(1) drops: 1.5 leaves "1.5" and gives NUL,
// '1', '.', '5', NUL. Three characters is the limit because the field keeps a NUL on both sides of
// them, so 1.25 gives no field.
std::optional<std::array<std::uint8_t, 5>> IntensityText(double intensity) {
  const std::string digits = NumberText(intensity).substr(1);
  if (digits.size() > 3) return std::nullopt;
  std::array<std::uint8_t, 5> field{};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    field[i + 1] = static_cast<std::uint8_t>(digits[i]);
  }
  return field;
}

// The first check that fails sets the outcome, so an unknown library is reported as unknown even
// when the value would not fit either.
RendererPatch PlanRendererPatch(const Directory& parent,
                                const Settings& settings) {
  RendererPatch patch;
  if (FindFile(parent, TheRendererLibrary().name).empty()) return patch;
  File library = OpenBinaryReadOnly(parent, TheRendererLibrary().name);
  const Position probe_position = Probe(library);
  const Position length = FileLength(library);
  CloseFile(library);
  if (probe_position == 0) {
    patch.outcome = RendererPatch::Outcome::kUnknown;
    return patch;
  }
  const auto field = IntensityText(settings.ref_gl_intensity);
  if (!field) {
    patch.outcome = RendererPatch::Outcome::kTooLong;
    return patch;
  }
  patch.field = *field;
  patch.field_position = probe_position + 11;
  // A write past the end would make the library longer.
  if (length <
      patch.field_position + static_cast<Position>(field->size()) - 1) {
    patch.outcome = RendererPatch::Outcome::kEndsInside;
    return patch;
  }
  patch.outcome = RendererPatch::Outcome::kWrite;
  return patch;
}

void CheckRendererLibrary(const Directory& parent, const Settings& settings) {
  // The other outcomes write nothing, so a library that cannot be written is no obstacle to them.
  if (PlanRendererPatch(parent, settings).outcome ==
      RendererPatch::Outcome::kWrite) {
    CheckWritableInPlace(parent, TheRendererLibrary().name);
  }
}

bool PatchRendererLibrary(Transaction& transaction, Directory& parent,
                          const Settings& settings, unsigned step) {
  const RendererPatch patch = PlanRendererPatch(parent, settings);
  switch (patch.outcome) {
    case RendererPatch::Outcome::kNone:
      // Nothing is made in its place; the player hears why nothing came of
      // the setting.
      ShowDiagnostic(parent.PathOf(LowerAscii(TheRendererLibrary().name)) +
                     " not found: the renderer's default intensity was not "
                     "changed");
      return false;
    case RendererPatch::Outcome::kUnknown:
      ShowDiagnostic(
          "warning: " +
          parent.PathOf(parent.NameOnDisk(TheRendererLibrary().name)) +
          " is not a version lumafix knows: its default intensity was not "
          "changed");
      return false;
    case RendererPatch::Outcome::kTooLong:
      // No blank follows "intensity" because NumberText brings its own in the sign position.
      PrintText("REF_GL.DLL left alone: Default intensity" +
                NumberText(settings.ref_gl_intensity) +
                " does not fit in its 3 characters");
      EndLine();
      return false;
    case RendererPatch::Outcome::kEndsInside:
      PrintLine("REF_GL.DLL left alone: it ends inside its default intensity");
      return false;
    case RendererPatch::Outcome::kWrite:
      break;
  }
  StageRendererPatch(transaction, parent, patch, step);
  return true;
}

std::string RendererPatchedNote(const Directory& parent,
                                const Settings& settings) {
  return Unbroken(parent.PathOf(parent.NameOnDisk(TheRendererLibrary().name))) +
         ": its default intensity is now " +
         BareNumberText(settings.ref_gl_intensity) + "; " +
         Unbroken("lumafix --undo") + " puts the old one back";
}

void StageRendererPatch(Transaction& transaction, Directory& parent,
                        const RendererPatch& patch, unsigned step) {
  // Callers may pass any plan, since one that is not kWrite stages nothing. The staged change
  // points to parent rather than copying it, so the directory must outlive the commit.
  if (patch.outcome != RendererPatch::Outcome::kWrite) return;
  transaction.Stage(
      {&parent, StagedChange::How::kWriteField, "", TheRendererLibrary().name,
       patch.field_position,
       std::vector<std::uint8_t>(patch.field.begin(), patch.field.end()),
       step});
}

std::optional<std::array<std::uint8_t, 5>> ReadRendererField(
    const Directory& parent) {
  Settings any;
  // The plan is wanted for its field position alone; the shipped value serves because its text
  // fits, so kTooLong cannot get in the way.
  any.ref_gl_intensity = TheRendererLibrary().shipped_intensity;
  const RendererPatch patch = PlanRendererPatch(parent, any);
  if (patch.outcome != RendererPatch::Outcome::kWrite) return std::nullopt;
  File library = OpenBinaryReadOnly(parent, TheRendererLibrary().name);
  const std::vector<std::uint8_t> bytes =
      ReadBytes(library, patch.field_position, patch.field.size());
  CloseFile(library);
  std::array<std::uint8_t, 5> field{};
  std::copy(bytes.begin(), bytes.end(), field.begin());
  return field;
}

RendererPatch PlanFieldRestore(const Directory& parent,
                               const std::array<std::uint8_t, 5>& field) {
  Settings any;
  any.ref_gl_intensity = TheRendererLibrary().shipped_intensity;
  RendererPatch patch = PlanRendererPatch(parent, any);
  if (patch.outcome != RendererPatch::Outcome::kWrite) return patch;
  // All five bytes are compared, not the number they spell: "2" followed by stray bytes reads 2
  // but still differs from "2" followed by NULs, and is written back.
  if (ReadRendererField(parent) == field) return {};
  patch.field = field;
  return patch;
}

std::optional<double> IntensityOfField(
    const std::array<std::uint8_t, 5>& field) {
  // The number text after the NUL, up to the next NUL.
  std::string digits;
  for (std::size_t i = 1; i < field.size() && field[i] != 0; ++i) {
    digits.push_back(static_cast<char>(field[i]));
  }
  const ParsedNumber number = ParseNumberPrefix(digits);
  // The text must be used up whole: "2x" parses one character of two and is refused. A field of
  // NULs leaves no digits, and one without the leading NUL is refused whatever follows.
  if (field[0] != 0 || !number.has_digits || number.length != digits.size()) {
    return std::nullopt;
  }
  return number.value;
}

std::optional<double> RendererLibraryIntensity(const Directory& parent) {
  const auto field = ReadRendererField(parent);
  if (!field) return std::nullopt;
  return IntensityOfField(*field);
}

RendererPatch PlanRendererRestore(const Directory& parent) {
  Settings shipped;
  shipped.ref_gl_intensity = TheRendererLibrary().shipped_intensity;
  const RendererPatch patch = PlanRendererPatch(parent, shipped);
  if (patch.outcome != RendererPatch::Outcome::kWrite) return {};
  // An empty optional never equals a number, so a field without number text is also planned for a
  // write.
  if (RendererLibraryIntensity(parent) ==
      TheRendererLibrary().shipped_intensity)
    return {};
  return patch;
}

}  // namespace lumafix
