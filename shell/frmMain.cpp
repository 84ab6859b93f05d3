#include "shell/frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>

#include "platform/ui/Twips.h"
#include "shell/modGlobals.h"

frmMain::frmMain() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Sonvia 4"));
  setWindowIcon(FrameImage(QStringLiteral("AppIcon")));

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client_);

  BuildImageLists();
  BuildMenus();
  BuildWindowControls();
  BuildEqualizerStrip();
  BuildSidePanel();
  BuildHiddenHolder();
  BuildToolbars();
  BuildCoolBar();
  ConnectHandlers();

  // Design size of the window; start-up gives it its working size.
  ui::ResizeTwips(this, 10395, 8235);
  client_->installEventFilter(this);
  for (QWidget* box : {picSource, picEqualizer, picVolume}) box->installEventFilter(this);
  TimerAmpBar->start();
  // The window sees key presses before its controls.
  qApp->installEventFilter(this);
  AlignEdgeControls();
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

void frmMain::GetFormSettings() {}

void frmMain::mnuHelp_Click() {}

void frmMain::StopTransport() {
  if (bEditorPlaying || bEditorPaused) mnuStopPlay_Click();
  if (bEditorRecording) mnuStopRecord_Click();
}

void frmMain::AlignEdgeControls() {
  if (!client_ || !CoolBar1) return;
  const int w = client_->width();
  int top = 0;
  int bottom = client_->height();
  // The status bar is the outermost control at the bottom edge.
  const int sbH = ui::Px(255);
  StatusBar1->setGeometry(0, bottom - sbH, w, sbH);
  bottom -= sbH;
  CoolBar1->resize(w, CoolBar1->height());
  CoolBar1->Refresh();
  const int cbH = CoolBar1->RowsHeight();
  const int srcH = picSource->height();
  if (CoolBar1->Align() == CoolBarHost::vbAlignBottom) {
    picSource->setGeometry(0, top, w, srcH);
    top += srcH;
    CoolBar1->setGeometry(0, bottom - cbH, w, cbH);
    bottom -= cbH;
  } else {
    CoolBar1->setGeometry(0, top, w, cbH);
    top += cbH;
    picSource->setGeometry(0, bottom - srcH, w, srcH);
    bottom -= srcH;
  }
  const int pvW = picVolume->width();
  picVolume->setGeometry(w - pvW, top, pvW, std::max(0, bottom - top));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    AlignEdgeControls();
    Form_Resize();
    return false;
  }
  if (event->type() == QEvent::Resize) {
    if (watched == picSource) picSource_Resize();
    else if (watched == picEqualizer) picEqualizer_Resize();
    else if (watched == picVolume) picVolume_Resize();
    return false;
  }
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != this) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // A key event travels up the parents; it is previewed once.
    static const QKeyEvent* last = nullptr;
    static quint64 lastStamp = 0;
    if (ke == last && ke->timestamp() == lastStamp) return false;
    last = ke;
    lastStamp = ke->timestamp();
    int shift = 0;
    if (ke->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (ke->modifiers() & Qt::ControlModifier) shift |= 2;
    if (ke->modifiers() & Qt::AltModifier) shift |= 4;
    int keyCode = ke->key();
    Form_KeyDown(keyCode, shift);
    if (keyCode == 0) return true;
    const QString text = ke->text();
    if (!text.isEmpty() && text.at(0).unicode() != 0x7f) {
      int keyAscii = text.at(0).unicode();
      Form_KeyPress(keyAscii);
      if (keyAscii == 0) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
