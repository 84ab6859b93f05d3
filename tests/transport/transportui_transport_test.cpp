// Play, pause, resume, stop and record through the main window's commands, keys and the
// editor's requests, against a real sound server with null devices.
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <sstream>

#include "platform/os/Program.h"
#include "platform/ui/AmpBar2.h"
#include "tests/common/FullDisk.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"
#include "tests/transport/transportui_fixture.h"
#include "transport/TransportCommands.h"

namespace {

using sonvia::test::WaitFor;
using Row = std::array<bool, 6>;  // Play, Record, StopRecord, ResumePlay, PausePlay, StopPlay
constexpr Row kEmpty{false, true, false, false, false, false};
constexpr Row kStopped{true, true, false, false, false, false};
constexpr Row kPlaying{false, false, false, false, true, true};
constexpr Row kPaused{false, false, false, true, false, true};
constexpr Row kRecording{false, false, true, false, false, false};

struct Flags {
  bool playing, paused, recording;
};

class TransportUiCommands : public TransportUiFixture {
 protected:
  void ExpectFlags(Flags f, const char* step) {
    EXPECT_EQ(bEditorPlaying, f.playing) << step;
    EXPECT_EQ(bEditorPaused, f.paused) << step;
    EXPECT_EQ(bEditorRecording, f.recording) << step;
  }
  // After the sound server or a device went away in the middle of `state`: the transport,
  // its menus and the level bars are back at rest, the user was told what happened, and
  // Stop changes nothing.
  void ExpectStoppedAfterLoss(const std::string& state, const QString& message) {
    EXPECT_TRUE(WaitFor([] { return !bEditorPlaying && !bEditorPaused && !bEditorRecording; })) << state;
    EXPECT_TRUE(WaitFor([&] { return !prompts.isEmpty(); })) << state;
    EXPECT_EQ(prompts, QStringList{message}) << state;
    EXPECT_EQ(Buttons(), kStopped) << state;
    EXPECT_EQ(Menus(), kStopped) << state;
    EXPECT_EQ(w->AudioEditor1->Status(), 0) << state;
    for (QWidget* bar : w->AmpBar) EXPECT_EQ(qobject_cast<ui::AmpBar2*>(bar)->Level(), 0) << state;
    w->Transport().mnuStopPlay_Click();
    w->Transport().mnuStopRecord_Click();
    EXPECT_EQ(Menus(), kStopped) << state;
  }
  static QString LossMessage(const char* whatWent, const std::string& state) {
    return QString::fromLatin1(whatWent) +
           (state == "recording" ? QStringLiteral(" Recording has stopped; the audio recorded so far has been kept.")
                                 : QStringLiteral(" Playback has stopped."));
  }

  // Either level bar shows a level.
  bool MetersLit() const {
    for (QWidget* bar : w->AmpBar)
      if (qobject_cast<ui::AmpBar2*>(bar)->Level() > 0) return true;
    return false;
  }

  // The editor's connection has seen its sound server go away.
  bool ServerLossSeen() { return WaitFor([&] { return !w->AudioEditor1->SoundServer().Connected(); }); }
  // Something has been recorded, or heard of what plays.
  bool UnderWay() {
    return WaitFor([&] {
      return bEditorRecording ? w->AudioEditor1->Data()->TotalSamples() > 0 : w->AudioEditor1->PlayPosition() > 0;
    });
  }
  // The recording takes in more samples (a tenth of a second) and still runs.
  bool RecordingGoesOn() {
    const int64_t before = w->AudioEditor1->Data()->TotalSamples();
    return WaitFor([&] { return !bEditorRecording || w->AudioEditor1->Data()->TotalSamples() > before + 4410; }) &&
           bEditorRecording;
  }

