#pragma once
// "Waiting for medium...": shown while a burn waits for a usable disc. Every tick it has the
// burner read the disc again, by the means the burner hands it, and closes itself once the
// status asked for is there; Cancel tells the waiting burner to give up.

#include <QDialog>
#include <functional>

#include "burning/MediumTexts.h"
#include "platform/ui/Forms.h"

class QLabel;
class QTimer;
class kelButton;

class frmInsertCD : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmInsertCD();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;
  // What the dialog shows, the burner's last reading of the disc, and how it has the burner
  // read the disc again on each tick. Shows the texts at once.
  void Follow(std::function<MediumTexts()> medium, std::function<void()> readDisc);

  QLabel *Label1, *lblType, *lblSize, *lblAvailable;
  kelButton* cmdCancelWait;
  QTimer* Timer1;
  int lRequiredDiskStatus = 0;
  int lSecondDiskStatus = 0;  // 0: none

  void Timer1_Timer();
  void cmdCancelWait_Click();

 private:
  void CopyTexts();

  std::function<MediumTexts()> medium_;
  std::function<void()> readDisc_;
};
