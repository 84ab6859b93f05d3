#pragma once
// The streaming state both player windows share: the reader and output objects, the playing
// and paused flags, the play offset and block length, and the steps of starting, refilling,
// pausing, resuming, seeking and stopping a file. Each window keeps its own core and adds its
// own read-outs (status panels, meters, slider, buttons) around these steps.
//
// Positions are frames of the file. The position heard now is always
// lPlayOffset + CurrentSamples, because CurrentSamples counts from the latest Play or
// ClearArrays of the output object.

#include <QComboBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioFile2.h"
#include "platform/devices/AudioPlayer2.h"

namespace ui {
class AudioEditor2;
}

namespace transport {

// The format that files without a header are read with, asked at each open.
using HeaderlessSource = std::function<audio::HeaderlessFormat()>;
// The editor's format ("Set Formats"), so that a player reads such files as the editor does;
// for no editor, an empty source (the reader keeps its own).
HeaderlessSource HeaderlessOf(ui::AudioEditor2* editor);

class StreamingCore {
 public:
  // blockMs: the length of a block read at a time (4000 or 1000 ms).
  explicit StreamingCore(int32_t blockMs);
  ~StreamingCore();
  StreamingCore(const StreamingCore&) = delete;
  StreamingCore& operator=(const StreamingCore&) = delete;

  // Creates both objects on `server` (a window's load); `role` names whose volume the player
  // keeps; `headerless` gives the format of files without a header. Release stops and drops
  // them (a window's unload).
  void Create(devices::SoundServer& server, const std::string& role, HeaderlessSource headerless = {});
  void Release();

  std::unique_ptr<devices::AudioPlayer2> AudioPlayer;
  std::unique_ptr<audio::AudioFile2> AudioFile;

  bool bPlaying = false;     // a file is open and the stream runs (also while paused)
  bool bPaused = false;
  bool bSliderHeld = false;  // the user holds the position slider
  int64_t lPlayOffset = 0;   // file frame at which the current run of queued blocks began
  int32_t lBlockSamples = 0;

  // Start, the open step: AudioFile2.Open(path, 0, 1). The result is the reader's status
  // (audio::kCannotOpen for a locked file); its description is AudioFile->ErrorDescription().
  audio::Status OpenFile(const QString& path);
  // A file the player refuses: its format cannot be read or it holds no samples.
  bool Refused() const;
  // Start, the steps from the format on: SetFormat(rate, channels) of the file, the block
  // length, Play; when the output did not start, the file is closed and the result is false;
  // otherwise the playing flag is set and two blocks are queued. The offset is set to 0 first.
  bool StartOutput();
  // Queues the next block of the file unless nothing is playing or the file has ended.
  void FeedNextBuffer();
  // Pause: only while playing and not paused. Stops the output and adds what was heard up to
  // the halt to the offset; the file stays open.
  bool Pause();
  // Resume: only while playing and paused. Plays again from the offset.
  bool Resume();
  // The position slider.
  void SliderPressed() { bSliderHeld = true; }
  // Seeks to `percent` of the file (when playing; the output keeps running, or stays stopped
  // while paused) and lets the slider follow progress again.
  void SliderReleased(int32_t percent);
  // Stops the output, closes the file and clears both flags.
  void Stop();

  // Progress read-outs of a Timer event.
  // The meter value of a level: (level - 40), at least 1, divided by 0.6, to the nearest whole
  // number (a half to the even neighbour).
  static int32_t MeterValue(int32_t level);
  // Milliseconds of the position heard now.
  int32_t ElapsedMs(int32_t currentSamples) const;
  // ms / 1000 as the shortest decimal text of a double (at most 15 significant digits, the
  // regional decimal separator).
  static QString SecondsText(int32_t ms);
  // The slider position (0..100) of the position heard now; -1 while the user holds the slider
  // or no file length is known.
  int32_t PositionPercent(int32_t currentSamples) const;

  // Nearest whole number, a half to the even neighbour.
  static int64_t RoundHalfEven(double v);

 private:
  int32_t blockMs_;
  HeaderlessSource headerless_;
};

// Fills `list` with the player's available output devices, each with its index, and selects
// the one the player uses. The server's default device (a player's first choice) is no list
// position: it is shown as the entry it stands for. Returns the list position chosen (-1 for
// an empty list).
int32_t FillDeviceList(QComboBox* list, devices::AudioPlayer2& player);

}  // namespace transport
