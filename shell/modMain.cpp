#include "shell/modMain.h"

#include <QApplication>
#include <memory>

#include "burning/frmCheckBurner.h"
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

MainResult Main(const QString& commandLine) {
  // 1. One copy per user. The guard lives as long as the process.
  static std::unique_ptr<os::SingleInstance> guard;
  if (!guard) {
    auto instance = std::make_unique<os::SingleInstance>(QStringLiteral("Sonvia4"));
    if (instance->PreviousInstance()) {
      // A file named on the command line is not lost without a word.
      const QString file = CommandLinePath(commandLine);
      QString prompt = QStringLiteral("Sonvia is already running.");
      if (!file.isEmpty())
        prompt += QStringLiteral("\r\nThe file was not opened:\r\n%1\r\nPlease open it in the running Sonvia.").arg(file);
      os::MsgBox(prompt, os::vbOKOnly);
      return MainResult::EndProcess;
    }
    guard = std::move(instance);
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
  if (!sCommandLine.isEmpty()) main.OpenCommandlineWhenShown(sCommandLine);

  // 10.
  os::DeleteFileIfPresent(os::ProgramFile(QStringLiteral("\\bin\\snvini.dll")));
  return MainResult::RunEventLoop;
}
