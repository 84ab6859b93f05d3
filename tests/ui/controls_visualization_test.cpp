// Oscilloscope / spectrum display.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/AudioVisualization2.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

// Interleaved 16-bit sine(s): channel c gets frequency hz[c] at amplitude amp[c].
std::vector<int16_t> Sines(int frames, int rate, std::vector<double> hz, std::vector<double> amp) {
  // The channel count comes from hz, so amp must have at least as many entries.
  const size_t ch = hz.size();
  std::vector<int16_t> out(static_cast<size_t>(frames) * ch);
  for (int f = 0; f < frames; ++f)
    for (size_t c = 0; c < ch; ++c)
      out[f * ch + c] = static_cast<int16_t>(
          std::lround(amp[c] * 32767.0 * std::sin(2.0 * std::numbers::pi * hz[c] * f / rate)));
  return out;
}

// Bin 0, the constant part of the signal, is left out of the search, so the result is 1 or higher.
// The spectrum must not be empty, since the search starts one past its beginning.
size_t PeakBin(const std::vector<float>& m) {
  return static_cast<size_t>(std::max_element(m.begin() + 1, m.end()) - m.begin());
}

class VisualizationTest : public ::testing::Test {
 protected:
  void SetUp() override { av.resize(335, 178); }  // 5025 x 2670 twips
  ui::AudioVisualization2 av;
};

// The defaults matter to the other tests too: several of them never set the FFT size and count on
// 4096.
TEST_F(VisualizationTest, StartsAsTheWindowsControlsShow) {
  EXPECT_EQ(av.VisualizationType(), 2);
  EXPECT_TRUE(av.ShowGrid());
  EXPECT_TRUE(av.ShowXAxis());
  EXPECT_TRUE(av.ShowYAxis());
  EXPECT_EQ(av.FFTSize(), 4096);
  EXPECT_EQ(av.FFTWindow(), 0);
  EXPECT_EQ(av.GridYStart(), 0);
  EXPECT_EQ(av.GridYEnd(), 100);
  EXPECT_EQ(av.LeftColor(), 0x0040FF40);
  EXPECT_EQ(av.RightColor(), 0x0000FFFF);
  EXPECT_EQ(av.ColourOf(0x0000FFFF), QColor(255, 255, 0));  // red in the low byte
  EXPECT_FALSE(av.HasData());
}

TEST_F(VisualizationTest, KeptValues) {
  struct Case {
    int put, kept;
  };
  // Sizes off the list move to an accepted one. 3000 becomes 4096 although 2048 is closer, so the
  // rule is not the nearest power of two; values outside 64 to 16384 stop at the ends.
  for (const Case& c : {Case{64, 64}, Case{256, 256}, Case{1024, 1024}, Case{4096, 4096}, Case{16384, 16384},
                        Case{1, 64}, Case{100000, 16384}, Case{1000, 1024}, Case{3000, 4096}, Case{-7, 64}}) {
    av.SetFFTSize(c.put);
    EXPECT_EQ(av.FFTSize(), c.kept) << "FFTSize " << c.put;
  }
  // Both grid ends share the range -10 to 200, and each value is put to both, so neither setter
  // may depend on the other end.
  for (const Case& c : {Case{-10, -10}, Case{-11, -10}, Case{0, 0}, Case{200, 200}, Case{201, 200}}) {
    av.SetGridYStart(c.put);
    EXPECT_EQ(av.GridYStart(), c.kept) << "GridYStart " << c.put;
    av.SetGridYEnd(c.put);
    EXPECT_EQ(av.GridYEnd(), c.kept) << "GridYEnd " << c.put;
  }
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{4, 4}, Case{9, 4}}) {
    av.SetFFTWindow(c.put);
    EXPECT_EQ(av.FFTWindow(), c.kept);
  }
  for (const Case& c : {Case{-1, 0}, Case{5, 5}, Case{6, 5}}) {
    av.SetVisualizationType(c.put);
    EXPECT_EQ(av.VisualizationType(), c.kept);
  }
}

TEST_F(VisualizationTest, StartAboveEndIsKeptAsPut) {
  // The window moves the two ends one after the other; the display keeps each.
  av.SetGridYStart(150);
  av.SetGridYEnd(20);
  EXPECT_EQ(av.GridYStart(), 150);
  EXPECT_EQ(av.GridYEnd(), 20);
  // Pixel rows grow downwards, so the higher percentage must have the smaller y even with the two
  // ends swapped.
  EXPECT_LT(av.YOfPercent(150), av.YOfPercent(20));  // still drawn low to high
}

