#pragma once
// "Medium": the disc in the burner's writer, as the burner last read it.

#include <QDialog>

#include "platform/ui/Forms.h"

class QLabel;
class QTimer;
class kelButton;

class frmMedium : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmMedium();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  QLabel *lblSize, *lblType, *lblAvailable;
  kelButton* cmdExit;
  QTimer* Timer1;

  void Timer1_Timer();
  void cmdExit_Click();
};
