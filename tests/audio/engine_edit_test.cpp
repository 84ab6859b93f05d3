// Edits, undo/redo, selection, markers, effects and recording against a plain vector model.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "platform/audio/effects/Effects.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Channel;
using enginetest::Load;

namespace {

struct Events : EditorListener {
  int selection = 0, view = 0, document = 0;
  std::vector<int> progress;
  void Progress(int p) override { progress.push_back(p); }
  void SelectionChanged() override { ++selection; }
  void ViewChanged() override { ++view; }
  void DocumentChanged() override { ++document; }
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(e.SetTempDir(sonvia::test::MakeTempDir("work")), kOk); }
  void Select(int64_t a, int64_t b) {
    e.SetSelected(true);
    e.SetSelectionStart(a);
    e.SetSelectionEnd(b);
  }
  static std::vector<float> Ramp(int64_t n, float offset) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = offset + static_cast<float>(i) * 1e-5f;
    return v;
  }
  Editor e;
};

using Model = std::vector<std::vector<float>>;

void ExpectDocument(const Editor& e, const Model& m, const std::string& where) {
  ASSERT_EQ(e.TotalSamples(), static_cast<int64_t>(m[0].size())) << where;
  for (size_t c = 0; c < m.size(); ++c) {
    const auto got = Channel(e, static_cast<int>(c));
    size_t bad = got.size();
    for (size_t i = 0; i < got.size() && bad == got.size(); ++i)
      if (std::fabs(got[i] - m[c][i]) > 1e-6f) bad = i;
    ASSERT_EQ(bad, got.size()) << where << " channel " << c << ": first difference at this frame";
  }
}

// A long random run of edits, undos and redos must match a model that copies vectors.
TEST_F(EditorTest, RandomEditsMatchVectorModel) {
  std::mt19937 rng(12345);
  // Uneven sizes so that edits cut through blocks and pieces.
  Model m = {Ramp(3 * kBlockFrames / 2 + 77, 0.1f), Ramp(3 * kBlockFrames / 2 + 77, -0.2f)};
  Load(e, m);
  std::vector<Model> undo{{{}, {}}}, redo;  // the load itself is one step
  undo[0] = {{}, {}};
  Model clip;
  auto pick = [&](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint32_t>(n + 1)); };
  for (int step = 0; step < 200; ++step) {
    const int64_t total = static_cast<int64_t>(m[0].size());
    const std::string where = "step " + std::to_string(step);
    const int op = static_cast<int>(rng() % 8);
    int64_t a = pick(total), b = pick(total);
    if (op <= 2 && a == b) b = std::min(total, a + 1000);
    if (a == b) b = std::min(total, a + 1);
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    switch (op) {
      case 0:  // cut
      case 1: {  // delete
        if (lo == hi) break;
        Select(b, a);  // any order
        ASSERT_EQ(op == 0 ? e.Cut() : e.Delete(), kOk) << where;
        if (op == 0) {
          clip = {};
          for (auto& ch : m) clip.emplace_back(ch.begin() + lo, ch.begin() + hi);
        }
        undo.push_back(m);
        redo.clear();
        for (auto& ch : m) ch.erase(ch.begin() + lo, ch.begin() + hi);
        EXPECT_FALSE(e.Selected());
        EXPECT_EQ(e.Cursor(), lo);
        break;
      }
      case 2: {  // copy
        if (lo == hi) break;
        Select(a, b);
        ASSERT_EQ(e.Copy(), kOk);
        clip = {};
        for (auto& ch : m) clip.emplace_back(ch.begin() + lo, ch.begin() + hi);
        break;
      }
      case 3: {  // paste at the cursor or over a selection
        if (clip.empty()) {
          EXPECT_NE(e.Paste(), kOk);
          break;
        }
        const bool over = rng() % 2 && lo < hi;
        if (over) {
          Select(lo, hi);
        } else {
          e.SetSelected(false);
          e.SetCursor(a);
        }
        ASSERT_EQ(e.Paste(), kOk) << where;
        undo.push_back(m);
        redo.clear();
        const int64_t at = over ? lo : a;
        for (size_t c = 0; c < m.size(); ++c) {
          if (over) m[c].erase(m[c].begin() + lo, m[c].begin() + hi);
          m[c].insert(m[c].begin() + at, clip[c].begin(), clip[c].end());
        }
        EXPECT_EQ(e.Cursor(), at + static_cast<int64_t>(clip[0].size()));
        break;
      }
      case 4: {  // mix
        if (clip.empty()) break;
        e.SetSelected(false);
        e.SetCursor(a);
        const float p1 = 50.0f, p2 = 25.0f;
        ASSERT_EQ(e.Mix(p1, p2), kOk) << where;
        undo.push_back(m);
        redo.clear();
        for (size_t c = 0; c < m.size(); ++c) {
          const size_t need = static_cast<size_t>(a) + clip[c].size();
          if (m[c].size() < need) m[c].resize(need, 0.0f);
          for (size_t i = 0; i < clip[c].size(); ++i)
            m[c][static_cast<size_t>(a) + i] = m[c][static_cast<size_t>(a) + i] * (p1 / 100.0f) + clip[c][i] * (p2 / 100.0f);
        }
        break;
      }
      case 5:
      case 6: {  // undo
        if (undo.size() <= 1) break;
        ASSERT_EQ(e.Undo(), kOk) << where;
        redo.push_back(m);
        m = undo.back();
        undo.pop_back();
        break;
      }
      case 7: {  // redo
        if (redo.empty()) {
          EXPECT_NE(e.Redo(), kOk);
          break;
        }
        ASSERT_EQ(e.Redo(), kOk) << where;
        undo.push_back(m);
        m = redo.back();
        redo.pop_back();
        break;
      }
    }
    if (step % 10 == 0 || op >= 5) ExpectDocument(e, m, where);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ExpectDocument(e, m, "end");
}