TEST_F(VisualizationTest, FormatTakesChannelsFirst) {
  av.SetFormat(1, 22050);
  EXPECT_EQ(av.Channels(), 1);
  EXPECT_EQ(av.SampleRate(), 22050);
  av.SetFormat(2, 48000);
  EXPECT_EQ(av.Channels(), 2);
  // Six channels come down to two and a rate of 0 is raised to 1000; below, zero channels become
  // one.
  av.SetFormat(6, 0);
  EXPECT_EQ(av.Channels(), 2);
  EXPECT_EQ(av.SampleRate(), 1000);
  av.SetFormat(0, 8000);
  EXPECT_EQ(av.Channels(), 1);
}

TEST_F(VisualizationTest, SpectrumFindsEachChannelsTone) {
  const int rate = 44100;
  av.SetFormat(2, rate);
  av.SetFFTSize(4096);
  // Tones on bin centres: 40 and 200 bins.
  const double hzL = 40.0 * rate / 4096, hzR = 200.0 * rate / 4096;
  av.ShowData(Sines(4096, rate, {hzL, hzR}, {1.0, 0.25}));
  ASSERT_TRUE(av.HasData());
  EXPECT_EQ(av.Frames(), 4096u);
  const auto left = av.Spectrum(0), right = av.Spectrum(1);
  // A real transform of 4096 samples gives 4096 / 2 + 1 bins, from 0 Hz up to half the sample
  // rate.
  ASSERT_EQ(left.size(), 2049u);
  EXPECT_EQ(PeakBin(left), 40u);
  EXPECT_EQ(PeakBin(right), 200u);
  EXPECT_NEAR(left[40], 1.0f, 0.01f);  // a full-scale sine reads 1
  EXPECT_NEAR(right[200], 0.25f, 0.01f);
  EXPECT_NEAR(av.BinFrequency(40), hzL, 1e-9);
  // Channels count from 0, so 2 is past the end of stereo data and yields an empty spectrum.
  EXPECT_TRUE(av.Spectrum(2).empty());
}

TEST_F(VisualizationTest, WindowsKeepTheToneAtItsLevel) {
  const int rate = 8000;
  av.SetFormat(1, rate);
  av.SetFFTSize(1024);
  // Bin 100 at this rate and size is 781.25 Hz, again a whole number of cycles.
  av.ShowData(Sines(1024, rate, {100.0 * rate / 1024}, {0.5}));
  for (int w = 0; w <= 4; ++w) {
    // The data is not shown again, so a window set after ShowData has to apply to samples already
    // held.
    av.SetFFTWindow(w);
    const auto m = av.Spectrum(0);
    EXPECT_EQ(PeakBin(m), 100u) << "window " << w;
    // A tapering window lowers the raw peak, so the spectrum has to make up for each window's loss
    // to read 0.5 throughout.
    EXPECT_NEAR(m[100], 0.5f, 0.02f) << "window " << w;
  }
}

TEST_F(VisualizationTest, ShortDataIsPaddedAndEmptyDataClears) {
  av.SetFormat(2, 44100);
  av.ShowData(Sines(100, 44100, {1000, 1000}, {0.5, 0.5}));
  EXPECT_EQ(av.Frames(), 100u);
  // 100 frames are fewer than the 4096 of the transform, yet the bin count follows the FFT size
  // and not the data.
  EXPECT_EQ(av.Spectrum(0).size(), 2049u);
  // An odd count leaves the half frame out.
  std::vector<int16_t> odd(7, 1000);
  av.ShowData(odd);
  EXPECT_EQ(av.Frames(), 3u);
  av.ShowData(std::vector<int16_t>{});
  EXPECT_FALSE(av.HasData());
  EXPECT_TRUE(av.Spectrum(0).empty());
}

