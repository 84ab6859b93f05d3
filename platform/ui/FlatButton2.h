#pragma once
// Flat button: a caption on a flat face that lights up under the mouse and sinks while
// pressed. Click is raised when the button is released over itself (or by Space/Enter
// while it has the focus).

#include <QAbstractButton>

namespace ui {

class FlatButton2 : public QAbstractButton {
  Q_OBJECT
 public:
  explicit FlatButton2(QWidget* parent = nullptr);
  explicit FlatButton2(const QString& caption, QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);

  QSize sizeHint() const override;

 signals:
  void Click();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  bool hover_ = false;
};

}  // namespace ui
