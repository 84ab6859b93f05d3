// Frequency responses of the filters, measured on sines.

#include <gtest/gtest.h>

#include "platform/audio/effects/Effects.h"
#include "tests/audio/effects_fixture.h"

namespace fx = audio::effects;
using namespace effects_test;

namespace {

constexpr int kRate = 44100;

// Gain in dB of the filter at freq, measured on a half-second sine after the filter settled.
double MeasureDb(const Effect& filter, double freq, int rate = kRate) {
  const int64_t n = rate / 2;
  Result r = Apply({Sine(freq, rate, n, 0.25)}, rate, filter);
  EXPECT_EQ(r.status, audio::kOk);
  return ToDb(AmplitudeAt(r.out[0], freq, rate, n / 2, n) / 0.25);
}

struct ResponseCase {
  const char* name;
  Effect filter;
  double freq;
  double expectedDb;
  double toleranceDb;
};

TEST(EffectsFilters, ResponseAtCutoffPassAndStopBands) {
  const ResponseCase cases[] = {
      // Q 0.707 low-pass: -3 dB at the cut-off, flat below, -12 dB/octave above.
      {"LowPass cut-off", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 70.71f); }, 1000, -3.01, 0.2},
      {"LowPass pass", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 70.71f); }, 100, 0.0, 0.1},
      {"LowPass stop", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 70.71f); }, 8000, -38.1, 1.0},
      // Q 1 (steepness 100): 0 dB... the peak sits at the cut-off, where the gain is Q.
      {"LowPass Q1 cut-off", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 100); }, 1000, 0.0, 0.2},
      {"HighPass cut-off", [](auto& i, auto& o, auto& p) { return fx::HighPass(i, o, p, 882, 70.71f); }, 882, -3.01, 0.2},
      {"HighPass pass", [](auto& i, auto& o, auto& p) { return fx::HighPass(i, o, p, 882, 70.71f); }, 8000, 0.0, 0.1},
      {"HighPass stop", [](auto& i, auto& o, auto& p) { return fx::HighPass(i, o, p, 882, 70.71f); }, 110, -36.1, 1.5},
      {"BandPass centre", [](auto& i, auto& o, auto& p) { return fx::BandPass(i, o, p, 220.5f, 100); }, 220.5, 0.0, 0.2},
      {"BandPass away", [](auto& i, auto& o, auto& p) { return fx::BandPass(i, o, p, 220.5f, 100); }, 4000, -25.2, 1.0},
      {"Notch away", [](auto& i, auto& o, auto& p) { return fx::Notch(i, o, p, 526, 150); }, 5000, 0.0, 0.1},
      {"LowShelf below", [](auto& i, auto& o, auto& p) { return fx::LowShelf(i, o, p, 500, -10, 100); }, 40, -10.0, 0.3},
      {"LowShelf corner", [](auto& i, auto& o, auto& p) { return fx::LowShelf(i, o, p, 500, -10, 100); }, 500, -5.0, 0.3},
      {"LowShelf above", [](auto& i, auto& o, auto& p) { return fx::LowShelf(i, o, p, 500, -10, 100); }, 10000, 0.0, 0.2},
      {"HighShelf above", [](auto& i, auto& o, auto& p) { return fx::HighShelf(i, o, p, 882, 12, 100); }, 15000, 12.0, 0.3},
      {"HighShelf corner", [](auto& i, auto& o, auto& p) { return fx::HighShelf(i, o, p, 882, 12, 100); }, 882, 6.0, 0.3},
      {"HighShelf below", [](auto& i, auto& o, auto& p) { return fx::HighShelf(i, o, p, 882, 12, 100); }, 40, 0.0, 0.2},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(MeasureDb(c.filter, c.freq), c.expectedDb, c.toleranceDb) << c.name;
  EXPECT_LT(MeasureDb([](auto& i, auto& o, auto& p) { return fx::Notch(i, o, p, 526, 150); }, 526), -60.0);
}

TEST(EffectsFilters, EqualizerBandsBoostAndCutAtTheirCentres) {
  const float freqs[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};
  struct Case {
    int band;
    float gain;
    double freq, expectedDb;
  } cases[] = {
      {5, 12, 1000, 12.0}, {5, 12, 100, 0.0}, {5, 12, 16000, 0.0},
      {7, -12, 4000, -12.0}, {7, -12, 250, 0.0}, {0, 6, 31, 6.0}, {11, 6, 16000, 6.0},
  };
  for (const auto& c : cases) {
    float gains[12] = {0};
    gains[c.band] = c.gain;
    auto eq = [&](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, gains, freqs); };
    EXPECT_NEAR(MeasureDb(eq, c.freq), c.expectedDb, 0.3) << c.band << " " << c.freq;
  }
}

