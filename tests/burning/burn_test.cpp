// Burning from the window: disc status, the waiting and drive dialogs, burns to the image
// burner and to libburn's file-backed pseudo-drives, and stopping a burn.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <chrono>

#include "burning/FrmBurn.h"
#include "burning/FrmInfoTool.h"
#include "burning/frmInsertCD.h"
#include "burning/frmMedium.h"
#include "burning/modBurn.h"
#include "controls/kelbutton/kelButton.h"
#include "tests/burning/burning_fixture.h"
#include "tests/common/Wait.h"

namespace {

// Fixture that drives the real burn window with its dialogs answered by the test. Each test gets a
// fresh folder, a fresh set of answers and a newly loaded window. A typical test picks a drive,
// fills the track list, clicks Burn, waits for the end and then compares the window, the recorded
// messages and the files on disk.
class BurnTest : public ::testing::Test {
 protected:

  // The window is loaded last, so it starts from the reset state with the answers already in
  // place.
  void SetUp() override {
    ResetAppState();
    answers = std::make_unique<burntest::Answers>();
    folder = QString::fromStdString(sonvia::test::MakeTempDir("burn"));
    b = &ui::Load<FrmBurn>();
  }
  // The order matters: windows go first, while the answers still exist, and the descriptors are
  // closed last because drive addresses refer to them by number.
  void TearDown() override {
    burntest::UnloadEverything();
    answers.reset();
    for (int fd : fds) close(fd);
  }

  // Selects a pseudo-drive as the writer, as the device list shows a writer the scan found.
  void UseDrive(const QString& address) {
    const int index = b->DiscRecord1()->AddWriter(address.toStdString(), "Pseudo drive");
    b->DiscRecord_DeviceFound(index, "Pseudo drive");
    // Entry 0 of the list is the image burner, so writer 0 sits at entry 1.
    b->CmbDevice->setCurrentIndex(index + 1);
    b->CmbDevice_Click();
  }
  // "stdio:/dev/fd/N" over a file with something in it, opened to append (an open disc) or
  // only to read (a full one).
  QString DescriptorDrive(int flags) {
    // The count of descriptors opened so far numbers the file, so two drives in one test get
    // disc0.iso and disc1.iso.
    const QString path = folder + QStringLiteral("/disc%1.iso").arg(fds.size());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64 * 2048, 'x'));
    // Closed before it is reopened, so all 64 sectors of 2048 bytes are on disk when the drive
    // looks at the descriptor.
    f.close();
    const int fd = open(path.toLocal8Bit().constData(), flags);
    // The descriptor stays open until TearDown; the returned address is only a number and would
    // name nothing once it was closed.
    fds.push_back(fd);
    return QStringLiteral("stdio:/dev/fd/%1").arg(fd);
  }
  // Switches the compilation type before adding files. Tests that skip this helper get the audio
  // compilation the window starts with.
  void SetMP3(const QStringList& files) {
    b->optCDType[1]->click();
    for (const QString& f : files) b->AddNewTrack(f);
  }
  QAction* Burn() const { return b->Button("Burn"); }
  // True only when every trace of a burn is gone: all toolbar buttons enabled, the Burn button's
  // text restored, the write panel back in place of the progress panel, the progress timer stopped
  // and the close button usable.
  bool Idle() const {
    for (QAction* a : b->TBMain->actions())
      if (!a->isEnabled()) return false;
    return Burn()->text() == "Start Burn" && !b->pnlWrite->isHidden() && b->pnlProgress->isHidden() &&
           !b->TimerBurnProgress->isActive() && IsCloseButtonEnabled(b);
  }
  ::testing::AssertionResult WaitForTheEnd() {
    // Returns an AssertionResult so that ASSERT_TRUE prints the reason when the minute runs out.
    if (sonvia::test::WaitFor([&] { return !b->Burning(); }, std::chrono::seconds(60))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the burn still runs after a minute";
  }

  // Stands in for the user: saveAs answers the file dialog and modal is run with a dialog that
  // opens. It also records what was asked and said, in dialogs, shown and messages.
  std::unique_ptr<burntest::Answers> answers;
  QString folder;
  FrmBurn* b = nullptr;
  std::vector<int> fds;
};

