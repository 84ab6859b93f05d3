#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "platform/ui/Twips.h"
#include "app/modShared.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/documents/documents_fixture.h"

namespace {

using doctest::DocumentsFixture;

const QString kNoRecording =
    "Error: Can't get CAPS from the audio card.\r\nPlease correct the setting and then re-start Sonvia.";
const QString kNoPlayback = "Can't get CAPS from audio card.";
const QString kRecover =
    "Sonvia was not closed properly last time, and its sound had not been saved.\r\n"
    "Do you want to recover the unsaved sound?";

// Start-up against sound servers that lack devices, and with or without the desktop's sound
// settings program on the search path.
class DocumentsStartup : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    savedPath = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    DocumentsFixture::TearDown();
  }
  // A search path with only a stand-in for the sound settings program, or with nothing.
  void SoundSettingsInstalled(bool installed) {
    const QString bin = QString::fromStdString(sonvia::test::MakeTempDir("bin"));
    if (installed) {
      const QString program = bin + "/pavucontrol";
      doctest::WriteText(program, "#!/bin/sh\nexit 0\n");
      QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    }
    searchPath = bin.toLocal8Bit();
  }
  // Starts the main window with that search path; everything else keeps the usual one.
  void StartWithSearchPath() {
    if (!searchPath.isEmpty()) qputenv("PATH", searchPath);
    Start();
    qputenv("PATH", savedPath);
  }
  void UseServer(const std::string& address) { qputenv("PULSE_SERVER", QByteArray::fromStdString(address)); }

  // The editor's work files in a folder of the test's own.
  void UseWorkFolder() {
    work = sonvia::test::MakeTempDir("work");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4"))
        .setValue("System/TempDir", QString::fromStdString(work));
  }
  static std::vector<float> UnsavedSamples() { return std::vector<float>(8000, 0.25f); }
  // Leaves in the work folder what a run killed with an unsaved sound (UnsavedSamples, 8 kHz
  // mono) leaves.
  void LeaveUnsavedSound() {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto* e = new audio::Editor();  // never closed, as in a killed run
      e->SetTempDir(work);
      enginetest::Load(*e, {UnsavedSamples()}, 8000);
      _exit(0);
    }
    waitpid(pid, nullptr, 0);
  }
  // Starts the main window as the program does: loaded, shown, then the rest of the start-up
  // from the event loop, until `done` (by default: until the recovery question was asked).
  void StartShown(const QString& commandLine = QString(), std::function<bool()> done = {}) {
    Start();
    w->show();
    w->FinishStartupWhenShown(commandLine);
    if (!done) done = [this] { return Prompts().contains(kRecover); };
    EXPECT_TRUE(sonvia::test::WaitFor(done)) << "asked: " << Prompts().join(" | ").toStdString();
  }

  QByteArray savedPath, searchPath;
  std::string work;
};

struct NoRecordingCase {
  const char* name;
  const char* script;  // nullptr: no sound server at all
  bool settingsProgram;
  std::vector<QStringList> started;
};

