// The burner's file picker over a folder of the test's own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTest>

#include "burning/frmOpen.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/Program.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"

namespace {

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    folder = QString::fromStdString(sonvia::test::MakeTempDir("picker"));
    for (const char* name : {"a.wav", "b.PCM", "c.mp3", "d.txt", "e.MP3", "f.ogg", "noext"}) {
      QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(folder).mkdir(QStringLiteral("sub"));
  }
  void TearDown() override {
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
    p.SetFile1Pattern(pattern);
    return p;
  }
  static QStringList AudioTypes() {
    QStringList l;
    for (const auto& t : frmOpen::kAudioTypes) l << QString::fromUtf8(t.text);
    return l;
  }
  static ::testing::AssertionResult WaitForFiles(frmOpen& p) {
    if (sonvia::test::WaitFor([&] { return p.File1Ready(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file list of " << p.File1Path().toStdString() << " was not read";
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

}  // namespace
