// A test that reaches a message box or a common dialog it did not answer would wait for
// ever for a user on an invisible screen. Before every test, both are answered by a guard
// that fails the test instead: the box gets its first button, the dialog is cancelled.
#include <gtest/gtest.h>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"

namespace {

int FirstButton(int style) {
  switch (style & 7) {
    case os::vbOKCancel: return os::vbOK;
    case os::vbAbortRetryIgnore: return os::vbAbort;
    case os::vbYesNoCancel:
    case os::vbYesNo: return os::vbYes;
    case os::vbRetryCancel: return os::vbRetry;
    default: return os::vbOK;
  }
}

class DialogGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    os::SetMsgBoxResponder([](const os::MsgBoxCall& c) {
      ADD_FAILURE() << "unanswered message box: " << c.prompt.toStdString();
      return FirstButton(c.style);
    });
    os::SetCommonDialogResponder([](const os::CommonDialogRequest& r) {
      ADD_FAILURE() << "unanswered common dialog: " << r.title.toStdString();
      return os::CommonDialogResult{};
    });
  }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DialogGuard);
  return true;
}();

}  // namespace
