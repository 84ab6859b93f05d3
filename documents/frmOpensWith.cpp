/*
 * Hands a sound file to an external program and can start a recording in the main window at the
 * same time. The path in txtFileName is the shared state: choosing a file sets it, its change
 * handler derives the extension, GetAssociation looks up the program, and the opening handlers
 * read it again and check that the file exists. The check box decides whether opening also records
 * or whether recording waits for its own button. Recording goes through app::Frame(), first with a
 * new document and then with the start command, after which this window unloads itself.
 */
#include "documents/frmOpensWith.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/OpenWith.h"
#include "platform/os/Program.h"
#include "platform/os/Shell.h"
#include "platform/os/TopMost.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

// Returns the pointer with its own type, so a widget can be created, named, placed in twips and
// assigned in one expression. The parent given to the constructor owns it.
template <class W>
W* Place(W* w, const char* name, double l, double t, double width, double h) {
  w->setObjectName(QString::fromLatin1(name));
  ui::MoveTwips(w, l, t, width, h);
  return w;
}

QLabel* Text(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h) {
  auto* label = Place(new QLabel(text, parent), name, l, t, w, h);
  label->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, double l, double t, double w,
                    double h) {
  auto* b = Place(new QPushButton(caption, parent), name, l, t, w, h);
  b->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  return b;
}

// The program that runs the desktop entry, and the entry's icon.
void ProgramOf(const QString& desktopId, const QString& file, QString* program, QIcon* icon) {
  *program = desktopId;
  *icon = QIcon();
  // Without a matching entry, the program remains the desktop id and the icon stays null.
  for (const os::DesktopApplication& app : os::DesktopApplications()) {
    if (app.id != desktopId) continue;
    const QStringList command = os::CommandFor(app, file);
    if (!command.isEmpty()) {
      // The first word of the command is looked up on the search path; if nothing is found, the
      // bare word is shown instead.
      const QString found = QStandardPaths::findExecutable(command.first());
      *program = found.isEmpty() ? command.first() : found;
    }
    if (!app.icon.isEmpty())
      *icon = QFileInfo(app.icon).isAbsolute() ? QIcon(app.icon) : QIcon::fromTheme(app.icon);
    // Writes to shared state besides the two out parameters, and only when an entry matched.
    FileIconInfo.szDisplayName = app.name;
    break;
  }
}

}  // namespace