// Thousands of edits on a track of many small pieces: every version kept along the way must
// still read exactly as its model, although the versions share their storage.
TEST(TrackTest, ManyVersionsStayExactWhileSharingStorage) {
  Status st = kOk;
  auto file = WorkFile::Create(sonvia::test::MakeTempDir("track") + "/", &st);
  ASSERT_TRUE(file) << st;
  // 3000 blocks of 7 frames, each frame holding its own position: a track of 3000 pieces.
  Track base;
  std::vector<float> model;
  for (int b = 0; b < 3000; ++b) {
    auto blk = Block::Make(file, 7);
    ASSERT_TRUE(blk);
    float v[7];
    for (int i = 0; i < 7; ++i) v[i] = static_cast<float>(model.size() + static_cast<size_t>(i));
    ASSERT_EQ(blk->Append(v, 7), kOk);
    base.Append(Piece{blk, 0, 7});
    model.insert(model.end(), v, v + 7);
  }
  // An insert right where a shared, half-filled leaf ends goes into a copy of that leaf.
  {
    Track half = base.Slice(0, 7 * 40), rest = base.Slice(7 * 40, 7 * 64), ins = base.Slice(7 * 100, 7 * 3);
    Track joined = half;
    joined.Append(rest);
    const Track grown = joined.Replace(7 * 40, 0, ins);
    std::vector<float> got(7 * 104), want(model.begin(), model.begin() + 7 * 104);
    joined.Read(0, 7 * 104, got.data());
    EXPECT_EQ(got, want);
    grown.Read(7 * 40, 7 * 3, got.data());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 21, model.begin() + 700));
  }
  std::mt19937 rng(7);
  std::vector<Track> versions{base};
  std::vector<std::vector<float>> models{model};
  auto pick = [&](size_t n) { return static_cast<int64_t>(rng() % (n + 1)); };
  for (int step = 0; step < 3000; ++step) {
    const Track& t = versions.back();
    const std::vector<float>& m = models.back();
    int64_t a = pick(m.size()), b = pick(m.size());
    if (a > b) std::swap(a, b);
    const int64_t c = pick(m.size()), len = std::min<int64_t>(pick(m.size()) % 500, static_cast<int64_t>(m.size()) - c);
    // Replace [a, b) with a slice [c, c + len) of the same version (paste over a selection).
    Track next = t.Replace(a, b - a, t.Slice(c, len));
    std::vector<float> nm(m.begin(), m.begin() + a);
    nm.insert(nm.end(), m.begin() + c, m.begin() + c + len);
    nm.insert(nm.end(), m.begin() + b, m.end());
    if (nm.empty()) continue;
    versions.push_back(std::move(next));
    models.push_back(std::move(nm));
  }
  for (size_t v = 0; v < versions.size(); v += 7) {
    ASSERT_EQ(versions[v].Frames(), static_cast<int64_t>(models[v].size())) << "version " << v;
    std::vector<float> got(models[v].size());
    versions[v].Read(0, static_cast<int64_t>(got.size()), got.data());
    ASSERT_EQ(got, models[v]) << "version " << v;
    // Reads that start inside a piece and cross leaves.
    const int64_t from = static_cast<int64_t>(got.size() / 3);
    std::vector<float> part(got.size() / 2);
    versions[v].Read(from, static_cast<int64_t>(part.size()), part.data());
    ASSERT_TRUE(std::equal(part.begin(), part.end(), models[v].begin() + from)) << "version " << v;
  }
}

// A block filled in uneven pieces, some holding samples that are not finite, stores them made
// finite, and its summaries agree with a computation over the stored samples.
TEST(BlockTest, UnevenAppendsStoreFiniteSamplesAndTrueSummaries) {
  Status st = kOk;
  auto file = WorkFile::Create(sonvia::test::MakeTempDir("block") + "/", &st);
  ASSERT_TRUE(file) << st;
  const int64_t frames = 3 * kCoarseStep + 1234;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<float> in(static_cast<size_t>(frames));
  for (auto& x : in) x = d(rng);
  // Bad samples in the part that completes a bin begun earlier, inside whole bins, and in a
  // part left for a later piece to complete.
  const std::pair<int64_t, float> bad[] = {{3, std::numeric_limits<float>::quiet_NaN()},
                                           {255, std::numeric_limits<float>::infinity()},
                                           {1000, -std::numeric_limits<float>::infinity()},
                                           {70001, 1e30f},
                                           {frames - 1, std::numeric_limits<float>::quiet_NaN()}};
  for (const auto& [at, v] : bad) in[static_cast<size_t>(at)] = v;
  auto blk = Block::Make(file, frames);
  ASSERT_TRUE(blk);
  const int64_t pieces[] = {1, 3, 251, 2, 513, 255, 65536, 7, 100000};
  for (int64_t at = 0, k = 0; at < frames; ++k) {
    const int64_t n = std::min(pieces[k % std::size(pieces)], frames - at);
    ASSERT_EQ(blk->Append(in.data() + at, n), kOk);
    at += n;
  }
  std::vector<float> want(in);
  for (float& v : want) v = FiniteSample(v);
  std::vector<float> got(static_cast<size_t>(frames));
  blk->Read(0, frames, got.data());
  ASSERT_EQ(got, want);
  auto check = [&](int64_t a, int64_t b) {
    float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
    double sq = 0;
    blk->Accumulate(a, b, mn, mx, sq);
    float wmn = std::numeric_limits<float>::max(), wmx = std::numeric_limits<float>::lowest();
    double wsq = 0;
    for (int64_t i = a; i < b; ++i) {
      const float v = want[static_cast<size_t>(i)];
      wmn = std::min(wmn, v);
      wmx = std::max(wmx, v);
      wsq += static_cast<double>(v) * v;
    }
    EXPECT_EQ(mn, wmn) << a << ".." << b;
    EXPECT_EQ(mx, wmx) << a << ".." << b;
    EXPECT_NEAR(sq, wsq, 1e-9 * wsq) << a << ".." << b;
  };
  check(0, frames);
  for (int64_t a = 0; a + kFineStep <= frames; a += 7 * kFineStep + 1) check(a, a + kFineStep);
  for (int64_t a : {int64_t{0}, kFineStep, kCoarseStep - 1, 2 * kCoarseStep}) check(a, a + kCoarseStep);
}