TEST_F(BurnTest, WithoutAWriterTheImageBurnerIsTheOnlyDeviceAndHoldsAnEmptyEightyMinuteDisc) {
  ASSERT_EQ(b->CmbDevice->count(), 1);
  EXPECT_EQ(b->CmbDevice->currentText(), "Image Burner");
  // 80 minutes * 60 seconds * 75 sectors * 2048 bytes = 737280000 bytes.
  EXPECT_EQ(b->StatusPanel[2]->text(), "Empty CD [80:00, " + FormatSize(737280000.0) + "]");
  EXPECT_EQ(lDiskStatus, 3);
  EXPECT_EQ(b->CmbMode->currentText(), "Write mode");
  EXPECT_EQ(b->CmbBuffer->currentText(), "Burn-Proof/Justlink");
  EXPECT_EQ(b->CmbWriteType->currentText(), "TAO (Track at once)");
  EXPECT_EQ(b->CmbComm->currentText(), "SPTI");
  // Nothing listed: Start Burn does nothing.
  b->TBMain_ButtonClick("Burn");
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(answers->dialogs.empty());
}

TEST_F(BurnTest, DiscStatusTextsFollowTheDiscInTheDrive) {
  // The status codes used throughout these tests: 1 no disc, 2 not writable, 3 empty, 4 open.
  struct Case {
    QString address;
    QString panelStart;
    QString type;
    int status;
  } cases[] = {
      {"stdio:", "No Disc", "No Disc in drive", 1},
      {"stdio:" + folder + "/blank.iso", "Empty CD [", "Empty CD", 3},
      {DescriptorDrive(O_WRONLY | O_APPEND), "Open CD (Capacity=", "Open CD", 4},
      {DescriptorDrive(O_RDONLY), "Non writeable CD [", "Non writeable CD", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    UseDrive(c.address);
    b->DiscRecord_DiscStatusChanged();
    EXPECT_TRUE(b->StatusPanel[2]->text().startsWith(c.panelStart)) << b->StatusPanel[2]->text().toStdString();
    EXPECT_EQ(b->lblType->text(), c.type);
    EXPECT_EQ(lDiskStatus, c.status);
    // Checked in both directions: the size is blank without a disc and filled in for the other
    // three.
    EXPECT_EQ(b->lblSize->text().isEmpty(), c.status == 1);
    // The medium dialog shows what the burner read.
    bool shown = false;
    // The checks inside the handler run only if a dialog opens, so the flag catches a button that
    // does nothing.
    answers->modal = [&](QWidget* form) {
      shown = true;
      auto* m = qobject_cast<frmMedium*>(form);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->lblType->text(), c.type);
      EXPECT_EQ(m->lblSize->text(), b->lblSize->text());
      m->cmdExit->Click();
    };
    b->TBMain_ButtonClick("Medium");
    EXPECT_TRUE(shown) << "the Medium button showed no dialog";
    EXPECT_FALSE(ui::IsFormLoaded("frmMedium"));
  }
}

TEST_F(BurnTest, WithNoDiscTheTrayOpensAndCancellingTheWaitLeavesTheWindowIdle) {
  UseDrive("stdio:");
  // A track is needed to get as far as the wait, since Burn does nothing with an empty list.
  SetMP3({burntest::MakeWav(folder, "a.mp3", 1)});
  QString prompt;
  answers->modal = [&](QWidget* form) {
    auto* wait = qobject_cast<frmInsertCD*>(form);
    ASSERT_NE(wait, nullptr);
    // Copied out here because the dialog is unloaded by the time the text is compared.
    prompt = wait->Label1->text();
    EXPECT_EQ(wait->lblType->text(), "No Disc");
    wait->cmdCancelWait->Click();
  };
  b->TBMain_ButtonClick("Burn");
  EXPECT_EQ(prompt, "Please insert a writable CD.");
  EXPECT_FALSE(ui::IsFormLoaded("frmInsertCD"));
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(b->Burning());
}

TEST_F(BurnTest, TheWaitEndsByItselfOnceAUsableDiscIsThere) {
  UseDrive("stdio:" + folder + "/blank.iso");
  // Overwrites the status with "no disc" although the drive holds an empty one, so the wait has to
  // start and then find the disc itself.
  lDiskStatus = 1;
  frmInsertCD* seen = nullptr;
  answers->modal = [&](QWidget* form) {
    seen = qobject_cast<frmInsertCD*>(form);
    ASSERT_NE(seen, nullptr);
    // The first tick finds the empty disc and closes the dialog.
    EXPECT_TRUE(sonvia::test::WaitFor([] { return !ui::IsFormLoaded("frmInsertCD"); })) << "the dialog stays";
  };
  EXPECT_TRUE(b->WaitForCD(3, 4, "blank"));
  // Only compared with null: the dialog it pointed to has already been unloaded.
  EXPECT_NE(seen, nullptr);
}

