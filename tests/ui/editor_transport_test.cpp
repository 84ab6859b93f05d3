/*
 * Plays and records through a running sound server and checks status codes, positions, signals and
 * undo steps. Sound moves on in its own time, so the tests wait for a condition with WaitFor;
 * where the wait is expected to fail, it shows that nothing happened within a short span. Status
 * is 0 when idle, 1 while playing, 2 when paused and 3 while recording.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "platform/ui/AudioEditor2.h"
#include "tests/common/Wait.h"
#include "tests/devices/Support.h"

namespace {

using sonvia::test::WaitFor;
using ui::AudioEditor2;

// These run against the private sound server the test script starts (null devices).
class EditorTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked before the control is made, because the control is expected to be connected to that
    // server right afterwards.
    REQUIRE_SOUND(getenv("PULSE_SERVER"), "PULSE_SERVER is not set (scripts/test starts a private server)");
    ed = std::make_unique<AudioEditor2>();
    ASSERT_TRUE(ed->SoundServer().Connected());
  }

  // A document of `ms` milliseconds of a 440 Hz tone.
  void Tone(int ms) {
    ASSERT_EQ(ed->NewDocument(44100, 2), 0);
    audio::Editor& e = ed->Engine();
    // 400 ms become 17640 frames. The LL suffix keeps the product in 64 bits for long tones.
    const int64_t n = 44100LL * ms / 1000;
    std::vector<float> l(n), r(n);
    for (int64_t i = 0; i < n; ++i) l[i] = r[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 44100));
    // The tone enters the document through the recording calls, in the order begin, append, end,
    // so neither a file nor a recording device is involved.
    ASSERT_EQ(e.BeginRecording(), 0);
    const float* planar[2] = {l.data(), r.data()};
    ASSERT_EQ(e.AppendRecording(planar, n), 0);
    ASSERT_EQ(e.EndRecording(), 0);
  }

  std::unique_ptr<AudioEditor2> ed;
};

TEST_F(EditorTransportTest, PlayToTheEndRaisesPlayEndedOnceWithLevels) {
  Tone(400);
  QSignalSpy ended(ed.get(), &AudioEditor2::PlayEnded);
  QSignalSpy levels(ed.get(), &AudioEditor2::Levels);
  QSignalSpy progress(ed.get(), &AudioEditor2::Progress);
  ASSERT_EQ(ed->Play(), 0);
  EXPECT_EQ(ed->Status(), 1);
  ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; })) << "PlayEnded never came";
  // A second one would follow at once; a loaded machine can only hide it, never fail here.
  EXPECT_FALSE(WaitFor([&] { return ended.count() > 1; }, std::chrono::milliseconds(200))) << "PlayEnded came twice";
  // The status has gone back to idle by itself, without a call to Stop.
  EXPECT_EQ(ed->Status(), 0);
  EXPECT_GT(levels.count(), 0);
  EXPECT_EQ(progress.count(), 0);  // playback never reports progress
}

TEST_F(EditorTransportTest, PauseKeepsThePositionAndResumeGoesOn) {
  Tone(3000);
  ASSERT_EQ(ed->Play(), 0);
  // Waits for 4410 samples, a tenth of a second, so that pausing happens with sound really under
  // way. The 3 second tone leaves plenty to play after that.
  ASSERT_TRUE(WaitFor([&] { return ed->PlayPosition() > 44100 / 10; })) << "nothing is heard";
  ASSERT_EQ(ed->Pause(), 0);
  EXPECT_EQ(ed->Status(), 2);
  const int64_t at = ed->PlayPosition();
  EXPECT_GT(at, 0);
  // The wait is meant to run out: any change of position within 300 ms fails the test.
  EXPECT_FALSE(WaitFor([&] { return ed->PlayPosition() != at; }, std::chrono::milliseconds(300)))
      << "the position moves while paused: " << ed->PlayPosition() << " after " << at;
  ASSERT_EQ(ed->Resume(), 0);
  EXPECT_EQ(ed->Status(), 1);
  EXPECT_TRUE(WaitFor([&] { return ed->PlayPosition() > at; })) << "resume does not go on from " << at;
  ed->Stop();
  EXPECT_EQ(ed->Status(), 0);
  // After a stop there is no play position, which reads as -1 and so differs from a position at
  // sample 0.
  EXPECT_EQ(ed->PlayPosition(), -1);
}

TEST_F(EditorTransportTest, RecordingBecomesTheDocumentAsOneUndoStep) {
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  QSignalSpy progress(ed.get(), &AudioEditor2::Progress);
  ASSERT_EQ(ed->Record(), 0);
  EXPECT_EQ(ed->Status(), 3);
  // The document grows while recording goes on; a quarter of a second is 11025 samples.
  ASSERT_TRUE(WaitFor([&] { return ed->Data()->TotalSamples() > 44100 / 4; })) << "nothing was recorded";
  ed->Stop();
  EXPECT_EQ(ed->Status(), 0);
  // Read after Stop, since the total can still rise until then. Redo has to bring back exactly
  // this length.
  const int32_t recorded = ed->Data()->TotalSamples();
  EXPECT_GT(recorded, 44100 / 4);
  EXPECT_EQ(progress.count(), 0);
  // However many pieces the take arrived in, one undo removes all of it.
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_EQ(ed->Data()->TotalSamples(), 0);
  ASSERT_EQ(ed->Redo(), 0);
  EXPECT_EQ(ed->Data()->TotalSamples(), recorded);
}

TEST_F(EditorTransportTest, ClosingTheControlWhileRecordingKeepsTheTake) {
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  ASSERT_EQ(ed->Record(), 0);
  ASSERT_TRUE(WaitFor([&] { return ed->Data()->TotalSamples() > 0; })) << "nothing was recorded";
  // The owner asks the control to stop, as the main window does when it closes.
  ed->Stop();
  EXPECT_GT(ed->Data()->TotalSamples(), 0);
  // Stop when idle is harmless.
  EXPECT_EQ(ed->Stop(), 0);
}

TEST_F(EditorTransportTest, DevicesHaveTwoLinesAtLeast) {
  auto* rec = ed->RecordDevice();
  auto* play = ed->PlayDevice();
  EXPECT_GE(rec->LastDevice(), 1);
  EXPECT_GE(play->LastDevice(), 1);
  for (int i = 0; i < play->LastDevice(); ++i) {
    // The device has to be chosen first, because the name and the lines asked for next are those
    // of the current device.
    play->SetDevice(i);
    EXPECT_FALSE(play->DeviceName().empty());
    EXPECT_GE(play->Lines().LastLine(), 1);
  }
}

}  // namespace
