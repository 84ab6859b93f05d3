// Compressed files decoded in stretches on several threads must give the very samples, and
// the very length, of one decode from the start.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "platform/audio/Decoder.h"
#include "platform/audio/WorkFile.h"
#include "platform/audio/codecs/LameEncoderSettings.h"
#include "platform/audio/codecs/SplitDecoder.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/AudioCheck.h"
#include "tests/common/TestDirs.h"

using namespace audio;

namespace {

// Tones, a sweep and bursts of noise with sharp onsets (short blocks, a busy bit reservoir).
audiocheck::Audio Music(int rate, int channels, double seconds) {
  audiocheck::Audio a;
  a.rate = rate;
  a.channels = channels;
  const auto frames = static_cast<int64_t>(seconds * rate);
  a.samples.resize(static_cast<size_t>(frames * channels));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const bool burst = std::fmod(t, 0.7) < 0.08;
    for (int c = 0; c < channels; ++c) {
      const double tone = 0.25 * std::sin(2 * M_PI * (220 + 110 * c) * t) + 0.1 * std::sin(2 * M_PI * (100 + 900 * t) * t);
      a.samples[static_cast<size_t>(i * channels + c)] = static_cast<float>(tone + (burst ? 0.4 * noise(rng) : 0.01 * noise(rng)));
    }
  }
  return a;
}

// The decode from the start, as the opener did it on one thread.
std::vector<float> SerialDecode(const std::string& path, int* channels) {
  std::unique_ptr<Decoder> d;
  EXPECT_EQ(OpenDecoder(path, nullptr, &d), kOk) << path;
  if (!d) return {};
  *channels = d->Format().channels;
  std::vector<float> all, buf(static_cast<size_t>(4096 * *channels));
  for (int64_t n; (n = d->Read(buf.data(), 4096)) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + n * *channels);
  return all;
}

std::unique_ptr<SplitDecoder> OpenSplit(const std::string& path) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) return nullptr;
  sf_close(sf);
  const int sub = info.format & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_VORBIS) return OpenSplitVorbis(path, info.frames);
  return OpenSplitMpeg(path, info.frames, sub == SF_FORMAT_MPEG_LAYER_II ? 481 : 0);
}

// Whether two runs of samples are the same bit for bit; the first difference is reported.
::testing::AssertionResult SameSamples(const std::vector<float>& got, const std::vector<float>& want, int channels) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() / channels << " frames instead of " << want.size() / channels;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0)
      return ::testing::AssertionFailure() << "frame " << i / channels << " channel " << i % channels << ": " << got[i]
                                           << " instead of " << want[i];
  return ::testing::AssertionSuccess();
}

// Every sample libsndfile gives for a file (libvorbis, libmpg123 inside it).
std::vector<float> SndfileSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_TRUE(sf) << path;
  if (!sf) return {};
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(sf, all.data(), info.frames), info.frames) << path;
  sf_close(sf);
  return all;
}

// The largest difference between two runs of samples of the same length.
float LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

std::vector<float> Interleave(const std::vector<Track>& tracks) {
  const auto channels = tracks.size();
  const int64_t frames = tracks.empty() ? 0 : tracks[0].Frames();
  std::vector<float> plane(static_cast<size_t>(frames)), all(static_cast<size_t>(frames) * channels);
  for (size_t c = 0; c < channels; ++c) {
    tracks[c].Read(0, frames, plane.data());
    for (int64_t i = 0; i < frames; ++i) all[static_cast<size_t>(i) * channels + c] = plane[static_cast<size_t>(i)];
  }
  return all;
}

