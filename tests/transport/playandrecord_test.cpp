// The "Play and Record" window, its opener, the streaming core's arithmetic heard on sink A's
// loop, and the system mixers, against the main window on a sound server of its own.
#include <sndfile.h>
#include <signal.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "transport/TransportCommands.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/Shell.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/SliderA2.h"
#include "platform/ui/Twips.h"
#include "app/FrameControls.h"
#include "transport/frmAudioPlayer.h"
#include "tests/common/Wait.h"
#include "tests/transport/transportui_fixture.h"

using namespace devtest;
using sonvia::test::WaitFor;

namespace {

// Frame counts below are built on this rate, so kRate / 10 reads as a tenth of a second (4410
// frames) and kRate * 3 as three seconds.
constexpr int kRate = 44100;

// A 16-bit WAV of stereo noise whose frames can be told apart; returns what it holds.
std::vector<float> WriteNoiseWav(const std::string& path, int64_t frames, int rate = kRate) {
  // The vector is interleaved stereo: sf_writef_float below counts frames and reads two floats for
  // each of them.
  std::vector<float> v = Noise(static_cast<size_t>(frames), 0.5f, 11);
  // Puts the samples on the 16-bit grid first, so that the returned vector equals what a reader of
  // the file gets. libsndfile scales floats by 32767 when writing and by 1/32768 when reading: 0.3
  // becomes 9830 / 32768, is written as 9829.7 rounded to 9830, and reads back the same. This
  // holds for values up to 0.5 in size; louder ones could land one step lower.
  for (float& x : v) x = static_cast<float>(std::lround(x * 32767.0f)) / 32768.0f;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (sf) {
    sf_writef_float(sf, v.data(), frames);
    sf_close(sf);
  }
  return v;
}

// Gives a test the loaded window in p, with the common dialogs answered as cancelled and their
// requests kept in dialogs. The main window w, the message box answer and the collected prompts
// come from the base fixture.
class PlayAndRecordTest : public TransportUiFixture {
 protected:
  void SetUp() override {
    TransportUiFixture::SetUp();
    // A skip or fatal failure in the base SetUp ends just that function, so it has to be asked for
    // here. GoogleTest then leaves out the test body but still runs TearDown, which must cope with
    // a window that was not loaded.
    if (IsSkipped() || HasFatalFailure()) return;
    dir = QString::fromStdString(sonvia::test::MakeTempDir("par"));
    // The responder captures this, so TearDown has to clear it before the fixture is gone. The
    // empty result stands for a dialog the user cancelled.
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      dialogs.push_back(r);
      return os::CommonDialogResult{};
    });
    p = &ui::Load<frmAudioPlayer>();
  }
  void TearDown() override {
    // Asks the form registry and not p, since a test may have closed the window and an early
    // return from SetUp leaves p null.
    if (ui::Loaded<frmAudioPlayer>()) ui::Unload(p);
    os::SetCommonDialogResponder({});
    TransportUiFixture::TearDown();
  }

  // Calls the toolbar's handler directly. That neither toggles a checkable button nor looks at
  // whether the button is enabled, so a test of PlayRecord sets the checked state itself before
  // the call.
  void Click(const char* key) { p->Toolbar1_ButtonClick(p->Toolbar1->Buttons(QString::fromLatin1(key))); }
  bool Enabled(const char* key) const { return p->Toolbar1->Buttons(QString::fromLatin1(key))->isEnabled(); }
  // PlayRecord, Play, Pause, Resume, StopPlay, Record, StopRecord.
  std::array<bool, 7> States() const {
    std::array<bool, 7> s{};
    const char* keys[] = {"PlayRecord", "Play", "Pause", "Resume", "StopPlay", "Record", "StopRecord"};
    for (int i = 0; i < 7; ++i) s[i] = Enabled(keys[i]);
    return s;
  }
  // False when the window is still playing as the wait gives up, so callers assert the result.
  bool WaitIdle() {
    return WaitFor([&] { return !p->bPlaying; });
  }

  QString dir;
  frmAudioPlayer* p = nullptr;
  std::vector<os::CommonDialogRequest> dialogs;
};

