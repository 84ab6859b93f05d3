/*
 * Shows read-only facts about the open document and its file. The constructor lays out captioned
 * value boxes, and Form_Load fills them from the editor and the disk. The path takes a detour: it
 * is put into a hidden text field, whose change signal copies it to the visible label and then to
 * that label's tooltip. Enter closes the window through an event filter, as the Exit button does.
 */
#include "editing/frmFileInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/Program.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"
#include "app/modShared.h"

namespace {

// Makes a caption and the box to its right, and returns the box. The box starts where the
// caption's width ends: left 3120 and caption width 1440 put it at 4560. The caption sits 30 twips
// lower than the box.
QLabel* ValueBox(QWidget* parent, const char* name, const char* caption, double left, double top, double captionWidth,
                 double width) {
  ui::MoveTwips(new QLabel(QString::fromUtf8(caption), parent), left, top + 30, captionWidth, 255);
  auto* box = new QLabel(parent);
  box->setObjectName(QString::fromLatin1(name));
  // Without this the label would not paint the background colour set below.
  box->setAutoFillBackground(true);
  QPalette p = box->palette();
  // The inactive-border colour of the system, with the window-text colour.
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Inactive, QPalette::Mid));
  p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  box->setPalette(p);
  ui::MoveTwips(box, left + captionWidth, top, width, 285);
  return box;
}

}  // namespace

frmFileInfo::frmFileInfo() {
  setObjectName(QStringLiteral("frmFileInfo"));
  setWindowTitle(QStringLiteral("File information"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui::ResizeTwips(this, 7185, 2010);
  setFixedSize(size());
  lblFileName = ValueBox(this, "lblFileName", "File Name:", 120, 120, 1080, 5865);
  lblFormat = ValueBox(this, "lblFormat", "Format:", 120, 480, 1080, 5865);
  lblSamples = ValueBox(this, "lblSamples", "Samples", 120, 840, 1080, 1800);
  lblSamplesPerSec = ValueBox(this, "lblSamplesPerSec", "Samples/Second", 3120, 840, 1440, 1200);
  lblRunTime = ValueBox(this, "lblRunTime", "Run Time:", 120, 1200, 1080, 1800);
  lblFileSize = ValueBox(this, "lblFileSize", "File Size:", 3120, 1200, 1440, 1200);
  ui::MoveTwips(new QLabel(QStringLiteral("bytes."), this), 5820, 1230, 600, 255);
  txtFileName = new QLineEdit(this);
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  txtFileName->hide();
  cmdExit = new kelButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->SetCaption(QStringLiteral("Exit"));
  ui::MoveTwips(cmdExit, 5940, 1560, 1095, 345);
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
  connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_Change(); });
  // The window sees every key first.
  installEventFilter(this);
  // Keys go to the widget that has the focus, so each child needs the filter too. findChildren
  // finds only what exists already, so this has to stay after the last control is made.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Uses the default locale: 1234567 reads "1,234,567" with English settings.
QString frmFileInfo::ThousandsText(qint64 value) { return value == 0 ? QString() : QLocale().toString(value); }

void frmFileInfo::Form_Load() {
  ui::CentreOnScreen(this);
  app::FrameServices& frame = *app::Frame();
  const QString path = frame.SourceName();
  // A document without a source name leaves all the boxes blank, those about the audio included.
  if (path.isEmpty()) return;
  ui::AudioEditor2* ed = frame.Editor();
  const int32_t total = ed->Data()->TotalSamples();
  lblSamples->setText(ThousandsText(total));
  lblFormat->setText(QString::fromStdString(ed->FileInfo()->FormatDescription()));
  // The samples in 1000 ms are the rate per second.
  lblSamplesPerSec->setText(QString::number(ed->Data()->MsToSamples(1000)));
  lblRunTime->setText(FormatDuration(ed->Data()->SamplesToMs(total)));
  // Fires textChanged, which fills the visible file name and its tooltip.
  txtFileName->setText(path);
  // If the file is gone from the disk, the size stays blank but the other facts are shown.
  if (!os::FileExists(path)) return;
  lblFileSize->setText(ThousandsText(QFileInfo(path).size()));
}

void frmFileInfo::txtFileName_Change() {
  lblFileName->setText(txtFileName->text());
  lblFileName_Change();
}

void frmFileInfo::lblFileName_Change() { lblFileName->setToolTip(lblFileName->text()); }

void frmFileInfo::cmdExit_Click() { ui::Unload(this); }

bool frmFileInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      cmdExit_Click();
      // The key is used up here, so no control acts on it after the window has been unloaded.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QWidget* frmFileInfo::CancelButton() { return cmdExit; }
