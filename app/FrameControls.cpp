/*
 * Builds the small widgets of a window frame and the keyed lookups behind them. A toolbar is
 * filled button by button and then given its image list, because pictures are paired with buttons
 * by position at that moment. A click comes back as a signal carrying the QAction, whose data
 * holds the key. Lookups answer a miss with 0, null or an empty value, so callers test the result.
 * The status bar, label and up-down control work alone, while the menu drawer takes its pictures
 * from the same kind of list as the toolbars.
 */
#include "app/FrameControls.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/Twips.h"

// ---- KeyedImageList ----

void KeyedImageList::Add(const QString& key, const QIcon& image) { images_.push_back({key, image}); }

// Compares with case, and the first of two equal keys wins. With keys "a" and "b", asking for "b"
// matches at i = 1 and returns 2.
int KeyedImageList::IndexOfKey(const QString& key) const {
  for (int i = 0; i < images_.size(); ++i)
    if (images_[i].key == key) return i + 1;
  return 0;
}

QString KeyedImageList::Key(int index) const {
  return (index >= 1 && index <= images_.size()) ? images_[index - 1].key : QString();
}

// The 0 that IndexOfKey returns for a miss is out of range here, so chaining the two gives a null
// icon.
QIcon KeyedImageList::ListImage(int index) const {
  return (index >= 1 && index <= images_.size()) ? images_[index - 1].image : QIcon();
}

// ---- KeyedToolBar ----

KeyedToolBar::KeyedToolBar(const QString& name, QWidget* parent) : QToolBar(parent) {
  setObjectName(name);
  setMovable(false);
  setFloatable(false);
  // Keeps a right click from being passed on to the parent, where a main window would offer its
  // menu for hiding toolbars.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setContentsMargins(0, 0, 0, 0);
  if (layout()) {
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
  }
  setStyleSheet(QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 0px; }"));
  setIconSize(QSize(16, 16));
  // Only actions held in buttons_ are passed on. An entry of a drop-down menu is not among them,
  // so it reports through ButtonMenuClick and does not also arrive as a button click.
  connect(this, &QToolBar::actionTriggered, this, [this](QAction* a) {
    if (buttons_.contains(a)) emit ButtonClick(a);
  });
}

QString KeyedToolBar::Key(const QAction* button) {
  return button ? button->data().toString() : QString();
}

// The order of calls fixes each button's number and thereby its picture. Duplicate keys are not
// refused, but Buttons(key) then finds only the first.
QAction* KeyedToolBar::AddButton(const QString& key, const QString& toolTip, int style) {
  QAction* a = nullptr;
  if (style == tbrDropdown) {
    auto* menu = new QMenu(this);
    menu->setObjectName(key + QStringLiteral("Menu"));
    a = new QAction(this);
    a->setMenu(menu);
    addAction(a);
    // The widget exists only once addAction has run, so this must follow it. With InstantPopup a
    // press opens the menu and does not trigger the button's own action.
    if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) b->setPopupMode(QToolButton::InstantPopup);
    connect(menu, &QMenu::triggered, this, [this](QAction* item) { emit ButtonMenuClick(item); });
  } else {
    a = addAction(QString());
  }
  a->setObjectName(key);
  // Key() and the lookups read this data, not the object name.
  a->setData(key);
  // A button without a tool tip shows none: its text stays empty too.
  a->setText(toolTip);
  a->setToolTip(toolTip);
  a->setCheckable(style == tbrCheck);
  buttons_.push_back(a);
  return a;
}

QAction* KeyedToolBar::AddSeparator() {
  QAction* a = addSeparator();
  // A separator takes a number as well: in button, separator, button the last one is number 3 and
  // shows image 3.
  buttons_.push_back(a);
  return a;
}

// The drop-down button must have been added before. For an unknown key, or a button without a
// menu, nothing is added and the result is nullptr.
QAction* KeyedToolBar::AddButtonMenu(const QString& buttonKey, const QString& itemKey, const QString& text) {
  QMenu* menu = ButtonMenus(buttonKey);
  if (!menu) return nullptr;
  QAction* item = menu->addAction(text);
  item->setObjectName(itemKey);
  item->setData(itemKey);
  return item;
}

