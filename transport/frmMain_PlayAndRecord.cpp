// The Play and Record command: opens the "Play and Record" window.
#include "shell/frmMain.h"

void frmMain::mnuPlayAndRecord_Click() {}
