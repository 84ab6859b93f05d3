// Restart: waits three seconds, starts the editor from this program's folder and ends.
#include <QApplication>

#include "restart/frmRestart.h"
#include "restart/modRestart.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Restart"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));
  frmRestart* form = Main();
  QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
  return app.exec();
}