  // The state an opened file leaves: Play enabled.
  void Opened() {
    w->Transport().SetTransportButtons(TransportCommands::tbsStopped);
    w->Transport().SyncTransportMenus();
  }
};

// The recording of the loop-back source holds exactly what was played into its sink.
TEST_F(TransportUiCommands, RecordingOfTheLoopBackMatchesThePlayedSignal) {
  Choose(w->cmbDevInput, "Sonvia Test Input (loop of A)");
  ASSERT_EQ(w->AudioEditor1->RecordDevice()->ResolvedName(), "sonvia_in_loop");
  w->AudioEditor1->RecordSettings()->SetAGCEnabled(false);
  Opened();

  // 0.8 s of noise whose left and right differ, played by another program into sink A. Its
  // buffer holds all of it, so that a loaded machine cannot make it run dry midway (the gap
  // would be heard in the loop, as it would be from any program).
  const std::vector<float> played = devtest::Noise(44100 * 8 / 10, 0.4f);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("signal.raw"));
  {
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(played.data()), static_cast<qint64>(played.size() * sizeof(float)));
  }

  w->Transport().mnuStartRecord_Click();
  ExpectFlags({false, false, true}, "recording");
  EXPECT_EQ(Buttons(), kRecording);
  EXPECT_EQ(Menus(), kRecording);
  EXPECT_TRUE(bModified);
  // The recording stream runs before the signal starts.
  ASSERT_TRUE(UnderWay()) << "the recording takes in nothing";

  QProcess pacat;
  pacat.setStandardInputFile(raw);
  pacat.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--device=sonvia_out_a"),
                                        QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                                        QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=2000")});
  ASSERT_TRUE(pacat.waitForStarted(5000));
  ASSERT_TRUE(WaitFor([&] { return pacat.state() == QProcess::NotRunning; }));
  EXPECT_EQ(pacat.exitCode(), 0) << pacat.readAllStandardError().toStdString();
  // The whole signal has come through the loop once the recording goes on past its end.
  const int64_t frames = static_cast<int64_t>(played.size() / 2);
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<float> rec = Recorded();
    const int64_t start = devtest::FirstSound(rec, 0.01f);
    return start >= 0 && static_cast<int64_t>(rec.size() / 2) - start >= frames + 4410;
  })) << "the recording does not reach past the signal";

  w->Transport().mnuStopRecord_Click();
  ExpectFlags({false, false, false}, "stopped");
  EXPECT_EQ(Buttons(), kStopped);
  EXPECT_EQ(Menus(), kStopped);
  EXPECT_EQ(w->AudioEditor1->Status(), 0);

  const std::vector<float> rec = Recorded();
  const int64_t start = devtest::FirstSound(rec, 0.01f);
  ASSERT_GE(start, 0) << "nothing was heard";
  ASSERT_GE(static_cast<int64_t>(rec.size() / 2) - start, frames) << "the recording ends before the signal";
  // The whole signal, both channels, at the server's 16-bit precision.
  EXPECT_EQ(devtest::Locate(played, rec, start, frames), 0);
  int64_t wrongRight = 0;
  for (int64_t i = 0; i < frames; ++i)
    if (std::abs(devtest::Quantize(played[2 * i + 1]) - devtest::Quantize(rec[2 * (start + i) + 1])) > 1) ++wrongRight;
  EXPECT_EQ(wrongRight, 0);
}

