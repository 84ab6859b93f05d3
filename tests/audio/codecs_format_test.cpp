// The output-format object: encoder checks, WMA profiles, header-less defaults, refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/audio/codecs/HeaderlessReader.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/audio/codecs/Riff.h"
#include "platform/audio/codecs/TagIO.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using namespace audiocheck;
using namespace codecs_test;

namespace {

// For MP2 the mode runs from 1 to 3, for mono, stereo and joint stereo. For MP3 only 1 and 2 are
// accepted. Bit rates are in kbit/s.
struct MpegCase {
  MpegLayer layer;
  int rate, bitrate, mode;
  bool accepted;
};

TEST(OutputFormatChecks, CheckMpegFollowsWhatTheEncodersKeepUnchanged) {
  // Many rows come in pairs around a limit. MP2 at 44100 Hz takes 32 kbit/s in mode 1 but not in
  // mode 2, and at 48000 Hz mode 1 ends at 192, so 224 is refused. The half rates such as 22050 Hz
  // have a lower ceiling: 160 passes and 192 does not. Sample rates outside the encoder's list are
  // refused whatever the bit rate.
  const MpegCase cases[] = {
      // MP2 (twolame): MPEG-1 rates have separate mono and stereo lists.
      {MpegLayer::Layer2, 44100, 128, 2, true},
      {MpegLayer::Layer2, 44100, 128, 3, true},
      {MpegLayer::Layer2, 44100, 32, 1, true},
      {MpegLayer::Layer2, 44100, 32, 2, false},
      {MpegLayer::Layer2, 44100, 40, 1, false},
      {MpegLayer::Layer2, 48000, 192, 1, true},
      {MpegLayer::Layer2, 48000, 224, 1, false},
      {MpegLayer::Layer2, 32000, 320, 3, true},
      {MpegLayer::Layer2, 44100, 350, 2, false},
      {MpegLayer::Layer2, 44100, 0, 2, false},
      {MpegLayer::Layer2, 22050, 8, 1, true},
      {MpegLayer::Layer2, 24000, 160, 3, true},
      {MpegLayer::Layer2, 16000, 64, 2, true},
      {MpegLayer::Layer2, 22050, 192, 2, false},
      {MpegLayer::Layer2, 96000, 128, 2, false},
      {MpegLayer::Layer2, 88200, 128, 2, false},
      {MpegLayer::Layer2, 12000, 64, 1, false},
      {MpegLayer::Layer2, 11025, 64, 1, false},
      {MpegLayer::Layer2, 8000, 32, 1, false},
      {MpegLayer::Layer2, 6000, 32, 1, false},
      {MpegLayer::Layer2, 44100, 128, 0, false},
      {MpegLayer::Layer2, 44100, 128, 4, false},
      // MP3 (LAME): what it keeps without changing rate or bit rate.
      {MpegLayer::Layer3, 44100, 128, 2, true},
      {MpegLayer::Layer3, 44100, 320, 1, true},
      {MpegLayer::Layer3, 48000, 32, 2, true},
      {MpegLayer::Layer3, 32000, 40, 1, true},
      {MpegLayer::Layer3, 44100, 24, 2, false},
      {MpegLayer::Layer3, 44100, 350, 2, false},
      {MpegLayer::Layer3, 44100, 0, 2, false},
      {MpegLayer::Layer3, 22050, 160, 1, true},
      {MpegLayer::Layer3, 22050, 192, 2, false},
      {MpegLayer::Layer3, 16000, 8, 1, true},
      {MpegLayer::Layer3, 11025, 64, 1, true},
      {MpegLayer::Layer3, 12000, 8, 2, true},
      {MpegLayer::Layer3, 8000, 80, 1, false},
      {MpegLayer::Layer3, 6000, 8, 1, false},
      {MpegLayer::Layer3, 88200, 128, 2, false},
      {MpegLayer::Layer3, 96000, 128, 2, false},
      {MpegLayer::Layer3, 44100, 128, 0, false},
      {MpegLayer::Layer3, 44100, 128, 3, false},
  };
  for (const MpegCase& c : cases) {
    EXPECT_EQ(OutputFormat::CheckMpeg(c.rate, c.bitrate, c.mode, c.layer), c.accepted)
        << (c.layer == MpegLayer::Layer2 ? "MP2 " : "MP3 ") << c.rate << " Hz " << c.bitrate << " kbit/s mode " << c.mode;
  }
}

TEST(OutputFormatChecks, CheckOggAsksTheVorbisEncoder) {
  struct Case {
    int rate, channels, nominal, min, max;
    bool accepted;
  };
  // The highest nominal rate depends on both sample rate and channels: at 44100 Hz mono takes 224
  // but not 256, while stereo still takes 350. A nominal rate of 0 means quality mode, which is
  // why 96000 Hz passes with 0 and fails with 128.
  const Case cases[] = {
      {44100, 2, 128, 0, 0, true},   // the page's defaults
      {44100, 2, 48, 0, 0, true},   {44100, 2, 350, 0, 0, true},  {44100, 2, 32, 0, 0, false},
      {44100, 1, 224, 0, 0, true},  {44100, 1, 256, 0, 0, false}, {22050, 2, 160, 0, 0, true},
      {22050, 2, 192, 0, 0, false}, {8000, 2, 80, 0, 0, true},    {8000, 2, 96, 0, 0, false},
      {8000, 1, 8, 0, 0, true},     {8000, 1, 48, 0, 0, false},   {96000, 2, 128, 0, 0, false},
      {88200, 2, 128, 0, 0, false}, {6000, 1, 16, 0, 0, false},
      {44100, 2, 128, 96, 192, true},   // managed window
      {44100, 2, 128, 192, 96, false},  // minimum above maximum
      {44100, 2, 0, 0, 0, true},        // quality mode at every rate of the list
      {96000, 2, 0, 0, 0, true},    {6000, 1, 0, 0, 0, true},
      {44100, 3, 128, 0, 0, false}, {44100, 0, 128, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutputFormat::CheckOgg(c.rate, c.channels, c.nominal, c.min, c.max), c.accepted)
        << c.rate << " Hz, " << c.channels << " ch, " << c.nominal << "/" << c.min << "/" << c.max;
}

// The two inner values follow (n + 1) / 1000: 399 gives 0.4 and 0 gives 0.001. The ends of the
// list do not: -1 stands for the best quality, 1.0, and 999 for the worst, -0.1.
TEST(OutputFormatChecks, OggQualityMapsTheQualityList) {
  EXPECT_FLOAT_EQ(OutputFormat::OggQuality(-1), 1.0f);    // "Best Quality, Worst Speed"
  EXPECT_FLOAT_EQ(OutputFormat::OggQuality(999), -0.1f);  // "Worst Quality, Best Speed"
  EXPECT_FLOAT_EQ(OutputFormat::OggQuality(399), 0.4f);   // the default "400"
  EXPECT_FLOAT_EQ(OutputFormat::OggQuality(0), 0.001f);
}

// What the save dialog does when it fills its WMA list.
TEST(OutputFormatWma, ProbingListsEveryProfileAndStopsAfterTheTable) {
  OutputFormat f;
  std::vector<std::string> list;
  std::string previous;
  int n = 1;
  // The bound of 60 only keeps the loop finite; it is meant to end at the break, on the first
  // number whose description is empty or repeats the one before.
  for (; n <= 60; ++n) {
    f.SetWma(n);
    const std::string d = f.FormatDescription();
    if (d.empty() || d == previous) break;
    list.push_back(d);
    previous = d;
  }
  EXPECT_EQ(static_cast<int>(list.size()), OutputFormat::WmaProfileCount());
  // The loop compares neighbours only; the set also shows up equal descriptions that lie further
  // apart.
  EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
  EXPECT_EQ(f.FormatDescription(), "");  // left at the first number past the table
  // Profile numbers start at 1, so 0 has no description either.
  f.SetWma(0);
  EXPECT_EQ(f.FormatDescription(), "");
  f.SetWma(1);
  EXPECT_EQ(f.FormatDescription(), "Windows Media Audio V2, 128 kbit/s, 44100 Hz, Stereo");
}

// Sends one 44100 Hz stereo signal through each profile and lets FFmpeg decode the result. The
// decoded rate and channel count must be the profile's own, so the encoder has to convert its
// input where they differ.
TEST(OutputFormatWma, EveryProfileEncodes) {
  const std::string dir = sonvia::test::MakeTempDir("wma");
  const Audio in = MakeSignal(44100, 2, 0.3);
  for (int n = 1; n <= OutputFormat::WmaProfileCount(); ++n) {
    const WmaProfile* p = OutputFormat::WmaProfileAt(n);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->sampleRate, 6000);
    EXPECT_LE(p->sampleRate, 48000);
    EXPECT_GE(p->bitrate, 24);
    OutputFormat f;
    f.SetWma(n);
    const std::string path = dir + "/p" + std::to_string(n) + ".wma";
    std::string error;
    ASSERT_EQ(Encode(f, kTypeWma, path, in, {}, &error), kOk) << "profile " << n << ": " << error;
    Audio got;
    ASSERT_TRUE(DecodeFfmpeg(path, &got)) << "profile " << n;
    EXPECT_EQ(got.rate, p->sampleRate) << "profile " << n;
    EXPECT_EQ(got.channels, p->channels) << "profile " << n;
    // Lengths are compared in seconds because the profile's sample rate need not be that of the
    // input. The margin of 0.1 s allows for the codec's padding.
    EXPECT_NEAR(static_cast<double>(got.Frames()) / got.rate, 0.3, 0.1) << "profile " << n;
  }
}

// One object takes several setters in a row, and the description must follow the latest without
// leftovers from those before.
TEST(OutputFormatDescription, FollowsTheLastSetter) {
  OutputFormat f;
  f.SetPcm(22050, 1, 8);
  EXPECT_EQ(f.FormatDescription(), "PCM, 22050 Hz, 8 bit, Mono");
  // The second argument is the bits per code: 2 bits at 8000 Hz make the 16 kbit/s in the text.
  f.SetG726(8000, 2);
  EXPECT_EQ(f.FormatDescription(), "G.726 ADPCM 16 kbit/s, 8000 Hz, Mono");
  f.SetMp2(44100, 128, 3);
  EXPECT_EQ(f.FormatDescription(), "MPEG Layer II, 44100 Hz, 128 kbit/s, Joint Stereo");
  // The first argument picks the RAW encoding, here mu-law; the 16 bits passed along do not show
  // in the text.
  f.SetRaw(3, 6000, 1, 16);
  EXPECT_EQ(f.FormatDescription(), "mu-law, 6000 Hz, Mono");
  f.SetDsp();
  EXPECT_NE(f.FormatDescription().find("32-bit float"), std::string::npos);
}

TEST(LameEncoderSettingsTest, StartsWithTheMp3ExPageDefaults) {
  const LameEncoderSettings s;
  EXPECT_EQ(s.SampleRate, 44100);
  EXPECT_EQ(s.Bitrate, 192);
  EXPECT_EQ(s.VbrBitrate, 128);
  EXPECT_EQ(s.AbrBitrate, 128);
  EXPECT_EQ(s.VbrMethod, 0);
  EXPECT_EQ(s.AthType, 1);
  EXPECT_EQ(s.Emphasis, 1);
  EXPECT_EQ(s.EncoderQuality, 4);
  EXPECT_EQ(s.VbrQuality, 4);
  EXPECT_EQ(s.StereoMode, 1);
  EXPECT_EQ(s.Channels, 2);
  EXPECT_EQ(s.HighPassFrequency, 44);
  EXPECT_EQ(s.HighPassWidth, 96);
  // At 44100 Hz nothing above 22050 Hz can be present, so a cut-off of 96000 Hz leaves the sound
  // alone.
  EXPECT_EQ(s.LowPassFrequency, 96000);
  EXPECT_EQ(s.LowPassWidth, 96000);
  EXPECT_TRUE(s.BitReservoir && s.ErrorProtection && s.ShortBlocks && s.VbrHeader);
  EXPECT_FALSE(s.BlockTypeControl || s.IsoCompliance || s.EnforceMinBitrate);
}

TEST(LameEncoderSettingsTest, SetMp3ExCopiesTheObject) {
  OutputFormat f;
  {
    // The settings object is gone before f is looked at, so f must hold its own copy of the
    // values, not a pointer to them.
    LameEncoderSettings s;
    s.Bitrate = 96;
    f.SetMp3Ex(s);
  }
  EXPECT_EQ(f.mp3ex.Bitrate, 96);
  // The setter also records which codec was chosen last.
  EXPECT_EQ(f.last, Codec::Mp3Ex);
}

// Root mean square over all samples of all channels, a measure of loudness that the filter test
// compares. Empty audio gives 0 instead of a division by zero.
double Rms(const Audio& a) {
  double sum = 0;
  for (float v : a.samples) sum += static_cast<double>(v) * v;
  return a.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(a.samples.size()));
}

