/*
 * Lays out child widgets as bands in rows, as a toolbar container does, and sets its own height to
 * fit them. Compute works out rows, widths and heights without changing anything, so
 * HeightForWidth can ask about a width while Relayout applies the result to the children. Changes
 * to bands, resizing and layout requests from children lead to Relayout, which also announces a
 * new height. Band sizes are kept in twips and turned into pixels only during layout.
 */
#include "platform/ui/CoolBar.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/Twips.h"

namespace ui {

void CoolBar::Band::SetWidth(double twips) {
  width_ = std::max(0.0, twips);
  bar_->Relayout();
}

void CoolBar::Band::SetMinWidth(double twips) {
  minWidth_ = std::max(0.0, twips);
  bar_->Relayout();
}

void CoolBar::Band::SetMinHeight(double twips) {
  minHeight_ = std::max(0.0, twips);
  bar_->Relayout();
}

void CoolBar::Band::SetNewRow(bool newRow) {
  newRow_ = newRow;
  bar_->Relayout();
}

void CoolBar::Band::SetVisible(bool visible) {
  // A second hide must stop here, or it would record the already hidden child as hidden by its
  // owner and never show it again.
  if (visible_ == visible) return;
  visible_ = visible;
  if (child_) {
    if (!visible) {
      // isHidden tells whether the child itself was hidden; isVisible would also be false while
      // the window is not yet shown.
      childWasVisible_ = !child_->isHidden();
      child_->hide();
    } else if (childWasVisible_) {
      child_->show();
    }
  }
  bar_->Relayout();
}

// The spare band is not in bands_, so whatever is set on it has no effect on the layout.
CoolBar::CoolBar(QWidget* parent) : QWidget(parent), spare_(new Band(this, nullptr)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CoolBar::~CoolBar() = default;

int CoolBar::AddBand(QWidget* child, double widthTwips, double minWidthTwips, bool newRow,
                     double minHeightTwips) {
  auto band = std::unique_ptr<Band>(new Band(this, child));
  // Fields are set directly because each setter would run a layout of its own.
  band->width_ = std::max(0.0, widthTwips);
  band->minWidth_ = std::max(0.0, minWidthTwips);
  band->newRow_ = newRow;
  band->minHeight_ = std::max(0.0, minHeightTwips);
  if (child) {
    child->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    child->show();
  }
  bands_.push_back(std::move(band));
  Relayout();
  // Band numbers start at 1, so the new count is also the number to pass to Bands.
  return BandCount();
}

CoolBar::Band& CoolBar::Bands(int n) {
  // A number out of range yields the spare band, so callers always get a usable reference.
  if (n < 1 || n > BandCount()) return *spare_;
  return *bands_[static_cast<size_t>(n - 1)];
}

const CoolBar::Band& CoolBar::Bands(int n) const {
  if (n < 1 || n > BandCount()) return *spare_;
  return *bands_[static_cast<size_t>(n - 1)];
}

void CoolBar::SetAlign(int align) {
  if (align != vbAlignTop && align != vbAlignBottom) return;
  if (align == align_) return;
  // Only stored and announced here; the bar moves at the next Dock.
  align_ = align;
  emit AlignChanged(align_);
}

int CoolBar::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  return rowHeights_[static_cast<size_t>(row)];
}

int CoolBar::ChildHeight(const QWidget* child) {
  if (!child || child->isHidden()) return 0;
  // Keeps the preferred height within the child's limits, so a fixed-height child gets exactly
  // that height.
  return std::clamp(child->sizeHint().height(), child->minimumHeight(), child->maximumHeight());
}

std::vector<CoolBar::Placed> CoolBar::Compute(int width, std::vector<int>* rowHeights) const {
  std::vector<Placed> placed;
  rowHeights->clear();
  const int available = std::max(0, width);
  // Rows: a band starts one when it asks to or when its minimum no longer fits.
  std::vector<std::vector<int>> rows;
  int usedMinimum = 0;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& b = *bands_[i];
    if (!b.visible_) continue;
    const int need = kHeaderWidth + Px(b.minWidth_);
    // Rows break on minimum widths, not wanted ones. In a bar 300 wide, three bands needing 120
    // each break before the third, as 240 + 120 is over 300. A band too wide for the bar still
    // gets a row.
    if (rows.empty() || (!rows.back().empty() && (b.newRow_ || usedMinimum + need > available))) {
      rows.emplace_back();
      usedMinimum = 0;
    }
    rows.back().push_back(static_cast<int>(i));
    usedMinimum += need;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    std::vector<int> widths;
    int total = 0;
    int rowHeight = 0;
    for (int i : row) {
      const Band& b = *bands_[static_cast<size_t>(i)];
      widths.push_back(std::max(Px(b.width_), Px(b.minWidth_)));
      total += kHeaderWidth + widths.back();
      rowHeight = std::max({rowHeight, Px(b.minHeight_), ChildHeight(b.child_)});
    }
    if (total < available) {
      // The last band takes the spare room, so each row fills the bar.
      widths.back() += available - total;
    } else if (total > available) {
      int excess = total - available;
      // Too wide a row shrinks from its right end, each band giving up width down to its minimum
      // before the one to its left is touched.
      for (size_t j = widths.size(); j-- > 0 && excess > 0;) {
        const int floor = Px(bands_[static_cast<size_t>(row[j])]->minWidth_);
        const int give = std::min(excess, std::max(0, widths[j] - floor));
        widths[j] -= give;
        excess -= give;
      }
    }
    int x = 0;
    for (size_t j = 0; j < row.size(); ++j) {
      placed.push_back({row[j], static_cast<int>(r), x, widths[j], rowHeight});
      x += kHeaderWidth + widths[j];
    }
    rowHeights->push_back(rowHeight + kRowEdge);
  }
  return placed;
}

