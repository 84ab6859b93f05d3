#pragma once
// The main window with a real document for the editing commands' tests, with message boxes,
// common dialogs and modal shows answered by the test.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/OpenWith.h"
#include "platform/os/Shell.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/MainWindowTest.h"
#include "tests/common/TestDirs.h"

namespace editcmds {

// A 16-bit stereo WAV whose samples all differ from their neighbours: sample i of the left
// channel is (i * mul + add) folded into the 16-bit range, the right channel its negative.
inline std::string MakeWav(int64_t frames, int mul = 37, int add = 5, int rate = 8000, const std::string& name = "doc.wav") {
  const std::string path = sonvia::test::MakeTempDir("editcmds") + "/" + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> buf(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    const short v = static_cast<short>(((i * mul + add) % 60000) - 30000);
    buf[2 * i] = v;
    buf[2 * i + 1] = static_cast<short>(-v);
  }
  sf_writef_short(f, buf.data(), frames);
  sf_close(f);
  return path;
}

// Both channels of a document, one after the other.
struct Audio {
  std::vector<float> left, right;
  bool operator==(const Audio&) const = default;
  int64_t size() const { return static_cast<int64_t>(left.size()); }
  Audio Slice(int64_t from, int64_t to) const {
    Audio a;
    a.left.assign(left.begin() + from, left.begin() + to);
    a.right.assign(right.begin() + from, right.begin() + to);
    return a;
  }
  Audio operator+(const Audio& o) const {
    Audio a = *this;
    a.left.insert(a.left.end(), o.left.begin(), o.left.end());
    a.right.insert(a.right.end(), o.right.begin(), o.right.end());
    return a;
  }
};

// The main window talks to a sound server of the suite's own.
class EditCmdsTest : public sonvia::test::MainWindowTest<EditCmdsTest> {
 public:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    os::SetProgramStarter([](const QString&, const QStringList&, const QString&) -> int64_t { return 4242; });
    os::SetAssociationQuery([](const QString&) { return QString(); });
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages.push_back(c.prompt);
      return msgAnswer;
    });
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      dialogRequests.push_back(r);
      os::CommonDialogResult res;
      res.ok = !dialogAnswer.isEmpty();
      res.fileName = dialogAnswer;
      return res;
    });
    ui::SetModalResponder([this](QWidget* form) {
      modalShown.push_back(form->objectName());
      if (modal) modal(form);
    });
    w = &ui::Load<frmMain>();
    // Sample-exact checks: no crossfades at the joins, whatever the settings say.
    w->AudioEditor1->Effects()->SetSmoothEnabled(false);
    w->show();
    QApplication::processEvents();
  }

  void TearDown() override {
    bModified = false;
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
    os::SetProgramStarter({});
    os::SetAssociationQuery({});
    MainWindowTest::TearDown();
  }

  // Opens a document of `frames` frames as the document's own file.
  void Open(int64_t frames, int rate = 8000) {
    const std::string path = MakeWav(frames, 37, 5, rate);
    ASSERT_EQ(w->AudioEditor1->OpenFile(QString::fromStdString(path)), 0);
    bDocumentLoaded = true;
    bModified = false;
    w->txtSource->setText(QString::fromStdString(path));
    QApplication::processEvents();
  }

  Audio Read() const {
    const audio::Editor& e = w->AudioEditor1->Engine();
    const int64_t n = e.TotalSamples();
    Audio a;
    a.left.resize(n);
    a.right.resize(n);
    float* dst[2] = {a.left.data(), a.right.data()};
    if (n > 0) e.Read(0, n, dst);
    return a;
  }

  ui::IEditorData* Data() const { return w->AudioEditor1->Data(); }

  void Select(int32_t start, int32_t end) {
    Data()->SetSelected(true);
    Data()->SetSelectionStart(start);
    Data()->SetSelectionEnd(end);
  }

  QString Panel(int i) const { return w->StatusBar1->Panels(i)->text(); }

  frmMain* w = nullptr;
  std::vector<QString> messages;
  int msgAnswer = os::vbOK;
  std::vector<os::CommonDialogRequest> dialogRequests;
  QString dialogAnswer;  // empty: the user cancels
  std::vector<QString> modalShown;
  std::function<void(QWidget*)> modal;
};

}  // namespace editcmds
