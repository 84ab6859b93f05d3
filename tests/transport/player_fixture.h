/*
 * Runs frmPlayer with its outside contacts redirected: PULSE_SERVER, the settings store and both
 * dialog responders. SetUp puts these in place before a test calls Open, and the responders record
 * what the window asks in prompts and requests. TearDown unloads the window first, while the
 * redirection still holds, and only then empties the store and restores the environment.
 */
#pragma once
// The player window on a sound server of its own (null devices shared by the suite), with a
// settings store emptied before and after each test, message boxes and common dialogs
// answered by the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Settings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"
#include "tests/devices/Support.h"
#include "transport/frmPlayer.h"

class PlayerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { daemon = std::make_unique<devtest::PrivateDaemon>("test-devices.pa"); }
  static void TearDownTestSuite() { daemon.reset(); }

  void SetUp() override {
    REQUIRE_SOUND(!daemon->address().empty(), "the private sound server did not start");
    // Copied into a string because setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was unset, so TearDown removes it again.
    if (const char* old = getenv("PULSE_SERVER")) oldServer = std::string(old);
    setenv("PULSE_SERVER", daemon->address().c_str(), 1);
    ClearStore();
    ResetAppState();
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      prompts << c.prompt;
      return int(os::vbOK);
    });
    // dialogAnswer is read when the dialog is requested, so a test fills it in before the command
    // that opens the dialog.
    os::SetCommonDialogResponder([this](const os::CommonDialogRequest& r) {
      requests.push_back(r);
      return dialogAnswer;
    });
  }

  void TearDown() override {
    if (w) ui::Unload(w);
    w = nullptr;
    // Carries out pending deleteLater calls now instead of leaving them to a later event loop,
    // before the responders and settings are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    os::SetMsgBoxResponder({});
    os::SetCommonDialogResponder({});
    ClearStore();
    ResetAppState();
    if (oldServer) setenv("PULSE_SERVER", oldServer->c_str(), 1);
    else unsetenv("PULSE_SERVER");
  }

  static void ClearStore() {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KelAudioTools"));
    store.clear();
    store.sync();
  }
  static void Store(const char* key, const QString& value) {
    os::WriteSetting(QStringLiteral("KelAudioTools"), QStringLiteral("Init"), QString::fromLatin1(key), value);
  }
  static QString Stored(const char* key) {
    // The default tells a key that was never written from one stored as an empty string.
    return os::ReadSetting(QStringLiteral("KelAudioTools"), QStringLiteral("Init"), QString::fromLatin1(key),
                           QStringLiteral("<none>"));
  }

  frmPlayer& Open() {
    w = &ui::Load<frmPlayer>();
    return *w;
  }
  void Close() {
    ui::Unload(w);
    // TearDown unloads a non-null w, so clearing it here prevents a second unload.
    w = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A widget's size and place in designed twips (to the pixel), the font's scale taken out.
  double Tw(int pixels) const { return ui::Twips(pixels) / w->Scale(); }
  // Needs an open window, since Tw divides by w->Scale().
  double WidthTw(const QWidget* x) const { return Tw(x->width()); }
  double HeightTw(const QWidget* x) const { return Tw(x->height()); }
  double LeftTw(const QWidget* x) const { return Tw(x->x()); }
  double TopTw(const QWidget* x) const { return Tw(x->y()); }

  static inline std::unique_ptr<devtest::PrivateDaemon> daemon;
  std::optional<std::string> oldServer;
  frmPlayer* w = nullptr;
  QStringList prompts;
  std::vector<os::CommonDialogRequest> requests;
  os::CommonDialogResult dialogAnswer;
};

// Twips compared to the pixel they round to.
#define EXPECT_TWIPS(actual, twips) EXPECT_NEAR((actual), (twips), ui::kTwipsPerPixel) << #actual
