// The burner's file picker over a folder of the test's own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QTreeView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "burning/frmOpen.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/Program.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"

namespace {

// Checks the burner's file picker on a folder holding seven empty files and one sub-folder. Load
// stores that folder as the open path, loads the form and then fills the type list and the
// pattern, in that order, because the form reads its folder as it loads. The folder tree and the
// file list are read in the background, so a test waits before it looks at rows. OK leaves the
// picker loaded but hidden, while Cancel and Escape unload it, and the folder in use passes to the
// next load through the settings.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    folder = QString::fromStdString(sonvia::test::MakeTempDir("picker"));
    // Empty files will do, since the list goes by the ending of the name. The endings mix upper
    // and lower case, and noext has none but must still appear under *.*.
    for (const char* name : {"a.wav", "b.PCM", "c.mp3", "d.txt", "e.MP3", "f.ogg", "noext"}) {
      QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(folder).mkdir(QStringLiteral("sub"));
  }
  void TearDown() override {
    // The picker stores its folder as it goes, so the settings are emptied only after it is
    // unloaded and deleted.
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia).remove(QString());
    ResetAppState();
  }

  // Loads the picker on the test folder with a type list as the burner fills it.
  frmOpen& Load(const QStringList& types, int selected, const QString& pattern) {
    WriteText(kAppSonvia, kSectionInit, kKeyOpenPath, folder);
    frmOpen& p = ui::Load<frmOpen>();
    p.Combo1->clear();
    p.Combo1->addItems(types);
    p.Combo1->setCurrentIndex(selected);
    // Set last, because changing Combo1 sets a pattern too and this one has to win.
    p.SetFile1Pattern(pattern);
    return p;
  }
  static QStringList AudioTypes() {
    QStringList l;
    for (const auto& t : frmOpen::kAudioTypes) l << QString::fromUtf8(t.text);
    return l;
  }
  // The cast is unchecked: Dir1 must have a QFileSystemModel as its direct model, with no proxy
  // between, and indexes from this model are handed straight to Dir1.
  static const QFileSystemModel& Folders(const frmOpen& p) {
    return *static_cast<const QFileSystemModel*>(p.Dir1->model());
  }
  static void GoToFolder(frmOpen& p, const QString& path) { p.Dir1->setCurrentIndex(Folders(p).index(path)); }
  static ::testing::AssertionResult WaitForFiles(frmOpen& p) {
    if (sonvia::test::WaitFor([&] { return p.File1Ready(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file list of " << p.File1Path().toStdString() << " was not read";
  }

  // The picker reports paths with links resolved, so expected paths need the same treatment.
  // canonicalFilePath gives an empty string for a path that does not exist.
  QString Canonical(const QString& path = QString()) const {
    return QFileInfo(path.isEmpty() ? folder : path).canonicalFilePath();
  }

  QString folder;
};

TEST_F(PickerTest, TypeListsShowTheirFilesWhateverTheLetterCase) {
  struct Case {
    bool dataList;
    int choose;
    QStringList shown;
  } cases[] = {
      {false, 0, {"a.wav", "b.PCM", "c.mp3", "e.MP3", "f.ogg"}},
      {false, 1, {"a.wav", "b.PCM"}},
      {false, 2, {"c.mp3", "e.MP3"}},
      {false, 4, {"f.ogg"}},
      {false, 7, {"a.wav", "b.PCM", "c.mp3", "d.txt", "e.MP3", "f.ogg", "noext"}},
      {true, 0, {"c.mp3", "e.MP3"}},
  };
  for (const Case& c : cases) {
    frmOpen& p = c.dataList ? Load({QString::fromLatin1(frmOpen::kDataCDType)}, 0, "*.mp3")
                            : Load(AudioTypes(), 0, QString::fromLatin1(frmOpen::kAudioTypes[0].pattern));
    ASSERT_TRUE(WaitForFiles(p));
    p.Combo1->setCurrentIndex(c.choose);
    EXPECT_TRUE(sonvia::test::WaitFor([&] { return p.File1Entries() == c.shown; }))
        << "type " << c.choose << " shows " << p.File1Entries().join(", ").toStdString();
    ui::Unload(&p);
  }
}

TEST_F(PickerTest, SeveralFilesPickedComeBackInListOrderAndOkKeepsThePickerLoaded) {
  frmOpen& p = Load(AudioTypes(), 0, QString::fromLatin1(frmOpen::kAudioTypes[0].pattern));
  ASSERT_TRUE(WaitForFiles(p));
  ASSERT_EQ(p.File1Path(), QFileInfo(folder).canonicalFilePath());
  EXPECT_EQ(p.Label1_3->text(), QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()));
  p.show();
  const QModelIndex root = p.File1->rootIndex();
  auto* sel = p.File1->selectionModel();
  // Ctrl-clicks in reverse order: the caller still gets the list's order.
  for (int row : {3, 0}) {
    // Select without a clear flag adds to what is selected. The list is a.wav, b.PCM, c.mp3,
    // e.MP3, f.ogg, so row 3 is e.MP3 and row 0 is a.wav, the last one clicked.
    sel->setCurrentIndex(p.File1->model()->index(row, 0, root), QItemSelectionModel::Select);
    p.File1_Click();
  }
  EXPECT_EQ(p.Text1->text(), "a.wav");
  EXPECT_EQ(p.File1Selected(), (QStringList{"a.wav", "e.MP3"}));
  p.Command1_Click();
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(ui::IsFormLoaded("frmOpen"));
}

TEST_F(PickerTest, CancelAndEscapeUnloadAndKeepTheFolderForTheNextLoad) {
  for (bool escape : {false, true}) {
    frmOpen& p = Load(AudioTypes(), 0, "*.*");
    ASSERT_TRUE(WaitForFiles(p));
    const QString sub = QDir(folder).filePath("sub");
    // Moves away from the folder Load stored; otherwise the stored path checked below would be
    // right without anything being saved.
    p.Dir1->setCurrentIndex(static_cast<const QFileSystemModel*>(p.Dir1->model())->index(sub));
    EXPECT_EQ(p.File1Path(), QFileInfo(sub).canonicalFilePath());
    if (escape) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&p, &esc);
    } else {
      p.Command2->Click();
    }
    EXPECT_FALSE(ui::IsFormLoaded("frmOpen"));
    EXPECT_EQ(ReadText(kAppSonvia, kSectionInit, kKeyOpenPath, QString()), QFileInfo(sub).canonicalFilePath());
    // The next load (without the test's own folder set) opens there.
    frmOpen& again = ui::Load<frmOpen>();
    EXPECT_EQ(again.File1Path(), QFileInfo(sub).canonicalFilePath());
    ui::Unload(&again);
  }
}