TEST_F(BurnTest, ADataCDBurntToAnImageReachesAHundredPercentAndSaysWhereItIs) {
  const QString song = burntest::MakeWav(folder, "song.mp3", 20, 44100, 2);
  SetMP3({song, burntest::MakeWav(folder, "b.mp3", 1)});
  answers->saveAs = folder + "/out.iso";
  b->TBMain_ButtonClick("Burn");
  ASSERT_EQ(answers->dialogs.size(), 1u);
  EXPECT_EQ(answers->dialogs[0].kind, os::DialogKind::Save);
  // The click returns while the burn is still running, so the busy state can be checked before
  // waiting for the end.
  EXPECT_TRUE(b->Burning());
  EXPECT_EQ(Burn()->text(), "Stop Burn");
  EXPECT_TRUE(Burn()->isEnabled());
  EXPECT_FALSE(b->Button("Eject")->isEnabled());
  EXPECT_FALSE(b->pnlProgress->isHidden());
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(answers->messages, QStringList{"The image was written to " + folder + "/out.iso."}) << answers->messages.join("|").toStdString();
  EXPECT_EQ(b->LabelPercent->text(), " 100%");
  EXPECT_EQ(b->ProgressBurn->value(), 100);
  const QStringList bytes = b->LabelBytes->text().split(" of ");
  ASSERT_EQ(bytes.size(), 2);
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_TRUE(Idle());
  // An ISO 9660 image holding the files.
  QFile iso(folder + "/out.iso");
  ASSERT_TRUE(iso.open(QIODevice::ReadOnly));
  EXPECT_GT(iso.size(), QFileInfo(song).size());
  // The first 16 sectors are reserved in ISO 9660. The volume descriptor follows at byte 32768,
  // with one type byte before the identifier, so reading starts at 32769.
  iso.seek(16 * 2048 + 1);
  EXPECT_EQ(iso.read(5), "CD001");
}

TEST_F(BurnTest, AnAudioCompilationBurntToAnImageWritesACueSheetAndItsTracks) {
  // The two sources differ in sample rate and channels, and neither is in CD format, so the tracks
  // must be converted on the way.
  b->AddNewTrack(burntest::MakeWav(folder, "one.wav", 1, 8000, 1));
  b->AddNewTrack(burntest::MakeWav(folder, "two.wav", 2, 22050, 2));
  answers->saveAs = folder + "/album.cue";
  b->TBMain_ButtonClick("Burn");
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(answers->messages, QStringList{"The image was written to " + folder + "/album.cue."});
  EXPECT_EQ(b->LabelPercent->text(), " 100%");
  EXPECT_TRUE(Idle());
  QFile cue(folder + "/album.cue");
  ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
  const QByteArray sheet = cue.readAll();
  EXPECT_TRUE(sheet.contains("TRACK 01 AUDIO"));
  EXPECT_TRUE(sheet.contains("TRACK 02 AUDIO"));
  // One second and two seconds of CD audio at least, in whole sectors.
  const qint64 bin = QFileInfo(folder + "/album.bin").size();
  // 225 sectors of 2352 bytes, or 529200 bytes, is the least that three seconds of CD audio can
  // take.
  EXPECT_GE(bin, (75 + 150) * 2352);
  EXPECT_EQ(bin % 2352, 0);
}

TEST_F(BurnTest, CancellingTheImageFileLeavesTheWindowIdle) {
  SetMP3({burntest::MakeWav(folder, "a.mp3", 1)});
  // No file name stands for a cancelled dialog, which must end quietly, without a message.
  answers->saveAs.clear();
  b->TBMain_ButtonClick("Burn");
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(b->Burning());
  EXPECT_TRUE(answers->messages.isEmpty());
}

TEST_F(BurnTest, TheImageBurnerAsksForAFileOnlyWhenItWillWriteOne) {
  // More than an 80-minute disc holds: refused before anything is asked.
  const QString huge = folder + "/huge.mp3";
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 740000000 bytes is 2720000 more than the 737280000 the disc holds.
    ASSERT_TRUE(f.resize(740'000'000));
  }
  SetMP3({huge});
  answers->saveAs = folder + "/out.iso";
  b->TBMain_ButtonClick("Burn");
  EXPECT_TRUE(answers->dialogs.empty());
  EXPECT_EQ(answers->messages, QStringList{"The compilation does not fit on the disc."});
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(b->Burning());

  // A test burn writes nothing, so it asks for nothing.
  answers->messages.clear();
  // The oversized file has to leave the list, or the test burn would be refused for it too.
  b->mnuClear_Click();
  SetMP3({burntest::MakeWav(folder, "a.mp3", 1)});
  b->CmbMode->setCurrentIndex(b->CmbMode->findText("Test mode (simulated write)"));
  b->TBMain_ButtonClick("Burn");
  ASSERT_TRUE(WaitForTheEnd());
  // The recorded dialogs were not cleared in between, so this covers both halves of the test.
  EXPECT_TRUE(answers->dialogs.empty());
  EXPECT_EQ(answers->messages, QStringList{"The test burn finished without errors."});
  EXPECT_FALSE(QFile::exists(folder + "/out.iso"));
  EXPECT_TRUE(Idle());
}

