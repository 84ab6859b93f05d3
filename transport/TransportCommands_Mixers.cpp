// The system mixer windows of the Sound menu and the side panel's "Mixer" buttons: the
// desktop's volume control on its playback or recording page. A second command does not start
// a second copy while the first one runs; it brings that copy's window forward instead.
#include "app/modGlobals.h"
#include "app/modShared.h"
#include "platform/os/Shell.h"
#include "transport/SoundSettings.h"
#include "transport/TransportCommands.h"

namespace {

void OpenMixer(WindowHandle& window, int64_t& process, const QString& page) {
  lWindowHandles.assign(1, 0);
  lWindowCount = 0;
  if (window > 0) {
    if (!os::EnumWindows([](os::WindowId w, int32_t value) { return EnumWindowsCallback(w, value); }, 58)) return;
    for (const WindowHandle w : lWindowHandles) {
      if (w == window) {
        os::ActivateWindow(w);
        return;
      }
    }
  }
  if (os::ProcessRunning(process)) {
    // It runs, but its window was not known or is gone from the list: look again. Where the
    // window system lets no program raise another's window, the running copy is left alone.
    window = os::FirstWindowOfProcess(process);
    if (window > 0) os::ActivateWindow(window);
    return;
  }
  process = StartSoundSettings(page);
  window = process < 0 ? -1 : os::FirstWindowOfProcess(process);
}

}  // namespace

void TransportCommands::OpenPlaybackMixer() { OpenMixer(lPlaybackMixerWnd, lPlaybackMixerPid, QStringLiteral("3")); }

void TransportCommands::OpenRecordMixer() { OpenMixer(lRecordMixerWnd, lRecordMixerPid, QStringLiteral("4")); }

void TransportCommands::cmdMasterVol_Click(int Index) {
  if (Index == 0) OpenPlaybackMixer();
  else OpenRecordMixer();
}
