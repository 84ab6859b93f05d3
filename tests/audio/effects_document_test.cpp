// The effects on a real document: selection of the enabled channels, one undo step each, and
// what markers, cursor and selection do when an effect changes the length.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "platform/audio/Editor.h"
#include "platform/audio/effects/Effects.h"
#include "tests/audio/effects_fixture.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

namespace fx = audio::effects;
using audio::EffectOptions;
using audio::Editor;
using audio::kOk;
using enginetest::Channel;
using enginetest::Load;

namespace {

// At this rate 1 ms is 8 frames, which is the base for the frame numbers used in the tests.
constexpr int kRate = 8000;

class EffectsDocument : public ::testing::Test {
 protected:
  // The temporary directory is set before a test loads a document. A fatal failure in SetUp makes
  // gtest skip the test body, so no test runs without it.
  void SetUp() override { ASSERT_EQ(e.SetTempDir(sonvia::test::MakeTempDir("fxdoc")), kOk); }
  // The range is half-open: frame b is the first one after the selection and must keep its value.
  void Select(int64_t a, int64_t b) {
    e.SetSelected(true);
    e.SetSelectionStart(a);
    e.SetSelectionEnd(b);
  }
  Editor e;
};

// Loud tone with quiet stretches: [0, 4000) tone, [4000, 6000) silence, [6000, 12000) tone.
effects_test::Signal ToneWithGap() {
  // The channels differ in pitch and level, so samples taken from the wrong channel do not compare
  // equal.
  auto l = effects_test::Sine(300, kRate, 12000, 0.5), r = effects_test::Sine(500, kRate, 12000, 0.4);
  for (int i = 4000; i < 6000; ++i) l[i] = r[i] = 0.0f;
  return {l, r};
}

struct DocCase {
  std::string name;
  effects_test::Effect fx;
  // True when the effect writes as many frames as it reads. Only then do frames behind the
  // selection keep their index, so the test compares them, and the right channel, just for these
  // cases.
  bool keepsLength;
};

// gtest finds this by argument-dependent lookup and prints the case by name. Without it a failure
// message would show the raw bytes of the struct.
void PrintTo(const DocCase& c, std::ostream* os) { *os << c.name; }

// The name becomes part of the test name, so it must be unique within the suite and hold only
// letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<DocCase>& info) { return info.param.name; }

class EffectsDocumentEach : public EffectsDocument, public ::testing::WithParamInterface<DocCase> {};

// Every effect on a selection with the right channel switched off: finite samples, the left
// channel changed only inside the selection, the right one untouched (length-keeping effects),
// and one undo giving back every sample exactly.
TEST_P(EffectsDocumentEach, ActsOnSelectionOfEnabledChannelsAndUndoesExactly) {
  const DocCase& c = GetParam();
  const auto in = ToneWithGap();
  Load(e, in, kRate);
  // Channels count from 1 here but from 0 in Channel(), so this switches off the channel that is
  // read into r below.
  e.SetChannelEnabled(2, false);
  // The selection takes in tone on both sides and the whole gap at 4000 to 6000, so an effect
  // meets loud and silent material and the changes between them.
  Select(2000, 10000);
  ASSERT_EQ(e.ApplyEffect(c.fx), kOk);
  const auto l = Channel(e, 0), r = Channel(e, 1);
  // Even when an effect changes the length of the enabled channel, both channels of the document
  // must end up equally long.
  ASSERT_EQ(l.size(), r.size());
  EXPECT_TRUE(effects_test::AllFinite({l, r}));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(l[i], in[0][i]) << "before the selection, frame " << i;
  if (c.keepsLength) {
    ASSERT_EQ(l.size(), in[0].size());
    EXPECT_EQ(r, in[1]);
    for (int i = 10000; i < 12000; ++i) ASSERT_EQ(l[i], in[0][i]) << "after the selection, frame " << i;
  }
  ASSERT_EQ(e.Undo(), kOk);
  // Exact equality means undo has to bring back the stored samples. Computing the inverse of an
  // effect would leave rounding errors, and Silence has no inverse.
  EXPECT_EQ(Channel(e, 0), in[0]);
  EXPECT_EQ(Channel(e, 1), in[1]);
  ASSERT_EQ(e.Redo(), kOk);
  // Redo has to reproduce the first result sample for sample, which for AddNoise means the same
  // noise and not a fresh run of it.
  EXPECT_EQ(Channel(e, 0), l);
}

// Gains and frequencies pair up by index, so 6 belongs to 31 and 12 to 16000. At the test's 8000
// Hz, half the sample rate is 4000, so the last bands lie at or above what the signal can hold,
// and the output must still be finite.
const float kEqGains[12] = {6, -6, 3, 0, 0, 0, 0, 0, 0, 0, 0, 12};
const float kEqFreqs[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};

// To cover another effect, add a DocCase with its own name. The final flag may be true only if the
// output has exactly as many frames as the input; the last four cases change the length.
INSTANTIATE_TEST_SUITE_P(
    AllMembers, EffectsDocumentEach,
    ::testing::Values(
        DocCase{"Amplify", [](auto& i, auto& o, auto& p) { return fx::Amplify(i, o, p, 120); }, true},
        DocCase{"Fade", [](auto& i, auto& o, auto& p) { return fx::Fade(i, o, p, 0, 100); }, true},
        DocCase{"Normalize", [](auto& i, auto& o, auto& p) { return fx::Normalize(i, o, p, 90, true); }, true},
        DocCase{"Invert", [](auto& i, auto& o, auto& p) { return fx::Invert(i, o, p); }, true},
        DocCase{"Reverse", [](auto& i, auto& o, auto& p) { return fx::Reverse(i, o, p); }, true},
        DocCase{"Silence", [](auto& i, auto& o, auto& p) { return fx::Silence(i, o, p); }, true},
        DocCase{"Flanger", [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 50, 30, 10, 50, 5, 0); }, true},
        DocCase{"Vibrato", [](auto& i, auto& o, auto& p) { return fx::Vibrato(i, o, p, 25, 3, 0); }, true},
        DocCase{"Delay", [](auto& i, auto& o, auto& p) { return fx::Delay(i, o, p, 120, 50, 90); }, true},
        DocCase{"Chorus", [](auto& i, auto& o, auto& p) { return fx::Chorus(i, o, p, 50, 40, 2, 100, 100, 180); }, true},
        DocCase{"Envelope",
                [](auto& i, auto& o, auto& p) {
                  // One gain more than there are frames, built inside the effect call because the
                  // length of the range is known only from the reader.
                  std::vector<float> g(static_cast<size_t>(i.Frames()) + 1);
                  // Half a sine wave lowered by 1.5: the gain starts at -1.5, rises to -0.5 in the
                  // middle and returns to about -1.5. It stays negative throughout, so the audio
                  // is inverted as well as scaled.
                  for (size_t k = 0; k < g.size(); ++k) g[k] = static_cast<float>(std::sin(k * 3.1416 / i.Frames()) - 1.5);
                  return fx::Envelope(i, o, p, g);
                },
                true},
        DocCase{"PitchShift", [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 150); }, true},
        DocCase{"AddNoise", [](auto& i, auto& o, auto& p) { return fx::AddNoise(i, o, p, -30, 2); }, true},
        DocCase{"Compressor", [](auto& i, auto& o, auto& p) { return fx::Compressor(i, o, p, -40, 50, 100); }, true},
        DocCase{"Expander", [](auto& i, auto& o, auto& p) { return fx::Expander(i, o, p, -10, 4, 100); }, true},
        DocCase{"Notch", [](auto& i, auto& o, auto& p) { return fx::Notch(i, o, p, 300, 150); }, true},
        DocCase{"BandPass", [](auto& i, auto& o, auto& p) { return fx::BandPass(i, o, p, 40, 100); }, true},
        DocCase{"LowPass", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 80, 50); }, true},
        DocCase{"HighPass", [](auto& i, auto& o, auto& p) { return fx::HighPass(i, o, p, 160, 100); }, true},
        DocCase{"LowShelf", [](auto& i, auto& o, auto& p) { return fx::LowShelf(i, o, p, 20, -10, 100); }, true},
        DocCase{"HighShelf", [](auto& i, auto& o, auto& p) { return fx::HighShelf(i, o, p, 160, 15, 200); }, true},
        DocCase{"Equalizer", [](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, kEqGains, kEqFreqs); }, true},
        DocCase{"FftFilter", [](auto& i, auto& o, auto& p) { return fx::FftFilter(i, o, p, std::vector<float>(512, 0.5f)); }, true},
        DocCase{"ChangeSpeed", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 80); }, false},
        DocCase{"Resample", [](auto& i, auto& o, auto& p) { return fx::Resample(i, o, p, 50); }, false},
        DocCase{"RemoveSilence", [](auto& i, auto& o, auto& p) { return fx::RemoveSilence(i, o, p, -40, 1, 10); }, false},
        DocCase{"Trim", [](auto& i, auto& o, auto& p) { return fx::Trim(i, o, p, -20, 10, 2); }, false}),
    CaseName);