frmOpensWith::frmOpensWith() {
  setObjectName(QStringLiteral("frmOpensWith"));
  setWindowTitle(QStringLiteral("Opens With..."));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  ui::ResizeTwips(this, 6210, 3990);
  // Freezes the size that the twips conversion has just produced, so it must follow the resize.
  setFixedSize(size());

  Panel1 = Place(new QFrame(this), "Panel1", 120, 90, 5955, 690);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Label3 = Text(Panel1,
                "Label3",
                QStringLiteral("Use this utility to play an unsupported sound file in another external player while "
                               "recording the audio so that it can be saved to a supported format."),
                60, 45, 5835, 600);
  Label3->setWordWrap(true);

  Label4 = Text(this, "Label4", QStringLiteral("File extension:"), 120, 900, 1215, 240);
  lblExtension = Text(this, "lblExtension", QString(), 1380, 870, 1215, 270);
  lblExtension->setFrameShape(QFrame::Box);
  Label1 = Text(this, "Label1", QStringLiteral("Path to source file name:"), 120, 1230, 3000, 240);
  txtFileName = Place(new QLineEdit(this), "txtFileName", 120, 1470, 5460, 285);
  txtFileName->setReadOnly(true);
  txtFileName->setFrame(false);
  Command1 = Button(this, "Command1", QStringLiteral("..."), 5640, 1455, 435, 315);
  Label2 = Text(this, "Label2", QStringLiteral("By default, Windows opens this file type with the below executable:"),
                120, 1860, 5955, 240);
  pixSmall = Place(new QLabel(this), "pixSmall", 120, 2130, 240, 240);
  // A label does not paint its own background by default, so the white set below would not show
  // without this.
  pixSmall->setAutoFillBackground(true);
  QPalette white = pixSmall->palette();
  white.setColor(QPalette::Window, Qt::white);
  pixSmall->setPalette(white);
  lblEXEName = Text(this, "lblEXEName", QString(), 435, 2145, 5640, 240);
  chkPlayRecord = Place(new QCheckBox(QStringLiteral("Simultaneously open and record"), this), "chkPlayRecord", 120,
                        2475, 4000, 285);
  chkPlayRecord->setChecked(true);
  cmdPlayWithDefault =
      Button(this, "cmdPlayWithDefault", QStringLiteral("Open with the above, default EXE"), 120, 2850, 2925, 360);
  cmdAnother = Button(this, "cmdAnother", QStringLiteral("Open with another application"), 3150, 2850, 2925, 360);
  cmdRecord = Button(this, "cmdRecord", QStringLiteral("Begin Recording"), 120, 3300, 2925, 360);
  // Matches the ticked check box above: recording then starts with the opening, and the separate
  // button is not needed.
  cmdRecord->setEnabled(false);
  cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"), 3150, 3300, 2925, 360);

  connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // The clicked signal fires for the user but not for setChecked, which is why the button's first
  // state is set by hand above.
  connect(chkPlayRecord, &QCheckBox::clicked, this, [this] { chkPlayRecord_Click(); });
  connect(cmdPlayWithDefault, &QPushButton::clicked, this, [this] { cmdPlayWithDefault_Click(); });
  connect(cmdAnother, &QPushButton::clicked, this, [this] { cmdAnother_Click(); });
  connect(cmdRecord, &QPushButton::clicked, this, [this] { cmdRecord_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmOpensWith::Form_Load() { ui::CentreOnScreen(this); }

// Shows the program and icon associated with the current file. On false, for an empty name or no
// association, the labels are left untouched and the caller decides on a message.
bool frmOpensWith::GetAssociation() {
  const QString file = txtFileName->text();
  if (file.isEmpty()) return false;
  const QString desktopId = os::AssociatedApplication(file);
  if (desktopId.isEmpty()) return false;
  QString program;
  QIcon icon;
  ProgramOf(desktopId, file, &program, &icon);
  lblEXEName->setText(program);
  FileIconInfo.hIcon = icon;
  // An empty pixmap clears the picture of a previously chosen file.
  pixSmall->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
  return true;
}

void frmOpensWith::txtFileName_Change() {
  const QString text = txtFileName->text();
  const QString trimmed = text.trimmed();
  if (trimmed != text) {
    txtFileName->setText(trimmed);  // runs this handler again with the trimmed text
    return;
  }
  const qsizetype dot = text.lastIndexOf(u'.');
  // The text after the last dot is shown: "a.b.ogg" has it at index 3, so "ogg" remains. Without a
  // dot the whole text appears.
  lblExtension->setText(dot < 0 ? text : text.mid(dot + 1));
}

void frmOpensWith::Command1_Click() {
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Open;
  request.filter = QStringLiteral("All File (*.*)|*.*");
  const os::CommonDialogResult chosen = os::ShowCommonDialog(request, this);
  if (!chosen.ok || chosen.fileName.isEmpty()) return;
  // Setting the text runs txtFileName_Change at once, so GetAssociation already reads the trimmed
  // path.
  txtFileName->setText(chosen.fileName);
  if (!GetAssociation()) os::MsgBox(QStringLiteral("There's no EXE associated with this file type."), os::vbOKOnly);
}

// Keeps the button the opposite of the check box, so that recording is started in one way or the
// other.
void frmOpensWith::chkPlayRecord_Click() { cmdRecord->setEnabled(!chkPlayRecord->isChecked()); }

void frmOpensWith::SetTopMost(bool topMost) { os::SetWindowTopMost(this, topMost); }

// Opens the file with its default program and, with the box ticked, goes on to record. With the
// box cleared it stops after opening, and the window stays for cmdRecord.
void frmOpensWith::cmdPlayWithDefault_Click() {
  const QString path = txtFileName->text();
  if (path.isEmpty() || !os::FileExists(path)) return;
  // Raised before the program starts, so that its new window does not cover this one.
  SetTopMost(true);
  if (!ShellOpen(QStringLiteral("Open"), path, QString(), QString(), 1)) return;
  QApplication::processEvents();
  if (!chkPlayRecord->isChecked()) return;
  app::FrameServices* frame = app::Frame();
  if (!frame) return;
  // The recording needs an empty document. One with unsaved changes is only dropped when the
  // opener already asked; otherwise NewFile asks, and keeping it keeps this window open.
  if (bMayDropDocument) bModified = false;
  if (!frame->NewFile()) return;
  QApplication::processEvents();
  // Set after the new document exists and before the start command runs.
  frame->Editor()->RecordSettings()->SetAccuEnabled(true);
  frame->Run(QStringLiteral("mnuStartRecord"));
  QApplication::processEvents();
  // This window gives up its place on top before the main window takes it, so the two do not
  // compete. The pauses lie on either side of that change.
  SetTopMost(false);
  WaitSeconds(2);
  hide();
  frame->Window()->update();
  os::SetWindowTopMost(frame->Window(), true);
  WaitSeconds(2);
  QApplication::processEvents();
  frame->Window()->update();
  // Kept last, since the window must not be used once it is unloaded.
  ui::Unload(this);
}

// Lets the user choose the program, so success cannot be read from a return value and has to be
// asked for.
void frmOpensWith::cmdAnother_Click() {
  const QString path = txtFileName->text();
  if (path.isEmpty() || !os::FileExists(path)) return;
  os::ShowOpenWithChooser(path);
  if (!chkPlayRecord->isChecked()) return;
  // The question holds the recording back until the user answers. Cancel leaves this window open
  // for another try.
  if (os::MsgBox(QStringLiteral("Press OK to begain recording or Cancel if the sound file fails to play."),
                 os::vbOKCancel) == os::vbCancel)
    return;
  app::FrameServices* frame = app::Frame();
  if (!frame) return;
  frame->NewFile();
  QApplication::processEvents();
  frame->Run(QStringLiteral("mnuStartRecord"));
  QApplication::processEvents();
  SetTopMost(false);
  QApplication::processEvents();
  os::SetWindowTopMost(frame->Window(), true);
  QApplication::processEvents();
  ui::Unload(this);
}

// Starts the recording alone, for a file opened earlier with the box cleared. Without a frame it
// records nothing but still closes the window.
void frmOpensWith::cmdRecord_Click() {
  if (app::FrameServices* frame = app::Frame()) {
    frame->NewFile();
    QApplication::processEvents();
    frame->Run(QStringLiteral("mnuStartRecord"));
  }
  WaitSeconds(0.5f);
  SetTopMost(false);
  ui::Unload(this);
}

void frmOpensWith::cmdCancel_Click() {
  // The opening handler may have raised the window, so the state is taken back before unloading.
  SetTopMost(false);
  ui::Unload(this);
}

QWidget* frmOpensWith::CancelButton() { return cmdCancel; }
