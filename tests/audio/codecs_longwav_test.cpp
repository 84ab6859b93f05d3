// WAV files past what a RIFF header can describe: the save picks RF64 or refuses before
// writing, and a WAV whose 32-bit data size wrapped opens whole. The limit is lowered for the
// tests, so that the choice is made on documents of a few megabytes.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/audio/Editor.h"
#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/audio/codecs/Riff.h"
#include "platform/audio/codecs/SndfileEncoder.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

using namespace audio;

namespace {

enum class Written { Riff, Rf64, Refused };

struct LongSave {
  const char* name;
  std::function<void(OutputFormat&)> set;  // nullptr: the plain Save (the editor chooses)
  int64_t limit;
  Written expect;
};

std::string Head(const std::string& path) { return enginetest::ReadBytes(path).substr(0, 4); }

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// 8 kHz mono, 1,000,000 frames: 2 MB as 16-bit PCM, 1 MB as 8-bit or A-law, about 0.5 MB as
// ADPCM, 0.2 MB as GSM.
TEST(WavBeyondTheRiffLimit, EveryWavPageWritesRf64OrRefusesBeforeWriting) {
  const LongSave cases[] = {
      {"plain Save", nullptr, 1500000, Written::Rf64},
      {"plain Save that fits", nullptr, 3000000, Written::Riff},
      {"PCM 16", [](OutputFormat& f) { f.SetPcm(0, 0, 16); }, 1500000, Written::Rf64},
      {"PCM 8 that fits", [](OutputFormat& f) { f.SetPcm(8000, 1, 8); }, 1500000, Written::Riff},
      // The choice counts the frames at the file's rate, not the document's.
      {"PCM 16 at twice the rate", [](OutputFormat& f) { f.SetPcm(16000, 1, 16); }, 3000000, Written::Rf64},
      {"PCM 16 at half the rate that fits", [](OutputFormat& f) { f.SetPcm(4000, 1, 16); }, 1500000, Written::Riff},
      {"PCM 24", [](OutputFormat& f) { f.SetPcm(8000, 1, 24); }, 1500000, Written::Rf64},
      {"PCM 3 bits", [](OutputFormat& f) { f.SetPcm(8000, 1, 3); }, 500000, Written::Rf64},
      {"DSP float", [](OutputFormat& f) { f.SetDsp(); }, 1500000, Written::Rf64},
      {"A-law", [](OutputFormat& f) { f.SetALaw(8000, 1); }, 500000, Written::Rf64},
      {"mu-law", [](OutputFormat& f) { f.SetRaw(kRawULaw, 8000, 1, 16); }, 500000, Written::Rf64},
      {"IMA ADPCM", [](OutputFormat& f) { f.SetAdpcm(8000, 1); }, 300000, Written::Refused},
      {"IMA ADPCM that fits", [](OutputFormat& f) { f.SetAdpcm(8000, 1); }, 1000000, Written::Riff},
      {"MS ADPCM", [](OutputFormat& f) { f.SetRaw(kRawMsAdpcm, 8000, 1, 16); }, 300000, Written::Refused},
      {"GSM 6.10", [](OutputFormat& f) { f.SetGsm(8000); }, 200000, Written::Refused},
  };
  const int64_t frames = 1000000;
  const std::string dir = sonvia::test::MakeTempDir("longwav");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/work.tmp"), kOk);
  std::vector<float> mono(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) mono[static_cast<size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i % 6283));
  enginetest::Load(e, {mono}, 8000);
  ASSERT_EQ(e.TotalSamples(), frames);
  const std::string out = sonvia::test::MakeTempDir("longwav-out");
  for (const LongSave& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = out + "/take.wav";
    enginetest::WriteBytes(target, "the previous take");
    SaveFormat format{c.set ? kTypeWav : kTypeChoose};
    if (c.set) {
      format.chosen = e.DocumentFormat();
      c.set(*format.chosen);
    }
    Status st;
    {
      ScopedRiffLimit limit(c.limit);
      st = e.SaveFile(target, format, false);
    }
    if (c.expect == Written::Refused) {
      EXPECT_EQ(st, kFileTooLarge);
      EXPECT_EQ(enginetest::ReadBytes(target), "the previous take");
      EXPECT_EQ(Names(out), std::vector<std::string>{"take.wav"});
      continue;
    }
    ASSERT_EQ(st, kOk);
    EXPECT_EQ(Head(target), c.expect == Written::Rf64 ? "RF64" : "RIFF");
    SF_INFO info{};
    SNDFILE* sf = sf_open(target.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    sf_close(sf);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.expect == Written::Rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
    // ADPCM pads the last block; every other coding keeps the exact length.
    const int64_t written = frames * info.samplerate / 8000;
    if (c.expect == Written::Rf64) EXPECT_EQ(info.frames, written);
    else EXPECT_GE(info.frames, written);
    Editor back;
    ASSERT_EQ(back.SetTempDir(dir + "/back.tmp"), kOk);
    ASSERT_EQ(back.OpenFile(target), kOk);
    EXPECT_EQ(back.TotalSamples(), written);
  }
}

// An encoder told a short length but fed more stops at the limit: the header never wraps.
TEST(WavBeyondTheRiffLimit, AnEncoderFedMoreThanItWasToldStopsAtTheLimit) {
  const std::string dir = sonvia::test::MakeTempDir("longwav-more");
  const std::string path = dir + "/more.wav";
  OutputFormat f;
  f.SetPcm(8000, 1, 16);
  ScopedRiffLimit limit(200000);
  auto enc = CreateEncoder(f, kTypeWav, path);
  ASSERT_NE(enc, nullptr);
  EncodeInput input;
  input.sampleRate = 8000;
  input.channels = 1;
  input.frames = 1000;
  ASSERT_EQ(enc->Open(path, input), kOk);
  const std::vector<float> chunk(10000, 0.25f);
  Status st = kOk;
  for (int i = 0; i < 20 && st == kOk; ++i) st = enc->Write(chunk.data(), 10000);
  EXPECT_EQ(st, kFileTooLarge);
  EXPECT_FALSE(enc->Error().empty());
  EXPECT_NE(enc->Finish(), kOk);
}

// Markers a WAV file cannot hold are left out and counted, never written at a wrong place: an
// RF64 file gets no cue points at all, a plain one at most the table's room, each within 32 bits.
TEST(WavBeyondTheRiffLimit, MarkersTheFileCannotHoldAreLeftOutAndCounted) {
  constexpr int64_t k32 = int64_t{1} << 32;
  struct Case {
    const char* name;
    int rate;  // of the file; the document is at 8000
    bool rf64;
    std::vector<int64_t> positions;
    std::vector<uint32_t> written;
    int64_t leftOut;
  };
  std::vector<int64_t> many;
  std::vector<uint32_t> thousand;
  for (int i = 0; i < 1003; ++i) many.push_back(3 * i);
  for (int i = 0; i < 1000; ++i) thousand.push_back(static_cast<uint32_t>(3 * i));
  const Case cases[] = {
      {"RF64", 8000, true, {500, 1500}, {}, 2},
      {"past 32 bits", 8000, false, {500, k32 - 1, k32 + 500}, {500, static_cast<uint32_t>(k32 - 1)}, 1},
      {"past 32 bits at the file's rate", 16000, false, {250, k32 / 2 + 10}, {500}, 1},
      {"more than the table holds", 8000, false, many, thousand, 3},
      {"all held", 8000, false, {0, 3999}, {0, 3999}, 0},
  };
  const std::string dir = sonvia::test::MakeTempDir("longwav-cues");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/cues.wav";
    OutputFormat f;
    f.SetPcm(c.rate, 1, 16);
    std::unique_ptr<ScopedRiffLimit> limit;
    if (c.rf64) limit = std::make_unique<ScopedRiffLimit>(1000);  // as a document past 4 GB is written
    auto enc = CreateEncoder(f, kTypeWav, path);
    ASSERT_NE(enc, nullptr);
    EncodeInput input;
    input.sampleRate = 8000;
    input.channels = 1;
    input.frames = 4000;
    for (const int64_t at : c.positions) input.markers.push_back(Marker{at, 0, "m"});
    ASSERT_EQ(enc->Open(path, input), kOk);
    const std::vector<float> chunk(4000, 0.25f);
    ASSERT_EQ(enc->Write(chunk.data(), 4000), kOk);
    ASSERT_EQ(enc->Finish(), kOk);
    EXPECT_EQ(enc->MarkersLeftOut(), c.leftOut);
    EXPECT_EQ(Head(path), c.rf64 ? "RF64" : "RIFF");
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    // A count, then the points: room for more than SF_CUES's 100.
    std::vector<unsigned char> table(sizeof(uint32_t) + sizeof(SF_CUE_POINT) * 2000, 0);
    std::vector<uint32_t> positions;
    if (sf_command(sf, SFC_GET_CUE, table.data(), static_cast<int>(table.size())) == SF_TRUE) {
      uint32_t count = 0;
      std::memcpy(&count, table.data(), sizeof count);
      for (uint32_t i = 0; i < std::min<uint32_t>(count, 2000); ++i) {
        SF_CUE_POINT p;
        std::memcpy(&p, table.data() + sizeof(uint32_t) + sizeof p * i, sizeof p);
        positions.push_back(p.position);
      }
    }
    sf_close(sf);
    EXPECT_EQ(positions, c.written);
  }
}

