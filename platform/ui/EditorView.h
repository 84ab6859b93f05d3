#pragma once
// The editor control's display settings (colours, scales) and the drawing of the wave and
// spectral views, apart from the widget so that each can be tested and measured alone.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace ui {

// Colours exchanged as 0x00BBGGRR whole numbers (red in the lowest byte).
inline QColor ColorFromBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
inline int32_t BgrFromColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The seventeen colours of the editor (IEditorColors). A put takes effect at once: the
// owner listens to changed().
class IEditorColors : public QObject {
  Q_OBJECT
 public:
  enum Index {
    kDigitalWaveform, kAnalogWaveform, kBackground, kCenterLine, kSelectDigitalWaveform,
    kSelectAnalogWaveform, kSelectBackground, kSelectCenterLine, kGrid, kCursor, kPlayCursor,
    kBoundary, kScales, kFont, kCueMarker, kRangeMarker, kRangeMarkerBackground, kCount
  };
  IEditorColors();
  int32_t Get(int index) const { return values_[index]; }
  void Put(int index, int32_t bgr);
  QColor Color(int index) const { return ColorFromBgr(values_[index]); }
  void ResetDefaults();

#define SONVIA_COLOR(name)                                  \
  int32_t name() const { return values_[k##name]; }         \
  void Set##name(int32_t v) { Put(k##name, v); }
  SONVIA_COLOR(DigitalWaveform)
  SONVIA_COLOR(AnalogWaveform)
  SONVIA_COLOR(Background)
  SONVIA_COLOR(CenterLine)
  SONVIA_COLOR(SelectDigitalWaveform)
  SONVIA_COLOR(SelectAnalogWaveform)
  SONVIA_COLOR(SelectBackground)
  SONVIA_COLOR(SelectCenterLine)
  SONVIA_COLOR(Grid)
  SONVIA_COLOR(Cursor)
  SONVIA_COLOR(PlayCursor)
  SONVIA_COLOR(Boundary)
  SONVIA_COLOR(Scales)
  SONVIA_COLOR(Font)
  SONVIA_COLOR(CueMarker)
  SONVIA_COLOR(RangeMarker)
  SONVIA_COLOR(RangeMarkerBackground)
#undef SONVIA_COLOR

 signals:
  void changed();

 private:
  int32_t values_[kCount];
};

// A scale of the editor (IEditorScale). Horizontal types: 1 samples, 2 milliseconds.
// Vertical types: 1 samples, 2 normal value, 3 dB; orientation 1 right, 2 left.
class IEditorScale : public QObject {
  Q_OBJECT
 public:
  explicit IEditorScale(bool vertical);
  int16_t ScaleType() const { return scaleType_; }
  void SetScaleType(int16_t v);
  int16_t Orientation() const { return orientation_; }
  void SetOrientation(int16_t v);
  bool Grid() const { return grid_; }
  void SetGrid(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // The scale's font; a default font object takes the place of none.
  QFont Font() const { return font_; }
  void SetFont(const QFont& f);
  bool Vertical() const { return vertical_; }

 signals:
  void changed();

 private:
  bool vertical_;
  int16_t scaleType_;
  int16_t orientation_ = 1;
  bool grid_ = true;
  bool enabled_ = true;
  QFont font_;
};

// What the view draws from: the document's shape, its summaries and its samples.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  virtual int64_t TotalSamples() const = 0;
  // For `pixels` columns evenly spread over [start, end): the lowest and highest sample of
  // channel `ch` in each column (one column may hold less than one sample).
  virtual void MinMax(int ch, int64_t start, int64_t end, int pixels, float* mins, float* maxs) const = 0;
  // Planar samples [pos, pos + n) of every channel.
  virtual void Read(int64_t pos, int64_t n, float* const* dst) const = 0;
};

struct ViewMarker {
  int64_t position = 0;
  int64_t length = 0;
  QString name;
};

// Everything one frame of the view shows.
struct ViewState {
  int64_t viewStart = 0, viewEnd = 0;  // visible samples [viewStart, viewEnd)
  bool selected = false;
  int64_t selStart = 0, selEnd = 0;    // normalised
  int64_t cursor = 0;
  int64_t playCursor = -1;             // -1: none
  std::vector<ViewMarker> markers;
  bool markerBar = true;
  bool markerBackground = true;
  int viewMode = 0;                    // 0 wave form, 1 spectral
};

// Geometry of the view inside the widget: scales, marker bar and the channel lanes.
struct ViewLayout {
  QRect wave;          // all lanes
  QRect markerBar;     // empty when hidden
  QRect hScale;        // empty when hidden
  QRect vScale;        // empty when hidden
  int lanes = 1;
  QRect Lane(int ch) const;
  static ViewLayout Compute(const QRect& widget, int channels, const IEditorScale& h, const IEditorScale& v,
                            bool markerBar);
};

// Sample <-> pixel arithmetic of the visible range across a width.
struct ViewMapping {
  int64_t start = 0, end = 0;
  int left = 0, width = 1;
  double SamplesPerPixel() const { return width > 0 ? double(end - start) / width : 1.0; }
  int64_t SampleAt(int x) const;       // nearest sample boundary under a pixel
  double XOf(int64_t sample) const;     // pixel position of a sample boundary
};

// Short-time spectra of the visible range, one column per pixel, cached so that scrolling
// does not recompute what is still visible.
class SpectrogramCache {
 public:
  SpectrogramCache();
  ~SpectrogramCache();
  // Draws the spectra of the mapping's range at `at`: `channels` lanes of laneHeight rows,
  // one column per pixel. Columns already computed for the same zoom are reused.
  void Draw(QPainter& p, const QPoint& at, const WaveSource& src, const ViewMapping& m, int laneHeight, int channels);
  // The same as an image of its own.
  QImage Render(const WaveSource& src, const ViewMapping& m, int laneHeight, int channels);
  void Invalidate();
  int ColumnsComputed() const { return computed_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int computed_ = 0;
};

// What the view keeps from one drawing to the next: the spectra, and the image the wave's
// column bars are written into (a new one for every drawing would be cleared page by page).
struct ViewCache {
  SpectrogramCache spectra;
  QImage bars;
};

// Draws the whole view; without a cache the spectral view shows only its background.
void PaintView(QPainter& p, const QRect& widgetRect, const WaveSource* src, const ViewState& st,
               const IEditorColors& colors, const IEditorScale& h, const IEditorScale& v, ViewCache* cache);

}  // namespace ui
