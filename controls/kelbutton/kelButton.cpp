/*
 * Implements a push button out of a child caption and a child picture. Positions are kept in
 * twips, 15 to the pixel, and become pixels when the parts are placed or the frame is painted.
 * Changes of caption or font run MeasureCaption, then Layout, which ends in PlaceParts; a resize
 * recomputes the frame and the layout. A left click released inside the button raises the caption,
 * emits Click and lets pressTimer_ lower it again. ReadProperties and WriteProperties carry the
 * same state to and from a property bag.
 */
#include "controls/kelbutton/kelButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <cmath>

namespace {

constexpr float kTwipsPerPixel = 15.0f;

// Goes to the nearest pixel: 22 twips give 1, 23 give 2.
int ToPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// These names serve both as keys in the property bag and as the argument of propertyChanged, so
// renaming one leaves existing bags unread and listeners unmatched.
const QString kEnabled = QStringLiteral("Enabled");
const QString kFont = QStringLiteral("Font");
const QString kCaption = QStringLiteral("Caption");
const QString kPicture = QStringLiteral("Picture");
const QString kStyle = QStringLiteral("Style");

}  // namespace

// The caption label: one line of centred text on a transparent background, in the colour
// the button chose; "&" marks an underlined access letter.
class kelButtonCaption : public QWidget {
 public:
  explicit kelButtonCaption(kelButton* owner) : QWidget(owner), owner_(owner) {
    // Presses on the caption land on the button itself, in the button's own coordinates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  QString text;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(owner_->CaptionColor());
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
               text);
  }

 private:
  kelButton* owner_;
};

// The picture box: the picture stretched to fill it.
class kelButtonPicture : public QWidget {
 public:
  explicit kelButtonPicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  QPixmap picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), picture);
  }
};

kelButton::kelButton(QWidget* parent) : QWidget(parent) {
  // A click leaves the keyboard focus where it was, for instance in a list beside the button.
  setFocusPolicy(Qt::NoFocus);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  Image1 = new kelButtonPicture(this);
  Label1 = new kelButtonCaption(this);
  pressTimer_.setInterval(250);
  pressTimer_.setSingleShot(true);
  pressTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pressTimer_, &QTimer::timeout, this, &kelButton::PressTimerFired);
  PlaceParts();
}

kelButton::~kelButton() = default;

QSize kelButton::sizeHint() const { return QSize(66, 24); }

float kelButton::WidthTwips() const { return static_cast<float>(width()) * kTwipsPerPixel; }
float kelButton::HeightTwips() const { return static_cast<float>(height()) * kTwipsPerPixel; }

bool kelButton::Enabled() {
  // WA_ForceDisabled tells whether the button itself was disabled; isEnabled would also be false
  // under a disabled parent. Reading has a side effect: the caption colour is brought up to date,
  // which ReadProperties does not do.
  const bool enabled = !testAttribute(Qt::WA_ForceDisabled);
  UpdateCaptionColor();
  return enabled;
}

void kelButton::SetEnabled(bool enabled) {
  QWidget::setEnabled(enabled);
  emit propertyChanged(kEnabled);
  UpdateCaptionColor();
}

void kelButton::UpdateCaptionColor() {
  const bool grey = testAttribute(Qt::WA_ForceDisabled);
  // captionGrey_ holds the state the caption was last painted for, so repeated reads of Enabled
  // cause no repaint.
  if (grey != captionGrey_) {
    captionGrey_ = grey;
    Label1->update();
  }
}

QColor kelButton::CaptionColor() const {
  return captionGrey_ ? palette().color(QPalette::Disabled, QPalette::WindowText)
                      : palette().color(QPalette::Active, QPalette::ButtonText);
}

QFont kelButton::Font() const { return Label1->font(); }

void kelButton::SetFont(const QFont& font) {
  Label1->setFont(font);
  // Measured before the layout, because each style centres the caption by captionHeight_.
  MeasureCaption();
  Layout();
  emit propertyChanged(kFont);
}