// Each step's flags, buttons and menu items. The editor's pause and resume requests move the
// buttons but leave the menus as they were, and a play request follows the menu.
TEST_F(TransportUiCommands, FlagsButtonsAndMenusFollowEachCommandKeyAndRequest) {
  Document(devtest::Sine(44100 * 20, 0.3f, 440.0));
  Opened();
  struct Step {
    const char* what;
    std::function<void(frmMain*)> run;
    Flags flags;
    Row buttons, menus;
    int status;  // the editor's Status afterwards
  };
  const Step steps[] = {
      {"Play", [](frmMain* m) { m->Transport().mnuPlay_Click(); }, {true, false, false}, kPlaying, kPlaying, 1},
      {"Start Recording while playing", [](frmMain* m) { m->Transport().mnuStartRecord_Click(); }, {true, false, false},
       kPlaying, kPlaying, 1},
      {"Stop Recording while playing", [](frmMain* m) { m->Transport().mnuStopRecord_Click(); }, {true, false, false}, kPlaying,
       kPlaying, 1},
      {"Resume while playing", [](frmMain* m) { m->Transport().mnuResumePlay_Click(); }, {true, false, false}, kPlaying,
       kPlaying, 1},
      {"key p", [](frmMain* m) { int k = 'p'; m->Transport().Form_KeyPress(k); }, {false, true, false}, kPaused, kPaused, 2},
      {"Pause while paused", [](frmMain* m) { m->Transport().mnuPausePlay_Click(); }, {false, true, false}, kPaused, kPaused, 2},
      {"key R", [](frmMain* m) { int k = 'R'; m->Transport().Form_KeyPress(k); }, {true, false, false}, kPlaying, kPlaying, 1},
      {"PauseRequest", [](frmMain* m) { emit m->AudioEditor1->PauseRequest(1, 2, 3, 4); }, {false, true, false},
       kPaused, kPlaying, 2},
      {"PlayRequest with Play's menu item off", [](frmMain* m) { emit m->AudioEditor1->PlayRequest(); },
       {false, true, false}, kPaused, kPlaying, 2},
      {"ResumeRequest", [](frmMain* m) { emit m->AudioEditor1->ResumeRequest(1, 2, 3, 4); }, {true, false, false},
       kPlaying, kPlaying, 1},
      {"ResumeRequest while playing", [](frmMain* m) { emit m->AudioEditor1->ResumeRequest(0, 0, 0, 0); },
       {true, false, false}, kPlaying, kPlaying, 1},
      {"key S", [](frmMain* m) { int k = 'S'; m->Transport().Form_KeyPress(k); }, {false, false, false}, kStopped, kStopped, 0},
      {"Pause while stopped", [](frmMain* m) { m->Transport().mnuPausePlay_Click(); }, {false, false, false}, kStopped,
       kStopped, 0},
      {"key r while stopped", [](frmMain* m) { int k = 'r'; m->Transport().Form_KeyPress(k); }, {false, false, false}, kStopped,
       kStopped, 0},
      {"PlayRequest", [](frmMain* m) { emit m->AudioEditor1->PlayRequest(); }, {true, false, false}, kPlaying,
       kPlaying, 1},
      {"Pause from the toolbar",
       [](frmMain* m) { m->Transport().tbPlayAndRecord_ButtonClick(m->tbPlayAndRecord->Buttons(QStringLiteral("PausePlay"))); },
       {false, true, false}, kPaused, kPaused, 2},
      {"key s while paused", [](frmMain* m) { int k = 's'; m->Transport().Form_KeyPress(k); }, {false, false, false}, kStopped,
       kStopped, 0},
      {"key P while stopped", [](frmMain* m) { int k = 'P'; m->Transport().Form_KeyPress(k); }, {true, false, false}, kPlaying,
       kPlaying, 1},
      {"Stop from the toolbar",
       [](frmMain* m) { m->Transport().tbPlayAndRecord_ButtonClick(m->tbPlayAndRecord->Buttons(QStringLiteral("StopPlay"))); },
       {false, false, false}, kStopped, kStopped, 0},
      {"Stop Recording while stopped", [](frmMain* m) { m->Transport().mnuStopRecord_Click(); }, {false, false, false}, kStopped,
       kStopped, 0},
      {"Empty, menus in step",
       [](frmMain* m) {
         m->Transport().SetTransportButtons(TransportCommands::tbsEmpty);
         m->Transport().SyncTransportMenus();
       },
       {false, false, false}, kEmpty, kEmpty, 0},
      {"key p with Play's menu item off", [](frmMain* m) { int k = 'p'; m->Transport().Form_KeyPress(k); }, {false, false, false},
       kEmpty, kEmpty, 0},
      {"ResumeRequest when empty", [](frmMain* m) { emit m->AudioEditor1->ResumeRequest(0, 0, 0, 0); },
       {false, false, false}, kStopped, kEmpty, 0},
  };
  for (const Step& s : steps) {
    s.run(w);
    QApplication::processEvents();
    ExpectFlags(s.flags, s.what);
    EXPECT_EQ(Buttons(), s.buttons) << s.what;
    EXPECT_EQ(Menus(), s.menus) << s.what;
    EXPECT_EQ(w->AudioEditor1->Status(), s.status) << s.what;
  }
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}