struct SplitCase {
  const char* name;
  const char* ext;
  int type;
  std::function<void(OutputFormat&)> setup;
  int rate, channels;
  double seconds;
  bool tagged;  // an ID3 version 2 tag in front of an MP3
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

LameEncoderSettings Lame(int rate, int channels, int bitrate, int vbr, bool crc, bool infoFrame, int stereo = 1) {
  LameEncoderSettings s;
  s.SampleRate = rate;
  s.Channels = channels;
  s.Bitrate = bitrate;
  s.VbrMethod = vbr;
  s.VbrBitrate = 32;
  s.ErrorProtection = crc;
  s.VbrHeader = infoFrame;
  s.StereoMode = stereo;
  s.HighPassFrequency = 0;
  s.LowPassFrequency = 0;
  return s;
}

class SplitTable : public ::testing::TestWithParam<SplitCase> {
 protected:
  std::string Make() {
    const SplitCase& c = GetParam();
    const std::string path = sonvia::test::MakeTempDir("split") + "/" + c.name + "." + c.ext;
    OutputFormat f;
    c.setup(f);
    Tags tags;
    if (c.tagged) tags.title = "A title long enough to matter " + std::string(3000, 'x');
    EXPECT_EQ(codecs_test::Encode(f, c.type, path, Music(c.rate, c.channels, c.seconds), tags), kOk);
    return path;
  }
};

// Stretches of uneven sizes, decoded last first, joined in order: the decode from the start.
TEST_P(SplitTable, StretchesJoinToTheDecodeFromTheStart) {
  const std::string path = Make();
  int channels = 0;
  const std::vector<float> want = SerialDecode(path, &channels);
  ASSERT_FALSE(want.empty());
  const auto split = OpenSplit(path);
  ASSERT_TRUE(split) << "a plain file is decoded in stretches";
  EXPECT_EQ(split->Channels(), channels);
  EXPECT_EQ(split->Frames(), static_cast<int64_t>(want.size()) / channels);
  const std::atomic<bool> abort{false};
  for (int64_t stretch : {int64_t{3001}, int64_t{40000}, int64_t{1} << 40}) {
    std::vector<std::vector<float>> parts;
    for (int64_t from = 0; from < split->Frames(); from += stretch) parts.emplace_back();
    for (size_t k = parts.size(); k-- > 0;) {
      const int64_t from = static_cast<int64_t>(k) * stretch;
      const int64_t to = k + 1 == parts.size() ? std::numeric_limits<int64_t>::max() : from + stretch;
      ASSERT_EQ(split->Decode(from, to, [&](const float* const* planes, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
          for (int c = 0; c < channels; ++c) parts[k].push_back(planes[c][i]);
        return kOk;
      }, abort), kOk) << "stretch at " << from;
    }
    std::vector<float> got;
    for (const auto& p : parts) got.insert(got.end(), p.begin(), p.end());
    EXPECT_TRUE(SameSamples(got, want, channels)) << "stretches of " << stretch;
  }
  // The opener's own path gives the same document.
  Status st;
  auto work = WorkFile::CreateUnique(&st);
  DecodedAudio out;
  ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk);
  EXPECT_TRUE(SameSamples(Interleave(out.tracks), want, channels));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SplitTable,
    ::testing::Values(
        SplitCase{"mp3_cbr_tagged", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }, 44100, 2, 4.0, true},
        SplitCase{"mp3_vbr_joint", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3Ex(Lame(44100, 2, 256, 0, false, true, 2)); },
                  44100, 2, 4.0, false},
        SplitCase{"mp3_crc_without_info_frame", "mp3", kTypeMp3,
                  [](OutputFormat& f) { f.SetMp3Ex(Lame(32000, 2, 40, -1, true, false)); }, 32000, 2, 3.0, false},
        SplitCase{"mp3_mpeg2_mono", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3(22050, 32, 1); }, 22050, 1, 4.0, false},
        SplitCase{"mp3_8k_8kbit", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3Ex(Lame(8000, 1, 8, -1, false, true)); },
                  8000, 1, 6.0, false},
        SplitCase{"mp3_shorter_than_a_frame_per_thread", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3(44100, 128, 2); },
                  44100, 2, 0.1, false},
        SplitCase{"mp2_stereo", "mp2", kTypeMp2, [](OutputFormat& f) { f.SetMp2(44100, 192, 2); }, 44100, 2, 4.0, false},
        SplitCase{"ogg_q4_stereo", "ogg", kTypeOgg, [](OutputFormat& f) { f.SetOgg(44100, 2, 0, 0, 0, 399); }, 44100, 2, 4.0, false},
        SplitCase{"ogg_8k_mono_lowest", "ogg", kTypeOgg, [](OutputFormat& f) { f.SetOgg(8000, 1, 0, 0, 0, 999); }, 8000, 1, 6.0,
                  false},
        SplitCase{"ogg_short", "ogg", kTypeOgg, [](OutputFormat& f) { f.SetOgg(44100, 2, 0, 0, 0, 399); }, 44100, 2, 0.05, false}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// Vorbis is decoded by FFmpeg's decoder: the same length as libvorbis gives, the same