// The block's min, max and sum of squares over frames [a, b) are those of `in`, from
// Accumulate and from MinMaxBins (its cut bins settled with MinMaxEdge). With `wholeBins`,
// the range cuts no summarised bin: MinMaxBins must leave nothing to the samples.
void ExpectSummariesOf(const Block& blk, const std::vector<float>& in, int64_t a, int64_t b, int64_t frames,
                       bool wholeBins) {
  float mn = 2, mx = -2;
  double sq = 0;
  blk.Accumulate(a, b, mn, mx, sq);
  double want = 0;
  for (int64_t i = a; i < b; ++i) want += static_cast<double>(in[static_cast<size_t>(i)]) * in[static_cast<size_t>(i)];
  EXPECT_EQ(mn, *std::min_element(in.begin() + a, in.begin() + b)) << a << ".." << b;
  EXPECT_EQ(mx, *std::max_element(in.begin() + a, in.begin() + b)) << a << ".." << b;
  EXPECT_NEAR(sq, want, 1e-9 * want) << a << ".." << b;
  float lo = 2, hi = -2;
  int64_t edges[2][2];
  const int cut = blk.MinMaxBins(a, b, 0, frames, false, lo, hi, edges);
  if (wholeBins) {
    EXPECT_EQ(cut, 0) << a << ".." << b;
  }
  for (int k = 0; k < cut; ++k) blk.MinMaxEdge(edges[k][0], edges[k][1], lo, hi);
  EXPECT_EQ(lo, mn) << a << ".." << b;
  EXPECT_EQ(hi, mx) << a << ".." << b;
}

// A block's summaries reach the work file whether they are written piece by piece or held
// until the block is complete (a block being decoded or made by an effect); once stored, a
// range of whole bins is answered from them, at every step, without the samples.
TEST(BlockTest, SummariesAreStoredAndAnswerForTheSamples) {
  Status st = kOk;
  auto file = WorkFile::Create(sonvia::test::MakeTempDir("bins") + "/", &st);
  ASSERT_TRUE(file) << st;
  // Open coarse and mid bins at the end, and an unfinished fine bin.
  const int64_t frames = 5 * kCoarseStep + 3 * kMidStep + 300;
  const int64_t whole = frames / kFineStep * kFineStep;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-0.8f, 0.8f);
  std::vector<float> in(static_cast<size_t>(frames));
  // Whole fine bins only, mid bins with fine ones on either side, coarse bins with mid ones.
  const std::pair<int64_t, int64_t> ranges[] = {
      {0, whole}, {3 * kFineStep, 9 * kFineStep}, {kMidStep - kFineStep, 4 * kMidStep + kFineStep},
      {kCoarseStep - kMidStep, 4 * kCoarseStep + 2 * kMidStep}, {4 * kCoarseStep, whole}};
  std::vector<std::shared_ptr<Block>> blocks;  // each in room of its own
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "held" : "piece by piece");
    for (auto& x : in) x = d(rng);
    in[static_cast<size_t>(3 * kMidStep + 17)] = 0.95f;
    in[static_cast<size_t>(5 * kCoarseStep + 5)] = -0.97f;
    auto blk = blocks.emplace_back(Block::Make(file, kBlockFrames, hold));
    ASSERT_TRUE(blk);
    const int64_t pieces[] = {32768, 1000, 255, 40000, 1, 4096};
    for (int64_t at = 0, k = 0; at < frames; ++k) {
      const int64_t n = std::min(pieces[k % std::size(pieces)], frames - at);
      ASSERT_EQ(blk->Append(in.data() + at, n), kOk);
      at += n;
    }
    for (const auto& [a, b] : ranges) ExpectSummariesOf(*blk, in, a, b, frames, true);
    ASSERT_EQ(blk->StoreHeldBins(), kOk);
    // The samples rubbed out behind the block's back: only the summaries know them now.
    const std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
    ASSERT_EQ(file->Write(blk->StorageOffset(), silence.data(), frames * static_cast<int64_t>(sizeof(float))), kOk);
    for (const auto& [a, b] : ranges) ExpectSummariesOf(*blk, in, a, b, frames, true);
  }
}

// A block that ends short (the last of a recording or an effect) gives back the end of its
// room for samples and summaries. Blocks made afterwards take that room; the short block's
// samples and summaries must stay its own.
TEST(BlockTest, ShortBlocksKeepTheirSummariesWhenTheirRoomIsReused) {
  Status st = kOk;
  auto file = WorkFile::Create(sonvia::test::MakeTempDir("shrink") + "/", &st);
  ASSERT_TRUE(file) << st;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  // Less than a bin, a few bins, most of the room, all but the last bin.
  for (const int64_t frames : {int64_t{100}, int64_t{5000}, int64_t{300000}, kBlockFrames - kFineStep}) {
    SCOPED_TRACE(frames);
    std::vector<float> in(static_cast<size_t>(frames));
    for (auto& x : in) x = d(rng);
    auto blk = Block::Make(file, kBlockFrames);
    ASSERT_TRUE(blk);
    ASSERT_EQ(blk->Append(in.data(), frames), kOk);
    blk->ShrinkToFit();
    // Enough short blocks of louder samples to fill every hole the first left.
    std::vector<std::shared_ptr<Block>> later;
    const std::vector<float> loud(70000, 0.9f);
    for (int i = 0; i < 64; ++i) {
      later.push_back(Block::Make(file, 70000));
      ASSERT_TRUE(later.back());
      ASSERT_EQ(later.back()->Append(loud.data(), 70000), kOk);
    }
    std::vector<float> got(static_cast<size_t>(frames));
    blk->Read(0, frames, got.data());
    ASSERT_EQ(got, in);
    for (const auto& [a, b] : {std::pair<int64_t, int64_t>{0, frames}, {frames / 3, frames}, {0, frames / 2 + 1}})
      ExpectSummariesOf(*blk, in, a, b, frames, false);
  }
}

