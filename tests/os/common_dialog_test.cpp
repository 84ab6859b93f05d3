#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/os/CommonDialog.h"

namespace {

// A file dialog starts beside the document, else where the last one ended, else at home;
// folders that are gone are passed over.
TEST(CommonDialog, FileDialogsStartInTheNearestFolderThatExists) {
  QTemporaryDir doc, last;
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
  os::SetCommonDialogResponder({});
}

}  // namespace