TEST_F(TransportUiCommands, PlayingToTheEndStopsTheTransportAndResetsTheMetersLater) {
  Document(devtest::Sine(44100 * 3 / 10, 0.5f, 440.0));
  Opened();
  w->Transport().mnuPlay_Click();
  ASSERT_TRUE(bEditorPlaying);
  auto* bar = qobject_cast<ui::AmpBar2*>(w->AmpBar[0]);
  ASSERT_NE(bar, nullptr);
  int highest = 0;
  ASSERT_TRUE(WaitFor([&] {
    highest = std::max(highest, bar->Level());
    return !bEditorPlaying;
  }));
  EXPECT_GT(highest, 0) << "the meters did not move";
  EXPECT_EQ(Buttons(), kStopped);
  EXPECT_EQ(Menus(), kStopped);
  EXPECT_TRUE(w->TimerAmpBar->isActive());
  EXPECT_TRUE(WaitFor([&] { return !w->TimerAmpBar->isActive(); }));
  EXPECT_EQ(bar->Level(), 0);
  EXPECT_EQ(qobject_cast<ui::AmpBar2*>(w->AmpBar[1])->Level(), 0);
}

// The level bars go dark as soon as a recording ends, however it is ended.
TEST_F(TransportUiCommands, TheEndOfARecordingDarkensTheMeters) {
  Choose(w->cmbDevInput, "Sonvia Test Input (loop of A)");
  w->AudioEditor1->RecordSettings()->SetAGCEnabled(false);
  // Another program plays noise into sink A, whose loop is recorded.
  devtest::BufferSource noise(devtest::Noise(44100 * 30, 0.4f), 2);
  devices::Device sinkA(w->AudioEditor1->SoundServer(), devices::Direction::Playback);
  sinkA.SetDevice(-1);
  devices::PlaybackStream other(w->AudioEditor1->SoundServer());
  ASSERT_EQ(other.Play(sinkA, &noise, 44100, 2, 0, noise.frames()), devices::kOk);
  const auto lit = [&] {
    for (QWidget* bar : w->AmpBar)
      if (qobject_cast<ui::AmpBar2*>(bar)->Level() > 0) return true;
    return false;
  };
  struct End {
    const char* name;
    void (TransportCommands::*command)();
  };
  for (const End& e : {End{"Stop Recording", &TransportCommands::mnuStopRecord_Click},
                       End{"Stop", &TransportCommands::mnuStopPlay_Click}}) {
    Opened();
    w->Transport().mnuStartRecord_Click();
    ASSERT_TRUE(bEditorRecording) << e.name;
    ASSERT_TRUE(sonvia::test::WaitFor(lit)) << e.name << ": the meters did not move";
    (w->Transport().*e.command)();
    ASSERT_FALSE(bEditorRecording) << e.name;
    for (QWidget* bar : w->AmpBar) EXPECT_EQ(qobject_cast<ui::AmpBar2*>(bar)->Level(), 0) << e.name;
    ASSERT_TRUE(sonvia::test::HandleQueuedEvents());
    EXPECT_FALSE(lit() || sonvia::test::WaitFor(lit, std::chrono::milliseconds(300))) << e.name << ": a level came afterwards";
    bModified = false;
  }
  other.Stop();
}

