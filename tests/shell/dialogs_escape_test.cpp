// Escape in every dialog of the program: it leaves the dialog the way the dialog's own Cancel,
// Exit or Close button does, or the way the close box does where the dialog has none.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <functional>

#include "controls/kelbutton/kelButton.h"
#include "documents/frmSaveAs.h"
#include "editing/EffectDialog.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MultiRowTabBar.h"
#include "shell/frmMain.h"
#include "tests/common/MainWindowTest.h"

namespace {

// What a dialog's cancel control is, by object name ("" where the dialog has none), and how
// the dialog is set up before the key (a page other than the first, say).
struct EscapeCase {
  QString dialog;
  QString cancel;
  std::function<void(QWidget*)> prime;
};

const std::vector<EscapeCase>& Cases() {
  static const std::vector<EscapeCase> cases = {
      {"frmAbout", "", {}},
      {"frmSplash", "", {}},
      {"frmSetup", "Command2", {}},
      {"frmHelp", "cmdClose", {}},
      {"frmSelect", "cmdExit", {}},
      {"frmSamplNumber", "cmdExit", {}},
      {"frmMarkers", "Command1", {}},
      {"frmConvert", "cmdCancel", {}},
      {"frmFileInfo", "cmdExit", {}},
      {"frmMultiOps", "cmdExit", {}},
      {"frmAdvO", "cmdExit", {}},
      {"frmAdvI", "cmdExit", {}},
      {"frmAudioPlayer", "", {}},
      {"frmPlayer", "", {}},
      {"frmOpensWith", "cmdCancel", {}},
      {"frmFormats", "cmdCancel", {}},
      {"frmWMAInfo", "Command1", {}},
      {"frmInfo", "cmdCancel", {}},
      {"frmSaveProgress", "cmdCancel", {}},
      {"frmSaveAs", "cmdCancel(0)", {}},
      // Each page of the save-format dialog has its own Cancel: Escape takes the one shown.
      {"frmSaveAs", "cmdCancel(8)",
       [](QWidget* w) { static_cast<frmSaveAs*>(w)->SSTab1->setCurrentIndex(frmSaveAs::kMP3); }},
      {"frmRAW", "cmdCancel", {}},
      {"FrmBurn", "Exit", {}},
      {"frmOpen", "Command2", {}},
      {"frmInsertCD", "cmdCancelWait", {}},
      {"frmMedium", "cmdExit", {}},
      {"FrmInfoTool", "cmdExit", {}},
  };
  return cases;
}

// Every effect's parameter dialog leaves by its Exit button.
constexpr const char* kEffectDialogCancel = "cmdExit";

// Windows that other tests of this program register.
const QStringList kTestWindows = {QStringLiteral("FirstTestWindow"), QStringLiteral("SecondTestWindow")};

struct Outcome {
  bool loaded, visible, cancelled;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.loaded ? "loaded" : "unloaded") << ", " << (o.visible ? "shown" : "hidden")
            << (o.cancelled ? ", cancelled" : "");
}

class DialogsEscape : public sonvia::test::MainWindowTest<DialogsEscape> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    os::SetMsgBoxResponder([](const os::MsgBoxCall&) { return os::vbCancel; });
    os::SetCommonDialogResponder([](const os::CommonDialogRequest&) { return os::CommonDialogResult{}; });
    ui::SetModalResponder([](QWidget*) {});
    main = &ui::Load<frmMain>();
    main->show();
  }
  void TearDown() override {
    bExiting = true;
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
    MainWindowTest::TearDown();
  }

  // Loads the dialog afresh and shows it; nullptr when it is no dialog.
  static QDialog* Fresh(const QString& name, const std::function<void(QWidget*)>& prime) {
    if (QWidget* old = ui::LoadByName(name)) ui::Unload(old);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* d = qobject_cast<QDialog*>(ui::LoadByName(name));
    if (!d) return nullptr;
    if (prime) prime(d);
    d->show();
    QApplication::processEvents();
    bDialogCancelled = false;
    return d;
  }

  static Outcome After(const QString& name, const QWidget* d) {
    return {ui::IsFormLoaded(name), d && d->isVisible(), bDialogCancelled};
  }

  frmMain* main = nullptr;
};

// Presses the control as the user would and counts the presses that reach it.
void Press(QObject* control) {
  if (auto* a = qobject_cast<QAction*>(control)) a->trigger();
  else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->click();
  else if (auto* k = qobject_cast<kelButton*>(control)) emit k->Click();
}

void CountPresses(QObject* control, int& count) {
  const auto seen = [&count] { ++count; };
  if (auto* a = qobject_cast<QAction*>(control)) QObject::connect(a, &QAction::triggered, seen);
  else if (auto* b = qobject_cast<QAbstractButton*>(control)) QObject::connect(b, &QAbstractButton::clicked, seen);
  else if (auto* k = qobject_cast<kelButton*>(control)) QObject::connect(k, &kelButton::Click, seen);
}

void PressEscape(QWidget* w) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(w, &key);
}

TEST_F(DialogsEscape, EscapeLeavesEveryDialogAsItsCancelButtonDoes) {
  std::vector<EscapeCase> cases = Cases();
  QStringList covered;
  for (const EscapeCase& c : cases) covered << c.dialog;
  for (const QString& name : ui::FormClasses()) {
    if (covered.contains(name) || kTestWindows.contains(name)) continue;
    QPointer<QDialog> d = Fresh(name, {});
    if (!d) continue;
    if (qobject_cast<EffectDialog*>(d)) {
      cases.push_back({name, QString::fromLatin1(kEffectDialogCancel), {}});
      covered << name;
    } else {
      ADD_FAILURE() << name.toStdString() << " is a dialog this test does not know: say what its Escape does";
    }
    ui::Unload(d);
  }
  EXPECT_GT(covered.size(), 40) << "the registry should know the program's dialogs";

  for (const EscapeCase& c : cases) {
    const QString& name = c.dialog;
    const QString& cancel = c.cancel;
    SCOPED_TRACE(name.toStdString() + " " + cancel.toStdString());

    // The way out the dialog offers: its cancel control, or the close box.
    QPointer<QDialog> d = Fresh(name, c.prime);
    ASSERT_TRUE(d);
    if (cancel.isEmpty()) {
      d->close();
    } else {
      QObject* control = d->findChild<QObject*>(cancel);
      ASSERT_NE(control, nullptr) << "no control named " << cancel.toStdString();
      Press(control);
    }
    QApplication::processEvents();
    const Outcome expected = After(name, d.data());
    EXPECT_FALSE(expected.visible) << "the cancel control leaves the dialog open";

    // Escape takes the same way.
    d = Fresh(name, c.prime);
    ASSERT_TRUE(d);
    int pressed = 0;
    if (!cancel.isEmpty()) CountPresses(d->findChild<QObject*>(cancel), pressed);
    PressEscape(d);
    QApplication::processEvents();
    EXPECT_EQ(After(name, d.data()), expected);
    if (!cancel.isEmpty()) {
      EXPECT_EQ(pressed, 1) << "Escape did not press " << cancel.toStdString();
    }
  }
}

}  // namespace
