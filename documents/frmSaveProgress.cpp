/*
 * Drives a small modal window that reports on a running save. Begin stores a stop callback and
 * shows the window, SetPercent moves the bar, and End releases the window again. Between Begin and
 * End, saving_ keeps the window from being unloaded, and Cancel or the close box runs the callback
 * instead of closing.
 */
#include "documents/frmSaveProgress.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/Twips.h"

frmSaveProgress::frmSaveProgress() {
  setObjectName(QStringLiteral("frmSaveProgress"));
  setWindowTitle(QStringLiteral("Saving"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

  lblFile = new QLabel(QStringLiteral("Saving"), this);
  lblFile->setObjectName(QStringLiteral("lblFile"));
  prgSave = new QProgressBar(this);
  prgSave->setObjectName(QStringLiteral("prgSave"));
  prgSave->setRange(0, 100);
  prgSave->setValue(0);
  prgSave->setTextVisible(true);
  prgSave->setFormat(QStringLiteral("%p%"));
  prgSave->setAlignment(Qt::AlignCenter);
  prgSave->setMinimumHeight(ui::Px(330));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(ui::Px(180), ui::Px(150), ui::Px(180), ui::Px(150));
  root->setSpacing(ui::Px(120));
  root->addWidget(lblFile);
  root->addWidget(prgSave);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(cmdCancel);
  root->addLayout(buttons);
  setMinimumWidth(ui::Px(5400));
  adjustSize();
}

void frmSaveProgress::Form_QueryUnload(bool& cancel, int unloadMode) {
  if (!saving_) return;
  // The window stays until the save has returned; closing it asks the save to stop.
  cancel = true;
  // The close box counts as the user's wish to stop. An unload with another mode is refused too,
  // but does not stop the save.
  if (unloadMode == ui::vbFormControlMenu) cmdCancel_Click();
}

void frmSaveProgress::Begin(const QString& path, QWidget* owner, std::function<void()> stop) {
  stop_ = std::move(stop);
  saving_ = true;
  cancelled_ = false;
  cmdCancel->setEnabled(true);
  const QString name = QFileInfo(path).fileName();
  // The label may be narrower than its final layout here, so the window's minimum width less the
  // two side margins (2 x 180 twips) serves as the lower limit for the shortened name.
  const int room = std::max(lblFile->width(), minimumWidth() - ui::Px(360));
  lblFile->setText(lblFile->fontMetrics().elidedText(QStringLiteral("Saving ") + name, Qt::ElideMiddle, room));
  lblFile->setToolTip(path);
  SetPercent(0);
  // A window of the owner's, as a dialog shown over it is: it takes the owner's window icon.
  ui::SetOwner(this, owner);
  setWindowModality(Qt::ApplicationModal);
  adjustSize();
  if (owner) {
    const QRect o = owner->frameGeometry();
    move(o.x() + (o.width() - width()) / 2, o.y() + (o.height() - height()) / 2);
  } else {
    ui::CentreOnScreen(this);
  }
  show();
  raise();
  activateWindow();
  cmdCancel->setFocus();
}

void frmSaveProgress::SetPercent(int percent) { prgSave->setValue(std::clamp(percent, 0, 100)); }

void frmSaveProgress::End() {
  saving_ = false;
  // Dropping the callback also releases whatever it captured; the window itself stays on screen
  // until it is unloaded.
  stop_ = nullptr;
}

void frmSaveProgress::cmdCancel_Click() {
  // With no save running there is nothing to stop, so the button simply closes the window.
  if (!saving_) {
    ui::Unload(this);
    return;
  }
  // A second press ends here, so the callback runs at most once for each Begin.
  if (cancelled_) return;
  cancelled_ = true;
  cmdCancel->setEnabled(false);
  lblFile->setText(QStringLiteral("Stopping..."));
  if (stop_) stop_();
}

QWidget* frmSaveProgress::CancelButton() { return cmdCancel; }