// The size the choice is made on is never below what libsndfile writes.
TEST(WavBeyondTheRiffLimit, ExpectedSizesBoundTheWrittenFiles) {
  struct Case {
    const char* name;
    int format, rate, channels;
  };
  const Case cases[] = {
      {"PCM 8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
      {"PCM 16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
      {"PCM 24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
      {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1},
      {"A-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 2},
      {"IMA 8 kHz mono", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1},
      {"IMA 44.1 kHz stereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2},
      {"MS ADPCM 8 kHz mono", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1},
      {"MS ADPCM 96 kHz stereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 96000, 2},
      {"GSM", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1},
  };
  const std::string dir = sonvia::test::MakeTempDir("longwav-size");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int64_t frames : {int64_t{1}, int64_t{12345}, int64_t{300001}}) {
      const std::string path = dir + "/size.wav";
      const auto data = enginetest::Signal(frames, c.channels, c.rate);
      ASSERT_TRUE(enginetest::WriteSndfile(path, c.format, c.rate, c.channels, data));
      struct stat st {};
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      const int64_t expected = ExpectedWavBytes(c.format, c.channels, frames, 128);
      EXPECT_LE(st.st_size, expected) << frames << " frames";
      EXPECT_LE(expected, st.st_size + st.st_size / 20 + 4096 * c.channels + 128) << frames << " frames";
    }
  }
}

TEST(WavBeyondTheRiffLimit, DataSizesThatWrappedRunToTheEndOfTheFile) {
  constexpr uint64_t k4G = uint64_t{1} << 32;
  struct Case {
    uint32_t declared;
    uint64_t offset, fileBytes, expect;
  };
  const Case cases[] = {
      {1000, 44, 1044, 1000},                   // exact
      {1000, 44, 1045, 1000},                   // a pad byte or a trailing chunk
      {1000, 44, 1044 + k4G, 1000 + k4G},       // wrapped once
      {1000, 44, 1044 + 3 * k4G, 1000 + 3 * k4G},
      {1000, 44, 1044 + k4G + 8, 1000},         // longer, but not by whole multiples of 4 GiB
      {0, 44, 44 + k4G, k4G},                   // exactly 4 GiB of data
      {1000, 44, 500, 1000},                    // cut short: the caller reads what there is
      {1000, 44, 40, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(riff::DataBytes(c.declared, c.offset, c.fileBytes), c.expect)
        << c.declared << " at " << c.offset << " in " << c.fileBytes;
}

// What a writer without RF64 leaves past 4 GiB: the data chunk last, its size wrapped. Made
// sparse, so it takes no room on the disk.
TEST(WavBeyondTheRiffLimit, AWavWhoseDataSizeWrappedOpensWhole) {
  const std::string dir = sonvia::test::MakeTempDir("longwav-wrapped");
  const std::string path = dir + "/wrapped.wav";
  const int64_t frames = (int64_t{1} << 29) + 1000;  // float stereo: 4 GiB and 8000 bytes
  const uint64_t data = static_cast<uint64_t>(frames) * 8;
  {
    const std::vector<float> head = enginetest::Signal(1000, 2, 8000);
    ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 2, head));
  }
  const auto chunks = riff::ListChunks(path);
  const auto it = std::find_if(chunks.begin(), chunks.end(), [](const riff::Chunk& c) { return c.id == "data"; });
  ASSERT_NE(it, chunks.end());
  ASSERT_EQ(it->size, 8000u);
  ASSERT_EQ(it->offset + it->size, std::filesystem::file_size(path)) << "the data chunk is not last";
  // Grow the data by 4 GiB of silence at its end; the sizes in the header stay as they were,
  // which is what a wrapped 32-bit size reads as.
  if (truncate(path.c_str(), static_cast<off_t>(it->offset + data)) != 0) GTEST_SKIP() << "no room for a sparse 4 GiB file here";
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/work.tmp"), kOk);
  ASSERT_EQ(e.OpenFile(path), kOk);
  EXPECT_EQ(e.TotalSamples(), frames);
  // The samples the header described are where they were.
  std::vector<float> l(1000), r(1000);
  float* dst[2] = {l.data(), r.data()};
  e.Read(0, 1000, dst);
  const auto sig = enginetest::Signal(1000, 2, 8000);
  EXPECT_FLOAT_EQ(l[999], sig[2 * 999]);
  EXPECT_FLOAT_EQ(r[999], sig[2 * 999 + 1]);
}

}  // namespace
