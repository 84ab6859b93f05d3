/*
 * Builds the about box from fixed positions in twips, with a banner drawn at run time. The
 * constructor creates the controls with a provisional version text; Form_Load centres the box and
 * fills in the real number. The system information button leads to StartSysInfo, which asks
 * GetKeyValue for a program's path and starts it. The registry-style names are only lookup names:
 * GetKeyValue compares them exactly and searches for installed executables instead of reading a
 * registry.
 */
#include "shell/frmAbout.h"

#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardPaths>

#include "SonviaVersion.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/os/Shell.h"
#include "platform/ui/Twips.h"
#include "shell/frmMain.h"

namespace {

const QString kHKeyLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoValue = QStringLiteral("PATH");
const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kSysInfoLocationValue = QStringLiteral("MSINFO");

// The label is fitted to the text as given here, so a caller that later changes its text, wrapping
// or width must call adjustSize again.
QLabel* Text(QWidget* parent, const char* name, const QString& text, double left, double top, double pt = 8.25,
             bool bold = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(ui::FontPt(QStringLiteral("Sans Serif"), pt, bold));
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->move(ui::Px(left), ui::Px(top));
  l->adjustSize();
  return l;
}

// The line is a frame without a shape, filled with its Window colour. The thickness is in pixels,
// the other lengths are in twips.
QFrame* Line(QWidget* parent, const char* name, const QColor& colour, double left, double top, double width,
             int thickness) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, colour);
  f->setPalette(p);
  f->setGeometry(ui::Px(left), ui::Px(top), ui::Px(width), thickness);
  return f;
}

// The banner: the product's name on a band of colour that fades out to the right.
QPixmap Banner(int w, int h) {
  QPixmap pm(w, h);
  // A new pixmap starts with undefined contents, and the rounded rectangle leaves the corners
  // uncovered.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
  band.setColorAt(1, QColor(0xC9, 0xD8, 0xF0));
  p.setBrush(band);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
  QFont f = ui::FontPt(QStringLiteral("Sans Serif"), 18, true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(12, 0, w - 12, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sonvia 4"));
  return pm;
}

}  // namespace

frmAbout::frmAbout() {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About Sonvia Pro"));
  // Fixed dialog border, no minimise or maximise button, not in the task bar.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // 6450 x 4395 twips with the border and caption; the client area is what is left.
  ui::ResizeTwips(this, 6450 - 90, 4395 - 405);
  // Freezes the size just set, 6360 by 3990 twips, so it has to follow ResizeTwips.
  setFixedSize(size());

  imgLogo = new QLabel(this);
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  ui::MoveTwips(imgLogo, 240, 180, 600, 600);
  imgLogo->setPixmap(frmMain::FrameImage(QStringLiteral("AppIcon")).pixmap(ui::Px(600), ui::Px(600)));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  ui::MoveTwips(Image1, 1005, 180, 5115, 600);
  // The banner is drawn to the label's pixel size, so the label must be placed first.
  Image1->setPixmap(Banner(Image1->width(), Image1->height()));

  lblVersion = Text(this, "lblVersion", QStringLiteral("Version 4.0"), 1005, 870, 9.75, true);
  lblDisclaimer = Text(this, "lblDisclaimer",
                       QStringLiteral("Sonvia Audio Works. Some rights reserved. This program is free software "
                                      "under the GNU General Public License, version 2 or later, and comes "
                                      "with no warranty."),
                       1005, 1170);
  lblDisclaimer->setWordWrap(true);
  // With the width fixed, adjustSize works out the height of the wrapped text, which grows
  // downwards only. It has 810 twips, from 1170 to Label2 at 1980.
  lblDisclaimer->setFixedWidth(ui::Px(5115));
  lblDisclaimer->adjustSize();

  Label2 = Text(this, "Label2", QStringLiteral("Thanks to:"), 240, 1980, 8.25, true);
  Label4 = Text(this, "Label4", QStringLiteral("The Qt Project, for the windows and controls"), 480, 2220);
  Label3 = Text(this, "Label3", QStringLiteral("libsndfile, FFmpeg, LAME and Vorbis, for reading and writing sound"),
                480, 2430);
  Label1 = Text(this, "Label1", QStringLiteral("PulseAudio, for the sound devices"), 480, 2640);
  Label5 = Text(this, "Label5", QStringLiteral("libburn and libisofs, for writing discs"), 480, 2850);

  // Grey with white 15 twips lower looks etched. Both lines end at 240 + 5880 = 6120, as do the
  // banner (1005 + 5115) and the OK button (4665 + 1455).
  Line1[0] = Line(this, "Line1(0)", QColor(0x80, 0x80, 0x80), 240, 3150, 5880, 1);
  Line1[1] = Line(this, "Line1(1)", QColor(0xFF, 0xFF, 0xFF), 240, 3165, 5880, 2);

  cmdSysInfo = new kelButton(this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  cmdSysInfo->SetCaption(QStringLiteral("&System info..."));
  cmdSysInfo->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  ui::MoveTwips(cmdSysInfo, 3105, 3360, 1455, 375);
  cmdOK = new kelButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->SetCaption(QStringLiteral("&OK"));
  cmdOK->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  ui::MoveTwips(cmdOK, 4665, 3360, 1455, 375);

  connect(cmdSysInfo, &kelButton::Click, this, [this] { cmdSysInfo_Click(); });
  connect(cmdOK, &kelButton::Click, this, [this] { cmdOk_Click(); });
}

void frmAbout::Form_Load() {
  ui::CentreOnScreen(this);
  lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                          .arg(SONVIA_VERSION_MAJOR)
                          .arg(SONVIA_VERSION_MINOR)
                          .arg(SONVIA_VERSION_REVISION));
  // The label still has the size of the provisional text, so a longer number would be cut off.
  lblVersion->adjustSize();
}

void frmAbout::cmdOk_Click() { ui::Unload(this); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

QStringList frmAbout::SystemInfoPrograms() {
  return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter")};
}

bool frmAbout::GetKeyValue(const QString& KeyRoot, const QString& Keyname, const QString& SubKeyRef,
                           QString& KeyVal) {
  // Clearing first means that a failed lookup cannot leave the caller's old value behind.
  KeyVal.clear();
  if (KeyRoot != kHKeyLocalMachine) return false;
  if (Keyname == kSysInfoKey && SubKeyRef == kSysInfoValue) {
    for (const QString& name : SystemInfoPrograms()) {
      // The result is empty for a name that is not found, so with only kinfocenter installed the
      // loop passes two names and returns the full path of the third.
      const QString path = QStandardPaths::findExecutable(name);
      if (!path.isEmpty()) {
        KeyVal = path;
        return true;
      }
    }
  }
  return false;
}

void frmAbout::StartSysInfo() {
  QString path;
  if (GetKeyValue(kHKeyLocalMachine, kSysInfoKey, kSysInfoValue, path)) {
    // A positive result counts as started. When a program was found but did not start, the else
    // branch is skipped and control goes on to the message box.
    if (os::StartDetached(path, {}) > 0) return;
  } else if (GetKeyValue(kHKeyLocalMachine, kSysInfoLocationKey, kSysInfoLocationValue, path)) {
    const QString program = path + QStringLiteral("/MSINFO32.EXE");
    if (os::FileExists(program) && os::StartDetached(program, {}) > 0) return;
  }
  os::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), os::vbOKOnly);
}
