#include "burning/frmMedium.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "burning/FrmBurn.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/ui/Twips.h"

frmMedium::frmMedium() {
  setObjectName(QStringLiteral("frmMedium"));
  setWindowTitle(QStringLiteral("Medium"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  lblSize = new QLabel(this);
  lblSize->setObjectName(QStringLiteral("lblSize"));
  lblType = new QLabel(this);
  lblType->setObjectName(QStringLiteral("lblType"));
  lblAvailable = new QLabel(this);
  lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
  cmdExit = new kelButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->SetCaption(QStringLiteral("Exit"));
  cmdExit->setMinimumSize(ui::Px(1215), ui::Px(375));
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);

  auto* grid = new QGridLayout(this);
  int row = 0;
  for (auto [caption, field] : std::initializer_list<std::pair<const char*, QLabel*>>{
           {"Type", lblType}, {"Capacity", lblSize}, {"Available", lblAvailable}}) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdExit);
  grid->addLayout(buttons, row, 0, 1, 2);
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

void frmMedium::Timer1_Timer() {
  FrmBurn* burner = ui::Loaded<FrmBurn>();
  if (!burner) return;
  lblAvailable->setText(burner->lblAvailable->text());
  lblSize->setText(burner->lblSize->text());
  lblType->setText(burner->lblType->text());
}

void frmMedium::cmdExit_Click() { ui::Unload(this); }

void frmMedium::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    cmdExit_Click();
    return;
  }
  ui::FormWindow<QDialog>::keyPressEvent(e);
}