TEST_F(DocumentsStartup, WithoutARecordingDeviceItSaysSoOffersTheSettingsAndEnds) {
  const NoRecordingCase cases[] = {
      {"server without devices, settings program installed", "no-devices.pa", true,
       {{"pavucontrol", "-t", "5"}}},
      {"server without devices, no settings program", "no-devices.pa", false, {}},
      {"no sound server", nullptr, true, {{"pavucontrol", "-t", "5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<devtest::PrivateDaemon> server;
    if (c.script) {
      server = std::make_unique<devtest::PrivateDaemon>(c.script);
      ASSERT_FALSE(server->address().empty());
      UseServer(server->address());
    } else {
      UseServer("unix:" + sonvia::test::MakeTempDir("nosrv") + "/native");
    }
    SoundSettingsInstalled(c.settingsProgram);
    ResetAppState();
    boxes.clear();
    started.clear();
    StartWithSearchPath();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, kNoRecording);
    EXPECT_EQ(boxes[0].style, os::vbOKOnly | os::vbCritical);
    EXPECT_EQ(started, c.started);
    EXPECT_TRUE(w->StartupEnded());
    // Nothing after the check ran: no device lists, no document.
    EXPECT_EQ(w->cmbDevInput->count(), 0);
    EXPECT_FALSE(bDocumentLoaded);
    EXPECT_EQ(w->AudioEditor1->Mode(), 3) << "the device set-up never began";
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(DocumentsStartup, WithoutAPlaybackDeviceTheWindowComesUpBare) {
  devtest::PrivateDaemon server("source-only.pa");
  ASSERT_FALSE(server.address().empty());
  UseServer(server.address());
  SoundSettingsInstalled(false);
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).setValue("Init/HideVolume", "TRUE");
  StartWithSearchPath();
  EXPECT_EQ(Prompts(), QStringList{kNoPlayback});
  EXPECT_EQ(boxes[0].style, os::vbOKOnly);
  // Asked before the window is on the screen, the box has no window to belong to, but it
  // carries the program's icon.
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(os::MakeMsgBox(boxes[0])->windowIcon().cacheKey(), w->windowIcon().cacheKey());
  EXPECT_FALSE(w->StartupEnded());
  EXPECT_EQ(w->cmbDevInput->count(), 1);
  EXPECT_EQ(w->cmbDevInput->currentText(), "Sonvia Only Input");
  EXPECT_EQ(w->cmbDevOutput->count(), 0);
  EXPECT_FALSE(bDocumentLoaded) << "no new document";
  EXPECT_EQ(w->AudioEditor1->Mode(), 4);
  EXPECT_FALSE(w->bHideVolume);
  EXPECT_EQ(w->size(), QSize(ui::Px(10395), ui::Px(8235))) << "the designed size";
  // The mixer commands stay on every system here.
  EXPECT_TRUE(w->mnuPlaybackVol->isVisible());
  EXPECT_TRUE(w->mnuSoundDevices->isVisible());
}

TEST_F(DocumentsStartup, MixerCommandsFollowTheDesktopsMixerProgram) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "missing");
    SoundSettingsInstalled(installed);
    ResetAppState();
    StartWithSearchPath();
    EXPECT_TRUE(boxes.empty());
    for (QAction* a : {w->mnuPlaybackVol, w->mnuRecordVol, w->mnuSoundDevices}) EXPECT_EQ(a->isVisible(), installed);
    for (QWidget* b : w->cmdMasterVol) EXPECT_EQ(b->isVisibleTo(w), installed);
    // Without the burner plug-in both Burn commands are hidden.
    EXPECT_FALSE(w->mnuBurn->isVisible());
    EXPECT_FALSE(w->mnuBurn->isEnabled());
    EXPECT_EQ(w->lMinHeight, 7080 + (lCaptionHeight - lDesignCaptionHeight) + (lMenuHeight - lDesignMenuHeight));
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(DocumentsStartup, WorkFilesDefaultToTheTemporaryFolder) {
  Start();
  EXPECT_EQ(w->AudioEditor1->TempFile(), GetTempFolder() + "Sonvia4.wav");
  ui::UnloadAllForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4"))
      .setValue("System/TempFile", File("rec.wav"));
  ResetAppState();
  Start();
  EXPECT_EQ(w->AudioEditor1->TempFile(), File("rec.wav"));
}

// The unsaved sound of a run that was killed is offered at the next start: Yes brings it back
// as an unsaved document, No throws it away for good.
TEST_F(DocumentsStartup, UnsavedSoundOfAKilledRunIsOffered) {
  UseWorkFolder();
  auto restart = [&](const QString& commandLine = QString(), std::function<bool()> done = {}) {
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetAppState();
    boxes.clear();
    StartShown(commandLine, std::move(done));
  };

  LeaveUnsavedSound();
  answers = {os::vbYes};
  StartShown();
  ASSERT_TRUE(Prompts().contains(kRecover));
  EXPECT_EQ(w->AudioEditor1->Engine().TotalSamples(), 8000);
  EXPECT_EQ(w->AudioEditor1->Engine().SampleRate(), 8000);
  EXPECT_TRUE(bModified);
  EXPECT_TRUE(w->txtSource->text().isEmpty());

  bModified = false;
  LeaveUnsavedSound();
  answers = {os::vbNo};
  restart();
  EXPECT_TRUE(Prompts().contains(kRecover));
  EXPECT_EQ(w->AudioEditor1->Engine().TotalSamples(), 0);
  // The next start has nothing to offer: it goes on to a file named on its command line.
  const QString named = File("named.wav");
  doctest::WriteWav(named, 100);
  restart(named, [&] { return w->txtSource->text() == named; });
  EXPECT_FALSE(Prompts().contains(kRecover));
}

// A file named on the command line opens over the start-up's document; a sound just recovered
// is an unsaved document, which the file does not replace unasked: the question of Open comes,
// and No keeps the recovered sound, unsaved.
TEST_F(DocumentsStartup, ACommandLineFileDoesNotReplaceARecoveredSoundUnasked) {
  UseWorkFolder();
  const QString other = File("other.wav");
  doctest::WriteWav(other, 1000);
  const QString kAbandon = "Do you want to abandon the loaded file without saving?";
  struct Case {
    const char* name;
    bool killed;  // the run before was killed with an unsaved sound
    std::deque<int> answers;
    QStringList prompts;
    bool opens;  // the command-line file takes the document's place
  };
  const Case cases[] = {
      {"nothing to recover", false, {}, {}, true},
      {"recovered, kept", true, {os::vbYes, os::vbNo}, {kRecover, kAbandon}, false},
      {"recovered, given up for the file", true, {os::vbYes, os::vbYes}, {kRecover, kAbandon}, true},
      {"not recovered", true, {os::vbNo}, {kRecover}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.killed) LeaveUnsavedSound();
    ResetAppState();
    boxes.clear();
    answers = c.answers;
    StartShown(other, [&] {
      return c.opens ? w->txtSource->text() == other : boxes.size() == static_cast<size_t>(c.prompts.size());
    });
    EXPECT_EQ(Prompts().join(" | ").toStdString(), c.prompts.join(" | ").toStdString());
    if (!c.prompts.isEmpty()) {
      EXPECT_EQ(boxes[0].owner, w) << "the recovery question belongs to the main window";
    }
    const audio::Editor& engine = w->AudioEditor1->Engine();
    if (c.opens) {
      EXPECT_EQ(w->txtSource->text(), other);
      EXPECT_EQ(engine.TotalSamples(), 1000);
      EXPECT_EQ(engine.SampleRate(), 44100);
      EXPECT_FALSE(bModified) << "the document is the file as opened";
    } else {
      EXPECT_TRUE(w->txtSource->text().isEmpty());
      EXPECT_EQ(engine.SampleRate(), 8000);
      EXPECT_EQ(enginetest::FirstDifference(enginetest::Channel(engine, 0), UnsavedSamples()), "");
      EXPECT_TRUE(bModified) << "the recovered sound is still unsaved";
    }
    EXPECT_TRUE(bDocumentLoaded);
    bModified = false;  // no question on the way out
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A recovered document whose file read in place has gone since: the user is told which file,
// and that its part is silent, before saving it as if it were whole.
TEST_F(DocumentsStartup, ARecoveredDocumentsGoneFileIsNamed) {
  UseWorkFolder();
  const std::string wav = sonvia::test::MakeTempDir("src") + "/interview.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, std::vector<float>(16000, 0.5f)));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* e = new audio::Editor();  // never closed, as in a killed run
    e->SetTempDir(work);
    if (e->OpenFile(wav) != audio::kOk) _exit(1);
    e->SetSelected(true);
    e->SetSelectionStart(0);
    e->SetSelectionEnd(4000);
    _exit(e->Delete() == audio::kOk ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run before the crash";
  ASSERT_EQ(std::remove(wav.c_str()), 0);

  answers = {os::vbYes};
  StartShown(QString(), [this] { return boxes.size() == 2; });
  const QStringList prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2) << prompts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(prompts[1], "The unsaved sound was recovered, but part of it was read from this file, which can no longer "
                        "be read:\r\n" + QString::fromStdString(wav) +
                            "\r\nThat part could not be brought back and is silent now.");
  EXPECT_EQ(boxes[1].style, os::vbOKOnly | os::vbExclamation);
  EXPECT_EQ(w->AudioEditor1->Engine().TotalSamples(), 12000);
  EXPECT_TRUE(bModified);
  EXPECT_TRUE(w->txtSource->text().isEmpty()) << "no file the document could be saved over unasked";
}

}  // namespace
