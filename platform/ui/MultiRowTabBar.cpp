/*
 * Wraps the visible tabs into rows, paints them with the current tab's row next to the page, and
 * couples the bar to a stack of pages. Compute turns captions and a width into rows and positions;
 * Relayout stores the result after a change and reports a new row count, while Ensure refreshes
 * the cache for const queries. tabRect rotates the cached rows by the current tab, and both hit
 * testing and painting rely on it. In MultiRowTabWidget, currentChanged switches the page and
 * rowsChanged rearranges the children.
 */
#include "platform/ui/MultiRowTabBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <algorithm>

#include "platform/ui/Twips.h"

namespace ui {

namespace {
constexpr int kRaise = 2;        // the current tab stands this much above its row
constexpr int kTextPadding = 16;  // horizontal room around a caption
constexpr int kMinTabWidth = 36;

// The page under the tabs: its border meets the tab bar's baseline.
class PageFrame : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  // No line is drawn along the top, because the baseline painted by the bar just above serves as
  // that edge. The right and bottom edges are two pixels thick, Shadow outside and Mid inside.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(r.topRight() + QPoint(-1, 0), r.bottomRight() + QPoint(-1, -1));
  }
};
}  // namespace

MultiRowTabBar::MultiRowTabBar(QWidget* parent) : QWidget(parent) {
  setFont(FontPt(font().family(), 8));
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int MultiRowTabBar::addTab(const QString& text) {
  tabs_.push_back({text, true});
  const int index = count() - 1;
  Relayout();
  // With no current tab, as for the first one added, the new tab becomes current, and
  // currentChanged is emitted before this method returns the index.
  if (current_ < 0) setCurrentIndex(index);
  return index;
}

QString MultiRowTabBar::tabText(int index) const {
  if (index < 0 || index >= count()) return {};
  return tabs_[static_cast<size_t>(index)].text;
}

void MultiRowTabBar::setTabText(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  tabs_[static_cast<size_t>(index)].text = text;
  Relayout();
}

bool MultiRowTabBar::isTabVisible(int index) const {
  if (index < 0 || index >= count()) return false;
  return tabs_[static_cast<size_t>(index)].visible;
}

void MultiRowTabBar::setTabVisible(int index, bool visible) {
  if (index < 0 || index >= count()) return;
  Tab& t = tabs_[static_cast<size_t>(index)];
  if (t.visible == visible) return;
  t.visible = visible;
  Relayout();
  if (!visible && index == current_) {
    // Looks to the right first, then to the left: hiding current tab 2 of 0..3 tries 3, then 1,
    // then 0. If none is visible, next stays -1.
    int next = -1;
    for (int i = index + 1; i < count() && next < 0; ++i)
      if (tabs_[static_cast<size_t>(i)].visible) next = i;
    for (int i = index - 1; i >= 0 && next < 0; --i)
      if (tabs_[static_cast<size_t>(i)].visible) next = i;
    // Assigned directly because setCurrentIndex refuses -1, which must be stored and announced
    // here when the last visible tab goes.
    current_ = next;
    update();
    emit currentChanged(current_);
  } else if (visible && current_ < 0) {
    setCurrentIndex(index);
  }
}

int MultiRowTabBar::indexOfText(const QString& text) const {
  for (int i = 0; i < count(); ++i)
    if (tabs_[static_cast<size_t>(i)].text == text) return i;
  return -1;
}

void MultiRowTabBar::setCurrentIndex(int index) {
  // isTabVisible is false for an index out of range, so it checks both range and visibility.
  // Choosing the current tab again emits nothing.
  if (!isTabVisible(index) || index == current_) return;
  current_ = index;
  update();
  emit currentChanged(current_);
}

void MultiRowTabBar::setTabsPerRow(int n) {
  tabsPerRow_ = std::max(0, n);
  Relayout();
}

int MultiRowTabBar::rowHeight() const { return QFontMetrics(font()).height() + 8; }

int MultiRowTabBar::NaturalWidth(const Tab& t) const {
  return std::max(kMinTabWidth, QFontMetrics(font()).horizontalAdvance(t.text) + kTextPadding);
}

// First deals the visible tabs into rows, then stretches each row to the full width. The result
// has one element per tab, hidden ones included, so it is indexed like tabs_; a hidden tab keeps
// row -1. It writes no member, so it can also be asked about widths the bar does not have.
std::vector<MultiRowTabBar::Placed> MultiRowTabBar::Compute(int width, int* rows) const {
  std::vector<Placed> placed(tabs_.size());
  std::vector<std::vector<int>> rowTabs;
  int used = 0;
  for (int i = 0; i < count(); ++i) {
    const Tab& t = tabs_[static_cast<size_t>(i)];
    if (!t.visible) continue;
    const int w = NaturalWidth(t);
    // By captions, a tab wraps when it would overrun the width: at 200 pixels, natural widths 80,
    // 70 and 60 put the third in a new row, as 150 + 60 exceeds 200. A caption wider than the bar
    // gets a row to itself.
    bool wrap;
    if (tabsPerRow_ > 0) wrap = rowTabs.empty() || static_cast<int>(rowTabs.back().size()) >= tabsPerRow_;
    else wrap = rowTabs.empty() || (!rowTabs.back().empty() && used + w > width);
    if (wrap) {
      rowTabs.emplace_back();
      used = 0;
    }
    rowTabs.back().push_back(i);
    used += w;
  }
  // The tabs of a row share its width: equal shares for a fixed count per row, otherwise in
  // proportion to their captions.
  for (size_t r = 0; r < rowTabs.size(); ++r) {
    const auto& row = rowTabs[r];
    int natural = 0;
    for (int i : row) natural += NaturalWidth(tabs_[static_cast<size_t>(i)]);
    int x = 0;
    for (size_t j = 0; j < row.size(); ++j) {
      // The row's own count, not tabsPerRow_: with five tabs at four per row, the fifth fills the
      // whole last row.
      const int n = static_cast<int>(row.size());
      int right;
      if (j + 1 == row.size()) {
        // The last tab ends exactly at the width and absorbs the rounding: three equal tabs in 100
        // pixels get 33, 33 and 34.
        right = width;
      } else if (tabsPerRow_ > 0) {
        right = static_cast<int>((j + 1) * static_cast<size_t>(width) / static_cast<size_t>(n));
      } else {
        // Right edges come from running sums, so rounding errors do not add up. Natural widths 80
        // and 70 in 200 pixels give a first edge of 80 * 200 / 150 = 106 and leave 94 for the
        // second tab. The product is taken in long long so that it cannot overflow an int.
        int upTo = 0;
        for (size_t k = 0; k <= j; ++k) upTo += NaturalWidth(tabs_[static_cast<size_t>(row[k])]);
        right = static_cast<int>(static_cast<long long>(upTo) * width / std::max(1, natural));
      }
      Placed& p = placed[static_cast<size_t>(row[j])];
      p.row = static_cast<int>(r);
      p.x = x;
      p.width = std::max(1, right - x);
      x = right;
    }
  }
  *rows = static_cast<int>(rowTabs.size());
  return placed;
}

// Notices a changed width or tab count only. Changes of caption, visibility, font or tabs per row
// leave both alone, so the code handling them must call Relayout.
void MultiRowTabBar::Ensure() const {
  if (layoutWidth_ == width() && placed_.size() == tabs_.size()) return;
  placed_ = Compute(width(), &rows_);
  layoutWidth_ = width();
}

void MultiRowTabBar::Relayout() {
  const int before = rows_;
  placed_ = Compute(width(), &rows_);
  layoutWidth_ = width();
  updateGeometry();
  update();
  // Emitted last, when the cache already matches the new state, because a receiver may query the
  // layout or resize the bar right away.
  if (rows_ != before) emit rowsChanged(rows_);
}

int MultiRowTabBar::rowCount() const {
  Ensure();
  return rows_;
}

int MultiRowTabBar::rowOfTab(int index) const {
  if (index < 0 || index >= count()) return -1;
  Ensure();
  return placed_[static_cast<size_t>(index)].row;
}

int MultiRowTabBar::visualRowOfTab(int index) const {
  const int row = rowOfTab(index);
  if (row < 0) return -1;
  const int currentRow = current_ >= 0 ? rowOfTab(current_) : 0;
  // Rotates the rows so that the current one becomes 0. With three rows and the current tab in row
  // 1, row 1 gives 0, row 2 gives 1 and row 0 gives (0 - 1 + 3) % 3 = 2. Adding rows_ keeps the
  // left side of % from going negative.
  return (row - currentRow + rows_) % std::max(1, rows_);
}

// Visual row 0 is the lowest: with three rows of 22 pixels it starts at y = 2 + 2 * 22 = 46, and
// visual row 2 at y = 2, below the strip kept for a raised tab. A hidden tab yields an empty
// rectangle, which contains no point, so tabAt never returns it.
QRect MultiRowTabBar::tabRect(int index) const {
  const int visual = visualRowOfTab(index);
  if (visual < 0) return {};
  Ensure();
  const Placed& p = placed_[static_cast<size_t>(index)];
  const int y = kRaise + (rows_ - 1 - visual) * rowHeight();
  return {p.x, y, p.width, rowHeight()};
}

int MultiRowTabBar::tabAt(const QPoint& pos) const {
  // The current tab stands out over its neighbours, so it is looked at first.
  if (current_ >= 0 && tabRect(current_).adjusted(-kRaise, -kRaise, kRaise, 0).contains(pos)) return current_;
  for (int i = 0; i < count(); ++i)
    if (tabRect(i).contains(pos)) return i;
  return -1;
}

int MultiRowTabBar::heightForWidth(int width) const {
  int rows = 0;
  Compute(width, &rows);
  // Keeps room for one row even when no tab is visible.
  return kRaise + std::max(1, rows) * rowHeight();
}

QSize MultiRowTabBar::sizeHint() const {
  const int w = width() > 0 ? width() : 400;
  return {w, heightForWidth(w)};
}

QSize MultiRowTabBar::minimumSizeHint() const { return {kMinTabWidth, kRaise + rowHeight()}; }

void MultiRowTabBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void MultiRowTabBar::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::FontChange) Relayout();
}

void MultiRowTabBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int index = tabAt(e->position().toPoint());
  if (index >= 0) setCurrentIndex(index);
}

// Steps over hidden tabs and stops at either end without wrapping round; if nothing visible lies
// that way, the current tab stays.
void MultiRowTabBar::MoveCurrent(int step) {
  for (int i = current_ + step; i >= 0 && i < count(); i += step) {
    if (isTabVisible(i)) {
      setCurrentIndex(i);
      return;
    }
  }
}

void MultiRowTabBar::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left) MoveCurrent(-1);
  else if (e->key() == Qt::Key_Right) MoveCurrent(1);
  else QWidget::keyPressEvent(e);
}

void MultiRowTabBar::paintEvent(QPaintEvent*) {
  Ensure();
  QPainter p(this);
  const QPalette& pal = palette();
  p.setFont(font());
  const int baseline = height() - 1;
  const auto drawTab = [&](int i, bool current) {
    QRect r = tabRect(i);
    // The current tab grows over its neighbours and one pixel down, across the baseline.
    if (current) r.adjust(-kRaise, -kRaise, kRaise, 1);
    r.setRight(r.right() - 1);
    // Half-pixel offsets put the one-pixel pen on pixel centres, which keeps straight edges sharp
    // under antialiasing.
    const QRectF f(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height());
    QPainterPath path;
    // The outline runs from bottom left over the top to bottom right and stays open below, so the
    // current tab gets no line towards the page; filling closes the path by itself.
    path.moveTo(f.bottomLeft());
    path.lineTo(f.left(), f.top() + 2);
    path.quadTo(f.topLeft(), QPointF(f.left() + 2, f.top()));
    path.lineTo(f.right() - 2, f.top());
    path.quadTo(f.topRight(), QPointF(f.right(), f.top() + 2));
    path.lineTo(f.bottomRight());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, current ? pal.color(QPalette::Window) : pal.color(QPalette::Button).darker(104));
    p.setPen(pal.color(QPalette::Mid));
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!current) {
      p.setPen(pal.color(QPalette::Mid));
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect textRect = tabRect(i).adjusted(4, current ? -1 : 0, -4, 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic,
               QFontMetrics(font()).elidedText(tabs_[static_cast<size_t>(i)].text, Qt::ElideRight, textRect.width()));
    if (current && hasFocus()) {
      const QRect focus = textRect.adjusted(2, 3, -2, -3);
      p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
      p.drawRect(focus.adjusted(0, 0, -1, -1));
    }
  };
  // Rows from the farthest down to the page, so nearer rows lie over farther ones.
  for (int visual = rows_ - 1; visual >= 0; --visual)
    for (int i = 0; i < count(); ++i)
      if (i != current_ && visualRowOfTab(i) == visual) drawTab(i, false);
  // The page's top edge, open under the current tab.
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(0, baseline, width() - 1, baseline);
  // Must come after the neighbours and the baseline, since its fill covers the parts of them that
  // it overlaps.
  if (current_ >= 0) drawTab(current_, true);
}

