#pragma once
// "Opens With...": plays a file the editor cannot open in the program the desktop associates
// with its type (or one the user picks), while the main window records what the sound card
// plays, so that the sound can be saved in a supported format afterwards.

#include <QDialog>

#include "platform/ui/Forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class frmOpensWith : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmOpensWith();
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_Load() override;

  // Looks up the program of the file in txtFileName: true, with its path and small icon
  // shown, when there is one; false with nothing changed otherwise.
  bool GetAssociation();

  void txtFileName_Change();
  void Command1_Click();
  void chkPlayRecord_Click();
  void cmdPlayWithDefault_Click();
  void cmdAnother_Click();
  void cmdRecord_Click();
  void cmdCancel_Click();

  // The opener already agreed to drop the main window's document (the open roads ask first).
  bool bMayDropDocument = false;

  QFrame* Panel1;
  QLabel *Label3, *Label4, *lblExtension, *Label1, *Label2, *pixSmall, *lblEXEName;
  QLineEdit* txtFileName;
  QPushButton* Command1;
  QCheckBox* chkPlayRecord;
  QPushButton *cmdPlayWithDefault, *cmdAnother, *cmdRecord, *cmdCancel;

 private:
  void SetTopMost(bool topMost);
};
