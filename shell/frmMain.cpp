#include "shell/frmMain.h"

#include "platform/ui/Twips.h"

frmMain::frmMain() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Sonvia 4"));
  AudioEditor1 = new ui::AudioEditor2(this);
  setCentralWidget(AudioEditor1);
  ui::ResizeTwips(this, 12000, 8000);
}

frmMain::~frmMain() = default;

void frmMain::Form_Load() { nFFTPoints = 512; }

void frmMain::Form_QueryUnload(bool&, int) {}

void frmMain::Form_Unload(bool&) {}

void frmMain::GetFormSettings() {}

void frmMain::mnuHelp_Click() {}
