// Every save page's encoding, written through CreateEncoder and read back with another
// decoder than the one that wrote it where there is one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>

#include "platform/audio/codecs/OutputFormat.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using namespace audiocheck;
using namespace codecs_test;

namespace {

// Headerless and FfmpegG726 read files that carry no rate or channel count. Headerless takes them
// from the format.headerless of the OutputFormat the row set up; FfmpegG726 passes fixed values,
// so it fits only files of 4-bit codes at 8000 Hz.
enum class Reader { Ffmpeg, Sndfile, Headerless, FfmpegG726 };

// The rows fill these fields by position, so a new field belongs at the end with a default, like
// maxLag and inputRate, or the rows all need a change. A type of -1 leaves the choice of format to
// the ending of the file name.
struct Row {
  const char* name;
  std::function<void(OutputFormat&)> setup;
  int type;
  const char* ending;
  Reader reader;
  int rate;           // expected rate of the decoded file
  int channels;       // expected channels
  double minSnr;      // dB
  // An upper bound only: mp2_128_stereo allows 1152 + 481 = 1633 frames more, so up to 45733
  // decoded frames for the 44100 of one second. The lower bound is 2 frames short of a second in
  // each row.
  int64_t extra;      // decoded frames may exceed 1 s by this much (padding to blocks/frames)
  // Handed to SnrAgainstSignal together with the decoded audio. A row that leaves it at 0 also
  // checks that the samples come back in their place.
  int64_t maxLag = 0; // codec delay to search for
  // Rate of the signal that goes into the encoder, always with two channels. Where it differs from
  // rate, or channels is 1, the row also covers the conversion: pcm8_mono_22k turns 44100 Hz
  // stereo into 22050 Hz mono.
  int inputRate = 44100;
};

// Starts from the default settings and lets f change a few, so a row can state its differences
// inside one expression.
LameEncoderSettings Ex(std::function<void(LameEncoderSettings&)> f) {
  LameEncoderSettings s;
  f(s);
  return s;
}

// pcm_document_rate passes 0 for rate and channels and expects the 44100 Hz stereo of the input.
// Among the rows of type -1, choose_wav_after_mp3 sets 22050 Hz mono MP3 but expects a WAV file
// with the input's 48000 Hz and two channels, while choose_g723 and choose_mp2, whose settings
// suit the ending, expect the rate they set.
const Row kRows[] = {
    // WAV family (type 0)
    {"pcm16_stereo", [](OutputFormat& f) { f.SetPcm(44100, 2, 16); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 80, 0},
    {"pcm8_mono_22k", [](OutputFormat& f) { f.SetPcm(22050, 1, 8); }, 0, "wav", Reader::Ffmpeg, 22050, 1, 30, 2},
    {"pcm24_48k", [](OutputFormat& f) { f.SetPcm(48000, 2, 24); }, 0, "wav", Reader::Ffmpeg, 48000, 2, 90, 2},
    {"pcm32", [](OutputFormat& f) { f.SetPcm(44100, 2, 32); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 120, 0},
    {"pcm5", [](OutputFormat& f) { f.SetPcm(44100, 2, 5); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 22, 0},
    {"pcm2", [](OutputFormat& f) { f.SetPcm(44100, 1, 2); }, 0, "wav", Reader::Ffmpeg, 44100, 1, 2, 0},
    {"pcm_document_rate", [](OutputFormat& f) { f.SetPcm(0, 0, 16); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 80, 0},
    {"ima_adpcm_stereo", [](OutputFormat& f) { f.SetAdpcm(44100, 2); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 25, 2048},
    {"ima_adpcm_mono_8k", [](OutputFormat& f) { f.SetAdpcm(8000, 1); }, 0, "wav", Reader::Ffmpeg, 8000, 1, 15, 512},
    {"alaw_mono_8k", [](OutputFormat& f) { f.SetALaw(8000, 1); }, 0, "wav", Reader::Ffmpeg, 8000, 1, 30, 2},
    {"ulaw_page", [](OutputFormat& f) { f.SetRaw(3, 6000, 2, 16); }, 0, "wav", Reader::Ffmpeg, 6000, 2, 30, 2},
    {"ms_adpcm_in_wav", [](OutputFormat& f) { f.SetRaw(6, 22050, 2, 16); }, 0, "wav", Reader::Ffmpeg, 22050, 2, 20, 1024},
    {"gsm_mono", [](OutputFormat& f) { f.SetGsm(8000); }, 0, "wav", Reader::Ffmpeg, 8000, 1, 5, 320, 200},
    {"dsp_float", [](OutputFormat& f) { f.SetDsp(); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 140, 0},
    {"mp3ex_defaults", [](OutputFormat& f) { f.SetMp3Ex(LameEncoderSettings{}); }, 0, "wav", Reader::Ffmpeg, 44100, 2, 15, 0, 1200},
    {"mp3ex_cbr_mono_22k",
     [](OutputFormat& f) { f.SetMp3Ex(Ex([](auto& s) { s.VbrMethod = -1, s.Bitrate = 64, s.Channels = 1, s.SampleRate = 22050; })); },
     0, "wav", Reader::Ffmpeg, 22050, 1, 15, 0, 1200},
    {"mp3ex_abr_forced_joint",
     [](OutputFormat& f) { f.SetMp3Ex(Ex([](auto& s) { s.VbrMethod = 4, s.AbrBitrate = 160, s.StereoMode = 3, s.LowPassFrequency = 16000, s.LowPassWidth = 1000; })); },
     0, "wav", Reader::Ffmpeg, 44100, 2, 15, 0, 1200},
    // MP3 (2)
    {"mp3_128_stereo", [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }, 2, "mp3", Reader::Ffmpeg, 44100, 2, 15, 0, 1200},
    {"mp3_64_mono_22k", [](OutputFormat& f) { f.SetMp3(22050, 64, 1); }, 2, "mp3", Reader::Ffmpeg, 22050, 1, 15, 0, 1200},
    // Frames this small have no room for the Info tag: the decoder cannot trim the delay.
    {"mp3_32_mono_16k", [](OutputFormat& f) { f.SetMp3(16000, 32, 1); }, 2, "mp3", Reader::Ffmpeg, 16000, 1, 12, 2400, 1200},
    // MP2 (12)
    {"mp2_128_stereo", [](OutputFormat& f) { f.SetMp2(44100, 128, 2); }, 12, "mp2", Reader::Ffmpeg, 44100, 2, 25, 1152 + 481, 600},
    {"mp2_64_joint_22k", [](OutputFormat& f) { f.SetMp2(22050, 64, 3); }, 12, "mp2", Reader::Ffmpeg, 22050, 2, 15, 1152 + 481, 600},
    {"mp2_96_mono_48k", [](OutputFormat& f) { f.SetMp2(48000, 96, 1); }, 12, "mp2", Reader::Ffmpeg, 48000, 1, 20, 1152 + 481, 600},
    // Ogg Vorbis (6)
    {"ogg_defaults", [](OutputFormat& f) { f.SetOgg(44100, 2, 128, 0, 0, 399); }, 6, "ogg", Reader::Ffmpeg, 44100, 2, 20, 0, 100},
    // (FFmpeg trims 256 frames too many at the start of this one; libvorbis reads it exactly.)
    {"ogg_quality_mono_22k", [](OutputFormat& f) { f.SetOgg(22050, 1, 0, 0, 0, 599); }, 6, "ogg", Reader::Sndfile, 22050, 1, 20, 0, 100},
    {"ogg_managed", [](OutputFormat& f) { f.SetOgg(44100, 2, 128, 96, 192, 399); }, 6, "ogg", Reader::Ffmpeg, 44100, 2, 20, 0, 100},
    // WMA (11)
    {"wma_profile1", [](OutputFormat& f) { f.SetWma(1); }, 11, "wma", Reader::Ffmpeg, 44100, 2, 20, 4096, 2048},
    {"wma_22k_mono", [](OutputFormat& f) { f.SetWma(12); }, 11, "wma", Reader::Ffmpeg, 22050, 1, 12, 4096, 2048},
    // Header-less: VOX (3), RAW (4), G.726 (5), G.721 (7), G.723 (8)
    {"vox_8k", [](OutputFormat& f) { f.SetVox(8000); }, 3, "vox", Reader::Headerless, 8000, 1, 15, 0},
    {"raw_pcm16", [](OutputFormat& f) { f.SetRaw(1, 44100, 2, 16); }, 4, "raw", Reader::Headerless, 44100, 2, 80, 0},
    {"raw_pcm8_mono", [](OutputFormat& f) { f.SetRaw(1, 16000, 1, 8); }, 4, "pcm", Reader::Headerless, 16000, 1, 30, 2},
    {"raw_pcm3", [](OutputFormat& f) { f.SetRaw(1, 44100, 2, 3); }, 4, "raw", Reader::Headerless, 44100, 2, 10, 0},
    {"raw_alaw", [](OutputFormat& f) { f.SetRaw(2, 8000, 2, 16); }, 4, "raw", Reader::Headerless, 8000, 2, 30, 2},
    {"raw_ulaw", [](OutputFormat& f) { f.SetRaw(3, 44100, 1, 16); }, 4, "raw", Reader::Headerless, 44100, 1, 30, 0},
    {"raw_gsm", [](OutputFormat& f) { f.SetRaw(4, 8000, 2, 16); }, 4, "raw", Reader::Headerless, 8000, 1, 5, 320, 200},
    {"raw_ima_adpcm", [](OutputFormat& f) { f.SetRaw(5, 44100, 2, 16); }, 4, "raw", Reader::Headerless, 44100, 2, 25, 2048},
    {"raw_ms_adpcm", [](OutputFormat& f) { f.SetRaw(6, 11025, 1, 16); }, 4, "raw", Reader::Headerless, 11025, 1, 15, 1024},
    {"g721_8k", [](OutputFormat& f) { f.SetG721(8000); }, 7, "g721", Reader::Headerless, 8000, 1, 20, 8},
    {"g721_ffmpeg", [](OutputFormat& f) { f.SetG721(8000); }, 7, "g721", Reader::FfmpegG726, 8000, 1, 20, 8},
    {"g723_3bit_44k", [](OutputFormat& f) { f.SetG723(44100, 3); }, 8, "g723", Reader::Headerless, 44100, 1, 12, 60, 20},
    {"g723_5bit", [](OutputFormat& f) { f.SetG723(8000, 5); }, 8, "g723", Reader::Headerless, 8000, 1, 25, 8},
    {"g726_2bit", [](OutputFormat& f) { f.SetG726(8000, 2); }, 5, "g726", Reader::Headerless, 8000, 1, 5, 8},
    {"g726_4bit_22k", [](OutputFormat& f) { f.SetG726(22050, 4); }, 5, "g726", Reader::Headerless, 22050, 1, 15, 30, 20},
    // The editor chooses by the file name (-1)
    {"choose_ogg", [](OutputFormat& f) { f.SetPcm(44100, 2, 16); }, -1, "ogg", Reader::Ffmpeg, 44100, 2, 20, 0, 100},
    {"choose_wav_after_mp3", [](OutputFormat& f) { f.SetMp3(22050, 64, 1); }, -1, "wav", Reader::Sndfile, 48000, 2, 80, 0, 0, 48000},
    {"choose_g723", [](OutputFormat& f) { f.SetG723(8000, 5); }, -1, "g723", Reader::Headerless, 8000, 1, 25, 8},
    {"choose_mp2", [](OutputFormat& f) { f.SetMp2(32000, 64, 1); }, -1, "mp2", Reader::Ffmpeg, 32000, 1, 15, 1152 + 481, 600},
};

class SavePage : public ::testing::TestWithParam<Row> {};

// ASSERT guards the steps the later ones depend on (encoding, decoding), EXPECT the measurements,
// so one run reports rate, channels, length and SNR together.
TEST_P(SavePage, EncodesAndReadsBack) {
  const Row& row = GetParam();
  const std::string path = sonvia::test::MakeTempDir("page") + "/out." + row.ending;
  OutputFormat format;
  row.setup(format);
  const Audio in = MakeSignal(row.inputRate, 2, 1.0);
  std::string error;
  ASSERT_EQ(Encode(format, row.type, path, in, {}, &error), kOk) << error;

  Audio got;
  bool decoded = false;
  switch (row.reader) {
    case Reader::Ffmpeg: decoded = DecodeFfmpeg(path, &got); break;
    case Reader::Sndfile: decoded = DecodeSndfile(path, &got); break;
    case Reader::Headerless: decoded = DecodeHeaderless(path, format.headerless, &got); break;
    case Reader::FfmpegG726:
      // FFmpeg has to be told the code size and rate, as the file starts straight with codes. 4
      // bits at 8000 Hz match SetG721(8000), which gives the G.721 output a check by a decoder
      // other than HeaderlessReader.
      decoded = DecodeFfmpeg(path, &got, "g726le", {{"code_size", "4"}, {"sample_rate", "8000"}});
      break;
  }
  ASSERT_TRUE(decoded);
  EXPECT_EQ(got.rate, row.rate);
  EXPECT_EQ(got.channels, row.channels);
  // MakeSignal was asked for 1.0 second, so the expected frame count equals the decoded file's
  // rate whatever the input rate was: 48000 for mp2_96_mono_48k, though 44100 frames went in.
  const int64_t expected = row.rate;  // one second
  EXPECT_GE(got.Frames(), expected - 2);
  EXPECT_LE(got.Frames(), expected + row.extra);
  int64_t lag = 0;
  const double snr = SnrAgainstSignal(got, row.maxLag, &lag);
  if (std::getenv("CODECS_VERBOSE"))
    std::cout << row.name << ": frames " << got.Frames() << " lag " << lag << " snr " << snr << "\n";
  EXPECT_GE(snr, row.minSnr) << "lag " << lag;
}

// The row's name becomes the end of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name once, so two rows must not share one.
INSTANTIATE_TEST_SUITE_P(Codecs, SavePage, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Header-less G.72x files hold one code per sample and nothing more: the last byte is filled
// only as far as the codes need, and counts that are no multiple of 8 stay as they are.
TEST(Codecs, G72xWritesOneCodePerSample) {
  // The frame counts cover both ways the last byte can end: 8001 codes of 4 bits stop half way
  // through it, while 8000 codes of 5 bits make exactly 5000 bytes.
  struct Case {
    const char* name;
    std::function<void(OutputFormat&)> setup;
    const char* ending;
    int type, rate, bits;
    int64_t frames;
  } cases[] = {
      {"g721_11k", [](OutputFormat& f) { f.SetG721(11025); }, "g721", 7, 11025, 4, 33075},
      {"g721_8k_odd", [](OutputFormat& f) { f.SetG721(8000); }, "g721", 7, 8000, 4, 8001},
      {"g723_3bit_22k", [](OutputFormat& f) { f.SetG723(22050, 3); }, "g723", 8, 22050, 3, 33075},
      {"g723_5bit_11k", [](OutputFormat& f) { f.SetG723(11025, 5); }, "g723", 8, 11025, 5, 11027},
      {"g726_2bit_22k", [](OutputFormat& f) { f.SetG726(22050, 2); }, "g726", 5, 22050, 2, 22053},
      {"g726_5bit_whole", [](OutputFormat& f) { f.SetG726(8000, 5); }, "g726", 5, 8000, 5, 8000},
  };
  const std::string dir = sonvia::test::MakeTempDir("g72x");
  for (const Case& c : cases) {
    OutputFormat format;
    c.setup(format);
    const std::string path = dir + "/" + c.name + "." + c.ending;
    // The count divided by the rate gives the seconds, 8001 / 8000 = 1.000125. The check below
    // makes sure that rounding on the way back lost no frame, since the sizes depend on the exact
    // count.
    const Audio in = MakeSignal(c.rate, 1, static_cast<double>(c.frames) / c.rate);
    ASSERT_EQ(in.Frames(), c.frames) << c.name;
    std::string error;
    ASSERT_EQ(Encode(format, c.type, path, in, {}, &error), kOk) << c.name << ": " << error;
    // Adding 7 rounds up to whole bytes: 8001 codes of 4 bits are 32004 bits, and (32004 + 7) / 8
    // gives 4001 bytes. A file padded to a larger block would fail here.
    const int64_t bytes = (c.frames * c.bits + 7) / 8;
    EXPECT_EQ(FileSize(path), bytes) << c.name;
    // The reader takes every whole code; a part-filled last byte may hold one more.
    Audio got;
    ASSERT_TRUE(DecodeHeaderless(path, format.headerless, &got)) << c.name;
    // The spare bits of the last byte are read as codes too. With 3-bit codes, 33075 frames take
    // 99225 bits in 12404 bytes, which hold 99232 bits, so 33077 frames come back.
    EXPECT_EQ(got.Frames(), bytes * 8 / c.bits) << c.name;
    EXPECT_GE(SnrAgainstSignal(got, 8), c.bits == 2 ? 5 : 12) << c.name;
  }
}

}  // namespace