// Pause and Stop of playing darken the level bars at once; no level comes after them.
TEST_F(TransportUiCommands, PauseAndStopOfPlayingDarkenTheMeters) {
  Document(devtest::Noise(44100 * 20, 0.5f));
  const auto lit = [&] { return MetersLit(); };
  struct End {
    const char* name;
    void (TransportCommands::*command)();
    Flags after;
  };
  for (const End& e : {End{"Pause", &TransportCommands::mnuPausePlay_Click, {false, true, false}},
                       End{"Stop", &TransportCommands::mnuStopPlay_Click, {false, false, false}}}) {
    Opened();
    w->Transport().mnuPlay_Click();
    ASSERT_TRUE(bEditorPlaying) << e.name;
    ASSERT_TRUE(WaitFor(lit)) << e.name << ": the meters did not move";
    (w->Transport().*e.command)();
    ExpectFlags(e.after, e.name);
    for (QWidget* bar : w->AmpBar) EXPECT_EQ(qobject_cast<ui::AmpBar2*>(bar)->Level(), 0) << e.name;
    // Levels come every few tens of milliseconds while playing: once everything queued before the
    // command is handled, none may follow.
    ASSERT_TRUE(sonvia::test::HandleQueuedEvents());
    EXPECT_FALSE(lit() || WaitFor(lit, std::chrono::milliseconds(300))) << e.name << ": a level came afterwards";
    w->Transport().mnuStopPlay_Click();
  }
}

TEST_F(TransportUiCommands, PlayWithoutSamplesStartsNothingAndEmptiesTheSourceBox) {
  Opened();
  w->txtSource->setText(QStringLiteral("/tmp/gone.wav"));
  w->Transport().mnuPlay_Click();
  EXPECT_FALSE(bEditorPlaying);
  EXPECT_EQ(w->AudioEditor1->Status(), 0);
  EXPECT_TRUE(w->txtSource->text().isEmpty());
  EXPECT_EQ(Buttons(), kStopped);
}

// Start Recording over a document asks first; the answer decides.
TEST_F(TransportUiCommands, StartRecordingOverADocumentAsksFirst) {
  struct Case {
    bool modified;
    int answer;
    const char* source;
    const char* question;
    bool records;
    QString sourceAfter;
  };
  const QString unsaved = os::ProgramFile(QStringLiteral("\\Unsaved.wav"));
  const Case cases[] = {
      {true, os::vbNo, "/music/a.wav", "Do you want to abandon the loaded file without saving?", false,
       QStringLiteral("/music/a.wav")},
      {true, os::vbYes, "/music/a.wav", "Do you want to abandon the loaded file without saving?", true, unsaved},
      {false, os::vbNo, "", "Do you want to abandon the loaded file?", false, QString()},
      {false, os::vbYes, "", "Do you want to abandon the loaded file?", true, QString()},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.question) + (c.answer == os::vbYes ? " Yes" : " No");
    Document(devtest::Sine(4410, 0.3f, 440.0));
    Opened();
    bModified = c.modified;
    w->txtSource->setText(QString::fromLatin1(c.source));
    answer = c.answer;
    prompts.clear();
    w->Transport().mnuStartRecord_Click();
    ASSERT_EQ(prompts.size(), 1) << what;
    EXPECT_EQ(prompts[0].toStdString(), c.question);
    EXPECT_EQ(bEditorRecording, c.records) << what;
    EXPECT_EQ(Buttons(), c.records ? kRecording : kStopped) << what;
    EXPECT_EQ(bModified, c.records || c.modified) << what;
    EXPECT_EQ(w->txtSource->text(), c.sourceAfter) << what;
    w->StopTransport();
    EXPECT_EQ(w->AudioEditor1->Status(), 0) << what;
  }
}

