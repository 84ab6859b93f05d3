/*
 * Plays a file by reading it in blocks and queuing them on an output, and turns the output's
 * sample count into a position in the file. Create comes first, then OpenFile and StartOutput;
 * after that each FeedNextBuffer call adds one block. Starting, resuming and seeking each queue
 * two blocks, so one is waiting when the other runs out. The read-outs depend on lPlayOffset being
 * kept in step whenever the output's count starts over.
 */
#include "transport/StreamingCore.h"

#include "platform/ui/AudioEditor2.h"

#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace transport {

HeaderlessSource HeaderlessOf(ui::AudioEditor2* editor) {
  if (!editor) return {};
  // The QPointer turns null when the editor is destroyed, so the source may outlive the editor and
  // then gives a default format.
  return [editor = QPointer<ui::AudioEditor2>(editor)] {
    return editor ? editor->Engine().HeaderlessParameters() : audio::HeaderlessFormat{};
  };
}

StreamingCore::StreamingCore(int32_t blockMs) : blockMs_(blockMs) {}

StreamingCore::~StreamingCore() { Release(); }

void StreamingCore::Create(devices::SoundServer& server, const std::string& role, HeaderlessSource headerless) {
  Release();
  headerless_ = std::move(headerless);
  AudioPlayer = std::make_unique<devices::AudioPlayer2>(server, role);
  AudioFile = std::make_unique<audio::AudioFile2>();
}

void StreamingCore::Release() {
  if (AudioPlayer) AudioPlayer->Stop();
  if (AudioFile) AudioFile->Close();
  bPlaying = bPaused = bSliderHeld = false;
  AudioPlayer.reset();
  AudioFile.reset();
}

audio::Status StreamingCore::OpenFile(const QString& path) {
  if (!AudioFile) return audio::kFailed;
  // Files without a header are read as the window's source says ("Set Formats").
  if (headerless_) AudioFile->SetHeaderless(headerless_());
  return AudioFile->Open(path.toStdString(), 0, 1);
}

bool StreamingCore::Refused() const { return !AudioFile || AudioFile->FormatCode() < 0 || AudioFile->Length() == 0; }

bool StreamingCore::StartOutput() {
  if (!AudioPlayer || !AudioFile) return false;
  lPlayOffset = 0;
  AudioPlayer->SetFormat(AudioFile->SampleRate(), AudioFile->Channels());
  lBlockSamples = AudioPlayer->MillisecondsToSamples(blockMs_);
  AudioPlayer->Play();
  if (AudioPlayer->PlayStatus() < 0) {
    AudioFile->Close();
    return false;
  }
  // Set before the two calls below, since FeedNextBuffer does nothing while this flag is false.
  bPlaying = true;
  FeedNextBuffer();
  FeedNextBuffer();
  return true;
}

void StreamingCore::FeedNextBuffer() {
  if (!bPlaying || !AudioFile || !AudioPlayer) return;
  const std::vector<int16_t> block = AudioFile->ReadSamples(lBlockSamples);
  // An empty or one-element array is the end of the file.
  if (block.size() > 1) AudioPlayer->LoadArray(block);
}

bool StreamingCore::Pause() {
  if (!bPlaying || bPaused || !AudioPlayer) return false;
  bPaused = true;
  // Stopped first, the count is of what was heard up to the halt (exact), not up to a moment
  // the sound went on after: those frames would be heard twice after Resume.
  AudioPlayer->Stop();
  // Added, not assigned, because the count covers only the run since the latest Play: 48000
  // frames, a pause and 24000 more give 72000.
  lPlayOffset += AudioPlayer->PlayedSamples();
  return true;
}

bool StreamingCore::Resume() {
  if (!bPlaying || !bPaused || !AudioPlayer || !AudioFile) return false;
  bPaused = false;
  AudioPlayer->Play();
  // The reader is ahead of the sound by the blocks that were queued but not heard, so it goes back
  // to the offset before feeding.
  AudioFile->Seek(static_cast<int32_t>(lPlayOffset), 3);
  FeedNextBuffer();
  FeedNextBuffer();
  return true;
}