int CoolBar::HeightForWidth(int width) const {
  std::vector<int> heights;
  Compute(width, &heights);
  int h = 0;
  for (int rh : heights) h += rh;
  return h;
}

QSize CoolBar::sizeHint() const {
  // Before the bar has a width, 640 stands in so that a height can be worked out.
  const int w = width() > 0 ? width() : 640;
  return {w, HeightForWidth(w)};
}

void CoolBar::Relayout() {
  // The resize below can bring control back here through resizeEvent; the flag stops that
  // recursion.
  if (inLayout_) return;
  inLayout_ = true;
  const auto placed = Compute(width(), &rowHeights_);
  for (auto& b : bands_) {
    // Hidden bands are not placed, and row -1 makes paintEvent skip them.
    b->row_ = -1;
    b->geometry_ = QRect();
  }
  // Running sums: heights 30 and 26 give tops 0, 30 and 56, and the last entry is the total
  // height.
  std::vector<int> rowTops(rowHeights_.size() + 1, 0);
  for (size_t r = 0; r < rowHeights_.size(); ++r) rowTops[r + 1] = rowTops[r] + rowHeights_[r];
  for (const Placed& p : placed) {
    Band& b = *bands_[static_cast<size_t>(p.band)];
    const int top = rowTops[static_cast<size_t>(p.row)];
    b.row_ = p.row;
    b.geometry_ = QRect(p.x, top, kHeaderWidth + p.width, rowHeights_[static_cast<size_t>(p.row)]);
    if (b.child_) {
      const int ch = ChildHeight(b.child_);
      // Centres the child vertically in the row's content height.
      const int childTop = top + kRowEdge / 2 + (p.height - ch) / 2;
      b.child_->setGeometry(p.x + kHeaderWidth, childTop, std::max(0, p.width), ch);
    }
  }
  const int needed = rowTops.back();
  const bool changed = needed != height();
  if (changed) resize(width(), needed);
  inLayout_ = false;
  update();
  // Sent after the flag is cleared, so a slot may change the bar and get a full layout.
  if (changed) emit HeightChanged(needed);
}

void CoolBar::Refresh() { Relayout(); }

QRect CoolBar::Dock(const QRect& area) {
  const int h = std::min(HeightForWidth(area.width()), area.height());
  // QRect::bottom is the last row inside, hence the 1: for an area 400 high from 0 and a bar of
  // 60, the top is 340 and the remaining area ends at 339.
  const int top = align_ == vbAlignBottom ? area.bottom() + 1 - h : area.top();
  setGeometry(area.left(), top, area.width(), h);
  // Needed even when the size stays the same, since no resize event follows then.
  Relayout();
  QRect rest = area;
  if (align_ == vbAlignBottom) rest.setBottom(top - 1);
  else rest.setTop(top + h);
  return rest;
}

bool CoolBar::event(QEvent* e) {
  // Qt posts this to the parent when a child's size hint or visibility changes.
  if (e->type() == QEvent::LayoutRequest) Relayout();
  return QWidget::event(e);
}

void CoolBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void CoolBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));
  const QColor dark = pal.color(QPalette::Mid);
  const QColor light = pal.color(QPalette::Light);
  // Etched line under every row, and a ridge at the head of every band.
  int y = 0;
  for (int h : rowHeights_) {
    y += h;
    p.setPen(dark);
    // The etched pair takes the last two pixel rows of each band row.
    p.drawLine(0, y - 2, width(), y - 2);
    p.setPen(light);
    p.drawLine(0, y - 1, width(), y - 1);
  }
  for (const auto& b : bands_) {
    if (b->row_ < 0) continue;
    const QRect g = b->geometry_;
    const int x = g.left() + 2;
    p.setPen(dark);
    p.drawLine(x, g.top() + 3, x, g.bottom() - 4);
    p.setPen(light);
    p.drawLine(x + 1, g.top() + 3, x + 1, g.bottom() - 4);
  }
}

}  // namespace ui
