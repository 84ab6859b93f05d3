/*
 * Writes small WAV and text files and drives the main window with the user's part played by the
 * test. SetUp installs responders that record each call in the fixture's lists and answer from its
 * fields, so a test sets the answers first, calls Start, runs commands and then reads what was
 * recorded. TearDown unloads the forms while those responders are still in place, and only then
 * removes them.
 */
#pragma once
// The main window on a private sound server of its own, with every message box, common dialog,
// modal show, program start and file association answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtEndian>
#include <deque>
#include <memory>
#include <vector>

#include "documents/DocumentCommands.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/OpenWith.h"
#include "platform/os/Shell.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/MainWindowTest.h"
#include "tests/common/TestDirs.h"

namespace doctest {

// A 16-bit PCM WAV file; `declaredFrames` < 0 declares what is written.
inline void WriteWav(const QString& path, int frames, int channels = 2, int rate = 44100, int declaredFrames = -1) {
  // Only the header follows declaredFrames; the samples written below follow frames. With frames
  // 100, declaredFrames 500 and 2 channels the header promises 2000 bytes and 400 follow.
  const uint32_t dataBytes = static_cast<uint32_t>((declaredFrames < 0 ? frames : declaredFrames) * channels * 2);
  QByteArray h;
  auto u32 = [&h](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&h](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
  h.append("RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // chunk's header make 36.
  u32(36 + dataBytes);
  h.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  h.append("data");
  u32(dataBytes);
  // A rising ramp that stays below 20000 and so fits a signed sample: value 540 is 19980, value
  // 541 wraps to 17.
  for (int i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>((i * 37) % 20000));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(h);
}

inline void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// The main window talks to a sound server of the suite's own.
class DocumentsFixture : public sonvia::test::MainWindowTest<DocumentsFixture> {
 protected:
  // Starts the main window against the given sound server (the suite's own by default).
  void SetUp() override {
    MainWindowTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so it has to be checked for
    // here.
    if (HasFatalFailure()) return;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).clear();
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      boxes.push_back(c);
      // Queued answers are used up in order; once they run out, the box's buttons decide.
      if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
      }
      // The low three bits of the style hold the button set, the higher ones icon and default
      // button. Yes/No and OK/Cancel boxes are declined.
      switch (c.style & 7) {
        case os::vbYesNo: return static_cast<int>(os::vbNo);
        case os::vbOKCancel: return static_cast<int>(os::vbCancel);
        default: return static_cast<int>(os::vbOK);
      }
    });
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      dialogs.push_back(r);
      os::CommonDialogResult res;
      // An empty chosenFile stands for a cancelled dialog.
      res.ok = !chosenFile.isEmpty();
      res.fileName = chosenFile;
      res.fileTitle = QFileInfo(chosenFile).fileName();
      return res;
    });
    os::SetProgramStarter([this](const QString& p, const QStringList& a, const QString&) -> int64_t {
      started.push_back(QStringList{p} + a);
      return 4242;
    });
    os::SetAssociationQuery([this](const QString&) { return association; });
    ui::SetModalResponder([this](QWidget* form) {
      modals << form->objectName();
      if (onModal) onModal(form);
    });
  }

  void TearDown() override {
    bModified = false;
    ui::UnloadAllForms();
    // Objects given to deleteLater are destroyed here, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The responders capture this fixture and must not outlive it.
    os::SetMsgBoxResponder({});
    os::SetCommonDialogResponder({});
    os::SetProgramStarter({});
    os::SetAssociationQuery({});
    ui::SetModalResponder({});
    MainWindowTest::TearDown();
  }

  frmMain* Start() {
    // Panel and OpenByDialog use this pointer, so Start comes before them.
    w = &ui::Load<frmMain>();
    return w;
  }

  QString File(const QString& name) const { return dir + u'/' + name; }
  QString Panel(int i) const { return w->StatusBar1->Panels(i)->text(); }
  QStringList Prompts() const {
    QStringList out;
    for (const auto& b : boxes) out << b.prompt;
    return out;
  }
  static QString Stored(const QString& section, const QString& key) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4"))
        .value(section + u'/' + key)
        .toString();
  }

  // Opens a file through the Open command and its dialog.
  void OpenByDialog(const QString& path) {
    chosenFile = path;
    w->Documents().mnuOpen_Click();
    // Later dialogs are cancelled again.
    chosenFile.clear();
  }

  QString dir = QString::fromStdString(sonvia::test::MakeTempDir("docs"));
  frmMain* w = nullptr;
  std::vector<os::MsgBoxCall> boxes;
  std::deque<int> answers;
  std::vector<os::CommonDialogRequest> dialogs;
  QString chosenFile;
  std::vector<QStringList> started;
  QString association;
  QStringList modals;
  std::function<void(QWidget*)> onModal;
};

}  // namespace doctest