// These are static functions, tested without a window or a sound server.
TEST(StreamingCoreReadouts, MetersTimeAndSliderFollowTheirFormulas) {
  struct Meter {
    int32_t level, shown;
  };
  // The expected values follow (level - 40) * 100 / 60, rounded, and not below 2: level 43 gives
  // 5, 70 gives 50 and 100 gives 100, while level 0 would come out negative and shows 2. Levels 41
  // to 43 cover the place where the scale leaves that floor.
  for (const Meter& m : {Meter{0, 2}, Meter{41, 2}, Meter{42, 3}, Meter{43, 5}, Meter{70, 50}, Meter{94, 90}, Meter{100, 100}}) {
    SCOPED_TRACE(m.level);
    EXPECT_EQ(transport::StreamingCore::MeterValue(m.level), m.shown);
  }
  struct Seconds {
    int32_t ms;
    const char* text;
  };
  // Milliseconds become seconds with up to three decimals, and trailing zeros go, together with
  // the point when nothing follows it: 1500 gives 1.5, 30000 gives 30.
  for (const Seconds& s : {Seconds{0, "0"}, Seconds{1500, "1.5"}, Seconds{30000, "30"}, Seconds{1234, "1.234"},
                           Seconds{3600001, "3600.001"}})
    EXPECT_EQ(transport::StreamingCore::SecondsText(s.ms), QString::fromLatin1(s.text));
  struct Round {
    double v;
    int64_t r;
  };
  // A tie goes to the even neighbour, so 1.5 and 2.5 both give 2. The values 2.4 and 2.6 show that
  // anything off the tie rounds to the nearest number.
  for (const Round& r : {Round{0.5, 0}, Round{1.5, 2}, Round{2.5, 2}, Round{2.4, 2}, Round{2.6, 3}, Round{-0.5, 0}})
    EXPECT_EQ(transport::StreamingCore::RoundHalfEven(r.v), r.r) << r.v;
}