// samples but for rounding, none moved in time.
TEST(VorbisDecoder, AgreesWithLibvorbis) {
  struct Case {
    const char* name;
    int rate, channels, quality;
    double seconds;
  };
  for (const Case& c : {Case{"q4_stereo", 44100, 2, 399, 4.0}, Case{"8k_mono_lowest", 8000, 1, 999, 6.0},
                        Case{"short", 44100, 2, 399, 0.05}}) {
    const std::string path = sonvia::test::MakeTempDir("vorbis") + "/" + c.name + ".ogg";
    OutputFormat f;
    f.SetOgg(c.rate, c.channels, 0, 0, 0, c.quality);
    ASSERT_EQ(codecs_test::Encode(f, kTypeOgg, path, Music(c.rate, c.channels, c.seconds)), kOk) << c.name;
    int channels = 0;
    const std::vector<float> got = SerialDecode(path, &channels);
    const std::vector<float> want = SndfileSamples(path);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    EXPECT_LT(LargestDifference(got, want), 1e-5f) << c.name;
  }
}

// Layer III is decoded by FFmpeg's decoder: the same length as libmpg123 gives through
// libsndfile, the same samples but for rounding, none moved in time. The two compute in
// single-precision floats in their own order (about 6e-6 apart at most here); a sample moved by
// one place, or a frame decoded from a wrong bit reservoir, is off by 1e-2 or more in this music.
TEST(MpegDecoder, AgreesWithLibmpg123) {
  struct Case {
    const char* name;
    const char* ext;
    int type;
    std::function<void(OutputFormat&)> setup;
    int rate, channels;
    int64_t delay;  // what libsndfile gives before the signal and the opener drops
  };
  const Case cases[] = {
      {"cbr_stereo", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }, 44100, 2, 0},
      {"vbr_joint", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3Ex(Lame(44100, 2, 256, 0, false, true, 2)); }, 44100, 2, 0},
      {"8k_mono_8kbit", "mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3Ex(Lame(8000, 1, 8, -1, false, true)); }, 8000, 1, 0},
      {"mp2_stereo", "mp2", kTypeMp2, [](OutputFormat& f) { f.SetMp2(44100, 192, 2); }, 44100, 2, 481},
  };
  for (const Case& c : cases) {
    const std::string path = sonvia::test::MakeTempDir("mpeg") + "/" + c.name + "." + c.ext;
    OutputFormat f;
    c.setup(f);
    ASSERT_EQ(codecs_test::Encode(f, c.type, path, Music(c.rate, c.channels, 4.0)), kOk) << c.name;
    int channels = 0;
    const std::vector<float> got = SerialDecode(path, &channels);
    std::vector<float> want = SndfileSamples(path);
    ASSERT_GE(want.size(), static_cast<size_t>(c.delay * channels)) << c.name;
    want.erase(want.begin(), want.begin() + c.delay * channels);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    EXPECT_LT(LargestDifference(got, want), 5e-5f) << c.name;
  }
}

// A move to any frame (the player's seek) reads on from that very frame of the decode from
// the start, in the middle of an MPEG frame, at a stretch's start and at the end alike.
TEST(MpegDecoder, SeeksLandOnTheFrameAskedFor) {
  const std::string path = sonvia::test::MakeTempDir("mpegseek") + "/vbr.mp3";
  OutputFormat f;
  f.SetMp3Ex(Lame(44100, 2, 256, 0, false, true, 2));
  ASSERT_EQ(codecs_test::Encode(f, kTypeMp3, path, Music(44100, 2, 3.0)), kOk);
  int channels = 0;
  const std::vector<float> all = SerialDecode(path, &channels);
  ASSERT_FALSE(all.empty());
  const auto frames = static_cast<int64_t>(all.size()) / channels;
  std::unique_ptr<Decoder> d;
  ASSERT_EQ(OpenDecoder(path, nullptr, &d), kOk);
  std::vector<float> buf(static_cast<size_t>(5000 * channels));
  for (int64_t at : {int64_t{40000}, int64_t{1152 * 9 + 17}, int64_t{0}, frames - 100, int64_t{40001}}) {
    ASSERT_EQ(d->Seek(at), at);
    const int64_t n = d->Read(buf.data(), 5000);
    ASSERT_EQ(n, std::min<int64_t>(5000, frames - at)) << "at " << at;
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + n * channels, all.begin() + at * channels)) << "at " << at;
  }
}

