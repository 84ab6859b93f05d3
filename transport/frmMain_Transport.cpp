// The main window's transport: play, pause, resume, stop and record of the editor, the six
// buttons of tbPlayAndRecord with their Player and Recorder menu items, the transport keys and
// the editor's own play, pause and resume requests.
#include <QAction>
#include <QLineEdit>
#include <QTimer>

#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/VolumeButtonB2.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

// The buttons in the order their states are set, with their menu items.
struct TransportPair {
  const char* key;
  QAction* frmMain::*item;
};
const TransportPair kTransportPairs[] = {
    {"Play", &frmMain::mnuPlay},           {"Record", &frmMain::mnuStartRecord},
    {"StopRecord", &frmMain::mnuStopRecord}, {"ResumePlay", &frmMain::mnuResumePlay},
    {"PausePlay", &frmMain::mnuPausePlay}, {"StopPlay", &frmMain::mnuStopPlay},
};

// Enabled of Play, Record, StopRecord, ResumePlay, PausePlay, StopPlay for each state.
constexpr bool kButtonStates[][6] = {
    {false, true, false, false, false, false},  // Empty
    {true, true, false, false, false, false},   // Stopped
    {false, false, false, false, true, true},   // Playing
    {false, false, false, true, false, true},   // Paused
    {false, false, true, false, false, false},  // Recording
};

void SetFlags(bool playing, bool paused, bool recording) {
  bEditorPlaying = playing;
  bEditorPaused = paused;
  bEditorRecording = recording;
}

// Steps a volume knob by `step`, held to its range, and runs its change handling.
void StepKnob(QWidget* w, int step, void (frmMain::*changed)(), frmMain* form) {
  auto* knob = qobject_cast<ui::VolumeKnob*>(w);
  if (!knob) return;
  const int64_t v = static_cast<int64_t>(knob->Value()) + step;
  if (v >= knob->Max()) knob->SetValue(knob->Max());
  else if (v <= knob->Min()) knob->SetValue(knob->Min());
  else knob->SetValue(static_cast<int32_t>(v));
  (form->*changed)();
}

}  // namespace

void frmMain::SetTransportButtons(TransportButtons state) {
  for (int i = 0; i < 6; ++i)
    if (QAction* b = tbPlayAndRecord->Buttons(QString::fromLatin1(kTransportPairs[i].key)))
      b->setEnabled(kButtonStates[state][i]);
}

void frmMain::SyncTransportMenus() {
  for (const TransportPair& p : kTransportPairs)
    if (QAction* b = tbPlayAndRecord->Buttons(QString::fromLatin1(p.key))) (this->*p.item)->setEnabled(b->isEnabled());
}

