#pragma once
// The effects that can be queued, written down once for the effects toolbar and the tool box:
//
//   operations  by row name ("Amplify", "Notch Filter", their aliases): the type shown in the
//               tool box, how many parameters the editor call takes and which of them is a
//               truth value, and the call itself;
//   keys        by toolbar key ("Volume", "Notch"): the presets written before the parameter
//               dialog is shown, the dialog, the operation the key runs and the values it hands
//               that operation, read from the application state once the dialog has closed.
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

struct EffectOperation {
  const char* name;  // the name a row carries
  const char* type;  // "Effect" or "Filter"
  int params;        // parameters the call takes (at most six)
  int truthParam;    // 0-based index of the parameter that is a truth value, -1 for none
  int32_t (*call)(ui::IEditorEffects& fx, const std::vector<double>& values);
  const char* alias = nullptr;  // another name that runs it ("Volume" for "Amplify")
};

// The operation a row of this name (or alias) runs, exact letter case, or nullptr for a name
// no operation has.
const EffectOperation* FindOperation(const QString& name);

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