// Filters below the Nyquist frequency work (high-pass in kHz, low-pass in Hz); the page's
// defaults, at or above it, filter nothing.
TEST(LameEncoderSettingsTest, FiltersBelowNyquistOnlyTakeEffect) {
  const std::string dir = sonvia::test::MakeTempDir("lame");
  const Audio in = MakeSignal(44100, 2, 1.0);
  // Starts from the default settings, applies one change, encodes, and returns the loudness of
  // what FFmpeg decodes. Every call overwrites the same file, which is fine because it is decoded
  // before the next call. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  auto rmsWith = [&](std::function<void(LameEncoderSettings&)> change) {
    LameEncoderSettings s;
    change(s);
    OutputFormat f;
    f.SetMp3Ex(s);
    const std::string path = dir + "/f.mp3";
    // The type is kTypeWav although the name ends in .mp3; with that type the format's last setter
    // decides the codec.
    EXPECT_EQ(Encode(f, kTypeWav, path, in), kOk);
    Audio got;
    EXPECT_TRUE(DecodeFfmpeg(path, &got));
    return Rms(got);
  };
  const double source = Rms(in);
  // The reference run: with the defaults the loudness may change by 2 percent at most, so larger
  // drops below come from the filters.
  EXPECT_NEAR(rmsWith([](LameEncoderSettings&) {}), source, source * 0.02);
  // A high-pass at 6 kHz has to take away at least four fifths of the loudness, as the test signal
  // lies mostly below it.
  EXPECT_LT(rmsWith([](LameEncoderSettings& s) { s.HighPassFrequency = 6, s.HighPassWidth = 1; }), source * 0.2);
  // A low-pass at 1 kHz removes the 2345 Hz tone and part of the 1234 Hz one (the filter
  // works on 689 Hz wide bands).
  const double lowPassed = rmsWith([](LameEncoderSettings& s) { s.LowPassFrequency = 1000, s.LowPassWidth = 100; });
  // Two bounds are needed: below 0.93 shows that the filter acts, above 0.75 that it leaves the
  // lower part of the signal in place.
  EXPECT_LT(lowPassed, source * 0.93);
  EXPECT_GT(lowPassed, source * 0.75);
}

