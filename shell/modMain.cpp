#include "shell/modMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "burning/frmCheckBurner.h"
#include "documents/DocumentCommands.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

QString CommandLineText(const QStringList& arguments) { return arguments.mid(1).join(QLatin1Char(' ')); }

QString CommandLinePath(const QString& commandLine) {
  // One double quote alone cannot lose two characters: it stays as it is.
  if (commandLine.startsWith(QLatin1Char('"')) && commandLine.size() >= 2)
    return commandLine.mid(1, commandLine.size() - 2);
  return commandLine;
}

namespace {

// Files later copies handed over, waiting for the main window.
QStringList& HandedOver() {
  static QStringList files;
  return files;
}

// Tells once of the files handed over together with a later one, which took their place.
void TellPassedOver(const QStringList& files) {
  constexpr int kNamed = 10;
  QString text = QStringLiteral("Sonvia holds one file at a time. Of the files handed to it together, only the "
                                "last was taken up; these were not opened:");
  for (int i = 0; i < files.size() && i < kNamed; ++i) text += QStringLiteral("\r\n") + files[i];
  if (files.size() > kNamed) text += QStringLiteral("\r\n... and %1 more.").arg(files.size() - kNamed);
  os::MsgBox(text, os::vbOKOnly | os::vbInformation);
}

// Opens the handed-over files as if each had been named on this copy's command line, once the
// main window is up and no dialog is open (a file opened under a dialog would pull the
// document from under it); until then they wait. The window holds one document, so of the
// files waiting together only the last is opened and the others are named in one message:
// a burst of hand-overs never queues a message (or a question) per file.
void OpenHandedOver() {
  static bool opening = false;
  if (opening || HandedOver().isEmpty()) return;
  frmMain* main = ui::Loaded<frmMain>();
  if (!main || !main->isVisible() || QApplication::activeModalWidget()) {
    QTimer::singleShot(300, qApp, OpenHandedOver);
    return;
  }
  opening = true;
  QStringList passedOver = HandedOver();
  HandedOver().clear();
  const QString path = passedOver.takeLast();
  if (main->isMinimized()) main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
  main->raise();
  main->activateWindow();
  main->Documents().OpenOverDocument(path);
  if (!passedOver.isEmpty()) TellPassedOver(passedOver);
  opening = false;
  if (!HandedOver().isEmpty()) QTimer::singleShot(0, qApp, OpenHandedOver);
}

}  // namespace

MainResult Main(const QString& commandLine) {
  // 1. One copy per user. The guard lives as long as the process.
  static std::unique_ptr<os::SingleInstance> guard;
  if (!guard) {
    auto instance = std::make_unique<os::SingleInstance>(QStringLiteral("Sonvia4"));
    if (instance->PreviousInstance()) {
      // A file named on the command line goes to the running copy, or is not lost without a word.
      const QString file = CommandLinePath(commandLine);
      if (!file.isEmpty() && instance->HandOver(QFileInfo(file).absoluteFilePath())) return MainResult::EndProcess;
      QString prompt = QStringLiteral("Sonvia is already running.");
      if (!file.isEmpty())
        prompt += QStringLiteral("\r\nIt did not answer, and the file was not opened:\r\n%1\r\nPlease open it in the running Sonvia.")
                      .arg(file);
      os::MsgBox(prompt, os::vbOKOnly);
      return MainResult::EndProcess;
    }
    guard = std::move(instance);
    guard->AcceptFiles([](const QString& path) {
      HandedOver().append(path);
      QTimer::singleShot(0, qApp, OpenHandedOver);
    });
  }

  // 2. The command line names at most one file.
  const QString sCommandLine = CommandLinePath(commandLine);

  // 3-6. The CD-writer check runs while the splash is on the screen.
  ui::Load<frmCheckBurner>();
  QApplication::processEvents();
  ui::ShowModal(&ui::Load<frmSplash>());
  ui::Unload<frmCheckBurner>();

  // 7. The main window's start-up may end the process.
  frmMain& main = ui::Load<frmMain>();
  if (main.StartupEnded()) return MainResult::EndProcess;

  // 8-9. The window shows at once; the file opens on it, with the open's progress.
  main.show();
  main.FinishStartupWhenShown(sCommandLine);

  // 10.
  os::DeleteFileIfPresent(os::ProgramFile(QStringLiteral("\\bin\\snvini.dll")));
  return MainResult::RunEventLoop;
}
