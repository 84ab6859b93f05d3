// Opening, saving, pasting and mixing files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/HeaderlessReader.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/AudioCheck.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Channel;
using enginetest::Signal;

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sonvia::test::MakeTempDir("files");
    ASSERT_EQ(e.SetTempDir(dir + "/work.tmp"), kOk);
  }
  std::string dir;
  Editor e;
};

// Largest difference between the opened document and the source signal, after skipping
// `offset` frames of the source.
double MaxError(const Editor& e, const std::vector<float>& src, int channels, int64_t frames) {
  double worst = 0;
  for (int c = 0; c < channels; ++c) {
    const auto got = Channel(e, c);
    for (int64_t i = 0; i < frames; ++i)
      worst = std::max(worst, std::fabs(static_cast<double>(got[static_cast<size_t>(i)]) - src[static_cast<size_t>(i * channels + c)]));
  }
  return worst;
}

struct FormatCase {
  const char* name;
  const char* ext;
  int sndfileFormat;     // 0: written through FFmpeg
  const char* container; // FFmpeg
  const char* codec;     // FFmpeg
  int channels;
  double tolerance;      // largest sample error; < 0: lossy, only length and format checked
  int64_t lengthSlack;   // decoded length may exceed the source by this much
  const char* sampleType;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTable : public FileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTable, OpensWithLengthAndSamples) {
  const FormatCase& fc = GetParam();
  const int rate = 44100;
  const int64_t frames = 30000;
  const auto src = Signal(frames, fc.channels, rate);
  const std::string path = dir + "/in." + fc.ext;
  if (fc.sndfileFormat) {
    ASSERT_TRUE(enginetest::WriteSndfile(path, fc.sndfileFormat, rate, fc.channels, src)) << sf_strerror(nullptr);
    if ((fc.sndfileFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_IMA_ADPCM) {
      ASSERT_TRUE(enginetest::PatchFact(path, frames));
    }
  } else
    ASSERT_TRUE(enginetest::WriteFfmpeg(path, fc.container, fc.codec, rate, fc.channels, src, 128000));
  ASSERT_EQ(e.OpenFile(path), kOk);
  const FileFormat info = e.FileInfo();
  EXPECT_EQ(info.sampleRate, rate);
  EXPECT_EQ(info.channels, fc.channels);
  EXPECT_EQ(info.sampleType, fc.sampleType);
  EXPECT_NE(info.description.find(std::to_string(rate) + " Hz"), std::string::npos) << info.description;
  EXPECT_GE(e.TotalSamples(), frames - fc.lengthSlack);
  EXPECT_LE(e.TotalSamples(), frames + fc.lengthSlack);
  if (fc.tolerance >= 0) {
    EXPECT_LE(MaxError(e, src, fc.channels, frames), fc.tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTable,
    ::testing::Values(
        FormatCase{"wav_u8", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, nullptr, nullptr, 2, 1.0 / 64, 0, "PCM"},
        FormatCase{"wav_16", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr, nullptr, 2, 1e-4, 0, "PCM"},
        FormatCase{"wav_24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, nullptr, nullptr, 1, 1e-6, 0, "PCM"},
        FormatCase{"wav_32", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, nullptr, nullptr, 2, 1e-6, 0, "PCM"},
        FormatCase{"wav_float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, nullptr, nullptr, 2, 0, 0, "IEEE Float"},
        FormatCase{"wav_alaw", "wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, nullptr, nullptr, 2, 0.02, 0, "A-Law"},
        FormatCase{"wav_ulaw", "wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, nullptr, nullptr, 1, 0.02, 0, "mu-Law"},
        FormatCase{"wav_ima", "wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, nullptr, nullptr, 1, 0.2, 0, "IMA ADPCM"},
        FormatCase{"wav_ms", "wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, nullptr, nullptr, 2, 0.2, 0, "MS ADPCM"},
        FormatCase{"flac", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, nullptr, nullptr, 2, 1e-4, 0, "FLAC"},
        FormatCase{"ogg", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, nullptr, nullptr, 2, -1, 0, "Vorbis"},
        FormatCase{"mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, nullptr, nullptr, 2, -1, 0, "MPEG Layer 3"},
        FormatCase{"mp2", "mp2", 0, "mp2", "mp2", 2, -1, 2 * 1152, "MPEG Layer 2"},
        FormatCase{"wma", "wma", 0, "asf", "wmav2", 2, -1, 4096, "Windows Media Audio 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// MPEG audio starts where the source started: the LAME tag of MP3 and the fixed layer II
// decoder delay are taken off.
TEST_F(FileTest, MpegAudioIsNotDelayed) {
  std::vector<float> src(2 * 44100, 0.0f);
  for (size_t i = 1000; i < 44100; i += 5000) src[2 * i] = src[2 * i + 1] = 0.9f;
  for (const std::string ext : {"mp2", "mpg", "mp3"}) {
    const std::string p = dir + "/clicks." + ext;
    if (ext == "mp2") {
      ASSERT_TRUE(enginetest::WriteFfmpeg(p, "mp2", "mp2", 44100, 2, src, 192000));
    } else if (ext == "mpg") {
      ASSERT_TRUE(enginetest::WriteFfmpeg(p, "mpeg", "mp2", 44100, 2, src, 192000));
    } else {
      ASSERT_TRUE(enginetest::WriteSndfile(p, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, src));
    }
    ASSERT_EQ(e.OpenFile(p), kOk) << ext;
    const auto l = Channel(e, 0);
    ASSERT_GE(l.size(), 44100u) << ext;
    EXPECT_LE(l.size(), 44100u + 1152u) << ext;
    size_t peak = 0;
    for (size_t i = 0; i < 3000; ++i)
      if (std::fabs(l[i]) > std::fabs(l[peak])) peak = i;
    EXPECT_NEAR(static_cast<double>(peak), 1000, 2) << ext;
  }
}

// ADPCM decodes to the end of its padded block; the fact count is the true length, unless it
// is more than a block off.
TEST_F(FileTest, AdpcmIsTrimmedToTheFactCount) {
  const auto mono = Signal(30000, 1);
  const std::string ima = dir + "/ima.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(ima, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 1, mono));
  ASSERT_EQ(e.OpenFile(ima), kOk);
  const int64_t padded = e.TotalSamples();
  EXPECT_GT(padded, 30000);
  ASSERT_TRUE(enginetest::PatchFact(ima, 30000));
  ASSERT_EQ(e.OpenFile(ima), kOk);
  EXPECT_EQ(e.TotalSamples(), 30000);
  ASSERT_TRUE(enginetest::PatchFact(ima, 3));  // nonsense: ignored
  ASSERT_EQ(e.OpenFile(ima), kOk);
  EXPECT_EQ(e.TotalSamples(), padded);

  const auto src = Signal(30000, 2);
  const std::string path = dir + "/ms.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 44100, 2, src));
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr);
  sf_close(sf);
  EXPECT_GT(info.frames, 30000);  // what libsndfile alone reports
  ASSERT_EQ(e.OpenFile(path), kOk);
  EXPECT_EQ(e.TotalSamples(), 30000);

  // GSM 6.10 codes whole blocks of 320 samples: the fact count ends the audio, not the padding.
  const std::string gsm = dir + "/gsm.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(gsm, SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, Signal(24100, 1)));
  ASSERT_TRUE(enginetest::PatchFact(gsm, 24100));
  ASSERT_EQ(e.OpenFile(gsm), kOk);
  EXPECT_EQ(e.TotalSamples(), 24100);
}

// A GSM WAV with an odd number of 65-byte blocks has an odd data chunk; libsndfile counts its
// pad byte as one more block, which decodes as a loud burst, and SoX even counts the pad byte in
// the data chunk's size. Lengths on either side of whole blocks, written by libsndfile and by
// SoX, open at the fact count, and saving the document as GSM again does not make it grow.
TEST_F(FileTest, GsmOpensAndSavesAtItsExactLength) {
  struct Source {
    bool sox;
    int64_t n;
  };
  std::vector<Source> sources;
  for (const int64_t n : {319, 320, 321, 639, 640, 641, 959, 960, 961, 23999, 24000, 24001}) sources.push_back({false, n});
  for (const int64_t n : {160, 2400, 4000, 8000, 16000, 24000, 24100}) sources.push_back({true, n});
  for (const auto& [sox, n] : sources) {
    SCOPED_TRACE(sox ? "written by SoX" : "written by libsndfile");
    const std::string gsm = dir + "/gsm" + std::to_string(n) + ".wav";
    if (sox) {
      ASSERT_TRUE(audiocheck::RunProgram({"sox", "-n", "-r", "8000", "-c", "1", "-e", "gsm-full-rate", gsm, "synth",
                                          std::to_string(static_cast<double>(n) / 8000), "sine", "440", "vol", "0.5"}))
          << "sox does not run (scripts/deps installs it)";
    } else {
      ASSERT_TRUE(enginetest::WriteSndfile(gsm, SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, Signal(n, 1, 8000)));
    }
    ASSERT_EQ(e.OpenFile(gsm), kOk) << n;
    ASSERT_EQ(e.TotalSamples(), n) << n;
    // The last block is the signal coded (peaks 0.8, or 0.5 from SoX), not a burst of noise.
    const auto got = Channel(e, 0);
    double peak = 0;
    for (size_t i = got.size() > 320 ? got.size() - 320 : 0; i < got.size(); ++i)
      peak = std::max(peak, std::fabs(double{got[i]}));
    EXPECT_LT(peak, 0.9) << n;
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(e.SaveFile(gsm, SaveFormat{kTypeWav}, false), kOk) << n;
      ASSERT_EQ(e.OpenFile(gsm), kOk) << n;
      EXPECT_EQ(e.TotalSamples(), n) << n << " after save " << round + 1;
    }
  }
}

// The parameters a header-less file is read with belong to the editor whose setters chose
// them, and opening other documents keeps them.
TEST_F(FileTest, HeaderlessParametersBelongToTheirEditor) {
  const std::string raw = dir + "/a.raw";
  enginetest::WriteBytes(raw, std::string(4000, '\x55'));
  Editor other;
  ASSERT_EQ(other.SetTempDir(dir + "/other.tmp"), kOk);
  OutputFormat alaw;
  alaw.SetRaw(kRawALaw, 8000, 1, 16);
  other.SetHeaderlessParameters(alaw.headerless);
  const std::string wav = dir + "/b.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, Signal(100, 2)));
  ASSERT_EQ(other.OpenFile(wav), kOk);
  ASSERT_EQ(other.OpenFile(raw), kOk);
  EXPECT_EQ(other.SampleRate(), 8000);
  EXPECT_EQ(other.Channels(), 1);
  EXPECT_EQ(other.TotalSamples(), 4000);
  // This editor still reads 16-bit stereo at 44100 Hz.
  ASSERT_EQ(e.OpenFile(raw), kOk);
  EXPECT_EQ(e.SampleRate(), 44100);
  EXPECT_EQ(e.Channels(), 2);
  EXPECT_EQ(e.TotalSamples(), 1000);
}

TEST_F(FileTest, EmptyAndNonsenseFilesOfEveryOfferedEnding) {
  const char* endings[] = {"wav", "mp3", "mp2", "mpeg", "mpg", "ogg", "avi", "g721", "g723",
                           "g726", "vox", "raw", "pcm", "wma", "cda"};
  const std::string nonsense = "This is plain text, not audio at all.\nSecond line of nothing.\n";
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  for (const char* ext : endings) {
    for (const std::string& content : {std::string(), nonsense, std::string(4096, '\xff')}) {
      const std::string path = dir + "/bad." + ext;
      enginetest::WriteBytes(path, content);
      const Status st = e.OpenFile(path);
      if (HeaderlessReader::Handles(path)) {
        // Header-less data has no way to be wrong; only a clean result is required.
        if (st != kOk) {
          EXPECT_EQ(e.TotalSamples(), 0);
        }
      } else {
        EXPECT_EQ(st, kUnsupportedFormat) << ext << " " << content.size();
      }
      EXPECT_FALSE(e.Busy());
    }
  }
  EXPECT_EQ(e.OpenFile(dir + "/missing.wav"), kFileNotFound);
  EXPECT_EQ(e.OpenFile(""), kFileNotFound);
  EXPECT_NE(e.OpenFile(dir), kOk);
}

TEST_F(FileTest, DamagedFilesOpenWhatTheyHold) {
  const auto src = Signal(20000, 2);
  const std::string good = dir + "/good.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, src));
  const std::string bytes = enginetest::ReadBytes(good);

  // Cut off half-way: the first half opens.
  enginetest::WriteBytes(dir + "/half.wav", bytes.substr(0, bytes.size() / 2));
  ASSERT_EQ(e.OpenFile(dir + "/half.wav"), kOk);
  EXPECT_NEAR(static_cast<double>(e.TotalSamples()), 10000, 20);

  // A data size far larger than the file.
  std::string lying = bytes;
  const size_t data = lying.find("data");
  ASSERT_NE(data, std::string::npos);
  lying[data + 4] = lying[data + 5] = lying[data + 6] = '\xff';
  lying[data + 7] = '\x7f';
  enginetest::WriteBytes(dir + "/lying.wav", lying);
  const Status st = e.OpenFile(dir + "/lying.wav");
  if (st == kOk) {
    EXPECT_EQ(e.TotalSamples(), 20000);
  }

  // Only a header that promises samples (as written, and claiming 2 GB): broken, not empty;
  // a header that promises none is an empty recording.
  std::string header = bytes.substr(0, 44);
  enginetest::WriteBytes(dir + "/header.wav", header);
  EXPECT_EQ(e.OpenFile(dir + "/header.wav"), kUnsupportedFormat);
  const size_t dataAt = header.find("data") + 4;
  header.replace(dataAt, 4, std::string("\x00\x00\x00\x80", 4));
  enginetest::WriteBytes(dir + "/2gb.wav", header);
  EXPECT_EQ(e.OpenFile(dir + "/2gb.wav"), kUnsupportedFormat);
  header.replace(dataAt, 4, std::string(4, '\0'));
  enginetest::WriteBytes(dir + "/nodata.wav", header);
  ASSERT_EQ(e.OpenFile(dir + "/nodata.wav"), kOk);
  EXPECT_EQ(e.TotalSamples(), 0);

  // Garbage after a valid MP3 start.
  const std::string mp3 = dir + "/x.mp3";
  ASSERT_TRUE(enginetest::WriteSndfile(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, src));
  std::string m = enginetest::ReadBytes(mp3);
  for (size_t i = m.size() / 3; i < m.size(); i += 7) m[i] = static_cast<char>(i * 31);
  enginetest::WriteBytes(mp3, m);
  e.OpenFile(mp3);
  EXPECT_FALSE(e.Busy());
}

// Large plain files are opened by several threads (uncompressed ones read in place, others
// such as FLAC copied in stretches); the samples must come out as a plain read gives them.
TEST_F(FileTest, LargePcmOpensInPiecesCorrectly) {
  const int64_t frames = 5 * kBlockFrames + 12345;
  std::vector<float> src(static_cast<size_t>(frames * 2));  // 16-bit values: exact in both
  for (int64_t i = 0; i < frames * 2; ++i) src[static_cast<size_t>(i)] = static_cast<float>((i * 7919) % 65536 - 32768) / 32768.0f;
  for (const char* ext : {"wav", "flac"}) {
    const std::string path = dir + "/big." + ext;
    if (std::string(ext) == "wav") {
      ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, src));
    } else {
      // Written as the 16-bit values themselves: libsndfile scales floats by 32767 on the way
      // into integers but reads them back over 32768.
      SF_INFO info{};
      info.samplerate = 48000, info.channels = 2, info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
      ASSERT_NE(sf, nullptr);
      std::vector<short> values(src.size());
      for (size_t i = 0; i < src.size(); ++i) values[i] = static_cast<short>(std::lrint(src[i] * 32768.0f));
      ASSERT_EQ(sf_writef_short(sf, values.data(), frames), frames);
      sf_close(sf);
    }
    ASSERT_EQ(e.OpenFile(path), kOk);
    ASSERT_EQ(e.TotalSamples(), frames);
    EXPECT_EQ(MaxError(e, src, 2, frames), 0.0) << ext;
    Peak pk{};
    e.Summary(1, 0, frames, 1, &pk);
    float mn = 1;
    for (int64_t i = 1; i < frames * 2; i += 2) mn = std::min(mn, src[static_cast<size_t>(i)]);
    EXPECT_EQ(pk.min, mn);
    std::remove(path.c_str());
  }
}

struct Gate : EditorListener {
  std::mutex m;
  std::condition_variable cv;
  bool started = false, release = false;
  std::vector<int> progress;
  void Progress(int p) override {
    progress.push_back(p);
    std::unique_lock<std::mutex> lock(m);
    if (!started) {
      started = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
  }
};

// Stop from another thread cancels a long call; meanwhile reads work and edits are refused.
TEST_F(FileTest, StopCancelsAnOpenFromAnotherThread) {
  const std::string path = dir + "/long.flac";
  ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, Signal(44100 * 3, 2)));
  enginetest::Load(e, {std::vector<float>(777, 0.5f)});
  Gate gate;
  e.SetListener(&gate);
  Status result = kOk;
  std::thread worker([&] { result = e.OpenFile(path); });
  {
    std::unique_lock<std::mutex> lock(gate.m);
    gate.cv.wait(lock, [&] { return gate.started; });
  }
  EXPECT_TRUE(e.Busy());
  EXPECT_EQ(e.TotalSamples(), 777);
  EXPECT_EQ(e.NewDocument(44100, 2), kBusy);
  EXPECT_EQ(e.Delete(), kBusy);
  EXPECT_EQ(e.SaveFile(dir + "/x.wav", SaveFormat{kTypeWav}, false), kBusy);
  e.Stop();
  {
    std::lock_guard<std::mutex> lock(gate.m);
    gate.release = true;
  }
  gate.cv.notify_all();
  worker.join();
  e.SetListener(nullptr);
  EXPECT_EQ(result, kCancelled);
  EXPECT_EQ(e.TotalSamples(), 777);
  EXPECT_EQ(Channel(e, 0)[776], 0.5f);
  ASSERT_FALSE(gate.progress.empty());
  EXPECT_EQ(gate.progress.back(), 100);
  EXPECT_EQ(std::count(gate.progress.begin(), gate.progress.end(), 100), 1);
  // The next call runs normally.
  EXPECT_EQ(e.OpenFile(path), kOk);
  EXPECT_EQ(e.TotalSamples(), 44100 * 3);
}

TEST_F(FileTest, SaveAndSaveOverTheOpenFile) {
  const auto src = Signal(20000, 2);
  const std::string path = dir + "/doc.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, src));
  ASSERT_EQ(e.OpenFile(path), kOk);
  e.SetSelected(true);
  e.SetSelectionStart(0);
  e.SetSelectionEnd(5000);
  ASSERT_EQ(e.Delete(), kOk);
  const auto expected = Channel(e, 1);
  ASSERT_EQ(e.SaveFile(path, SaveFormat{kTypeWav}, false), kOk);
  Editor other;
  ASSERT_EQ(other.SetTempDir(dir), kOk);
  ASSERT_EQ(other.OpenFile(path), kOk);
  ASSERT_EQ(other.TotalSamples(), 15000);
  const auto got = Channel(other, 1);
  for (size_t i = 0; i < got.size(); i += 97) ASSERT_NEAR(got[i], expected[i], 1e-4);
  // The document read from the replaced file is still whole.
  EXPECT_EQ(Channel(e, 1), expected);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_EQ(e.TotalSamples(), 20000);
  EXPECT_NEAR(Channel(e, 0)[100], src[200], 1e-4);
  ASSERT_EQ(e.Redo(), kOk);

  // The selection only.
  e.SetSelected(true);
  e.SetSelectionStart(1000);
  e.SetSelectionEnd(3000);
  ASSERT_EQ(e.SaveFile(dir + "/part.wav", SaveFormat{}, true), kOk);
  ASSERT_EQ(other.OpenFile(dir + "/part.wav"), kOk);
  EXPECT_EQ(other.TotalSamples(), 2000);
  EXPECT_NEAR(Channel(other, 1)[0], expected[1000], 1e-4);
  // No temporary files are left beside the targets.
  int count = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir))
    if (f.path().filename().string()[0] == '.') ++count;
  EXPECT_EQ(count, 0);
}

struct Counter : EditorListener {
  int view = 0, document = 0, selection = 0;
  std::vector<int> progress;
  void Progress(int p) override { progress.push_back(p); }
  void ViewChanged() override { ++view; }
  void DocumentChanged() override { ++document; }
  void SelectionChanged() override { ++selection; }
};

TEST_F(FileTest, OpenShowsTheWholeNewDocumentWithOneRoundOfEvents) {
  const std::string path = dir + "/a.flac";
  ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, Signal(200000, 1, 22050)));
  enginetest::Load(e, {std::vector<float>(100, 0.1f)});
  e.SetView(10, 20);
  e.SetSelected(true);
  e.SetSelectionEnd(50);
  Counter c;
  e.SetListener(&c);
  ASSERT_EQ(e.OpenFile(path), kOk);
  e.SetListener(nullptr);
  EXPECT_EQ(c.document, 1);
  EXPECT_EQ(c.view, 1);
  EXPECT_EQ(c.selection, 1);
  ASSERT_FALSE(c.progress.empty());
  EXPECT_TRUE(std::is_sorted(c.progress.begin(), c.progress.end()));
  EXPECT_EQ(c.progress.back(), 100);
  EXPECT_EQ(e.ViewStart(), 0);
  EXPECT_EQ(e.ViewEnd(), 200000);
  EXPECT_FALSE(e.Selected());
  EXPECT_FALSE(e.CanUndo());
  EXPECT_EQ(e.FileInfo().description, "FLAC 22050 Hz, 16 bit, Mono");
  EXPECT_EQ(e.MsToSamples(1000), 22050);
}

TEST_F(FileTest, TagsComeFromTheFile) {
  for (const char* ext : {"wav", "ogg"}) {
    const std::string path = dir + "/tagged." + ext;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = std::string(ext) == "wav" ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr);
    sf_set_string(sf, SF_STR_TITLE, "A title");
    sf_set_string(sf, SF_STR_ARTIST, "Someone");
    sf_set_string(sf, SF_STR_DATE, "1999");
    const auto data = Signal(4000, 1);
    sf_writef_float(sf, data.data(), 4000);
    sf_close(sf);
    ASSERT_EQ(e.OpenFile(path), kOk);
    const Tags t = e.GetTags();
    EXPECT_EQ(t.title, "A title") << ext;
    EXPECT_EQ(t.artist, "Someone") << ext;
    EXPECT_EQ(t.year, 1999) << ext;
    EXPECT_EQ(t.genre, -1);
  }
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  EXPECT_EQ(e.GetTags().title, "");
}

struct StopAtProgress : EditorListener {
  Editor* e = nullptr;
  void Progress(int p) override {
    if (p < 100) e->Stop();
  }
};

TEST_F(FileTest, FailedSavesLeaveTheOldFileUntouched) {
  enginetest::Load(e, {std::vector<float>(300000, 0.25f), std::vector<float>(300000, -0.25f)});
  const std::string target = dir + "/keep.wav";
  enginetest::WriteBytes(target, "old contents");
  // A target in a missing folder, a folder as target, a type no encoder takes.
  EXPECT_NE(e.SaveFile(dir + "/no/such/folder/x.wav", SaveFormat{kTypeWav}, false), kOk);
  EXPECT_NE(e.SaveFile(dir, SaveFormat{kTypeWav}, false), kOk);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_NE(e.SaveFile(target, SaveFormat{99}, false), kOk);
  EXPECT_EQ(enginetest::ReadBytes(target), "old contents");
  // Stop during the save.
  StopAtProgress stopper;
  stopper.e = &e;
  e.SetListener(&stopper);
  EXPECT_EQ(e.SaveFile(target, SaveFormat{kTypeWav}, false), kCancelled);
  e.SetListener(nullptr);
  EXPECT_EQ(enginetest::ReadBytes(target), "old contents");
  for (const auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_NE(f.path().filename().string()[0], '.') << f.path();
  // No document, nothing to save.
  Editor empty;
  EXPECT_NE(empty.SaveFile(target, SaveFormat{kTypeWav}, false), kOk);
  EXPECT_EQ(enginetest::ReadBytes(target), "old contents");
}

TEST_F(FileTest, PasteAndMixFromFilesOfAnotherFormat) {
  // A mono 22050 Hz file into a stereo 44100 Hz document.
  const std::string mono = dir + "/mono.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(mono, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, std::vector<float>(22050, 0.5f)));
  ASSERT_EQ(e.NewDocument(44100, 2), kOk);
  ASSERT_EQ(e.PasteFromFile(mono), kOk);
  EXPECT_NEAR(static_cast<double>(e.TotalSamples()), 44100, 2);
  EXPECT_NEAR(Channel(e, 1)[20000], 0.5, 1e-3);
  EXPECT_EQ(e.Cursor(), e.TotalSamples());

  // Mix from the start: 0.5 * 50% + 0.5 * 100%.
  e.SetCursor(0);
  ASSERT_EQ(e.MixFromFile(50, mono, 100), kOk);
  EXPECT_NEAR(Channel(e, 0)[20000], 0.75, 1e-3);
  ASSERT_EQ(e.Undo(), kOk);
  EXPECT_NEAR(Channel(e, 0)[20000], 0.5, 1e-3);

  // A stereo file into a mono document is averaged.
  const std::string stereo = dir + "/stereo.wav";
  std::vector<float> lr;
  for (int i = 0; i < 1000; ++i) {
    lr.push_back(0.2f);
    lr.push_back(0.6f);
  }
  ASSERT_TRUE(enginetest::WriteSndfile(stereo, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, lr));
  ASSERT_EQ(e.NewDocument(44100, 1), kOk);
  ASSERT_EQ(e.PasteFromFile(stereo), kOk);
  ASSERT_EQ(e.TotalSamples(), 1000);
  EXPECT_NEAR(Channel(e, 0)[500], 0.4, 1e-6);

  // With no document at all the file's format is taken.
  ASSERT_EQ(e.CloseFile(), kOk);
  ASSERT_EQ(e.PasteFromFile(stereo), kOk);
  EXPECT_EQ(e.Channels(), 2);
  EXPECT_EQ(e.TotalSamples(), 1000);

  EXPECT_EQ(e.PasteFromFile(dir + "/missing.wav"), kFileNotFound);
  enginetest::WriteBytes(dir + "/text.wav", "not audio");
  EXPECT_EQ(e.MixFromFile(50, dir + "/text.wav", 50), kUnsupportedFormat);
  EXPECT_EQ(e.TotalSamples(), 1000);
}

}  // namespace

namespace {

// Small files of each kind the decoders take, as seeds for the open fuzzer (fuzz_open): the
// first byte picks the ending (index into its list), the rest is the file.
TEST(FuzzSeeds, WrittenForTheOpenFuzzer) {
  const std::string seeds = std::string(SONVIA_BINARY_DIR) + "/fuzz-seeds";
  std::filesystem::create_directories(seeds);
  const std::string tmp = sonvia::test::MakeTempDir("seeds");
  const auto src = Signal(3000, 2);
  struct Seed {
    const char* name;
    unsigned char ending;  // index in fuzz_open's list
    int format;
  };
  const Seed list[] = {{"wav16", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"wavfloat", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                       {"wavima", 0, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM}, {"wavms", 0, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM},
                       {"wavalaw", 0, SF_FORMAT_WAV | SF_FORMAT_ALAW},     {"ogg", 5, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                       {"mp3", 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}, {"flac", 15, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
  int written = 0;
  auto save = [&](const std::string& name, unsigned char ending, const std::string& file) {
    std::string bytes = enginetest::ReadBytes(file);
    if (bytes.empty()) return;
    enginetest::WriteBytes(seeds + "/" + name, std::string(1, static_cast<char>(ending)) + bytes);
    ++written;
  };
  for (const Seed& s : list) {
    const std::string f = tmp + "/" + s.name;
    if (enginetest::WriteSndfile(f, s.format, 44100, 2, src)) save(s.name, s.ending, f);
  }
  // A header claiming 1 Hz (refused), and an MP3 cut off inside a frame.
  std::string wav = enginetest::ReadBytes(tmp + "/wav16");
  if (wav.size() > 44 && wav.compare(12, 4, "fmt ") == 0) {
    const uint32_t one = 1, byteRate = 4;
    std::memcpy(&wav[24], &one, 4);
    std::memcpy(&wav[28], &byteRate, 4);
    enginetest::WriteBytes(tmp + "/wav1hz", wav);
    save("wav1hz-refused", 0, tmp + "/wav1hz");
  }
  // An RF64 whose ds64 claims the largest data size there is: a header's skip past the data
  // chunk that no sum may take as it is.
  if (enginetest::WriteSndfile(tmp + "/rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 8000, 2, src)) {
    std::string rf64 = enginetest::ReadBytes(tmp + "/rf64");
    if (rf64.size() > 36 && rf64.compare(12, 4, "ds64") == 0) {
      const int64_t huge = std::numeric_limits<int64_t>::max();
      std::memcpy(&rf64[28], &huge, 8);  // the data size, after the RIFF size
      enginetest::WriteBytes(tmp + "/rf64", rf64);
      save("rf64-huge-ds64", 0, tmp + "/rf64");
    }
  }
  const std::string mp3 = enginetest::ReadBytes(tmp + "/mp3");
  if (mp3.size() > 1000) {
    enginetest::WriteBytes(tmp + "/mp3cut", mp3.substr(0, mp3.size() * 5 / 9));
    save("mp3cut", 1, tmp + "/mp3cut");
  }
  if (enginetest::WriteFfmpeg(tmp + "/x.mp2", "mp2", "mp2", 44100, 2, src, 128000)) save("mp2", 2, tmp + "/x.mp2");
  if (enginetest::WriteFfmpeg(tmp + "/x.wma", "asf", "wmav2", 44100, 2, src, 128000)) save("wma", 13, tmp + "/x.wma");
  // Header-less codings take any bytes: a short varied run each.
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 37) ^ (i >> 3));
  for (const auto& [name, ending] : {std::pair<const char*, unsigned char>{"vox", 10}, {"g721", 7}, {"raw", 11}}) {
    enginetest::WriteBytes(tmp + "/" + name, bytes);
    save(name, ending, tmp + "/" + name);
  }
  EXPECT_EQ(written, 16);
}

// The seeds kept in the tree (a copy of what the test above writes) are files the editor opens,
// so that the fuzzer starts deep inside each decoder rather than at its first check; those
// named "-refused" are refused, so that it starts beside a check as well.
TEST(FuzzSeeds, TheSeedsInTheTreeOpen) {
  const std::string folder = sonvia::test::SourcePath("platform/audio/fuzz/seeds");
  const char* const endings[] = {"wav", "mp3", "mp2", "mpeg", "mpg", "ogg", "avi", "g721",
                                 "g723", "g726", "vox", "raw", "pcm", "wma", "cda", "flac"};
  const std::string tmp = sonvia::test::MakeTempDir("seedcheck");
  int seen = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(f.path().filename().string());
    const std::string bytes = enginetest::ReadBytes(f.path().string());
    ASSERT_GT(bytes.size(), 1u);
    const std::string file = tmp + "/seed." + endings[static_cast<unsigned char>(bytes[0]) % 16];
    enginetest::WriteBytes(file, bytes.substr(1));
    Editor e;
    ASSERT_EQ(e.SetTempDir(tmp + "/w.tmp"), kOk);
    if (f.path().filename().string().ends_with("-refused")) {
      EXPECT_EQ(e.OpenFile(file), kUnsupportedFormat);
    } else {
      EXPECT_EQ(e.OpenFile(file), kOk);
      EXPECT_GT(e.TotalSamples(), 0);
    }
    ++seen;
  }
  EXPECT_GE(seen, 10);
}

}  // namespace
