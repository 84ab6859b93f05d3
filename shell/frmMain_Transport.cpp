// The transport's handlers of the main window, answered by the transport's commands.
#include "app/FrameServices.h"
#include "editing/EffectCommands.h"
#include "shell/frmMain.h"
#include "transport/TransportCommands.h"

// Hands the window's playback, recording, equalizer and sound controls to one TransportCommands
// object and then forwards the window's events to it. MakeTransport collects the control pointers
// in a local structure and creates the object, which m_Transport owns. The handlers below use
// m_Transport without testing it, so MakeTransport has to run before any of their events can
// arrive. The two mixer commands are the exception, as they call static functions.
void frmMain::MakeTransport() {
  TransportControls c;
  // The pointers are taken as they are at this moment, so the toolbars, menus and panel controls
  // must be built first. A control created later would not reach the transport.
  c.tbPlayAndRecord = tbPlayAndRecord;
  c.tbSound = tbSound;
  c.mnuPlay = mnuPlay;
  c.mnuPausePlay = mnuPausePlay;
  c.mnuStopPlay = mnuStopPlay;
  c.mnuResumePlay = mnuResumePlay;
  c.mnuStartRecord = mnuStartRecord;
  c.mnuStopRecord = mnuStopRecord;
  c.mnuLeft = mnuLeft;
  c.mnuRight = mnuRight;
  c.mnuAGC = mnuAGC;
  c.mnuViewEqualizer = mnuViewEqualizer;
  c.AmpBar = AmpBar;
  c.TimerAmpBar = TimerAmpBar;
  c.picEqualizer = picEqualizer;
  c.GraphicEqualizer = GraphicEqualizer;
  c.sldEqualizer = sldEqualizer;
  // The lambda keeps the window's pointer and looks up m_Effects only when it is called. The
  // effects object may therefore be created after the transport, but it must exist before the
  // first call.
  c.ApplyGraphicEqualizer = [this] { m_Effects->ApplyGraphicEqualizer(); };
  c.cmdDevices = cmdDevices;
  c.cmbDevOutput = cmbDevOutput;
  c.cmbDevInput = cmbDevInput;
  c.cmbSrcOutput = cmbSrcOutput;
  c.cmbSrcInput = cmbSrcInput;
  c.VolumeButtonOut = VolumeButtonOut;
  c.VolumeButtonInput = VolumeButtonInput;
  c.sldrVolBalanceOut = sldrVolBalanceOut;
  c.sldrVolBalanceInp = sldrVolBalanceInp;
  c.chSelectOutput = chSelectOutput;
  c.chSelectInput = chSelectInput;
  c.cmdAdvancedOutput = cmdAdvancedOutput;
  c.cmdAdvancedInput = cmdAdvancedInput;
  // m_Services is dereferenced here and must be set. If this runs again, the new object is
  // constructed before the old one is destroyed.
  m_Transport = std::make_unique<TransportCommands>(*m_Services, c);
}

// Player and Recorder
void frmMain::mnuPlay_Click() { m_Transport->mnuPlay_Click(); }
void frmMain::mnuPausePlay_Click() { m_Transport->mnuPausePlay_Click(); }
void frmMain::mnuStopPlay_Click() { m_Transport->mnuStopPlay_Click(); }
void frmMain::mnuResumePlay_Click() { m_Transport->mnuResumePlay_Click(); }
void frmMain::mnuStartRecord_Click() { m_Transport->mnuStartRecord_Click(); }
void frmMain::mnuStopRecord_Click() { m_Transport->mnuStopRecord_Click(); }
// The action is passed on as it is; its key is not looked up here, unlike in
// tbFileAndEdit_ButtonClick.
void frmMain::tbPlayAndRecord_ButtonClick(QAction* Button) { m_Transport->tbPlayAndRecord_ButtonClick(Button); }
// KeyAscii is a reference all the way from the caller, so a change made to it by the transport is
// seen by whoever raised the event.
void frmMain::Form_KeyPress(int& KeyAscii) { m_Transport->Form_KeyPress(KeyAscii); }
void frmMain::AudioEditor1_PlayRequest() { m_Transport->AudioEditor1_PlayRequest(); }
// The four values go through in the same order and unchecked. ResumeRequest does the same, so a
// change to either signature has to be made in the transport as well.
void frmMain::AudioEditor1_PauseRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
  m_Transport->AudioEditor1_PauseRequest(a, b, c, d);
}
void frmMain::AudioEditor1_ResumeRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
  m_Transport->AudioEditor1_ResumeRequest(a, b, c, d);
}
void frmMain::AudioEditor1_PlayEnded() { m_Transport->AudioEditor1_PlayEnded(); }
void frmMain::AudioEditor1_TransportLost(bool recording) { m_Transport->AudioEditor1_TransportLost(recording); }
void frmMain::AudioEditor1_Levels(int32_t left, int32_t right) { m_Transport->AudioEditor1_Levels(left, right); }
void frmMain::AudioEditor1_InputVolumeChanged(int32_t volume) { m_Transport->AudioEditor1_InputVolumeChanged(volume); }
// The timer was itself handed over in MakeTransport, so its ticks come back to the object that
// holds it.
void frmMain::TimerAmpBar_Timer() { m_Transport->TimerAmpBar_Timer(); }

