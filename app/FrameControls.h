#pragma once
// Small controls of the main window's frame: keyed image lists, toolbars whose buttons are
// found by key, a status bar with numbered panels, clickable labels and images, an up-down
// control, and the drawer that puts image-list pictures beside menu items.

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <QVector>
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

// An ordered list of images, each under a key. Positions count from 1.
class KeyedImageList {
 public:
  explicit KeyedImageList(int imageSize = 16) : size_(imageSize) {}

  void Add(const QString& key, const QIcon& image);
  int Count() const { return static_cast<int>(images_.size()); }
  // Position of the image with exactly this key, counted from 1; 0 when there is none.
  int IndexOfKey(const QString& key) const;
  QString Key(int index) const;       // 1-based; empty when out of range
  QIcon ListImage(int index) const;   // 1-based; a null icon when out of range
  int ImageSize() const { return size_; }

 private:
  struct Item {
    QString key;
    QIcon image;
  };
  int size_;
  QVector<Item> images_;
};

// A toolbar whose buttons carry keys. Buttons are numbered from 1, separators included,
// and image i of the toolbar's image list belongs to button i.
class KeyedToolBar : public QToolBar {
  Q_OBJECT
 public:
  enum ButtonStyle { tbrDefault = 0, tbrCheck = 1, tbrSeparator = 3, tbrDropdown = 5 };

  explicit KeyedToolBar(const QString& name, QWidget* parent = nullptr);

  QAction* AddButton(const QString& key, const QString& toolTip, int style = tbrDefault);
  QAction* AddSeparator();
  // An item of a drop-down button's menu.
  QAction* AddButtonMenu(const QString& buttonKey, const QString& itemKey, const QString& text);

  QAction* Buttons(const QString& key) const;  // nullptr when no button has that key
  QAction* Buttons(int index) const;           // 1-based; nullptr out of range
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // The drop-down item with that key of the button with buttonKey; nullptr when missing.
  QAction* ButtonMenu(const QString& buttonKey, const QString& itemKey) const;
  QMenu* ButtonMenus(const QString& buttonKey) const;
  QToolButton* ButtonWidget(const QString& key) const;

  // Exchanges the image list: the toolbar takes the list's image size and button i shows
  // image i.
  void SetImageList(const KeyedImageList* list);
  const KeyedImageList* ImageList() const { return list_; }

  // The toolbar's height in twips: its buttons are the image size plus 6 pixels high.
  int HeightTwips() const;
  // Width the buttons need, in pixels.
  int ButtonsWidth() const;

  static QString Key(const QAction* button);

 signals:
  void ButtonClick(QAction* Button);
  void ButtonMenuClick(QAction* ButtonMenu);

 private:
  QVector<QAction*> buttons_;
  const KeyedImageList* list_ = nullptr;
};

// A status bar with a fixed number of text panels, numbered from 1.
class PanelStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  PanelStatusBar(const QStringList& texts, QWidget* parent = nullptr);
  QLabel* Panels(int index) const;  // 1-based; nullptr out of range
  int PanelCount() const { return static_cast<int>(panels_.size()); }

 private:
  QVector<QLabel*> panels_;
};

// A label or image that reports clicks.
class FrameClickLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FrameClickLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  FrameClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Two arrow buttons that step a whole-number value and write it into a buddy text box.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent = nullptr);
  int Value() const { return value_; }
  void SetValue(int v);
  void SetRange(int min, int max);
  void SetBuddy(QWidget* buddy) { buddy_ = buddy; }

 signals:
  void Change();

 private:
  int value_ = 0, min_ = 0, max_ = 10000;
  QPointer<QWidget> buddy_;
};

// Puts pictures of an image list beside the menu items of a window, naming each item by
// its object name ("mnuFlanger") and each picture by its position counted from 0.
class MenuIconDrawer {
 public:
  bool Active = false;
  QColor BackColor;
  const KeyedImageList* ImageList = nullptr;
  QWidget* OwnerWindow = nullptr;

  // Gives the menu bar's item of exactly this name the image at index (0-based). Returns
  // false when the drawer is not active, has no owner or list, or the item or image is
  // missing.
  bool AssignIcon(const QString& name, int index);
};