// The formats dialog's OK: every header-less setter in turn.
TEST(HeaderlessParameters, SettersFeedTheHeaderlessReaders) {
  // Each setter writes fields of its own in f.headerless, so the values of earlier calls must
  // still be there after the later ones. A file without a header can be read only with these
  // values.
  OutputFormat f;
  f.SetG721(44100);
  f.SetG723(44100, 5);
  f.SetG726(22050, 2);
  f.SetRaw(2, 16000, 1, 16);
  f.SetVox(11025);
  const HeaderlessFormat& h = f.headerless;
  EXPECT_EQ(h.g721Rate, 44100);
  EXPECT_EQ(h.g723Rate, 44100);
  EXPECT_EQ(h.g723Bits, 5);
  EXPECT_EQ(h.g726Rate, 22050);
  EXPECT_EQ(h.g726Bits, 2);
  EXPECT_EQ(h.rawEncoding, 2);
  EXPECT_EQ(h.rawRate, 16000);
  EXPECT_EQ(h.rawChannels, 1);
  EXPECT_EQ(h.rawBits, 16);
  EXPECT_EQ(h.voxRate, 11025);
  // Setters that are not header-less leave them alone.
  f.SetPcm(8000, 1, 8);
  f.SetALaw(8000, 1);
  // rawRate stands for the whole group here: it must still be 16000, not the 8000 of the two calls
  // above.
  EXPECT_EQ(f.headerless.rawRate, 16000);
}

