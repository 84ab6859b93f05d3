// The player window playing files: the pad through play, pause, resume and stop, the display
// fed with what is heard through the channel options, opening and the end of a file.
#include <sndfile.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <numbers>

#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioVisualization2.h"
#include "platform/ui/SliderA2.h"
#include "app/FrameControls.h"
#include "tests/common/Wait.h"
#include "tests/transport/player_fixture.h"

namespace {

// A file whose channels each hold one tone (hz[c]); `format` e.g. SF_FORMAT_WAV | SF_FORMAT_FLOAT.
QString ToneFile(const char* name, int rate, std::vector<double> hz, double seconds, int format) {
  const QString path = QDir::temp().filePath(QString::fromLatin1(name));
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(hz.size());
  info.format = format;
  SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) return {};
  const auto frames = static_cast<size_t>(seconds * rate);
  std::vector<float> data(frames * hz.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < hz.size(); ++c)
      data[i * hz.size() + c] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz[c] * i / rate));
  sf_writef_float(f, data.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
  return path;
}

// The frequency of the strongest bin of a channel of the display.
double PeakHz(const ui::AudioVisualization2& av, int channel) {
  const auto m = av.Spectrum(channel);
  if (m.size() < 2) return 0;
  const auto peak = std::max_element(m.begin() + 1, m.end()) - m.begin();
  return av.BinFrequency(static_cast<int>(peak));
}

class PlayerStream : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Open();
    REQUIRE_SOUND(w->DeviceCombo->count() >= 1, "no output device on the private server");
  }
  void TearDown() override {
    PlayerFixture::TearDown();
    for (const QString& f : files) QFile::remove(f);
  }
  QString File(const char* name, int rate, std::vector<double> hz, double seconds,
               int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    files << ToneFile(name, rate, std::move(hz), seconds, format);
    return files.back();
  }
  // Waits until the display shows a frame fed after now. Until a whole window has been heard
  // the frames also hold the silence from before the start: the first wait is for that.
  bool NextFrame() {
    const auto heardAWindow = [&] {
      return w->Core.AudioPlayer && w->Core.AudioPlayer->PlayedSamples() >= w->AV1->FFTSize();
    };
    if (!sonvia::test::WaitFor(heardAWindow)) return false;
    w->AV1->ShowData(std::vector<int16_t>{});
    return sonvia::test::WaitFor([&] { return w->AV1->HasData(); });
  }
  QStringList files;
};

TEST_F(PlayerStream, ChannelOptionsOnAStereoFile) {
  frmPlayer& p = *w;
  p.Combo1->setCurrentIndex(2);  // 1024: the display is fed well before the end
  p.lblFile->setText(File("player-stereo.wav", 48000, {750, 3000}, 6, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  p.ActivePlay_Click();
  ASSERT_TRUE(p.flgPlay) << p.StatusBar1->Panels(2)->text().toStdString();
  ASSERT_TRUE(NextFrame());
  if (const QString shots = QString::fromLocal8Bit(qgetenv("SONVIA_SCREENSHOT_DIR")); !shots.isEmpty()) {
    p.show();
    p.chEqualizer->setChecked(true);
    QTest::qWait(300);
    p.grab().save(QDir(shots).filePath(QStringLiteral("player-playing.png")));
  }
  EXPECT_EQ(p.AV1->Channels(), 2);
  EXPECT_NEAR(PeakHz(*p.AV1, 0), 750, 50);
  EXPECT_NEAR(PeakHz(*p.AV1, 1), 3000, 50);
  struct Case {
    QRadioButton* option;
    int channels;
    double hz;
  };
  for (const Case& c : {Case{p.Option8, 1, 750}, Case{p.Option9, 1, 3000}, Case{p.Option14, 2, 750}}) {
    c.option->setChecked(true);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(p.AV1->Channels(), c.channels) << c.option->text().toStdString();
    EXPECT_NEAR(PeakHz(*p.AV1, 0), c.hz, 50) << c.option->text().toStdString();
  }
  // The mix holds both tones at half their level.
  p.Option10->setChecked(true);
  ASSERT_TRUE(NextFrame());
  ASSERT_EQ(p.AV1->Channels(), 1);
  const auto m = p.AV1->Spectrum(0);
  const auto at = [&](double hz) { return m[static_cast<size_t>(std::lround(hz / p.AV1->BinFrequency(1)))]; };
  EXPECT_GT(at(750), 0.1f);
  EXPECT_GT(at(3000), 0.1f);
  p.ActiveStop_Click();
  EXPECT_FALSE(p.AV1->HasData());
}

TEST_F(PlayerStream, ChannelOptionsLeaveAMonoFileAlone) {
  frmPlayer& p = *w;
  p.Combo1->setCurrentIndex(1);  // 256 frames
  p.lblFile->setText(File("player-mono8k.wav", 8000, {1000}, 4));
  p.Option8->setChecked(true);
  p.ActivePlay_Click();
  ASSERT_TRUE(p.flgPlay);
  ASSERT_TRUE(NextFrame());
  EXPECT_EQ(p.AV1->Channels(), 1);
  EXPECT_EQ(p.AV1->SampleRate(), 8000);
  EXPECT_EQ(p.AV1->Frames(), 256u);
  EXPECT_NEAR(PeakHz(*p.AV1, 0), 1000, 40);
  p.ActiveStop_Click();
}

TEST_F(PlayerStream, PadThroughPlayPauseResumeAndStop) {
  frmPlayer& p = *w;
  p.lblFile->setText(File("player-pad.wav", 44100, {440, 440}, 8));
  p.SetButtonState(QStringLiteral("EnablePlay"));
  p.ActivePlay_Click();
  ASSERT_TRUE(p.flgPlay);
  EXPECT_TRUE(p.ActivePause->isVisibleTo(p.Picture1));
  EXPECT_TRUE(p.ActiveStop->isVisibleTo(p.Picture1));
  EXPECT_TRUE(p.StatusBar1->Panels(2)->text().endsWith(QStringLiteral("  ")));
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return p.StatusBar1->Panels(3)->text().startsWith(QStringLiteral("Elapsed Time: ")); }));

  p.ActivePause_Click();
  EXPECT_TRUE(p.bPaused);
  EXPECT_TRUE(p.ActivePlay->isVisibleTo(p.Picture1));
  EXPECT_FALSE(p.ActivePause->isVisibleTo(p.Picture1));
  // Play while paused resumes.
  p.ActivePlay_Click();
  EXPECT_FALSE(p.bPaused);
  EXPECT_TRUE(p.flgPlay);
  EXPECT_TRUE(p.ActivePause->isVisibleTo(p.Picture1));

  p.ActiveStop_Click();
  EXPECT_FALSE(p.flgPlay);
  EXPECT_FALSE(p.bPaused);
  EXPECT_EQ(p.slPosition->Value(), 0);
  EXPECT_TRUE(p.StatusBar1->Panels(3)->text().isEmpty());
  EXPECT_TRUE(p.ActivePlay->isVisibleTo(p.Picture1));
  EXPECT_FALSE(p.ActiveStop->isVisibleTo(p.Picture1));
}