TEST(EffectsFilters, EqualizerSkipsBandsAboveNyquistAndSurvivesExtremeGains) {
  const float freqs[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};
  float onlyHigh[12] = {0};
  onlyHigh[11] = 20;  // 16 kHz at an 8 kHz rate: skipped
  auto eq = [&](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, onlyHigh, freqs); };
  EXPECT_NEAR(MeasureDb(eq, 1000, 8000), 0.0, 0.05);
  for (float g : {92.0f, -92.0f}) {
    float all[12];
    std::fill(all, all + 12, g);
    Result r = Apply({Sine(1000, kRate, 4410, 0.5)}, kRate,
                   [&](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, all, freqs); });
    ASSERT_EQ(r.status, audio::kOk);
    EXPECT_TRUE(AllFinite(r.out));
    EXPECT_LE(Peak(r.out[0]), 1.0);
  }
}

TEST(EffectsFilters, StereoGivesEachChannelWhatItGetsAlone) {
  // Stereo filters and delay lines run both channels side by side; each must come out exactly
  // as when processed on its own, across chunk boundaries and for one, an even and an odd
  // number of filter sections.
  const float freqs[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};
  const float even[12] = {3, -2, 4, -3, 2, -4, 5, -1, 2, 3, -2, 1};
  const float odd[12] = {3, 0, 4, -3, 2, -4, 5, -1, 2, 3, -2, 1};
  const std::pair<const char*, Effect> filters[] = {
      {"low-pass", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 70.7f); }},
      {"equalizer, 12 sections", [&](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, even, freqs); }},
      {"equalizer, 11 sections", [&](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, odd, freqs); }},
      // The delay lines too (with the channels' sweeps in phase, each channel is its own).
      {"flanger", [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 10, 30, 40, 50, 5, 0); }},
      {"chorus", [](auto& i, auto& o, auto& p) { return fx::Chorus(i, o, p, 50, 40, 20, 100, 100, 0); }},
      {"delay", [](auto& i, auto& o, auto& p) { return fx::Delay(i, o, p, 120, 50, 60); }},
  };
  const int64_t frames = 300007;
  std::vector<float> left = Sine(440, kRate, frames, 0.6), right = Sine(3000, kRate, frames, 0.9, 1.0);
  for (int64_t i = 0; i < frames; i += 977) right[static_cast<size_t>(i)] = -1.0f;  // clicks
  for (const auto& [name, filter] : filters) {
    Result both = Apply({left, right}, kRate, filter);
    Result l = Apply({left}, kRate, filter), r = Apply({right}, kRate, filter);
    ASSERT_EQ(both.status, audio::kOk) << name;
    EXPECT_TRUE(both.out[0] == l.out[0]) << name << ": left";
    EXPECT_TRUE(both.out[1] == r.out[0]) << name << ": right";
  }
}

TEST(EffectsFilters, FftFilterFollowsTheCurve) {
  // Points 0..511 span DC..Nyquist: at 44.1 kHz one point is 43 Hz. Pass below 4 kHz
  // (point 93), -20 dB above 6 kHz (point 139).
  std::vector<float> gains(512, 0.1f);
  for (int i = 0; i < 93; ++i) gains[i] = 1.0f;
  auto f = [&](auto& i, auto& o, auto& p) { return fx::FftFilter(i, o, p, gains); };
  EXPECT_NEAR(MeasureDb(f, 1000), 0.0, 0.2);
  EXPECT_NEAR(MeasureDb(f, 10000), -20.0, 0.3);
  // Linear phase with the delay compensated: a flat curve gives the input back in place.
  std::vector<float> x = Sine(300, kRate, 20000, 0.5);
  Result flat = Apply({x}, kRate, [](auto& i, auto& o, auto& p) { return fx::FftFilter(i, o, p, std::vector<float>(512, 1.0f)); });
  ASSERT_EQ(flat.out[0].size(), x.size());
  for (size_t i = 1000; i < 19000; i += 101) EXPECT_NEAR(flat.out[0][i], x[i], 2e-3) << i;
}

}  // namespace
