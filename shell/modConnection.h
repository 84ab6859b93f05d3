#pragma once
// The internet connection test of the help command.

#include <QString>

// True when the computer is connected; `connectionName` receives the connection's name.
bool GetConnectedState(QString& connectionName);
// "Connected: " or "Not Connected: " followed by the connection's name.
QString GetConnectionStatus();
// False when the status reads "Not Connected", else True.
bool CheckConnection();
