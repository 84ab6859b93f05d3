#pragma once
// Facts about the document and its file: path, format, length, rate, run time and size.

#include <QDialog>

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class kelButton;

class frmFileInfo : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmFileInfo();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  void txtFileName_Change();
  void lblFileName_Change();
  void cmdExit_Click();

  QLabel *lblFileName, *lblFormat, *lblSamples, *lblSamplesPerSec, *lblRunTime, *lblFileSize;
  QLineEdit* txtFileName;  // hidden
  kelButton* cmdExit;

  // "###,###": the whole number with the user's thousands separator; zero gives "".
  static QString ThousandsText(qint64 value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