// G.72x files hold one code per sample at the chosen rate, and reading with the same rate
// gives the same length in time: a file written at any rate plays at the right speed.
TEST(HeaderlessParameters, G72xFilesAreWrittenAndReadAtTheChosenRate) {
  const std::string dir = sonvia::test::MakeTempDir("g726");
  struct Case {
    const char* name;
    std::function<void(OutputFormat&, int)> set;
    int type;
    // Bits per code, from which the expected file size follows.
    int bits;
  };
  const Case cases[] = {
      {"a.g721", [](OutputFormat& f, int r) { f.SetG721(r); }, kTypeG721, 4},
      {"a.g723", [](OutputFormat& f, int r) { f.SetG723(r, 5); }, kTypeG723, 5},
      {"a.g726", [](OutputFormat& f, int r) { f.SetG726(r, 2); }, kTypeG726, 2},
  };
  for (const Case& c : cases) {
    for (int rate : {8000, 16000, 44100}) {
      const std::string path = dir + "/" + std::to_string(rate) + c.name;
      OutputFormat f;
      c.set(f, rate);
      // The input is 44100 Hz stereo in every case, so the encoder has to resample it and mix it
      // down to one channel. One second at 8000 Hz with 5 bits then gives 5000 bytes.
      ASSERT_EQ(Encode(f, c.type, path, MakeSignal(44100, 2, 1.0)), kOk);
      // Whole bytes of codes: up to 7 codes of padding.
      EXPECT_NEAR(FileSize(path), rate * c.bits / 8.0, c.bits) << c.name << " " << rate;
      Audio got;
      // Nothing in the file tells its rate, so the reader gets the parameters of the same object
      // that wrote it.
      ASSERT_TRUE(DecodeHeaderless(path, f.headerless, &got));
      EXPECT_EQ(got.rate, rate);
      EXPECT_NEAR(got.Frames(), rate, 7);
      // Codes of 2 bits leave much more noise than those of 4 or 5, hence the lower limit for
      // G.726 here.
      EXPECT_GE(SnrAgainstSignal(got, 20), c.bits == 2 ? 5.0 : 15.0) << c.name << " " << rate;
    }
  }
}