// Plays a noise file while recording the loop, then looks up stretches of the recording in the
// file. Because the noise frames can be told apart, the place where a stretch is found tells which
// frame was playing.
TEST_F(PlayAndRecordTest, StartPauseSeekResumeAndEndAreHeardFromTheRightFrames) {
  const int64_t frames = kRate * 3;
  const std::string path = dir.toStdString() + "/noise.wav";
  const std::vector<float> file = WriteNoiseWav(path, frames);
  devices::Device loop(w->AudioEditor1->SoundServer(), devices::Direction::Recording);
  loop.SetDevice(-1);
  devices::RecordStream recorder(w->AudioEditor1->SoundServer());
  CollectingSink sink;
  // The recording has to run before Play is clicked, or the first frames of the file would be
  // missing from it and the check for frame 0 would fail.
  ASSERT_EQ(recorder.Start(loop, kRate, 2, devices::SampleFormat::Float32, &sink), devices::kOk);

  p->txtFileName->setText(QString::fromStdString(path));
  Click("Play");
  ASSERT_TRUE(p->bPlaying);
  // A block is four seconds at the file's own rate, here 176400 frames, so this three-second file
  // fits into one block.
  EXPECT_EQ(p->lBlockSamples, 4 * kRate);
  EXPECT_EQ(p->StatusBar1->Panels(2)->text(), QStringLiteral("PCM 44100 Hz, 16 bit, Stereo"));
  ASSERT_TRUE(WaitFor([&] { return p->Stream.AudioPlayer->PlayedSamples() > kRate / 2; }));
  EXPECT_TRUE(WaitFor([&] { return p->StatusBar1->Panels(3)->text().startsWith(QStringLiteral("Seconds: ")); }))
      << p->StatusBar1->Panels(3)->text().toStdString();

  Click("Pause");
  // Copied now because the seek below overwrites lPlayOffset, and the recording is compared with
  // the pause position at the end.
  const int64_t paused = p->lPlayOffset;
  EXPECT_GT(paused, kRate / 2);
  EXPECT_TRUE(p->bPaused);
  // A seek while paused, then resume: playback goes on from the slider's position.
  p->slPosition_Pressed();
  // The slider counts in percent: 50 of 132300 frames is frame 66150. The new offset is checked
  // after the release, which ends the drag.
  p->slPosition->SetValue(50);
  p->slPosition_Released();
  EXPECT_EQ(p->lPlayOffset, frames / 2);
  // The pause is heard as a gap before the resume.
  ASSERT_TRUE(WaitFor([&] { return SilentTail(sink.samples) > kRate / 10; })) << "the pause is not silent";
  Click("Resume");
  EXPECT_FALSE(p->bPaused);
  ASSERT_TRUE(WaitFor([&] { return p->Stream.AudioPlayer->PlayedSamples() > kRate / 4; }));
  EXPECT_GE(p->slPosition->Value(), 50);
  ASSERT_TRUE(WaitIdle());
  // The end of the file has come through the loop once silence follows it.
  ASSERT_TRUE(WaitFor([&] { return SilentTail(sink.samples) > kRate / 10 && CountSound(sink.samples) > paused; }));
  // Stopped before the recording is taken apart, so that the buffer r refers to no longer grows
  // during the scans.
  recorder.Stop();

  EXPECT_EQ(p->slPosition->Value(), 0);
  EXPECT_TRUE(p->StatusBar1->Panels(3)->text().isEmpty());
  EXPECT_TRUE(Enabled("Play"));
  // Heard: the file from its start up to the pause, a gap, then from the middle to its end.
  const std::vector<float>& r = sink.samples;
  // Positions in the recording are frames, and a negative one means that no sound was found. The
  // left sample of frame n is at index 2 * n.
  const int64_t first = FirstSound(r);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Locate(file, r, first, 64), 0);
  // Walks from the first sound to the first silent frame. The limit of 1e-6 is far below one
  // 16-bit step (about 3.1e-5), so even the quietest nonzero sample of the file counts as sound.
  int64_t gap = first;
  while (gap < static_cast<int64_t>(r.size() / 2) && std::fabs(r[static_cast<size_t>(2 * gap)]) > 1e-6f) ++gap;
  // Goes on over the silence to the first frame heard after the resume; reaching the end of the
  // recording means that playback did not come back.
  int64_t again = gap;
  while (again < static_cast<int64_t>(r.size() / 2) && std::fabs(r[static_cast<size_t>(2 * again)]) <= 1e-6f) ++again;
  ASSERT_LT(again, static_cast<int64_t>(r.size() / 2)) << "nothing heard after the resume";
  // The pause keeps where the sound halted: all of it was heard, and no more than what goes on
  // sounding until the halt reaches the server (the device's latency; the loop's recording takes
  // what the server renders ahead of the device, more of it on a busy machine).
  EXPECT_GE(gap - first, paused - kRate / 100) << "the position kept at the pause was heard";
  // The two limits are uneven: 10 ms (441 frames) below the kept position and 300 ms (13230
  // frames) above it. For a pause kept at 30000, the first stretch may be 29559 to 43230 frames
  // long.
  EXPECT_LE(gap - first, paused + kRate * 3 / 10) << "the position kept at the pause is where the sound halted";
  EXPECT_EQ(Locate(file, r, again, 64), frames / 2);
  // The sound frames left after the first stretch must number exactly 66150. A dropout or a block
  // played twice would change the count even if the start of the second stretch is right.
  EXPECT_EQ(CountSound(r) - (gap - first), frames - frames / 2) << "the second half is heard whole, once";
}