// Damage inside frames, where the survey does not look (main data, side information, CRCs):
// the file opens whole, at libsndfile's length, and the stretches still join to the decode from
// the start whatever the decoder makes of the damaged frames.
TEST(MpegDecoder, DamagedFrameContentsOpenWhole) {
  const std::string dir = sonvia::test::MakeTempDir("mpegdamage");
  const std::string clean = dir + "/clean.mp3", path = dir + "/damaged.mp3";
  OutputFormat f;
  f.SetMp3Ex(Lame(44100, 2, 128, -1, true, true));
  ASSERT_EQ(codecs_test::Encode(f, kTypeMp3, clean, Music(44100, 2, 2.2 * kBlockFrames / 44100)), kOk);
  std::ifstream in(clean, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 rng(3);
  size_t frames = 0;
  MpegHeader h;
  for (size_t pos = 0; pos + 4 <= bytes.size() && ParseMpegHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + pos, &h);
       pos += static_cast<size_t>(h.bytes), ++frames) {
    // Every 37th frame from the second on, all but its header.
    if (frames % 37 == 1)
      for (size_t i = pos + 4; i < pos + static_cast<size_t>(h.bytes) && i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
  }
  ASSERT_GT(frames, 100u);
  std::ofstream(path, std::ios::binary) << bytes;
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(sf);
  sf_close(sf);
  int channels = 0;
  const std::vector<float> want = SerialDecode(path, &channels);
  EXPECT_EQ(static_cast<int64_t>(want.size()) / channels, info.frames);
  Status st;
  auto work = WorkFile::CreateUnique(&st);
  DecodedAudio out;
  ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk);
  EXPECT_TRUE(SameSamples(Interleave(out.tracks), want, channels));
}

// MP3 files as LAME makes them, with and without its tag frame (-t: no frame count, and
// libsndfile's count is only an estimate from the size and the first frame's bit rate). Noise
// loud at first and quiet after makes a variable rate's first frames the largest, and that
// estimate far too short: every file opens whole all the same, in the editor, read front to
// back and as the split decoder counts it.
TEST(MpegDecoder, LameFilesOpenWhole) {
  const std::string dir = sonvia::test::MakeTempDir("lamefiles");
  constexpr double kSeconds = 20;
  const std::string wav = dir + "/source.wav";
  if (!audiocheck::RunProgram({"sox", "-n", "-r", "8000", "-c", "1", wav, "synth", std::to_string(kSeconds), "pinknoise", "fade",
                             "q", "0", std::to_string(kSeconds), std::to_string(kSeconds - 1)}))
    GTEST_SKIP() << "SoX is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> lame;
  };
  const Case cases[] = {
      {"vbr_loud_start_no_tag_frame", {"-t", "-V", "2"}},
      {"vbr_tag_frame", {"-V", "2"}},
      {"cbr_no_tag_frame", {"-t", "-b", "24"}},
      {"cbr_tag_frame", {"-b", "24"}},
  };
  Status st;
  auto work = WorkFile::CreateUnique(&st);
  ASSERT_TRUE(work);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".mp3";
    std::vector<std::string> args = {"lame", "--quiet"};
    args.insert(args.end(), c.lame.begin(), c.lame.end());
    args.insert(args.end(), {wav, path});
    if (!audiocheck::RunProgram(args)) GTEST_SKIP() << "the lame program is not installed";
    int channels = 0;
    const std::vector<float> want = SerialDecode(path, &channels);
    ASSERT_EQ(channels, 1);
    // Without a tag frame the encoder's delay and padding stay: a little longer.
    EXPECT_NEAR(static_cast<double>(want.size()) / 8000, kSeconds, 0.2);
    const auto split = OpenSplit(path);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->Frames(), static_cast<int64_t>(want.size()));
    DecodedAudio out;
    ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk);
    EXPECT_TRUE(SameSamples(Interleave(out.tracks), want, channels));
  }
}