TEST(HeaderlessParameters, ReaderHandlesEndingsAndBadFiles) {
  HeaderlessFormat params;
  // The ending is matched without regard to case.
  EXPECT_TRUE(HeaderlessReader::Handles("/a/b.RAW"));
  EXPECT_TRUE(HeaderlessReader::Handles("x.g723"));
  EXPECT_FALSE(HeaderlessReader::Handles("x.wav"));
  // Only the file's own name counts: a dot in a folder name is no ending.
  EXPECT_FALSE(HeaderlessReader::Handles("/a.raw/b"));
  const std::string dir = sonvia::test::MakeTempDir("hl");
  Status s = kOk;
  EXPECT_EQ(HeaderlessReader::Open(dir + "/missing.raw", params, &s), nullptr);
  EXPECT_EQ(s, kFileNotFound);
  // An empty file opens with no frames.
  const std::string empty = dir + "/empty.vox";
  // Opening for writing and closing at once leaves a file of zero bytes.
  std::fclose(std::fopen(empty.c_str(), "wb"));
  auto r = HeaderlessReader::Open(empty, params, &s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Frames(), 0);
  // Bits the RAW encoding cannot have.
  params.rawEncoding = 1;
  // Two channels are set now, so the later reopening with 16 bits sees stereo frames.
  params.rawChannels = 2;
  params.rawBits = 12;
  const std::string raw = dir + "/x.raw";
  FILE* fp = std::fopen(raw.c_str(), "wb");
  std::fputs("some bytes", fp);
  std::fclose(fp);
  EXPECT_EQ(HeaderlessReader::Open(raw, params, &s), nullptr);
  // The status tells bad parameters apart from a missing file, though both return a null reader.
  EXPECT_EQ(s, kInvalidArg);
  // An odd byte count of 16-bit stereo still reads what whole frames there are.
  params.rawBits = 16;
  r = HeaderlessReader::Open(raw, params, &s);
  ASSERT_NE(r, nullptr);
  // The file holds 10 bytes and a frame takes 4, so there are two whole frames and 2 bytes left
  // over.
  EXPECT_EQ(r->Frames(), 2);
}