// 16-bit samples of mono, stereo and wider files come out exact at every length (the common
// layouts are converted several at a time, the rest one by one).
TEST(BlockTest, SixteenBitSamplesDecodeExactly) {
  std::mt19937 rng(5);
  std::vector<int16_t> raw(4000);
  for (auto& v : raw) v = static_cast<int16_t>(rng());
  raw[0] = -32768;
  raw[1] = 32767;
  for (int channels : {1, 2, 3}) {
    const int stride = 2 * channels;
    for (int64_t n : {1, 3, 7, 8, 9, 15, 16, 17, 1001}) {
      for (int c = 0; c < channels; ++c) {
        std::vector<float> got(static_cast<size_t>(n));
        DecodeSamples(reinterpret_cast<const char*>(raw.data() + c), n, stride, SampleCoding::S16, got.data());
        for (int64_t i = 0; i < n; ++i)
          ASSERT_EQ(got[static_cast<size_t>(i)], raw[static_cast<size_t>(i * channels + c)] / 32768.0f)
              << channels << " channels, " << n << " frames, channel " << c << ", frame " << i;
      }
    }
  }
}

TEST_F(EditorTest, EditsOnNothingFailWithoutChange) {
  Load(e, {Ramp(1000, 0), Ramp(1000, 0)});
  e.SetSelected(false);
  EXPECT_NE(e.Cut(), kOk);
  EXPECT_NE(e.Delete(), kOk);
  EXPECT_NE(e.Copy(), kOk);
  EXPECT_NE(e.Paste(), kOk);  // empty clipboard
  EXPECT_NE(e.Mix(50, 50), kOk);
  EXPECT_EQ(e.TotalSamples(), 1000);
  ASSERT_EQ(e.CloseFile(), kOk);
  EXPECT_FALSE(e.HasDocument());
  EXPECT_EQ(e.TotalSamples(), 0);
  EXPECT_NE(e.Undo(), kOk);
}

// The clipboard outlives the document: mixing or pasting into a fresh empty document works.
TEST_F(EditorTest, ClipboardIntoAFreshDocument) {
  const auto l = Ramp(5000, 0.2f);
  Load(e, {l, l});
  Select(0, 5000);
  ASSERT_EQ(e.Copy(), kOk);
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  ASSERT_EQ(e.Mix(100, 50), kOk);
  ASSERT_EQ(e.TotalSamples(), 5000);
  EXPECT_FLOAT_EQ(Channel(e, 1)[100], l[100] * 0.5f);
  ASSERT_EQ(e.NewDocument(22050, 1), kOk);  // another format: converted on the way in
  ASSERT_EQ(e.Paste(), kOk);
  EXPECT_NEAR(static_cast<double>(e.TotalSamples()), 2500, 1);
  ASSERT_EQ(e.CloseFile(), kOk);
  ASSERT_EQ(e.Paste(), kOk);  // no document: one in the clip's format
  EXPECT_EQ(e.Channels(), 2);
  EXPECT_EQ(e.SampleRate(), 44100);
  EXPECT_EQ(e.TotalSamples(), 5000);
}

TEST_F(EditorTest, SelectionIsStoredAsPutAndNormalisedWhenUsed) {
  Load(e, {Ramp(1000, 0)});
  Events ev;
  e.SetListener(&ev);
  e.SetSelected(true);
  e.SetSelectionStart(900);  // start beyond the end for a moment
  e.SetSelectionEnd(100);
  EXPECT_EQ(e.SelectionStart(), 900);
  EXPECT_EQ(e.SelectionEnd(), 100);
  EXPECT_EQ(ev.selection, 3);  // once per change
  e.SetSelectionEnd(100);      // no change, no event
  EXPECT_EQ(ev.selection, 3);
  e.SetSelectionStart(5000);   // beyond the document: kept as put, clamped when used
  EXPECT_EQ(e.SelectionStart(), 5000);
  int64_t lo, hi;
  ASSERT_TRUE(e.SelectionRange(&lo, &hi));
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 1000);
  ASSERT_EQ(e.Delete(), kOk);
  EXPECT_EQ(e.TotalSamples(), 100);
  e.SetCursor(100000);
  EXPECT_EQ(e.Cursor(), 100);
  EXPECT_EQ(e.MsToSamples(1000), 44100);
  EXPECT_EQ(e.SamplesToMs(44100), 1000);
  e.SetListener(nullptr);
}

TEST_F(EditorTest, ViewIsClampedToTheDocument) {
  Load(e, {Ramp(1000, 0)});
  Events ev;
  e.SetListener(&ev);
  e.SetView(-50, 5000);
  EXPECT_EQ(e.ViewStart(), 0);
  EXPECT_EQ(e.ViewEnd(), 1000);
  e.SetView(200, 300);
  EXPECT_EQ(ev.view, 1);
  Select(0, 900);
  ASSERT_EQ(e.Delete(), kOk);
  EXPECT_LE(e.ViewEnd(), e.TotalSamples());
  e.SetListener(nullptr);
}

