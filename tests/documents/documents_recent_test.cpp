#include <QAction>
#include <QLineEdit>

#include "tests/documents/documents_fixture.h"

namespace {

using doctest::DocumentsFixture;

class DocumentsRecent : public DocumentsFixture {
 protected:
  QString Wav(const QString& name, int frames = 100) {
    doctest::WriteWav(File(name), frames);
    return File(name);
  }
  // What the menu shows, in order (visible entries only).
  QStringList Shown() const {
    QStringList out;
    for (QAction* a : w->mnuFavorites)
      if (a->isVisible()) out << a->data().toString();
    return out;
  }
  QStringList StoredList() const {
    QStringList out;
    for (int i = 0; i < 4; ++i) out << Stored("Favorites", QStringLiteral("Menu%1").arg(i));
    return out;
  }
  void Restart() {
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetAppState();
    Start();
  }
};

TEST_F(DocumentsRecent, MostRecentFirstFourSlotsAndDuplicates) {
  Start();
  EXPECT_FALSE(w->mnuFavBar->isVisible());
  EXPECT_TRUE(Shown().isEmpty());
  const QString A = Wav("A.wav"), B = Wav("B.wav"), C = Wav("C.wav"), D = Wav("D.wav"), E = Wav("E.wav");
  for (const QString& p : {A, B, C, D}) OpenByDialog(p);
  EXPECT_EQ(Shown(), (QStringList{D, C, B, A}));
  EXPECT_TRUE(w->mnuFavBar->isVisible());

  // Opening C again moves it up; the menu shows three until the next start, the store four.
  OpenByDialog(C);
  EXPECT_EQ(Shown(), (QStringList{C, D, B}));
  EXPECT_EQ(StoredList(), (QStringList{C, D, B, A}));
  Restart();
  EXPECT_EQ(Shown(), (QStringList{C, D, B, A}));

  // A fifth file pushes the oldest out.
  OpenByDialog(E);
  EXPECT_EQ(Shown(), (QStringList{E, C, D, B}));
  EXPECT_EQ(Stored("Favorites", "Menu3"), B);

  // Letter case makes a different entry.
  const QString upper = Wav("E.WAV");
  OpenByDialog(upper);
  EXPECT_EQ(Shown(), (QStringList{upper, E, C, D}));
}

TEST_F(DocumentsRecent, CommandLineAndCdTracksAddNothing) {
  Start();
  const QString A = Wav("A.wav");
  OpenByDialog(A);
  w->Documents().OpenCommandline(Wav("cmd.wav"));
  EXPECT_EQ(Shown(), QStringList{A});
  // A CD track hides the whole block and stores nothing.
  w->Documents().UpdateFavorites("ADD", File("Track01.CDA"));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_FALSE(w->mnuFavBar->isVisible());
  EXPECT_EQ(StoredList(), (QStringList{A, "", "", ""}));
  w->Documents().UpdateFavorites("display", "");
  EXPECT_EQ(Shown(), QStringList{A});
  w->Documents().UpdateFavorites("sort", A);  // an unknown word does nothing
  EXPECT_EQ(Shown(), QStringList{A});
}

TEST_F(DocumentsRecent, ClickingAnEntryOpensItInPlace) {
  Start();
  const QString A = Wav("A.wav", 1234), B = Wav("B.wav");
  OpenByDialog(A);
  OpenByDialog(B);
  w->Documents().mnuNew_Click();
  w->Documents().mnuFavorites_Click(1);
  EXPECT_EQ(w->txtSource->text(), A);
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 1234);
  EXPECT_EQ(Panel(1), A);
  EXPECT_EQ(Panel(3), "1234");
  EXPECT_FALSE(Panel(2).isEmpty());
  EXPECT_TRUE(w->mnuFileInformation->isVisible());
  EXPECT_FALSE(bModified);
  EXPECT_EQ(Shown(), (QStringList{B, A})) << "the opened entry keeps its place";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DocumentsRecent, VanishedFileLeavesTheListAfterTheQuestion) {
  Start();
  const QString A = Wav("A.wav"), B = Wav("B.wav"), C = Wav("C.wav");
  for (const QString& p : {A, B, C}) OpenByDialog(p);
  QFile::remove(B);
  bModified = true;

  // No at the question: the list stays as it is.
  answers = {os::vbNo};
  w->Documents().mnuFavorites_Click(1);
  EXPECT_EQ(Prompts(), QStringList{"Do you want to abandon the loaded file without saving?"});
  EXPECT_EQ(Shown(), (QStringList{C, B, A}));

  // Yes: the missing file goes silently and the others move up.
  boxes.clear();
  answers = {os::vbYes};
  w->Documents().mnuFavorites_Click(1);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Shown(), (QStringList{C, A}));
  EXPECT_EQ(StoredList(), (QStringList{C, A, "", ""}));
  EXPECT_EQ(w->txtSource->text(), C) << "the document is not touched";

  // A file that no longer opens, and one that opens empty, go too; only the empty one says so.
  doctest::WriteText(C, "no longer a sound");
  bModified = false;
  boxes.clear();
  w->Documents().mnuFavorites_Click(0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Shown(), QStringList{A});
  doctest::WriteWav(A, 0);
  w->Documents().mnuFavorites_Click(0);
  EXPECT_EQ(Prompts(), QStringList{"An error has occurred loading your source file. You may not have the required codec."});
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_FALSE(w->mnuFavBar->isVisible());

  Restart();
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DocumentsRecent, AmpersandsInPathsAreNotAccessKeys) {
  Start();
  const QString odd = Wav("rock & roll.wav");
  OpenByDialog(odd);
  EXPECT_EQ(Shown(), QStringList{odd});
  EXPECT_EQ(w->mnuFavorites[0]->text(), File("rock && roll.wav"));
  EXPECT_EQ(Stored("Favorites", "Menu0"), odd);
}

}  // namespace