// libsndfile stores the block-padded count (halved in stereo) in "fact"; the file must carry
// the true length.
TEST(AdpcmWav, FactChunkHoldsTheTrueLength) {
  const std::string dir = sonvia::test::MakeTempDir("fact");
  // Both channel counts are tried because the stored count would be wrong in a different way for
  // stereo.
  for (int channels : {1, 2}) {
    OutputFormat f;
    f.SetAdpcm(44100, channels);
    const std::string path = dir + "/ima" + std::to_string(channels) + ".wav";
    ASSERT_EQ(Encode(f, kTypeWav, path, MakeSignal(44100, 2, 1.0)), kOk);
    bool found = false;
    for (const riff::Chunk& c : riff::ListChunks(path)) {
      if (c.id != "fact") continue;
      found = true;
      FILE* fp = std::fopen(path.c_str(), "rb");
      unsigned char v[4] = {};
      // The offset leads to the chunk's data, past its id and size.
      std::fseek(fp, static_cast<long>(c.offset), SEEK_SET);
      ASSERT_EQ(std::fread(v, 1, 4, fp), 4u);
      std::fclose(fp);
      // The count is a little-endian 32-bit number of samples per channel, so one second gives
      // 44100 for mono and stereo alike.
      EXPECT_EQ(v[0] | v[1] << 8 | v[2] << 16 | v[3] << 24, 44100) << channels;
    }
    // Without this check a file that lacks the chunk would pass, as the loop would compare
    // nothing.
    EXPECT_TRUE(found);
  }
}

