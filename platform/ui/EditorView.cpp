#include "platform/ui/EditorView.h"

#include <fftw3.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audio/Fftw.h"
#include "platform/audio/effects/Pipeline.h"

namespace ui {

// ---------------------------------------------------------------- colours and scales

IEditorColors::IEditorColors() { ResetDefaults(); }

void IEditorColors::ResetDefaults() {
  static const int32_t defaults[kCount] = {11268124, 5668352, 0,        2500260,  6309664, 11272192,
                                           16777215, 2500260, 5188612,  65535,    14474460, 10454895,
                                           14215660, 0,       8224255,  16759844, 4276545};
  std::copy(std::begin(defaults), std::end(defaults), values_);
  emit changed();
}

void IEditorColors::Put(int index, int32_t bgr) {
  if (index < 0 || index >= kCount) return;
  values_[index] = bgr & 0x00FFFFFF;
  emit changed();
}

IEditorScale::IEditorScale(bool vertical) : vertical_(vertical), scaleType_(vertical ? 3 : 1) {
  font_.setFamily(QStringLiteral("Arial"));
  font_.setPixelSize(11);
}

void IEditorScale::SetScaleType(int16_t v) {
  // Unknown types keep the last one: the scale always shows something meaningful.
  if (v < 1 || v > (vertical_ ? 3 : 2)) return;
  scaleType_ = v;
  emit changed();
}

void IEditorScale::SetOrientation(int16_t v) {
  if (v != 1 && v != 2) return;
  orientation_ = v;
  emit changed();
}

void IEditorScale::SetGrid(bool v) {
  grid_ = v;
  emit changed();
}

void IEditorScale::SetEnabled(bool v) {
  enabled_ = v;
  emit changed();
}

void IEditorScale::SetFont(const QFont& f) {
  font_ = f;
  emit changed();
}

// ---------------------------------------------------------------- geometry

namespace {
constexpr int kHScaleHeight = 18;
constexpr int kVScaleWidth = 44;
constexpr int kMarkerBarHeight = 16;
}  // namespace

QRect ViewLayout::Lane(int ch) const {
  if (lanes <= 1) return wave;
  const int h = wave.height() / lanes;
  return QRect(wave.left(), wave.top() + ch * h, wave.width(), ch == lanes - 1 ? wave.height() - ch * h : h);
}

ViewLayout ViewLayout::Compute(const QRect& r, int channels, const IEditorScale& h, const IEditorScale& v,
                               bool markerBar) {
  ViewLayout l;
  l.lanes = std::max(1, channels);
  QRect area = r;
  if (markerBar) {
    l.markerBar = QRect(area.left(), area.top(), area.width(), kMarkerBarHeight);
    area.setTop(area.top() + kMarkerBarHeight);
  }
  if (h.Enabled()) {
    l.hScale = QRect(area.left(), area.bottom() - kHScaleHeight + 1, area.width(), kHScaleHeight);
    area.setBottom(area.bottom() - kHScaleHeight);
  }
  if (v.Enabled()) {
    if (v.Orientation() == 2) {
      l.vScale = QRect(area.left(), area.top(), kVScaleWidth, area.height());
      area.setLeft(area.left() + kVScaleWidth);
    } else {
      l.vScale = QRect(area.right() - kVScaleWidth + 1, area.top(), kVScaleWidth, area.height());
      area.setRight(area.right() - kVScaleWidth);
    }
    // The marker bar and the time scale run over the wave only.
    if (!l.markerBar.isEmpty()) l.markerBar.setLeft(area.left()), l.markerBar.setRight(area.right());
    if (!l.hScale.isEmpty()) l.hScale.setLeft(area.left()), l.hScale.setRight(area.right());
  }
  l.wave = area;
  return l;
}

int64_t ViewMapping::SampleAt(int x) const {
  const double s = start + (x - left) * SamplesPerPixel();
  return std::clamp<int64_t>(static_cast<int64_t>(std::llround(s)), start, end);
}

double ViewMapping::XOf(int64_t sample) const {
  if (end <= start) return left;
  return left + (sample - start) / SamplesPerPixel();
}

// ---------------------------------------------------------------- spectra

namespace {
constexpr int kFftSize = 1024;
constexpr int kBins = kFftSize / 2 + 1;

// Colour ramp for -100..0 dB: black, blue, magenta, red, orange, yellow, white.
QRgb RampColor(float db) {
  static const QRgb stops[] = {qRgb(0, 0, 0),     qRgb(0, 0, 140),   qRgb(120, 0, 160), qRgb(210, 0, 60),
                               qRgb(255, 110, 0), qRgb(255, 220, 0), qRgb(255, 255, 255)};
  constexpr int n = sizeof(stops) / sizeof(stops[0]);
  float t = std::clamp((db + 100.0f) / 100.0f, 0.0f, 1.0f) * (n - 1);
  const int i = std::min(static_cast<int>(t), n - 2);
  t -= i;
  auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
  return qRgb(mix(qRed(stops[i]), qRed(stops[i + 1])), mix(qGreen(stops[i]), qGreen(stops[i + 1])),
              mix(qBlue(stops[i]), qBlue(stops[i + 1])));
}
}  // namespace

// The columns live in a ring image two views wide: column k (absolute: its centre sample /
// samples per pixel) sits at x = k mod width, with the rows the lanes show already in colour,
// so scrolling back and forth by up to a screen reuses them and a repaint only copies pixels.
struct SpectrogramCache::Impl {
  fftwf_plan plan = nullptr;
  std::vector<float> window;
  double spp = -1;        // samples per pixel the ring was made for
  int channels = 0;
  int64_t total = -1;
  int laneHeight = 0;
  QImage ring;
  uchar* pixels = nullptr;  // the ring's, taken before the threads write into it
  qsizetype stride = 0;
  std::vector<int64_t> held;  // column held at each x of the ring, -1 none
  std::vector<int> binOfRow;   // frequency bin each row of a lane shows

