// The main window's CD-burning command.
#include "shell/frmMain.h"

void frmMain::mnuBurn_Click() {}
