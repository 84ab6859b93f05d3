// The burner window's compilation: adding, moving, removing and renaming entries, the CD type,
// and the totals in the status bar and on the ruler.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "burning/FrmBurn.h"
#include "burning/frmOpen.h"
#include "burning/modBurn.h"
#include "platform/ui/TimeScale.h"
#include "platform/ui/Twips.h"
#include "tests/burning/burning_fixture.h"
#include "tests/common/Wait.h"

namespace {

// Works the burner window through its own handlers, with no main window, and checks how its list
// of entries, the totals and the CD type move together. Files are made in a folder of the test's
// own and enter by AddNewTrack, DropPaths, a real drop event or the picker; the outcome is read
// back as row texts, status panels and the ruler's bar. The CD type decides what a row shows and
// which files raise a question. Answers takes the questions and the modal picker, so its replies
// have to be set before the action that needs them.
class CompilationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    answers = std::make_unique<burntest::Answers>();
    folder = QString::fromStdString(sonvia::test::MakeTempDir("compilation"));
    b = &ui::Load<FrmBurn>();
  }
  void TearDown() override {
    burntest::UnloadEverything();
    answers.reset();
  }

  // Column 0 holds the name. Column 1 holds the length on an audio CD and the size on a data CD.
  QStringList Rows(int column = 0) const {
    QStringList rows;
    for (int i = 0; i < b->LVFiles->topLevelItemCount(); ++i) rows << b->LVFiles->topLevelItem(i)->text(column);
    return rows;
  }
  // Rows count from 1 here and in Selected, as the track numbers do.
  void Select(int row) { b->LVFiles->setCurrentItem(b->LVFiles->topLevelItem(row - 1)); }
  // How much of its span the ruler's bar fills.
  double RulerShare() const {
    return b->TimeScale1->BarWidthTwips() / (ui::Twips(b->TimeScale1->width()) - 20);
  }
  // With no current row the index is -1, so the result is 0.
  int Selected() const { return b->LVFiles->indexOfTopLevelItem(b->LVFiles->currentItem()) + 1; }

  std::unique_ptr<burntest::Answers> answers;
  QString folder;
  FrmBurn* b = nullptr;
};

