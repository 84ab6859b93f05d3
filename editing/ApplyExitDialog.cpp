/*
 * Turns Return or Enter on a watched object into Apply by passing code 13 to Form_KeyPress, which
 * zeroes it to show that the key was used up. Exit sets the cancel flag before unloading.
 */
#include "editing/ApplyExitDialog.h"

#include <QKeyEvent>

#include "app/modGlobals.h"

void ApplyExitDialog::cmdExit_Click() {
  bDialogCancelled = true;
  ui::Unload(this);
}

void ApplyExitDialog::Form_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) {
    KeyAscii = 0;
    cmdApply_Click();
  }
}

bool ApplyExitDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      int key = 13;
      Form_KeyPress(key);
      if (key == 0) return true;
    }
  }
  return ui::FormWindow<QDialog>::eventFilter(watched, event);
}