// Stretching: markers inside the range keep their place relative to the material, those after
// it move by the change; the selection becomes the new range.
TEST_F(EffectsDocument, StretchMovesMarkersWithTheMaterial) {
  Load(e, ToneWithGap(), kRate);
  ASSERT_EQ(e.AddMarker(1000, 0, "before"), kOk);
  ASSERT_EQ(e.AddMarker(5000, 2000, "inside"), kOk);
  ASSERT_EQ(e.AddMarker(11000, 0, "after"), kOk);
  Select(2000, 10000);
  EffectOptions o;
  o.allChannels = true;
  ASSERT_EQ(e.ApplyEffect([](auto& i, auto& out, auto& p) { return fx::Resample(i, out, p, 150); }, o), kOk);
  ASSERT_EQ(e.TotalSamples(), 16000);  // 8000 selected frames become 12000
  const auto m = e.Markers();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].position, 1000);
  // The marker lay 3000 frames into the selection, and 3000 * 1.5 = 4500. Its length scales by the
  // same factor, from 2000 to 3000.
  EXPECT_EQ(m[1].position, 2000 + 4500);
  EXPECT_EQ(m[1].length, 3000);
  // Behind the selection only the growth of 4000 frames counts: 11000 + 4000 = 15000.
  EXPECT_EQ(m[2].position, 15000);
  EXPECT_TRUE(e.Selected());
  EXPECT_EQ(e.SelectionStart(), 2000);
  // The start stays and the end follows the new length: 2000 + 12000 = 14000.
  EXPECT_EQ(e.SelectionEnd(), 14000);
}

