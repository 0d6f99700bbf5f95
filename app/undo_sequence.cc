#include "app/undo_sequence.h"

#include "app/game_directory.h"
#include "datafile/data_file.h"
#include "driver/console.h"
#include "driver/directory.h"
#include "driver/files.h"
#include "driver/number.h"
#include "driver/printable_name.h"
#include "driver/system_paths.h"
#include "driver/transaction.h"
#include "driver/user_folders.h"
#include "gameconfig/script_files.h"
#include "gameconfig/script_rewrite.h"
#include "gameconfig/script_undo.h"
#include "gameconfig/undo_record.h"
#include "palette/archive_undo.h"
#include "palette/game_editions.h"
#include "palette/game_profile.h"
#include "palette/own_archive.h"
#include "palette/patch_palette.h"
#include "settings/command_line.h"
#include "settings/game.h"
#include "settings/renderer_patch.h"
#include "settings/settings.h"

namespace lumafix {

namespace {

// The settings the last run saved, which name the game it changed, unless
// the folder tells its own (a data file copied from another game's folder
// names that game), and the test for its patch archives; the refusal when
// they cannot be had.
std::optional<PatchPaletteRefusal> ReadSavedSettings(
    const Directory& here, Settings& settings,
    std::optional<OwnArchiveTest>& own) {
  if (FindFile(here, kDataFileName) != kDataFileName) {
    return PatchPaletteRefusal{std::nullopt, "Cannot find LUmafix.dat"};
  }
  File data = OpenBinaryReadOnly(here, kDataFileName);
  if (IsShorterThanLayout(data)) {
    return PatchPaletteRefusal{std::nullopt, kDamagedDataFile};
  }
  settings = DecodeSettingsBlock(ReadSettingsBlock(data));
  if (const auto held = GameOfFolder(here, CurrentDirectoryName())) {
    settings.game = GameNumber(*held);
  }
  if (auto why =
          WhyNoPatchPalette(data, settings, here, CurrentDirectoryName())) {
    return why;
  }
  own.emplace(OwnArchiveTest::ForTemplateIn(data, SelectGameProfile(settings)));
  CloseFile(data);
  return std::nullopt;
}

// True when a stopped run left a temporary of its own here: the undo
// removes it, also where it has nothing else to do.
bool AnyLeftovers(const Directory& here, const ArchiveUndoPlan& archives,
                  const ScriptsUndoPlan& scripts, bool quake2_rules) {
  if (!archives.leftovers.empty() || !here.NameOnDisk(kNewIniName).empty()) {
    return true;
  }
  if (!quake2_rules) return false;
  if (!here.NameOnDisk(kNewRecordName).empty()) return true;
  for (const char* base : kScriptBases) {
    if (HasLeftovers(here, base)) return true;
  }
  // The empty backup of a script whose removal a stopped undo made.
  for (const ScriptUndo& undo : scripts.files) {
    if (undo.what == ScriptUndo::What::kDropEmptyBackup) return true;
  }
  return false;
}

// The default intensity a field holds, as its text reads: "2".
std::string FieldText(const std::array<std::uint8_t, 5>& field) {
  std::string digits;
  for (std::size_t i = 1; i < field.size() && field[i] != 0; ++i) {
    digits.push_back(static_cast<char>(field[i]));
  }
  return PrintableName(digits);
}

// For a folder changed by a version that kept no record: the values the
// last run wrote for a port, which its own saved config may hold.
void NoteUnrecordedPort(const EngineFacts& engine, const Settings& settings) {
  std::string values;
  for (const EngineSetting& setting : EngineSettings(engine, settings)) {
    values += (values.empty() ? "" : ", ") + setting.name + " " +
              BareNumberText(setting.number);
  }
  if (values.empty()) return;
  ShowDiagnostic(std::string(engine.name) +
                 "'s own saved config was not looked at: an older lumafix "
                 "changed this folder and kept no record of your values; "
                 "where the game saved " +
                 values + " (lumafix's last), set your own in its menu");
}

constexpr const char* kNothingToUndo =
    "Nothing to undo here: no patch archive of lumafix's, and no file it "
    "changed that it can put back";

}  // namespace

ExitCode RunUndoSequence(std::optional<Quake2Engine> engine_option,
                         Step& step) {
  step = Step::kDirectoryCheck;
  std::optional<GameDirectory> entered = EnterGameDirectory();
  if (!entered) return ExitCode::kRefused;
  Directory& here = entered->here;

  step = Step::kSettings;
  Settings settings;
  std::optional<OwnArchiveTest> own;
  if (const auto refusal = ReadSavedSettings(here, settings, own)) {
    if (refusal->way_out) ShowDiagnostic(*refusal->way_out);
    PrintLine(refusal->line);
    return ExitCode::kRefused;
  }
  const GameFacts& game = FactsOf(GameOf(settings.game));
  std::optional<UndoRecord> record;
  if (const auto refusal = FilesRefusal(here, game, record)) {
    PrintLine(*refusal);
    return ExitCode::kRefused;
  }
  const UndoRecord* recorded = record ? &*record : nullptr;
  const UserFolders folders = ReadUserFolders();

  // The plan, by reading only. The renderer library gets back what the
  // record says it held, whatever engine the folder tells now; without a
  // record, the original engine's gets its shipped intensity.
  const EngineFacts& engine =
      FactsOf(ChooseQuake2EngineHere(engine_option, here).engine);
  Directory parent;
  RendererPatch library;
  if (game.quake2_rules && (record ? record->renderer.has_value()
                                   : engine.renderer_library.has_value())) {
    step = Step::kRendererLibrary;
    parent = Directory::Read(TheRendererLibrary().folder);
    library = record ? PlanFieldRestore(parent, *record->renderer)
                     : PlanRendererRestore(parent);
  }
  step = Step::kConfigScripts;
  // What a killed undo left beside a home config is lumafix's own, and goes
  // before the folders are read for the plan.
  if (game.quake2_rules) RemoveSavedConfigLeftovers(folders);
  ScriptsUndoPlan scripts = game.quake2_rules
                                ? PlanScriptsUndo(here, recorded, folders)
                                : ScriptsUndoPlan{};
  step = Step::kArchiveSlot;
  const ArchiveUndoPlan archives = PlanArchiveUndo(here, *own, game.slot_rule);

  const bool restores_field = library.outcome == RendererPatch::Outcome::kWrite;
  const bool nothing =
      archives.removed.empty() && !restores_field && !scripts.Changes();
  if (nothing && !record &&
      !AnyLeftovers(here, archives, scripts, game.quake2_rules)) {
    ReportScriptsUndo(scripts);
    PrintLine(kNothingToUndo);
    return ExitCode::kNormal;
  }

  // The checks, before any change.
  if (restores_field) {
    step = Step::kRendererLibrary;
    CheckWritableInPlace(parent, TheRendererLibrary().name);
  }
  step = Step::kConfigScripts;
  CheckScriptsUndo(here, scripts);
  // Without a record, a directory or a FIFO that the search does not
  // report may hold its name: the run refuses it, and so does the undo.
  if (game.quake2_rules) CheckRecord(here);
  step = Step::kArchiveSlot;
  CheckArchiveUndo(here, archives);
  if (const std::string ini = here.NameOnDisk(kNewIniName); !ini.empty()) {
    step = Step::kSettings;
    CheckRenamable(here, ini);
  }

  // The stages, then the commit in the run's order: the library, the
  // archives, the scripts, the engines' own configs, and the record last.
  Transaction transaction;
  DeleteOwnIfPresent(here, kNewIniName);
  StageRendererPatch(transaction, parent, library,
                     static_cast<unsigned>(Step::kRendererLibrary));
  StageArchiveUndo(transaction, here, archives,
                   static_cast<unsigned>(Step::kArchiveSlot));
  if (game.quake2_rules) {
    step = Step::kConfigScripts;
    RemoveRecordLeftover(here);
    StageScriptsUndo(transaction, here, recorded, scripts,
                     static_cast<unsigned>(Step::kConfigScripts));
  }
  if (record) {
    // Where the game wrote its config while the undo put it back, the
    // record stays for what is left, so that the next undo finishes it.
    std::vector<Quake2Engine> outside;
    for (const ScriptUndo& undo : scripts.files) {
      if (undo.outside && undo.what == ScriptUndo::What::kEdit) {
        outside.insert(outside.end(), undo.engines.begin(), undo.engines.end());
      }
    }
    const std::string record_name = RecordNameIn(here);
    // The record goes only once every change it tells of is on the disk.
    transaction.StageSyncPoint();
    if (!outside.empty()) {
      StagedChange keep{
          &here,
          StagedChange::How::kReplace,
          WriteNewRecord(transaction, here, ValuesOf(*record, outside)),
          record_name,
          0,
          {},
          static_cast<unsigned>(Step::kConfigScripts)};
      keep.still_wanted = [&scripts] { return AnySkipped(scripts); };
      transaction.Stage(std::move(keep));
    }
    StagedChange remove{&here,
                        StagedChange::How::kDelete,
                        "",
                        record_name,
                        0,
                        {},
                        static_cast<unsigned>(Step::kConfigScripts)};
    remove.still_wanted = [&scripts] { return !AnySkipped(scripts); };
    transaction.Stage(std::move(remove));
  }
  // A game running writes its config when it quits: one written since the
  // plan read it stops the undo before its first change.
  if (const auto refusal = ChangedSincePlanned(scripts)) {
    PrintLine(*refusal);
    return ExitCode::kRefused;
  }
  transaction.Commit(
      [&](unsigned change_step) { step = static_cast<Step>(change_step); });

  if (nothing) {
    // Only what a stopped run left went.
    ReportScriptsUndo(scripts);
    PrintLine(kNothingToUndo);
    step = Step::kEnd;
    return ExitCode::kNormal;
  }
  ReportArchiveUndo(archives);
  ReportScriptsUndo(scripts);
  if (restores_field) {
    const std::string shown = PrintableName(
        parent.PathOf(parent.NameOnDisk(TheRendererLibrary().name)));
    if (!record) {
      PrintLine(shown + ": its default intensity is 2 again, as it shipped.");
    } else if (const std::string text = FieldText(*record->renderer);
               text.empty()) {
      // A field that held no number text before gets it back as it was.
      PrintLine(shown +
                ": its default intensity field holds again what it held "
                "before lumafix.");
    } else {
      PrintLine(shown + ": its default intensity is " + text +
                " again, as before lumafix.");
    }
  }
  if (game.quake2_rules && !record && IsPort(engine)) {
    NoteUnrecordedPort(engine, settings);
  }
  // What stays, and why.
  if (game.slot_rule == SlotRule::kCloseGaps && !archives.moved_down.empty()) {
    PrintLine(
        "Archives that a run renumbered to close a gap keep their "
        "numbers.");
  }
  const std::string ini = here.NameOnDisk(kIniName);
  PrintLine(ini.empty()
                ? std::string("LUMAFIX.DAT stays: it holds your "
                              "settings.")
                : "LUMAFIX.DAT and " + ini + " stay: they hold your settings.");
  step = Step::kEnd;
  return ExitCode::kNormal;
}

}  // namespace lumafix
