/*
 * Waits for a disc by polling: Form_Load starts a 500 ms timer, and each tick runs the reading
 * callback, copies the new texts into the labels and compares the global lDiskStatus with the
 * wanted values. Both callbacks come from Follow, and without them a tick does nothing. The dialog
 * ends by unloading itself on a match, or by Cancel, which sets the global bWaitCancelled and only
 * hides it.
 */
#include "burning/frmInsertCD.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "burning/BurnLayout.h"
#include "burning/modBurn.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"

frmInsertCD::frmInsertCD() {
  setObjectName(QStringLiteral("frmInsertCD"));
  setWindowTitle(QStringLiteral("Waiting for medium..."));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Label1 = new QLabel(QStringLiteral("Please insert the required medium."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  lblType = burnlayout::Text(this, "lblType");
  lblSize = burnlayout::Text(this, "lblSize");
  lblAvailable = burnlayout::Text(this, "lblAvailable");
  cmdCancelWait = burnlayout::Button(this, "cmdCancelWait", QStringLiteral("Cancel"));
  cmdCancelWait->setToolTip(QStringLiteral("Cancel Burn"));
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  const int row = burnlayout::AddFields(grid, this, 1,
                                       {{"Type:", lblType}, {"Capacity:", lblSize}, {"Available Space:", lblAvailable}});
  grid->addLayout(burnlayout::ButtonRow({cmdCancelWait}), row, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(ui::Px(4800));

  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(cmdCancelWait, &kelButton::Click, this, [this] { cmdCancelWait_Click(); });
}

void frmInsertCD::Form_Load() {
  adjustSize();
  ui::CentreOnScreen(this);
  // Close requests are swallowed, so the close box cannot end the wait with bWaitCancelled still
  // unset. The ui::Unload in Timer1_Timer still gets through.
  EnableCloseButton(this, false);
  Timer1->start();
}

void frmInsertCD::Follow(std::function<MediumTexts()> medium, std::function<void()> readDisc) {
  medium_ = std::move(medium);
  readDisc_ = std::move(readDisc);
  CopyTexts();
}

void frmInsertCD::CopyTexts() {
  if (!medium_) return;
  const MediumTexts m = medium_();
  lblType->setText(m.status);
  lblSize->setText(m.size);
  lblAvailable->setText(m.available);
}

void frmInsertCD::Timer1_Timer() {
  if (!readDisc_) return;
  // The reading comes first, as the texts and the status test below are to reflect this tick's
  // disc.
  readDisc_();
  CopyTexts();
  // A second status of 0 stands for none, so a disc status of 0 can match only
  // lRequiredDiskStatus.
  if (lDiskStatus == lRequiredDiskStatus || (lSecondDiskStatus != 0 && lDiskStatus == lSecondDiskStatus)) {
    Timer1->stop();
    ui::Unload(this);
  }
}

void frmInsertCD::cmdCancelWait_Click() {
  bWaitCancelled = true;
  Timer1->stop();
  hide();
}

QWidget* frmInsertCD::CancelButton() { return cmdCancelWait; }
