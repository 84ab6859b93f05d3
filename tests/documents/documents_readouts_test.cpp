// The length read-outs and the Select All label follow the document whichever way its sound
// came in, also into an empty document, where the selection itself does not change.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include "editing/EditCommands.h"
#include "tests/documents/documents_fixture.h"

namespace {

using doctest::DocumentsFixture;

class DocumentsReadouts : public DocumentsFixture {
 protected:
  // Total samples, end of view and the Select All label as the window shows them.
  void ExpectShown(int64_t total, const char* road) {
    EXPECT_EQ(Panel(3), QString::number(total)) << road;
    EXPECT_EQ(Panel(5), QString::number(total)) << road;
    EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select All")) << road;
    EXPECT_EQ(w->lblSelectAll->isEnabled(), total > 0) << road;
  }
};

TEST_F(DocumentsReadouts, OpeningIntoAnEmptyDocumentShowsTheLengthAndEnablesSelectAll) {
  if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()) GTEST_SKIP() << "the sox program is not installed";
  // 8 kHz mono made by another program, and an MP3 of it.
  const QString wav = File("sox.wav"), mp3 = File("sox.mp3");
  ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "1.5",
                                                       "sine", "440"}),
            0);
  Start();
  ui::AudioEditor2* ed = w->AudioEditor1;
  ASSERT_EQ(ed->OpenFile(wav), 0);
  ed->OutputFormat()->SetMp3(8000, 32, 1);
  ASSERT_EQ(ed->SaveFile(mp3, false, audio::kTypeMp3), 0);
  OpenByDialog(wav);  // puts it on the recent list
  ASSERT_EQ(ed->Data()->TotalSamples(), 12000);

  struct Road {
    const char* name;
    std::function<void()> open;
    QString path;
  };
  const Road roads[] = {
      {"command line, WAV", [&] { w->Documents().OpenCommandline(wav); }, wav},
      {"command line, MP3", [&] { w->Documents().OpenCommandline(mp3); }, mp3},
      {"File > Open", [&] { OpenByDialog(wav); }, wav},
      {"recent file", [&] { w->Documents().mnuFavorites_Click(0); }, wav},
  };
  for (const Road& r : roads) {
    w->Documents().mnuNew_Click();
    ExpectShown(0, r.name);
    r.open();
    ASSERT_EQ(w->txtSource->text(), r.path) << r.name;
    const int64_t total = ed->Data()->TotalSamples();
    ASSERT_GT(total, 0) << r.name;
    ExpectShown(total, r.name);
    // Select All works from the label, and the read-outs follow.
    w->Editing().lblSelectAll_Click();
    EXPECT_EQ(Panel(7), QString::number(total)) << r.name;
    EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select None")) << r.name;
    w->Editing().lblSelectAll_Click();
  }
  // Closing takes the sound away again.
  w->Documents().mnuClose_Click();
  ExpectShown(0, "closed");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