// Stray bytes in an MP3 (inside a frame, between frames with some that look like frame
// headers, after the last frame) and a last frame cut short, in files as LAME makes them
// without a tag frame: the decoders pass over the bytes to the next frame they can follow, and
// so does the editor. The document holds every whole frame, in its place: the audio away from
// the damage is that of the undamaged file, and nothing is shorter than FFmpeg's decode but
// for the cut frame (FFmpeg drops the frames it cannot decode beside stray bytes, a few more
// than two here). Its samples are those a read from the start gives.
TEST(MpegDecoder, StrayBytesArePassedOverToTheNextFrame) {
  const std::string dir = sonvia::test::MakeTempDir("mpegjunk");
  constexpr int kRate = 44100;
  constexpr double kSeconds = 6;
  const std::string wav = dir + "/source.wav", clean = dir + "/clean.mp3";
  // SoX's noise the same in every run (-R): where the junk lands in the music matters.
  if (!audiocheck::RunProgram({"sox", "-R", "-n", "-r", std::to_string(kRate), "-c", "2", wav, "synth",
                               std::to_string(kSeconds), "pinknoise", "sine", "440"}))
    GTEST_SKIP() << "SoX is not installed";
  if (!audiocheck::RunProgram({"lame", "--quiet", "-t", "-b", "128", wav, clean}))
    GTEST_SKIP() << "the lame program is not installed";
  std::ifstream in(clean, std::ios::binary);
  const std::string cleanBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first frame boundary from the middle on.
  size_t boundary = 0;
  MpegHeader h;
  while (boundary < cleanBytes.size() / 2 &&
         ParseMpegHeader(reinterpret_cast<const uint8_t*>(cleanBytes.data()) + boundary, &h))
    boundary += static_cast<size_t>(h.bytes);
  ASSERT_GT(boundary, cleanBytes.size() / 3);
  std::string junk;
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) junk.push_back(static_cast<char>(rng() % 255));  // no 0xFF: nothing like a header
  // Headers of 128 kbit/s frames (417 bytes) where the junk starts and 100 bytes into it: the
  // frames they begin would end inside the true frame after the junk.
  std::string lookalikes = junk;
  lookalikes.replace(0, 4, "\xff\xfb\x90\x64");
  lookalikes.replace(100, 4, "\xff\xfb\x90\x64");
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    size_t at;       // where in the undamaged file
    int64_t frames;  // MPEG frames lost
  };
  const size_t size = cleanBytes.size();
  const Damage cases[] = {
      {"400 bytes inside a frame in the middle", [&](std::string& b) { b.insert(size / 2, junk); }, size / 2, 0},
      {"bytes like frame headers between two frames", [&](std::string& b) { b.insert(boundary, lookalikes); }, boundary, 0},
      {"100 bytes near the end", [&](std::string& b) { b.insert(size - 300, junk.substr(0, 100)); }, size - 300, 0},
      {"bytes after the last frame", [&](std::string& b) { b += junk; }, size, 0},
      {"a last frame cut short", [&](std::string& b) { b.resize(size - 200); }, size - 200, 1},
  };
  int channels = 0;
  const std::vector<float> cleanSamples = SerialDecode(clean, &channels);
  ASSERT_EQ(channels, 2);
  Status st;
  auto work = WorkFile::CreateUnique(&st);
  ASSERT_TRUE(work);
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    std::string bytes = cleanBytes;
    d.apply(bytes);
    const std::string path = dir + "/damaged.mp3";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    audiocheck::Audio ffmpeg;
    ASSERT_TRUE(audiocheck::DecodeFfmpeg(path, &ffmpeg));
    DecodedAudio out;
    ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk);
    ASSERT_EQ(out.tracks.size(), 2u);
    const int64_t frames = out.tracks[0].Frames();
    EXPECT_EQ(frames, static_cast<int64_t>(cleanSamples.size()) / 2 - d.frames * 1152);
    EXPECT_GE(frames + 2 * 1152, ffmpeg.Frames()) << "FFmpeg decodes " << ffmpeg.Frames();
    const std::vector<float> got = Interleave(out.tracks);
    EXPECT_TRUE(SameSamples(got, SerialDecode(path, &channels), 2)) << "read from the start";
    // Away from the damage (a few frames either side), the samples of the undamaged file.
    const auto damage = static_cast<int64_t>(static_cast<double>(d.at) / static_cast<double>(size) * kSeconds * kRate);
    const int64_t common = std::min<int64_t>(frames, static_cast<int64_t>(cleanSamples.size()) / 2);
    for (int64_t i = 0; i < common; ++i) {
      if (std::abs(i - damage) < 5 * 1152) continue;
      if (std::abs(got[static_cast<size_t>(2 * i)] - cleanSamples[static_cast<size_t>(2 * i)]) > 1e-6f) {
        ADD_FAILURE() << "frame " << i << " differs from the undamaged file's (the damage at about frame " << damage << ")";
        break;
      }
    }
  }
}

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sonvia::test::MakeTempDir("splitopen");
    Status st;
    work = WorkFile::CreateUnique(&st);
    ASSERT_TRUE(work);
  }
  // A file long enough for several stretches of whole blocks.
  std::string Long(const char* ext) {
    const std::string path = dir + "/long." + ext;
    OutputFormat f;
    const bool ogg = std::string(ext) == "ogg";
    if (ogg) f.SetOgg(8000, 1, 0, 0, 0, 999);
    else f.SetMp3Ex(Lame(8000, 1, 8, -1, false, true));
    EXPECT_EQ(codecs_test::Encode(f, ogg ? kTypeOgg : kTypeMp3, path, Music(8000, 1, 2.2 * kBlockFrames / 8000)), kOk);
    return path;
  }
  std::string dir;
  std::shared_ptr<WorkFile> work;
};

