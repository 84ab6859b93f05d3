#pragma once
// The main window with a document opened from a short stereo test file, and every message
// box, common dialog and modal window answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "documents/frmSaveAs.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/TestDirs.h"
#include "tests/documents/savecmds_util.h"

class SaveCmdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    dir = QString::fromStdString(sonvia::test::MakeTempDir("save"));
    w = &ui::Load<frmMain>();
    w->show();
    QApplication::processEvents();
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages.push_back(c.prompt);
      owners.push_back(c.owner ? Owner{c.owner->objectName(), c.owner->isVisible(), c.owner->windowIcon().cacheKey()}
                               : Owner{});
      if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
      }
      return (c.style & 7) == os::vbYesNo ? static_cast<int>(os::vbYes) : static_cast<int>(os::vbOK);
    });
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      requests.push_back(r);
      os::CommonDialogResult res;
      if (chosen.isEmpty()) return res;
      res.ok = true;
      res.fileName = chosen;
      res.fileTitle = QFileInfo(chosen).fileName();
      res.filterIndex = r.filterIndex;
      return res;
    });
    ui::SetModalResponder([this](QWidget* f) {
      shown.push_back(f->objectName());
      if (onModal) onModal(f);
    });
  }

  void TearDown() override {
    // The window closes without its exit question: the tests leave documents modified.
    bModified = false;
    ui::UnloadAllForms();
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetAppState();
  }

  // Opens `seconds` of the test signal as the document, as the Open command leaves it.
  void OpenSource(int rate = 44100, double seconds = 1.0, const QString& name = QStringLiteral("source.wav")) {
    source = dir + QLatin1Char('/') + name;
    ASSERT_TRUE(savecmds_test::WriteWav(source.toStdString(), audiocheck::MakeSignal(rate, 2, seconds)));
    ASSERT_EQ(w->AudioEditor1->OpenFile(source), ui::kEditorOk);
    w->txtSource->setText(source);
    bDocumentLoaded = true;
    bModified = false;
  }

  QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }

  // Answers frmSaveAs by pressing Save on its current page (after `configure`).
  void AnswerSaveAs(std::function<void(frmSaveAs&)> configure = {}) {
    onModal = [configure](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      if (!s) return;
      if (configure) configure(*s);
      s->cmdSave_Click(s->SSTab1->currentIndex());
    };
  }

  frmMain* w = nullptr;
  QString dir, source;
  QString chosen;                           // the common dialog's answer ("" = Cancel)
  std::deque<int> answers;                  // message-box answers, then Yes/OK
  std::vector<QString> messages;            // every message box's text
  struct Owner {
    QString name;
    bool shown = false;
    qint64 icon = 0;
  };
  std::vector<Owner> owners;                // the window each box belongs to, as it was then
  std::vector<os::CommonDialogRequest> requests;
  std::vector<QString> shown;               // modal windows, by object name
  std::function<void(QWidget*)> onModal;    // drives each modal window
};