QString kelButton::Caption() const { return Label1->text; }

void kelButton::SetCaption(const QString& caption) {
  Label1->text = caption;
  Label1->update();
  MeasureCaption();
  Layout();
  emit propertyChanged(kCaption);
}

QPixmap kelButton::Picture() const { return Image1->picture; }

void kelButton::SetPicture(const QPixmap& picture) {
  Image1->picture = picture;
  Image1->update();
  emit propertyChanged(kPicture);
}

void kelButton::SetPicture(const QIcon& icon) {
  const int side = ToPixels(kPictureSize);
  // A null icon clears the picture.
  SetPicture(icon.isNull() ? QPixmap() : icon.pixmap(QSize(side, side)));
}

void kelButton::SetStyle(int32_t style) {
  style_ = style;
  Layout();
  emit propertyChanged(kStyle);
}

QFont kelButton::AmbientFont() const {
  return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void kelButton::ReadProperties(const QVariantMap& bag) {
  // The enabled state goes to the window directly; the caption colour follows at the next
  // get or put of Enabled.
  QWidget::setEnabled(bag.value(kEnabled, true).toBool());
  const QVariant font = bag.value(kFont);
  // A bag without a usable font takes the parent's font, or the application's when there is no
  // parent.
  Label1->setFont(font.canConvert<QFont>() ? font.value<QFont>() : AmbientFont());
  Label1->text = bag.value(kCaption, QString()).toString();
  Label1->update();
  const QVariant picture = bag.value(kPicture);
  SetPicture(picture.canConvert<QPixmap>() ? picture.value<QPixmap>() : QPixmap());
  style_ = bag.value(kStyle, 0).toInt();
}

void kelButton::WriteProperties(QVariantMap& bag) const {
  const bool enabled = !testAttribute(Qt::WA_ForceDisabled);
  // Values equal to the defaults in ReadProperties are removed instead of stored, so a bag used
  // before keeps no outdated entry. Font and picture are written whatever they are.
  if (!enabled) bag.insert(kEnabled, false);
  else bag.remove(kEnabled);
  bag.insert(kFont, Label1->font());
  if (!Label1->text.isEmpty()) bag.insert(kCaption, Label1->text);
  else bag.remove(kCaption);
  bag.insert(kPicture, Image1->picture);
  if (style_ != 0) bag.insert(kStyle, style_);
  else bag.remove(kStyle);
}

void kelButton::MeasureCaption() {
  // One line of the caption in its font: its height becomes the caption box's height. The
  // width is the layout's business.
  const QFontMetrics fm(Label1->font(), Label1);
  captionHeight_ = static_cast<float>(fm.height()) * kTwipsPerPixel;
}

void kelButton::Frame() {
  const float w = WidthTwips();
  const float h = HeightTwips();
  // The lines lie 15 twips, one pixel, in from the edges. At 66 by 24 pixels w is 990 and h is
  // 360, so the bottom line is at 345, which is pixel row 23, the last one.
  lines_[0] = QLineF(0, 15, w, 15);          // top, highlight
  lines_[1] = QLineF(15, 0, 15, h);          // left, highlight
  lines_[2] = QLineF(0, h - 15, w, h - 15);  // bottom, dark shadow
  lines_[3] = QLineF(w - 15, 0, w - 15, h);  // right, dark shadow
  update();
}

QLineF kelButton::FrameLineTwips(int index) const {
  // An index outside 0 to 3 gives a null line.
  return index >= 0 && index < 4 ? lines_[index] : QLineF();
}

void kelButton::Layout() {
  const float w = WidthTwips();
  const float h = HeightTwips();
  const float it = kPictureTop, iw = kPictureSize, ih = kPictureSize;
  const float lh = captionHeight_;
  // Style 0 puts the caption to the right of the picture, 2 shows the caption alone, and any other
  // value puts the caption below the picture.
  if (style_ == 0) {
    pictureVisible_ = true;
    pictureLeft_ = 45.0f;
    captionLeft_ = 45.0f + iw;
    captionWidth_ = w - (iw + 30.0f);
    // Centred in the height: with h 360 and lh 240 the top is 180 - 120 = 60 twips, or 4 pixels.
    captionTop_ = h / 2.0f - lh / 2.0f;
  } else if (style_ == 2) {
    pictureVisible_ = false;
    captionLeft_ = 15.0f;
    captionWidth_ = w - 30.0f;
    captionTop_ = h / 2.0f - lh / 2.0f;
  } else {
    pictureVisible_ = true;
    pictureLeft_ = w / 2.0f - iw / 2.0f;
    captionLeft_ = 15.0f;
    captionWidth_ = w - 30.0f;
    // ih + it is the picture's lower edge, and the caption is centred in what remains below it.
    // With h 900, that edge at 500 and lh 240, the top is 200 - 120 + 500 = 580.
    captionTop_ = (h - (ih + it)) / 2.0f - lh / 2.0f + (ih + it);
  }
  PlaceParts();
}

// The lift is applied on reading and captionTop_ itself stays untouched, so repeated presses
// cannot add up and lowering needs only raised_ cleared and PlaceParts.
float kelButton::CaptionTopTwips() const { return raised_ ? captionTop_ - kPressLift : captionTop_; }

void kelButton::PlaceParts() {
  // A control narrower than its margins gives the caption box no width at all.
  Image1->setGeometry(ToPixels(pictureLeft_), ToPixels(kPictureTop), ToPixels(kPictureSize),
                      ToPixels(kPictureSize));
  Image1->setVisible(pictureVisible_);
  Label1->setGeometry(ToPixels(captionLeft_), ToPixels(CaptionTopTwips()),
                      std::max(0, ToPixels(captionWidth_)), std::max(0, ToPixels(captionHeight_)));
}

QWidget* kelButton::CaptionWidget() const { return Label1; }
QWidget* kelButton::PictureWidget() const { return Image1; }

void kelButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Frame();
  Layout();
}

void kelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const auto px = [](const QLineF& l) {
    return QLine(ToPixels(static_cast<float>(l.x1())), ToPixels(static_cast<float>(l.y1())),
                 ToPixels(static_cast<float>(l.x2())), ToPixels(static_cast<float>(l.y2())));
  };
  // Light above and left with dark below and right makes the button look raised. The dark lines
  // come last and cover the light ones where they cross.
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(px(lines_[0]));
  p.drawLine(px(lines_[1]));
  p.setPen(pal.color(QPalette::Shadow));
  p.drawLine(px(lines_[2]));
  p.drawLine(px(lines_[3]));
}

void kelButton::mousePressEvent(QMouseEvent* e) {
  // Other mouse buttons, and presses while disabled, are ignored and so passed on to the parent.
  if (e->button() == Qt::LeftButton && isEnabled()) {
    mouseDown_ = true;
    e->accept();
    return;
  }
  e->ignore();
}

void kelButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  e->accept();
  // A click needs a press that began on this button and a release inside it. The enabled state is
  // tested again, as it may have changed in between.
  const bool click = mouseDown_ && isEnabled() && rect().contains(e->position().toPoint());
  // Cleared before PressAndClick, after which the button may no longer exist and no member may be
  // touched.
  mouseDown_ = false;
  if (click) PressAndClick();
}

void kelButton::PressAndClick() {
  // A click while the caption is still raised keeps it raised (it does not climb further)
  // and restarts the wait, so the caption returns to its laid-out place once the last
  // handler has been done for 250 ms.
  pressTimer_.stop();
  if (!raised_) {
    raised_ = true;
    PlaceParts();
  }
  // The handler may close and delete the window that holds the button.
  QPointer<kelButton> self(this);
  emit Click();
  if (!self) return;
  pressTimer_.start();
}

void kelButton::PressTimerFired() {
  pressTimer_.stop();
  raised_ = false;
  PlaceParts();
}

void kelButton::keyPressEvent(QKeyEvent* e) {
  // The button handles no keys; its window does.
  e->ignore();
}