// Cut-off header-less files (a partial ADPCM block, a partial byte of codes) read what they
// hold without failing.
TEST(HeaderlessParameters, TruncatedFilesReadWhatTheyHold) {
  const std::string dir = sonvia::test::MakeTempDir("cut");
  struct Case {
    std::function<void(OutputFormat&)> setup;
    int type;
    const char* name;
    // Bytes left after the cut.
    int64_t keep;
  };
  // The lengths are chosen to cut inside a unit. For the 5-bit G.723 file, 1001 bytes are 8008
  // bits: 1601 whole codes and 3 bits over.
  const Case cases[] = {
      {[](OutputFormat& f) { f.SetRaw(5, 44100, 2, 16); }, kTypeRaw, "ima.raw", 5000},
      {[](OutputFormat& f) { f.SetRaw(6, 44100, 2, 16); }, kTypeRaw, "ms.raw", 3001},
      {[](OutputFormat& f) { f.SetRaw(4, 8000, 1, 16); }, kTypeRaw, "gsm.raw", 100},
      {[](OutputFormat& f) { f.SetG723(8000, 5); }, kTypeG723, "a.g723", 1001},
      {[](OutputFormat& f) { f.SetVox(8000); }, kTypeVox, "a.vox", 777},
  };
  for (const Case& c : cases) {
    OutputFormat f;
    c.setup(f);
    const std::string path = dir + "/" + c.name;
    ASSERT_EQ(Encode(f, c.type, path, MakeSignal(44100, 2, 0.5)), kOk) << c.name;
    // The encoded file must be longer than keep, since truncate would otherwise lengthen it with
    // zero bytes instead of cutting it.
    ASSERT_EQ(::truncate(path.c_str(), c.keep), 0);
    Audio got;
    ASSERT_TRUE(DecodeHeaderless(path, f.headerless, &got)) << c.name;
    EXPECT_GT(got.Frames(), 0) << c.name;
    // A cut block decoded from stray data would show up as infinite, undefined or far too large
    // samples. The limit of 1.01 leaves a little room above full scale.
    for (float v : got.samples) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.01f) << c.name;
  }
}

// One setting that the encoder has to turn down, with the file type and ending to try it on.
struct Refusal {
  const char* name;
  std::function<void(OutputFormat&)> setup;
  int type;
  const char* ending;
};

TEST(EncoderRefusals, BadOptionsFailAndWriteNothing) {
  // Each row has one bad option, such as a bit depth, rate, mode or channel count. The setters
  // accept these values without complaint; the refusal comes later, from Open.
  const Refusal cases[] = {
      {"pcm 7 bits", [](OutputFormat& f) { f.SetPcm(44100, 2, 7); }, kTypeWav, "wav"},
      {"raw pcm 12 bits", [](OutputFormat& f) { f.SetRaw(1, 44100, 2, 12); }, kTypeRaw, "raw"},
      {"raw encoding 9", [](OutputFormat& f) { f.SetRaw(9, 44100, 2, 16); }, kTypeRaw, "raw"},
      {"pcm at 1 Hz", [](OutputFormat& f) { f.SetPcm(1, 2, 16); }, kTypeWav, "wav"},
      {"mp2 350 kbit/s", [](OutputFormat& f) { f.SetMp2(44100, 350, 2); }, kTypeMp2, "mp2"},
      {"mp2 at 8 kHz", [](OutputFormat& f) { f.SetMp2(8000, 64, 1); }, kTypeMp2, "mp2"},
      {"mp2 mode 0", [](OutputFormat& f) { f.SetMp2(44100, 128, 0); }, kTypeMp2, "mp2"},
      {"ogg min above max", [](OutputFormat& f) { f.SetOgg(44100, 2, 128, 192, 96, 399); }, kTypeOgg, "ogg"},
      {"ogg at 96 kHz managed", [](OutputFormat& f) { f.SetOgg(96000, 2, 128, 0, 0, 399); }, kTypeOgg, "ogg"},
      {"ogg three channels", [](OutputFormat& f) { f.SetOgg(44100, 3, 0, 0, 0, 399); }, kTypeOgg, "ogg"},
      {"wma profile 0", [](OutputFormat& f) { f.SetWma(0); }, kTypeWma, "wma"},
      {"wma profile 61", [](OutputFormat& f) { f.SetWma(61); }, kTypeWma, "wma"},
      {"g723 4 bits", [](OutputFormat& f) { f.SetG723(8000, 4); }, kTypeG723, "g723"},
      {"g726 6 bits", [](OutputFormat& f) { f.SetG726(8000, 6); }, kTypeG726, "g726"},
      {"mp3 three channels", [](OutputFormat& f) { f.SetMp3(44100, 128, 3); }, kTypeMp3, "mp3"},
      {"mp3ex no channels", [](OutputFormat& f) {
         LameEncoderSettings s;
         s.Channels = 0;
         f.SetMp3Ex(s);
       }, kTypeWav, "wav"},
  };
  const std::string dir = sonvia::test::MakeTempDir("refuse");
  const Audio in = MakeSignal(44100, 2, 0.1);
  for (const Refusal& c : cases) {
    OutputFormat f;
    c.setup(f);
    const std::string path = dir + "/" + c.name + "." + c.ending;
    auto enc = CreateEncoder(f, c.type, path);
    // Bad options do not stop the encoder from being created; only an unknown type gives null, as
    // the next test shows.
    ASSERT_NE(enc, nullptr) << c.name;
    EncodeInput input;
    // The input itself is ordinary 44100 Hz stereo, so a refusal can only come from the options.
    input.sampleRate = 44100;
    input.channels = 2;
    EXPECT_NE(enc->Open(path, input), kOk) << c.name;
    EXPECT_FALSE(enc->Error().empty()) << c.name;
    // After a failed Open the encoder must go on refusing, so a caller that overlooks the first
    // error still gets one from Write and from Finish.
    EXPECT_NE(enc->Write(in.samples.data(), in.Frames()), kOk) << c.name;
    EXPECT_NE(enc->Finish(), kOk) << c.name;
    // A refused encode must not leave an empty or partial file behind.
    EXPECT_FALSE(FileExists(path)) << c.name;
  }
}

