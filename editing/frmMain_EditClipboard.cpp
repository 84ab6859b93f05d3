// The main window's edit and clipboard commands: cut, copy, paste, delete, paste and mix
// from a file, mix the clipboard, undo and redo. Every command that changes the audio
// marks the document modified, so that closing or abandoning it asks first.
#include <QAction>
#include <QLineEdit>

#include "platform/os/Program.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

#include "editing/EffectDialogs.h"

bool frmMain::AskMixShares() {
  auto& dlg = ui::Load<frmMix>();
  lMixSelectionPercent = 50;
  lMixSecondaryPercent = 50;
  ui::ShowModal(&dlg, this);
  const bool applied = !bDialogCancelled;
  ui::Unload<frmMix>();
  return applied;
}

void frmMain::EnsureDocumentForInsert() {
  if (bDocumentLoaded) return;
  bModified = false;
  NewFile();
  mnuFileInformation->setVisible(false);
}

void frmMain::mnuCut_Click() {
  StopTransport();
  if (AudioEditor1->Cut() == ui::kEditorOk) bModified = true;
}

void frmMain::mnuCopy_Click() {
  StopTransport();
  if (AudioEditor1->Copy() == ui::kEditorOk) bModified = true;
}

void frmMain::mnuPaste_Click() {
  StopTransport();
  if (AudioEditor1->Paste() == ui::kEditorOk) bModified = true;
}

void frmMain::mnuDelete_Click() {
  if (!AudioEditor1->Data()->Selected()) return;
  if (AudioEditor1->Delete() == ui::kEditorOk) bModified = true;
}

void frmMain::mnuPasteFromFile_Click() {
  StopTransport();
  const QString path = ShowFileDialog(1, false);
  if (path.isEmpty()) return;
  if (!os::FileExists(path)) return;
  EnsureDocumentForInsert();
  AudioEditor1->PasteFromFile(path);
  bModified = true;
}

void frmMain::mnuMix_Click() {
  StopTransport();
  if (!AskMixShares()) return;
  EnsureDocumentForInsert();
  if (AudioEditor1->Mix(static_cast<float>(lMixSelectionPercent), static_cast<float>(lMixSecondaryPercent)) ==
      ui::kEditorOk)
    bModified = true;
}

void frmMain::mnuMixFromFile_Click() {
  StopTransport();
  const QString path = ShowFileDialog(1, false);
  if (path.isEmpty()) return;
  if (!os::FileExists(path)) return;
  if (!AskMixShares()) return;
  EnsureDocumentForInsert();
  AudioEditor1->MixFromFile(static_cast<float>(lMixSelectionPercent), path,
                            static_cast<float>(lMixSecondaryPercent));
  bModified = true;
}

void frmMain::mnuUndo_Click() {
  StopTransport();
  if (AudioEditor1->Undo() == ui::kEditorOk) bModified = true;
}

void frmMain::mnuRedo_Click() {
  StopTransport();
  if (AudioEditor1->Redo() == ui::kEditorOk) bModified = true;
}

// The two items for the system clipboard stay hidden; they have no command.
void frmMain::mnuCopyToClipboard_Click() {}

void frmMain::mnuPasteFromClipboard_Click() {}