TEST_F(EditorTest, MarkersStaySortedAndMoveWithEdits) {
  Load(e, {Ramp(10000, 0)});
  ASSERT_EQ(e.AddMarker(5000, 0, "Marker 1"), kOk);
  ASSERT_EQ(e.AddMarker(1000, 2000, "Marker 2"), kOk);  // range 1000..3000
  ASSERT_EQ(e.AddMarker(8000, 0, "Marker 3"), kOk);
  EXPECT_EQ(e.MarkerCurrent(), 3);
  ASSERT_EQ(e.MarkerCount(), 3);
  e.SetMarkerCurrent(1);
  EXPECT_EQ(e.MarkerName(), "Marker 2");
  EXPECT_EQ(e.MarkerLength(), 2000);

  // Delete 2500..5500: the range marker is shortened, the cue at 5000 goes, 8000 moves.
  Select(2500, 5500);
  ASSERT_EQ(e.Delete(), kOk);
  auto m = e.Markers();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].position, 1000);
  EXPECT_EQ(m[0].length, 1500);
  EXPECT_EQ(m[1].position, 5000);

  // Paste 100 frames at 2000 (inside the range marker): it grows, later markers move.
  Select(0, 100);
  ASSERT_EQ(e.Copy(), kOk);
  e.SetSelected(false);
  e.SetCursor(2000);
  ASSERT_EQ(e.Paste(), kOk);
  m = e.Markers();
  EXPECT_EQ(m[0].length, 1600);
  EXPECT_EQ(m[1].position, 5100);

  // Undo brings the markers back with the audio.
  ASSERT_EQ(e.Undo(), kOk);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.Markers().size(), 3u);

  ASSERT_EQ(e.GoToMarker(2), kOk);
  EXPECT_EQ(e.Cursor(), 5000);
  EXPECT_NE(e.GoToMarker(4), kOk);
  e.SetMarkerCurrent(2);
  ASSERT_EQ(e.DeleteMarker(), kOk);
  EXPECT_EQ(e.MarkerCount(), 2);
  EXPECT_EQ(e.Markers()[1].position, 8000);
}

TEST_F(EditorTest, UndoLimitAndBatches) {
  Load(e, {Ramp(10000, 0)});
  e.SetUndoRedoCount(2);
  for (int i = 0; i < 3; ++i) {
    Select(0, 100);
    ASSERT_EQ(e.Delete(), kOk);
  }
  EXPECT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.Undo(), kOk);
  EXPECT_NE(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 9900);
  EXPECT_EQ(e.Redo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 9800);

  e.SetUndoRedoCount(0);  // no history kept
  EXPECT_FALSE(e.CanUndo());
  Select(0, 100);
  ASSERT_EQ(e.Delete(), kOk);
  EXPECT_FALSE(e.CanUndo());
  e.SetUndoRedoCount(-5);
  EXPECT_EQ(e.UndoRedoCount(), 0);
  e.SetUndoRedoCount(20000);
  EXPECT_EQ(e.UndoRedoCount(), 10000);

  const int64_t before = e.TotalSamples();
  e.BeginBatch();
  for (int i = 0; i < 4; ++i) {
    Select(0, 10);
    ASSERT_EQ(e.Delete(), kOk);
  }
  e.EndBatch();
  EXPECT_EQ(e.TotalSamples(), before - 40);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), before);
  EXPECT_FALSE(e.CanUndo());
}

// A gain and a length-halving effect through the effect hook.
TEST_F(EditorTest, EffectsActOnEnabledChannelsAsOneStep) {
  const auto l = Ramp(20000, 0.1f), r = Ramp(20000, -0.1f);
  Load(e, {l, r});
  EffectFunction gain = [](const RangeReader& in, RangeWriter& out, Progress& p) {
    const int ch = in.Channels();
    std::vector<std::vector<float>> buf(static_cast<size_t>(ch), std::vector<float>(4096));
    std::vector<float*> ptr;
    for (auto& b : buf) ptr.push_back(b.data());
    for (int64_t pos = 0; pos < in.Frames(); pos += 4096) {
      const int64_t n = std::min<int64_t>(4096, in.Frames() - pos);
      in.Read(pos, n, ptr.data());
      for (auto& b : buf)
        for (int64_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] *= 2.0f;
      if (Status s = out.Write(ptr.data(), n); s != kOk) return s;
      if (!p.Report(static_cast<double>(pos) / in.Frames())) return kCancelled;
    }
    return kOk;
  };
  EffectFunction halve = [](const RangeReader& in, RangeWriter& out, Progress&) {
    const int ch = in.Channels();
    std::vector<std::vector<float>> buf(static_cast<size_t>(ch), std::vector<float>(static_cast<size_t>(in.Frames())));
    std::vector<float*> ptr;
    for (auto& b : buf) ptr.push_back(b.data());
    in.Read(0, in.Frames(), ptr.data());
    return out.Write(ptr.data(), in.Frames() / 2);
  };
  Events ev;
  e.SetListener(&ev);
  e.SetChannelEnabled(2, false);
  Select(1000, 3000);
  ASSERT_EQ(e.ApplyEffect(gain), kOk);
  ASSERT_FALSE(ev.progress.empty());
  EXPECT_EQ(ev.progress.back(), 100);
  auto gl = Channel(e, 0), gr = Channel(e, 1);
  EXPECT_FLOAT_EQ(gl[999], l[999]);
  EXPECT_FLOAT_EQ(gl[1000], 2 * l[1000]);
  EXPECT_FLOAT_EQ(gl[2999], 2 * l[2999]);
  EXPECT_FLOAT_EQ(gl[3000], l[3000]);
  EXPECT_EQ(gr, r);  // disabled channel untouched

  // A length change with a channel disabled still keeps both channels equally long.
  ASSERT_EQ(e.AddMarker(10000, 0, "m"), kOk);
  ASSERT_EQ(e.ApplyEffect(halve), kOk);
  EXPECT_EQ(e.TotalSamples(), 19000);
  EXPECT_EQ(e.Markers()[0].position, 9000);
  EXPECT_EQ(e.SelectionStart(), 1000);
  EXPECT_EQ(e.SelectionEnd(), 2000);
  gr = Channel(e, 1);
  EXPECT_FLOAT_EQ(gr[1500], r[1500]);
  EXPECT_FLOAT_EQ(gr[2000], r[3000]);

  // Each effect is one undo step.
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 20000);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(Channel(e, 0), l);

  // Nothing selected: the whole document; an insertion point works through ApplyEffectAt.
  e.SetChannelEnabled(2, true);
  e.SetSelected(false);
  ASSERT_EQ(e.ApplyEffect(gain), kOk);
  EXPECT_FLOAT_EQ(Channel(e, 1)[19999], 2 * r[19999]);
  EffectFunction silence = [](const RangeReader& in, RangeWriter& out, Progress&) {
    std::vector<float> z(100, 0.0f);
    std::vector<const float*> p(static_cast<size_t>(in.Channels()), z.data());
    return out.Write(p.data(), 100);
  };
  ASSERT_EQ(e.ApplyEffectAt(500, 0, silence), kOk);
  EXPECT_EQ(e.TotalSamples(), 20100);
  EXPECT_EQ(Channel(e, 0)[550], 0.0f);
  EffectFunction failing = [](const RangeReader&, RangeWriter&, Progress&) { return kFailed; };
  EXPECT_EQ(e.ApplyEffect(failing), kFailed);
  EXPECT_EQ(e.TotalSamples(), 20100);
  e.SetListener(nullptr);
}

