/*
 * Keeps a number between two limits behind a pair of arrows, and builds on two such pairs a dialog
 * that picks a start and an end sample. Arrows, jump buttons and accepted typing all go through
 * SetValue, whose Change signal brings the box, the time beside it and the order message into
 * line. Form_Load starts from the limits, so they have to be set before it runs. Apply reads the
 * boxes, not the arrows, and leaves its result in lRangeStart, lRangeEnd and bDialogCancelled.
 */
#include "editing/frmSelect.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"

// ---- SpinArrows

SpinArrows::SpinArrows(Qt::Orientation orientation, int32_t step, QWidget* parent) : QWidget(parent), step_(step) {
  // Both branches are cast because the conditional operator needs one common pointer type. Passing
  // this installs the layout on the widget, which then owns it.
  QBoxLayout* lay = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                                : static_cast<QBoxLayout*>(new QHBoxLayout(this));
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  const bool v = orientation == Qt::Vertical;
  // Up or right first for a vertical pair, left first for a horizontal one.
  const int first = v ? 1 : -1;
  // dir serves twice: its order in the list places the buttons, and its sign is what Press
  // multiplies the step by. A vertical pair runs 1, -1 from the top, a horizontal one -1, 1 from
  // the left.
  for (int dir : {first, -first}) {
    auto* b = new QToolButton(this);
    b->setArrowType(dir > 0 ? (v ? Qt::UpArrow : Qt::RightArrow) : (v ? Qt::DownArrow : Qt::LeftArrow));
    // Holding an arrow down repeats clicked, so Press runs once for each repeat.
    b->setAutoRepeat(true);
    // Without focus of its own, an arrow leaves the focus in the text box when clicked, so the box
    // does not report that editing has finished.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lay->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, dir] { Press(dir); });
  }
}

// Out-of-range values are moved to the nearer limit. Change is emitted only when the stored value
// really differs, which ends any loop between a handler and the value; a caller that needs its
// display refreshed regardless must do that itself.
void SpinArrows::SetValue(int32_t v) {
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  emit Change();
}

// A minimum above the maximum pulls the maximum up with it, since std::clamp requires min_ <=
// max_. With limits 0 to 10 and value 4, SetMin(20) gives 20 to 20 and moves the value to 20,
// emitting Change.
void SpinArrows::SetMin(int32_t v) {
  min_ = v;
  max_ = std::max(max_, min_);
  SetValue(value_);
}

// Mirror of SetMin: a maximum below the minimum pulls the minimum down. Raising the maximum does
// not move the value.
void SpinArrows::SetMax(int32_t v) {
  max_ = v;
  min_ = std::min(min_, max_);
  SetValue(value_);
}

void SpinArrows::Press(int direction) {
  // Computed in 64 bits so that a step near the end of the 32-bit range cannot overflow before it
  // is clamped.
  const int64_t next = static_cast<int64_t>(value_) + static_cast<int64_t>(direction) * step_;
  SetValue(static_cast<int32_t>(std::clamp<int64_t>(next, min_, max_)));
  // Sent after any Change, and also when the value already stood at its limit, so a listener hears
  // of the press even if nothing moved.
  emit Stepped(direction);
}

// ---- frmSelect

