// A test that reaches a message box or a common dialog it did not answer would wait for
// ever for a user on an invisible screen. Whenever no responder is set, both are answered by
// a guard that fails the running test instead: the box gets its first button, the dialog is
// cancelled.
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

const bool installed = [] {
  os::SetMsgBoxFallback([](const os::MsgBoxCall& c) {
    ADD_FAILURE() << "unanswered message box: " << c.prompt.toStdString();
    return FirstButton(c.style);
  });
  os::SetCommonDialogFallback([](const os::CommonDialogRequest& r) {
    ADD_FAILURE() << "unanswered common dialog: " << r.title.toStdString();
    return os::CommonDialogResult{};
  });
  return true;
}();

}  // namespace
