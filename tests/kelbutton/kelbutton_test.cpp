/*
 * Drives a push button control through real Qt widgets and checks where picture and caption sit
 * for the styles, how a click lifts the caption and lets it drop, how the colour follows the
 * enabled state, and what is stored and loaded. Most tests build a ButtonWindow, act on it through
 * setters or synthetic events, and compare positions in twips, 15 to the pixel. Events are
 * delivered synchronously, so Click handlers have finished when a click helper returns. The
 * caption's return needs the event loop, which WaitUntilReleased runs. A Spy hears signals from
 * its construction on, so it has to exist before the action it records.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <memory>

#include "controls/kelbutton/kelButton.h"

namespace {

// A window holding one button of W x H twips (whole pixels), shown on the offscreen screen.
struct ButtonWindow {
  // Must stay declared before button, whose initialiser passes this widget as the parent. Members
  // are initialised in declaration order.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Owned by the window as its Qt parent, so there is no delete here and the pointer dies with the
  // window.
  kelButton* button = new kelButton(window.get());
  // The defaults give 990 / 15 = 66 by 360 / 15 = 24 pixels. The division is integral, so a size
  // that is not a multiple of 15 would lose its remainder and the twip values expected by the
  // tests would no longer match.
  explicit ButtonWindow(int widthTwips = 990, int heightTwips = 360) {
    window->resize(400, 300);
    button->setGeometry(10, 10, widthTwips / 15, heightTwips / 15);
    window->show();
  }
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
  // Qt reports the buttons held after the event: a press includes its own button, a release of the
  // sole button leaves none.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                Qt::NoModifier);
  // sendEvent goes straight to the target without hit testing and returns once the event is
  // handled, so the event can live on the stack and pos need not decide which widget receives it.
  QApplication::sendEvent(target, &e);
}

// The target has to survive the press, because the release goes to the same pointer. After the
// release it is not touched again, so a Click handler may delete it.
void ClickAt(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(target, QEvent::MouseButtonPress, pos, button);
  SendMouse(target, QEvent::MouseButtonRelease, pos, button);
}

void ClickCentre(QWidget* target) { ClickAt(target, target->rect().center()); }

// Lets events run until the button's caption has gone back down, or the time runs out.
qint64 WaitUntilReleased(kelButton* b, int limitMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  // Running out of time is not reported as a failure. Callers notice it through the position or
  // the elapsed time they check afterwards.
  while (b->Pressed() && clock.elapsed() < limitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return clock.elapsed();
}

// Records the button's signals.
struct Spy {
  QObject context;  // the connections end with the spy
  QStringList changed;
  int clicks = 0;
  // The lambdas capture this, so the spy has to stay at one address. Its QObject member already
  // makes it impossible to copy.
  explicit Spy(kelButton* b) {
    QObject::connect(b, &kelButton::propertyChanged, &context,
                     [this](const QString& n) { changed << n; });
    QObject::connect(b, &kelButton::Click, &context, [this] { ++clicks; });
  }
};

QPixmap SolidPixmap(int side) {
  QPixmap p(side, side);
  p.fill(Qt::red);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layout

struct LayoutCase {
  int style;
  int width, height;  // twips
  bool pictureVisible;
  // Compared only where pictureVisible is true, so the 0 in the style 2 rows is a filler.
  float pictureLeft;
  float captionLeft, captionWidth, captionTop;  // with the unmeasured caption height 195
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Failures then name the style and size instead of dumping bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << "style " << c.style << " on " << c.width << "x" << c.height;
}

class KelButtonLayout : public ::testing::TestWithParam<LayoutCase> {};

// Neither a font nor a caption is put here, so the caption height stays at its unmeasured 195
// twips and the expected positions do not depend on the fonts of the machine.
TEST_P(KelButtonLayout, PlacesPictureAndCaptionBox) {
  const LayoutCase& c = GetParam();
  ButtonWindow w(c.width, c.height);
  w.button->SetStyle(c.style);
  EXPECT_EQ(w.button->PictureVisible(), c.pictureVisible);
  if (c.pictureVisible) {
    EXPECT_FLOAT_EQ(w.button->PictureLeftTwips(), c.pictureLeft);
    EXPECT_FLOAT_EQ(w.button->PictureTopTwips(), 45.0f);
    EXPECT_FLOAT_EQ(w.button->PictureSizeTwips(), 240.0f);
  }
  EXPECT_FLOAT_EQ(w.button->CaptionHeightTwips(), 195.0f);
  EXPECT_FLOAT_EQ(w.button->CaptionLeftTwips(), c.captionLeft);
  EXPECT_FLOAT_EQ(w.button->CaptionWidthTwips(), c.captionWidth);
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), c.captionTop);
  // isVisibleTo asks whether the picture would show if the button did, so the answer does not
  // depend on the state of the window around it.
  EXPECT_EQ(w.button->PictureWidget()->isVisibleTo(w.button), c.pictureVisible);
}

// Style 0 on 990 x 360 gives a caption width of 990 - 270 = 720 and a top of 180 - 97.5 = 82.5.
// Style 1 gives a picture left of (990 - 240) / 2 = 375, a width of 990 - 30 = 960 and a top of
// (360 - 285) / 2 - 97.5 + 285 = 225.
INSTANTIATE_TEST_SUITE_P(
    Styles, KelButtonLayout,
    ::testing::Values(
        // picture left of the caption; the box ends 15 twips beyond the right edge
        LayoutCase{0, 990, 360, true, 45, 285, 720, 82.5f},
        // picture above, caption centred in the band below it
        LayoutCase{1, 990, 360, true, 375, 15, 960, 225},
        LayoutCase{2, 990, 360, false, 0, 15, 960, 82.5f},
        // any other value lays out as 1
        LayoutCase{5, 990, 360, true, 375, 15, 960, 225},
        LayoutCase{-1, 990, 360, true, 375, 15, 960, 225},
        // odd sizes keep their fractions
        LayoutCase{0, 1215, 345, true, 45, 285, 945, 75},
        LayoutCase{1, 1005, 600, true, 382.5f, 15, 975, 345},
        // narrower than the margins: the width goes negative, nothing breaks
        LayoutCase{0, 150, 150, true, 45, 285, -120, -22.5f},
        LayoutCase{2, 15, 150, false, 0, 15, -15, -22.5f}));

TEST(KelButton, NewButtonDefaults) {
  ButtonWindow w;
  EXPECT_EQ(w.button->Style(), 0);
  EXPECT_TRUE(w.button->Caption().isEmpty());
  EXPECT_TRUE(w.button->Picture().isNull());
  EXPECT_TRUE(w.button->Enabled());
  // With NoFocus neither Tab nor a click moves the keyboard focus to the button.
  EXPECT_EQ(w.button->focusPolicy(), Qt::NoFocus);
}

// Putting a font or a caption replaces the fixed 195 twips by the real line height. From the
// second style on, the small font follows the big one, so the height has to shrink again as well
// as grow.
TEST(KelButton, MeasuredCaptionHeightIsOneLineOfTheFont) {
  ButtonWindow w;
  QFont small = QApplication::font();
  small.setPixelSize(10);
  QFont big = small;
  big.setPixelSize(30);

  for (int style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    w.button->SetStyle(style);
    for (const QFont& f : {small, big}) {
      w.button->SetFont(f);
      // The metrics are taken for the caption widget so that they use its resolution. Height is in
      // pixels, hence the factor 15.
      const float lh = QFontMetrics(f, w.button->CaptionWidget()).height() * 15.0f;
      EXPECT_FLOAT_EQ(w.button->CaptionHeightTwips(), lh);
      // A caption with access keys and a literal ampersand stays one line high.
      w.button->SetCaption(QStringLiteral("&Save && Exit"));
      EXPECT_FLOAT_EQ(w.button->CaptionHeightTwips(), lh);
      // Style 1 centres the caption in the band below 285 twips, the others in the full height of
      // 360. A line of 300 twips would start at 37.5 - 150 + 285 = 172.5 or at 180 - 150 = 30.
      const float expectedTop =
          style == 1 ? (360.0f - 285.0f) / 2.0f - lh / 2.0f + 285.0f : 180.0f - lh / 2.0f;
      EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), expectedTop);
    }
  }
  // Guards the loop above: if both fonts were equally high, it would not show that the height
  // follows the font.
  EXPECT_GT(QFontMetrics(big).height(), QFontMetrics(small).height());
}

TEST(KelButton, FrameLinesFollowEveryResize) {
  ButtonWindow w;
  struct Expect {
    // 0 is the top line, 1 the left, 2 the bottom and 3 the right. Top and left lie 15 twips in
    // from their edges, bottom and right 15 twips short of theirs.
    int index;
    QLineF line;
  };
  for (const Expect& e : {Expect{0, QLineF(0, 15, 990, 15)}, Expect{1, QLineF(15, 0, 15, 360)},
                          Expect{2, QLineF(0, 345, 990, 345)}, Expect{3, QLineF(975, 0, 975, 360)}}) {
    EXPECT_EQ(w.button->FrameLineTwips(e.index), e.line) << e.index;
  }
  // In twips this is 1500 x 600, so the bottom line moves to 600 - 15 = 585 and the right one to
  // 1500 - 15 = 1485. No events are run before the checks, so the lines have to be up to date when
  // resize returns.
  w.button->resize(100, 40);
  EXPECT_EQ(w.button->FrameLineTwips(2), QLineF(0, 585, 1500, 585));
  EXPECT_EQ(w.button->FrameLineTwips(3), QLineF(1485, 0, 1485, 600));
  // and the layout ran after the frame
  EXPECT_FLOAT_EQ(w.button->CaptionWidthTwips(), 1500 - 270);
}

TEST(KelButton, FrameDrawsHighlightInsideTopLeftAndShadowOnLastPixels) {
  // The last row is 9 and the last column 19. The bottom line at 150 - 15 = 135 twips falls on row
  // 9 and the right line at 300 - 15 = 285 on column 19, while top and left at 15 twips fall on
  // pixel 1.
  ButtonWindow w(300, 150);  // 20 x 10 pixels
  QPixmap shot = w.button->grab();
  const QImage img = shot.toImage();
  const QPalette& pal = w.button->palette();
  // The probed points keep away from the corners, where a highlight and a shadow line cross and
  // the drawing order would decide the colour.
  EXPECT_EQ(img.pixel(5, 1), pal.color(QPalette::Light).rgb());
  EXPECT_EQ(img.pixel(1, 5), pal.color(QPalette::Light).rgb());
  EXPECT_EQ(img.pixel(5, 9), pal.color(QPalette::Shadow).rgb());
  EXPECT_EQ(img.pixel(19, 5), pal.color(QPalette::Shadow).rgb());
  // the outermost top row and left column show the background
  EXPECT_EQ(img.pixel(5, 0), pal.color(QPalette::Button).rgb());
  EXPECT_EQ(img.pixel(0, 5), pal.color(QPalette::Button).rgb());
}

TEST(KelButton, PuttingThePictureMovesNothing) {
  ButtonWindow w;
  for (int style : {0, 1, 2}) {
    w.button->SetStyle(style);
    w.button->SetCaption(QStringLiteral("Apply"));
    // Read after SetCaption, because that put measures the caption and may move it. Taken earlier,
    // the values would differ for a reason unrelated to the picture.
    const float left = w.button->CaptionLeftTwips(), top = w.button->CaptionTopTwips(),
                width = w.button->CaptionWidthTwips(), pic = w.button->PictureLeftTwips();
    const QRect picRect = w.button->PictureWidget()->geometry();
    // Created after the style and caption puts, so that Picture is the one name it hears. Its
    // connections end with this pass of the loop.
    Spy changed(w.button);
    w.button->SetPicture(SolidPixmap(64));
    EXPECT_FLOAT_EQ(w.button->CaptionLeftTwips(), left);
    EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), top);
    EXPECT_FLOAT_EQ(w.button->CaptionWidthTwips(), width);
    EXPECT_FLOAT_EQ(w.button->PictureLeftTwips(), pic);
    // the box keeps its 240 x 240 twips whatever the picture's size
    EXPECT_EQ(w.button->PictureWidget()->geometry(), picRect);
    EXPECT_EQ(picRect.size(), QSize(16, 16));
    EXPECT_EQ(changed.changed, QStringList{"Picture"});
  }
}

TEST(KelButton, PicturePutFromAnIcon) {
  ButtonWindow w;
  w.button->SetPicture(QIcon(SolidPixmap(32)));
  EXPECT_FALSE(w.button->Picture().isNull());
  // A null icon clears the picture put just before, so the check fails if the put ignores it.
  w.button->SetPicture(QIcon());
  EXPECT_TRUE(w.button->Picture().isNull());
}

// A put announces its own name once, in call order. The measuring and layout that a put sets off
// must not add names to the list.
TEST(KelButton, PutsNotifyTheContainer) {
  ButtonWindow w;
  Spy changed(w.button);
  w.button->SetEnabled(false);
  w.button->SetFont(QApplication::font());
  w.button->SetCaption(QStringLiteral("x"));
  w.button->SetStyle(1);
  EXPECT_EQ(changed.changed, (QStringList{"Enabled", "Font", "Caption", "Style"}));
}

// ---------------------------------------------------------------------------------------
// Clicks and the press effect

class KelButtonClick : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no press or property carries over from one
  // to the next.
  ButtonWindow w;
  void SetUp() override {
    // This put measures the caption, so its height is the font's and no longer 195. The tests
    // below therefore read the laid-out top from the button instead of using a constant.
    w.button->SetCaption(QStringLiteral("&OK"));
    w.button->SetPicture(SolidPixmap(16));
  }
};

// A click on the caption or picture has to count as one click of the button. A child that both
// raised Click and passed the mouse events on would count twice.
TEST_F(KelButtonClick, FaceCaptionAndPictureEachRaiseOneClick) {
  const float laidOut = w.button->CaptionTopTwips();
  struct Target {
    const char* name;
    QWidget* widget;
    QPoint pos;
  };
  // Positions are relative to the widget in the same row. The point (1, 1) is where the two
  // highlight lines cross.
  const Target targets[] = {
      {"face", w.button, QPoint(w.button->width() - 2, 2)},
      {"frame line", w.button, QPoint(1, 1)},
      {"caption", w.button->CaptionWidget(), w.button->CaptionWidget()->rect().center()},
      {"picture", w.button->PictureWidget(), w.button->PictureWidget()->rect().center()},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    int clicks = 0;
    float topDuringHandler = 0;
    bool pressedDuringHandler = false;
    // The handler refers to locals of this pass, so it is disconnected before they go out of
    // scope. Left connected, it would write through dangling references at the next target's
    // click.
    auto c = QObject::connect(w.button, &kelButton::Click, [&] {
      ++clicks;
      topDuringHandler = w.button->CaptionTopTwips();
      pressedDuringHandler = w.button->Pressed();
    });
    ClickAt(t.widget, t.pos);
    QObject::disconnect(c);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(pressedDuringHandler);
    // The caption jumps up, not down.
    EXPECT_FLOAT_EQ(topDuringHandler, laidOut - 15.0f);
    // The handler has returned, but no events have run since, so the press has not ended yet.
    EXPECT_TRUE(w.button->Pressed());
    // Lets the caption drop before the next target is clicked, so that each pass starts from the
    // laid-out position.
    WaitUntilReleased(w.button);
    EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut);
  }
}

// The handler runs events for 300 ms, longer than the 250 ms delay. A delay counted from the click
// would expire inside the handler and fail its Pressed check, so the count has to start when the
// handler returns.
TEST_F(KelButtonClick, CaptionReturns250msAfterTheHandlerReturned) {
  const float laidOut = w.button->CaptionTopTwips();
  const int captionPixelTop = w.button->CaptionWidget()->y();
  QElapsedTimer sinceHandler;
  QObject::connect(w.button, &kelButton::Click, [&] {
    // A slow handler: the caption stays raised all the while.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(w.button->Pressed());
    // The 15 twips of the lift are one whole pixel of the caption widget.
    EXPECT_EQ(w.button->CaptionWidget()->y(), captionPixelTop - 1);
    sinceHandler.start();
  });
  ClickCentre(w.button);
  WaitUntilReleased(w.button);
  const qint64 elapsed = sinceHandler.elapsed();
  // The lower bound lets the timer fire up to 5 ms early. The upper one leaves room for a slow
  // machine, yet lies below the 3000 ms limit of WaitUntilReleased, so a caption that stays up
  // fails here too.
  EXPECT_GE(elapsed, 245);
  EXPECT_LT(elapsed, 1000);
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut);
  EXPECT_EQ(w.button->CaptionWidget()->y(), captionPixelTop);
}

TEST_F(KelButtonClick, OverlappingClicksEndAtTheLaidOutPosition) {
  const float laidOut = w.button->CaptionTopTwips();
  Spy clicks(w.button);
  ClickCentre(w.button);
  // Runs what the first click left pending, but does not wait out the delay, so the second click
  // meets a caption that is still raised.
  QApplication::processEvents();
  ClickCentre(w.button);  // the first press has not ended yet
  // The lift does not add up: two overlapping clicks leave the caption 15 twips above its place,
  // not 30.
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut - 15.0f);
  ClickCentre(w.button->CaptionWidget());
  WaitUntilReleased(w.button);
  EXPECT_EQ(clicks.clicks, 3);
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut);
}

TEST_F(KelButtonClick, LayoutWhileRaisedStillEndsAtTheNewPosition) {
  ClickCentre(w.button);
  w.button->SetStyle(1);
  const float lh = w.button->CaptionHeightTwips();
  // The style 1 formula with the measured height. For a line of 255 twips it gives 37.5 - 127.5 +
  // 285 = 195, so the caption shows at 180 while raised and drops to 195, not to its old style 0
  // place.
  const float laidOut = (360.0f - 285.0f) / 2.0f - lh / 2.0f + 285.0f;
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut - 15.0f);
  WaitUntilReleased(w.button);
  EXPECT_FLOAT_EQ(w.button->CaptionTopTwips(), laidOut);
}

TEST_F(KelButtonClick, OtherButtonsReleaseOutsideAndDisabledRaiseNothing) {
  Spy clicks(w.button);
  ClickAt(w.button, QPoint(5, 5), Qt::RightButton);
  SendMouse(w.button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  // The button is 66 pixels wide, so x = 500 lies outside. A left press followed by a release out
  // there is no click.
  SendMouse(w.button, QEvent::MouseButtonRelease, QPoint(500, 5), Qt::LeftButton);
  EXPECT_EQ(clicks.clicks, 0);

  w.button->SetEnabled(false);
  ClickCentre(w.button);
  ClickCentre(w.button->CaptionWidget());
  ClickCentre(w.button->PictureWidget());
  EXPECT_EQ(clicks.clicks, 0);
  EXPECT_FALSE(w.button->Pressed());

  // Exactly one click after enabling again shows that the presses made while disabled left nothing
  // behind.
  w.button->SetEnabled(true);
  ClickCentre(w.button);
  EXPECT_EQ(clicks.clicks, 1);
  WaitUntilReleased(w.button);
}

// O is the access key of the caption "&OK", and even with Alt it raises no click. The keys are
// sent directly because a button without focus would not receive them from the keyboard.
TEST_F(KelButtonClick, KeysDoNothing) {
  Spy clicks(w.button);
  for (auto [key, mods] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                           std::pair{Qt::Key_Enter, Qt::NoModifier},
                           std::pair{Qt::Key_Space, Qt::NoModifier},
                           std::pair{Qt::Key_O, Qt::AltModifier}, std::pair{Qt::Key_O, Qt::NoModifier}}) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w.button, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w.button, &release);
    // Qt hands a key event that was not accepted on to the parent widget, so the surrounding
    // window can still act on it.
    EXPECT_FALSE(press.isAccepted());
  }
  EXPECT_EQ(clicks.clicks, 0);
  EXPECT_FALSE(w.button->Pressed());
}

// Click is raised from the release, so the button is destroyed while its own event handling is
// still on the stack. Nothing after the signal may touch its members.
TEST(KelButton, HandlerMayDeleteTheWindowHoldingTheButton) {
  // A raw pointer, because the handler does the deleting. A smart pointer here would delete the
  // window a second time.
  auto* window = new QWidget;
  auto* button = new kelButton(window);
  button->setGeometry(0, 0, 66, 24);
  window->show();
  QPointer<kelButton> guard(button);
  QObject::connect(button, &kelButton::Click, [window] { delete window; });
  ClickCentre(button);
  EXPECT_TRUE(guard.isNull());
  // Gives a timer or queued call left over from the press a chance to run after the button is
  // gone.
  QApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// Enabled look

TEST(KelButton, CaptionColourFollowsEnabledGetAndPut) {
  ButtonWindow w;
  const QPalette& pal = w.button->palette();
  const QColor text = pal.color(QPalette::Active, QPalette::ButtonText);
  // The disabled look takes the WindowText role of the disabled group, not its ButtonText.
  const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
  // With equal colours the checks below could not tell the two states apart, so the test stops
  // here.
  ASSERT_NE(text, grey);
  EXPECT_EQ(w.button->CaptionColor(), text);
  w.button->SetEnabled(false);
  EXPECT_EQ(w.button->CaptionColor(), grey);
  EXPECT_FALSE(w.button->Enabled());
  w.button->SetEnabled(true);
  EXPECT_EQ(w.button->CaptionColor(), text);
  // The button's own setEnabled updates the colour at once, unlike the qualified QWidget call
  // further down.
  w.button->setEnabled(false);
  EXPECT_EQ(w.button->CaptionColor(), grey);
  w.button->setEnabled(true);
  EXPECT_EQ(w.button->CaptionColor(), text);

  // Something else disabling the button changes the colour only at the next get.
  w.button->QWidget::setEnabled(false);
  EXPECT_EQ(w.button->CaptionColor(), text);
  // The get itself refreshes the colour, so the unchanged colour has to be checked before this
  // line and the grey one after it.
  EXPECT_FALSE(w.button->Enabled());
  EXPECT_EQ(w.button->CaptionColor(), grey);
}

TEST(KelButton, CaptionIsDrawnInTheChosenColour) {
  ButtonWindow w(1500, 600);
  // Counting takes exact colour matches. Big, heavy letters leave pixels that are fully covered,
  // where blended edge pixels would not match.
  QFont f = QApplication::font();
  f.setPixelSize(20);
  w.button->SetFont(f);
  w.button->SetStyle(2);
  w.button->SetCaption(QStringLiteral("WWWW"));
  auto countColour = [&](const QColor& c) {
    const QImage img = w.button->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == c.rgb()) ++n;
    return n;
  };
  const QPalette& pal = w.button->palette();
  EXPECT_GT(countColour(pal.color(QPalette::Active, QPalette::ButtonText)), 0);
  w.button->SetEnabled(false);
  EXPECT_GT(countColour(pal.color(QPalette::Disabled, QPalette::WindowText)), 0);
}

// ---------------------------------------------------------------------------------------
// Stored properties

TEST(KelButton, WritesOnlyWhatDiffersFromItsDefaultButAlwaysFontAndPicture) {
  ButtonWindow w;
  QVariantMap bag;
  w.button->WriteProperties(bag);
  // QVariantMap keeps its keys sorted, so the list is in alphabetical order whatever the order of
  // writing.
  EXPECT_EQ(bag.keys(), (QStringList{"Font", "Picture"}));

  w.button->SetEnabled(false);
  w.button->SetCaption(QStringLiteral("&Apply"));
  w.button->SetStyle(2);
  w.button->SetPicture(SolidPixmap(16));
  // Without this, entries from the first write could stand in for ones that the second write left
  // out.
  bag.clear();
  w.button->WriteProperties(bag);
  EXPECT_EQ(bag.value("Enabled").toBool(), false);
  EXPECT_EQ(bag.value("Caption").toString(), QStringLiteral("&Apply"));
  EXPECT_EQ(bag.value("Style").toInt(), 2);
  EXPECT_FALSE(bag.value("Picture").value<QPixmap>().isNull());
}

TEST(KelButton, LoadSetsValuesWithoutMeasuringAndKeepsTheOldColour) {
  QFont big = QApplication::font();
  big.setPixelSize(40);
  QVariantMap bag{{"Enabled", false},
                  {"Font", big},
                  {"Caption", QStringLiteral("Exit")},
                  {"Picture", SolidPixmap(16)},
                  {"Style", 0}};

  auto window = std::make_unique<QWidget>();
  auto* button = new kelButton(window.get());
  Spy changed(button);
  button->ReadProperties(bag);
  button->setGeometry(0, 0, 66, 24);  // the container sizes it after the load
  window->show();

  EXPECT_EQ(button->Caption(), QStringLiteral("Exit"));
  EXPECT_EQ(button->Font().pixelSize(), 40);
  EXPECT_FALSE(button->Picture().isNull());
  // not measured: still centred as a 195-twip box
  EXPECT_FLOAT_EQ(button->CaptionHeightTwips(), 195.0f);
  EXPECT_FLOAT_EQ(button->CaptionTopTwips(), 82.5f);
  // only the picture went through its put
  EXPECT_EQ(changed.changed, QStringList{"Picture"});

  // disabled from the start, yet in the button-text colour until Enabled is read
  const QPalette& pal = button->palette();
  EXPECT_EQ(button->CaptionColor(), pal.color(QPalette::Active, QPalette::ButtonText));
  Spy clicks(button);
  ClickCentre(button);
  EXPECT_EQ(clicks.clicks, 0);
  // Reading Enabled is what turns the colour grey, so it has to come before the colour check that
  // follows.
  EXPECT_FALSE(button->Enabled());
  EXPECT_EQ(button->CaptionColor(), pal.color(QPalette::Disabled, QPalette::WindowText));

  // a put of the caption measures it
  button->SetCaption(QStringLiteral("Exit"));
  // 195 twips are 13 pixels, and a line of the 40-pixel font is taller than that.
  EXPECT_GT(button->CaptionHeightTwips(), 195.0f);
}

TEST(KelButton, LoadOfAnEmptyStoreGivesTheDefaults) {
  auto window = std::make_unique<QWidget>();
  QFont ambient = QApplication::font();
  ambient.setPixelSize(17);
  // With no Font stored, the load falls back to the font of the parent. The 17 pixels set here
  // make it recognisable.
  window->setFont(ambient);
  auto* button = new kelButton(window.get());
  // Values other than the defaults are put first, so the load has to overwrite them and not merely
  // leave them alone.
  button->SetCaption(QStringLiteral("old"));
  button->SetStyle(1);
  button->ReadProperties(QVariantMap{});
  EXPECT_TRUE(button->Enabled());
  EXPECT_EQ(button->Font().pixelSize(), 17);
  EXPECT_TRUE(button->Caption().isEmpty());
  EXPECT_TRUE(button->Picture().isNull());
  EXPECT_EQ(button->Style(), 0);
}

TEST(KelButton, RoundTripThroughTheStore) {
  ButtonWindow a;
  QFont f = QApplication::font();
  f.setPixelSize(13);
  a.button->SetFont(f);
  a.button->SetCaption(QStringLiteral("&System info..."));
  // A style outside 0 to 2 lays out as 1 but is kept as given, so 7 has to come back as 7.
  a.button->SetStyle(7);
  QVariantMap bag;
  a.button->WriteProperties(bag);

  ButtonWindow b;
  b.button->ReadProperties(bag);
  EXPECT_EQ(b.button->Caption(), a.button->Caption());
  EXPECT_EQ(b.button->Font().pixelSize(), 13);
  EXPECT_EQ(b.button->Style(), 7);
  EXPECT_TRUE(b.button->Enabled());
}

namespace {

// Window, font and style are the same for every caption, so two images can differ only through the
// text drawn. Grabbing just the caption widget leaves frame and picture out.
QImage CaptionImage(const QString& caption) {
  ButtonWindow w(1500, 600);
  QFont f = QApplication::font();
  f.setPixelSize(20);
  w.button->SetFont(f);
  w.button->SetStyle(2);
  w.button->SetCaption(caption);
  return w.button->CaptionWidget()->grab().toImage();
}

}  // namespace

TEST(KelButton, AccessKeyIsUnderlinedAndDoubleAmpersandIsOne) {
  // "&OK" draws "OK" with an underline; "O&&K" draws an ampersand between the letters, which
  // is neither "OK" nor "O" with an underlined "K".
  EXPECT_NE(CaptionImage("&OK"), CaptionImage("OK"));
  EXPECT_NE(CaptionImage("O&&K"), CaptionImage("OK"));
  EXPECT_NE(CaptionImage("O&&K"), CaptionImage("O&K"));
}