// Start Recording from a paused playback ends the playback and records.
TEST_F(TransportUiCommands, StartRecordingWhilePausedRecords) {
  Document(devtest::Sine(44100 * 5, 0.3f, 440.0));
  Opened();
  w->Transport().mnuPlay_Click();
  w->Transport().mnuPausePlay_Click();
  ASSERT_EQ(w->AudioEditor1->Status(), 2);
  answer = os::vbYes;
  w->Transport().mnuStartRecord_Click();
  EXPECT_EQ(prompts.size(), 1);
  EXPECT_TRUE(bEditorRecording);
  EXPECT_FALSE(bEditorPaused);
  EXPECT_EQ(w->AudioEditor1->Status(), 3);
  EXPECT_EQ(Buttons(), kRecording);
  w->Transport().mnuStopRecord_Click();
  EXPECT_EQ(Buttons(), kStopped);
}

// The stop rule that closing and other commands apply keeps what was recorded, as a modified
// document.
TEST_F(TransportUiCommands, StoppingARecordingKeepsTheTakeAsAModifiedDocument) {
  Opened();
  w->Transport().mnuStartRecord_Click();
  ASSERT_TRUE(bEditorRecording);
  ASSERT_TRUE(WaitFor([&] { return w->AudioEditor1->Data()->TotalSamples() > 44100 / 4; })) << "nothing was recorded";
  w->StopTransport();
  EXPECT_FALSE(bEditorRecording);
  EXPECT_EQ(Buttons(), kStopped);
  const int64_t total = w->AudioEditor1->Data()->TotalSamples();
  EXPECT_GT(total, 44100 / 4);
  EXPECT_TRUE(bModified);
  // The take's length shows, and Select All offers itself, once the editor has caught up.
  EXPECT_TRUE(WaitFor([&] { return w->StatusBar1->Panels(3)->text() == QString::number(total); }))
      << w->StatusBar1->Panels(3)->text().toStdString() << " for " << total;
  EXPECT_TRUE(w->lblSelectAll->isEnabled());
}

// A sound server that goes away stops the transport without a hang and says so; what was
// recorded stays.
TEST_F(TransportUiCommands, ALostServerStopsTheTransportAndKeepsTheRecording) {
  struct Case {
    const char* state;
    std::function<void(frmMain*)> start;
  };
  const Case cases[] = {
      {"recording", [](frmMain* m) { m->Transport().mnuStartRecord_Click(); }},
      {"playing", [](frmMain* m) { m->Transport().mnuPlay_Click(); }},
  };
  for (const Case& c : cases) {
    daemon->Restart();
    ASSERT_FALSE(daemon->address().empty());
    ASSERT_TRUE(ServerLossSeen()) << c.state;
    Document(devtest::Sine(44100 * 30, 0.3f, 440.0));
    if (std::string(c.state) == "recording") {
      ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
    }
    Opened();
    c.start(w);
    ASSERT_TRUE(bEditorPlaying || bEditorPaused || bEditorRecording) << c.state;
    ASSERT_TRUE(UnderWay()) << c.state;
    const int32_t before = w->AudioEditor1->Data()->TotalSamples();
    prompts.clear();
    daemon->Kill();
    ExpectStoppedAfterLoss(c.state, LossMessage("The sound server went away.", c.state));
    EXPECT_GE(w->AudioEditor1->Data()->TotalSamples(), before) << c.state;
    EXPECT_GT(w->AudioEditor1->Data()->TotalSamples(), 0) << c.state;
    if (std::string(c.state) == "recording") {
      EXPECT_TRUE(bModified);
    }
  }
}