  Impl() {
    float* in = fftwf_alloc_real(kFftSize);
    fftwf_complex* out = fftwf_alloc_complex(kBins);
    {
      std::lock_guard<std::mutex> lock(audio::FftwPlannerMutex());
      plan = fftwf_plan_dft_r2c_1d(kFftSize, in, out, FFTW_ESTIMATE);
    }
    fftwf_free(in);
    fftwf_free(out);
    window.resize(kFftSize);
    for (int i = 0; i < kFftSize; ++i) window[i] = 0.5f - 0.5f * std::cos(2 * M_PI * i / (kFftSize - 1));
  }
  ~Impl() {
    std::lock_guard<std::mutex> lock(audio::FftwPlannerMutex());
    if (plan) fftwf_destroy_plan(plan);
  }

  // Computes column `key` of every channel into x of the ring. `buf` holds kFftSize samples
  // per channel, `in` and `out` are the transform's arrays.
  void Column(const WaveSource& src, int64_t key, int x, float* buf, float* in, fftwf_complex* out) const {
    const int64_t centre = static_cast<int64_t>((key + 0.5) * spp);
    const int64_t pos = centre - kFftSize / 2;
    // Reads past either end come back as silence.
    std::fill(buf, buf + static_cast<size_t>(kFftSize) * channels, 0.0f);
    const int64_t a = std::max<int64_t>(pos, 0), b = std::min<int64_t>(pos + kFftSize, total);
    if (b > a) {
      float* dst[8];
      std::vector<float*> more;
      float** d = dst;
      if (channels > 8) more.resize(static_cast<size_t>(channels)), d = more.data();
      for (int c = 0; c < channels; ++c) d[c] = buf + static_cast<size_t>(c) * kFftSize + (a - pos);
      src.Read(a, b - a, d);
    }
    for (int c = 0; c < channels; ++c) {
      const float* s = buf + static_cast<size_t>(c) * kFftSize;
      for (int k = 0; k < kFftSize; ++k) in[k] = s[k] * window[k];
      fftwf_execute_dft_r2c(plan, in, out);
      int lastBin = -1;
      QRgb colour = 0;
      for (int y = 0; y < laneHeight; ++y) {
        const int k = binOfRow[static_cast<size_t>(y)];
        if (k != lastBin) {
          const float mag = std::hypot(out[k][0], out[k][1]) * (4.0f / kFftSize);
          colour = RampColor(20.0f * std::log10(std::max(mag, 1e-7f)));
          lastBin = k;
        }
        reinterpret_cast<QRgb*>(pixels + (c * laneHeight + y) * stride)[x] = colour;
      }
    }
  }
};

SpectrogramCache::SpectrogramCache() : impl_(std::make_unique<Impl>()) {}
SpectrogramCache::~SpectrogramCache() = default;

void SpectrogramCache::Invalidate() {
  std::fill(impl_->held.begin(), impl_->held.end(), -1);
  impl_->spp = -1;
}

QImage SpectrogramCache::Render(const WaveSource& src, const ViewMapping& m, int laneHeight, int channels) {
  QImage img(std::max(1, m.width), std::max(1, laneHeight) * std::max(1, channels), QImage::Format_RGB32);
  QPainter p(&img);
  Draw(p, QPoint(0, 0), src, m, laneHeight, channels);
  return img;
}

void SpectrogramCache::Draw(QPainter& p, const QPoint& at, const WaveSource& src, const ViewMapping& m, int laneHeight,
                            int channels) {
  computed_ = 0;
  const int width = std::max(1, m.width);
  laneHeight = std::max(1, laneHeight);
  const int64_t total = src.TotalSamples();
  if (total <= 0 || m.end <= m.start || channels <= 0) {
    p.fillRect(QRect(at, QSize(width, laneHeight * std::max(1, channels))), Qt::black);
    return;
  }

  Impl& d = *impl_;
  const double spp = m.SamplesPerPixel();
  const QSize ringSize(2 * width, laneHeight * channels);
  if (d.ring.size() != ringSize) {
    d.ring = QImage(ringSize, QImage::Format_RGB32);
    d.held.assign(static_cast<size_t>(ringSize.width()), -1);
  }
  if (std::abs(spp - d.spp) > 1e-9 || d.channels != channels || d.total != total || d.laneHeight != laneHeight) {
    std::fill(d.held.begin(), d.held.end(), -1);
    d.spp = spp;
    d.channels = channels;
    d.total = total;
    d.laneHeight = laneHeight;
    // Frequencies run up the lane, 0 Hz at the bottom.
    d.binOfRow.resize(static_cast<size_t>(laneHeight));
    for (int y = 0; y < laneHeight; ++y)
      d.binOfRow[static_cast<size_t>(y)] =
          std::clamp(static_cast<int>((laneHeight - 1 - y) * (kBins - 1.0) / std::max(1, laneHeight - 1)), 0, kBins - 1);
  }

  // The view's columns follow each other: column k0 + x at pixel x.
  const int cap = ringSize.width();
  const int64_t k0 = static_cast<int64_t>(std::floor((m.start + 0.5 * spp) / spp));
  auto slot = [cap](int64_t key) { return static_cast<int>(((key % cap) + cap) % cap); };
  std::vector<int64_t> missing;
  for (int x = 0; x < width; ++x)
    if (d.held[static_cast<size_t>(slot(k0 + x))] != k0 + x) missing.push_back(k0 + x);

  // Runs of columns are handed out in turn, so that a thread held up by the rest of the
  // machine leaves its share to the others.
  if (!missing.empty()) {
    d.pixels = d.ring.bits();
    d.stride = d.ring.bytesPerLine();
    constexpr int kRun = 16;
    const int runs = static_cast<int>((missing.size() + kRun - 1) / kRun);
    audio::effects::detail::ParallelFor(runs, [&](int r) {
      thread_local std::vector<float> buf;
      thread_local std::unique_ptr<float, decltype(&fftwf_free)> in(fftwf_alloc_real(kFftSize), &fftwf_free);
      thread_local std::unique_ptr<fftwf_complex, decltype(&fftwf_free)> out(fftwf_alloc_complex(kBins), &fftwf_free);
      buf.resize(static_cast<size_t>(kFftSize) * channels);
      const size_t end = std::min(missing.size(), static_cast<size_t>(r + 1) * kRun);
      for (size_t j = static_cast<size_t>(r) * kRun; j < end; ++j)
        d.Column(src, missing[j], slot(missing[j]), buf.data(), in.get(), out.get());
    });
  }
  for (int64_t key : missing) d.held[static_cast<size_t>(slot(key))] = key;
  computed_ = static_cast<int>(missing.size());

  // The view is one run of the ring, or two where it wraps round.
  const int s0 = slot(k0), first = std::min(width, cap - s0);
  p.drawImage(at, d.ring, QRect(s0, 0, first, ringSize.height()));
  if (first < width) p.drawImage(at + QPoint(first, 0), d.ring, QRect(0, 0, width - first, ringSize.height()));
}

// ---------------------------------------------------------------- drawing

namespace {

// A "nice" step of 1, 2 or 5 times a power of ten at least `raw`.
double NiceStep(double raw) {
  if (raw <= 0) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * p >= raw) return f * p;
  return 10 * p;
}

QString TimeLabel(int64_t sample, int hType, int rate) {
  if (hType == 2 && rate > 0) return QString::number(static_cast<double>(sample) * 1000.0 / rate, 'f', 0);
  return QString::number(sample);
}

// Amplitude ticks of a lane: value (-1..1) and its label.
std::vector<std::pair<double, QString>> AmplitudeTicks(int vType) {
  std::vector<std::pair<double, QString>> t;
  if (vType == 3) {
    // The centre first: where lanes are low, labels that would overlap it give way.
    t.push_back({0.0, QStringLiteral("-inf")});
    for (double db : {-3.0, -6.0, -12.0, -24.0}) {
      const double a = std::pow(10.0, db / 20.0);
      t.push_back({a, QString::number(db, 'f', 0)});
      t.push_back({-a, QString::number(db, 'f', 0)});
    }
  } else if (vType == 2) {
    for (double v : {1.0, 0.5, 0.0, -0.5, -1.0}) t.push_back({v, QString::number(v, 'f', 1)});
  } else {
    for (int v : {32767, 16384, 0, -16384, -32768}) t.push_back({v / 32768.0, QString::number(v)});
  }
  return t;
}

}  // namespace