// Removing stretches: a marker in a removed stretch goes to the join instead of being lost,
// later ones move back by what was removed; the cursor follows the same way.
TEST_F(EffectsDocument, RemovedStretchesTakeMarkersToTheJoin) {
  Load(e, ToneWithGap(), kRate);
  ASSERT_EQ(e.AddMarker(3000, 0, "tone"), kOk);
  ASSERT_EQ(e.AddMarker(5000, 0, "in the gap"), kOk);
  ASSERT_EQ(e.AddMarker(3500, 4000, "over the gap"), kOk);
  ASSERT_EQ(e.AddMarker(8000, 0, "later"), kOk);
  // Without a selection the effect runs over the whole document, so the cuts count from frame 0
  // and can be compared with marker positions directly.
  e.SetSelected(false);
  e.SetCursor(9000);
  // Shared by the effect, which fills the list, and by the map, which reads it. The map gives
  // right positions only once the effect has run, since an empty list would leave each position
  // where it was.
  auto cuts = std::make_shared<fx::Cuts>();
  EffectOptions o;
  o.allChannels = true;
  o.map = [cuts](int64_t pos, int64_t, int64_t) { return fx::PositionAfterCuts(*cuts, pos); };
  ASSERT_EQ(e.ApplyEffect([cuts](auto& i, auto& out, auto& p) { return fx::RemoveSilence(i, out, p, -40, 1, 10, cuts.get()); }, o),
            kOk);
  ASSERT_EQ(cuts->size(), 1u);
  const int64_t removed = (*cuts)[0].second - (*cuts)[0].first;
  // The tone passes close to zero, so a few frames next to the gap can count as silence too. The
  // checks below therefore use the measured length instead of 2000.
  EXPECT_NEAR(static_cast<double>(removed), 2000, 4);
  ASSERT_EQ(e.TotalSamples(), 12000 - removed);
  const auto m = e.Markers();
  ASSERT_EQ(m.size(), 4u);
  const int64_t join = (*cuts)[0].first;
  // Markers come back in order of position, not in the order they were added: the one from the gap
  // was added second but is now third.
  EXPECT_EQ(m[0].position, 3000);
  EXPECT_EQ(m[1].position, 3500);
  // This marker spans 3500 to 7500. Its start lies before the cut and stays, while its end moves
  // back, so the marker shrinks by the removed frames to about 2000.
  EXPECT_EQ(m[1].length, 4000 - removed);
  EXPECT_EQ(m[2].position, join);
  EXPECT_EQ(m[3].position, 8000 - removed);
  EXPECT_EQ(e.Cursor(), 9000 - removed);
  EXPECT_FALSE(e.Selected());
}

// Inserting at the cursor: markers after the cursor move, the cursor stays before the silence.
TEST_F(EffectsDocument, InsertedSilenceShiftsLaterMarkers) {
  Load(e, ToneWithGap(), kRate);
  ASSERT_EQ(e.AddMarker(1000, 0, "before"), kOk);
  ASSERT_EQ(e.AddMarker(7000, 0, "after"), kOk);
  e.SetCursor(4000);
  // The range at frame 4000 is empty, so the effect reads no audio and only adds 250 * 8 = 2000
  // frames. The document grows from 12000 to 14000 and the later marker moves from 7000 to 9000.
  ASSERT_EQ(e.ApplyEffectAt(4000, 0, [](auto& i, auto& out, auto& p) { return fx::InsertSilence(i, out, p, 250); }),
            kOk);
  ASSERT_EQ(e.TotalSamples(), 14000);
  EXPECT_EQ(e.Markers()[0].position, 1000);
  EXPECT_EQ(e.Markers()[1].position, 9000);
  EXPECT_EQ(e.Cursor(), 4000);
  EXPECT_EQ(Channel(e, 0)[5000], 0.0f);
}

}  // namespace