TEST_F(PlayerStream, MetersGoDarkOnPauseAndStop) {
  frmPlayer& p = *w;
  p.lblFile->setText(File("player-meters.wav", 48000, {440, 660}, 8, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  p.SetButtonState(QStringLiteral("EnablePlay"));
  const auto lit = [&] { return p.Meter[0]->Level() > 2 || p.Meter[1]->Level() > 2; };
  struct Step {
    const char* name;
    void (frmPlayer::*command)();
  };
  for (const Step& s : {Step{"Pause", &frmPlayer::ActivePause_Click}, Step{"Stop", &frmPlayer::ActiveStop_Click}}) {
    p.ActivePlay_Click();  // starts, or resumes after the pause
    ASSERT_TRUE(p.flgPlay && !p.bPaused) << s.name;
    ASSERT_TRUE(sonvia::test::WaitFor(lit)) << s.name;
    (p.*s.command)();
    EXPECT_EQ(p.Meter[0]->Level(), 0) << s.name;
    EXPECT_EQ(p.Meter[1]->Level(), 0) << s.name;
    ASSERT_TRUE(sonvia::test::HandleQueuedEvents());
    EXPECT_FALSE(lit() || sonvia::test::WaitFor(lit, std::chrono::milliseconds(300))) << s.name << ": a level came afterwards";
  }
}

TEST_F(PlayerStream, MetersShowTheLevelAfterBalanceAndMute) {
  frmPlayer& p = *w;
  p.lblFile->setText(File("player-balance.wav", 44100, {440, 440}, 8));
  ASSERT_TRUE(p.slBalance[0]->isEnabled());
  struct Case {
    const char* name;
    int balance;
    bool mute;
    bool leftLit, rightLit;
  };
  const Case cases[] = {
      {"centre", 0, false, true, true},
      {"all left", -50, false, true, false},
      {"all right", 50, false, false, true},
      {"muted", 0, true, false, false},
  };
  for (const Case& c : cases) {
    p.slBalance[0]->setValue(c.balance);
    p.chMute[0]->setChecked(c.mute);
    p.SetButtonState(QStringLiteral("EnablePlay"));
    p.ActivePlay_Click();
    ASSERT_TRUE(p.flgPlay) << c.name;
    // Half a second heard: the meters show what is heard now.
    ASSERT_TRUE(sonvia::test::WaitFor([&] { return dblElapsedSeconds >= 0.5; })) << c.name;
    // The tone peaks at -6 dBFS, which shows 90; a side that is silent shows the floor of 2.
    const auto shown = [](bool on) { return on ? 90 : 2; };
    EXPECT_NEAR(p.Meter[0]->Level(), shown(c.leftLit), 3) << c.name;
    EXPECT_NEAR(p.Meter[1]->Level(), shown(c.rightLit), 3) << c.name;
    p.ActiveStop_Click();
    dblElapsedSeconds = 0;
  }
  p.chMute[0]->setChecked(false);
  p.slBalance[0]->setValue(0);
}

TEST_F(PlayerStream, OpenPlaysAtOnceAndAShortFileEnds) {
  frmPlayer& p = *w;
  dialogAnswer.ok = true;
  dialogAnswer.fileName = File("player-short.wav", 22050, {500}, 0.4);
  p.cmdOpen_Click();
  EXPECT_EQ(p.lblFile->text(), dialogAnswer.fileName);
  EXPECT_EQ(p.lblFile->toolTip(), dialogAnswer.fileName);
  ASSERT_TRUE(p.flgPlay);
  // Shorter than one block: the end stops the stream; under 5 s the pad keeps its look.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return !p.flgPlay; }));
  EXPECT_EQ(p.slPosition->Value(), 0);
  EXPECT_TRUE(p.ActivePause->isVisibleTo(p.Picture1));
}

}  // namespace
