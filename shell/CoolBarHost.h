#pragma once
// The main window's cool bar: a strip of bands, each holding one child (a toolbar or a
// small panel), laid out left to right in rows. A band has a width, a minimum width, a
// minimum height, a visible flag and a flag that starts a new row; lengths are in twips and
// bands are numbered from 1. A band that does not fit beside the others moves to the next
// row; the last band of a row takes the rest of the row.

#include <QVector>
#include <QWidget>

class CoolBarHost : public QWidget {
  Q_OBJECT
 public:
  enum Alignment { vbAlignTop = 1, vbAlignBottom = 2 };

  explicit CoolBarHost(QWidget* parent = nullptr);

  int AddBand(QWidget* child, double width, double minWidth, bool newRow, double minHeight = 330);
  int BandCount() const { return static_cast<int>(bands_.size()); }
  QWidget* BandChild(int band) const;

  double BandWidth(int band) const;
  void SetBandWidth(int band, double twips);
  double BandMinWidth(int band) const;
  void SetBandMinWidth(int band, double twips);
  double BandMinHeight(int band) const;
  void SetBandMinHeight(int band, double twips);
  bool BandVisible(int band) const;
  void SetBandVisible(int band, bool visible);
  bool BandNewRow(int band) const;
  void SetBandNewRow(int band, bool newRow);

  // The row (from 1) a visible band sits in after the last layout; 0 for a hidden band.
  int BandRow(int band) const;
  int RowCount() const { return rows_; }

  int Align() const { return align_; }
  void SetAlign(int align) { align_ = align == vbAlignBottom ? vbAlignBottom : vbAlignTop; }

  // Lays the bands out again for the current width and takes the height the rows need.
  void Refresh();
  // The height the rows need at the current width, in pixels.
  int RowsHeight() const { return height_; }

  QSize sizeHint() const override;

 signals:
  // The height the rows need has changed; the window places its aligned controls again.
  void HeightChanged();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Band {
    QWidget* child = nullptr;
    double width = 0, minWidth = 0, minHeight = 330;
    bool visible = true, newRow = false;
    int row = 0;
    QRect rect;  // pixels, after layout
  };
  bool Valid(int band) const { return band >= 1 && band <= bands_.size(); }
  void Arrange();

  QVector<Band> bands_;
  int align_ = vbAlignTop;
  int rows_ = 0;
  int height_ = 0;
  bool arranging_ = false;
};
