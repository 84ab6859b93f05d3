#include "editing/frmSamplNumber.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <optional>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Numeric.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"

namespace {

// True when the text begins with a number (blanks, a sign, digits or a point and a digit).
bool StartsWithNumber(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && text.at(i).isSpace()) ++i;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
  if (i < n && text.at(i) == QLatin1Char('.')) ++i;
  return i < n && text.at(i).isDigit();
}

// The text's leading number to the nearest whole number (halves to even); 0 without one;
// nothing when it does not fit 32 bits.
std::optional<int32_t> LeadingWhole(const QString& text) { return os::RoundToWhole(os::NumericValue(text)); }

// The whole text is a number.
bool IsNumber(const QString& text) {
  bool ok = false;
  text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

frmSamplNumber::frmSamplNumber() {
  setObjectName(QStringLiteral("frmSamplNumber"));
  setWindowTitle(QStringLiteral("Go to sample..."));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  ui::ResizeTwips(this, 3465, 2430);
  setFixedSize(size());

  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setFrame(false);
  ui::MoveTwips(Text1, 240, 360, 2520, 285);
  UpDown1 = new SpinArrows(Qt::Vertical, 10, this);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  UpDown1->setToolTip(QStringLiteral("Increase or decrease in increments of 10"));
  ui::MoveTwips(UpDown1, 2760, 360, 255, 285);
  UpDown2 = new SpinArrows(Qt::Horizontal, 1000, this);
  UpDown2->setObjectName(QStringLiteral("UpDown2"));
  UpDown2->setToolTip(QStringLiteral("Increase or decrease in increments of 1000"));
  ui::MoveTwips(UpDown2, 240, 720, 1215, 210);
  Label1 = new QLabel(QStringLiteral("0"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  ui::MoveTwips(Label1, 4000, 4000, 600, 255);
  // A counter kept out of the user's sight, below the window.
  Label1->hide();

  cmdApply = new kelButton(this);
  cmdApply->setObjectName(QStringLiteral("cmdApply"));
  cmdApply->SetCaption(QStringLiteral("Apply"));
  ui::MoveTwips(cmdApply, 240, 1320, 1290, 435);
  cmdExit = new kelButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->SetCaption(QStringLiteral("Exit"));
  ui::MoveTwips(cmdExit, 1725, 1320, 1290, 435);

  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  // Each arrow writes its step's result into its buddy.
  connect(UpDown1, &SpinArrows::Stepped, this, [this](int) { Text1->setText(QString::number(UpDown1->Value())); });
  connect(UpDown2, &SpinArrows::Stepped, this, [this](int direction) {
    const int64_t base = LeadingWhole(Label1->text()).value_or(0);
    const int64_t next = std::clamp<int64_t>(base + static_cast<int64_t>(direction) * UpDown2->Step(), UpDown2->Min(),
                                             UpDown2->Max());
    UpDown2->SetValue(static_cast<int32_t>(next));
    Label1->setText(QString::number(next));
    Label1_Change();
    Text1->setText(QString::number(UpDown1->Value()));
  });
  connect(cmdApply, &kelButton::Click, this, [this] { cmdApply_Click(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });

  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
}

void frmSamplNumber::Form_Load() {
  ui::CentreOnScreen(this);
  bDialogCancelled = true;
}

void frmSamplNumber::Text1_Change() {
  if (Text1->text() == Label1->text()) return;
  Label1->setText(Text1->text());
  Label1_Change();
}

void frmSamplNumber::Label1_Change() {
  // A number the ±10 arrows cannot hold leaves them at their nearest limit.
  const int32_t v = LeadingWhole(Label1->text()).value_or(0);
  UpDown1->SetValue(v);
  UpDown2->SetValue(v);
}

void frmSamplNumber::Text1_LostFocus() {
  if (!IsNumber(Text1->text())) Text1->setText(QString::number(lGotoSample));
  const std::optional<int32_t> v = LeadingWhole(Text1->text());
  if (!v || *v > UpDown1->Max()) Text1->setText(QString::number(UpDown1->Max()));
  else if (*v < 0) Text1->setText(QStringLiteral("0"));
}

void frmSamplNumber::cmdApply_Click() {
  // The number as typed (its leading part); text without a number or a number outside the
  // document is refused and the dialog stays open.
  const QString text = Text1->text();
  const std::optional<int32_t> v = StartsWithNumber(text) ? LeadingWhole(text) : std::nullopt;
  if (!v || *v < 0 || *v > UpDown1->Max()) {
    os::MsgBox(QStringLiteral("Please type a sample number from 0 to ") + QString::number(UpDown1->Max()) +
                   QStringLiteral("."),
               os::vbOKOnly);
    Text1->setFocus();
    Text1->selectAll();
    return;
  }
  bDialogCancelled = false;
  lGotoSample = *v;
  ui::Unload(this);
}

bool frmSamplNumber::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::FocusOut) Text1_LostFocus();
  return ApplyExitDialog::eventFilter(watched, event);
}

QWidget* frmSamplNumber::CancelButton() { return cmdExit; }