// Tools
void frmMain::mnuPlayAndRecord_Click() { m_Transport->mnuPlayAndRecord_Click(); }
void frmMain::mnuLoadPlayer_Click() { m_Transport->mnuLoadPlayer_Click(); }

// Equalizer strip
void frmMain::mnuViewEqualizer_Click() { m_Transport->mnuViewEqualizer_Click(); }
void frmMain::sldEqualizer_MouseUp() { m_Transport->sldEqualizer_MouseUp(); }
void frmMain::cmdSetZero_Click() { m_Transport->cmdSetZero_Click(); }
void frmMain::cmdApplyGraphic_Click() { m_Transport->cmdApplyGraphic_Click(); }

// Side panel and Sound menu
void frmMain::InstallSoundControls() { m_Transport->InstallSoundControls(); }
void frmMain::FillInputSources() { m_Transport->FillInputSources(); }
void frmMain::FillOutputSources() { m_Transport->FillOutputSources(); }
void frmMain::cmbDevInput_Click() { m_Transport->cmbDevInput_Click(); }
void frmMain::cmbDevOutput_Click() { m_Transport->cmbDevOutput_Click(); }
void frmMain::cmbSrcInput_Click() { m_Transport->cmbSrcInput_Click(); }
void frmMain::cmbSrcOutput_Click() { m_Transport->cmbSrcOutput_Click(); }
void frmMain::chSelectOutput_Click() { m_Transport->chSelectOutput_Click(); }
void frmMain::chSelectInput_Click() { m_Transport->chSelectInput_Click(); }
void frmMain::VolumeButtonOut_Changed() { m_Transport->VolumeButtonOut_Changed(); }
void frmMain::VolumeButtonInput_Changed() { m_Transport->VolumeButtonInput_Changed(); }
void frmMain::sldrVolBalanceOut_Changed() { m_Transport->sldrVolBalanceOut_Changed(); }
void frmMain::sldrVolBalanceInp_Changed() { m_Transport->sldrVolBalanceInp_Changed(); }
void frmMain::cmdAdvancedOutput_Click() { m_Transport->cmdAdvancedOutput_Click(); }
void frmMain::cmdAdvancedInput_Click() { m_Transport->cmdAdvancedInput_Click(); }
void frmMain::cmdDevices_Click() { m_Transport->cmdDevices_Click(); }
// Index is forwarded without a range check at this point.
void frmMain::cmdMasterVol_Click(int Index) { m_Transport->cmdMasterVol_Click(Index); }
// This and the next command need no transport object, so they work even before MakeTransport has
// run.
void frmMain::mnuPlaybackVol_Click() { TransportCommands::OpenPlaybackMixer(); }
void frmMain::mnuRecordVol_Click() { TransportCommands::OpenRecordMixer(); }
void frmMain::mnuSoundDevices_Click() { m_Transport->mnuSoundDevices_Click(); }
void frmMain::mnuAGC_Click() { m_Transport->mnuAGC_Click(); }
void frmMain::mnuLeft_Click() { m_Transport->mnuLeft_Click(); }
void frmMain::mnuRight_Click() { m_Transport->mnuRight_Click(); }
// The transport holds this same toolbar through the pointer given in MakeTransport, along with the
// menu items for left, right, AGC and the equalizer.
void frmMain::tbSound_ButtonClick(QAction* Button) { m_Transport->tbSound_ButtonClick(Button); }