void StreamingCore::SliderReleased(int32_t percent) {
  if (!bPlaying || !AudioPlayer || !AudioFile) {
    bSliderHeld = false;
    return;
  }
  // Drops the blocks read from the old position and restarts the output's count, so that the new
  // offset alone gives the position.
  AudioPlayer->ClearArrays();
  const int64_t target = RoundHalfEven(percent / 100.0 * AudioFile->Length());
  // The offset takes what Seek returns rather than the target. If playback is paused, Resume seeks
  // to this offset again.
  lPlayOffset = AudioFile->Seek(static_cast<int32_t>(target), 3);
  bSliderHeld = false;
  FeedNextBuffer();
  FeedNextBuffer();
}

// Both objects are kept, so another file can be opened without a new Create.
void StreamingCore::Stop() {
  if (AudioPlayer) AudioPlayer->Stop();
  if (AudioFile) AudioFile->Close();
  bPlaying = false;
  bPaused = false;
}

int32_t StreamingCore::MeterValue(int32_t level) {
  // A level of 100 gives 60 / 0.6 = 100; at 41 or below the result is 1 / 0.6, rounded to 2.
  double v = level - 40.0;
  if (v < 1.0) v = 1.0;
  return static_cast<int32_t>(RoundHalfEven(v / 0.6));
}

int32_t StreamingCore::ElapsedMs(int32_t currentSamples) const {
  if (!AudioPlayer) return 0;
  // The sum is formed in 64 bits and then limited to what the 32-bit conversion below can take.
  const int64_t pos = std::clamp<int64_t>(currentSamples + lPlayOffset, 0, INT32_MAX);
  return AudioPlayer->SamplesToMilliseconds(static_cast<int32_t>(pos));
}

QString StreamingCore::SecondsText(int32_t ms) {
  QString text = QString::number(ms / 1000.0, 'g', 15);
  const QString separator = QLocale().decimalPoint();
  if (separator != QLatin1String(".")) text.replace(QLatin1Char('.'), separator);
  return text;
}

int32_t StreamingCore::PositionPercent(int32_t currentSamples) const {
  if (bSliderHeld || !AudioFile || AudioFile->Length() <= 0) return -1;
  const double percent = std::min(100.0, (currentSamples + static_cast<double>(lPlayOffset)) * 100.0 / AudioFile->Length());
  return static_cast<int32_t>(RoundHalfEven(percent));
}

int64_t StreamingCore::RoundHalfEven(double v) {
  // Halving, rounding and doubling gives the even neighbour: 2.5 becomes 1.25, 1 and then 2, while
  // 3.5 becomes 1.75, 2 and then 4.
  if (std::fabs(v - std::trunc(v)) == 0.5) return static_cast<int64_t>(2.0 * std::round(v / 2.0));
  return static_cast<int64_t>(std::round(v));
}

int32_t FillDeviceList(QComboBox* list, devices::AudioPlayer2& player) {
  // Device and name are noted first, because the loop below switches the player through the
  // devices to ask about each.
  int32_t wanted = player.GetDevice();
  const QString wantedName = QString::fromStdString(player.DeviceName());
  {
    const QSignalBlocker block(list);
    for (int32_t i = 0; i <= player.DeviceCount(); ++i) {
      player.SetDevice(i);
      if (player.DeviceAvailable()) list->addItem(QString::fromStdString(player.DeviceName()), i);
    }
    // Cleared while signals are still blocked, so that the final selection counts as a change and
    // listeners hear of it once.
    list->setCurrentIndex(-1);
  }
  // A negative index is looked up by name, and a name not found falls back to entry 0. On an empty
  // list the limit below turns that into -1.
  if (wanted < 0) wanted = std::max(0, list->findText(wantedName));
  // The remembered index is used as a list position.
  if (wanted > list->count() - 1) wanted = list->count() - 1;
  player.SetDevice(wanted);
  list->setCurrentIndex(wanted);
  return wanted;
}

}  // namespace transport
