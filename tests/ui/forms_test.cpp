/*
 * Checks how form windows are loaded, unloaded, shown modally and left with Escape, using three
 * small window classes. Their handlers append to g_events, and frmAlpha's also answer with the two
 * cancel flags, so a test can read the order of the calls and refuse an unload at either stage.
 * This state is shared by all the tests, so the fixture resets it around each one and unloads
 * whatever windows are left.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/Forms.h"

namespace {

std::vector<std::string> g_events;
bool g_cancelQuery = false;
bool g_cancelUnload = false;

class frmAlpha : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  void Form_Load() override { g_events.push_back("alpha load"); }
  void Form_QueryUnload(bool& cancel, int mode) override {
    g_events.push_back("alpha query " + std::to_string(mode));
    cancel = g_cancelQuery;
  }
  void Form_Unload(bool& cancel) override {
    g_events.push_back("alpha unload");
    cancel = g_cancelUnload;
  }
};

// Built on QWidget rather than QDialog, so it stands for the window that does not react to Escape.
// It logs no query, only its load and unload.
class frmBeta : public ui::FormWindow<QWidget> {
  Q_OBJECT
 public:
  void Form_Load() override { g_events.push_back("beta load"); }
  void Form_Unload(bool&) override { g_events.push_back("beta unload"); }
};

// A dialog with its own way out, which Escape should take.
class frmGamma : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  // Form_Load and the unload handlers are not overridden here, so loading or unloading this window
  // leaves no trace in g_events; only clicks on the two buttons do.
  frmGamma() {
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    connect(ok, &QPushButton::clicked, this, [] { g_events.push_back("gamma ok"); });
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
      g_events.push_back("gamma cancel");
      // The window unloads itself from within its own button's signal, so nothing after this call
      // may use the window's members.
      ui::Unload(this);
    });
  }
  QWidget* CancelButton() override { return cmdCancel; }
  QPushButton* cmdCancel;
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_cancelQuery = g_cancelUnload = false;
  }
  void TearDown() override {
    // The flags go back to false before the windows are unloaded, so that frmAlpha's handlers no
    // longer answer with a cancel left over from the test.
    g_cancelQuery = g_cancelUnload = false;
    ui::UnloadAllForms();
    ui::SetModalResponder({});
    QApplication::processEvents();
  }
};

TEST_F(FormsTest, OneInstancePerWindowLoadedOnFirstUse) {
  EXPECT_FALSE(ui::IsFormLoaded("frmAlpha"));
  frmAlpha& a = ui::Load<frmAlpha>();
  frmAlpha& again = ui::Load<frmAlpha>();
  EXPECT_EQ(&a, &again);
  EXPECT_TRUE(ui::IsFormLoaded("frmAlpha"));
  // A single entry shows that the second Load handed out the existing window without running
  // Form_Load again.
  EXPECT_EQ(g_events, (std::vector<std::string>{"alpha load"}));
}

TEST_F(FormsTest, UnloadRunsBothHandlersAndEitherMayCancel) {
  frmAlpha& a = ui::Load<frmAlpha>();
  g_cancelQuery = true;
  EXPECT_FALSE(ui::Unload(&a));
  EXPECT_TRUE(ui::IsFormLoaded("frmAlpha"));
  g_cancelQuery = false;
  g_cancelUnload = true;
  EXPECT_FALSE(ui::Unload(&a));
  EXPECT_TRUE(ui::IsFormLoaded("frmAlpha"));
  g_cancelUnload = false;
  EXPECT_TRUE(ui::Unload(&a));
  EXPECT_FALSE(ui::IsFormLoaded("frmAlpha"));
  // A new load after an unload is a new window that loads again.
  ui::Load<frmAlpha>();
  // The first load and the one just above make two; the refused unloads in between must not add
  // another.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "alpha load"), 2);
}

TEST_F(FormsTest, CloseBoxGoesThroughTheUnloadProtocol) {
  frmAlpha& a = ui::Load<frmAlpha>();
  a.show();
  g_cancelQuery = true;
  a.close();
  EXPECT_TRUE(ui::IsFormLoaded("frmAlpha"));
  EXPECT_TRUE(a.isVisible());
  g_cancelQuery = false;
  a.close();
  EXPECT_FALSE(ui::IsFormLoaded("frmAlpha"));
  // Entry 0 is "alpha load", so entry 1 is the query of the first, refused close.
  EXPECT_EQ(g_events[1], "alpha query 0");  // vbFormControlMenu
}

TEST_F(FormsTest, UnloadAllFormsSparesTheOneNamed) {
  ui::Load<frmAlpha>();
  ui::Load<frmBeta>();
  ui::UnloadAllForms("frmAlpha");
  EXPECT_TRUE(ui::IsFormLoaded("frmAlpha"));
  EXPECT_FALSE(ui::IsFormLoaded("frmBeta"));
  ui::UnloadAllForms();
  EXPECT_TRUE(ui::LoadedForms().isEmpty());
}

TEST_F(FormsTest, AWindowDeletedByItsOwnerLeavesTheRegistry) {
  auto* owner = new QWidget;
  frmBeta& b = ui::Load<frmBeta>();
  // With a parent set, Qt deletes the window together with its owner. The reference b dangles
  // after that, so the check asks by name.
  b.setParent(owner);
  delete owner;
  EXPECT_FALSE(ui::IsFormLoaded("frmBeta"));
}

TEST_F(FormsTest, ModalShowReturnsWhenTheWindowUnloadsItself) {
  // With a real modal loop: the window unloads itself from a timer.
  frmAlpha& a = ui::Load<frmAlpha>();
  // ShowModal blocks, so the timer has to be set before it and fires inside its loop. Afterwards
  // the window is gone and is looked up by name only.
  QTimer::singleShot(20, &a, [&a] { ui::Unload(&a); });
  ui::ShowModal(&a);
  EXPECT_FALSE(ui::IsFormLoaded("frmAlpha"));

  // With a test responder: it gets the window, shown, and drives it.
  QWidget* seen = nullptr;
  // The responder refers to the local `seen`, so it must not outlive this test; TearDown puts an
  // empty one in its place.
  ui::SetModalResponder([&](QWidget* w) {
    seen = w;
    EXPECT_TRUE(w->isVisible());
  });
  frmBeta& b = ui::Load<frmBeta>();
  ui::ShowModal(&b);
  EXPECT_EQ(seen, &b);
  // The responder did not unload the window, so b is still valid here, and ShowModal has hidden it
  // on return.
  EXPECT_FALSE(b.isVisible());
}

// Escape leaves a dialog the way its Cancel button does, or through the close box when it has
// none (or the button is hidden); a window that is no dialog keeps the key.
TEST_F(FormsTest, EscapeCancelsADialog) {
  const auto escape = [](QWidget* w) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack and the effect can be checked right away.
    QApplication::sendEvent(w, &key);
  };
  frmGamma& g = ui::Load<frmGamma>();
  g.show();
  escape(&g);
  EXPECT_EQ(g_events, (std::vector<std::string>{"gamma cancel"}));
  EXPECT_FALSE(ui::IsFormLoaded("frmGamma"));

  g_events.clear();
  frmGamma& hidden = ui::Load<frmGamma>();
  hidden.cmdCancel->hide();
  hidden.show();
  escape(&hidden);
  // An empty list means the hidden button was not clicked, as a click would have logged "gamma
  // cancel"; the window is unloaded all the same.
  EXPECT_EQ(g_events, std::vector<std::string>{});
  EXPECT_FALSE(ui::IsFormLoaded("frmGamma"));

  g_events.clear();
  frmAlpha& a = ui::Load<frmAlpha>();
  a.show();
  escape(&a);
  EXPECT_EQ(g_events, (std::vector<std::string>{"alpha load", "alpha query 0", "alpha unload"}));
  EXPECT_FALSE(ui::IsFormLoaded("frmAlpha"));

  frmBeta& b = ui::Load<frmBeta>();
  b.show();
  escape(&b);
  EXPECT_TRUE(ui::IsFormLoaded("frmBeta"));
}

// Every window class that the program loads anywhere is known by name, loaded or not.
TEST_F(FormsTest, WindowClassesAreKnownBeforeTheirFirstLoad) {
  const QStringList classes = ui::FormClasses();
  for (const char* name : {"frmAlpha", "frmBeta", "frmGamma"}) EXPECT_TRUE(classes.contains(name)) << name;
  EXPECT_FALSE(ui::IsFormLoaded("frmBeta"));
  QWidget* b = ui::LoadByName(QStringLiteral("frmBeta"));
  EXPECT_EQ(b, ui::Loaded<frmBeta>());
  EXPECT_EQ(ui::LoadByName(QStringLiteral("frmNone")), nullptr);
}

}  // namespace

#include "forms_test.moc"