// A device unloaded while in use stops the transport the same way.
TEST_F(TransportUiCommands, AnUnloadedDeviceStopsTheTransportAndKeepsTheRecording) {
  struct Case {
    const char* state;
    const char* module;  // the module whose device is in use
    std::function<void(frmMain*)> start;
  };
  const Case cases[] = {
      {"recording", "module-remap-source", [](frmMain* m) { m->Transport().mnuStartRecord_Click(); }},
      {"playing", "sonvia_out_b", [](frmMain* m) { m->Transport().mnuPlay_Click(); }},
  };
  Choose(w->cmbDevInput, "Sonvia Test Input (loop of A)");
  Choose(w->cmbDevOutput, "Sonvia Test Output B");
  for (const Case& c : cases) {
    if (std::string(c.state) == "recording") {
      ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
    }
    else Document(devtest::Sine(44100 * 30, 0.3f, 440.0));
    Opened();
    c.start(w);
    ASSERT_TRUE(bEditorPlaying || bEditorRecording) << c.state;
    ASSERT_TRUE(UnderWay()) << c.state;
    // The module's index: the first field of its line.
    std::string index;
    std::istringstream modules(Pactl("list short modules"));
    for (std::string line; std::getline(modules, line);)
      if (line.find(c.module) != std::string::npos) index = line.substr(0, line.find('\t'));
    ASSERT_FALSE(index.empty()) << c.module;
    if (std::string(c.state) == "recording") {
      // Moved by the user in the system mixer, the recording goes on.
      const std::string out = Pactl("list short source-outputs");
      ASSERT_FALSE(out.empty());
      Pactl("move-source-output " + out.substr(0, out.find('\t')) + " sonvia_in_silence");
      EXPECT_TRUE(RecordingGoesOn()) << "after the move to another device";
      EXPECT_EQ(w->AudioEditor1->Status(), 3);
      Pactl("move-source-output " + out.substr(0, out.find('\t')) + " sonvia_in_loop");
      EXPECT_TRUE(RecordingGoesOn()) << "after the move back";
    }
    prompts.clear();
    Pactl("unload-module " + index);
    ExpectStoppedAfterLoss(c.state, LossMessage(std::string(c.state) == "recording" ? "The recording device went away."
                                                                                   : "The playback device went away.",
                                                c.state));
    EXPECT_GT(w->AudioEditor1->Data()->TotalSamples(), 0) << c.state;
  }
}

// A disk without room for the recording: the recording stops and says so at once, instead of
// running on while nothing of it is kept.
TEST_F(TransportUiCommands, ARecordingTheDiskHasNoRoomForStopsAndSaysSo) {
  const std::string dir = sonvia::test::MakeTempDir("fullrec");
  w->AudioEditor1->SetTempFile(QString::fromStdString(dir + "/take.wav"));
  Opened();
  {
    // No file may grow past 1 MB: the recording file cannot take a block.
    const sonvia::test::FullDisk full(rlim_t{1} << 20);
    w->Transport().mnuStartRecord_Click();
    EXPECT_TRUE(WaitFor([&] { return !prompts.isEmpty(); })) << "the recording ran on without a word";
  }
  ExpectStoppedAfterLoss("recording", LossMessage("There is no more room on the disk for the recording.", "recording"));
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 0);
}