TEST_F(OpenTest, LongFilesJoinWholeBlocksInOrder) {
  for (const char* ext : {"mp3", "ogg"}) {
    const std::string path = Long(ext);
    int channels = 0;
    const std::vector<float> want = SerialDecode(path, &channels);
    DecodedAudio out;
    ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk) << ext;
    EXPECT_TRUE(SameSamples(Interleave(out.tracks), want, channels)) << ext;
    // Every block but the last is full: the stretches end where blocks end.
    const auto pieces = out.tracks[0].Pieces();
    ASSERT_GE(pieces.size(), 3u) << ext;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].frames, kBlockFrames) << ext << " piece " << i;
  }
}

TEST_F(OpenTest, CancelStopsEveryThreadAndLeavesNothingInTheWorkFile) {
  const std::string path = Long("mp3");
  const int64_t before = work->BytesInUse();
  int calls = 0;
  DecodedAudio out;
  EXPECT_EQ(DecodeFile(path, work, nullptr, [&](double) { return ++calls < 3; }, &out), kCancelled);
  EXPECT_TRUE(out.tracks.empty());
  EXPECT_EQ(work->BytesInUse(), before);
  const std::atomic<bool> stop{true};
  EXPECT_EQ(DecodeFile(path, work, &stop, nullptr, &out), kCancelled);
  EXPECT_EQ(work->BytesInUse(), before);
}

TEST_F(OpenTest, ProgressRisesWhileTheThreadsDecode) {
  const std::string path = Long("ogg");
  std::vector<double> seen;
  DecodedAudio out;
  ASSERT_EQ(DecodeFile(path, work, nullptr, [&](double f) { seen.push_back(f); return true; }, &out), kOk);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.back(), 1.0);
}

// Damaged files open as the decode from the start reads them, whether a split decoder follows
// them or not: junk inside an MP3 frame (passed over by the survey), two MP3 files joined (a
// second tag frame), an Ogg page damaged in the middle (found only while decoding).
TEST_F(OpenTest, DamagedFilesDecodeAsFromTheStart) {
  struct Damage {
    const char* name;
    const char* ext;
    std::function<void(std::string&)> apply;
    bool surveyed;  // a split decoder is made for it
  };
  const Damage cases[] = {
      {"junk", "mp3", [](std::string& b) { b.insert(b.size() / 2, "not a frame at all"); }, true},
      {"joined", "mp3", [](std::string& b) { b += b; }, false},
      {"page", "ogg", [](std::string& b) { b[b.size() / 2] ^= 0x55; }, true},
  };
  for (const Damage& d : cases) {
    const std::string clean = dir + "/clean." + d.ext, path = dir + "/" + d.name + "." + d.ext;
    OutputFormat f;
    if (std::string(d.ext) == "ogg") f.SetOgg(44100, 2, 0, 0, 0, 399);
    else f.SetMp3(44100, 128, 2);
    ASSERT_EQ(codecs_test::Encode(f, std::string(d.ext) == "ogg" ? kTypeOgg : kTypeMp3, clean, Music(44100, 2, 3.0)), kOk);
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d.apply(bytes);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(OpenSplit(path) != nullptr, d.surveyed) << d.name;
    int channels = 0;
    const std::vector<float> want = SerialDecode(path, &channels);
    DecodedAudio out;
    ASSERT_EQ(DecodeFile(path, work, nullptr, nullptr, &out), kOk) << d.name;
    EXPECT_TRUE(SameSamples(Interleave(out.tracks), want, channels)) << d.name;
  }
}

}  // namespace
