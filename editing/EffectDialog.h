#pragma once
// The parameter dialogs of the effects and filters share one window class: a table (the
// effect's description in editing/EffectTable.h) names the dialog's sliders (range, design position,
// caption, read-out and its format, stored key and fallback, default, the parameter variable
// Apply writes) and the class runs the common protocol over it:
//
//   load      centred on the screen; bDialogCancelled := True; design positions, design
//             read-out texts, "Use default settings" selected.
//   scroll    a slider moved by the user rewrites its read-out (positions written by code
//             leave the read-outs alone).
//   options   "Use default settings" sets the fixed defaults, "Use last settings" the
//             stored positions (the fallback when a key is missing); some dialogs then copy
//             the positions into their variables at once.
//   Apply     positions into the parameter variables; bDialogCancelled := False; unload.
//   Exit      bDialogCancelled := True; unload.
//   close     on every close (Apply, Exit, close box) the positions go to the dialog's
//             section of the settings store.
//
// Positions always stay within the slider's range: a preset or a stored value outside it
// shows as the nearest end, and that end is what Apply hands back. Dialogs that depart from
// the protocol override the hooks below.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/ui/Forms.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSlider;
class QVBoxLayout;
class kelButton;

class EffectDialog;

// Read-out text of a position.
using ReadoutFormat = std::function<QString(int value)>;

// A slider row, written with designated initializers; what a row leaves out is none, except
// the design text, fallback and default: left out, they follow the design position, and are
// written only where they depart from it.
struct EffectSlider {
  const char* name;                // "sldDelayRate"
  const char* caption = nullptr;   // caption label, nullptr for none
  int min, max, initial;           // range and design position
  const char* readout = nullptr;   // read-out label, nullptr for none
  const char* designText = nullptr;  // the read-out's text when the window opens; nullptr:
                                     // the format's text of the design position
  ReadoutFormat format = {};       // the read-out's text after a scroll
  const char* section = nullptr;   // nullptr: the dialog's own section
  const char* key = nullptr;       // nullptr: not stored
  const char* fallback = nullptr;  // the text a missing key reads as; nullptr: the design
                                   // position's digits
  std::optional<int> def = {};     // "Use default settings"; none: the design position
  int32_t* target = nullptr;       // the application-state variable Apply fills; nullptr: none
  int param = -1;                  // the engine record's parameter (0-based) the variable is
                                   // handed on as; -1: none
  int (*convert)(int) = nullptr;   // the value is convert(position); nullptr: the position
  int page = -1;                   // -1 always shown; 0 or 1: one of two panels in one place

  // The read-out's text when the window opens (empty without a format or a text).
  QString DesignText() const;
  // The text a missing key reads as.
  QString Fallback() const;
  // The position "Use default settings" gives.
  int Default() const { return def.value_or(initial); }
};

enum class EffectLayout {
  Rows,    // caption left, slider, read-out right, one slider under the other
  Groups,  // framed groups side by side: slider, caption, read-out
  Stacked  // caption above the slider, read-out below it, one under the other
};

struct EffectDialogDesign {
  const char* caption;
  int width, height;               // twips
  const char* section = nullptr;   // settings section; nullptr stores nothing
  bool optionPair = false;         // "Use last settings" / "Use default settings"
  bool copyOnOption = false;       // the option choice copies the positions into the variables
  EffectLayout layout = EffectLayout::Rows;
  std::vector<EffectSlider> sliders = {};
};

// Read-out formats.
ReadoutFormat Plain();
ReadoutFormat Suffix(const char* suffix);
ReadoutFormat Tenths();
// Sweep phase: degrees to the nearest whole radian (degrees / 57.3).
int PhaseOf(int degrees);
ReadoutFormat PhaseReadout();

// Makes radio buttons one exclusive group, whatever widgets they sit in.
void ExclusiveGroup(QObject* owner, std::initializer_list<QRadioButton*> buttons);

// A stored whole number: the number at the start of the text (halves to the even neighbour).
int StoredWhole(const QString& text);

class EffectDialog : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  explicit EffectDialog(const EffectDialogDesign& design, QWidget* parent = nullptr);
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;

  void cmdApply_Click();
  void cmdExit_Click();
  // Index 0 "Use last settings", 1 "Use default settings".
  void optSettings_Click(int Index);

  const EffectDialogDesign& Design() const { return design_; }
  QSlider* Slider(const QString& name) const;
  // The read-out label of a slider (or any label of the window by name).
  QLabel* Label(const QString& name) const;
  int Position(const QString& name) const;
  // What an opener (or the option handler) writes into a slider: kept within the range,
  // the read-out unchanged.
  void SetSlider(const QString& name, int value);
  // Rewrites a slider's read-out from its position, as a scroll would.
  void ShowPosition(const QString& name);
  QFrame* Page(int index) const { return pages_[index]; }

  std::array<QRadioButton*, 2> optSettings{};
  kelButton* cmdApply = nullptr;
  kelButton* cmdExit = nullptr;

 protected:
  // The user moved slider i: its read-out follows.
  virtual void Scrolled(int i);
  // The option choice: positions from the defaults or from the store.
  virtual void LoadSettings(bool defaults);
  // Apply's copy of the positions into the parameter variables.
  virtual void CopyToVariables();
  // What Apply does once the variables hold the values: by default, hands them back.
  virtual void Applied();
  // The positions written to the store on every close.
  virtual void StoreSettings();
  // Every close, after the positions were stored.
  virtual void Closed(bool /*applied*/) {}

  int SliderIndex(const QString& name) const;
  QSlider* SliderAt(int i) const { return sliders_[i]; }
  QLabel* ReadoutAt(int i) const { return readouts_[i]; }
  void SetPosition(int i, int value);
  int ReadStored(const EffectSlider& s) const;
  // The option choice of dialogs that set their variables first and the sliders from them.
  void LoadIntoVariables(bool defaults);
  QString SectionOf(const EffectSlider& s) const;
  void Store(const EffectSlider& s, const QString& text) const;
  // Places for controls of single dialogs: above the sliders, below them.
  QVBoxLayout* Top() const { return top_; }
  QVBoxLayout* Bottom() const { return bottom_; }
  // The panel of the option pair and buttons.
  QFrame* OptionPanel() const { return optionPanel_; }

  bool applied_ = false;

 private:
  void Build();
  QWidget* BuildSliderRow(const EffectSlider& s, int i, QWidget* parent);

  const EffectDialogDesign& design_;
  std::vector<QSlider*> sliders_;
  std::vector<QLabel*> readouts_;
  std::array<QFrame*, 2> pages_{};
  QVBoxLayout* top_ = nullptr;
  QVBoxLayout* bottom_ = nullptr;
  QFrame* optionPanel_ = nullptr;
};
