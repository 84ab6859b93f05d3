#include <QCheckBox>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/FrameControls.h"
#include "tests/shell/options_fixture.h"

namespace {

class OptionsSmoothingTest : public OptionsDialogTest {
 protected:
  // A new mono 8000 Hz document holding `samples`.
  void Document(const std::vector<float>& samples) {
    audio::Editor& e = ed->Engine();
    ASSERT_EQ(e.NewDocument(8000, 1), audio::kOk);
    ASSERT_EQ(e.BeginRecording(), audio::kOk);
    const float* planes[] = {samples.data()};
    ASSERT_EQ(e.AppendRecording(planes, static_cast<int64_t>(samples.size())), audio::kOk);
    ASSERT_EQ(e.EndRecording(), audio::kOk);
  }
  std::vector<float> Samples() {
    audio::Editor& e = ed->Engine();
    std::vector<float> out(static_cast<size_t>(e.TotalSamples()));
    float* planes[] = {out.data()};
    e.Read(0, e.TotalSamples(), planes);
    return out;
  }
  static float LargestStep(const std::vector<float>& s) {
    float m = 0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
  }
  void Select(int64_t lo, int64_t hi) {
    audio::Editor& e = ed->Engine();
    e.SetSelectionStart(lo);
    e.SetSelectionEnd(hi);
    e.SetSelected(true);
  }
};

}  // namespace

TEST_F(OptionsSmoothingTest, SmoothingCrossfadesTheJoinsOfCutsAndPastes) {
  constexpr int N = 8000;
  std::vector<float> ramp(N), zeros(N, 0.0f), ones(800, 1.0f);
  for (int i = 0; i < N; ++i) ramp[i] = static_cast<float>(i) / N;
  struct Case {
    bool smooth;
    int32_t ms;
    float cutStep, pasteStep;  // the largest step between neighbouring samples, about
  };
  // 10 ms at 8000 Hz are 80 frames: the cut's jump of 0.5 spreads to 0.5/80 a frame (plus the
  // ramp's own slope), the paste's step of 1 to 1/80. 50 ms would be 400 frames: the paste of
  // 800 frames gives each of its two joins at most half of itself.
  const Case cases[] = {{false, 10, 0.5f + 1.0f / N, 1.0f},
                        {true, 10, 0.5f / 80 + 1.0f / N, 1.0f / 80},
                        {true, 50, 0.5f / 400 + 1.0f / N, 1.0f / 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.smooth) + " " + std::to_string(c.ms));
    ed->Effects()->SetSmoothEnabled(!c.smooth);
    frmSetup& d = Open();
    d.chSmooth->click();
    d.udSmooth->SetValue(c.ms);
    EXPECT_EQ(ed->Engine().SmoothingEnabled(), c.smooth);
    EXPECT_EQ(ed->Engine().SmoothingTime(), c.ms);

    // Cut: the ramp jumps from 0.25 to 0.75 without smoothing.
    Document(ramp);
    Select(N / 4, 3 * N / 4);
    ASSERT_EQ(ed->Engine().Delete(), audio::kOk);
    std::vector<float> s = Samples();
    EXPECT_EQ(s.size(), size_t(N / 2));
    EXPECT_NEAR(LargestStep(s), c.cutStep, c.cutStep * 0.05f);
    EXPECT_FLOAT_EQ(s[N / 4 - 1], ramp[N / 4 - 1]);  // the left side is untouched
    EXPECT_FLOAT_EQ(s.back(), ramp.back());

    // Paste: a block of ones into silence, replacing a selection.
    Document(ones);
    Select(0, 800);
    ASSERT_EQ(ed->Engine().Copy(), audio::kOk);
    Document(zeros);
    Select(2000, 2100);
    ASSERT_EQ(ed->Engine().Paste(), audio::kOk);
    s = Samples();
    EXPECT_EQ(s.size(), size_t(N - 100 + 800));
    EXPECT_NEAR(LargestStep(s), c.pasteStep, c.pasteStep * 0.05f);
    EXPECT_NEAR(s[2400], 1.0f, 0.002f);  // the middle of the paste keeps its level
    EXPECT_FLOAT_EQ(s[1999], 0.0f);
    EXPECT_FLOAT_EQ(s[2800], 0.0f);
    ui::Unload(&d);
  }
}

TEST_F(OptionsSmoothingTest, JoinsAtTheEdgesOfTheDocumentAreLeftAlone) {
  ed->Effects()->SetSmoothEnabled(false);
  frmSetup& d = Open();
  d.chSmooth->click();
  std::vector<float> ramp(1000);
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<float>(i) / 1000;
  Document(ramp);
  Select(0, 500);  // nothing on the left
  ASSERT_EQ(ed->Engine().Delete(), audio::kOk);
  std::vector<float> s = Samples();
  ASSERT_EQ(s.size(), 500u);
  EXPECT_FLOAT_EQ(s[0], ramp[500]);
  Document(ramp);
  Select(900, 1000);  // nothing on the right
  ASSERT_EQ(ed->Engine().Delete(), audio::kOk);
  s = Samples();
  ASSERT_EQ(s.size(), 900u);
  EXPECT_FLOAT_EQ(s.back(), ramp[899]);
  // A selection of one frame inside and a paste of one frame do not break anything.
  Select(10, 11);
  ASSERT_EQ(ed->Engine().Copy(), audio::kOk);
  Select(400, 400);
  ed->Engine().SetSelected(false);
  ed->Engine().SetCursor(400);
  ASSERT_EQ(ed->Engine().Paste(), audio::kOk);
  EXPECT_EQ(ed->Engine().TotalSamples(), 901);
}
