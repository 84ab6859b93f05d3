#pragma once
// The effects as the main window and the tool box run them, written down once:
//
//   operations  by name ("Amplify", "Notch Filter", their aliases): the type a tool box row
//               shows, the engine's description of the effect (how many parameters its call
//               takes, their ranges, defaults and units, which one is a truth value) and the
//               editor call. Only operations with a type can be queued in the tool box and its
//               script files; the others are run by the menus and toolbars alone.
//   keys        by toolbar key ("Volume", "Notch"): the presets written before the parameter
//               dialog is shown, the dialog, the operation the key runs and the values it hands
//               that operation, read from the application state once the dialog has closed.
//   menu items  the one-click items of the Effects and Filters menus: the operation and the
//               values they run it with.
//
// The effects toolbar runs a key's operation at once on the selection; the tool box keeps it
// as a row of texts and runs it later on the whole document.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;
namespace ui {
class IEditorEffects;
}
namespace audio::effects {
struct EffectParams;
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

struct EffectKey {
  const char* key;        // the toolbar key
  const char* operation;  // the name of the operation it queues
  // Writes the presets, shows the dialog with `owner` as owner; false when it was left without
  // Apply. nullptr: the key has no dialog. `rate` is the document's sample rate.
  bool (*ask)(QWidget* owner, double rate);
  // The operation's values from the application state left by the dialog.
  std::vector<double> (*values)(double rate);
};

// The key of a button of the effects toolbar or of the tool box's toolbar, or nullptr.
const EffectKey* FindEffectKey(const QString& key);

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

// A cell as a truth value: "True" or "False" (any letter case), or a decimal number (true when
// it is not 0). Nothing for anything else.
std::optional<bool> CellTruth(const QString& text);
