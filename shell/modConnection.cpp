#include "shell/modConnection.h"

#include "platform/os/Network.h"

bool GetConnectedState(QString& connectionName) {
  connectionName.clear();
  QString name;
  const bool connected = os::InternetConnectedState(&name);
  // The name ends at its first NUL, as the system hands it over.
  const qsizetype nul = name.indexOf(QChar(u'\0'));
  connectionName = nul >= 0 ? name.left(nul) : name;
  return connected;
}

QString GetConnectionStatus() {
  QString name;
  const bool connected = GetConnectedState(name);
  return (connected ? QStringLiteral("Connected: ") : QStringLiteral("Not Connected: ")) + name;
}

bool CheckConnection() { return GetConnectionStatus().left(13) != QLatin1String("Not Connected"); }
