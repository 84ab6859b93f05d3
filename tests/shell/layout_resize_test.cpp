// The main window's layout: the editor block, the minimum size, the side panel's fit test,
// scrolling, and collapsing and expanding the boxes and the whole panel.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "platform/ui/CoolBar.h"
#include "tests/shell/layout_fixture.h"
#include "tests/common/Wait.h"

namespace {

struct WindowSize {
  double width, height;
  bool equalizer;
};

}  // namespace

using LayoutResize = LayoutTest;

// The editor takes the width left of the side panel and its height less the strip above it
// and the room for the progress bar and the meters below it.
TEST_F(LayoutResize, EditorBlockFollowsTheSidePanelAtEverySize) {
  const WindowSize sizes[] = {
      {9600, 7080, false}, {9600, 7080, true},   {9600, 7200, true},   {9600, 7215, true},
      {12000, 9000, false}, {12000, 9000, true}, {16500, 11400, true},
  };
  for (const WindowSize& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << (s.equalizer ? " with" : " without")
                                    << " equalizer");
    w->picEqualizer->setVisible(s.equalizer);
    SizeWindow(s.width, s.height);
    const double editorWidth = L(w->picVolume) - 60;
    EXPECT_TWIPS(W(w->AudioEditor1), editorWidth);
    if (s.equalizer) {
      const double strip = s.height > 7200 ? 0.1875 * s.height : 1350;
      EXPECT_TWIPS(H(w->picEqualizer), strip);
      EXPECT_EQ(w->picEqualizer->y(), w->picVolume->y());
      EXPECT_TWIPS(W(w->picEqualizer), editorWidth);
      EXPECT_EQ(w->AudioEditor1->y(), w->picEqualizer->geometry().bottom() + 1);
      EXPECT_TWIPS(H(w->AudioEditor1), H(w->picVolume) - (H(w->picEqualizer) + 510));
    } else {
      EXPECT_EQ(w->AudioEditor1->y(), w->picVolume->y());
      EXPECT_TWIPS(H(w->AudioEditor1), H(w->picVolume) - 510);
    }
    EXPECT_TWIPS(W(w->ProgressBar1), editorWidth - 375);
    EXPECT_TWIPS(T(w->ProgressBar1), T(w->AudioEditor1) + H(w->AudioEditor1) + 15);
    EXPECT_EQ(w->imgLast->x(), w->ProgressBar1->x() + w->ProgressBar1->width());
    EXPECT_EQ(w->imgLast->y(), w->ProgressBar1->y());
    EXPECT_EQ(w->imgFirst->y(), w->ProgressBar1->y());
    for (QWidget* meter : w->AmpBar) EXPECT_TWIPS(W(meter), editorWidth);
    EXPECT_TWIPS(T(w->AmpBar[0]), T(w->ProgressBar1) + H(w->AmpBar[0]) + 30);
    EXPECT_TWIPS(T(w->AmpBar[1]), T(w->AmpBar[0]) + H(w->AmpBar[0]) + 30);
    // Everything stays inside the area between the cool bar and the source strip.
    EXPECT_LE(w->AmpBar[1]->geometry().bottom(), w->picSource->y());
    EXPECT_TWIPS(H(w->VScroll1), H(w->picVolume) - 30);
    // The six box images sit at the boxes' top right.
    for (QWidget* img : {static_cast<QWidget*>(w->imgPlayVolumeUp), static_cast<QWidget*>(w->imgRecordVolumeDown),
                         static_cast<QWidget*>(w->imgScaleUp)})
      EXPECT_TWIPS(L(img), 2265);
  }
}

// The sizes are the window's outer ones: its frame, title bar included, is part of them.
TEST_F(LayoutResize, WindowSnapsBackToItsMinimumSize) {
  SizeWindow(6000, 4000);
  EXPECT_EQ(w->frameGeometry().size(), QSize(ui::Px(9600), ui::Px(kMinHeight)));
  // The controls are laid out for the size the window snapped to.
  EXPECT_TWIPS(W(w->AudioEditor1), L(w->picVolume) - 60);
  EXPECT_LE(w->AmpBar[1]->geometry().bottom(), w->picSource->y());
  // Larger sizes stay as they are.
  SizeWindow(10500, 8100);
  EXPECT_EQ(w->frameGeometry().size(), QSize(ui::Px(10500), ui::Px(8100)));
}

// Start-up gives the window its minimum size from outside, also when the window system tells
// the frame only once the window shows.
TEST(LayoutStartup, TheOuterFrameHasTheStartUpSize) {
  ResetAppState();
  frmMain& main = ui::Load<frmMain>();
  ASSERT_GT(main.lMinHeight, 0);
  main.show();
  const QSize outer(ui::Px(9600), ui::Px(main.lMinHeight));
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return main.frameGeometry().size() == outer; }))
      << main.frameGeometry().width() << "x" << main.frameGeometry().height();
  EXPECT_LT(main.height(), outer.height());
  ui::Unload(&main);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ResetAppState();
}

