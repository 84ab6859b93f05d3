#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "tests/ui/view_fixture.h"

namespace {

using ui::IEditorColors;

struct Drawn {
  QImage img;
  ui::ViewLayout layout;
};

Drawn Draw(const VectorSource* src, const ui::ViewState& st, const IEditorColors& colors, ui::IEditorScale& h,
           ui::IEditorScale& v, ui::ViewCache* cache = nullptr, QSize size = QSize(400, 200)) {
  Drawn d;
  d.img = QImage(size, QImage::Format_RGB32);
  QPainter p(&d.img);
  ui::PaintView(p, d.img.rect(), src, st, colors, h, v, cache);
  p.end();
  d.layout = ui::ViewLayout::Compute(d.img.rect(), src ? src->Channels() : 1, h, v, st.markerBar);
  return d;
}

TEST(EditorColors, DefaultsAndPutsTakeEffectAtOnce) {
  IEditorColors c;
  EXPECT_EQ(c.DigitalWaveform(), 11268124);
  EXPECT_EQ(c.Cursor(), 65535);
  EXPECT_EQ(c.RangeMarkerBackground(), 4276545);
  EXPECT_EQ(ui::ColorFromBgr(65535), QColor(255, 255, 0));
  EXPECT_EQ(ui::BgrFromColor(QColor(0x11, 0x22, 0x33)), 0x332211);
  QSignalSpy spy(&c, &IEditorColors::changed);
  c.SetBackground(0x0000FF);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(c.Color(IEditorColors::kBackground), QColor(255, 0, 0));
}

TEST(EditorScales, StartValuesAndRefusedTypes) {
  ui::IEditorScale h(false), v(true);
  EXPECT_EQ(h.ScaleType(), 1);
  EXPECT_EQ(v.ScaleType(), 3);
  EXPECT_EQ(v.Orientation(), 1);
  EXPECT_TRUE(h.Grid());
  v.SetScaleType(9);  // out of range: kept as it was
  EXPECT_EQ(v.ScaleType(), 3);
  h.SetScaleType(3);  // the time scale has two types only
  EXPECT_EQ(h.ScaleType(), 1);
}

TEST(ViewMapping, PixelsAndSamplesAtTheEdges) {
  const ui::ViewMapping m{1000, 2000, 10, 100};
  EXPECT_DOUBLE_EQ(m.SamplesPerPixel(), 10.0);
  EXPECT_EQ(m.SampleAt(10), 1000);
  EXPECT_EQ(m.SampleAt(110), 2000);
  EXPECT_EQ(m.SampleAt(-50), 1000);   // clamped to the view
  EXPECT_EQ(m.SampleAt(500), 2000);
  EXPECT_DOUBLE_EQ(m.XOf(1500), 60.0);
  const ui::ViewMapping one{0, 1, 0, 100};  // a one-sample document fills the width
  EXPECT_EQ(one.SampleAt(49), 0);
  EXPECT_EQ(one.SampleAt(51), 1);
}

// A few pixels of a drawing: background, selection, centre line and the wave in their colours.
TEST(PaintView, ColoursLandWhereTheyBelong) {
  IEditorColors colors;
  ui::IEditorScale h(false), v(true);
  h.SetGrid(false);
  v.SetGrid(false);
  h.SetEnabled(false);
  v.SetEnabled(false);
  // Silence in the left half, full scale in the right half.
  std::vector<float> ch(4000, 0.0f);
  for (int i = 2000; i < 4000; ++i) ch[i] = (i % 2) ? 1.0f : -1.0f;
  VectorSource src(8000, {ch});
  ui::ViewState st;
  st.viewStart = 0;
  st.viewEnd = 4000;
  st.markerBar = false;
  st.cursor = -1;
  st.selected = true;
  st.selStart = 0;
  st.selEnd = 1000;
  const Drawn d = Draw(&src, st, colors, h, v);
  const QRect lane = d.layout.Lane(0);
  const int mid = lane.top() + lane.height() / 2;
  auto px = [&](int x, int y) { return QColor(d.img.pixel(x, y)); };

  EXPECT_EQ(px(50, lane.top() + 10), colors.Color(IEditorColors::kSelectBackground));
  EXPECT_EQ(px(150, lane.top() + 10), colors.Color(IEditorColors::kBackground));
  EXPECT_EQ(px(150, mid), colors.Color(IEditorColors::kCenterLine));
  EXPECT_EQ(px(300, lane.top() + 10), colors.Color(IEditorColors::kDigitalWaveform));

  // A new background colour shows in the next drawing.
  colors.SetBackground(0x00FF00);
  const Drawn again = Draw(&src, st, colors, h, v);
  EXPECT_EQ(QColor(again.img.pixel(150, lane.top() + 10)), QColor(0, 255, 0));
}

TEST(PaintView, EmptyAndMissingDocumentsDrawWithoutSamples) {
  IEditorColors colors;
  ui::IEditorScale h(false), v(true);
  VectorSource empty(44100, {{}, {}});
  ui::ViewState st;
  EXPECT_NO_FATAL_FAILURE(Draw(&empty, st, colors, h, v));
  EXPECT_NO_FATAL_FAILURE(Draw(nullptr, st, colors, h, v));
  // A view that reaches past the end, zoomed in far enough to draw samples one by one.
  VectorSource tiny(44100, {{0.5f, -0.5f, 0.25f}});
  st.viewStart = 0;
  st.viewEnd = 50;
  st.selected = true;
  st.selStart = 1;
  st.selEnd = 40;
  ui::ViewCache cache;
  EXPECT_NO_FATAL_FAILURE(Draw(&tiny, st, colors, h, v));
  st.viewMode = 1;
  EXPECT_NO_FATAL_FAILURE(Draw(&tiny, st, colors, h, v, &cache));
}

TEST(Spectrogram, ASinePeaksAtItsRowAndScrollingReusesColumns) {
  const int rate = 8000;
  VectorSource src = VectorSource::Sine(rate, rate * 4, 1000.0, 0.8f, 1);
  ui::SpectrogramCache cache;
  const int width = 200, height = 100;
  ui::ViewMapping m{0, 16000, 0, width};
  QImage img = cache.Render(src, m, height, 1);
  EXPECT_EQ(cache.ColumnsComputed(), width);
  // 1000 Hz of a 4000 Hz range: a quarter of the way up the lane.
  const int x = width / 2;
  int brightest = 0, best = -1;
  for (int y = 0; y < height; ++y) {
    const QColor c(img.pixel(x, y));
    const int b = c.red() + c.green() + c.blue();
    if (b > best) best = b, brightest = y;
  }
  EXPECT_NEAR(brightest, height - 1 - (height - 1) / 4, 2);

  // Scroll by a quarter screen at the same zoom: only the new quarter is computed.
  m.start += 4000;
  m.end += 4000;
  cache.Render(src, m, height, 1);
  EXPECT_EQ(cache.ColumnsComputed(), width / 4);
}

}  // namespace
