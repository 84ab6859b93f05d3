// The main window's layout: the editor and the strips around it follow the window's size,
// the side panel's boxes stack and scroll, and small images collapse and expand the boxes,
// the whole side panel and the equalizer strip. Lengths are in twips.
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

constexpr double kMinWidth = 9600;            // the window is never narrower
constexpr double kEditorGap = 60;             // between the editor and the side panel
constexpr double kBelowEditor = 510;          // progress bar and meters
constexpr double kTallWindow = 7200;          // above it the equalizer strip grows
constexpr double kEqualizerShare = 0.1875;
constexpr double kEqualizerHeight = 1350;
constexpr double kSidePanelWidth = 2835;
constexpr double kBoxEdge = 220;              // room per box edge in the fit test
constexpr double kBoxGap = 30;                // between stacked boxes
constexpr double kBoxImageLeft = 2265;
constexpr double kCollapsedBox = 300;
constexpr double kExpandedVolumeBox = 2265;
constexpr double kExpandedScaleBox = 3360;    // the whole box, vertical and horizontal scale
constexpr double kExpandedSidePanel = 2775;
constexpr double kExpandedHeaderBox = 2520;
constexpr double kScrollBarThreshold = 9975;

double L(const QWidget* w) { return ui::Twips(w->x()); }
double T(const QWidget* w) { return ui::Twips(w->y()); }
double W(const QWidget* w) { return ui::Twips(w->width()); }
double H(const QWidget* w) { return ui::Twips(w->height()); }

void SetLeft(QWidget* w, double twips) { w->move(ui::Px(twips), w->y()); }
void SetTop(QWidget* w, double twips) { w->move(w->x(), ui::Px(twips)); }
void SetWidth(QWidget* w, double twips) { w->resize(std::max(0, ui::Px(twips)), w->height()); }
void SetHeight(QWidget* w, double twips) { w->resize(w->width(), std::max(0, ui::Px(twips))); }

bool MinimisedOrMaximised(const QWidget* w) {
  return (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

void ProcessPendingEvents() { QApplication::processEvents(); }

}  // namespace

namespace {

class NoAnimation : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_Widget_Animation_Duration) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

QStyle* frmMain::NoAnimationStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new NoAnimation;
    style->setParent(qApp);
  }
  return style;
}

QSize frmMain::DecorationPx() const {
  const QSize known = frameGeometry().size() - size();
  if (known.width() > 0 || known.height() > 0) return known;
  return QSize(0, ui::Px(lCaptionHeight));
}

double frmMain::WindowWidthTwips() const { return ui::Twips(width() + DecorationPx().width()); }
double frmMain::WindowHeightTwips() const { return ui::Twips(height() + DecorationPx().height()); }

void frmMain::ResizeOuterTwips(double width, double height) {
  const QSize frame = DecorationPx();
  if (frameGeometry().size() == size()) m_OuterPending = QSizeF(width, height);
  resize(std::max(1, ui::Px(width) - frame.width()), std::max(1, ui::Px(height) - frame.height()));
}

void frmMain::SetSidePanelWidth(double twips) {
  const int before = picVolume->width();
  SetWidth(picVolume, twips);
  AlignEdgeControls();
  // The editor was placed from the panel's old left edge: place it again, so that it neither
  // runs under the panel nor leaves a gap.
  if (picVolume->width() != before) PlaceEditorBlock();
}

double frmMain::SidePanelNeededHeight() const {
  return std::round(T(picVolume) + kBoxEdge + H(pnlVolume) + kBoxEdge + H(Panel1[0]) + kBoxEdge + H(Panel1[1]) +
                    kBoxEdge + H(pnlZoom) + kBoxEdge);
}

