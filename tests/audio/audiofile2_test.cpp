// The players' block reader: what it reads agrees with the editor's decoders, block by block
// and after seeks, over formats unlike the defaults; failures come back with a description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/audio/AudioFile2.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/codecs/HeaderlessReader.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/TestDirs.h"

using namespace audio;

namespace {

// One format to check: how a test signal is encoded into it, and how closely the block reader must
// match the editor's decoder.
struct Row {
  const char* name;
  std::function<void(OutputFormat&)> setup;
  int type;
  const char* ending;
  int rate;      // of the source signal
  int channels;  // of the source signal
  int tolerance; // 16-bit steps between the reader's and the editor's decoding
  // False for containers that keep time in milliseconds and decoders that need the frame
  // before: length and seeks are then right to a few milliseconds.
  bool exact = true;
};

// A tolerance of 0 demands identical 16-bit samples; the MPEG rows may differ by one step. The
// names also become test names, so they must be unique and hold only letters, digits and
// underscores.
const Row kRows[] = {
    {"pcm16_mono_8k", [](OutputFormat& f) { f.SetPcm(8000, 1, 16); }, kTypeWav, "wav", 8000, 1, 0},
    {"pcm24_stereo_48k", [](OutputFormat& f) { f.SetPcm(48000, 2, 24); }, kTypeWav, "wav", 48000, 2, 0},
    {"float_stereo", [](OutputFormat& f) { f.SetDsp(); }, kTypeWav, "wav", 44100, 2, 0},
    {"ima_adpcm_mono_11k", [](OutputFormat& f) { f.SetAdpcm(11025, 1); }, kTypeWav, "wav", 11025, 1, 0},
    {"mp3_stereo", [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }, kTypeMp3, "mp3", 44100, 2, 1},
    {"mp3_mono_low_rate", [](OutputFormat& f) { f.SetMp3(16000, 32, 1); }, kTypeMp3, "mp3", 16000, 1, 1},
    {"mp2", [](OutputFormat& f) { f.SetMp2(44100, 192, 1); }, kTypeMp2, "mp2", 44100, 2, 1},
    {"ogg_22k", [](OutputFormat& f) { f.SetOgg(22050, 2, 64, 0, 0, 4); }, kTypeOgg, "ogg", 22050, 2, 0},
    {"wma", [](OutputFormat& f) { f.SetWma(1); }, kTypeWma, "wma", 44100, 2, 0, false},
    {"vox_headerless", [](OutputFormat& f) { f.SetVox(8000); }, kTypeVox, "vox", 8000, 1, 0},
};

// GoogleTest finds this function by its name and argument type, and prints the row's name in
// reports instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The editor's decoding of the whole file, as 16-bit samples.
std::vector<int16_t> EditorDecode(const std::string& path, int* channels) {
  // When the file cannot be opened the result is empty and *channels is not written, so callers
  // must check for an empty result before they divide by the channel count.
  std::unique_ptr<Decoder> dec;
  if (OpenDecoder(path, nullptr, &dec) != kOk) return {};
  *channels = dec->Format().channels;
  // Read counts frames, not samples, so the buffer needs room for every channel: 131072 floats for
  // stereo.
  std::vector<float> f(static_cast<size_t>(65536 * *channels));
  std::vector<int16_t> out;
  for (;;) {
    const int64_t n = dec->Read(f.data(), 65536);
    // A negative count ends the loop just as the end of the file does, and what was decoded so far
    // is returned.
    if (n <= 0) break;
    // Scales to 16 bits and clamps: 0.5 becomes 16384, while 1.0 would be 32768 and is held at
    // 32767.
    for (int64_t i = 0; i < n * *channels; ++i)
      out.push_back(static_cast<int16_t>(std::clamp(std::nearbyint(f[static_cast<size_t>(i)] * 32768.0f), -32768.0f, 32767.0f)));
  }
  return out;
}

// Largest absolute difference over count samples, 0 when count is 0. Nothing is bounds-checked, so
// both vectors must hold that many samples; the size assertions before each call see to that. The
// subtraction is done in int and cannot overflow.
int MaxDifference(const std::vector<int16_t>& a, size_t aFrom, const std::vector<int16_t>& b, size_t count) {
  int worst = 0;
  for (size_t i = 0; i < count; ++i) worst = std::max(worst, std::abs(a[aFrom + i] - b[i]));
  return worst;
}

class AudioFile2Formats : public ::testing::TestWithParam<Row> {};

// Encodes a 2.5 second signal, decodes the file once with the editor's decoder as the reference,
// then compares the block reader with it: read through in order, after seeks, and after closing.
TEST_P(AudioFile2Formats, ReadsBlocksAndSeeksLikeTheEditorDecodes) {
  const Row& row = GetParam();
  const std::string path = sonvia::test::MakeTempDir("af2") + "/sound." + row.ending;
  OutputFormat format;
  row.setup(format);
  const audiocheck::Audio in = audiocheck::MakeSignal(row.rate, row.channels, 2.5);
  std::string error;
  ASSERT_EQ(codecs_test::Encode(format, row.type, path, in, {}, &error), kOk) << error;

  int channels = 0;
  const std::vector<int16_t> editor = EditorDecode(path, &channels);
  ASSERT_FALSE(editor.empty());
  const int64_t frames = static_cast<int64_t>(editor.size()) / channels;

  AudioFile2 f;
  ASSERT_EQ(f.Open(path, 0, 1), kOk) << f.ErrorDescription();
  EXPECT_GE(f.FormatCode(), 0);
  EXPECT_EQ(f.Channels(), channels);
  EXPECT_GT(f.SampleRate(), 0);
  // Inexact formats may be off by a twentieth of the length: 110250 frames would allow 5512.
  if (row.exact) EXPECT_EQ(f.Length(), frames);
  else EXPECT_NEAR(f.Length(), frames, frames / 20);
  EXPECT_FALSE(f.FormatText().empty());

  // Blocks of an odd size, up to the end and past it.
  std::vector<int16_t> all;
  for (;;) {
    const std::vector<int16_t> block = f.ReadSamples(3001);
    if (block.empty()) break;
    // A block must end on a whole frame, even though 3001 is no round number.
    ASSERT_EQ(block.size() % static_cast<size_t>(channels), 0u);
    all.insert(all.end(), block.begin(), block.end());
  }
  // Must hold before the comparison, which reads as many samples from the editor's vector as the
  // reader delivered.
  ASSERT_EQ(all.size(), editor.size());
  EXPECT_LE(MaxDifference(editor, 0, all, all.size()), row.tolerance);
  EXPECT_TRUE(f.ReadSamples(3001).empty());

  // Seeks land where asked (clamped to the length) and read what the editor has there.
  for (const int64_t target : {frames / 2 + 7, int64_t{0}, frames / 3, frames - 100, frames, frames + 500}) {
    SCOPED_TRACE("seek to " + std::to_string(target));
    const int32_t at = f.Seek(static_cast<int32_t>(target), 3);
    EXPECT_EQ(f.Position(), at);
    // Here a seek may land up to 50 ms away, 2205 frames at 44100 Hz. The samples are not
    // compared, since the exact start is not known.
    if (!row.exact) {
      EXPECT_NEAR(at, std::min<int64_t>(target, f.Length()), row.rate / 20);
      continue;
    }
    EXPECT_EQ(at, std::min(target, frames));
    const std::vector<int16_t> got = f.ReadSamples(1500);
    // Near the end fewer frames remain than are asked for: from frames - 100 a stereo file gives
    // 100 frames, or 200 samples, and from the end none.
    const size_t expect = static_cast<size_t>(std::min<int64_t>(1500, frames - at) * channels);
    ASSERT_EQ(got.size(), expect);
    EXPECT_LE(MaxDifference(editor, static_cast<size_t>(at * channels), got, got.size()), row.tolerance);
  }

  const std::string text = f.FormatText();
  // Closing puts the reader back to its unopened answers: a negative format code, no length, no
  // samples and a refused seek.
  f.Close();
  EXPECT_LT(f.FormatCode(), 0);
  EXPECT_EQ(f.Length(), 0);
  EXPECT_TRUE(f.ReadSamples(100).empty());
  EXPECT_EQ(f.Seek(10, 3), -1);
  EXPECT_EQ(f.FormatText(), text);  // still answers after closing
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFile2Formats, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

TEST(AudioFile2, FailuresComeWithADescriptionAndLeaveNothingOpen) {
  const std::string dir = sonvia::test::MakeTempDir("af2bad");
  const std::string text = dir + "/notes.wav";
  // The temporary stream is destroyed at the end of the statement, which writes the text out and
  // closes the file before it is opened below.
  std::ofstream(text) << "These are not samples at all, only a few words of text.\n";

  struct Case {
    std::string path;
    Status expected;
  };
  // Three kinds of failure: no such file, a .wav name on plain text, and a path that is a folder.
  // Each gets a fresh reader, so no state carries over.
  for (const Case& c : {Case{dir + "/missing.wav", kFileNotFound}, Case{text, kUnsupportedFormat}, Case{dir, kFailed}}) {
    SCOPED_TRACE(c.path);
    AudioFile2 f;
    EXPECT_NE(f.Open(c.path, 0, 1), kOk);
    EXPECT_FALSE(f.ErrorDescription().empty());
    EXPECT_LT(f.FormatCode(), 0);
    EXPECT_EQ(f.Length(), 0);
    EXPECT_TRUE(f.ReadSamples(4000).empty());
  }
  AudioFile2 f;
  EXPECT_EQ(f.Open(dir + "/missing.wav", 0, 1), kFileNotFound);
}

}  // namespace
