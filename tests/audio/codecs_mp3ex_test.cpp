// What the "MP3 Ex" page's encoder makes of mono audio: the block types LAME chose, read from
// the frames' side information, and the quality against LAME's own encode.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio/codecs/OutputFormat.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using namespace audiocheck;
using namespace codecs_test;

namespace {

struct Granules {
  int shortBlocks = 0;
  int total = 0;
};

// Counts the granules (per channel) of an MPEG layer III stream that use short blocks. The
// first frame is LAME's Info frame and holds no audio.
Granules CountBlockTypes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(in)), {});
  auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  size_t p = 0;
  if (d.size() >= 10 && d.compare(0, 3, "ID3") == 0)
    p = 10 + ((byte(6) & 0x7f) << 21 | (byte(7) & 0x7f) << 14 | (byte(8) & 0x7f) << 7 | (byte(9) & 0x7f));
  static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  static const int kBitrates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kBitrates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  Granules g;
  bool first = true;
  while (p + 4 <= d.size()) {
    const uint32_t h = static_cast<uint32_t>(byte(p)) << 24 | byte(p + 1) << 16 | byte(p + 2) << 8 | byte(p + 3);
    const int version = (h >> 19) & 3, layer = (h >> 17) & 3, rateIndex = (h >> 10) & 3, rateCode = (h >> 12) & 15;
    if ((h >> 21) != 0x7ff || version == 1 || layer != 1 || rateIndex == 3 || rateCode == 0 || rateCode == 15) {
      ++p;
      continue;
    }
    const bool mpeg1 = version == 3;
    const int channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    const int bitrate = (mpeg1 ? kBitrates1 : kBitrates2)[rateCode];
    const size_t length = static_cast<size_t>((mpeg1 ? 144 : 72) * bitrate * 1000 / kRates[version][rateIndex] + ((h >> 9) & 1));
    if (first) {
      first = false;
      p += length;
      continue;
    }
    if (p + length > d.size()) break;
    size_t bit = (p + 4 + (((h >> 16) & 1) ? 0 : 2)) * 8;  // after the header and its CRC
    auto read = [&](int n) {
      int v = 0;
      for (int i = 0; i < n; ++i, ++bit) v = v << 1 | ((byte(bit / 8) >> (7 - bit % 8)) & 1);
      return v;
    };
    read(mpeg1 ? (channels == 1 ? 18 : 20) : (channels == 1 ? 9 : 10));  // up to the granules
    for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
      for (int ch = 0; ch < channels; ++ch) {
        read(12 + 9 + 8 + (mpeg1 ? 4 : 9));
        const bool switched = read(1);
        const int blockType = switched ? read(2) : 0;
        read(switched ? 1 + 10 + 9 : 15 + 4 + 3);
        read(mpeg1 ? 3 : 2);
        g.shortBlocks += blockType == 2;
        ++g.total;
      }
    p += length;
  }
  return g;
}

// A tone whose loudness swells and fades: tonal material that LAME codes in long blocks.
Audio SwellingTone(int channels) {
  Audio a;
  a.rate = 44100;
  a.channels = channels;
  const int64_t n = 3 * a.rate;
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / a.rate;
    const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    // Whole 16-bit steps, so that LAME's own encoder reads the very same samples from a WAV.
    const float q = std::round(v * 32767.0f) / 32767.0f;
    for (int c = 0; c < channels; ++c) a.samples.push_back(q);
  }
  return a;
}

// SNR in dB of the first channel of `got` against `ref`, at the best lag up to 64 frames.
double Snr(const Audio& ref, const Audio& got) {
  double best = -1000;
  const int64_t from = ref.rate / 10, to = std::min(ref.Frames(), got.Frames()) - ref.rate / 10;
  for (int64_t lag = -64; lag <= 64; ++lag) {
    double s = 0, e = 0;
    for (int64_t i = from; i < to; ++i) {
      const double x = ref.samples[static_cast<size_t>(i * ref.channels)];
      const double y = got.samples[static_cast<size_t>((i + lag) * got.channels)];
      s += x * x;
      e += (x - y) * (x - y);
    }
    best = std::max(best, 10 * std::log10(s / std::max(e, 1e-20)));
  }
  return best;
}

// "Block type control" lets the two channels of a stereo stream differ in block type; it
// has nothing to say about a mono stream, which is coded in long blocks like any encoder's.
TEST(Mp3Ex, MonoStreamsOfTonalAudioUseLongBlocks) {
  struct Case {
    const char* name;
    int inputChannels, pageChannels;
    bool blockTypeControl;
  } cases[] = {
      {"mono document, page defaults", 1, 2, false},
      {"mono document, mono stream", 1, 1, false},
      {"stereo document, mono stream", 2, 1, false},
      {"mono document, block type control", 1, 2, true},
      {"stereo document, page defaults", 2, 2, false},
  };
  const std::string dir = sonvia::test::MakeTempDir("mp3ex");
  for (const Case& c : cases) {
    LameEncoderSettings s;
    s.Channels = c.pageChannels;
    s.BlockTypeControl = c.blockTypeControl;
    OutputFormat format;
    format.SetMp3Ex(s);
    const std::string path = dir + "/out.mp3";
    std::string error;
    ASSERT_EQ(Encode(format, kTypeWav, path, SwellingTone(c.inputChannels), {}, &error), kOk) << c.name << ": " << error;
    const Granules g = CountBlockTypes(path);
    ASSERT_GT(g.total, 200) << c.name;
    EXPECT_LT(g.shortBlocks * 10, g.total) << c.name << ": " << g.shortBlocks << " of " << g.total << " granules short";
  }
}

// A mono save at the page's defaults is as good as LAME's own "-V 4" of the same samples.
TEST(Mp3Ex, MonoAtThePageDefaultsMatchesLamesOwnEncode) {
  const std::string dir = sonvia::test::MakeTempDir("mp3exsnr");
  const Audio src = SwellingTone(1);
  const std::string wav = dir + "/src.wav", ours = dir + "/ours.mp3", theirs = dir + "/lame.mp3";
  SF_INFO info{};
  info.samplerate = src.rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr);
  ASSERT_EQ(sf_writef_float(sf, src.samples.data(), src.Frames()), src.Frames());
  sf_close(sf);
  if (!RunTool({"lame", "--quiet", "-V", "4", wav, theirs})) GTEST_SKIP() << "the lame program is not installed";

  OutputFormat format;
  format.SetMp3Ex(LameEncoderSettings{});
  std::string error;
  ASSERT_EQ(Encode(format, kTypeWav, ours, src, {}, &error), kOk) << error;
  Audio a, b;
  ASSERT_TRUE(DecodeFfmpeg(ours, &a));
  ASSERT_TRUE(DecodeFfmpeg(theirs, &b));
  const double snrOurs = Snr(src, a), snrLame = Snr(src, b);
  EXPECT_GE(snrOurs, snrLame - 1.0) << "ours " << snrOurs << " dB, lame -V 4 " << snrLame << " dB";
}

}  // namespace