TEST_F(PickerTest, AFolderThatIsGoneOpensTheProgramFolder) {
  WriteText(kAppSonvia, kSectionInit, kKeyOpenPath, folder + "/gone");
  frmOpen& p = ui::Load<frmOpen>();
  EXPECT_EQ(p.File1Path(), QFileInfo(os::ProgramFolder()).canonicalFilePath());
  EXPECT_TRUE(p.Combo1->isEnabled());
}

TEST_F(PickerTest, OpensWithTheFolderListExpandedDownToTheFolderInUseAndShowingIt) {
  frmOpen& p = Load(AudioTypes(), 0, "*.*");
  // The folders above it are read and sorted after it was set, each moving its row down: once
  // the root's sub-folders are all listed in order, the row has moved by many rows.
  const QString top = Canonical().section(QLatin1Char('/'), 1, 1);
  const QStringList rootFolders = QDir(QStringLiteral("/")).entryList(QDir::AllDirs | QDir::NoDotAndDotDot);
  const auto rootListed = [&] {
    const QModelIndex root = Folders(p).index(QStringLiteral("/"));
    // The row the folder must end on is the number of names sorted before it. With bin, home, tmp
    // and usr under the root and tmp as top, two names come first, so its row is 2.
    const auto before = std::count_if(rootFolders.begin(), rootFolders.end(), [&](const QString& name) {
      return QString::compare(name, top, Qt::CaseInsensitive) < 0;
    });
    return Folders(p).rowCount(root) == rootFolders.size() && Folders(p).index("/" + top).row() == before;
  };
  const auto inView = [&] {
    const QModelIndex current = p.Dir1->currentIndex();
    if (Folders(p).filePath(current) != Canonical()) return false;
    // Each folder above the current one, up to the list's root, has to be open. The current one
    // itself may be closed.
    for (QModelIndex above = current.parent(); above.isValid() && above != p.Dir1->rootIndex(); above = above.parent())
      if (!p.Dir1->isExpanded(above)) return false;
    return p.Dir1->viewport()->rect().contains(p.Dir1->visualRect(current));
  };
  // The first opening, and the next use after OK, with the list scrolled away meanwhile.
  for (const char* opening : {"first", "after OK"}) {
    p.show();
    ASSERT_TRUE(sonvia::test::WaitFor(rootListed)) << "the root folder was not read";
    EXPECT_TRUE(sonvia::test::WaitFor(inView))
        << opening << " opening: the folder list shows " << Folders(p).filePath(p.Dir1->indexAt({1, 1})).toStdString()
        << " at its top, not " << Canonical().toStdString();
    // Scrolls to the top first, so that the second round cannot pass on the position left by the
    // first. OK then hides the form, and the new pattern with the next show makes the second use
    // without a new load.
    p.Dir1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    p.Command1_Click();
    p.SetFile1Pattern("*.*");
  }
}

