#pragma once
// "Go to sample...": a sample number typed or stepped by 10 and by 1000. The opener fills
// it, shows it modally and moves the cursor to lGotoSample unless bDialogCancelled is set.

#include <QDialog>

#include "editing/ApplyExitDialog.h"
#include "editing/frmSelect.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class kelButton;

class frmSamplNumber : public ApplyExitDialog {
  Q_OBJECT
 public:
  frmSamplNumber();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  QLineEdit* Text1;
  SpinArrows* UpDown1;  // steps of 10; its buddy is the text of Text1
  SpinArrows* UpDown2;  // steps of 1000; its buddy is the caption of Label1
  QLabel* Label1;       // out of sight: relays the number between the two
  kelButton *cmdApply, *cmdExit;

  void cmdApply_Click() override;
  void Text1_Change();
  void Text1_LostFocus();
  void Label1_Change();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
