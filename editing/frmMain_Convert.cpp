// The Convert Sample Type and File Information commands.
#include "editing/frmConvert.h"
#include "editing/frmFileInfo.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "shell/frmMain.h"

// Playback is stopped before the check, so it ends even when the workspace turns out to be empty.
void ConvertSampleTypeCommand(frmMain& main) {
  main.StopTransport();
  if (main.AudioEditor1->Data()->TotalSamples() <= 0) {
    os::MsgBox(QStringLiteral("Error: The workspace is empty."), os::vbOKOnly);
    return;
  }
  // A dialog still loaded is dropped, so that its earlier choices do not carry over.
  if (frmConvert* old = ui::Loaded<frmConvert>()) ui::Unload(old);
  frmConvert& dialog = ui::Load<frmConvert>();
  ui::ShowModal(&dialog, &main);
  // OK and Cancel unload the dialog themselves, so it is looked up again instead of using the
  // reference from before.
  if (frmConvert* still = ui::Loaded<frmConvert>()) ui::Unload(still);
}

// Unlike the conversion, this leaves playback running and ends without a message when there is no
// audio.
void FileInformationCommand(frmMain& main) {
  if (main.AudioEditor1->Data()->TotalSamples() <= 0) return;
  if (frmFileInfo* old = ui::Loaded<frmFileInfo>()) ui::Unload(old);
  frmFileInfo& info = ui::Load<frmFileInfo>();
  ui::ShowModal(&info, &main);
  if (frmFileInfo* still = ui::Loaded<frmFileInfo>()) ui::Unload(still);
}

void frmMain::mnuConvertSampleType_Click() { ConvertSampleTypeCommand(*this); }
void frmMain::mnuFileInformation_Click() { FileInformationCommand(*this); }
