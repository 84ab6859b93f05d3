#pragma once
// "Medium": the disc in the burner's writer, as the burner last read it.

#include <QDialog>
#include <functional>

#include "burning/MediumTexts.h"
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
  // Where the texts come from: the burner's last reading of the disc, asked again on every
  // tick. Shows them at once.
  void Follow(std::function<MediumTexts()> medium);

  QLabel *lblSize, *lblType, *lblAvailable;
  kelButton* cmdExit;
  QTimer* Timer1;

  void Timer1_Timer();
  void cmdExit_Click();

 private:
  std::function<MediumTexts()> medium_;
};