void PaintView(QPainter& p, const QRect& r, const WaveSource* src, const ViewState& st, const IEditorColors& colors,
               const IEditorScale& h, const IEditorScale& v, ViewCache* cache) {
  // The worker threads start with the first drawing (the empty view), not with the first view
  // of a document.
  static const bool started = (audio::effects::detail::ParallelFor(2, [](int) {}), true);
  (void)started;
  const int channels = src ? std::max(1, src->Channels()) : 1;
  const ViewLayout l = ViewLayout::Compute(r, channels, h, v, st.markerBar);
  const ViewMapping m{st.viewStart, std::max(st.viewEnd, st.viewStart), l.wave.left(), std::max(1, l.wave.width())};
  const int64_t total = src ? src->TotalSamples() : 0;

  p.fillRect(r, colors.Color(IEditorColors::kScales));
  p.fillRect(l.wave, colors.Color(IEditorColors::kBackground));

  // Selection band.
  int selX0 = 0, selX1 = -1;
  if (st.selected && st.selEnd > st.selStart && m.end > m.start) {
    selX0 = static_cast<int>(std::floor(m.XOf(std::max(st.selStart, m.start))));
    selX1 = static_cast<int>(std::ceil(m.XOf(std::min(st.selEnd, m.end)))) - 1;
    if (st.selEnd > m.start && st.selStart < m.end && st.viewMode == 0)
      p.fillRect(QRect(selX0, l.wave.top(), selX1 - selX0 + 1, l.wave.height()),
                 colors.Color(IEditorColors::kSelectBackground));
  }

  // Range markers' background.
  if (st.markerBackground && st.viewMode == 0)
    for (const auto& mk : st.markers)
      if (mk.length > 0 && mk.position < m.end && mk.position + mk.length > m.start) {
        const int x0 = static_cast<int>(m.XOf(std::max(mk.position, m.start)));
        const int x1 = static_cast<int>(m.XOf(std::min(mk.position + mk.length, m.end)));
        p.fillRect(QRect(x0, l.wave.top(), std::max(1, x1 - x0), l.wave.height()),
                   colors.Color(IEditorColors::kRangeMarkerBackground));
      }

  const double spp = m.SamplesPerPixel();
  if (st.viewMode == 1 && src && cache && total > 0) {
    cache->spectra.Draw(p, l.wave.topLeft(), *src, m, l.Lane(0).height(), channels);
    if (selX1 >= selX0) {
      // The selection shows as a light veil over the spectra.
      QColor veil = colors.Color(IEditorColors::kSelectBackground);
      veil.setAlpha(70);
      p.fillRect(QRect(selX0, l.wave.top(), selX1 - selX0 + 1, l.wave.height()), veil);
    }
  } else {
    const std::vector<std::pair<double, QString>> ticks = AmplitudeTicks(v.ScaleType());
    // The bars' image follows the view's size: made (and its memory touched) once, when the
    // view is first drawn at that size, not by a document's first drawing.
    QImage ownBars;
    QImage& bars = cache ? cache->bars : ownBars;
    const QSize barsSize(m.width, std::max(1, l.Lane(channels - 1).height()));
    if (bars.size() != barsSize) {
      bars = QImage(barsSize, QImage::Format_ARGB32_Premultiplied);
      bars.fill(0);
    }
    for (int c = 0; c < channels; ++c) {
      const QRect lane = l.Lane(c);
      const double mid = lane.top() + lane.height() / 2.0;
      const double half = std::max(1.0, lane.height() / 2.0 - 1);
      auto yOf = [&](float s) { return mid - std::clamp(s, -1.0f, 1.0f) * half; };

      // Grids: the vertical scale's grid runs across at its ticks, the horizontal one down.
      if (v.Grid()) {
        p.setPen(colors.Color(IEditorColors::kGrid));
        for (const auto& t : ticks) p.drawLine(QPointF(lane.left(), yOf(t.first)), QPointF(lane.right(), yOf(t.first)));
      }
      // Centre line, in the selection's colour inside it.
      p.setPen(colors.Color(IEditorColors::kCenterLine));
      p.drawLine(QPointF(lane.left(), mid), QPointF(lane.right(), mid));
      if (selX1 >= selX0) {
        p.setPen(colors.Color(IEditorColors::kSelectCenterLine));
        p.drawLine(QPointF(selX0, mid), QPointF(selX1, mid));
      }
      if (!src || total <= 0 || m.end <= m.start) continue;

      const QColor digital = colors.Color(IEditorColors::kDigitalWaveform);
      const QColor selDigital = colors.Color(IEditorColors::kSelectDigitalWaveform);
      if (spp >= 1.0) {
        // Zoomed out: one bar from the lowest to the highest sample of each column.
        const int w = m.width;
        std::vector<float> mins(w), maxs(w);
        src->MinMax(c, m.start, m.end, w, mins.data(), maxs.data());
        // The bars are written straight into a transparent layer: a few thousand cosmetic
        // lines through the painter cost several times more than the whole rest of the view.
        const int h = lane.height();
        if (h <= 0) continue;
        std::vector<int> top(w, 1), bottom(w, 0);
        std::vector<uint32_t> colour(w, 0);
        const uint32_t cNormal = digital.rgba() | 0xFF000000u, cSel = selDigital.rgba() | 0xFF000000u;
        int rowsFrom = h, rowsTo = -1;  // the rows some bar reaches
        for (int x = 0; x < w; ++x) {
          if (m.start + x * spp >= total) break;
          const double y0 = yOf(maxs[x]) - lane.top(), y1 = yOf(mins[x]) - lane.top();
          top[x] = std::clamp(static_cast<int>(std::lround(y0)), 0, h - 1);
          bottom[x] = std::clamp(static_cast<int>(std::lround(y1)), top[x], h - 1);
          // A flat column on the centre row leaves the centre line showing (silence).
          if (top[x] == bottom[x] && top[x] == static_cast<int>(mid) - lane.top()) {
            top[x] = 1;
            bottom[x] = 0;
            continue;
          }
          const int px = m.left + x;
          colour[x] = px >= selX0 && px <= selX1 ? cSel : cNormal;
          rowsFrom = std::min(rowsFrom, top[x]);
          rowsTo = std::max(rowsTo, bottom[x]);
        }
        if (rowsTo < rowsFrom) continue;
        // Only the rows some bar reaches are written and drawn: the others would be wholly
        // transparent. A pixel is the column's colour where its row lies within the bar: row
        // - top, as an unsigned number, is at most bottom - top (a column without a bar has
        // no colour, whatever the comparison says).
        std::vector<uint32_t> extent(w);
        for (int x = 0; x < w; ++x) extent[x] = static_cast<uint32_t>(bottom[x] - top[x]);
        using U4 = uint32_t __attribute__((vector_size(16)));
        uchar* const pixels = bars.bits();
        const qsizetype stride = bars.bytesPerLine();
        for (int y = rowsFrom; y <= rowsTo; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
          const U4 row4 = {static_cast<uint32_t>(y), static_cast<uint32_t>(y), static_cast<uint32_t>(y), static_cast<uint32_t>(y)};
          int x = 0;
          for (; x + 4 <= w; x += 4) {
            U4 t, e, c;
            std::memcpy(&t, top.data() + x, sizeof t);
            std::memcpy(&e, extent.data() + x, sizeof e);
            std::memcpy(&c, colour.data() + x, sizeof c);
            const U4 out = c & reinterpret_cast<U4>(row4 - t <= e);
            std::memcpy(row + x, &out, sizeof out);
          }
          for (; x < w; ++x) row[x] = static_cast<uint32_t>(y - top[x]) <= extent[x] ? colour[x] : 0u;
        }
        p.drawImage(QPoint(m.left, lane.top() + rowsFrom), bars, QRect(0, rowsFrom, w, rowsTo - rowsFrom + 1));
      } else {
        // Zoomed in: the analog line joins the samples, the digital points mark them.
        const int64_t a = std::max<int64_t>(m.start - 1, 0), b = std::min<int64_t>(m.end + 1, total);
        const int64_t n = b - a;
        if (n <= 0) continue;
        std::vector<float> all(static_cast<size_t>(n) * channels);
        std::vector<float*> ptrs(channels);
        for (int k = 0; k < channels; ++k) ptrs[k] = all.data() + static_cast<size_t>(k) * n;
        src->Read(a, n, ptrs.data());
        QPolygonF poly;
        poly.reserve(static_cast<int>(n));
        for (int64_t i = 0; i < n; ++i) poly << QPointF(m.XOf(a + i) + 0.5 / std::max(1.0, 1 / spp), yOf(ptrs[c][i]));
        const bool selectedLane = selX1 >= selX0;
        p.setPen(colors.Color(selectedLane ? IEditorColors::kSelectAnalogWaveform : IEditorColors::kAnalogWaveform));
        p.drawPolyline(poly);
        if (spp < 0.25) {
          for (int64_t i = 0; i < n; ++i) {
            const int64_t s = a + i;
            const bool inSel = st.selected && s >= st.selStart && s < st.selEnd;
            p.fillRect(QRectF(poly[static_cast<int>(i)] - QPointF(1.5, 1.5), QSizeF(3, 3)), inSel ? selDigital : digital);
          }
        }
      }
    }
    // Lane boundaries.
    p.setPen(colors.Color(IEditorColors::kBoundary));
    for (int c = 1; c < channels; ++c) p.drawLine(l.wave.left(), l.Lane(c).top(), l.wave.right(), l.Lane(c).top());
  }

  // Time grid.
  const int hType = h.ScaleType();
  const int rate = src ? src->SampleRate() : 44100;
  double step = 1;
  if (m.end > m.start) {
    const double unitsPerPixel = hType == 2 && rate > 0 ? spp * 1000.0 / rate : spp;
    step = NiceStep(unitsPerPixel * 90);
  }
  auto sampleOfUnit = [&](double u) { return hType == 2 && rate > 0 ? u * rate / 1000.0 : u; };
  auto unitOfSample = [&](double s) { return hType == 2 && rate > 0 ? s * 1000.0 / rate : s; };
  if (m.end > m.start) {
    const double firstUnit = std::ceil(unitOfSample(m.start) / step) * step;
    if (h.Grid()) {
      p.setPen(colors.Color(IEditorColors::kGrid));
      for (double u = firstUnit; sampleOfUnit(u) <= m.end; u += step) {
        const double x = m.XOf(static_cast<int64_t>(std::llround(sampleOfUnit(u))));
        p.drawLine(QPointF(x, l.wave.top()), QPointF(x, l.wave.bottom()));
      }
    }
    if (!l.hScale.isEmpty()) {
      p.setFont(h.Font());
      p.setPen(colors.Color(IEditorColors::kFont));
      for (double u = firstUnit; sampleOfUnit(u) <= m.end; u += step) {
        const int64_t s = static_cast<int64_t>(std::llround(sampleOfUnit(u)));
        const double x = m.XOf(s);
        p.drawLine(QPointF(x, l.hScale.top()), QPointF(x, l.hScale.top() + 4));
        p.drawText(QPointF(x + 2, l.hScale.bottom() - 3), TimeLabel(s, hType, rate));
      }
    }
  }

  // Amplitude scale.
  if (!l.vScale.isEmpty()) {
    p.setFont(v.Font());
    p.setPen(colors.Color(IEditorColors::kFont));
    const auto ticks = AmplitudeTicks(v.ScaleType());
    for (int c = 0; c < channels; ++c) {
      const QRect lane = l.Lane(c);
      const double mid = lane.top() + lane.height() / 2.0;
      const double half = std::max(1.0, lane.height() / 2.0 - 1);
      std::vector<double> drawn;
      for (const auto& t : ticks) {
        const double y = mid - t.first * half;
        if (st.viewMode == 1) break;
        // A label that would overlap one already drawn is left out.
        if (std::any_of(drawn.begin(), drawn.end(), [y](double d) { return std::abs(d - y) < 12; })) continue;
        drawn.push_back(y);
        const bool left = v.Orientation() == 2;
        const QRectF box(l.vScale.left() + 2, y - 6, l.vScale.width() - 6, 12);
        p.drawText(box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t.second);
      }
    }
  }

  // Marker bar and markers.
  if (!l.markerBar.isEmpty()) {
    p.fillRect(l.markerBar, colors.Color(IEditorColors::kScales).darker(110));
    p.setFont(h.Font());
    for (const auto& mk : st.markers) {
      if (mk.position > m.end || mk.position + mk.length < m.start) continue;
      const double x = m.XOf(mk.position);
      const QColor c = colors.Color(mk.length > 0 ? IEditorColors::kRangeMarker : IEditorColors::kCueMarker);
      p.setPen(c);
      p.drawLine(QPointF(x, l.markerBar.top()), QPointF(x, l.wave.bottom()));
      if (mk.length > 0) {
        const double x1 = m.XOf(mk.position + mk.length);
        p.fillRect(QRectF(x, l.markerBar.top() + 2, std::max(1.0, x1 - x), 4), c);
        p.drawLine(QPointF(x1, l.markerBar.top()), QPointF(x1, l.wave.bottom()));
      }
      QPolygonF flag;
      flag << QPointF(x, l.markerBar.top() + 2) << QPointF(x + 7, l.markerBar.top() + 6) << QPointF(x, l.markerBar.bottom() - 2);
      p.setBrush(c);
      p.drawPolygon(flag);
      p.setBrush(Qt::NoBrush);
      p.setPen(colors.Color(IEditorColors::kFont));
      p.drawText(QPointF(x + 9, l.markerBar.bottom() - 3), mk.name);
    }
  }

  // Cursor and play cursor.
  if (m.end >= m.start) {
    if (st.cursor >= m.start && st.cursor <= m.end) {
      p.setPen(colors.Color(IEditorColors::kCursor));
      const double x = std::min<double>(m.XOf(st.cursor), l.wave.right());
      p.drawLine(QPointF(x, l.wave.top()), QPointF(x, l.wave.bottom()));
    }
    if (st.playCursor >= m.start && st.playCursor <= m.end) {
      p.setPen(colors.Color(IEditorColors::kPlayCursor));
      const double x = std::min<double>(m.XOf(st.playCursor), l.wave.right());
      p.drawLine(QPointF(x, l.wave.top()), QPointF(x, l.wave.bottom()));
    }
  }
  p.setPen(colors.Color(IEditorColors::kBoundary));
  p.drawRect(l.wave.adjusted(0, 0, -1, -1));
}

}  // namespace ui
