#pragma once
// "Select a range of samples": the starting and ending sample of a new selection, typed or
// stepped, with where each lies in seconds. The opener fills it, shows it modally and reads
// bDialogCancelled, lRangeStart and lRangeEnd afterwards.

#include <QDialog>
#include <QWidget>
#include <cstdint>

#include "editing/ApplyExitDialog.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QToolButton;
class kelButton;

// A pair of arrow buttons holding a whole number between a minimum and a maximum; each
// arrow steps the value by Step. Setting a value keeps it within the limits.
class SpinArrows : public QWidget {
  Q_OBJECT
 public:
  explicit SpinArrows(Qt::Orientation orientation, int32_t step, QWidget* parent = nullptr);
  int32_t Value() const { return value_; }
  void SetValue(int32_t v);
  int32_t Min() const { return min_; }
  void SetMin(int32_t v);
  int32_t Max() const { return max_; }
  void SetMax(int32_t v);
  int32_t Step() const { return step_; }
  // The arrows as a user presses them: +1 up (or right), -1 down (or left).
  void Press(int direction);

 signals:
  void Change();          // the value changed (from code or an arrow)
  void Stepped(int direction);  // an arrow was pressed

 private:
  int32_t value_ = 0, min_ = 0, max_ = 100, step_;
};

class frmSelect : public ApplyExitDialog {
  Q_OBJECT
 public:
  frmSelect();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  // Samples in one second of the document; the opener sets it before showing the dialog.
  int32_t lSamplesPerSecond = 0;

  QLabel* lblTime;
  QLabel *Label1, *Label2;  // "Starting Sample", "Ending Sample"
  QLineEdit *txtStart, *txtEnd;
  SpinArrows *upStart, *udEnd;
  QLabel *lblStartTime, *lblEndTime, *lblError;
  QToolButton *imgFirstStart, *imgPrevStart, *imgNextStart, *imgLastStart;
  QToolButton *imgFirstEnd, *imgPrevEnd, *imgNextEnd, *imgLastEnd;
  kelButton *cmdApply, *cmdExit;

  void cmdApply_Click() override;
  void upStart_Change();
  void udEnd_Change();
  void imgFirstStart_Click();
  void imgPrevStart_Click();
  void imgNextStart_Click();
  void imgLastStart_Click();
  void imgFirstEnd_Click();
  void imgPrevEnd_Click();
  void imgNextEnd_Click();
  void imgLastEnd_Click();

 private:
  void ErrorCheck();
  // A typed number carries its up-down along while it lies within the limits.
  static void FeedFromText(QLineEdit* box, SpinArrows* ud);
};
