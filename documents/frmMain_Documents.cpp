// The main window's document commands.
#include "shell/frmMain.h"

void frmMain::NewFile() {}

void frmMain::OpenCommandline(const QString&) {}