// Stop during an effect leaves the document as it was; reads meanwhile see the old document.
TEST_F(EditorTest, StoppedEffectChangesNothing) {
  const auto l = Ramp(50000, 0.1f);
  Load(e, {l});
  int64_t seenDuring = -1;
  EffectFunction stopping = [&](const RangeReader& in, RangeWriter& out, Progress& p) {
    std::vector<float> buf(1000, 0.0f);
    const float* ptr[1] = {buf.data()};
    for (int64_t pos = 0; pos < in.Frames(); pos += 1000) {
      if (pos == 20000) {
        std::thread([&] {
          seenDuring = e.TotalSamples();
          e.Stop();
        }).join();
      }
      if (Status s = out.Write(ptr, 1000); s != kOk) return s;
      if (!p.Report(0.5)) return kCancelled;
    }
    return kOk;
  };
  EXPECT_EQ(e.ApplyEffect(stopping), kCancelled);
  EXPECT_EQ(seenDuring, 50000);
  EXPECT_EQ(Channel(e, 0), l);
  EXPECT_FALSE(e.Busy());
  // Undo still takes back the load, not a half-applied effect.
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 0);
}

TEST_F(EditorTest, RecordingGrowsTheDocumentAndIsOneUndoStep) {
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  ASSERT_EQ(e.BeginRecording(), kOk);
  EXPECT_EQ(e.NewDocument(44100, 2), kBusy);
  std::vector<float> l, r;
  for (int chunk = 0; chunk < 30; ++chunk) {
    auto a = Ramp(50000, 0.01f * chunk), b = Ramp(50000, -0.01f * chunk);
    const float* p[2] = {a.data(), b.data()};
    ASSERT_EQ(e.AppendRecording(p, 50000), kOk);
    l.insert(l.end(), a.begin(), a.end());
    r.insert(r.end(), b.begin(), b.end());
    EXPECT_EQ(e.TotalSamples(), static_cast<int64_t>(l.size()));
  }
  ASSERT_EQ(e.EndRecording(), kOk);
  EXPECT_EQ(Channel(e, 0), l);
  EXPECT_EQ(Channel(e, 1), r);
  Peak pk{};
  e.Summary(0, 0, e.TotalSamples(), 1, &pk);
  EXPECT_FLOAT_EQ(pk.min, *std::min_element(l.begin(), l.end()));
  EXPECT_FLOAT_EQ(pk.max, *std::max_element(l.begin(), l.end()));
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 0);
}

// Another thread reading while the document grows and changes sees whole documents: every
// frame it reads of a channel holds the value that channel was filled with.
TEST_F(EditorTest, ReadsFromAnotherThreadWhileRecordingAndEditing) {
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  std::atomic<bool> done{false}, recording{true};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    std::vector<float> l(4096), r(4096);
    std::vector<Peak> peaks(16);
    while (!done.load()) {
      const int64_t total = e.TotalSamples();
      float* dst[2] = {l.data(), r.data()};
      // The growing end while recording; afterwards the edits may shorten the document
      // between the two calls, so read its start, which never moves.
      const bool rec = recording.load();
      const int64_t pos = rec && total > 4096 ? total - 4096 : 0;
      e.Read(pos, 4096, dst);
      if (rec && !recording.load()) continue;  // the edits began during this read
      for (int64_t i = 0; i < std::min<int64_t>(4096, total - pos); ++i)
        if (l[static_cast<size_t>(i)] != 0.25f || r[static_cast<size_t>(i)] != -0.25f) ++bad;
      e.Summary(0, 0, total, 16, peaks.data());
      ++reads;
    }
  });
  ASSERT_EQ(e.BeginRecording(), kOk);
  std::vector<float> a(4410, 0.25f), b(4410, -0.25f);
  const float* p[2] = {a.data(), b.data()};
  for (int i = 0; i < 400; ++i) ASSERT_EQ(e.AppendRecording(p, 4410), kOk);
  ASSERT_EQ(e.EndRecording(), kOk);
  recording = false;
  for (int i = 0; i < 50; ++i) {
    Select(1000 * i, 1000 * i + 5000);
    ASSERT_EQ(e.Cut(), kOk);
    e.SetCursor(300 * i);
    ASSERT_EQ(e.Paste(), kOk);
    ASSERT_EQ(e.Undo(), kOk);
  }
  while (reads.load() < 10) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(e.TotalSamples(), 400 * 4410 - 50 * 5000);
}

