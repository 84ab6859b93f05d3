#pragma once
// Shared parts of the burner's tests: sample files, answers for message boxes, common dialogs
// and modal shows, and a clean application state and settings store around each test.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"
#include "platform/ui/Forms.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "tests/common/TestDirs.h"

namespace burntest {

// A 16-bit WAV of `seconds` of a tone, at an unusual rate and channel count.
inline QString MakeWav(const QString& folder, const QString& name, double seconds, int rate = 8000, int channels = 1) {
  const QString path = folder + QLatin1Char('/') + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) return QString();
  const auto frames = static_cast<sf_count_t>(seconds * rate);
  std::vector<short> buf(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<short>((i * 37) % 20000 - 10000);
  sf_writef_short(f, buf.data(), frames);
  sf_close(f);
  return path;
}

// Message boxes, common dialogs and modal shows are answered and recorded.
class Answers {
 public:
  Answers() {
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages << c.prompt;
      styles.push_back(c.style);
      return msgAnswer;
    });
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      dialogs.push_back(r);
      os::CommonDialogResult res;
      res.ok = !saveAs.isEmpty();
      res.fileName = saveAs;
      return res;
    });
    ui::SetModalResponder([this](QWidget* form) {
      shown << form->objectName();
      if (modal) modal(form);
    });
  }
  ~Answers() {
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
  }

  QStringList messages;
  std::vector<int> styles;
  int msgAnswer = os::vbYes;
  std::vector<os::CommonDialogRequest> dialogs;
  QString saveAs;  // the answer of a save dialog; empty cancels
  QStringList shown;
  std::function<void(QWidget*)> modal;
};

// Ends a test with every window unloaded (the burner only unloads while the program ends),
// the settings store empty and the application state reset.
inline void UnloadEverything() {
  bExiting = true;
  ui::UnloadAllForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QSettings(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia).remove(QString());
  ResetAppState();
}

}  // namespace burntest