TEST_F(PlayAndRecordTest, ShortFilesAndASeekToTheEndRunOutAndReturnToIdle) {
  // Shorter than one block, at a rate and channel count unlike the defaults.
  const std::string shortPath = dir.toStdString() + "/short.wav";
  {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(shortPath.c_str(), SFM_WRITE, &info);
    // 2400 frames last 0.3 seconds at 8000 Hz, against a block of 32000. A constant value is
    // enough, as nothing here listens to the content.
    std::vector<short> s(2400, 1000);
    sf_writef_short(sf, s.data(), 2400);
    sf_close(sf);
  }
  p->txtFileName->setText(QString::fromStdString(shortPath));
  Click("Play");
  ASSERT_TRUE(p->bPlaying);
  EXPECT_EQ(p->lBlockSamples, 4 * 8000);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(States(), (std::array<bool, 7>{true, true, false, false, false, true, false}));

  // A seek to 100 % queues nothing, and the stream ends.
  const std::string longPath = dir.toStdString() + "/long.wav";
  // Ten seconds is more than the four-second block, so the file is still playing, with part of it
  // not yet queued, when the seek comes.
  WriteNoiseWav(longPath, kRate * 10);
  p->txtFileName->setText(QString::fromStdString(longPath));
  Click("Play");
  ASSERT_TRUE(p->bPlaying);
  p->slPosition_Pressed();
  p->slPosition->SetValue(100);
  p->slPosition_Released();
  EXPECT_EQ(p->lPlayOffset, kRate * 10);
  ASSERT_TRUE(WaitIdle());
}

