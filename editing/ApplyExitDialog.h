#pragma once
// A dialog with an Apply and an Exit button whose opener reads bDialogCancelled afterwards:
// Enter anywhere in the window is Apply; Exit leaves bDialogCancelled set and unloads it.
// The window installs the event filter on itself and its controls once they are built.

#include <QDialog>

#include "platform/ui/Forms.h"

class ApplyExitDialog : public ui::FormWindow<QDialog> {
 public:
  virtual void cmdApply_Click() = 0;
  void cmdExit_Click();
  // KeyAscii 13 (Enter) runs Apply and is swallowed.
  void Form_KeyPress(int& KeyAscii);

 protected:
  // Return and Enter of the window and its controls go to Form_KeyPress.
  bool eventFilter(QObject* watched, QEvent* event) override;
};
