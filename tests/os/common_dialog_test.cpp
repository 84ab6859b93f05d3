#include <gtest/gtest.h>

#include "platform/os/CommonDialog.h"

namespace {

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
