// Uncompressed files of every container are read where they lie: no sample is copied into the
// work file, and the document holds exactly what libsndfile reads from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Channel;

namespace {

struct ContainerCase {
  const char* name;
  const char* ext;
  int format;
  int rate, channels;
  bool inPlace;  // false: the samples are not stored one frame after another, so they are copied
};

void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

// Every channel as libsndfile reads it, made what the document may hold.
std::vector<std::vector<float>> ReadWithLibrary(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> v(static_cast<size_t>(info.frames * info.channels));
  v.resize(static_cast<size_t>(sf_readf_float(f, v.data(), info.frames) * info.channels));
  sf_close(f);
  std::vector<std::vector<float>> out(static_cast<size_t>(info.channels));
  for (size_t i = 0; i < v.size(); ++i) out[i % out.size()].push_back(FiniteSample(v[i]));
  return out;
}

class Containers : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(Containers, OpenInPlaceAndReadBackExactly) {
  const ContainerCase& c = GetParam();
  const std::string dir = sonvia::test::MakeTempDir("inplace");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  constexpr int64_t kFrames = 150001;  // whole summary bins and a few samples more
  auto sig = enginetest::Signal(kFrames, c.channels, c.rate);
  const int sub = c.format & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
    // Float files may hold what no document sample may be.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 70000.0f, 1.5f};
    std::copy(std::begin(odd), std::end(odd), sig.begin() + 1000);
  }
  const std::string path = dir + "/source." + c.ext;
  ASSERT_TRUE(enginetest::WriteSndfile(path, c.format, c.rate, c.channels, sig));
  const auto expected = ReadWithLibrary(path);
  ASSERT_EQ(expected.size(), static_cast<size_t>(c.channels));
  // libsndfile reads a padding byte or a padded block as samples too, and so does the document.
  const auto frames = static_cast<int64_t>(expected[0].size());
  ASSERT_GE(frames, kFrames);

