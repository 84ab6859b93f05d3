#pragma once
// Twelve-band graphic equalizer. Each band is a gain in dB (Band1 = 31 Hz ... Band12 =
// 16 kHz) shown as an upright fader over a dB scale that runs from RangeMin to RangeMax.
//
// - Gains are clamped to the scale: a put outside it keeps the nearest end, and narrowing
//   the scale pulls gains that fall outside it to the new ends. A put of a value that is
//   not a number counts as 0 dB.
// - RangeMax is kept within 1..100 dB and RangeMin within -100..-1 dB (the windows use a
//   symmetric scale of 10..92 dB); the scale starts at -20..20 dB.
// - BandsChanged is raised when the user moves a band (mouse drag or wheel), once per
//   change of a gain. Gains put by code raise nothing, so a window that restores or zeroes
//   the bands sends them on itself.
// - Active only changes the look: an inactive equalizer draws its faders grey and can still
//   be moved.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

namespace ui {

class Equalizer2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBands = 12;
  static constexpr int16_t kDefaultRange = 20;
  static constexpr int16_t kLargestRange = 100;

  explicit Equalizer2(QWidget* parent = nullptr);

  // Band index i is 1..12; out-of-range indexes read 0 and ignore puts.
  float Band(int i) const;
  void SetBand(int i, double db);

  float Band1() const { return Band(1); }
  float Band2() const { return Band(2); }
  float Band3() const { return Band(3); }
  float Band4() const { return Band(4); }
  float Band5() const { return Band(5); }
  float Band6() const { return Band(6); }
  float Band7() const { return Band(7); }
  float Band8() const { return Band(8); }
  float Band9() const { return Band(9); }
  float Band10() const { return Band(10); }
  float Band11() const { return Band(11); }
  float Band12() const { return Band(12); }
  void SetBand1(double db) { SetBand(1, db); }
  void SetBand2(double db) { SetBand(2, db); }
  void SetBand3(double db) { SetBand(3, db); }
  void SetBand4(double db) { SetBand(4, db); }
  void SetBand5(double db) { SetBand(5, db); }
  void SetBand6(double db) { SetBand(6, db); }
  void SetBand7(double db) { SetBand(7, db); }
  void SetBand8(double db) { SetBand(8, db); }
  void SetBand9(double db) { SetBand(9, db); }
  void SetBand10(double db) { SetBand(10, db); }
  void SetBand11(double db) { SetBand(11, db); }
  void SetBand12(double db) { SetBand(12, db); }

  int16_t RangeMax() const { return rangeMax_; }
  int16_t RangeMin() const { return rangeMin_; }
  void SetRangeMax(int value);
  void SetRangeMin(int value);

  bool Active() const { return active_; }
  void SetActive(bool active);

  // Centre frequency label of band i (1..12): "31" ... "16k".
  static QString BandLabel(int i);

  // Geometry of band i's fader (1..12): its column and the vertical run of its track.
  QRect BandColumn(int i) const;
  int TrackTop() const;
  int TrackBottom() const;
  // Vertical position of a gain on the tracks, and the gain under a vertical position.
  int PositionOf(double db) const;
  double GainAt(int y) const;

  QSize sizeHint() const override { return {360, 90}; }

 signals:
  void BandsChanged();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int BandAt(int x) const;  // 1..12, 0 when none
  int ScaleWidth() const;
  int LabelHeight() const;
  void UserSet(int band, double db);
  void ClampAll();

  std::array<float, kBands> bands_{};
  int16_t rangeMax_ = kDefaultRange;
  int16_t rangeMin_ = -kDefaultRange;
  bool active_ = true;
  int dragBand_ = 0;
};

}  // namespace ui
