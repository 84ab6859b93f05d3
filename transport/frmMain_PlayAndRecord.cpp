// The Play and Record command: empties the editor (with the user's leave) and shows the
// "Play and Record" window, offering the loaded file to play.
#include <QLineEdit>
#include <QPushButton>

#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "transport/frmAudioPlayer.h"

void frmMain::mnuPlayAndRecord_Click() {
  // 1-2.
  if (bEditorPlaying || bEditorPaused || bEditorRecording) AudioEditor1->Stop();
  const bool accuEnabled = AudioEditor1->RecordSettings()->AccuEnabled();
  const auto show = [&] {
    frmAudioPlayer& window = ui::Load<frmAudioPlayer>();
    ui::ShowModal(&window, this);
  };
  const auto detectSilence = [&] { ui::Load<frmAudioPlayer>().chkAccuEnabled->setChecked(accuEnabled); };

  if (AudioEditor1->Data()->TotalSamples() >= 1 && bModified) {
    // 3.
    if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file without saving?"), os::vbYesNo) != os::vbYes)
      return;
    bModified = false;
    mnuNew_Click();
    detectSilence();
    show();
  } else if (txtSource->text().isEmpty()) {
    // 4, nothing loaded from a file.
    bModified = false;
    ui::Load<frmAudioPlayer>().txtFileName->setText(txtSource->text());
    detectSilence();
    mnuNew_Click();
    show();
  } else if (os::MsgBox(QStringLiteral("Do you want to play the loaded file?"), os::vbYesNo) == os::vbYes) {
    bModified = false;
    ui::Load<frmAudioPlayer>().txtFileName->setText(txtSource->text());
    detectSilence();
    mnuNew_Click();
    show();
  } else {
    mnuNew_Click();
    detectSilence();
    show();
  }
  // 5.
  AudioEditor1->RecordSettings()->SetAccuEnabled(accuEnabled);
}
