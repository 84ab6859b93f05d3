#pragma once
// The effects as the main window and the tool box run them, written down once:
//
//   operations  by name ("Amplify", "Notch Filter", their aliases): the type a tool box row
//               shows, the engine's description of the effect (how many parameters its call
//               takes, their ranges, defaults and units, which one is a truth value) and the
//               editor call. Only operations with a type can be queued in the tool box and its
//               script files; the others are run by the menus and toolbars alone.
//   effects     by the key of their button ("Volume", "Notch", "AddNoise"): one description
//               each (below), the dialog and its parameters, the presets, the operation the key
//               runs and how the values it hands that operation come from the application
//               state once the dialog has closed.
//   menu items  the one-click items of the Effects and Filters menus: the operation and the
//               values they run it with.
//
// The effects toolbar runs a key's operation at once on the selection; the tool box keeps it
// as a row of texts and runs it later on the whole document.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "editing/EffectDialog.h"

class QWidget;
namespace ui {
class IEditorEffects;
}
namespace audio::effects {
struct EffectParams;
struct ParamRange;
}

struct EffectOperation {
  const char* name;  // the name a row carries
  const char* type;  // "Effect" or "Filter"; nullptr: never queued in the tool box
  const audio::effects::EffectParams* engine;  // parameters with their ranges, defaults and units
  int32_t (*call)(ui::IEditorEffects& fx, const std::vector<double>& values);
  const char* alias = nullptr;  // another name that runs it ("Volume" for "Amplify")

  // Parameters the call takes (at most six).
  int Params() const;
  // 0-based index of the parameter that is a truth value, -1 for none.
  int TruthParam() const;
};

// The operation a tool box row of this name (or alias) runs, exact letter case, or nullptr for
// a name no queueable operation has.
const EffectOperation* FindOperation(const QString& name);
// Any operation by name, queueable or not (the menus' and toolbars' own), or nullptr.
const EffectOperation* FindAnyOperation(const QString& name);

// What an opener writes before its dialog is shown: the variable and, where `slider` says so,
// the slider that fills that variable.
struct EffectPreset {
  int32_t* variable;
  int value;
  bool slider = false;
};

// One effect or filter as the windows run it, under the key of its button:
//   - the operation its values go to (and for a dialog of two panels, the second panel's);
//   - the parameter dialog: caption, size, settings section and layout, and for each
//     parameter its slider (range, design position, read-out, settings key and stored
//     default), the application-state variable it fills and the operation's parameter that
//     variable is handed on as; the engine's range, default and unit of that parameter are
//     the operation's (`ParamOf`);
//   - the presets the opener writes, and what else it shows;
//   - how the variables become the operation's values where a slider's variable is not the
//     value itself (a frequency from the sample rate, a check box's truth).
// The dialogs are built from it; the toolbars, the edit commands and the tool box open the
// dialog and read the values through it.
struct EffectDescription {
  const char* key;        // the button's key on its toolbar ("Flanger", "HiPass", "AddNoise")
  const char* operation;  // nullptr: the dialog only gathers values (the mix shares)
  EffectDialog& (*load)() = nullptr;  // loads the dialog; nullptr: the key runs at once
  EffectDialogSpec dialog = {};
  std::vector<EffectPreset> presets = {};
  // What the opener writes into the loaded dialog besides, from the document's sample rate.
  void (*prepare)(EffectDialog& dialog, double rate) = nullptr;
  // Turns the variables into the operation's values; nullptr: they are the values.
  void (*convert)(std::vector<double>& values, double rate) = nullptr;
  const char* operation2 = nullptr;  // the operation of the dialog's second panel
};

// Every description: the effects toolbar's keys, then the pro-tools and edit toolbars' own.
const std::vector<EffectDescription>& EffectDescriptions();
// The description under this key, or nullptr.
const EffectDescription* FindEffectKey(const QString& key);
// The dialog of the description under this key (the dialogs' constructors ask for theirs).
const EffectDialogSpec& DialogOf(const char* key);

// Writes the presets, shows the dialog with `owner` as owner; false when it was left without
// Apply. `rate` is the document's sample rate.
bool AskEffect(const EffectDescription& effect, QWidget* owner, double rate);
// The operation's values from the variables the dialog left, as many as the operation takes.
std::vector<double> EffectValues(const EffectDescription& effect, double rate);
// The engine's description of the parameter a slider's variable is handed on as (range,
// default, unit), or nullptr when it feeds none.
const audio::effects::ParamRange* ParamOf(const EffectDescription& effect, const EffectSlider& slider);

// Runs an operation with its values (a truth value is any value but 0). The editor's result.
int32_t RunOperation(const EffectOperation& op, ui::IEditorEffects& fx, const std::vector<double>& values);
// Runs the operation of this name; kEditorFailed for a name no operation has.
int32_t RunOperation(const char* name, ui::IEditorEffects& fx, const std::vector<double>& values);

struct MenuPreset {
  const char* item;       // the menu item ("mnuFlanger")
  const char* operation;  // the operation it runs
  // The values, from the document's sample rate.
  std::vector<double> (*values)(double rate);
};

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