TEST_F(PlayAndRecordTest, ToolbarStatesFollowTheSituations) {
  const std::string path = dir.toStdString() + "/noise.wav";
  WriteNoiseWav(path, kRate * 10);
  p->txtFileName->setText(QString::fromStdString(path));
  answer = os::vbNo;  // the recording-end question: stay
  using S = std::array<bool, 7>;  // PlayRecord, Play, Pause, Resume, StopPlay, Record, StopRecord
  struct Step {
    const char* click;
    S expected;
  };
  EXPECT_EQ(States(), (S{true, true, false, false, false, true, false})) << "at start";
  // The steps build on each other and must stay in this order: Resume needs the pause before it,
  // and StopRecord the running recording. Starting a recording ends the playback states, and after
  // StopRecord the PlayRecord button stays off while Play and Record are available.
  const Step steps[] = {
      {"Play", S{false, false, true, false, true, true, false}},
      {"Pause", S{false, false, false, true, true, true, false}},
      {"Resume", S{false, false, true, false, true, true, false}},
      {"StopPlay", S{true, true, false, false, false, true, false}},
      {"Record", S{false, true, false, false, false, false, true}},
      {"StopRecord", S{false, true, false, false, false, true, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    Click(s.click);
    EXPECT_EQ(States(), s.expected);
  }
  EXPECT_FALSE(bEditorRecording);
  // The answer No to the recording-end question has kept the window open, which the second half of
  // the test needs.
  EXPECT_TRUE(ui::Loaded<frmAudioPlayer>());

  // Play and Record: everything off but the pressed button; releasing it ends both. The take
  // above holds whatever the loop delivered between its two clicks (nothing, or some frames
  // when the machine is slow): should the editor ask, the old take is given up.
  bModified = false;
  answer = os::vbYes;
  QAction* playRecord = p->Toolbar1->Buttons(QStringLiteral("PlayRecord"));
  // StopRecord left this button disabled, so it is enabled by hand. Its checked state tells the
  // handler what is meant: checked starts playing and recording, unchecked ends both.
  playRecord->setEnabled(true);
  playRecord->setChecked(true);
  Click("PlayRecord");
  EXPECT_TRUE(p->bPlaying);
  EXPECT_TRUE(bEditorRecording);
  EXPECT_EQ(States(), (S{true, false, false, false, false, false, false}));
  EXPECT_TRUE(playRecord->isChecked());
  ASSERT_TRUE(WaitFor([&] { return p->Stream.AudioPlayer->PlayedSamples() > kRate / 10; })) << "nothing was played";
  ASSERT_TRUE(WaitFor([&] { return w->AudioEditor1->Data()->TotalSamples() > 0; })) << "nothing was recorded";
  playRecord->setChecked(false);
  // Drops whatever was asked at the start, so that the comparison below sees the closing question
  // alone.
  prompts.clear();
  answer = os::vbNo;  // the recording-end question: stay
  Click("PlayRecord");
  EXPECT_FALSE(p->bPlaying);
  EXPECT_FALSE(bEditorRecording);
  EXPECT_EQ(prompts, QStringList{QStringLiteral(
                         "Your recording is loaded in the editor.\r\nDo you want to exit ''Play and Record'' now?")});
  EXPECT_GT(w->AudioEditor1->Data()->TotalSamples(), 0) << "the recording is in the editor";
  EXPECT_TRUE(bModified);
  bModified = false;  // the take is not wanted: the main window closes without asking
}

// With no usable file, PlayRecord refuses with one message for both an empty and a missing name.
// Play treats them differently: an empty name opens the file dialog, a missing file gives an
// error.
TEST_F(PlayAndRecordTest, FileChoiceAndRefusedStartsSayWhy) {
  struct Case {
    const char* key;
    QString file;
    QStringList prompts;
    size_t dialogs;
  };
  const Case cases[] = {
      {"PlayRecord", QString(), {QStringLiteral("Please select a file to play before using ''Play and Record''.")}, 0},
      {"PlayRecord", dir + QStringLiteral("/missing.wav"),
       {QStringLiteral("Please select a file to play before using ''Play and Record''.")}, 0},
      {"Play", QString(), {}, 1},
      {"Play", dir + QStringLiteral("/missing.wav"), {QStringLiteral("The file cannot be opened.\r\nThe file does not exist.")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.file.toStdString());
    prompts.clear();
    dialogs.clear();
    p->txtFileName->setText(c.file);
    QAction* b = p->Toolbar1->Buttons(QString::fromLatin1(c.key));
    // Imitates the press that checks the button. The handler has to uncheck it again when it
    // refuses, which is tested below.
    if (b->isCheckable()) b->setChecked(true);
    Click(c.key);
    EXPECT_EQ(prompts, c.prompts);
    // An assertion and not an expectation, because dialogs[0] is read below.
    ASSERT_EQ(dialogs.size(), c.dialogs);
    EXPECT_FALSE(p->bPlaying);
    EXPECT_FALSE(bEditorRecording);
    EXPECT_FALSE(p->Toolbar1->Buttons(QStringLiteral("PlayRecord"))->isChecked());
    if (c.dialogs) {
      EXPECT_EQ(dialogs[0].title, QStringLiteral("Play"));
      EXPECT_EQ(os::FilterList(dialogs[0].filter).size(), 14);
      EXPECT_EQ(dialogs[0].filterIndex, 1);
    }
  }
  // Cancelling the browse dialog empties the file name.
  p->txtFileName->setText(dir + QStringLiteral("/x.wav"));
  p->cmdBrowse_Click();
  EXPECT_TRUE(p->txtFileName->text().isEmpty());
}

TEST_F(PlayAndRecordTest, EqualizerSwitchShowsThePanelAndSendsTheBandGains) {
  const int closed = p->height();
  EXPECT_FALSE(p->sldEQ[0]->isEnabled());
  EXPECT_FALSE(p->cmdSetZero->isEnabled());
  // Moved while the equalizer is still off: switching it on has to send the positions the sliders
  // already have. The sign turns over on the way, so -6 on the slider is a gain of +6 dB.
  p->sldEQ[3]->setValue(-6);
  p->sldEQ[10]->setValue(9);
  p->chEqualizer->setChecked(true);
  EXPECT_TRUE(p->Stream.AudioPlayer->EqualizerEnabled());
  EXPECT_TRUE(p->sldEQ[0]->isEnabled());
  EXPECT_TRUE(p->cmdSetZero->isEnabled());
  EXPECT_FALSE(p->Panel1->isHidden());
  EXPECT_EQ(p->height() - closed, ui::Px(2070));
  auto gains = p->Stream.AudioPlayer->EqualizerGains();
  EXPECT_EQ(gains[3], 6.0f);   // the top of a slider is +20 dB
  EXPECT_EQ(gains[10], -9.0f);
  p->cmdSetZero_Click();
  EXPECT_EQ(p->Stream.AudioPlayer->EqualizerGains(), (std::array<float, 12>{}));
  p->sldEQ[0]->setValue(-20);
  p->sldEQ_MouseUp(0);
  EXPECT_EQ(p->Stream.AudioPlayer->EqualizerGains()[0], 20.0f);
  p->chEqualizer->setChecked(false);
  // Switching off sends zero for all twelve bands, although the test has not moved slider 0 back
  // from its +20 dB position.
  EXPECT_EQ(p->Stream.AudioPlayer->EqualizerGains(), (std::array<float, 12>{}));
  EXPECT_EQ(p->height(), closed);
  EXPECT_TRUE(p->Panel1->isHidden());
}

TEST_F(PlayAndRecordTest, DeviceListVolumeAndMuteBelongToTheWindow) {
  ASSERT_EQ(p->DeviceCombo->count(), 2);
  EXPECT_EQ(p->DeviceCombo->itemText(1), QStringLiteral("Sonvia Test Output B"));
  EXPECT_EQ(p->lblRecordingDevice->text(), w->cmbDevInput->currentText());
  p->sldVol->setValue(30000);
  p->sldVol_MouseUp();
  EXPECT_NEAR(p->Stream.AudioPlayer->Volume(), 30000, 2);
  p->DeviceCombo->setCurrentIndex(1);  // the other device keeps its own volume
  // Nothing has been set on B, so it shows full volume while A stays at 30000.
  EXPECT_EQ(p->sldVol->value(), 65535);
  p->DeviceCombo->setCurrentIndex(0);
  EXPECT_NEAR(p->sldVol->value(), 30000, 2);
  p->chkMute->setChecked(true);
  EXPECT_TRUE(p->Stream.AudioPlayer->LineMute());
  // The device's own volume is untouched.
  w->AudioEditor1->PlayDevice()->SetDevice(0);
  w->AudioEditor1->PlayDevice()->Lines().SetLine(0);
  EXPECT_EQ(w->AudioEditor1->PlayDevice()->Lines().Volume(), 65535);
  // Mute and volume of A go back to their starting values; the next test relies on A being at full
  // volume.
  p->chkMute->setChecked(false);
  p->sldVol->setValue(65535);
  p->sldVol_MouseUp();
}

TEST_F(PlayAndRecordTest, ADeviceChosenWhilePlayingTakesOverTheStreamWithItsVolume) {
  ASSERT_EQ(p->DeviceCombo->count(), 2);
  // The window's volume on B is 20000, on A full.
  p->DeviceCombo->setCurrentIndex(1);
  p->sldVol->setValue(20000);
  p->sldVol_MouseUp();
  p->DeviceCombo->setCurrentIndex(0);
  ASSERT_EQ(p->sldVol->value(), 65535);
  const std::string path = dir.toStdString() + "/long.wav";
  // The frame count is reckoned with kRate but the file is marked 8000 Hz: 352800 frames last 44.1
  // seconds, long enough to keep playing through both device changes.
  WriteNoiseWav(path, kRate * 8, 8000);
  p->txtFileName->setText(QString::fromStdString(path));
  Click("Play");
  ASSERT_TRUE(p->bPlaying);
  // Comparing the whole list also proves that there is a single stream on the server, so a move
  // must not leave a second one behind on the old device.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return SinkInputSinks() == std::vector<std::string>{"sonvia_out_a"}; }));

  p->DeviceCombo->setCurrentIndex(1);
  EXPECT_EQ(p->sldVol->value(), 20000);
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return SinkInputSinks() == std::vector<std::string>{"sonvia_out_b"}; }))
      << "the stream stays on A";
  for (const int v : Volumes("list sink-inputs")) EXPECT_NEAR(v, 20000, 2) << "B's volume of the window";
  // Playback goes on there, and back on A with A's volume.
  const int32_t before = p->Stream.AudioPlayer->PlayedSamples();
  // 800 frames are a tenth of a second at the file's 8000 Hz, enough to show that the stream runs
  // on after the move.
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return p->Stream.AudioPlayer->PlayedSamples() > before + 800; }));
  EXPECT_TRUE(p->bPlaying);
  p->DeviceCombo->setCurrentIndex(0);
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return SinkInputSinks() == std::vector<std::string>{"sonvia_out_a"}; }));
  // Not an equality, since PulseAudio's full volume is 65536, one above the top of the slider.
  for (const int v : Volumes("list sink-inputs")) EXPECT_GE(v, 65535);
  Click("StopPlay");
}