TEST_F(EditorTest, SummariesMatchTheSamples) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<float> v(300000);
  for (auto& x : v) x = d(rng);
  Load(e, {v});
  // Cut through blocks so pieces start off the summary grid.
  Select(1001, 70000);
  ASSERT_EQ(e.Delete(), kOk);
  v.erase(v.begin() + 1001, v.begin() + 70000);
  for (int pixels : {1, 7, 300, 5000}) {
    std::vector<Peak> out(static_cast<size_t>(pixels));
    const int64_t start = 13, frames = static_cast<int64_t>(v.size()) - 13;
    e.Summary(0, start, frames, pixels, out.data());
    std::vector<float> mins(static_cast<size_t>(pixels)), maxs(static_cast<size_t>(pixels));
    e.Peaks(0, start, frames, pixels, mins.data(), maxs.data());
    for (int p = 0; p < pixels; ++p) {
      const int64_t a = start + frames * p / pixels, b = start + frames * (p + 1) / pixels;
      float mn = 2, mx = -2;
      double sq = 0;
      for (int64_t i = a; i < b; ++i) {
        mn = std::min(mn, v[static_cast<size_t>(i)]);
        mx = std::max(mx, v[static_cast<size_t>(i)]);
        sq += static_cast<double>(v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
      }
      ASSERT_EQ(out[static_cast<size_t>(p)].min, mn) << pixels << " " << p;
      ASSERT_EQ(out[static_cast<size_t>(p)].max, mx);
      if (frames < pixels * Editor::kNearestBins * kFineStep) {  // else the edges may move by half a bin
        ASSERT_EQ(mins[static_cast<size_t>(p)], mn);
        ASSERT_EQ(maxs[static_cast<size_t>(p)], mx);
      }
      ASSERT_NEAR(out[static_cast<size_t>(p)].rms, std::sqrt(sq / static_cast<double>(b - a)), 1e-4);
    }
  }
}

// The view's column peaks come from the summaries and read samples at a column's edges only
// where a bin's range leaves doubt; columns of many bins end at the nearest bin border. A lone
// spike must still land in its own column (or, that close to a border, its neighbour's),
// wherever it falls against the bins and the column edges, in a file read in place (24-bit)
// and after an edit moved the pieces off the summary grid; a spike the edit removed must not
// show in any column.
TEST_F(EditorTest, ColumnPeaksMatchTheSamplesAroundASpike) {
  const int rate = 8000;
  const std::string wav = sonvia::test::MakeTempDir("peaks") + "/spike.wav";
  const int64_t frames = 3 * kBlockFrames / 2;
  const int64_t half = kFineStep / 2;
  auto lowest = [](auto a, auto b) { return a < b ? *std::min_element(a, b) : 2.0f; };
  auto highest = [](auto a, auto b) { return a < b ? *std::max_element(a, b) : -2.0f; };
  for (const int64_t spike : {int64_t{70001}, int64_t{65535}, 3 * kCoarseStep + 255, frames - 3}) {
    // A quiet sine with some noise, so that each column's peaks lie somewhere else.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> v(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
      v[static_cast<size_t>(i)] = 0.25f * std::sin(static_cast<float>(i) * 0.01f) + noise(rng);
    v[static_cast<size_t>(spike)] = 0.9f;
    v[static_cast<size_t>(spike) - 1] = -0.8f;
    v[1290] = -0.95f;  // inside the range the edit removes, in a bin it cuts
    ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, 1, v));
    ASSERT_EQ(e.OpenFile(wav), kOk);
    v = Channel(e, 0);  // as the 24-bit file rounds them
    for (const bool edited : {false, true}) {
      if (edited) {
        Select(1001, 1300);
        ASSERT_EQ(e.Delete(), kOk);
        v.erase(v.begin() + 1001, v.begin() + 1300);
      }
      const int64_t total = static_cast<int64_t>(v.size());
      const int64_t at = spike - (edited && spike > 1300 ? 299 : 0);
      const float top = v[static_cast<size_t>(at)];
      // {start, frames, pixels}: views that begin on the grid, off it, just before the spike
      // (its column's edge then cuts the bin that holds it), and views of long columns with a
      // border just before the spike.
      const int64_t views[][3] = {{0, total, 1920},       {1, total - 1, 1920},   {37, total - 37, 777},
                                  {at - 1, total, 1000},  {at - 300, total, 1500}, {5, total, 150},
                                  {at - 7000, 12000 * 8, 8}, {0, total, 1},       {3, total, 10},
                                  {4099, total, 64},      {at - 100 - 20000, 20000 * 40, 40},
                                  {at - 200 - 60000, 20000 * 20, 20}};
      for (const auto& view : views) {
        const int64_t start = view[0], n = std::min(view[1], total - start);
        const int pixels = static_cast<int>(view[2]);
        const bool nearest = n >= pixels * Editor::kNearestBins * kFineStep;
        std::vector<float> mins(static_cast<size_t>(pixels)), maxs(static_cast<size_t>(pixels));
        e.Peaks(0, start, n, pixels, mins.data(), maxs.data());
        bool spikeShown = false;
        for (int p = 0; p < pixels; ++p) {
          // A column narrower than a sample shows the sample it begins in.
          const int64_t a = start + n * p / pixels, b = std::max(a + 1, start + n * (p + 1) / pixels);
          const float mn = mins[static_cast<size_t>(p)], mx = maxs[static_cast<size_t>(p)];
          spikeShown |= mx == top;
          const auto where = ::testing::Message() << spike << (edited ? " edited" : "") << ", view at " << start
                                                  << " of " << pixels << ", column " << p;
          if (!nearest) {
            ASSERT_EQ(mn, lowest(v.begin() + a, v.begin() + b)) << where;
            ASSERT_EQ(mx, highest(v.begin() + a, v.begin() + b)) << where;
            continue;
          }
          // Each end of the column moved by at most half a bin.
          const auto inA = v.begin() + a + half, inB = v.begin() + b - half;
          const auto outA = v.begin() + std::max<int64_t>(0, a - half), outB = v.begin() + std::min(total, b + half);
          ASSERT_LE(lowest(outA, outB), mn) << where;
          ASSERT_LE(mn, lowest(inA, inB)) << where;
          ASSERT_LE(highest(inA, inB), mx) << where;
          ASSERT_LE(mx, highest(outA, outB)) << where;
        }
        if (at >= start + half && at < start + n - half) {
          EXPECT_TRUE(spikeShown) << spike << " view at " << start;
        }
      }
    }
  }
}