TEST_F(CompilationTest, TracksAreNumberedAgainAfterEveryMoveAndRemovalWithTotalsFollowing) {
  const QString a = burntest::MakeWav(folder, "intro (live).wav", 60);
  const QString c = burntest::MakeWav(folder, "coda.wav", 90, 22050, 2);
  const QString d = burntest::MakeWav(folder, "d.wav", 30);
  b->AddNewTrack(a);
  b->AddNewTrack(c);
  EXPECT_EQ(Rows(), (QStringList{"Audio Track 1 (intro (live).wav)", "Audio Track 2 (coda.wav)"}));
  EXPECT_EQ(Rows(1), (QStringList{"1:00", "1:30"}));
  EXPECT_EQ(b->StatusPanel[1]->text(), "Total Duration=2:30  ");
  // Here 60 + 90 = 150 seconds fill 0.025 of the span, and 120 seconds fill 0.02 at the end of the
  // test: both put the full bar at 6000 seconds.
  EXPECT_NEAR(RulerShare(), 0.025, 1e-9);
  // The same file name again through the Burn command's door adds nothing; a drop adds it.
  b->AddNewTrack(a);
  EXPECT_EQ(Rows().size(), 2);
  b->DropPaths({d});
  EXPECT_EQ(Rows().size(), 3);
  EXPECT_EQ(b->StatusPanel[1]->text(), "Total Duration=3:00  ");

  Select(3);
  b->mnuMoveUp_Click();
  EXPECT_EQ(Rows(), (QStringList{"Audio Track 1 (intro (live).wav)", "Audio Track 2 (d.wav)",
                                 "Audio Track 3 (coda.wav)"}));
  EXPECT_EQ(Selected(), 2);
  b->mnuMoveDown_Click();
  b->mnuMoveDown_Click();  // the last row stays where it is
  EXPECT_EQ(Rows(1), (QStringList{"1:00", "1:30", "0:30"}));
  EXPECT_EQ(Selected(), 3);
  Select(1);
  b->mnuMoveUp_Click();  // the first row too
  EXPECT_EQ(Rows(1), (QStringList{"1:00", "1:30", "0:30"}));

  // A title typed in place keeps the number in front of it.
  b->LVFiles->topLevelItem(1)->setText(0, "Finale");
  // The new text replaced the whole row text, number included. Handling the waiting events lets
  // the window write the number back before the row is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows()[1], "Audio Track 2 (Finale)");

  Select(1);
  b->mnuRemove_Click();
  EXPECT_EQ(Rows(), (QStringList{"Audio Track 1 (Finale)", "Audio Track 2 (d.wav)"}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(b->StatusPanel[1]->text(), "Total Duration=2:00  ");
  EXPECT_NEAR(RulerShare(), 0.02, 1e-9);
}

TEST_F(CompilationTest, RemovingWithoutASelectedRowSaysSo) {
  b->AddNewTrack(burntest::MakeWav(folder, "a.wav", 1));
  b->LVFiles->clearSelection();
  // A tree keeps its current item apart from its selection, so both are cleared to leave no row
  // that removal could take.
  b->LVFiles->setCurrentItem(nullptr);
  b->TBMain_ButtonClick("RemoveAudio");
  EXPECT_EQ(answers->messages, QStringList{"No selected track."});
  EXPECT_EQ(Rows().size(), 1);
}

TEST_F(CompilationTest, DropsAddByModeAndAskAboutDoubtfulFiles) {
  const QString drop = folder + "/drop";
  QDir().mkpath(drop);
  const QString wav = burntest::MakeWav(drop, "a.wav", 1);
  QFile::copy(wav, drop + "/b.mp3");
  QFile(drop + "/notes.txt").open(QIODevice::WriteOnly);
  QDir(drop).mkdir("inner");
  QFile::copy(wav, drop + "/inner/c.wav");

  // A folder: its own audio files only, the MP3 ones only on a data CD.
  b->DropPaths({drop});
  EXPECT_EQ(Rows(), (QStringList{"Audio Track 1 (a.wav)", "Audio Track 2 (b.mp3)"}));
  // notes.txt and the folder inner were passed over without a word. Only files dropped by name
  // raise the question tested below.
  EXPECT_TRUE(answers->messages.isEmpty());
  answers->msgAnswer = os::vbYes;
  b->optCDType[1]->click();  // clears the tracks
  EXPECT_TRUE(b->bIsMP3);
  b->DropPaths({drop});
  EXPECT_EQ(Rows(), QStringList{"b.mp3"});

  // One doubtful file, then several: asked once, No adds nothing.
  struct Case {
    bool mp3;
    QStringList paths;
    int answer;
    QString question;
    int added;
  } cases[] = {
      {true, {drop + "/a.wav"}, os::vbNo,
       "The file you selected does not appear to be an MP3 audio file.\r\nDo you want to add it anyway?", 0},
      {true, {drop + "/a.wav"}, os::vbYes,
       "The file you selected does not appear to be an MP3 audio file.\r\nDo you want to add it anyway?", 1},
      {false, {drop + "/notes.txt"}, os::vbNo,
       "The file you selected does not appear to be a supported audio file.\r\nDo you want to add it anyway?", 0},
      {false, {drop + "/a.wav", drop + "/notes.txt"}, os::vbNo,
       "One or more files you selected does not appear to be a supported audio file.\r\nDo you want to add them "
       "anyway?",
       0},
      {false, {drop + "/a.wav", drop + "/b.mp3"}, os::vbNo, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.join(",").toStdString());
    // Changing the type with entries listed asks as well. Yes lets that through, and the messages
    // are emptied after it so that only the drop's own question counts.
    answers->msgAnswer = os::vbYes;
    b->optCDType[c.mp3 ? 1 : 0]->click();
    answers->messages.clear();
    answers->msgAnswer = c.answer;
    const int before = Rows().size();
    // One answer covers the whole drop: No to a.wav with notes.txt adds 0, not 1. a.wav with b.mp3
    // on an audio CD is not asked about, so 2 are added although the answer is set to No.
    b->DropPaths(c.paths);
    EXPECT_EQ(answers->messages, c.question.isEmpty() ? QStringList{} : QStringList{c.question});
    EXPECT_EQ(Rows().size(), before + c.added);
  }

  // A file that only looks like audio is not added, and the user hears which one.
  QFile broken(drop + "/broken.wav");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not audio at all");
  broken.close();
  answers->messages.clear();
  const int before = Rows().size();
  // The last case left the audio type chosen, so the .wav ending raises no question and the file
  // is refused for its content.
  b->DropPaths({drop + "/broken.wav"});
  EXPECT_EQ(answers->messages, QStringList{"The file " + drop + "/broken.wav cannot be read as audio."});
  EXPECT_EQ(Rows().size(), before);
}

TEST_F(CompilationTest, FilesDraggedFromTheFileManagerAreAdded) {
  const QString wav = burntest::MakeWav(folder, "from desktop.wav", 1);
  auto* mime = new QMimeData;
  // What a file manager offers: a URI list, with escaped blanks.
  mime->setData("text/uri-list", QUrl::fromLocalFile(wav).toEncoded() + "\r\n");
  QWidget* target = b->LVFiles->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return Rows() == QStringList{"Audio Track 1 (from desktop.wav)"}; }))
      << Rows().join(", ").toStdString();
  // The events do not own the data, so it is freed here, after the wait for the rows.
  delete mime;
}

