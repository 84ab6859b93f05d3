// The main window's editing commands: edit and clipboard, view, selection and markers,
// and the editing toolbars.
#include "shell/frmMain.h"
#include "shell/modGlobals.h"

void frmMain::mnuCut_Click() {}

void frmMain::mnuCopy_Click() {}

void frmMain::mnuPaste_Click() {}

void frmMain::mnuDelete_Click() {}

void frmMain::mnuPasteFromFile_Click() {}

void frmMain::mnuCopyToClipboard_Click() {}

void frmMain::mnuPasteFromClipboard_Click() {}

void frmMain::mnuMix_Click() {}

void frmMain::mnuMixFromFile_Click() {}

void frmMain::mnuUndo_Click() {}

void frmMain::mnuRedo_Click() {}

void frmMain::mnuWaveForm_Click() {}

void frmMain::mnuSpectral_Click() {}

void frmMain::mnuMarkerList_Click() {}

void frmMain::mnuAddMarker_Click() {}

void frmMain::mnuFirstSample_Click() {}

void frmMain::mnuLastSample_Click() {}

void frmMain::mnuGotoSample_Click() {}

void frmMain::mnuSelect_Click() {}

void frmMain::mnuSelectAll_Click() {}

void frmMain::mnuZoomIn_Click() {}

void frmMain::mnuZoomOut_Click() {}

void frmMain::mnuZoom100_Click() {}


void frmMain::mnuResample_Click() {}

void frmMain::mnuSaveBitmap_Click() {}

void frmMain::lblSelectMenu_Click() {}

void frmMain::lblSelectAll_Click() {}

void frmMain::Image1_Click() {}

void frmMain::imgFirst_Click() {}

void frmMain::imgLast_Click() {}

void frmMain::imgBumpLeft_Click() {}

void frmMain::imgBumpRight_Click() {}

void frmMain::chVScaleGrid_Click() {}

void frmMain::chHScaleGrid_Click() {}

void frmMain::chHScale_Click() {}

void frmMain::chVScale_Click() {}

void frmMain::chSelect_Click() {}

void frmMain::opVStype_Click(int) {}

void frmMain::opVSOrien_Click(int) {}

void frmMain::opHStype_Click(int) {}

void frmMain::tbAudioEdit_ButtonClick(QAction*) {}

void frmMain::tbZoom_ButtonClick(QAction*) {}

void frmMain::tbAudioEdit_ButtonMenuClick(QAction*) {}

void frmMain::Form_KeyDown(int&, int) {}

// The tool box has not run: nothing changed.
void frmMain::ShowToolBox(const QString&) { bDialogCancelled = true; }