TEST_F(PickerTest, EveryVisitShowsTheSubFolderInTheFolderListAndOnlyFilesInTheFileList) {
  frmOpen& p = Load(AudioTypes(), 7, "*.*");
  p.show();
  const QString sub = Canonical(QDir(folder).filePath("sub"));
  const QFileSystemModel& dirs = Folders(p);
  const auto subFolderShown = [&] {
    const QModelIndex here = dirs.index(Canonical());
    // A count of 1 also shows that none of the seven files got into the folder list.
    return p.Dir1->isExpanded(here) && dirs.rowCount(here) == 1 && dirs.fileName(dirs.index(0, 0, here)) == "sub";
  };
  for (int visit = 1; visit <= 3; ++visit) {
    // The first visit is the opening itself. The later ones go into sub and come back, which must
    // not lose the sub-folder or alter the file list.
    if (visit > 1) {
      GoToFolder(p, sub);
      ASSERT_TRUE(WaitForFiles(p));
      GoToFolder(p, Canonical());
    }
    ASSERT_TRUE(WaitForFiles(p));
    EXPECT_TRUE(sonvia::test::WaitFor(subFolderShown)) << "visit " << visit << ": no sub-folder under the folder";
    EXPECT_EQ(p.File1Entries(), (QStringList{"a.wav", "b.PCM", "c.mp3", "d.txt", "e.MP3", "f.ogg", "noext"}))
        << "visit " << visit;
  }
}

TEST_F(PickerTest, ANewTypeOrFolderEmptiesTheNameBoxOfTheEarlierPick) {
  const std::pair<const char*, std::function<void(frmOpen&)>> changes[] = {
      {"another type", [](frmOpen& p) { p.Combo1->setCurrentIndex(1); }},
      {"another folder", [&](frmOpen& p) { GoToFolder(p, Canonical(QDir(folder).filePath("sub"))); }},
  };
  for (const auto& [what, change] : changes) {
    frmOpen& p = Load(AudioTypes(), 0, QString::fromLatin1(frmOpen::kAudioTypes[0].pattern));
    ASSERT_TRUE(WaitForFiles(p));
    p.File1->setCurrentIndex(p.File1->model()->index(2, 0, p.File1->rootIndex()));
    p.File1_Click();
    ASSERT_EQ(p.Text1->text(), "c.mp3");
    // Nothing waits after the change: the name box, its tool tip and the selection have to be
    // empty as soon as it returns.
    change(p);
    EXPECT_EQ(p.Text1->text(), "") << what;
    EXPECT_EQ(p.Text1->toolTip(), "") << what;
    EXPECT_EQ(p.File1Selected(), QStringList{}) << what;
    ui::Unload(&p);
  }
}