// After a minimised or maximised state the window comes back at its minimum size, centred.
TEST_F(LayoutResize, RestoreAfterMaximiseCentresTheMinimumSize) {
  SizeWindow(14000, 10000);
  w->bMinMax = true;
  w->Form_Resize();
  QApplication::processEvents();
  EXPECT_FALSE(w->bMinMax);
  EXPECT_EQ(w->frameGeometry().size(), QSize(ui::Px(9600), ui::Px(kMinHeight)));
  const QRect screen = w->screen()->availableGeometry();
  EXPECT_NEAR(w->frameGeometry().center().x(), screen.center().x(), 2);
  EXPECT_NEAR(w->frameGeometry().center().y(), screen.center().y(), 2);
  // Small images: every band of the cool bar is 310 high at least.
  for (int band = 1; band <= 8; ++band) EXPECT_EQ(w->CoolBar1->Bands(band).MinHeight(), 310) << band;
}

// The four boxes either fit (scroll bar at 0 and pushed out of the narrower panel) or the
// panel widens to show the scroll bar.
TEST_F(LayoutResize, ScrollBarShowsOnlyWhenTheBoxesDoNotFit) {
  w->picEqualizer->hide();
  SizeWindow(9600, kMinHeight);
  ASSERT_LT(ui::Twips(w->frameGeometry().height()), w->SidePanelNeededHeight());
  EXPECT_TWIPS(W(w->picVolume), 2835);
  EXPECT_TRUE(w->VScroll1->isVisible());
  EXPECT_LE(w->VScroll1->geometry().right(), w->picVolume->width());

  w->VScroll1->setValue(500);
  // Tall enough: the scroll position goes back to 0 and the bar lies outside the panel but
  // for a sliver.
  const double needed = w->SidePanelNeededHeight();
  SizeWindow(9600, std::ceil(needed / 15) * 15);
  EXPECT_GE(ui::Twips(w->frameGeometry().height()), w->SidePanelNeededHeight());
  EXPECT_EQ(w->VScroll1->value(), 0);
  EXPECT_TWIPS(W(w->picVolume), 2835 - 240);
  EXPECT_GT(w->VScroll1->geometry().right(), w->picVolume->width());
  EXPECT_TWIPS(T(w->pnlVolume), -15);

  // One pixel lower does not fit.
  SizeWindow(9600, std::ceil(needed / 15) * 15 - 15);
  EXPECT_TWIPS(W(w->picVolume), 2835);
}

TEST_F(LayoutResize, BoxesStackFromTheScrollPosition) {
  SizeWindow(9600, kMinHeight);
  for (int pos : {0, 35, 4000}) {
    w->VScroll1->setValue(pos);
    EXPECT_TWIPS(T(w->pnlVolume), -15 - pos) << pos;
    EXPECT_EQ(w->Panel1[0]->y(), w->pnlVolume->geometry().bottom() + 1 + ui::Px(30)) << pos;
    EXPECT_EQ(w->Panel1[1]->y(), w->Panel1[0]->geometry().bottom() + 1 + ui::Px(30)) << pos;
    EXPECT_EQ(w->pnlZoom->y(), w->Panel1[1]->geometry().bottom() + 1 + ui::Px(30)) << pos;
  }
}

// Each box collapses to 300 and expands again; exactly one of its two images shows and the
// boxes below move up or down with it.
TEST_F(LayoutResize, BoxesCollapseAndExpand) {
  struct Box {
    const char* name;
    void (frmMain::*collapse)();
    void (frmMain::*expand)();
    QFrame* frmMain::*box;
    double expanded;
  };
  SizeWindow(9600, 12000);
  const Box boxes[] = {
      {"play", &frmMain::imgPlayVolumeUp_Click, &frmMain::imgPlayVolumeDown_Click, nullptr, 2265},
      {"record", &frmMain::imgRecordVolumeUp_Click, &frmMain::imgRecordVolumeDown_Click, nullptr, 2265},
      {"scale", &frmMain::imgScaleUp_Click, &frmMain::imgScaleDown_Click, &frmMain::pnlZoom, 3360},
  };
  for (int i = 0; i < 3; ++i) {
    const Box& b = boxes[i];
    SCOPED_TRACE(b.name);
    QFrame* box = b.box ? w->*b.box : w->Panel1[i];
    QWidget* up = i == 0 ? static_cast<QWidget*>(w->imgPlayVolumeUp)
                         : i == 1 ? static_cast<QWidget*>(w->imgRecordVolumeUp) : w->imgScaleUp;
    QWidget* down = i == 0 ? static_cast<QWidget*>(w->imgPlayVolumeDown)
                           : i == 1 ? static_cast<QWidget*>(w->imgRecordVolumeDown) : w->imgScaleDown;
    (w->*b.collapse)();
    EXPECT_EQ(box->height(), ui::Px(300));
    EXPECT_TRUE(up->isHidden());
    EXPECT_FALSE(down->isHidden());
    EXPECT_EQ(w->pnlZoom->y(), w->Panel1[1]->geometry().bottom() + 1 + ui::Px(30));
    (w->*b.expand)();
    EXPECT_EQ(box->height(), ui::Px(b.expanded));
    EXPECT_FALSE(up->isHidden());
    EXPECT_TRUE(down->isHidden());
    EXPECT_EQ(w->Panel1[1]->y(), w->Panel1[0]->geometry().bottom() + 1 + ui::Px(30));
  }
}

