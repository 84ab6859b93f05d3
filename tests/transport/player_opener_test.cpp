// Opening the player window beside the editor, and its balance and mute acting on its own
// stream only.
#include <sndfile.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <cmath>

#include "transport/TransportCommands.h"
#include "editing/EditCommands.h"
#include "platform/ui/VolumeButtonA2.h"
#include "transport/frmPlayer.h"
#include "tests/transport/transportui_fixture.h"
#include "tests/common/Wait.h"

namespace {

// Here w is the editor window from TransportUiFixture; the player is opened through its menu
// command and looked up with ui::Loaded. A test that writes a sound file puts its path in file, so
// that TearDown removes it.
class PlayerOpener : public TransportUiFixture {
 protected:
  void SetUp() override {
    TransportUiFixture::SetUp();
    // The temporary QSettings writes the cleared state out when it is destroyed at the end of the
    // statement.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KelAudioTools")).clear();
  }
  void TearDown() override {
    // The player goes before the store is cleared and before the base fixture takes down the
    // editor, so settings written on closing would not reach the next test.
    ui::Unload<frmPlayer>();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KelAudioTools")).clear();
    if (!file.isEmpty()) QFile::remove(file);
    TransportUiFixture::TearDown();
  }
  QString file;
};

TEST_F(PlayerOpener, OneModelessWindowBesideTheEditor) {
  w->Transport().mnuLoadPlayer_Click();
  frmPlayer* p = ui::Loaded<frmPlayer>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(p->isModal());
  EXPECT_EQ(p->parentWidget(), nullptr);
  // The edit toolbar's item brings the same window forward.
  w->Editing().tbAudioEdit_ButtonMenuClick(w->tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("Player")));
  // The same pointer shows that the second command reused the window instead of loading another.
  EXPECT_EQ(ui::Loaded<frmPlayer>(), p);
  EXPECT_TRUE(w->isEnabled());  // the editor stays usable
}

// A file of `seconds` of a steady value, 16-bit stereo.
void SteadyFile(const QString& path, int rate, int seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  // Two samples per frame: 44100 Hz for 6 seconds gives 529200 shorts, while sf_writef_short below
  // counts the 264600 frames.
  std::vector<short> data(static_cast<size_t>(2 * rate * seconds), 3000);
  sf_writef_short(f, data.data(), rate * seconds);
  sf_close(f);
}

TEST_F(PlayerOpener, BalanceAndMuteActOnThePlayersOwnStream) {
  w->Transport().mnuLoadPlayer_Click();
  frmPlayer& p = *ui::Loaded<frmPlayer>();
  REQUIRE_SOUND(p.DeviceCombo->count() >= 1, "no output device on the private server");
  file = QDir::temp().filePath(QStringLiteral("player-opener.wav"));
  SteadyFile(file, 44100, 6);
  // The devices' own volumes and mutes.
  const auto devices = [&] {
    // Joins the Mute lines of the sinks into one string, so a change on any device makes the
    // before and after pairs differ.
    const std::string out = Pactl("list sinks");
    std::string mutes;
    for (size_t at = out.find("Mute:"); at != std::string::npos; at = out.find("Mute:", at + 1))
      mutes += out.substr(at, out.find('\n', at) - at) + ";";
    return std::make_pair(Volumes("list sinks"), mutes);
  };
  const auto devicesBefore = devices();
  p.lblFile->setText(file);
  p.ActivePlay_Click();
  ASSERT_TRUE(p.flgPlay);
  // A Mute line among the sink inputs means the player's stream has reached the server; before
  // that there is nothing to mute or balance.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return Pactl("list sink-inputs").find("Mute:") != std::string::npos; }));

  p.chMute[0]->setChecked(true);
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return Pactl("list sink-inputs").find("Mute: yes") != std::string::npos; }));
  ASSERT_TRUE(p.slBalance[0]->isEnabled());
  p.slBalance[0]->setValue(-50);  // all left
  ASSERT_TRUE(sonvia::test::WaitFor([&] {
    const std::vector<int> v = Volumes("list sink-inputs");
    // The size check keeps v[1] in range while fewer than two volumes are listed. With the left at
    // 65535, the right must fall below 6553.
    return v.size() >= 2 && v[1] < v[0] / 10;
  }));
  // The devices themselves are as they were.
  EXPECT_EQ(devices(), devicesBefore);
  p.ActiveStop_Click();
}

TEST_F(PlayerOpener, ADeviceChosenWhilePlayingTakesOverTheStreamWithItsVolume) {
  w->Transport().mnuLoadPlayer_Click();
  frmPlayer& p = *ui::Loaded<frmPlayer>();
  ASSERT_EQ(p.DeviceCombo->count(), 2);
  file = QDir::temp().filePath(QStringLiteral("player-device.wav"));
  // Ten seconds of sound leave room for the waits below before the file ends.
  SteadyFile(file, 22050, 10);
  // The player's volume on B is 20000, on A full.
  p.DeviceCombo->setCurrentIndex(1);
  p.VolumeButton->SetValue(20000);
  // The handler is called directly after SetValue, so the new volume is taken up for the device
  // selected at that moment.
  p.VolumeButton_Changed();
  p.DeviceCombo->setCurrentIndex(0);
  // Returning to A shows full volume again, so the 20000 was kept for B alone.
  ASSERT_EQ(p.VolumeButton->Value(), 65535);
  p.lblFile->setText(file);
  p.ActivePlay_Click();
  ASSERT_TRUE(p.flgPlay);
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return SinkInputSinks() == std::vector<std::string>{"sonvia_out_a"}; }));

  p.DeviceCombo->setCurrentIndex(1);
  EXPECT_EQ(p.VolumeButton->Value(), 20000);
  // Comparing the whole list also rules out a second stream left behind on A.
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return SinkInputSinks() == std::vector<std::string>{"sonvia_out_b"}; }))
      << "the stream stays on A";
  for (const int v : Volumes("list sink-inputs")) EXPECT_NEAR(v, 20000, 2) << "B's volume of the player";
  const int32_t before = p.Core.AudioPlayer->PlayedSamples();
  // The count must grow by more than 2205, a tenth of the 22050 Hz rate, which shows that playback
  // goes on after the move and not merely that the stream is listed on B.
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return p.Core.AudioPlayer->PlayedSamples() > before + 2205; }));
  EXPECT_TRUE(p.flgPlay);
  p.ActiveStop_Click();
}

}  // namespace