void frmMain::mnuPlay_Click() {
  if (AudioEditor1->Data()->TotalSamples() == 0) {
    if (!txtSource->text().isEmpty()) txtSource->clear();
    return;
  }
  int32_t result = AudioEditor1->Play();
  // A sound server that was lost and is back answers the next call.
  if (result == ui::RPC_E_DISCONNECTED) result = AudioEditor1->Play();
  if (result != ui::kEditorOk && AudioEditor1->Status() != 1) {
    // Nothing plays: say why when the device is at fault, and stay as we are.
    if (result != ui::kEditorBusy)
      os::MsgBox(QStringLiteral("The playback device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  SetFlags(true, false, false);
  SetTransportButtons(tbsPlaying);
  SyncTransportMenus();
}

void frmMain::mnuPausePlay_Click() {
  if (!bEditorPlaying) return;
  AudioEditor1->Pause();
  SetFlags(false, true, false);
  SetTransportButtons(tbsPaused);
  SyncTransportMenus();
}

void frmMain::mnuResumePlay_Click() {
  if (bEditorPlaying || !bEditorPaused) return;
  if (AudioEditor1->Resume() != ui::kEditorOk && AudioEditor1->Status() == 0) {
    // Nothing is left to resume (the device went away while paused): the transport stops.
    SetFlags(false, false, false);
    SetTransportButtons(tbsStopped);
    SyncTransportMenus();
    os::MsgBox(QStringLiteral("The playback device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  SetFlags(true, false, false);
  SetTransportButtons(tbsPlaying);
  SyncTransportMenus();
}

void frmMain::mnuStopPlay_Click() {
  if (!bEditorPlaying && !bEditorPaused && !bEditorRecording) return;
  AudioEditor1->Stop();
  SetFlags(false, false, false);
  SetTransportButtons(tbsStopped);
  SyncTransportMenus();
}

void frmMain::mnuStopRecord_Click() {
  if (bEditorPlaying) return;
  AudioEditor1->Stop();
  SetFlags(false, false, false);
  SetTransportButtons(tbsStopped);
  SyncTransportMenus();
}

void frmMain::mnuStartRecord_Click() {
  if (bEditorPlaying) return;
  // The New command below empties the source box; what it held before decides the name.
  const bool hadSource = !txtSource->text().isEmpty();
  if (AudioEditor1->Data()->TotalSamples() >= 1) {
    if (bModified) {
      if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file without saving?"), os::vbYesNo) !=
          os::vbYes)
        return;
      bModified = false;
    } else if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file?"), os::vbYesNo) != os::vbYes) {
      return;
    }
    mnuNew_Click();
  }
  // A paused playback ends before the recording starts.
  if (AudioEditor1->Status() == 2) AudioEditor1->Stop();
  int32_t result = AudioEditor1->Record();
  if (result == ui::RPC_E_DISCONNECTED) {
    // The sound server was lost and is found again: a fresh document and one more try.
    NewFile();
    result = AudioEditor1->Record();
  }
  if (result != ui::kEditorOk || AudioEditor1->Status() != 3) {
    SyncTransportMenus();  // a second try began with a new document
    if (result != ui::kEditorBusy)
      os::MsgBox(QStringLiteral("The recording device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  SetFlags(false, false, true);
  SetTransportButtons(tbsRecording);
  SyncTransportMenus();
  bModified = true;
  if (hadSource) txtSource->setText(os::ProgramFile(QStringLiteral("\\Unsaved.wav")));
}

void frmMain::tbPlayAndRecord_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("Play")) mnuPlay_Click();
  else if (key == QLatin1String("PausePlay")) mnuPausePlay_Click();
  else if (key == QLatin1String("StopPlay")) mnuStopPlay_Click();
  else if (key == QLatin1String("ResumePlay")) mnuResumePlay_Click();
  else if (key == QLatin1String("Record")) mnuStartRecord_Click();
  else if (key == QLatin1String("StopRecord")) mnuStopRecord_Click();
}

void frmMain::Form_KeyPress(int& KeyAscii) {
  const int k = KeyAscii;
  const bool s = k == 'S' || k == 's';
  const bool p = k == 'P' || k == 'p';
  const bool r = k == 'R' || k == 'r';
  const bool plus = k == '+';
  const bool minus = k == '-';
  if (bEditorPlaying) {
    if (s) mnuStopPlay_Click();
    else if (p) mnuPausePlay_Click();
    else if (plus) StepKnob(VolumeButtonOut, 1000, &frmMain::VolumeButtonOut_Changed, this);
    else if (minus) StepKnob(VolumeButtonOut, -1000, &frmMain::VolumeButtonOut_Changed, this);
  } else if (bEditorRecording) {
    if (plus) StepKnob(VolumeButtonInput, 1000, &frmMain::VolumeButtonInput_Changed, this);
    else if (minus) StepKnob(VolumeButtonInput, -1000, &frmMain::VolumeButtonInput_Changed, this);
  } else if (bEditorPaused) {
    if (p || r) mnuResumePlay_Click();
    else if (s) mnuStopPlay_Click();
  } else if (p && mnuPlay->isEnabled()) {
    mnuPlay_Click();
  }
}

void frmMain::AudioEditor1_PlayRequest() {
  if (mnuPlay->isEnabled()) mnuPlay_Click();
}

void frmMain::AudioEditor1_PauseRequest(int32_t, int32_t, int32_t, int32_t) {
  if (!bEditorPlaying) return;
  AudioEditor1->Pause();
  SetFlags(false, true, false);
  SetTransportButtons(tbsPaused);
}

void frmMain::AudioEditor1_ResumeRequest(int32_t, int32_t, int32_t, int32_t) {
  if (bEditorPaused) {
    AudioEditor1->Resume();
    if (AudioEditor1->Status() == 1) {
      SetFlags(true, false, false);
      SetTransportButtons(tbsPlaying);
      return;
    }
    // Nothing left to resume (the device went away meanwhile): the transport stops.
  } else {
    const QAction* play = tbPlayAndRecord->Buttons(QStringLiteral("Play"));
    if (!bEditorPlaying && play && play->isEnabled()) return;
    if (AudioEditor1->Status() == 1) return;
  }
  SetFlags(false, false, false);
  SetTransportButtons(tbsStopped);
}

void frmMain::AudioEditor1_PlayEnded() {
  bEditorPlaying = false;
  SetTransportButtons(tbsStopped);
  SyncTransportMenus();
  TimerAmpBar->start();
}