// Paused playback holds no stream; a server lost meanwhile shows when the user resumes: the
// transport stops and says why instead of claiming to play.
TEST_F(TransportUiCommands, ResumingAfterTheServerWentAwayStops) {
  struct Case {
    const char* how;
    std::function<void(frmMain*)> resume;
  };
  const Case cases[] = {
      {"Resume Play", [](frmMain* m) { m->Transport().mnuResumePlay_Click(); }},
      {"ResumeRequest", [](frmMain* m) { emit m->AudioEditor1->ResumeRequest(0, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    daemon->Restart();
    ASSERT_FALSE(daemon->address().empty());
    Document(devtest::Sine(44100 * 30, 0.3f, 440.0));
    Opened();
    w->Transport().mnuPlay_Click();
    ASSERT_TRUE(UnderWay()) << c.how;
    w->Transport().mnuPausePlay_Click();
    ASSERT_TRUE(bEditorPaused) << c.how;
    daemon->Kill();
    ASSERT_TRUE(ServerLossSeen()) << c.how;
    prompts.clear();
    c.resume(w);
    EXPECT_FALSE(bEditorPlaying || bEditorPaused || bEditorRecording) << c.how;
    EXPECT_EQ(Buttons(), kStopped) << c.how;
    EXPECT_EQ(w->AudioEditor1->Status(), 0) << c.how;
  }
}

// Start Recording after the server went away: a server that is back at its address is found
// again on the second try; with none, the command says so and changes nothing.
TEST_F(TransportUiCommands, StartRecordingAfterTheServerWentAway) {
  Opened();
  daemon->Restart();
  ASSERT_FALSE(daemon->address().empty());
  ASSERT_TRUE(ServerLossSeen());
  w->Transport().mnuStartRecord_Click();
  EXPECT_TRUE(bEditorRecording);
  EXPECT_EQ(w->AudioEditor1->Status(), 3);
  EXPECT_EQ(Buttons(), kRecording);
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
  w->Transport().mnuStopRecord_Click();

  bModified = false;
  ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
  daemon->Kill();
  ASSERT_TRUE(ServerLossSeen());
  w->Transport().mnuStartRecord_Click();
  EXPECT_FALSE(bEditorRecording);
  EXPECT_FALSE(bModified);
  // The second try began with a fresh, empty document.
  EXPECT_EQ(Buttons(), kEmpty);
  EXPECT_EQ(Menus(), kEmpty);
  EXPECT_EQ(prompts, QStringList{QStringLiteral("The recording device cannot be opened.")});

  // Play says the same of the playback device.
  Document(devtest::Sine(4410, 0.3f, 440.0));
  Opened();
  prompts.clear();
  w->Transport().mnuPlay_Click();
  EXPECT_FALSE(bEditorPlaying);
  EXPECT_EQ(Buttons(), kStopped);
  EXPECT_EQ(prompts, QStringList{QStringLiteral("The playback device cannot be opened.")});
}

TEST_F(TransportUiCommands, PlusAndMinusStepTheVolumeOfTheStateAndReachTheLine) {
  Choose(w->cmbDevOutput, "Sonvia Test Output A");
  Choose(w->cmbDevInput, "Sonvia Test Input Silence");
  Document(devtest::Sine(44100 * 10, 0.3f, 440.0));
  Opened();
  ui::VolumeKnob* out = KnobOut();
  ui::VolumeKnob* in = KnobIn();
  ASSERT_TRUE(out && in);
  // Stopped: the keys do nothing.
  out->SetValue(30000);
  Key('+');
  EXPECT_EQ(out->Value(), 30000);

  w->Transport().mnuPlay_Click();
  out->SetValue(out->Max() - 500);
  Key('+');
  EXPECT_EQ(out->Value(), out->Max());
  EXPECT_EQ(w->AudioEditor1->PlayDevice()->Lines().Volume(), out->Max());
  out->SetValue(out->Min() + 300);
  Key('-');
  EXPECT_EQ(out->Value(), out->Min());
  EXPECT_EQ(Volumes("get-sink-volume sonvia_out_a"), (std::vector<int>{0, 0}));
  out->SetValue(20000);
  Key('+');
  EXPECT_EQ(out->Value(), 21000);
  EXPECT_NEAR(w->AudioEditor1->PlayDevice()->Lines().Volume(), 21000, 2);
  w->Transport().mnuStopPlay_Click();

  w->Transport().mnuStartRecord_Click();
  ASSERT_TRUE(bEditorRecording);
  in->SetValue(40000);
  Key('-');
  EXPECT_EQ(in->Value(), 39000);
  EXPECT_NEAR(w->AudioEditor1->RecordDevice()->Lines().Volume(), 39000, 2);
  const int atOut = out->Value();
  Key('+');
  EXPECT_EQ(in->Value(), 40000);
  EXPECT_EQ(out->Value(), atOut);
  w->Transport().mnuStopRecord_Click();
}

}  // namespace