// The frequency labels under a spectrum show whole at the font of the display and at one and
// a half times its size, the highest one ("20k" at 44.1 kHz) too: it ends inside the display.
TEST_F(VisualizationTest, FrequencyLabelsShowWholeAtTheRightEnd) {
  av.SetFormat(2, 44100);
  av.SetVisualizationType(2);
  const QFont saved = av.font();
  // Text is taken as fairly bright and close to grey: red and blue may differ by less than 40,
  // which keeps strongly coloured pixels out.
  const auto isText = [](QColor c) { return c.value() > 90 && std::abs(c.red() - c.blue()) < 40; };
  for (const double scale : {1.0, 1.5}) {
    QFont font = saved;
    font.setPointSizeF(saved.pointSizeF() * scale);
    av.setFont(font);
    // The display's size follows the font, as in the player window.
    av.resize(static_cast<int>(335 * scale), static_cast<int>(178 * scale));
    const QImage img = Grab(&av);
    // The labels' strip: below the plot's bottom line.
    const int strip = av.YOfPercent(0) + 2;
    // One flag per column, set when any row of the strip has a text pixel there. This flattens the
    // labels to a line of inked and blank columns.
    std::vector<bool> inked(static_cast<size_t>(img.width()));
    for (int y = strip; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (isText(img.pixelColor(x, y))) inked[static_cast<size_t>(x)] = true;
    // The last label: the inked columns from the right up to a gap between labels.
    int right = img.width() - 1;
    while (right >= 0 && !inked[static_cast<size_t>(right)]) --right;
    int left = right;
    // Walks left until four blank columns in a row are found. Narrower gaps, such as those between
    // the characters of one label, set the count back to 0 and do not end the walk.
    for (int gap = 0; left > 0 && gap < 4; --left) gap = inked[static_cast<size_t>(left - 1)] ? 0 : gap + 1;
    const QFontMetrics fm(font);
    // If the display dropped its last label, the rightmost ink would belong to "10k" and end no
    // further than its width past the 10 kHz position. With no ink at all, right is -1 and this
    // fails as well.
    EXPECT_GT(right, av.XOfFrequency(10000) + fm.horizontalAdvance(QStringLiteral("10k")))
        << "at " << scale << "x the 20k label is missing";
    EXPECT_LT(right, img.width() - 1) << "at " << scale << "x the last label runs to the edge";
    EXPECT_GE(right - left + 1, fm.tightBoundingRect(QStringLiteral("20k")).width() - 1)
        << "at " << scale << "x the 20k label is cut";
  }
  av.setFont(saved);
}

TEST_F(VisualizationTest, DrawsTheDataInTheChannelColour) {
  av.SetFormat(1, 44100);
  av.SetVisualizationType(0);
  av.SetShowGrid(false);
  av.SetLeftColor(0x000000FF);  // pure red
  const auto isRed = [](QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
  // Each call paints the control afresh, so the count reflects the settings and data at that
  // moment.
  const auto countRed = [&] {
    const QImage img = Grab(&av);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += isRed(img.pixelColor(x, y));
    return n;
  };
  // Without data nothing may count as red, which shows that the axes and background do not add to
  // the later counts.
  EXPECT_EQ(countRed(), 0);
  av.ShowData(Sines(2048, 44100, {440}, {0.8}));
  EXPECT_GT(countRed(), 100);
  // The samples survive a change of type: the same data is now drawn as a spectrum in the same
  // channel colour.
  av.SetVisualizationType(2);
  EXPECT_GT(countRed(), 100);
  av.ShowData(std::vector<int16_t>{});
  EXPECT_EQ(countRed(), 0);
}

TEST_F(VisualizationTest, ColourSchemesDrawBars) {
  av.SetFormat(1, 44100);
  av.ShowData(Sines(4096, 44100, {1000}, {1.0}));
  // 1000 Hz falls near bin 92.9, close enough to a bin centre for a full-scale tone to read almost
  // 1, so its bar must cover the 80 percent height.
  const int x = av.XOfFrequency(1000);
  const int y = av.YOfPercent(80);
  for (int type : {3, 4, 5}) {
    av.SetVisualizationType(type);
    const QImage img = Grab(&av);
    QColor best;
    // The bar may sit a few pixels off the computed x, so the brightest of seven neighbouring
    // pixels is judged. Only brightness counts, whatever hue a scheme uses.
    for (int dx = -3; dx <= 3; ++dx) {
      const QColor c = img.pixelColor(x + dx, y);
      if (c.value() > best.value()) best = c;
    }
    EXPECT_TRUE(IsBright(best)) << "type " << type;
  }
}

}  // namespace