QAction* KeyedToolBar::Buttons(const QString& key) const {
  // Separators carry no data, so without the test an empty key would match one.
  for (QAction* a : buttons_)
    if (!a->isSeparator() && a->data().toString() == key) return a;
  return nullptr;
}

QAction* KeyedToolBar::Buttons(int index) const {
  return (index >= 1 && index <= buttons_.size()) ? buttons_[index - 1] : nullptr;
}

QMenu* KeyedToolBar::ButtonMenus(const QString& buttonKey) const {
  QAction* b = Buttons(buttonKey);
  return b ? b->menu() : nullptr;
}

QAction* KeyedToolBar::ButtonMenu(const QString& buttonKey, const QString& itemKey) const {
  QMenu* menu = ButtonMenus(buttonKey);
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toString() == itemKey) return a;
  return nullptr;
}

QToolButton* KeyedToolBar::ButtonWidget(const QString& key) const {
  QAction* a = Buttons(key);
  return a ? qobject_cast<QToolButton*>(widgetForAction(a)) : nullptr;
}

// The list is kept by pointer and not owned, so it must outlive its use here. Buttons added later
// get no picture or fixed size until this is called again. Passing nullptr leaves the present
// pictures and sizes as they are.
void KeyedToolBar::SetImageList(const KeyedImageList* list) {
  list_ = list;
  if (!list) return;
  const int size = list->ImageSize();
  setIconSize(QSize(size, size));
  for (int i = 1; i <= ButtonCount(); ++i) {
    QAction* a = buttons_[i - 1];
    if (!a->isSeparator()) a->setIcon(list->ListImage(i));
  }
  // Images of 16 pixels give buttons 22 high and drop-downs 32 wide; images of 32 give 38 high and
  // drop-downs 52 wide.
  const int h = size + 6;
  for (QAction* a : buttons_) {
    if (a->isSeparator()) continue;
    if (QWidget* w = widgetForAction(a)) {
      // A drop-down shows its arrow beside the image.
      const bool drop = a->menu() != nullptr;
      w->setFixedSize(drop ? h + (size >= 32 ? 14 : 10) : h, h);
    }
  }
  setFixedHeight(h);
  updateGeometry();
}

// Before a list is set, the constructor's icon size of 16 counts, which makes 22 pixels.
int KeyedToolBar::HeightTwips() const {
  const int size = list_ ? list_->ImageSize() : iconSize().height();
  return static_cast<int>(ui::Twips(size + 6));
}

// Buttons count with their actual width, which SetImageList fixes, so call that first. Separators
// get no fixed size and count with their hint; hidden actions take no room.
int KeyedToolBar::ButtonsWidth() const {
  int w = 0;
  for (QAction* a : buttons_) {
    if (!a->isVisible()) continue;
    if (QWidget* b = widgetForAction(a)) w += a->isSeparator() ? b->sizeHint().width() : b->width();
  }
  return w;
}

// ---- PanelStatusBar ----

namespace {

// A panel of the status bar. It is as wide as its text at the font in force (at least its
// design width), so that the document's format and sample counts show whole; the panel that
// fills the bar takes what the others leave and shortens its text in the middle when it must.
class StatusPanel : public QLabel {
 public:
  StatusPanel(const QString& text, bool fills, QWidget* parent) : QLabel(text, parent), fills_(fills) {}

