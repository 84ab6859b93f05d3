// Every window of the program, found through the window registry (so that windows added
// later are covered without naming them here), at the desktop's default font and at one and a
// half times its size: no caption may be cut by its control, and no control may lie outside
// the visible area of the control that holds it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "tests/common/MainWindowTest.h"

namespace {

QString Plain(QString caption) {
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

// Controls the program made and named; Qt's own parts of a control are the control's business.
bool Named(const QWidget* w) {
  const QString name = w->objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Inside a scrolled area the contents are meant to be larger than what shows: a scroll
// area, or a panel with a scroll bar of its own showing.
bool Scrolled(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    for (const QScrollBar* bar : p->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
      if (bar->isVisibleTo(p)) return true;
  }
  return false;
}

QString Where(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
    path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
  return path.join(QLatin1Char('.'));
}

// What is wrong with one control, or empty.
QString CaptionProblem(QWidget* w) {
  const QFontMetrics fm(w->font());
  const auto tooNarrow = [&](const QString& text, int room) {
    const int need = fm.horizontalAdvance(Plain(text));
    return need > room ? QStringLiteral("\"%1\" needs %2 px, has %3").arg(Plain(text)).arg(need).arg(room)
                       : QString();
  };
  if (auto* k = qobject_cast<kelButton*>(w)) {
    if (k->Caption().isEmpty()) return {};
    if (k->CaptionWidthTwips() > k->width() * 15.0f || k->CaptionHeightTwips() > k->height() * 15.0f)
      return QStringLiteral("\"%1\" is larger than its button").arg(Plain(k->Caption()));
    return {};
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return {};
    const QRect room = l->contentsRect();
    if (l->wordWrap()) {
      if (l->heightForWidth(l->width()) > l->height())
        return QStringLiteral("\"%1\" wraps below its label").arg(l->text());
      return {};
    }
    QString worst;
    for (const QString& line : l->text().split(QLatin1Char('\n')))
      if (worst.isEmpty()) worst = tooNarrow(l->textFormat() == Qt::PlainText ? line : line, room.width());
    if (!worst.isEmpty()) return worst;
    if (fm.height() > room.height() + 2) return QStringLiteral("\"%1\" is taller than its label").arg(l->text());
    return {};
  }
  if (auto* b = qobject_cast<QCheckBox*>(w); b || qobject_cast<QRadioButton*>(w)) {
    auto* button = static_cast<QAbstractButton*>(w);
    if (button->text().isEmpty()) return {};
    if (button->sizeHint().width() > button->width())
      return QStringLiteral("\"%1\" needs %2 px, has %3")
          .arg(Plain(button->text()))
          .arg(button->sizeHint().width())
          .arg(button->width());
    if (fm.height() > button->height() + 2) return QStringLiteral("\"%1\" is taller than its box").arg(button->text());
    return {};
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    if (b->text().isEmpty()) return {};
    const int iconRoom = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (QString p = tooNarrow(b->text(), b->width() - 4 - iconRoom); !p.isEmpty()) return p;
    if (fm.height() > b->height()) return QStringLiteral("\"%1\" is taller than its button").arg(b->text());
    return {};
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (!g->title().isEmpty()) return tooNarrow(g->title(), g->width() - 8);
    return {};
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    // Scroll arrows would hide tabs.
    if (t->tabBar()->isVisible() && t->tabBar()->sizeHint().width() > t->width())
      return QStringLiteral("its tabs need %1 px, have %2").arg(t->tabBar()->sizeHint().width()).arg(t->width());
    return {};
  }
  return {};
}

QString PlaceProblem(QWidget* w) {
  QWidget* parent = w->parentWidget();
  if (!parent || w->isWindow() || Scrolled(w)) return {};
  // A frame's edge may overlap its holder's by a line or two.
  const QRect visible = parent->rect().adjusted(-2, -2, 2, 2);
  const QRect g = w->geometry();
  if (visible.contains(g)) return {};
  return QStringLiteral("lies at (%1,%2 %3x%4), outside its parent's %5x%6")
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height())
      .arg(visible.width())
      .arg(visible.height());
}

QStringList Problems(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || !Named(w)) continue;
    if (w->width() <= 0 || w->height() <= 0) continue;
    for (const QString& p : {CaptionProblem(w), PlaceProblem(w)})
      if (!p.isEmpty()) out << Where(w) + QStringLiteral(": ") + p;
  }
  return out;
}

// With SONVIA_WINDOW_SHOTS naming a folder, each window is also saved there as a picture,
// for a person to look at.
void Shoot(QWidget* w, const QString& name, double scale) {
  const QString folder = qEnvironmentVariable("SONVIA_WINDOW_SHOTS");
  if (folder.isEmpty()) return;
  w->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name).arg(scale));
}

class WindowsFit : public sonvia::test::MainWindowTest<WindowsFit> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Sizes follow the font here, as in the program.
    qunsetenv("SONVIA_DESIGN_SIZES");
    savedFont = QApplication::font();
    os::SetMsgBoxResponder([](const os::MsgBoxCall&) { return os::vbCancel; });
    os::SetCommonDialogResponder([](const os::CommonDialogRequest&) { return os::CommonDialogResult{}; });
    ui::SetModalResponder([](QWidget*) {});
  }
  void TearDown() override {
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setFont(savedFont);
    qputenv("SONVIA_DESIGN_SIZES", "1");
    ui::SetModalResponder({});
    os::SetCommonDialogResponder({});
    os::SetMsgBoxResponder({});
    MainWindowTest::TearDown();
  }

  QFont savedFont;
};

TEST_F(WindowsFit, EveryCaptionFitsAndEveryControlShowsAtTheDefaultFontAndLarger) {
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    frmMain& main = ui::Load<frmMain>();
    main.show();
    QApplication::processEvents();
    QStringList problems = Problems(&main);
    Shoot(&main, QStringLiteral("frmMain"), scale);
    const QStringList classes = ui::FormClasses();
    EXPECT_GT(classes.size(), 10) << "the registry should know the program's windows";
    for (const QString& name : classes) {
      QPointer<QWidget> w = ui::LoadByName(name);
      if (!w) continue;
      w->show();
      QApplication::processEvents();
      if (!w) continue;
      for (const QString& p : Problems(w)) problems << p;
      Shoot(w, name, scale);
    }
    for (const QString& p : problems) ADD_FAILURE() << "at " << scale << "x: " << p.toStdString();
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