void frmMain::PlaceEditorBlock() {
  if (!client_ || !picVolume) return;
  const double editorWidth = L(picVolume) - kEditorGap;
  SetWidth(AudioEditor1, editorWidth);
  if (picEqualizer->isHidden()) {
    SetHeight(AudioEditor1, H(picVolume) - kBelowEditor);
    SetTop(AudioEditor1, T(picVolume));
  } else {
    const double winH = WindowHeightTwips();
    SetHeight(picEqualizer, winH > kTallWindow ? kEqualizerShare * winH : kEqualizerHeight);
    SetTop(picEqualizer, T(picVolume));
    SetWidth(picEqualizer, editorWidth);
    SetHeight(AudioEditor1, H(picVolume) - (H(picEqualizer) + kBelowEditor));
    SetTop(AudioEditor1, T(picEqualizer) + H(picEqualizer));
  }
  SetWidth(AmpBar[0], editorWidth);
  SetWidth(AmpBar[1], editorWidth);
  SetWidth(ProgressBar1, editorWidth - 375);
  SetLeft(imgLast, L(ProgressBar1) + W(ProgressBar1));
  SetTop(ProgressBar1, T(AudioEditor1) + H(AudioEditor1) + 15);
  SetTop(imgLast, T(ProgressBar1));
  SetTop(imgFirst, T(ProgressBar1));
  SetTop(AmpBar[0], T(ProgressBar1) + H(AmpBar[0]) + 30);
  SetTop(AmpBar[1], T(AmpBar[0]) + H(AmpBar[0]) + 30);
  SetHeight(VScroll1, H(picVolume) - 30);
}

void frmMain::Form_Resize() {
  if (!client_ || !picVolume) return;
  // A size change made here, or one among the pending events it lets run, raises the Resize
  // event again at once; the outer run then lays the window out once more at the new size.
  if (m_ResizeDepth > 0) {
    m_ResizeAgain = true;
    return;
  }
  for (int run = 0; run < 3; ++run) {
    m_ResizeAgain = false;
    ++m_ResizeDepth;
    FormResizeOnce();
    --m_ResizeDepth;
    if (!m_ResizeAgain) break;
  }
}

void frmMain::FormResizeOnce() {
  const bool minMax = MinimisedOrMaximised(this);
  // The platform refuses to size or move a minimised or maximised window.
  if (!minMax) {
    if (WindowWidthTwips() < kMinWidth) ResizeOuterTwips(kMinWidth, WindowHeightTwips());
    if (WindowHeightTwips() < lMinHeight) ResizeOuterTwips(WindowWidthTwips(), lMinHeight);
  }
  if (bMinMax) {
    // Back from minimised or maximised: the window returns at its minimum size, centred.
    if (!minMax) {
      ResizeOuterTwips(kMinWidth, lMinHeight > 0 ? lMinHeight : WindowHeightTwips());
      ui::CentreOnScreen(this);
    }
    ProcessPendingEvents();
    picVolume_Resize();
    ProcessPendingEvents();
    const double bandHeight = tbFileAndEdit->HeightTwips() > 340 ? 620 : 310;
    for (int band = 1; band <= CoolBar1->BandCount(); ++band) CoolBar1->Bands(band).SetMinHeight(bandHeight);
  }
  bMinMax = minMax;

  for (QWidget* img : {static_cast<QWidget*>(imgPlayVolumeUp), static_cast<QWidget*>(imgPlayVolumeDown),
                       static_cast<QWidget*>(imgRecordVolumeUp), static_cast<QWidget*>(imgRecordVolumeDown),
                       static_cast<QWidget*>(imgScaleDown), static_cast<QWidget*>(imgScaleUp)})
    SetLeft(img, kBoxImageLeft);

  PlaceEditorBlock();

  if (Panel1[0]->isHidden()) {
    // The side panel is collapsed: only the toolbars follow.
    SetToolBars();
    return;
  }
  if (WindowHeightTwips() >= SidePanelNeededHeight()) {
    // Everything fits: the scroll bar goes back to the top and out of view.
    VScroll1->setValue(0);
    SetSidePanelWidth(kSidePanelWidth - W(VScroll1));
  } else {
    SetSidePanelWidth(kSidePanelWidth);
    VScroll1->setVisible(true);
  }
  ProcessPendingEvents();
  SetToolBars();
  ProcessPendingEvents();
  ArrangeSidePanels();
}

void frmMain::picVolume_Resize() {
  if (!bMinMax) return;
  PlaceEditorBlock();
  if (Panel1[0]->isHidden()) return;
  if (WindowHeightTwips() >= SidePanelNeededHeight() && CoolBar1->Align() == ui::CoolBar::vbAlignTop) {
    VScroll1->setValue(0);
    SetSidePanelWidth(kSidePanelWidth - W(VScroll1));
  } else {
    SetSidePanelWidth(kSidePanelWidth);
    VScroll1->setVisible(true);
  }
  ProcessPendingEvents();
  SetToolBars();
  ProcessPendingEvents();
  ArrangeSidePanels();
}