TEST(EncoderRefusals, UnknownTypeAndUnwritablePlaces) {
  OutputFormat f;
  EXPECT_EQ(CreateEncoder(f, 9, "/tmp/x.wav"), nullptr);
  const Audio in = MakeSignal(44100, 2, 0.1);
  // Opening for writing in a folder that does not exist has to come back as an error for each
  // type, whichever library does the writing.
  for (int type : {kTypeWav, kTypeMp3, kTypeOgg, kTypeWma, kTypeMp2, kTypeG726, kTypeVox, kTypeRaw}) {
    std::string error;
    EXPECT_NE(Encode(f, type, "/nonexistent-folder/out.bin", in, {}, &error), kOk) << type;
  }
  // Samples before Open and a second Finish are refused.
  auto enc = CreateEncoder(f, kTypeWav, "x.wav");
  EXPECT_NE(enc->Write(in.samples.data(), 10), kOk);
  // Open was never called on this encoder, so Finish has nothing to complete and must report a
  // failure instead of success.
  EXPECT_NE(enc->Finish(), kOk);
}

// Genre numbers run from 0 to 147, and the name and index lookups must be each other's inverse
// over that range.
TEST(Genres, TheListOf148Names) {
  std::set<std::string> names;
  for (int i = 0; i <= 147; ++i) {
    const std::string n = GenreName(i);
    EXPECT_FALSE(n.empty()) << i;
    // If two numbers shared a name, the lookup would return the same index for both and fail for
    // one of them.
    EXPECT_EQ(GenreIndex(n), i) << n;
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 148u);
  EXPECT_EQ(GenreName(0), "Blues");
  EXPECT_EQ(GenreName(-1), "");
  // Numbers just outside the range give an empty name rather than a neighbour's.
  EXPECT_EQ(GenreName(148), "");
  // Tags can give a genre as its number in brackets, and the lookup returns that number.
  EXPECT_EQ(GenreIndex("(17)"), 17);
  EXPECT_EQ(GenreIndex("no such genre"), -1);
  // An empty text counts as unknown and gives -1, not genre 0.
  EXPECT_EQ(GenreIndex(""), -1);
}

}  // namespace
