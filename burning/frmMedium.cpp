/*
 * Shows the disc's type, capacity and free space, refreshed every two seconds from a callback.
 * Follow stores the callback and fills the labels at once; Form_Load fills them again and starts
 * the timer, so the two may come in either order.
 */
#include "burning/frmMedium.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "burning/BurnLayout.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/ui/Twips.h"

frmMedium::frmMedium() {
  setObjectName(QStringLiteral("frmMedium"));
  setWindowTitle(QStringLiteral("Medium"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  lblSize = burnlayout::Text(this, "lblSize");
  lblType = burnlayout::Text(this, "lblType");
  lblAvailable = burnlayout::Text(this, "lblAvailable");
  cmdExit = burnlayout::Button(this, "cmdExit", QStringLiteral("Exit"));
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);

  auto* grid = new QGridLayout(this);
  const int row =
      burnlayout::AddFields(grid, this, 0, {{"Type", lblType}, {"Capacity", lblSize}, {"Available", lblAvailable}});
  grid->addLayout(burnlayout::ButtonRow({cmdExit}), row, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(ui::Px(3600));

  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
}

void frmMedium::Form_Load() {
  adjustSize();
  ui::CentreOnScreen(this);
  Timer1_Timer();
  Timer1->start();
}

void frmMedium::Follow(std::function<MediumTexts()> medium) {
  medium_ = std::move(medium);
  Timer1_Timer();
}

void frmMedium::Timer1_Timer() {
  // Until Follow has handed over a callback, ticks and Form_Load's own call leave the labels as
  // they are.
  if (!medium_) return;
  // One call for each refresh, so the three labels come from the same reading.
  const MediumTexts m = medium_();
  lblAvailable->setText(m.available);
  lblSize->setText(m.size);
  lblType->setText(m.type);
}

void frmMedium::cmdExit_Click() { ui::Unload(this); }

QWidget* frmMedium::CancelButton() { return cmdExit; }
