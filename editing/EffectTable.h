#pragma once
// The effects as the main window and the tool box run them. Each effect is the engine's record
// (platform/audio/effects/EffectParams.h: its key, its parameters with their ranges, defaults
// and units, and the call that runs it); the windows name it by the record's key:
//
//   effects     by the key of their button ("Volume", "Notch", "AddNoise"): one description
//               each (below), the dialog and its parameters, the presets, the record the key
//               runs and how the values it hands that record come from the application state
//               once the dialog has closed, and how its toolbar runs it.
//   menu items  the one-click items of the Effects and Filters menus: the record and the
//               values they run it with, on the description of the effect they belong to.
//   tool box    the names and types its rows carry ("Notch Filter", "Filter") for the records
//               it can queue, on the description that runs the record; only these can be
//               queued in the tool box and its script files.
//
// The effects toolbar runs a key's record at once on the selection; the tool box keeps it as a
// row of texts and runs it later on the whole document.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "editing/EffectDialog.h"
#include "platform/audio/effects/EffectParams.h"

class QWidget;
namespace ui {
class IEditorEffects;
}
// Called only for a key the engine's list does not hold, which makes it no constant: the
// build stops at the description that names it.
void NoRecordOfThisKeyInSONVIA_EFFECTS();

// The key of an engine record as a description names it ("Flanger"), or none. Written as text,
// it is checked while the program compiles: a key without its X(...) line in SONVIA_EFFECTS
// (platform/audio/effects/EffectParams.h) stops the build, as its button would run nothing.
class RecordKey {
 public:
  constexpr RecordKey() = default;
  consteval RecordKey(std::nullptr_t) {}
  consteval RecordKey(const char* key) : key_(key) {
    if (!audio::effects::params::Listed(key)) NoRecordOfThisKeyInSONVIA_EFFECTS();
  }
  constexpr operator const char*() const { return key_; }

 private:
  const char* key_ = nullptr;
};

// A record as the tool box's rows name it.
struct EffectOperation {
  const char* name = nullptr;   // the name a row carries; nullptr: the tool box cannot queue it
  const char* type = nullptr;   // "Effect" or "Filter"
  const char* alias = nullptr;  // another name that runs it ("Volume" for "Amplify")
  const char* effect = nullptr;  // the engine record's key: its description's record

  const audio::effects::EffectParams& Engine() const;
  // Parameters the record takes (at most six).
  int Params() const;
  // 0-based index of the parameter that is a truth value, -1 for none.
  int TruthParam() const;
};

// The operation a tool box row of this name (or alias) runs, exact letter case, or nullptr.
const EffectOperation* FindOperation(const QString& name);
// The tool box's operation for the engine record of this key, or nullptr when the tool box
// cannot queue it.
const EffectOperation* OperationOf(const char* effect);

// What an opener writes before its dialog is shown: the variable and, where `slider` says so,
// the slider that fills that variable.
struct EffectPreset {
  int32_t* variable;
  int value;
  bool slider = false;
};

// A one-click menu item: an effect run at once with fixed values.
struct MenuPreset {
  const char* item;  // the menu item ("mnuFlanger")
  // The values, from the document's sample rate.
  std::vector<double> (*values)(double rate);
  // The engine record it runs; none where written: its description's record.
  RecordKey operation = nullptr;
};

