#pragma once
// The advanced properties of a mixer line: the current line's further controls by name, one
// at a time, changed with a check box (on/off controls) or a slider (level controls). Changes
// are written at once and the controls always show the value read back from the device.
// frmAdvI (recording device) and frmAdvO (playback device) are this dialog on their device.

#include <QDialog>
#include <cstdint>

#include "platform/ui/Forms.h"

class QCheckBox;
class kelButton;
class QComboBox;
class QSlider;

namespace devices {
class Device;
class MixerLines;
}  // namespace devices

class AdvancedProperties : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  void Form_Load() override;

  void cmbAdvanced_Click();
  void Check1_Click();
  void Slider1_Click();
  void cmdExit_Click();

  QComboBox* cmbAdvanced;
  QCheckBox* Check1;
  QSlider* Slider1;
  kelButton* cmdExit;

 protected:
  // checkWidth: the dialog's width (twips) while the check box shows; designWidth and
  // designHeight: its size in the window design.
  AdvancedProperties(int checkWidth, int designWidth, int designHeight);
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  // The device whose current line is shown; null when there is none.
  virtual devices::Device* TheDevice() const = 0;

 private:
  devices::MixerLines* Lines() const;
  // Sets the dialog's width in twips, keeping its height.
  void SetWidthTwips(int twips);

  int checkWidth_;
};