TEST_F(CompilationTest, SwitchingTheCDTypeWithEntriesAsksFirst) {
  b->AddNewTrack(burntest::MakeWav(folder, "a.wav", 1));
  answers->msgAnswer = os::vbNo;
  b->optCDType[1]->click();
  EXPECT_EQ(answers->messages,
            QStringList{"CDA and MP3 files cannot be mixed on the same CD.\r\nDo you want to clear the existing entries?"});
  // The click had already moved the mark to the MP3 button, so after No the window has to put it
  // back.
  EXPECT_TRUE(b->optCDType[0]->isChecked());
  EXPECT_FALSE(b->bIsMP3);
  EXPECT_EQ(b->lblCDType->text(), "CD-A Audio CD");
  EXPECT_EQ(Rows().size(), 1);
  // isHidden reads the picture's own state; isVisible would also be false while the window around
  // it is not shown.
  EXPECT_FALSE(b->picCDA->isHidden());

  answers->msgAnswer = os::vbYes;
  b->optCDType[1]->click();
  EXPECT_TRUE(b->bIsMP3);
  EXPECT_EQ(b->lblCDType->text(), "MP3 Data CD");
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_TRUE(b->picCDA->isHidden());
  EXPECT_FALSE(b->picMP3->isHidden());
  // Data files are not moved: the pop-up menu leaves the moves out.
  b->LVFiles_RightClick(b->LVFiles->mapToGlobal(QPoint(5, 5)));
  EXPECT_FALSE(b->mnuMoveUp->isVisible());
  EXPECT_TRUE(b->mnuRemove->isVisible());
  b->PopupDataFile->close();
  // With nothing listed there is nothing to ask.
  answers->messages.clear();
  b->optCDType[0]->click();
  EXPECT_FALSE(b->bIsMP3);
  EXPECT_TRUE(answers->messages.isEmpty());
}

TEST_F(CompilationTest, DataFilesShowTheirSizesAndTakeNewNames) {
  answers->msgAnswer = os::vbYes;
  b->optCDType[1]->click();
  // 2 s x 8000 samples x 2 bytes = 32,000, and 44 bytes of header. The next file is 70 x 44100 x 2
  // channels x 2 bytes + 44.
  const QString one = burntest::MakeWav(folder, "one.mp3", 2);     // 32,044 bytes
  const QString two = burntest::MakeWav(folder, "two.mp3", 70, 44100, 2);  // 12,348,044 bytes
  b->AddNewTrack(two);
  b->AddNewTrack(one);
  EXPECT_EQ(Rows(), (QStringList{"one.mp3", "two.mp3"}));
  EXPECT_EQ(Rows(1), (QStringList{FormatSize(QFileInfo(one).size()), FormatSize(QFileInfo(two).size())}));
  const double total = QFileInfo(one).size() + QFileInfo(two).size();
  EXPECT_EQ(b->StatusPanel[0]->text(), "Total Size=" + FormatSize(total));
  // The sum is 12,380,088 bytes, or 11.81MB. A share of 0.012 to nine places fits a bar drawn in
  // whole megabytes, 12 of 1000, not in bytes.
  EXPECT_NEAR(RulerShare(), 0.012, 1e-9);

  b->LVFiles->topLevelItem(0)->setText(0, "zz first.mp3");
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows(), (QStringList{"two.mp3", "zz first.mp3"}));

  // After the new name the list is in a new order, so row 1 is now two.mp3.
  Select(1);
  b->TBMain_ButtonClick("RemoveAudio");
  EXPECT_EQ(Rows(), QStringList{"zz first.mp3"});
  Select(1);
  b->TBMain_ButtonClick("RemoveAudio");
  // An empty list clears the text; FormatSize(0) would have given 0 Bytes.
  EXPECT_EQ(b->StatusPanel[0]->text(), "");
  EXPECT_EQ(RulerShare(), 0);
}

TEST_F(CompilationTest, PickedFilesAreAddedInListOrderAndCancelAddsNothing) {
  const QString pick = folder + "/pick";
  QDir().mkpath(pick);
  burntest::MakeWav(pick, "b.wav", 1);
  burntest::MakeWav(pick, "a.wav", 1);
  WriteText(kAppSonvia, kSectionInit, kKeyOpenPath, pick);
  bool ok = true;
  int shown = 0;
  bool typesEnabled = false;
  // Runs inside TBMain_ButtonClick, in place of the modal show, and refers to the locals above.
  // Forms other than the picker are left alone.
  answers->modal = [&](QWidget* form) {
    auto* p = qobject_cast<frmOpen*>(form);
    if (!p) return;
    ++shown;
    typesEnabled = p->Combo1->isEnabled();
    // The picker reads its folder in the background; selecting all before that could miss files. A
    // failed ASSERT leaves only this lambda, not the test.
    ASSERT_TRUE(sonvia::test::WaitFor([&] { return p->File1Ready(); })) << "the picker's file list was not read";
    p->File1->selectAll();
    ok ? p->Command1_Click() : p->Command2_Click();
  };
  b->TBMain_ButtonClick("AddAudio");
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(typesEnabled);
  EXPECT_EQ(Rows(), (QStringList{"Audio Track 1 (a.wav)", "Audio Track 2 (b.wav)"}));
  ok = false;
  b->TBMain_ButtonClick("AddAudio");
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Rows().size(), 2);

  // A data CD picks MP3 files only: the type list stays as the burner filled it.
  answers->msgAnswer = os::vbYes;
  b->optCDType[1]->click();  // clears the tracks
  ASSERT_TRUE(b->bIsMP3);
  b->TBMain_ButtonClick("AddAudio");
  EXPECT_EQ(shown, 3);
  EXPECT_FALSE(typesEnabled);
}

}  // namespace