TEST_F(PlayAndRecordTest, PauseDarkensTheMeters) {
  const std::string path = dir.toStdString() + "/loud.wav";
  WriteNoiseWav(path, kRate * 6);
  p->txtFileName->setText(QString::fromStdString(path));
  Click("Play");
  ASSERT_TRUE(p->bPlaying);
  // MeterValue does not go below 2, even for silence, so a meter counts as lit from 3 upwards. The
  // 0 expected after the pause lies below that floor and means a dark meter.
  const auto lit = [&] { return p->Meter[0]->Level() > 2 || p->Meter[1]->Level() > 2; };
  ASSERT_TRUE(sonvia::test::WaitFor(lit));
  Click("Pause");
  ASSERT_TRUE(p->bPaused);
  EXPECT_EQ(p->Meter[0]->Level(), 0);
  EXPECT_EQ(p->Meter[1]->Level(), 0);
  // Handles what was queued before the pause took effect; a level report among it must not light
  // the meters again.
  ASSERT_TRUE(sonvia::test::HandleQueuedEvents());
  EXPECT_FALSE(lit() || sonvia::test::WaitFor(lit, std::chrono::milliseconds(300))) << "a level came after the pause";
  Click("StopPlay");
}

// The opener, its questions answered both ways.
class PlayAndRecordOpenerTest : public TransportUiFixture {
 protected:
  void SetUp() override {
    TransportUiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Takes the place of the user in front of the modal window: notes what the window was opened
    // with, then closes it. The values have to be read before Unload, and a failed assertion in
    // here leaves just this lambda.
    ui::SetModalResponder([this](QWidget* form) {
      auto* win = qobject_cast<frmAudioPlayer*>(form);
      ASSERT_NE(win, nullptr);
      shownFile = win->txtFileName->text();
      shownAccu = win->chkAccuEnabled->isChecked();
      ++shown;
      ui::Unload(win);
    });
  }
  void TearDown() override {
    ui::SetModalResponder({});
    TransportUiFixture::TearDown();
  }
  int shown = 0;
  QString shownFile;
  bool shownAccu = false;
};