// Collapsing the side panel leaves its header strip with the expand image; the editor takes
// the freed width and the scroll bar stays hidden, also across later re-layouts.
TEST_F(LayoutResize, SidePanelCollapsesAndShowsAgain) {
  SizeWindow(9600, kMinHeight);
  const int editorBefore = w->AudioEditor1->width();
  w->imgHide_Click();
  EXPECT_TRUE(w->bHideVolume);
  for (QWidget* box : {static_cast<QWidget*>(w->Panel1[0]), static_cast<QWidget*>(w->Panel1[1]),
                       static_cast<QWidget*>(w->pnlZoom), static_cast<QWidget*>(w->imgHide),
                       static_cast<QWidget*>(w->VScroll1)})
    EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
  EXPECT_FALSE(w->imgShow->isHidden());
  EXPECT_EQ(w->imgShow->x(), w->imgHide->x());
  EXPECT_TWIPS(W(w->picVolume), W(w->imgShow) + 45);
  EXPECT_TWIPS(W(w->pnlVolume), W(w->imgShow) + 120);
  EXPECT_EQ(w->picVolume->geometry().right(), w->centralWidget()->width() - 1);
  EXPECT_GT(w->AudioEditor1->width(), editorBefore + ui::Px(2000));
  EXPECT_TWIPS(W(w->AudioEditor1), L(w->picVolume) - 60);
  SizeWindow(11000, 8000);
  EXPECT_TRUE(w->VScroll1->isHidden());
  EXPECT_TWIPS(W(w->AudioEditor1), L(w->picVolume) - 60);

  // Lower than 9975: the scroll bar comes back with the boxes.
  SizeWindow(9600, kMinHeight);
  w->imgShow_Click();
  EXPECT_FALSE(w->bHideVolume);
  EXPECT_FALSE(w->Panel1[0]->isHidden());
  EXPECT_FALSE(w->pnlZoom->isHidden());
  EXPECT_FALSE(w->imgHide->isHidden());
  EXPECT_TRUE(w->imgShow->isHidden());
  EXPECT_FALSE(w->VScroll1->isHidden());
  EXPECT_TWIPS(W(w->pnlVolume), 2520);
  EXPECT_TWIPS(W(w->picVolume), 2835);
  EXPECT_EQ(w->AudioEditor1->width(), editorBefore);
}

// While the window is minimised or maximised the side panel's own resize lays out the editor
// block; with the cool bar at the bottom it always shows the scroll bar.
TEST_F(LayoutResize, SidePanelResizeWhileMaximised) {
  w->mnuTBBottom_Click();
  SizeWindow(9600, 14000);
  ASSERT_GE(ui::Twips(w->frameGeometry().height()), w->SidePanelNeededHeight());
  EXPECT_TWIPS(W(w->picVolume), 2835 - 240);
  w->bMinMax = true;
  w->picVolume_Resize();
  EXPECT_TWIPS(W(w->picVolume), 2835);
  EXPECT_TRUE(w->VScroll1->isVisible());
  EXPECT_TWIPS(W(w->AudioEditor1), L(w->picVolume) - 60);
  // Not maximised: the handler does nothing.
  w->bMinMax = false;
  w->SetSidePanelWidth(2000);
  w->picVolume_Resize();
  EXPECT_TWIPS(W(w->picVolume), 2000);
}

TEST_F(LayoutResize, EqualizerAndSourceStripsPlaceTheirControls) {
  w->picEqualizer->show();
  SizeWindow(12000, 9000);
  w->picEqualizer_Resize();
  EXPECT_TWIPS(H(w->GraphicEqualizer), H(w->picEqualizer) - 30);
  EXPECT_TWIPS(W(w->GraphicEqualizer), W(w->picEqualizer) - (W(w->pnlEqualizer) + 120));
  EXPECT_EQ(w->pnlEqualizer->height(), w->GraphicEqualizer->height());
  EXPECT_TWIPS(L(w->pnlEqualizer), W(w->picEqualizer) - (W(w->pnlEqualizer) + 60));
  EXPECT_TWIPS(T(w->cmdSetZero), H(w->pnlEqualizer) - (H(w->cmdSetZero) + 30));
  EXPECT_TWIPS(T(w->cmdApplyGraphic), T(w->cmdSetZero) - (H(w->cmdSetZero) + 30));
  // The strip's right-hand panel stays inside the strip.
  EXPECT_LE(w->pnlEqualizer->geometry().right(), w->picEqualizer->width());

  EXPECT_TWIPS(W(w->txtSource), W(w->picSource) - (L(w->txtSource) + 300));
}