TEST_F(EditorTest, ConvertSampleTypeIsOneStep) {
  Load(e, {enginetest::Signal(44100, 1)});
  ASSERT_EQ(e.AddMarker(22050, 0, "half"), kOk);
  ASSERT_EQ(e.ConvertSampleType(22050, 2), kOk);
  EXPECT_EQ(e.SampleRate(), 22050);
  EXPECT_EQ(e.Channels(), 2);
  EXPECT_NEAR(static_cast<double>(e.TotalSamples()), 22050, 2);
  EXPECT_EQ(e.Markers()[0].position, 11025);
  EXPECT_EQ(e.FileInfo().description, "PCM 22050 Hz, 16 bit, Stereo");
  EXPECT_EQ(Channel(e, 0), Channel(e, 1));
  ASSERT_EQ(e.ConvertSampleType(22050, 1), kOk);
  EXPECT_EQ(e.Channels(), 1);
  ASSERT_EQ(e.Undo(), kOk);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.SampleRate(), 44100);
  EXPECT_EQ(e.TotalSamples(), 44100);
  EXPECT_EQ(e.ConvertSampleType(0, 2), kInvalidArg);
}

// Old blocks are reused, so a long session with a small undo history keeps the work file small.
TEST_F(EditorTest, WorkFileSpaceIsReused) {
  Load(e, {Ramp(2 * kBlockFrames, 0), Ramp(2 * kBlockFrames, 0)});
  e.SetUndoRedoCount(1);
  EffectFunction copy = [](const RangeReader& in, RangeWriter& out, Progress&) {
    std::vector<std::vector<float>> b(static_cast<size_t>(in.Channels()), std::vector<float>(static_cast<size_t>(in.Frames())));
    std::vector<float*> p;
    for (auto& x : b) p.push_back(x.data());
    in.Read(0, in.Frames(), p.data());
    return out.Write(p.data(), in.Frames());
  };
  int64_t peak = 0;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(e.ApplyEffect(copy), kOk);
    peak = std::max(peak, e.WorkBytesInUse());
  }
  // Current document + one undo step, both channels.
  EXPECT_LE(peak, 3 * 2 * 2 * kBlockFrames * 4 + (int64_t{1} << 20));
}

// A document larger than the part of the work file kept in the memory cache: its samples go
// to the disk behind the writer and come back exactly, through an effect, an undo and a close.
TEST_F(EditorTest, DocumentsLargerThanTheCachedPartReadBackExactly) {
  const int64_t frames = WorkFile::kBehindBytes / 8 + 3 * kBlockFrames + 123;  // both channels exceed it
  const Model m = {Ramp(frames, 0), Ramp(frames, -0.5f)};
  Load(e, m);
  ExpectDocument(e, m, "loaded");
  Select(0, frames);
  ASSERT_EQ(e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }), kOk);
  Model inverted = m;
  for (auto& c : inverted)
    for (float& v : c) v = -v;
  ExpectDocument(e, inverted, "inverted");
  ASSERT_EQ(e.Undo(), kOk);
  ExpectDocument(e, m, "undone");
  EXPECT_EQ(e.CloseFile(), kOk);
}

TEST(WorkFileTest, TempDirForms) {
  const std::string dir = sonvia::test::MakeTempDir("tempdir");
  EXPECT_EQ(WorkFile::ResolvePath(dir), dir + "/Sonvia4.tmp");
  EXPECT_EQ(WorkFile::ResolvePath(dir + "/"), dir + "/Sonvia4.tmp");
  EXPECT_EQ(WorkFile::ResolvePath(dir + "/own.tmp"), dir + "/own.tmp");
  const std::string bare = WorkFile::ResolvePath("SNVA4.tmp");
  EXPECT_EQ(bare.substr(bare.size() - 10), "/SNVA4.tmp");
  EXPECT_NE(bare.find('/'), 0u - 1);
  const std::string def = WorkFile::ResolvePath("");
  EXPECT_EQ(def.substr(def.size() - 12), "/Sonvia4.tmp");
  // A file path in a missing folder falls back to the temporary folder.
  const std::string missing = WorkFile::ResolvePath(dir + "/no/such/x.tmp");
  EXPECT_EQ(missing.substr(missing.size() - 6), "/x.tmp");

  // Two editors on one path get different files, removed when they go.
  std::string p1, p2;
  {
    Editor a, b;
    ASSERT_EQ(a.SetTempDir(dir), kOk);
    ASSERT_EQ(b.SetTempDir(dir), kOk);
    p1 = a.WorkFilePath();
    p2 = b.WorkFilePath();
    EXPECT_NE(p1, p2);
    EXPECT_EQ(p1, dir + "/Sonvia4.tmp");
    Load(a, {std::vector<float>(1000, 0.5f)});
    Load(b, {std::vector<float>(1000, 0.25f)});
    EXPECT_EQ(Channel(a, 0)[10], 0.5f);
    EXPECT_EQ(Channel(b, 0)[10], 0.25f);
  }
  EXPECT_NE(access(p1.c_str(), F_OK), 0);
  EXPECT_NE(access(p2.c_str(), F_OK), 0);

  // Changing the work file keeps the document readable.
  Editor c;
  ASSERT_EQ(c.SetTempDir(dir + "/first.tmp"), kOk);
  Load(c, {std::vector<float>(1000, 0.75f)});
  ASSERT_EQ(c.SetTempDir(""), kOk);
  EXPECT_EQ(Channel(c, 0)[999], 0.75f);
}

}  // namespace
