// Members of the main window that the layout, help and options work fills in. Each is an
// empty member here so that the window builds and runs before that work arrives.
#include "shell/frmMain.h"


void frmMain::ShowOptionsDialog() {}