// The name box only shows the last file clicked in the list, and the window keeps its size.
TEST_F(PickerTest, TheNameBoxShowsTheClickedFileAndTakesNoTypingInAWindowOfFixedSize) {
  frmOpen& p = Load(AudioTypes(), 7, "*.*");
  p.show();
  ASSERT_TRUE(WaitForFiles(p));
  const QModelIndex root = p.File1->rootIndex();
  for (int row : {2, 0}) {
    // The clicks need real cell positions, hence a shown window with its files read. Plain clicks
    // replace each other: row 2 is c.mp3, row 0 a.wav, and only the second stays selected.
    const QRect cell = p.File1->visualRect(p.File1->model()->index(row, 0, root));
    QTest::mouseClick(p.File1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  ASSERT_EQ(p.Text1->text(), "a.wav");
  EXPECT_EQ(p.Text1->toolTip(), "a.wav");
  EXPECT_TRUE(p.Text1->isReadOnly());
  p.Text1->setFocus();
  // The keys go straight to the box, so only its read-only state keeps the text. Backspace would
  // otherwise take a character off.
  QTest::keyClicks(p.Text1, "typed.wav");
  QTest::keyClick(p.Text1, Qt::Key_Backspace);
  EXPECT_EQ(p.Text1->text(), "a.wav");
  EXPECT_EQ(p.File1Selected(), QStringList{"a.wav"});
  EXPECT_TRUE(p.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(p.minimumSize(), p.maximumSize()) << "the window can be resized";
  EXPECT_EQ(p.size(), p.maximumSize());
}

TEST_F(PickerTest, SoundFilesShowASoundPictureWithTheProgramsThemeAndWithoutAny) {
  const QString savedTheme = QIcon::themeName();
  const QStringList savedPaths = QIcon::themeSearchPaths();
  // A shared_ptr runs its deleter even for a null pointer, so the theme is restored however the
  // test ends, by a failed ASSERT or the skip below too.
  const std::shared_ptr<void> restore(nullptr, [&](void*) {
    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
  });
  // The program takes its standard pictures from this theme (see its menus).
  const QString programs = QStringLiteral("oxygen");
  QIcon::setThemeSearchPaths(savedPaths + QStringList{QStringLiteral("/usr/share/icons")});
  for (const QString& theme : {QString(), programs}) {
    QIcon::setThemeName(theme);
    // The round without a theme comes first, so it has been checked before a missing theme skips
    // the rest.
    if (!theme.isEmpty() && !QIcon::hasThemeIcon(QStringLiteral("audio-x-generic")))
      GTEST_SKIP() << "the icon theme " << theme.toStdString() << " is not installed (scripts/deps.d/frame.txt)";
    frmOpen& p = Load(AudioTypes(), 0, QString::fromLatin1(frmOpen::kAudioTypes[0].pattern));
    ASSERT_TRUE(WaitForFiles(p));
    const auto soundPicture = [&](const QIcon& icon) {
      if (!theme.isEmpty()) return icon.name().startsWith(QLatin1String("audio-"));
      // Without a theme there is no icon name to go by, so one pixel that is not fully transparent
      // counts as a picture.
      const QImage image = icon.pixmap(16, 16).toImage();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qAlpha(image.pixel(x, y)) > 0) return true;
      return false;
    };
    const QModelIndex root = p.File1->rootIndex();
    for (int row = 0; row < p.File1->model()->rowCount(root); ++row) {
      const QModelIndex entry = p.File1->model()->index(row, 0, root);
      // The icon is asked for again at each try, since it may arrive after the name.
      EXPECT_TRUE(sonvia::test::WaitFor([&] { return soundPicture(entry.data(Qt::DecorationRole).value<QIcon>()); }))
          << entry.data().toString().toStdString() << " with the theme '" << theme.toStdString() << "' shows '"
          << entry.data(Qt::DecorationRole).value<QIcon>().name().toStdString() << "'";
    }
    ui::Unload(&p);
  }
}

}  // namespace