TEST_F(BurnTest, AnAudioFileCutShortAfterItWasAddedStopsTheBurnAndTheListShowsItsLength) {
  const QString wav = burntest::MakeWav(folder, "take.wav", 4.0, 8000, 1);
  b->AddNewTrack(wav);
  ASSERT_EQ(b->LVFiles->topLevelItemCount(), 1);
  EXPECT_EQ(b->LVFiles->topLevelItem(0)->text(1), "0:04");
  // Cut after the track was added, so the listed 0:04 is out of date when the burn starts.
  QFile(wav).resize(QFileInfo(wav).size() / 2);
  answers->saveAs = folder + "/album.cue";
  b->TBMain_ButtonClick("Burn");
  ASSERT_TRUE(WaitForTheEnd());
  ASSERT_EQ(answers->messages.size(), 1) << answers->messages.join("|").toStdString();
  EXPECT_TRUE(answers->messages[0].contains(wav)) << answers->messages[0].toStdString();
  // The burn corrects the list. The header takes its share of the remaining half, so slightly
  // under two seconds of audio are left, shown as 0:02.
  EXPECT_EQ(b->LVFiles->topLevelItem(0)->text(1), "0:02");
  // A failed burn leaves neither the cue sheet nor a partial track file behind.
  EXPECT_FALSE(QFile::exists(folder + "/album.cue"));
  EXPECT_FALSE(QFile::exists(folder + "/album.bin"));
  EXPECT_TRUE(Idle());
}

TEST_F(BurnTest, StopEndsASlowBurnAndTheWindowSaysSo) {
  UseDrive("stdio:" + folder + "/slow.iso");
  SetMP3({burntest::MakeWav(folder, "big.mp3", 240, 44100, 2)});  // about 42 MB, more than the write buffer
  // The slowest speed the pseudo-drive takes: the burn lasts several seconds.
  b->CmbSpeeds->addItem("4x");
  b->CmbSpeeds->setCurrentIndex(b->CmbSpeeds->count() - 1);
  b->TBMain_ButtonClick("Burn");
  ASSERT_TRUE(b->Burning());
  // Waits for the first bytes, so that the stop lands in the middle of writing and not before it.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return b->DiscRecord1()->WrittenBytes() > 0; })) << "nothing was written";
  b->TBMain_ButtonClick("Burn");  // "Stop Burn"
  // The window switches back at once, while the burn itself may still be winding down; the message
  // is checked only after the wait.
  EXPECT_EQ(Burn()->text(), "Start Burn");
  EXPECT_FALSE(b->pnlWrite->isHidden());
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(answers->messages, QStringList{"The burn was stopped."});
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(b->DiscRecord1()->LastBurnSucceeded());
}

TEST_F(BurnTest, TheDriveDialogShowsNotAvailableWhereTheDriveGivesNoDate) {
  UseDrive("stdio:" + folder + "/blank.iso");
  answers->modal = [&](QWidget* form) {
    auto* info = qobject_cast<FrmInfoTool*>(form);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->LabDate->text(), "N/A");
    EXPECT_EQ(info->LabSerial->text(), "N/A");
    EXPECT_FALSE(info->LabName->text().isEmpty());
    EXPECT_EQ(info->CmbWriteSpeeds->count(), b->CmbSpeeds->count());
    EXPECT_EQ(info->chkWrite[0]->isChecked(), b->DiscRecord1()->WriteCapability(0) == 2);
    // The box reports what the drive can do and is not a setting, so it stays disabled.
    EXPECT_FALSE(info->chkWrite[0]->isEnabled());
    info->cmdExit->Click();
  };
  b->TBMain_ButtonClick("Info");
  EXPECT_EQ(answers->shown, QStringList{"FrmInfoTool"});
  EXPECT_FALSE(ui::IsFormLoaded("FrmInfoTool"));
}

TEST(BurnPercentTest, TheShareIsShownToTwoDecimalsAndNearlyAllIsAll) {
  // The edge cases: 0 of 0 gives 0% with no division by zero, 5 of 4 is capped at 100%, and
  // trailing zeros are dropped, as in 25%. 994 of 1000 still reads 99.4%, while 995 of 1000, which
  // is 99.5%, already reads 100%.
  struct Case {
    double written, total;
    const char* text;
  } cases[] = {
      {0, 0, " 0%"}, {1, 4, " 25%"}, {994, 1000, " 99.4%"}, {995, 1000, " 100%"}, {1, 3, " 33.33%"}, {5, 4, " 100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrmBurn::PercentText(c.written, c.total), c.text) << c.written << "/" << c.total;
}

}  // namespace