// For each state of the editor, checks which question the opener asks, whether the window then
// opens and with which file, and whether the document survives. Among these cases the document
// stays just when the user declines to abandon it.
TEST_F(PlayAndRecordOpenerTest, AsksAboutTheLoadedFileAndPutsTheSilenceSettingBack) {
  const QString source = QStringLiteral("/music/take.wav");
  struct Case {
    const char* name;
    bool samples, modified;
    QString txtSource;
    int answer;
    QStringList prompts;
    int shown;
    QString file;
    bool documentKept;
  };
  const QString abandon = QStringLiteral("Do you want to abandon the loaded file without saving?");
  const QString playIt = QStringLiteral("Do you want to play the loaded file?");
  const Case cases[] = {
      {"modified, keep it", true, true, source, os::vbNo, {abandon}, 0, QString(), true},
      {"modified, abandon it", true, true, source, os::vbYes, {abandon}, 1, QString(), false},
      {"saved file, play it", true, false, source, os::vbYes, {playIt}, 1, source, false},
      {"saved file, do not play it", true, false, source, os::vbNo, {playIt}, 1, QString(), false},
      {"nothing loaded", false, false, QString(), os::vbYes, {}, 1, QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown = 0;
    // A marker that differs from the empty name, so that a window opened without a file can be
    // told from one whose name was not noted.
    shownFile = QStringLiteral("unset");
    prompts.clear();
    answer = c.answer;
    if (c.samples) Document(Noise(4410, 0.3f));
    else ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
    w->txtSource->setText(c.txtSource);
    // Set after the document is made, so that the case's own value is what the opener sees.
    bModified = c.modified;
    w->AudioEditor1->RecordSettings()->SetAccuEnabled(true);
    w->Transport().mnuPlayAndRecord_Click();
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_EQ(shown, c.shown);
    if (c.shown) {
      EXPECT_EQ(shownFile, c.file);
      EXPECT_TRUE(shownAccu);
    }
    EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples() > 0, c.documentKept && c.samples);
    // The setting was switched on before the command and must be on afterwards, both when the
    // window was opened and closed and when the user kept the document and it did not open.
    EXPECT_TRUE(w->AudioEditor1->RecordSettings()->AccuEnabled());
  }
}

