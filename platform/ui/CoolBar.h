#pragma once
// Cool bar: a strip of bands, each holding one child (a toolbar or a small panel), laid out
// in rows across the bar's width. The window places the bar itself (Dock) at the top or
// the bottom of its client area, as Align says.
//
// Bands are numbered from 1, in their fixed order. Each band has:
// - Width: the width the band asks for, MinWidth: the narrowest it may be squeezed to, both
//   in twips and read back as put. The band's area is a small header strip plus the child.
// - MinHeight in twips (330 to start with): the band is at least that high, and higher
//   when its child is (the child keeps its own height and is centred in the band; it is
//   given the band's width).
// - NewRow: the band starts a new row. A band also moves to the next row when its row has
//   no room left for its minimum width.
// - Visible: a hidden band takes no room and hides its child; showing it again shows the
//   child when the child was showing when the band was hidden.
// In a row the bands get their widths from the left; the last band takes what is left up to
// the right edge, and when the row is too narrow the bands give way from the right down to
// their minimum widths. A row is as high as its highest band plus a 2-pixel edge; the bar is
// as high as its rows together (HeightChanged reports each change). Band order is fixed:
// the user cannot drag bands about.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

namespace ui {

class CoolBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int vbAlignTop = 1;
  static constexpr int vbAlignBottom = 2;
  static constexpr double kDefaultMinHeight = 330.0;  // twips
  static constexpr int kHeaderWidth = 6;              // pixels before each child
  static constexpr int kRowEdge = 2;                  // pixels added to each row's height

  class Band {
   public:
    QWidget* Child() const { return child_; }
    double Width() const { return width_; }
    void SetWidth(double twips);
    double MinWidth() const { return minWidth_; }
    void SetMinWidth(double twips);
    double MinHeight() const { return minHeight_; }
    void SetMinHeight(double twips);
    bool NewRow() const { return newRow_; }
    void SetNewRow(bool newRow);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Where the last layout put the band (pixels, in the bar) and in which row (0-based;
    // -1 while hidden).
    QRect Geometry() const { return geometry_; }
    int Row() const { return row_; }

   private:
    friend class CoolBar;
    Band(CoolBar* bar, QWidget* child) : bar_(bar), child_(child) {}
    CoolBar* bar_;
    QPointer<QWidget> child_;
    double width_ = 0.0;
    double minWidth_ = 0.0;
    double minHeight_ = kDefaultMinHeight;
    bool newRow_ = false;
    bool visible_ = true;
    bool childWasVisible_ = true;
    QRect geometry_;
    int row_ = -1;
  };

  explicit CoolBar(QWidget* parent = nullptr);
  ~CoolBar() override;

  // Adds a band at the end holding child (which the bar takes as its own child widget);
  // returns its number (1-based).
  int AddBand(QWidget* child, double widthTwips, double minWidthTwips, bool newRow,
              double minHeightTwips = kDefaultMinHeight);
  int BandCount() const { return static_cast<int>(bands_.size()); }
  // Band n, 1..BandCount(); any other n gives a spare band that belongs to no row, so a
  // wrong number changes nothing on show.
  Band& Bands(int n);
  const Band& Bands(int n) const;

  int Align() const { return align_; }
  void SetAlign(int align);  // vbAlignTop or vbAlignBottom; other values are ignored

  // Lays the bands out again at the current width (also done on every resize and whenever
  // a child asks for a new size) and repaints.
  void Refresh();
  // Places the bar across the whole width of area at its top or bottom edge, as Align says,
  // with the height its rows need; returns what is left of area.
  QRect Dock(const QRect& area);

  int RowCount() const { return static_cast<int>(rowHeights_.size()); }
  int RowHeight(int row) const;
  // Height the rows need at a given width, in pixels.
  int HeightForWidth(int width) const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return HeightForWidth(width); }

 signals:
  void HeightChanged(int height);
  void AlignChanged(int align);

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Placed {
    int band;  // index into bands_
    int row;
    int x;
    int width;  // child area width
    int height; // band height
  };
  std::vector<Placed> Compute(int width, std::vector<int>* rowHeights) const;
  static int ChildHeight(const QWidget* child);
  void Relayout();

  std::vector<std::unique_ptr<Band>> bands_;
  std::unique_ptr<Band> spare_;
  std::vector<int> rowHeights_;
  int align_ = vbAlignTop;
  bool inLayout_ = false;
};

}  // namespace ui
