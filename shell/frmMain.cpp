// The main window's construction, the stop step of the transport, the controls on the edges
// of the client area and the key preview.
#include "shell/frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>

#include "documents/DocumentCommands.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "editing/EditCommands.h"
#include "editing/EffectCommands.h"
#include "burning/BurnCommands.h"
#include "transport/TransportCommands.h"

frmMain::frmMain() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Sonvia 4"));
  setWindowIcon(FrameImage(QStringLiteral("AppIcon")));
  // Message boxes that come up while no window of the program is active belong to this one.
  os::SetMainWindow(this);

  // The window has no docking areas of its own (the cool bar holds the toolbars): nothing
  // to animate when it changes size.
  setAnimated(false);

  client_ = new QWidget(this);
  // The window's layout would move the client area by a zero-length animation, which the
  // pending events that Form_Resize lets run can delete while the layout still uses it; the
  // client area takes its place at once instead.
  client_->setStyle(NoAnimationStyle());
  client_->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client_);
  m_Services = MakeServices();
  app::SetFrame(m_Services.get());

  BuildImageLists();
  BuildMenus();
  BuildWindowControls();
  BuildEqualizerStrip();
  BuildSidePanel();
  BuildHiddenHolder();
  BuildToolbars();
  BuildCoolBar();
  MakeCommands();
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

frmMain::~frmMain() {
  qApp->removeEventFilter(this);
  if (app::Frame() == m_Services.get()) app::SetFrame(nullptr);
  if (os::MainWindow() == this) os::SetMainWindow(nullptr);
}


void frmMain::StopTransport() {
  if (bEditorPlaying || bEditorPaused) m_Transport->mnuStopPlay_Click();
  if (bEditorRecording) m_Transport->mnuStopRecord_Click();
}

void frmMain::AlignEdgeControls() {
  if (!client_ || !CoolBar1 || m_Aligning) return;
  m_Aligning = true;
  const int w = client_->width();
  QRect area(0, 0, w, client_->height());
  // The status bar is the outermost control at the bottom edge; the source strip takes the
  // edge opposite the cool bar.
  const int sbH = ui::Px(255);
  StatusBar1->setGeometry(0, area.bottom() + 1 - sbH, w, sbH);
  area.setBottom(area.bottom() - sbH);
  const int srcH = picSource->height();
  if (CoolBar1->Align() == ui::CoolBar::vbAlignBottom) {
    picSource->setGeometry(0, area.top(), w, srcH);
    area.setTop(area.top() + srcH);
    area = CoolBar1->Dock(area);
  } else {
    area = CoolBar1->Dock(area);
    picSource->setGeometry(0, area.bottom() + 1 - srcH, w, srcH);
    area.setBottom(area.bottom() - srcH);
  }
  const int pvW = picVolume->width();
  picVolume->setGeometry(w - pvW, area.top(), pvW, std::max(0, area.height()));
  m_Aligning = false;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // The window system tells the frame once the window is on the screen: an outer size asked
  // for before then is made good.
  if (watched == this && !m_OuterPending.isEmpty() && (event->type() == QEvent::Show || event->type() == QEvent::Move) &&
      frameGeometry().size() != size()) {
    const QSizeF outer = m_OuterPending;
    m_OuterPending = QSizeF();
    ResizeOuterTwips(outer.width(), outer.height());
  }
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
    m_Editing->Form_KeyDown(keyCode, shift);
    if (keyCode == 0) return true;
    const QString text = ke->text();
    if (!text.isEmpty() && text.at(0).unicode() != 0x7f) {
      int keyAscii = text.at(0).unicode();
      m_Transport->Form_KeyPress(keyAscii);
      if (keyAscii == 0) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
