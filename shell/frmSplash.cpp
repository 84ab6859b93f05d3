/*
 * Builds the start-up splash window, fills in its version text and paints its background. The
 * constructor lays out the text labels, a click area over them and a one-shot timer; Form_Load
 * centres the window, writes the version number and starts the timer. A character key, a click and
 * the timeout all end in ui::Unload, and Form_QueryUnload stops the timer and hides the window.
 * Positions are given in twips and turned into pixels by the ui helpers.
 */
#include "shell/frmSplash.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "SonviaVersion.h"
#include "platform/ui/Twips.h"

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // Qt sends the release to the label that got the press, even when the pointer has left it.
  // Checking the position lets the user drag off the label to call the click off.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, double points, bool bold, Qt::Alignment align) {
  auto* l = new QLabel(text, parent);
  l->setFont(ui::FontPt(QStringLiteral("Arial"), points, bold));
  l->setAlignment(align);
  l->setAttribute(Qt::WA_TranslucentBackground);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));  // &H00800000& in blue-green-red order
  l->setPalette(p);
  return l;
}

// An auto-sized label placed with its left or right edge at the given twips.
void PlaceAutoSize(QLabel* l, double left, double top) {
  l->adjustSize();
  l->move(ui::Px(left), ui::Px(top));
}

void PlaceAutoSizeRight(QLabel* l, double right, double top) {
  // The left edge is worked out from the width, so the label must first take the size of its
  // current text.
  l->adjustSize();
  l->move(ui::Px(right) - l->width(), ui::Px(top));
}

}  // namespace

frmSplash::frmSplash() {
  setObjectName(QStringLiteral("frmSplash"));
  // No caption, no control box, not in the task bar.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  ui::ResizeTwips(this, 7380, 4245);
  setFixedSize(size());

  Timer1 = new QTimer(this);
  Timer1->setInterval(5000);
  Timer1->setSingleShot(true);

  lblCompanyProduct = MakeLabel(this, QStringLiteral("Sonvia Audio Works \u2013 Sonvia 4"), 15.75, true,
                                Qt::AlignLeft | Qt::AlignVCenter);
  PlaceAutoSize(lblCompanyProduct, 480, 600);
  lblPlatform = MakeLabel(this, QStringLiteral("Linux"), 15.75, true, Qt::AlignRight | Qt::AlignVCenter);
  PlaceAutoSizeRight(lblPlatform, 6900, 1800);
  lblVersion = MakeLabel(this, QStringLiteral("Version"), 12, true, Qt::AlignRight | Qt::AlignVCenter);
  // Only a first placement: Form_Load writes the full version text and places the label again at
  // the same spot.
  PlaceAutoSizeRight(lblVersion, 6900, 2280);
  lblWarning = MakeLabel(this,
                         QStringLiteral("This program is free software under the GNU General Public License, "
                                        "version 2 or later, and comes with no warranty."),
                         8.25, false, Qt::AlignLeft | Qt::AlignVCenter);
  lblWarning->setWordWrap(true);
  // Wrapped text has no single natural width, so this label gets a fixed box instead of being
  // auto-sized.
  ui::MoveTwips(lblWarning, 480, 3120, 6420, 420);
  lblCompany = MakeLabel(this, QStringLiteral("Sonvia Audio Works. Some rights reserved."), 8.25, false,
                         Qt::AlignLeft | Qt::AlignVCenter);
  PlaceAutoSize(lblCompany, 480, 3600);
  lblYears = MakeLabel(this, QStringLiteral("\u00A9 2026"), 8.25, false, Qt::AlignLeft | Qt::AlignVCenter);
  PlaceAutoSize(lblYears, 480, 3840);

  // The click area: the whole window but a 105-twip margin, above every other label.
  Label1 = new ClickLabel(this);
  Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Label1->setLineWidth(1);
  Label1->setAttribute(Qt::WA_TranslucentBackground);
  ui::MoveTwips(Label1, 105, 105, 7170, 4020);

  connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
  connect(Label1, &ClickLabel::Click, this, &frmSplash::Label1_Click);
}

void frmSplash::Form_Load() {
  ui::CentreOnScreen(this);
  // The click area has to lie above the text labels, or a click on one of them would not reach it.
  Label1->raise();
  lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                          .arg(SONVIA_VERSION_MAJOR)
                          .arg(SONVIA_VERSION_MINOR)
                          .arg(SONVIA_VERSION_REVISION));
  // The full text is wider than the bare word, so the label is measured again to keep its right
  // edge at 6900 twips.
  PlaceAutoSizeRight(lblVersion, 6900, 2280);
  Timer1->start();
}

void frmSplash::Form_KeyPress(int) { ui::Unload(this); }

void frmSplash::Label1_Click() { ui::Unload(this); }

void frmSplash::Timer1_Timer() { ui::Unload(this); }

void frmSplash::Form_QueryUnload(bool&, int) {
  // A timer left running could fire after a key or click has already begun the unload. The cancel
  // argument is left alone, so the unload is not held up here.
  Timer1->stop();
  hide();
}

void frmSplash::keyPressEvent(QKeyEvent* e) {
  // Any key that produces a character, Enter, Escape and Backspace included.
  const QString text = e->text();
  // 0x7f is the Delete key, which gives a text but does not close the window. Arrow and function
  // keys have an empty text and fall through, as do Alt combinations.
  if (!text.isEmpty() && text.at(0).unicode() != 0x7f && !(e->modifiers() & Qt::AltModifier)) {
    Form_KeyPress(text.at(0).unicode());
    return;
  }
  // Enter gets here when its event carries no text or Alt is held; it closes the window all the
  // same.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Form_KeyPress(13);
    return;
  }
  e->ignore();
}

void frmSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A light face with a fixed dialog border, and a band of colour behind the product name.
  p.fillRect(rect(), QColor(0xF4, 0xF1, 0xE8));
  QLinearGradient band(0, 0, width(), 0);
  band.setColorAt(0, QColor(0xC9, 0xD8, 0xF0));
  band.setColorAt(1, QColor(0xF4, 0xF1, 0xE8));
  // The band runs from 420 to 1200 twips down, around the product name at 600, and fades into the
  // face colour at its right end.
  p.fillRect(QRect(ui::Px(105), ui::Px(420), width() - 2 * ui::Px(105), ui::Px(780)), band);
  p.setPen(QColor(0x80, 0x80, 0x80));
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
  // reduced to keep it inside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}
