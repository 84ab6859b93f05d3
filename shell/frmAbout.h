#pragma once
// The about box: the program's version, a rights notice, the acknowledgements, and a button
// that starts the system's information program.

#include <QDialog>
#include <QLabel>
#include <array>

#include "platform/ui/Forms.h"

class kelButton;
class QFrame;

class frmAbout : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmAbout();

  void Form_Load() override;
  void cmdSysInfo_Click();
  void cmdOk_Click();

  // Starts the system's information program, or says that there is none.
  void StartSysInfo();
  // Looks a value up among the system's facts. The two keys the box asks about name the
  // system information program: "SOFTWARE\Microsoft\Shared Tools\MSINFO" "PATH" gives the
  // installed program's full path, "SOFTWARE\Microsoft\Shared Tools Location" "MSINFO" the
  // folder that holds a program of the name the key root system uses, which this system has
  // not. False (and an empty KeyVal) when the value is not there.
  bool GetKeyValue(const QString& KeyRoot, const QString& Keyname, const QString& SubKeyRef, QString& KeyVal);

  // The names under which the system's information program may be installed, best first.
  static QStringList SystemInfoPrograms();

  kelButton* cmdSysInfo;
  kelButton* cmdOK;
  QLabel* lblVersion;
  QLabel* lblDisclaimer;
  QLabel* Label2;
  QLabel *Label4, *Label3, *Label1, *Label5;
  QLabel *imgLogo, *Image1;
  std::array<QFrame*, 2> Line1{};
};