  ASSERT_EQ(e.OpenFile(path), kOk);
  ASSERT_EQ(e.TotalSamples(), frames);
  EXPECT_EQ(e.SampleRate(), c.rate);
  if (c.inPlace)
    EXPECT_LT(e.WorkBytesInUse(), frames) << "samples were copied into the work file";
  else
    EXPECT_GE(e.WorkBytesInUse(), frames * c.channels * 4);
  for (int ch = 0; ch < c.channels; ++ch) {
    SCOPED_TRACE(ch);
    const auto& want = expected[static_cast<size_t>(ch)];
    EXPECT_TRUE(Channel(e, ch) == want);
    // The summaries are made from the same samples.
    Peak pk{};
    e.Summary(ch, 0, frames, 1, &pk);
    EXPECT_EQ(pk.min, *std::min_element(want.begin(), want.end()));
    EXPECT_EQ(pk.max, *std::max_element(want.begin(), want.end()));
  }
  // Edited across the file and saved, the samples stay the file's.
  e.SetSelected(true);
  e.SetSelectionStart(70000);
  e.SetSelectionEnd(90000);
  ASSERT_EQ(e.Delete(), kOk);
  const std::string saved = dir + "/saved.wav";
  SaveFormat asFloat{kTypeWav, e.DocumentFormat()};
  asFloat.chosen->SetDsp();  // 32-bit float: every sample as the document holds it
  ASSERT_EQ(e.SaveFile(saved, asFloat, false), kOk);
  const auto back = ReadWithLibrary(saved);
  ASSERT_EQ(back.size(), static_cast<size_t>(c.channels));
  ASSERT_EQ(back[0].size(), static_cast<size_t>(frames - 20000));
  EXPECT_EQ(back[0][69999], expected[0][69999]);
  EXPECT_EQ(back[0][70000], expected[0][90000]);
  EXPECT_EQ(back[static_cast<size_t>(c.channels - 1)].back(), expected[static_cast<size_t>(c.channels - 1)].back());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Containers,
    ::testing::Values(
        ContainerCase{"WAV 8-bit unsigned mono 8 kHz", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, true},
        ContainerCase{"WAV double stereo", "wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, 2, true},
        ContainerCase{"WAV extensible 24-bit stereo", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 2, true},
        ContainerCase{"RF64 16-bit stereo", "wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 44100, 2, true},
        ContainerCase{"W64 24-bit mono", "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 22050, 1, true},
        ContainerCase{"AIFF 16-bit big-endian stereo", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, true},
        ContainerCase{"AIFF 8-bit signed mono 8 kHz", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 8000, 1, true},
        ContainerCase{"AIFF-C float big-endian stereo", "aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 48000, 2, true},
        ContainerCase{"AIFF-C 16-bit little-endian mono", "aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 8000, 1, true},
        ContainerCase{"AU 32-bit big-endian mono 8 kHz", "au", SF_FORMAT_AU | SF_FORMAT_PCM_32, 8000, 1, true},
        ContainerCase{"AU float little-endian stereo", "au", SF_FORMAT_AU | SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE, 44100, 2, true},
        ContainerCase{"CAF 24-bit big-endian stereo", "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 96000, 2, true},
        ContainerCase{"CAF double big-endian mono", "caf", SF_FORMAT_CAF | SF_FORMAT_DOUBLE, 8000, 1, true},
        ContainerCase{"NIST SPHERE 16-bit mono 8 kHz", "sph", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 8000, 1, true},
        // Not plain samples at one offset: read by copying, as before.
        ContainerCase{"PAF 24-bit, packed in blocks", "paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 44100, 2, false},
        ContainerCase{"AU mu-law", "au", SF_FORMAT_AU | SF_FORMAT_ULAW, 8000, 1, false}),
    [](const ::testing::TestParamInfo<ContainerCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A 16-bit document read in place and saved as a 16-bit WAV: the untouched stretches are
// copied from the file as they are, the edited ones converted; every sample must come out as
// the edits made it, whichever way it went, with full-scale values at both ends intact.
struct Pcm16Case {
  const char* name;
  const char* ext;
  int format;
  int rate, channels;
};

void PrintTo(const Pcm16Case& c, std::ostream* os) { *os << c.name; }

// Pseudo-random samples, different in every channel, with the extremes among them.
std::vector<short> Pcm16Samples(int64_t frames, int channels, uint32_t seed) {
  std::vector<short> v(static_cast<size_t>(frames * channels));
  for (auto& s : v) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<short>(seed >> 16);
  }
  v[0] = -32768;
  v[v.size() / 2] = 32767;
  v.back() = -32768;
  return v;
}

std::vector<short> ReadShorts(const std::string& path, SF_INFO* info) {
  *info = {};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
  if (!f) return {};
  std::vector<short> v(static_cast<size_t>(info->frames * info->channels));
  v.resize(static_cast<size_t>(sf_readf_short(f, v.data(), info->frames) * info->channels));
  sf_close(f);
  return v;
}

class Pcm16Saves : public ::testing::TestWithParam<Pcm16Case> {};

TEST_P(Pcm16Saves, UntouchedAndEditedSamplesComeOutExactly) {
  const Pcm16Case& c = GetParam();
  const std::string dir = sonvia::test::MakeTempDir("pcm16save");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  const int ch = c.channels;
  const std::string path = dir + "/source." + c.ext, other = dir + "/other.wav";
  std::vector<short> model = Pcm16Samples(300001, ch, 1);  // several save chunks, the last one partial
  const std::vector<short> pasted = Pcm16Samples(7001, ch, 2);
  ASSERT_TRUE(enginetest::WriteSndfile(path, c.format, c.rate, ch, model));
  ASSERT_TRUE(enginetest::WriteSndfile(other, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, ch, pasted));
  ASSERT_EQ(e.OpenFile(path), kOk);
  ASSERT_LT(e.WorkBytesInUse(), e.TotalSamples()) << "not read in place";

  const auto frameAt = [&](std::vector<short>& v, int64_t f) { return v.begin() + static_cast<std::ptrdiff_t>(f * ch); };
  const auto select = [&](int64_t from, int64_t to) {
    e.SetSelected(true);
    e.SetSelectionStart(from);
    e.SetSelectionEnd(to);
  };
  // A cut that leaves no chunk of the save on its old frame borders.
  select(70000, 90001);
  ASSERT_EQ(e.Delete(), kOk);
  model.erase(frameAt(model, 70000), frameAt(model, 90001));
  // Frames of the same file again, elsewhere: a chunk joins two runs that are not one after
  // the other in the file.
  select(10000, 30000);
  ASSERT_EQ(e.Copy(), kOk);
  std::vector<short> copied(frameAt(model, 10000), frameAt(model, 30000));
  select(150000, 155000);
  ASSERT_EQ(e.Paste(), kOk);
  model.erase(frameAt(model, 150000), frameAt(model, 155000));
  model.insert(frameAt(model, 150000), copied.begin(), copied.end());
  // Frames of another file.
  select(200000, 200100);
  ASSERT_EQ(e.PasteFromFile(other), kOk);
  model.erase(frameAt(model, 200000), frameAt(model, 200100));
  model.insert(frameAt(model, 200000), pasted.begin(), pasted.end());

  // Saved elsewhere, then over the very file the untouched stretches are copied from.
  for (const std::string& saved : {dir + "/saved.wav", path}) {
    SCOPED_TRACE(saved);
    ASSERT_EQ(e.SaveFile(saved, SaveFormat{kTypeWav}, false), kOk);
    SF_INFO info{};
    const std::vector<short> back = ReadShorts(saved, &info);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, ch);
    EXPECT_EQ(info.samplerate, c.rate);
    ASSERT_EQ(back.size(), model.size());
    const auto diff = std::mismatch(back.begin(), back.end(), model.begin());
    EXPECT_TRUE(diff.first == back.end()) << "first difference at frame " << (diff.first - back.begin()) / ch << ", channel "
                                          << (diff.first - back.begin()) % ch << ": " << *diff.first << " instead of "
                                          << *diff.second;
  }
  // The document still reads what it held.
  std::vector<float> last;
  for (size_t i = static_cast<size_t>(ch - 1); i < model.size(); i += static_cast<size_t>(ch)) last.push_back(model[i] / 32768.0f);
  EXPECT_EQ(enginetest::FirstDifference(Channel(e, ch - 1), last), "");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Pcm16Saves,
    ::testing::Values(Pcm16Case{"WAV stereo", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                      Pcm16Case{"RF64 mono 8 kHz", "wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 8000, 1},
                      Pcm16Case{"W64 stereo 48 kHz", "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 48000, 2},
                      // Big-endian samples are not the WAV's bytes: they go the converting way.
                      Pcm16Case{"AIFF big-endian stereo", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2}),
    [](const ::testing::TestParamInfo<Pcm16Case>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });


// A file longer than one block read in place is several blocks a channel, each with summaries
// of its own. An 8-bit mono WAV of that length, sparse (its zeros read as -1), with marks on
// either side of the first block's end and at the last frame: the samples and the summaries
// around them must be the file's.
TEST(LongInPlace, SamplesAndSummariesAcrossTheBlocksOfOneChannel) {
  const std::string dir = sonvia::test::MakeTempDir("inplace-long");
  const std::string path = dir + "/long.wav";
  const int64_t frames = kSourceBlockFrames + 70000;
  const int64_t edge = kSourceBlockFrames;  // the first frame of the second block
  {
    auto le = [](std::string& s, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string head = "RIFF";
    le(head, static_cast<uint32_t>(36 + frames), 4);
    head += "WAVEfmt ";
    le(head, 16, 4);
    le(head, 1, 2);     // PCM
    le(head, 1, 2);     // mono
    le(head, 8000, 4);  // rate
    le(head, 8000, 4);  // bytes a second
    le(head, 1, 2);     // bytes a frame
    le(head, 8, 2);     // bits
    head += "data";
    le(head, static_cast<uint32_t>(frames), 4);
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    ASSERT_TRUE(out.good());
  }
  if (truncate(path.c_str(), static_cast<off_t>(44 + frames)) != 0) GTEST_SKIP() << "no room for a sparse 256 MB file here";
  const std::pair<int64_t, unsigned char> marks[] = {{edge - 1, 0xFF}, {edge, 0xC0}, {frames - 1, 0x90}};
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [at, v] : marks) {
      f.seekp(44 + at);
      f.put(static_cast<char>(v));
    }
    ASSERT_TRUE(f.good());
  }
  auto value = [](unsigned char v) { return (static_cast<float>(v) - 128.0f) / 128.0f; };

  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  ASSERT_EQ(e.OpenFile(path), kOk);
  ASSERT_EQ(e.TotalSamples(), frames);
  EXPECT_LT(e.WorkBytesInUse(), frames) << "samples were copied into the work file";
  std::vector<float> got(4);
  float* dst[1] = {got.data()};
  e.Read(edge - 2, 4, dst);
  EXPECT_EQ(got, (std::vector<float>{-1.0f, value(0xFF), value(0xC0), -1.0f}));
  e.Read(frames - 2, 2, dst);
  EXPECT_EQ(got[0], -1.0f);
  EXPECT_EQ(got[1], value(0x90));

  // Columns from coarse bins down to single samples, on either side of the blocks' border,
  // and the whole document in one.
  struct Column {
    int64_t from, to;
    float max;
  };
  const Column columns[] = {
      {0, frames, value(0xFF)},
      {0, edge, value(0xFF)},
      {edge, frames, value(0xC0)},
      {edge - 3 * kCoarseStep, edge - 1, -1.0f},
      {edge + 1, frames - 1, -1.0f},
      {edge - kFineStep, edge + kFineStep, value(0xFF)},
      {edge + 1, frames, value(0x90)},
      {frames - kCoarseStep, frames - 1, -1.0f},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    Peak pk{};
    e.Summary(0, c.from, c.to - c.from, 1, &pk);
    EXPECT_EQ(pk.min, -1.0f);
    EXPECT_EQ(pk.max, c.max);
    float mn = 0, mx = 0;
    e.Peaks(0, c.from, c.to - c.from, 1, &mn, &mx);
    EXPECT_EQ(mn, -1.0f);
    if (c.to - c.from < Editor::kNearestBins * kFineStep) {
      EXPECT_EQ(mx, c.max);
    }
  }
}

}  // namespace