// One effect or filter as the windows run it, under the key of its button:
//   - the engine record its values go to (and for a dialog of two panels, the second panel's);
//   - the parameter dialog: caption, size, settings section and layout, and for each
//     parameter its slider (range, design position, read-out, settings key and stored
//     default), the application-state variable it fills and the record's parameter that
//     variable is handed on as; the engine's range, default and unit of that parameter are
//     the record's;
//   - the presets the opener writes, and what else it shows;
//   - how the variables become the record's values where a slider's variable is not the
//     value itself (a frequency from the sample rate, a check box's truth);
//   - how its toolbar runs it where it departs from "ask, then run on the selection";
//   - the tool box's button for it and the row its record makes, where the tool box can
//     queue it;
//   - the one-click menu items that run its record (or a kindred one) with fixed values.
// The dialogs are built from it; the toolbars, the edit commands and the tool box open the
// dialog and read the values through it.
struct EffectDescription {
  const char* key;        // the button's key on its toolbar ("Flanger", "HiPass", "AddNoise")
  RecordKey operation;  // the engine record's key; nullptr: the dialog only gathers values
  EffectDialog& (*load)() = nullptr;  // loads the dialog; nullptr: the key runs at once
  EffectDialogDesign dialog = {};
  std::vector<EffectPreset> presets = {};
  // What the opener writes into the loaded dialog besides, from the document's sample rate.
  void (*prepare)(EffectDialog& dialog, double rate) = nullptr;
  // Turns the variables into the record's values; nullptr: they are the values.
  void (*convert)(std::vector<double>& values, double rate) = nullptr;
  RecordKey operation2 = nullptr;  // the record of the dialog's second panel
  // The variable that says which panel's record runs: 0 the first, 1 the second, any other
  // value none. nullptr: the first.
  const int32_t* panel = nullptr;
  bool appliesItself = false;  // the dialog runs the record itself; nothing follows it
  // Without a selection the whole document is selected for the run and the selection dropped
  // again afterwards; the main window is repainted once the dialog has closed.
  bool wholeDocument = false;
  // After the dialog: true when the values would leave the document as it is, so nothing runs.
  bool (*unchanged)() = nullptr;
  const char* image = nullptr;       // the main window's picture of the key; nullptr: the key
  const char* toolBoxTip = nullptr;  // the tool box's button for the key, its tooltip
  // The tool box's row for the record: its name, type and alias ({"Flanger", "Effect"}); no
  // name: the tool box cannot queue the record.
  EffectOperation toolBox = {};
  std::vector<MenuPreset> menuPresets = {};
};

// Every description: the effects toolbar's keys, then the pro-tools and edit toolbars' own.
const std::vector<EffectDescription>& EffectDescriptions();
// The description under this key, or nullptr.
const EffectDescription* FindEffectKey(const QString& key);
// The dialog of the description under this key (the dialogs' constructors ask for theirs).
const EffectDialogDesign& DialogOf(const char* key);

// Writes the presets, shows the dialog with `owner` as owner; false when it was left without
// Apply. `rate` is the document's sample rate.
bool AskEffect(const EffectDescription& effect, QWidget* owner, double rate);
// The record's values from the variables the dialog left, as many as the record takes.
std::vector<double> EffectValues(const EffectDescription& effect, double rate);
// The record that runs once the dialog has closed (by the panel variable), or nullptr.
const char* OperationToRun(const EffectDescription& effect);

// The engine record of this key, or nullptr.
const audio::effects::EffectParams* EngineOf(const char* effect);
// Runs the engine record of this key with its values (a truth value is any value but 0). The
// editor's result; kEditorFailed for a key no record has.
int32_t RunOperation(const char* effect, ui::IEditorEffects& fx, const std::vector<double>& values);

// The one-click menu item of this name, or nullptr.
const MenuPreset* FindMenuPreset(const char* item);

// A value as a row shows it: "True"/"False" for a truth value, otherwise decimal digits with
// "-" for a negative number and "." before a fraction (at most 15 significant digits).
QString ValueText(const EffectOperation& op, int param, double value);

// A parameter cell as a number: decimal digits with an optional sign and "." fraction (blanks
// around it allowed), rounded to the nearest whole number, a half going to the even one;
// decided on the digits themselves, so no binary rounding creeps in. Nothing for an empty cell,
// other text, or a number beyond ±2^31.
std::optional<double> CellNumber(const QString& text);
// Whether a cell is written as a decimal number at all, in range or not.
bool CellIsDecimal(const QString& text);

// A cell as a truth value: "True" or "False" (any letter case), or a decimal number (true when
// it is not 0). Nothing for anything else.
std::optional<bool> CellTruth(const QString& text);