// The mixers: a stand-in volume control on the PATH notes each start and keeps running.
class MixerTest : public TransportUiFixture {
 protected:
  void SetUp() override {
    TransportUiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    bin = QString::fromStdString(sonvia::test::MakeTempDir("mixbin"));
    log = bin + QStringLiteral("/starts.log");
    QFile script(bin + QStringLiteral("/pavucontrol"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each start adds its arguments as one line to the log. exec replaces the shell with sleep
    // under the same process id, so the id the program tracks is that of the long-running process,
    // and killing it leaves no child behind.
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nexec sleep 60\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    savedPath = qgetenv("PATH");
    // The folder goes in front, so the script is found before an installed pavucontrol.
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);
  }
  void TearDown() override {
    for (int64_t pid : {lPlaybackMixerPid, lRecordMixerPid})
      if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
    qputenv("PATH", savedPath);
    TransportUiFixture::TearDown();
  }
  QStringList Starts() const {
    QFile f(log);
    // No log file yet means that no mixer has been started.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QString bin, log;
  QByteArray savedPath;
};

TEST_F(MixerTest, ARunningMixerIsNotStartedTwiceAndEachKindIsTrackedApart) {
  ASSERT_TRUE(w->Run(QStringLiteral("mnuPlaybackVol")));
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return Starts().size() == 1; }));
  EXPECT_EQ(Starts(), QStringList{QStringLiteral("-t 3")});
  const int64_t first = lPlaybackMixerPid;
  EXPECT_TRUE(os::ProcessRunning(first));

  // A second way to the playback mixer, which must find the first one running. If it started
  // another, the second log line would be \"-t 3\" and the check for \"-t 4\" below would fail.
  w->Transport().cmdMasterVol_Click(0);  // the first still runs
  ASSERT_TRUE(w->Run(QStringLiteral("mnuRecordVol")));  // the other kind starts its own
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return Starts().size() == 2; }));
  EXPECT_EQ(Starts().at(1), QStringLiteral("-t 4"));
  EXPECT_EQ(lPlaybackMixerPid, first);
  EXPECT_NE(lRecordMixerPid, first);

  // Closed by the user: the next command starts a new one.
  kill(static_cast<pid_t>(first), SIGKILL);
  // The signal takes effect some time after kill returns. Without this wait the next command could
  // still find the old mixer running and start nothing.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return !os::ProcessRunning(first); }));
  ASSERT_TRUE(w->Run(QStringLiteral("mnuPlaybackVol")));
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return Starts().size() == 3; }));
  EXPECT_EQ(Starts().at(2), QStringLiteral("-t 3"));
  EXPECT_NE(lPlaybackMixerPid, first);
}

}  // namespace