  QSize minimumSizeHint() const override {
    QSize s = QLabel::minimumSizeHint();
    // The base class's sizeHint is named on purpose: this class's own one calls minimumSizeHint,
    // and the two would call each other without end. The filling panel gets a small minimum so
    // that it can shrink, while the others never ask for less than their text.
    s.setWidth(fills_ ? ui::Px(300) : std::max(ui::Px(1000), QLabel::sizeHint().width()));
    return s;
  }
  QSize sizeHint() const override {
    QSize s = QLabel::sizeHint();
    s.setWidth(std::max(s.width(), minimumSizeHint().width()));
    return s;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QRect room = contentsRect().adjusted(margin(), 0, -margin(), 0);
    if (!fills_ || fontMetrics().horizontalAdvance(text()) <= room.width()) {
      QLabel::paintEvent(e);
      return;
    }
    // Draws the frame alone. QLabel's painting would put the full text under the shortened one.
    QFrame::paintEvent(e);
    QPainter p(this);
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
  }
  bool event(QEvent* e) override {
    // A shortened text shows whole as the panel's tip.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() &&
        fontMetrics().horizontalAdvance(text()) > contentsRect().width()) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
      return true;
    }
    // A panel with a tip of its own, or whose text fits, is handled the usual way.
    return QLabel::event(e);
  }

 private:
  bool fills_;
};

}  // namespace

PanelStatusBar::PanelStatusBar(const QStringList& texts, QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  for (const QString& t : texts) {
    // Only the first text meets an empty list, so Panel1 is the filling one.
    const bool fills = panels_.isEmpty();
    auto* l = new StatusPanel(t, fills, this);
    l->setObjectName(QStringLiteral("Panel%1").arg(panels_.size() + 1));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setContentsMargins(3, 0, 3, 0);
    // The source-file panel takes what is left.
    addWidget(l, fills ? 3 : 1);
    panels_.push_back(l);
  }
}

QLabel* PanelStatusBar::Panels(int index) const {
  return (index >= 1 && index <= panels_.size()) ? panels_[index - 1] : nullptr;
}

// ---- FrameClickLabel ----

void FrameClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // A press that is dragged off the label before release gives no click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

// ---- UpDown ----

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto make = [this, lay](Qt::ArrowType arrow, int step) {
    auto* b = new QToolButton(this);
    b->setArrowType(arrow);
    // A button held down emits clicked again and again, so the value keeps stepping until SetValue
    // stops it at a limit.
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lay->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, step] { SetValue(value_ + step); });
  };
  make(Qt::UpArrow, 1);
  make(Qt::DownArrow, -1);
}

void UpDown::SetRange(int min, int max) {
  min_ = min;
  // std::clamp needs min <= max, so a smaller max is raised: SetRange(5, 2) allows only 5. The
  // value is then pulled into the new range, which emits Change if it moved.
  max_ = std::max(min, max);
  SetValue(value_);
}

// The buddy's text is rewritten even when the value stays, so it always shows the value in force.
// At the default limit of 10000, a step up clamps 10001 back to 10000 and emits no Change. A buddy
// that is gone or is not a QLineEdit is skipped.
void UpDown::SetValue(int v) {
  v = std::clamp(v, min_, max_);
  const bool changed = v != value_;
  value_ = v;
  if (auto* edit = qobject_cast<QLineEdit*>(buddy_.data())) edit->setText(QString::number(value_));
  if (changed) emit Change();
}

// ---- MenuIconDrawer ----

namespace {

// Searches depth first in menu order and tests an item before its submenu, so a menu can be found
// by name as well as its entries.
QAction* FindByName(const QList<QAction*>& actions, const QString& name) {
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    if (a->objectName() == name) return a;
    if (QMenu* sub = a->menu())
      if (QAction* found = FindByName(sub->actions(), name)) return found;
  }
  return nullptr;
}

}  // namespace

bool MenuIconDrawer::AssignIcon(const QString& name, int index) {
  if (!Active || !OwnerWindow || !ImageList) return false;
  QList<QAction*> roots;
  if (auto* bar = OwnerWindow->findChild<QMenuBar*>()) roots = bar->actions();
  QAction* item = name.isEmpty() ? nullptr : FindByName(roots, name);
  // Turns the 0-based index into the list's 1-based position: 0 takes the first image, and -1
  // becomes 0, which gives a null icon and so false.
  const QIcon image = ImageList->ListImage(index + 1);
  if (!item || image.isNull()) return false;
  item->setIcon(image);
  // Shows the picture even where the application's setting hides icons in menus.
  item->setIconVisibleInMenu(true);
  return true;
}
