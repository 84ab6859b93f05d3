// Members of the main window that the layout, help and options work fills in. Each is an
// empty member here so that the window builds and runs before that work arrives.
#include "shell/frmMain.h"

void frmMain::Form_Resize() {}
void frmMain::picVolume_Resize() {}
void frmMain::picEqualizer_Resize() {}
void frmMain::picSource_Resize() {}
void frmMain::ArrangeSidePanels() {}
void frmMain::VScroll1_Change() {}
void frmMain::VScroll1_Scroll() {}
void frmMain::imgHide_Click() {}
void frmMain::imgShow_Click() {}
void frmMain::imgPlayVolumeUp_Click() {}
void frmMain::imgPlayVolumeDown_Click() {}
void frmMain::imgRecordVolumeUp_Click() {}
void frmMain::imgRecordVolumeDown_Click() {}
void frmMain::imgScaleUp_Click() {}
void frmMain::imgScaleDown_Click() {}
void frmMain::imgEqualizer_Click() {}

void frmMain::mnuAbout_Click() {}

void frmMain::ShowOptionsDialog() {}