namespace {

// Seconds rounded to two decimals (halves to the even digit), without trailing zeros.
QString SecondsText(double seconds) {
  const double r = std::nearbyint(seconds * 100.0) / 100.0;
  // Two fixed decimals guarantee a point in the text, where the stripping of zeros stops: 10 gives
  // "10.00", then "10.", then "10", and 1.5 gives "1.5".
  QString s = QString::number(r, 'f', 2);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  // A tiny negative value rounds to negative zero, whose sign would otherwise be shown.
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

// The whole text as a whole number (blanks around it allowed), or nothing.
std::optional<int64_t> WholeNumber(const QString& text) {
  bool ok = false;
  // Empty text, a fraction such as "12.5" and a number beyond 64 bits all clear ok and yield
  // nothing.
  const qlonglong v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QToolButton* ImageButton(QWidget* parent, const char* name, const QString& tip, Qt::ArrowType arrow, bool bar,
                         double left, double top) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setArrowType(arrow);
  // In a bar button the text replaces the drawn arrow, and the arrow type merely selects which
  // text is used.
  if (bar) b->setText(arrow == Qt::LeftArrow ? QStringLiteral("|<") : QStringLiteral(">|"));
  if (bar) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ui::MoveTwips(b, left, top, 300, 255);
  return b;
}

}  // namespace

frmSelect::frmSelect() {
  setObjectName(QStringLiteral("frmSelect"));
  setWindowTitle(QStringLiteral("Select a range of samples"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  ui::ResizeTwips(this, 7470, 3345);
  // Every control is placed at a fixed position with no layout, so the window may not change size.
  setFixedSize(size());

  lblTime = new QLabel(this);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  ui::MoveTwips(lblTime, 120, 120, 7200, 255);

  Label1 = new QLabel(QStringLiteral("Starting Sample"), this);
  ui::MoveTwips(Label1, 120, 600, 1400, 255);
  txtStart = new QLineEdit(this);
  txtStart->setObjectName(QStringLiteral("txtStart"));
  ui::MoveTwips(txtStart, 1560, 570, 1500, 300);
  upStart = new SpinArrows(Qt::Vertical, 1, this);
  upStart->setObjectName(QStringLiteral("upStart"));
  ui::MoveTwips(upStart, 3060, 570, 240, 300);
  lblStartTime = new QLabel(this);
  lblStartTime->setObjectName(QStringLiteral("lblStartTime"));
  ui::MoveTwips(lblStartTime, 3420, 600, 3900, 255);

  Label2 = new QLabel(QStringLiteral("Ending Sample"), this);
  ui::MoveTwips(Label2, 120, 1440, 1400, 255);
  txtEnd = new QLineEdit(this);
  txtEnd->setObjectName(QStringLiteral("txtEnd"));
  ui::MoveTwips(txtEnd, 1560, 1410, 1500, 300);
  udEnd = new SpinArrows(Qt::Vertical, 1, this);
  udEnd->setObjectName(QStringLiteral("udEnd"));
  ui::MoveTwips(udEnd, 3060, 1410, 240, 300);
  lblEndTime = new QLabel(this);
  lblEndTime->setObjectName(QStringLiteral("lblEndTime"));
  ui::MoveTwips(lblEndTime, 3420, 1440, 3900, 255);

  imgFirstStart = ImageButton(this, "imgFirstStart", QStringLiteral("First sample"), Qt::LeftArrow, true, 1560, 900);
  imgPrevStart = ImageButton(this, "imgPrevStart", QStringLiteral("Back 1 second"), Qt::LeftArrow, false, 1920, 900);
  imgNextStart = ImageButton(this, "imgNextStart", QStringLiteral("Forward 1 second"), Qt::RightArrow, false, 2280, 900);
  imgLastStart = ImageButton(this, "imgLastStart", QStringLiteral("Last sample"), Qt::RightArrow, true, 2640, 900);
  imgFirstEnd = ImageButton(this, "imgFirstEnd", QStringLiteral("First sample"), Qt::LeftArrow, true, 1560, 1740);
  imgPrevEnd = ImageButton(this, "imgPrevEnd", QStringLiteral("Back 1 second"), Qt::LeftArrow, false, 1920, 1740);
  imgNextEnd = ImageButton(this, "imgNextEnd", QStringLiteral("Forward 1 second"), Qt::RightArrow, false, 2280, 1740);
  imgLastEnd = ImageButton(this, "imgLastEnd", QStringLiteral("Last sample"), Qt::RightArrow, true, 2640, 1740);

  lblError = new QLabel(this);
  lblError->setObjectName(QStringLiteral("lblError"));
  QPalette pal = lblError->palette();
  pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  lblError->setPalette(pal);
  ui::MoveTwips(lblError, 120, 2640, 4200, 255);

  cmdApply = new kelButton(this);
  cmdApply->setObjectName(QStringLiteral("cmdApply"));
  cmdApply->SetCaption(QStringLiteral("Apply"));
  ui::MoveTwips(cmdApply, 4560, 2520, 1290, 435);
  cmdExit = new kelButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->SetCaption(QStringLiteral("Exit"));
  ui::MoveTwips(cmdExit, 6000, 2520, 1290, 435);

  connect(upStart, &SpinArrows::Change, this, [this] { upStart_Change(); });
  connect(udEnd, &SpinArrows::Change, this, [this] { udEnd_Change(); });
  // textEdited reports typing but not setText, so a box rewritten by a Change handler does not
  // feed back into its arrows.
  connect(txtStart, &QLineEdit::textEdited, this, [this] { FeedFromText(txtStart, upStart); });
  connect(txtEnd, &QLineEdit::textEdited, this, [this] { FeedFromText(txtEnd, udEnd); });
  // Leaving a box shows its up-down's value again when the typed text was not taken.
  connect(txtStart, &QLineEdit::editingFinished, this, [this] {
    // An empty optional never equals a filled one, so unreadable text is replaced as well as a
    // different number. Text such as "007" for 7 stays as typed.
    if (WholeNumber(txtStart->text()) != std::optional<int64_t>(upStart->Value()))
      txtStart->setText(QString::number(upStart->Value()));
  });
  connect(txtEnd, &QLineEdit::editingFinished, this, [this] {
    if (WholeNumber(txtEnd->text()) != std::optional<int64_t>(udEnd->Value()))
      txtEnd->setText(QString::number(udEnd->Value()));
  });
  connect(imgFirstStart, &QToolButton::clicked, this, [this] { imgFirstStart_Click(); });
  connect(imgPrevStart, &QToolButton::clicked, this, [this] { imgPrevStart_Click(); });
  connect(imgNextStart, &QToolButton::clicked, this, [this] { imgNextStart_Click(); });
  connect(imgLastStart, &QToolButton::clicked, this, [this] { imgLastStart_Click(); });
  connect(imgFirstEnd, &QToolButton::clicked, this, [this] { imgFirstEnd_Click(); });
  connect(imgPrevEnd, &QToolButton::clicked, this, [this] { imgPrevEnd_Click(); });
  connect(imgNextEnd, &QToolButton::clicked, this, [this] { imgNextEnd_Click(); });
  connect(imgLastEnd, &QToolButton::clicked, this, [this] { imgLastEnd_Click(); });
  connect(cmdApply, &kelButton::Click, this, [this] { cmdApply_Click(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });

  // The dialog sees every key first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // findChildren returns only descendants that already exist, so the loop has to follow the
  // creation of the last widget. The dialog is not among its own children and needs this separate
  // call.
  installEventFilter(this);
}

void frmSelect::Form_Load() {
  ui::CentreOnScreen(this);
  upStart->SetValue(upStart->Min());
  udEnd->SetValue(udEnd->Max());
  // Written directly because SetValue emits nothing when the arrows already hold that value, which
  // would leave the box unfilled.
  txtStart->setText(QString::number(upStart->Value()));
  txtEnd->setText(QString::number(udEnd->Value()));
}

void frmSelect::FeedFromText(QLineEdit* box, SpinArrows* ud) {
  const std::optional<int64_t> v = WholeNumber(box->text());
  // Half-typed or out-of-range text stays in the box while the arrows keep their last accepted
  // value.
  if (!v || *v < ud->Min() || *v > ud->Max()) return;
  // Only the box is silenced. The arrows still emit Change, so the time and the order message
  // follow each accepted keystroke.
  const QSignalBlocker keep(box);
  const int cursor = box->cursorPosition();
  ud->SetValue(static_cast<int32_t>(*v));
  box->setCursorPosition(cursor);
}

void frmSelect::upStart_Change() {
  // Compared as numbers, not as text, so typing that already means this value is not rewritten
  // under the user's cursor.
  if (WholeNumber(txtStart->text()) != std::optional<int64_t>(upStart->Value()))
    txtStart->setText(QString::number(upStart->Value()));
  // Guards the division; with no sample rate the label keeps its text. At 44100 samples per
  // second, sample 66150 reads as 1.5 seconds.
  if (lSamplesPerSecond != 0)
    lblStartTime->setText(QStringLiteral("positioned ") +
                          SecondsText(static_cast<double>(upStart->Value()) / lSamplesPerSecond) +
                          QStringLiteral(" seconds from the start."));
  ErrorCheck();
}

void frmSelect::udEnd_Change() {
  if (WholeNumber(txtEnd->text()) != std::optional<int64_t>(udEnd->Value()))
    txtEnd->setText(QString::number(udEnd->Value()));
  // Counted back from the maximum: with a maximum of 441000 at 44100 per second, sample 396900
  // lies 1 second from the end.
  if (lSamplesPerSecond != 0)
    lblEndTime->setText(QStringLiteral("positioned ") +
                        SecondsText(static_cast<double>(udEnd->Max() - udEnd->Value()) / lSamplesPerSecond) +
                        QStringLiteral(" seconds from the end."));
  ErrorCheck();
}

void frmSelect::ErrorCheck() {
  // Equal positions are accepted. The message only informs; cmdApply_Click does not consult it.
  if (udEnd->Value() < upStart->Value())
    lblError->setText(QStringLiteral("Error: Start position cannot be above position."));
  else
    lblError->setText(QString());
}

namespace {

// Unlike Press, this does not clamp: a step that would reach or pass the maximum is not taken at
// all. The 64-bit sum makes the test reliable, and once it passes, the 32-bit sum fits too.
void StepForward(SpinArrows* ud, int32_t d) {
  if (static_cast<int64_t>(ud->Value()) + d < ud->Max()) ud->SetValue(ud->Value() + d);
}

// A step may land exactly on the minimum but not go below it: with a minimum of 0 and a step of
// 44100, 44100 moves to 0 while 30000 stays put.
void StepBack(SpinArrows* ud, int32_t d) {
  if (static_cast<int64_t>(ud->Value()) - d >= ud->Min()) ud->SetValue(ud->Value() - d);
}

}  // namespace

void frmSelect::imgFirstStart_Click() { upStart->SetValue(upStart->Min()); }
// The sample rate is the step, as that many samples last one second.
void frmSelect::imgPrevStart_Click() { StepBack(upStart, lSamplesPerSecond); }
void frmSelect::imgNextStart_Click() { StepForward(upStart, lSamplesPerSecond); }
void frmSelect::imgLastStart_Click() { upStart->SetValue(upStart->Max()); }
void frmSelect::imgFirstEnd_Click() { udEnd->SetValue(udEnd->Min()); }
void frmSelect::imgPrevEnd_Click() { StepBack(udEnd, lSamplesPerSecond); }
void frmSelect::imgNextEnd_Click() { StepForward(udEnd, lSamplesPerSecond); }
void frmSelect::imgLastEnd_Click() { udEnd->SetValue(udEnd->Max()); }

void frmSelect::cmdApply_Click() {
  // The boxes hold what the user sees: a box whose text is no whole number is refused; a
  // number outside the document goes back to the opener, which says why it cannot be used.
  const std::optional<int64_t> start = WholeNumber(txtStart->text());
  const std::optional<int64_t> end = WholeNumber(txtEnd->text());
  // Both optionals are tested before they are read, and the 32-bit limits before the casts below,
  // so 3000000000 is refused here instead of being cut to another number.
  if (!start || !end || *start < INT32_MIN || *start > INT32_MAX || *end < INT32_MIN || *end > INT32_MAX) {
    os::MsgBox(QStringLiteral("Error. The sample numbers must be whole numbers."), os::vbOKOnly);
    (start ? txtEnd : txtStart)->setFocus();
    return;
  }
  // The range is stored before bDialogCancelled is cleared and the form unloaded. A refused Apply
  // returns earlier and leaves all three globals as they were.
  lRangeStart = static_cast<int32_t>(*start);
  lRangeEnd = static_cast<int32_t>(*end);
  bDialogCancelled = false;
  ui::Unload(this);
}

QWidget* frmSelect::CancelButton() { return cmdExit; }
