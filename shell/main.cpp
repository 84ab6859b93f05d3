#include <QApplication>

#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "shell/modMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonvia4"));
  QApplication::setOrganizationName(QStringLiteral("Sonvia4"));
  // The program ends when the main window is unloaded, not when the splash closes.
  QApplication::setQuitOnLastWindowClosed(false);
  if (Main(CommandLineText(QApplication::arguments())) == MainResult::EndProcess) return 0;
  if (frmMain* main = ui::Loaded<frmMain>()) QObject::connect(main, &QObject::destroyed, &app, &QApplication::quit);
  return app.exec();
}
