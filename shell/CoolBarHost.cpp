/*
 * Lays child widgets out as numbered bands in wrapping rows and works out the height they need.
 * Each child sits in a frame that draws its gripper; Arrange finds that frame as the child's
 * parent, so a child must stay where AddBand put it. Painting and sizeHint read what the last
 * Arrange left. Adding a band, showing or hiding one, a new width and Refresh lay out at once,
 * while the other band setters only store their value until then.
 */
#include "shell/CoolBarHost.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

#include "platform/ui/Twips.h"

namespace {

constexpr int kGrip = 8;    // gripper strip at the left of a band, pixels
constexpr int kRowPad = 1;  // above and below a band's child, pixels

// The frame of one band: it holds the child and draws the gripper. Hiding the frame hides
// the band whatever the child's own visible flag says.
class BandFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Mid);
    // The dots stay at x 2 to 5, inside the kGrip strip that the child leaves free.
    for (int y = 4; y < height() - 4; y += 3) {
      p.setPen(light);
      p.drawPoint(2, y);
      p.drawPoint(4, y);
      p.setPen(dark);
      p.drawPoint(3, y + 1);
      p.drawPoint(5, y + 1);
    }
  }
};

}  // namespace

CoolBarHost::CoolBarHost(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CoolBar1"));
  setAutoFillBackground(true);
}

int CoolBarHost::AddBand(QWidget* child, double width, double minWidth, bool newRow, double minHeight) {
  Band b;
  b.child = child;
  b.width = width;
  b.minWidth = minWidth;
  b.minHeight = minHeight;
  b.newRow = newRow;
  auto* frame = new BandFrame(this);
  frame->setObjectName(QStringLiteral("Band%1").arg(bands_.size() + 1));
  child->setParent(frame);
  child->move(kGrip, 0);
  // setParent hides a widget, so the child has to be shown again.
  child->show();
  bands_.push_back(b);
  Arrange();
  return static_cast<int>(bands_.size());
}

QWidget* CoolBarHost::BandChild(int band) const { return Valid(band) ? bands_[band - 1].child : nullptr; }

double CoolBarHost::BandWidth(int band) const { return Valid(band) ? bands_[band - 1].width : 0; }
void CoolBarHost::SetBandWidth(int band, double twips) {
  if (Valid(band)) bands_[band - 1].width = twips;
}
double CoolBarHost::BandMinWidth(int band) const { return Valid(band) ? bands_[band - 1].minWidth : 0; }
void CoolBarHost::SetBandMinWidth(int band, double twips) {
  if (Valid(band)) bands_[band - 1].minWidth = twips;
}
double CoolBarHost::BandMinHeight(int band) const { return Valid(band) ? bands_[band - 1].minHeight : 0; }
void CoolBarHost::SetBandMinHeight(int band, double twips) {
  if (Valid(band)) bands_[band - 1].minHeight = twips;
}
bool CoolBarHost::BandVisible(int band) const { return Valid(band) && bands_[band - 1].visible; }
void CoolBarHost::SetBandVisible(int band, bool visible) {
  if (!Valid(band)) return;
  bands_[band - 1].visible = visible;
  Arrange();
}
bool CoolBarHost::BandNewRow(int band) const { return Valid(band) && bands_[band - 1].newRow; }
void CoolBarHost::SetBandNewRow(int band, bool newRow) {
  if (Valid(band)) bands_[band - 1].newRow = newRow;
}
int CoolBarHost::BandRow(int band) const { return Valid(band) ? bands_[band - 1].row : 0; }

void CoolBarHost::Refresh() {
  Arrange();
  update();
}

QSize CoolBarHost::sizeHint() const { return QSize(width(), height_); }

void CoolBarHost::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only the width decides the wrapping, so an owner that answers HeightChanged by changing just
  // the height causes no second layout.
  if (e->size().width() != e->oldSize().width()) Arrange();
}

void CoolBarHost::paintEvent(QPaintEvent*) {
  // Etched lines between the rows.
  QPainter p(this);
  for (const Band& b : bands_) {
    if (!b.visible || b.row <= 1) continue;
    // With a first row 28 pixels high the second starts at 30, so the dark line falls on 28 and
    // the light one on 29, in the gap Arrange left.
    const int y = b.rect.top() - 1;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, y - 1, width(), y - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, y, width(), y);
  }
}

void CoolBarHost::Arrange() {
  // A call that arrives while frames are being placed is dropped, so the layout is not rebuilt
  // halfway.
  if (arranging_) return;
  arranging_ = true;
  const int avail = std::max(1, width());
  // First pass: rows and widths.
  struct Placed {
    int index;
    int w;
    int h;
  };
  QVector<QVector<Placed>> rows;
  int x = 0;
  for (int i = 0; i < bands_.size(); ++i) {
    Band& b = bands_[i];
    QWidget* frame = b.child->parentWidget();
    if (!b.visible) {
      b.row = 0;
      frame->hide();
      continue;
    }
    const int w = ui::Px(std::max(b.width, b.minWidth)) + kGrip;
    // isHidden asks about the child itself; isVisible would also be false while the window is not
    // yet shown, and the row would come out too low.
    const int childH = b.child->isHidden() ? 0 : b.child->height();
    const int h = std::max(ui::Px(b.minHeight), childH) + 2 * kRowPad;
    // With 600 pixels available and bands of 250, 300 and 200, the first two share a row (550) and
    // the third would reach 750, so it wraps. A band wider than the strip still gets a row.
    const bool breakRow = rows.isEmpty() || (b.newRow && !rows.last().isEmpty()) ||
                          (!rows.last().isEmpty() && x + w > avail);
    if (breakRow) {
      rows.push_back({});
      x = 0;
    }
    rows.last().push_back({i, w, h});
    x += w;
  }
  // Second pass: place the frames; the last band of a row takes the rest of it.
  int y = 0;
  for (int r = 0; r < rows.size(); ++r) {
    int rowH = 0;
    for (const Placed& p : rows[r]) rowH = std::max(rowH, p.h);
    if (r > 0) y += 2;  // room for the etched line
    int left = 0;
    for (int k = 0; k < rows[r].size(); ++k) {
      const Placed& p = rows[r][k];
      Band& b = bands_[p.index];
      // In that example the second band grows from 300 to 350 and the third to 600.
      const int w = (k == rows[r].size() - 1) ? std::max(p.w, avail - left) : p.w;
      b.row = r + 1;
      b.rect = QRect(left, y, w, rowH);
      QWidget* frame = b.child->parentWidget();
      frame->setGeometry(b.rect);
      const int childH = b.child->height();
      b.child->setGeometry(kGrip, std::max(0, (rowH - childH) / 2), std::max(1, w - kGrip - 2), childH);
      frame->show();
      left += w;
    }
    y += rowH;
  }
  rows_ = static_cast<int>(rows.size());
  const int newHeight = y;
  // The guard is lifted and the new height stored before the signal, so a slot may start a fresh
  // layout, and one that ends at the same height emits nothing more.
  arranging_ = false;
  if (newHeight != height_) {
    height_ = newHeight;
    updateGeometry();
    emit HeightChanged();
  }
}
