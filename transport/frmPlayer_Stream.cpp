// The player window's stream: start, refill, pause and resume, the position slider, progress
// and stop, around the players' shared core.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <chrono>

#include "platform/os/MsgBox.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioVisualization2.h"
#include "platform/ui/SliderA2.h"
#include "app/FrameControls.h"
#include "app/modGlobals.h"
#include "transport/frmPlayer.h"

// The steady clock does not jump when the system time is set. Its values serve only for measuring
// intervals, not as a time of day.
int64_t frmPlayer::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void frmPlayer::StartPlay() {
  // A start during play begins anew: the running stream is stopped before the file is opened
  // again.
  if (flgPlay && !bPaused) StopPlayback();
  // While paused, a start means resume, so the path in lblFile is not looked at.
  if (bPaused) {
    ActivePause_Click();
    return;
  }
  const QString path = lblFile->text();
  const QFileInfo file(path);
  // A folder also passes exists(), hence the added isFile() test.
  if (path.isEmpty() || !file.exists() || !file.isFile()) {
    os::MsgBox(QStringLiteral("Please select an audio file to play."));
    return;
  }
  // A refused file stops the window; the reason then goes into the format panel, where the
  // stop puts the closed file's format text.
  if (Core.OpenFile(path) == audio::kCannotOpen) {
    ActiveStop_Click();
    Status(2, QStringLiteral("Access denied. File may be copy protected."));
    return;
  }
  if (Core.Refused()) {
    ActiveStop_Click();
    Status(2, QStringLiteral("Unsupported file type"));
    return;
  }
  // The length, the view's format and the format text all come from the opened file, so they are
  // read only after both refusal checks.
  dblFileLength = Core.AudioFile->Length();
  AV1->SetFormat(Core.AudioFile->Channels(), Core.AudioFile->SampleRate());
  QString format = QString::fromStdString(Core.AudioFile->FormatText()).trimmed();
  // The text was trimmed first, since a trailing space would hide the semicolon. "A; B; " becomes
  // "A; B".
  if (format.endsWith(QLatin1Char(';'))) format.chop(1);
  Status(2, format + QStringLiteral("  "));
  if (!Core.StartOutput()) {
    ActiveStop_Click();
    return;
  }
  // The display timer starts only once the output runs, and StopPlayback ends it.
  displayTimer_->start();
}

void frmPlayer::FeedNextBuffer() { Core.FeedNextBuffer(); }

void frmPlayer::TogglePause() {
  if (!bPaused) {
    // If the core does not pause, the buttons and meters stay as they are.
    if (!Core.Pause()) return;
    SetButtonState(QStringLiteral("EnablePlay"));
    // Nothing is heard while paused.
    Meter[0]->SetLevel(0);
    Meter[1]->SetLevel(0);
  } else if (flgPlay) {
    if (Core.Resume()) SetButtonState(QStringLiteral("EnablePause"));
  }
}

void frmPlayer::StopPlayback() {
  Core.Stop();
  Status(3, QString());
  // The file is tested after the core's stop, and without one the format panel is emptied.
  Status(2, Core.AudioFile ? QString::fromStdString(Core.AudioFile->FormatText()) : QString());
  Meter[0]->SetLevel(0);
  Meter[1]->SetLevel(0);
  slPosition->SetValue(0);
  AV1->ShowData(std::vector<int16_t>{});
  displayTimer_->stop();
}

void frmPlayer::AudioPlayer_EndArrayPlay() { FeedNextBuffer(); }

void frmPlayer::AudioPlayer_RequestOnLoadArray() { FeedNextBuffer(); }

void frmPlayer::AudioPlayer_EndPlay() { StopPlayback(); }

void frmPlayer::AudioPlayer_Timer(int32_t CurrentSamples, int32_t LevelLeft, int32_t LevelRight) {
  if (!Core.AudioPlayer) return;
  const int32_t ms = Core.ElapsedMs(CurrentSamples);
  // Dividing by 1000.0 keeps the fraction: 1500 ms gives 1.5. slPosition_PositionChanged compares
  // this value with its 5 seconds.
  dblElapsedSeconds = ms / 1000.0;
  Meter[0]->SetLevel(transport::StreamingCore::MeterValue(LevelLeft));
  Meter[1]->SetLevel(transport::StreamingCore::MeterValue(LevelRight));
  Status(3, QStringLiteral("Elapsed Time: ") + transport::StreamingCore::SecondsText(ms));
  const int32_t percent = Core.PositionPercent(CurrentSamples);
  // A negative percent is not written, so the slider keeps its last position.
  if (percent >= 0) slPosition->SetValue(percent);
  FeedDisplay(CurrentSamples);
}

void frmPlayer::slPosition_Pressed() { bSliderHeld = true; }

void frmPlayer::slPosition_Released() { Core.SliderReleased(slPosition->Value()); }

void frmPlayer::slPosition_PositionChanged(int32_t value) {
  // While the user holds the slider, its moves leave the buttons alone.
  if (bSliderHeld) return;
  if (value != 0) {
    SetButtonState(QStringLiteral("EnablePause"));
    SetButtonState(QStringLiteral("EnableStop"));
    if (bPaused) {
      SetButtonState(QStringLiteral("DisableNext"));
      SetButtonState(QStringLiteral("DisablePrevious"));
    } else {
      SetButtonState(QStringLiteral("EnableNext"));
      SetButtonState(QStringLiteral("EnablePrevious"));
    }
  } else if (dblElapsedSeconds >= 5.0) {
    // Position 0 resets the buttons only after at least 5 seconds have elapsed. At 2 seconds,
    // still at 0 percent, they stay as they are.
    SetButtonState(QStringLiteral("EnablePlay"));
    SetButtonState(QStringLiteral("DisableStop"));
    SetButtonState(QStringLiteral("DisableNext"));
    SetButtonState(QStringLiteral("DisablePrevious"));
  }
}

void frmPlayer::FeedDisplay(int32_t CurrentSamples) {
  if (!Core.AudioPlayer || !Core.AudioFile) return;
  const int32_t size = AV1->FFTSize();
  // A block that would run past the end of the file is not shown. With a length of 100000, an
  // offset of 90000, 6000 current samples and a size of 4096, the sum is 100096 and the call
  // returns. The cast makes the sum a double, so it cannot overflow 32 bits.
  if (CurrentSamples + static_cast<double>(Core.lPlayOffset) + size > dblFileLength) return;
  const int32_t channels = Core.AudioFile->Channels();
  // The size counts samples per channel, so 4096 in stereo asks for 8192 values.
  std::vector<int16_t> samples = Core.AudioPlayer->GetOutputSamples(size * channels);
  if (channels == 2 && Splitter) {
    const int32_t rate = Core.AudioFile->SampleRate();
    const bool one = !Option14->isChecked();
    if (Option8->isChecked()) samples = Splitter->LeftChannel(samples);
    else if (Option9->isChecked()) samples = Splitter->RightChannel(samples);
    else if (Option10->isChecked()) samples = Splitter->MixToMono(samples);
    // The view's channel count has to match the samples before ShowData. The switch to one channel
    // is made only while the view still has two.
    if (one && AV1->Channels() == 2) AV1->SetFormat(1, rate);
    else if (!one) AV1->SetFormat(2, rate);
  }
  AV1->ShowData(samples);
  // The time is noted only when data was shown; the early returns leave the old one.
  lastFeedMs_ = NowMs();
}