void frmMain::picEqualizer_Resize() {
  SetHeight(GraphicEqualizer, H(picEqualizer) - 30);
  SetWidth(GraphicEqualizer, W(picEqualizer) - (W(pnlEqualizer) + 120));
  SetHeight(pnlEqualizer, H(GraphicEqualizer));
  SetLeft(pnlEqualizer, W(picEqualizer) - (W(pnlEqualizer) + 60));
  SetTop(cmdSetZero, H(pnlEqualizer) - (H(cmdSetZero) + 30));
  SetTop(cmdApplyGraphic, T(cmdSetZero) - (H(cmdSetZero) + 30));
}

void frmMain::picSource_Resize() { SetWidth(txtSource, W(picSource) - (L(txtSource) + 300)); }

void frmMain::ArrangeSidePanels() {
  SetTop(pnlVolume, -15 - VScroll1->value());
  SetTop(Panel1[0], T(pnlVolume) + H(pnlVolume) + kBoxGap);
  SetTop(Panel1[1], T(Panel1[0]) + H(Panel1[0]) + kBoxGap);
  SetTop(pnlZoom, T(Panel1[1]) + H(Panel1[1]) + kBoxGap);
}

void frmMain::VScroll1_Change() { ArrangeSidePanels(); }
void frmMain::VScroll1_Scroll() { ArrangeSidePanels(); }

void frmMain::imgHide_Click() {
  Panel1[0]->hide();
  Panel1[1]->hide();
  pnlZoom->hide();
  imgHide->hide();
  imgShow->show();
  SetLeft(imgShow, L(imgHide));
  SetWidth(pnlVolume, W(imgShow) + 120);
  SetSidePanelWidth(W(imgShow) + 45);
  VScroll1->hide();
  Form_Resize();
  pnlVolume->show();
  imgShow->raise();
  // The hidden panel may have held the focus.
  AudioEditor1->setFocus();
  bHideVolume = true;
}

void frmMain::imgShow_Click() {
  Panel1[0]->show();
  Panel1[1]->show();
  pnlZoom->show();
  imgHide->show();
  imgShow->hide();
  SetSidePanelWidth(kExpandedSidePanel);
  SetWidth(pnlVolume, kExpandedHeaderBox);
  if (WindowHeightTwips() < kScrollBarThreshold) VScroll1->show();
  Form_Resize();
  bHideVolume = false;
}

namespace {

// Collapses or expands one box of the side panel: exactly one of its two images shows.
void SetBoxHeight(QFrame* box, double height, QWidget* hideImage, QWidget* showImage) {
  box->resize(box->width(), ui::Px(height));
  showImage->show();
  hideImage->hide();
}

}  // namespace

void frmMain::imgPlayVolumeUp_Click() {
  SetBoxHeight(Panel1[0], kCollapsedBox, imgPlayVolumeUp, imgPlayVolumeDown);
  Form_Resize();
}

void frmMain::imgPlayVolumeDown_Click() {
  SetBoxHeight(Panel1[0], kExpandedVolumeBox, imgPlayVolumeDown, imgPlayVolumeUp);
  Form_Resize();
}

void frmMain::imgRecordVolumeUp_Click() {
  SetBoxHeight(Panel1[1], kCollapsedBox, imgRecordVolumeUp, imgRecordVolumeDown);
  Form_Resize();
}

void frmMain::imgRecordVolumeDown_Click() {
  SetBoxHeight(Panel1[1], kExpandedVolumeBox, imgRecordVolumeDown, imgRecordVolumeUp);
  Form_Resize();
}

void frmMain::imgScaleUp_Click() {
  SetBoxHeight(pnlZoom, kCollapsedBox, imgScaleUp, imgScaleDown);
  Form_Resize();
}

void frmMain::imgScaleDown_Click() {
  SetBoxHeight(pnlZoom, kExpandedScaleBox, imgScaleDown, imgScaleUp);
  Form_Resize();
}

