/*
 * Checks the code around common dialogs: choosing a start folder, fitting the columns of a file
 * dialog, converting filter strings, and answering requests from code. The column test shows a
 * real Qt dialog, while the others call the functions directly and open no window. The application
 * font and the dialog responder belong to the whole process, so the tests that replace them set
 * them back at their end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include "platform/os/CommonDialog.h"
#include "tests/common/Wait.h"

namespace {

// A file dialog starts beside the document, else where the last one ended, else at home;
// folders that are gone are passed over.
TEST(CommonDialog, FileDialogsStartInTheNearestFolderThatExists) {
  QTemporaryDir doc, last;
  // Never created, though its parent exists. The last row expects the home folder, so the search
  // does not climb from a missing folder to its parent.
  const QString gone = doc.path() + QStringLiteral("/gone");
  struct Case {
    const char* name;
    QString initDir, fileName, lastFolder, expected;
  };
  const Case cases[] = {
      {"document's folder", doc.path(), {}, last.path(), doc.path()},
      {"proposed name's folder", {}, doc.path() + "/take.wav", last.path(), doc.path()},
      {"last folder used", {}, "take.wav", last.path(), last.path()},
      {"document's folder is gone", gone, {}, last.path(), last.path()},
      {"nothing known", {}, {}, {}, QDir::homePath()},
      {"last folder is gone", gone, gone + "/x.wav", gone, QDir::homePath()},
  };
  for (const Case& c : cases) {
    os::CommonDialogRequest rq;
    rq.initDir = c.initDir;
    rq.fileName = c.fileName;
    EXPECT_EQ(os::FileDialogStartFolder(rq, c.lastFolder), c.expected) << c.name;
  }
}

// The detail view of the file dialog shows sizes, types and dates whole, at the desktop's
// font and at one and a half times its size.
TEST(CommonDialog, FileDialogColumnsHoldWhatTheyShow) {
  QTemporaryDir dir;
  for (const auto& [name, bytes] : {std::pair{"take.wav", 49'900}, {"a long name of a recording.mp3", 3'500'000}}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sets the length without writing data, which is enough for the size column.
    f.resize(bytes);
  }
  const QFont saved = QApplication::font();
  for (const double scale : {1.0, 1.5}) {
    QFont font = saved;
    font.setPointSizeF(saved.pointSizeF() * scale);
    QApplication::setFont(font);
    QFileDialog dialog;
    // A native dialog would not have the tree view and model that are looked up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(dir.path());
    // Called before the dialog is shown and before the rows are known to be there, so the fit has
    // to hold for files listed later.
    os::FitFileDialogColumns(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(view && model);
    // The model reads the folder in the background. Measured before both rows are in, the columns
    // would pass without holding anything.
    ASSERT_TRUE(sonvia::test::WaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }));
    QApplication::processEvents();
    // Starts at 1 because column 0 holds the name, which may be cut.
    for (int column = 1; column < view->header()->count(); ++column) {
      // QTreeView makes sizeHintForColumn protected. It is public in the base class, and the
      // virtual call still reaches the tree view's version.
      EXPECT_GE(view->header()->sectionSize(column), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column))
          << "column " << column << " at " << scale << "x: \""
          << model->index(0, column, view->rootIndex()).data().toString().toStdString() << "\" is cut";
    }
  }
  QApplication::setFont(saved);
}

// The text is read in pairs of description and pattern. Semicolons become spaces, and a
// description that already ends with its pattern does not get it twice.
TEST(CommonDialog, FilterListsBecomeQtFilters) {
  EXPECT_EQ(os::FilterList("Bitmap (*.bmp)|*.bmp|"), QStringList{"Bitmap (*.bmp)"});
  EXPECT_EQ(os::FilterList("Wave|*.wav|Any audio|*.wav;*.mp3|"), (QStringList{"Wave (*.wav)", "Any audio (*.wav *.mp3)"}));
  EXPECT_TRUE(os::FilterList("").isEmpty());
}

TEST(CommonDialog, ATestAnswersAndTheFolderLosesItsTrailingSlash) {
  std::vector<os::CommonDialogRequest> seen;
  os::SetCommonDialogResponder([&](const os::CommonDialogRequest& rq) {
    seen.push_back(rq);
    os::CommonDialogResult r;
    // Folder requests are confirmed and all others cancelled, which is why the save request below
    // comes back not ok.
    r.ok = rq.kind == os::DialogKind::Folder;
    r.fileName = "/tmp/some folder/";
    return r;
  });
  EXPECT_EQ(os::BrowseForFolder(nullptr, "Pick"), "/tmp/some folder");
  os::CommonDialogRequest save;
  save.kind = os::DialogKind::Save;
  EXPECT_FALSE(os::ShowCommonDialog(save).ok);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Pick");
  // The responder holds a reference to seen, so it has to be removed before that vector goes out
  // of scope.
  os::SetCommonDialogResponder({});
}

}  // namespace
