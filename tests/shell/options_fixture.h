/*
 * Starts each test from a clean application state and clears it again afterwards. Tests seed the
 * store or the editor first and call Open later, because loading the dialog reads both. The
 * responders answer in place of a user and record what was asked, in messages and requests.
 */
#pragma once
// The main window with an empty settings store, the options dialog loaded over it, and
// answers for message boxes and common dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStringList>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "shell/frmSetup.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    ClearStore();
    main = &ui::Load<frmMain>();
    ed = main->AudioEditor1;
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages << c.prompt;
      return int(os::vbOK);
    });
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      requests.push_back(r);
      return dialogAnswer;
    });
  }
  void TearDown() override {
    // Apply, Cancel and the close box unload the dialog themselves, so dlg may be stale; the
    // loaded form is looked up instead.
    if (auto* d = ui::Loaded<frmSetup>()) ui::Unload(d);
    ui::Unload(main);
    // Carries out pending deleteLater calls now, as no event loop runs between tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    os::SetMsgBoxResponder({});
    os::SetCommonDialogResponder({});
    ClearStore();
    ResetAppState();
  }

  static void ClearStore() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia);
    s.clear();
    s.sync();
  }
  // Every key of the application as "Section/Key".
  static QStringList StoredKeys() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia);
    return s.allKeys();
  }
  static QString Stored(const QString& section, const QString& key) {
    // The marker tells an absent key from one stored with empty text.
    return ReadSetting(kAppSonvia, section, key, QStringLiteral("<missing>"));
  }
  static void Store(const QString& section, const QString& key, const QString& value) {
    // A failed assertion returns from this helper, not from the calling test.
    ASSERT_TRUE(WriteSetting(kAppSonvia, section, key, value));
  }

  frmSetup& Open() {
    dlg = &ui::Load<frmSetup>();
    return *dlg;
  }

  frmMain* main = nullptr;
  ui::AudioEditor2* ed = nullptr;
  frmSetup* dlg = nullptr;
  QStringList messages;
  std::vector<os::CommonDialogRequest> requests;
  os::CommonDialogResult dialogAnswer;  // cancelled unless a test says otherwise
};
