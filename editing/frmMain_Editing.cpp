// The main window's editing commands: edit and clipboard, view, selection and markers,
// effects and filters, and the editing toolbars.
#include "shell/frmMain.h"
#include "shell/modGlobals.h"

void frmMain::mnuAmplify_Click() {}

void frmMain::mnuDecreaseAmp_Click() {}

void frmMain::mnuFadeIn_Click() {}

void frmMain::mnuFadeOut_Click() {}

void frmMain::mnuNormalize_Click() {}

void frmMain::mnuInvert_Click() {}

void frmMain::mnuFlanger_Click() {}

void frmMain::mnuDelay_Click() {}

void frmMain::mnuVibrato_Click() {}

void frmMain::mnuStretch_Click() {}

void frmMain::mnuShrink_Click() {}

void frmMain::mnuBandPass_Click() {}

void frmMain::mnuLowPass_Click() {}

void frmMain::mnuHighPass_Click() {}

void frmMain::mnuLowShelf_Click() {}

void frmMain::mnuHighShelf_Click() {}

void frmMain::mnuConvertSampleType_Click() {}

void frmMain::mnuResample_Click() {}

void frmMain::tbAudioEdit_ButtonClick(QAction*) {}

void frmMain::tbTools_ButtonClick(QAction*) {}

void frmMain::tbProTools_ButtonClick(QAction*) {}

void frmMain::tbAudioEdit_ButtonMenuClick(QAction*) {}

// The tool box has not run: nothing changed.
void frmMain::ShowToolBox(const QString&) { bDialogCancelled = true; }