MultiRowTabWidget::MultiRowTabWidget(QWidget* parent)
    : QWidget(parent), bar_(new MultiRowTabBar(this)), frame_(new PageFrame(this)),
      stack_(new QStackedWidget(frame_)) {
  // The page is switched before the signal is passed on, so listeners already find the new page
  // showing.
  connect(bar_, &MultiRowTabBar::currentChanged, this, [this](int index) {
    ShowPage(index);
    emit currentChanged(index);
  });
  connect(bar_, &MultiRowTabBar::rowsChanged, this, [this] { Arrange(); });
}

int MultiRowTabWidget::addTab(QWidget* page, const QString& text) {
  // Stored before the bar gets its tab: bar_->addTab may emit currentChanged at once, and ShowPage
  // then looks the page up here. Tabs and pages are added in step, so they share one index.
  pages_.push_back(page);
  stack_->addWidget(page);
  const int index = bar_->addTab(text);
  ShowPage(bar_->currentIndex());
  Arrange();
  return index;
}

QWidget* MultiRowTabWidget::widget(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

void MultiRowTabWidget::ShowPage(int index) {
  if (QWidget* page = widget(index)) {
    stack_->setCurrentWidget(page);
    stack_->show();
  } else {
    stack_->hide();  // no tab visible: an empty page
  }
}

// Resizing the bar can make it emit rowsChanged, which calls this again. The width is the same by
// then, so the geometry does not change and the nesting ends.
void MultiRowTabWidget::Arrange() {
  const int barHeight = bar_->heightForWidth(width());
  bar_->setGeometry(0, 0, width(), barHeight);
  frame_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
  // The margins keep the pages off the border lines that PageFrame paints, with more room right
  // and bottom, where the border is double.
  stack_->setGeometry(frame_->rect().adjusted(2, 1, -3, -3));
}

void MultiRowTabWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Arrange();
}

}  // namespace ui
