#pragma once
// The flat push button of the KelButton library: a small picture and a one-line caption in a
// thin three-dimensional frame, raising Click when the user clicks it. Geometry is kept in
// twips (15 twips to a pixel) as single-precision values and converted to pixels when the
// parts are placed.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLineF>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#if defined(KELBUTTON_LIBRARY)
#define KELBUTTON_EXPORT Q_DECL_EXPORT
#else
#define KELBUTTON_EXPORT Q_DECL_IMPORT
#endif

class kelButtonCaption;
class kelButtonPicture;

class KELBUTTON_EXPORT kelButton : public QWidget {
  Q_OBJECT
  // Read by code that knows buttons only through Qt's meta-objects (Escape handling).
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
 public:
  // The name under which windows refer to the control's class.
  static constexpr const char* kClassName = "KelButton3.kelButton";

  explicit kelButton(QWidget* parent = nullptr);
  ~kelButton() override;

  // Enabled: both the get and the put bring the caption colour in line with the state.
  bool Enabled();
  void SetEnabled(bool enabled);
  // Through a kelButton, Qt's own name is the put of Enabled too.
  void setEnabled(bool enabled) { SetEnabled(enabled); }

  // Font of the caption. A put measures the caption (one line's height) and lays out.
  QFont Font() const;
  void SetFont(const QFont& font);

  // Caption: "&" before a letter shows it underlined, "&&" is a literal ampersand. A put
  // measures the caption and lays out.
  QString Caption() const;
  void SetCaption(const QString& caption);

  // Picture: drawn stretched into the 240 x 240 twips box. A put moves nothing.
  QPixmap Picture() const;
  void SetPicture(const QPixmap& picture);
  void SetPicture(const QIcon& icon);

  // Style: 0 picture left of the caption, 1 picture above it, 2 caption only. Any other
  // value lays out as 1.
  int32_t Style() const { return style_; }
  void SetStyle(int32_t style);

  // Stored properties. Reading sets the values directly (only the picture goes through its
  // put) and neither measures nor lays out; the container's sizing afterwards lays out.
  // Writing leaves out a switch, text or number equal to its default; the font and the
  // picture are always written.
  void ReadProperties(const QVariantMap& bag);
  void WriteProperties(QVariantMap& bag) const;
  // The container's font: the default of Font.
  QFont AmbientFont() const;

  // Layout results, in twips.
  float CaptionLeftTwips() const { return captionLeft_; }
  float CaptionTopTwips() const;  // where the caption is now (raised while pressed)
  float CaptionWidthTwips() const { return captionWidth_; }
  float CaptionHeightTwips() const { return captionHeight_; }
  float PictureLeftTwips() const { return pictureLeft_; }
  float PictureTopTwips() const { return kPictureTop; }
  float PictureSizeTwips() const { return kPictureSize; }
  bool PictureVisible() const { return pictureVisible_; }
  // The four frame lines in twips: 0 top (highlight), 1 left (highlight), 2 bottom (shadow),
  // 3 right (shadow).
  QLineF FrameLineTwips(int index) const;
  // The colour the caption is drawn in: the palette's button text, or its disabled
  // (grey) text once a get or put of Enabled found the control disabled.
  QColor CaptionColor() const;
  // From a click until the press timer has fired: the caption is raised.
  bool Pressed() const { return raised_; }

  // The constituent parts, for the container's tests.
  QWidget* CaptionWidget() const;
  QWidget* PictureWidget() const;

  QSize sizeHint() const override;

 signals:
  void Click();
  // The container's notification that a stored property changed.
  void propertyChanged(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  static constexpr float kPictureTop = 45.0f;
  static constexpr float kPictureSize = 240.0f;
  static constexpr float kPressLift = 15.0f;

  void Frame();
  void Layout();
  void MeasureCaption();
  void PlaceParts();
  void UpdateCaptionColor();
  friend class kelButtonCaption;
  void PressAndClick();
  void PressTimerFired();
  float WidthTwips() const;
  float HeightTwips() const;

  kelButtonCaption* Label1;
  kelButtonPicture* Image1;
  QTimer pressTimer_;

  int32_t style_ = 0;
  bool pictureVisible_ = true;
  float pictureLeft_ = 45.0f;
  float captionLeft_ = 525.0f;
  float captionTop_ = 60.0f;  // laid-out position
  float captionWidth_ = 4110.0f;
  float captionHeight_ = 195.0f;
  QLineF lines_[4];
  bool captionGrey_ = false;
  bool raised_ = false;
  bool mouseDown_ = false;
};
