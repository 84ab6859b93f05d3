// Markers kept in files: what a save writes as cue points comes back as markers on open.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/Riff.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Signal;

namespace {

struct Cue {
  uint32_t at;
  std::string name;
};

// A file of `frames` frames of 8 kHz mono audio whose header libsndfile gives `cues`.
bool WriteWithCues(const std::string& path, int format, int64_t frames, const std::vector<Cue>& cues) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  // A count, then the points: as many as given, beyond the 100 of SF_CUES.
  std::vector<unsigned char> table(sizeof(uint32_t) + sizeof(SF_CUE_POINT) * cues.size(), 0);
  const auto count = static_cast<uint32_t>(cues.size());
  std::memcpy(table.data(), &count, sizeof count);
  for (uint32_t i = 0; i < count; ++i) {
    SF_CUE_POINT p{};
    p.indx = static_cast<int32_t>(i + 1);
    p.position = cues[i].at;
    p.sample_offset = cues[i].at;
    p.fcc_chunk = 0x61746164;  // "data"
    std::snprintf(p.name, sizeof p.name, "%s", cues[i].name.c_str());
    std::memcpy(table.data() + sizeof count + sizeof p * i, &p, sizeof p);
  }
  if (count > 0 && sf_command(sf, SFC_SET_CUE, table.data(), static_cast<int>(table.size())) != SF_TRUE) {
    sf_close(sf);
    return false;
  }
  const auto samples = Signal(frames, 1, 8000);
  const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
  sf_close(sf);
  return ok;
}

std::string Describe(const std::vector<Marker>& markers) {
  std::string s;
  for (const Marker& m : markers)
    s += "[" + std::to_string(m.position) + "+" + std::to_string(m.length) + " " + m.name + "] ";
  return s;
}

class MarkerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sonvia::test::MakeTempDir("markerfile");
    ASSERT_EQ(e.SetTempDir(dir + "/work.tmp"), kOk);
  }
  std::string dir;
  Editor e;
};

// Markers added out of position order, with names that differ from the defaults their places
// would give, survive a save and an open, in a new editor and in the one that saved.
TEST_F(MarkerFileTest, SavedMarkersComeBackOnOpen) {
  OutputFormat wma;
  wma.SetWma(1);
  struct Case {
    const char* name;
    int format;  // of the opened file, which a WAV save writes again
    int rate, channels;
    int64_t frames;
    const char* out;
    SaveFormat save;
    bool exactLength;  // a marker at the very end can come back
  };
  const Case cases[] = {
      {"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 12000, "out.wav", SaveFormat{kTypeWav}, true},
      {"24-bit 8 kHz mono WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, 12000, "out.wav", SaveFormat{kTypeWav}, true},
      {"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2, 12000, "out.wav", SaveFormat{kTypeWav}, true},
      // An odd number of bytes of audio: the labels follow the data's pad byte.
      {"8-bit mono WAV of odd length", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, 11999, "out.wav", SaveFormat{kTypeWav}, true},
      {"Windows Media", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 12000, "out.wma", SaveFormat{kTypeWma, wma}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir + "/src.wav", out = dir + "/" + c.out;
    ASSERT_TRUE(enginetest::WriteSndfile(src, c.format, c.rate, c.channels, Signal(c.frames, c.channels, c.rate)));
    ASSERT_EQ(e.OpenFile(src), kOk);
    ASSERT_EQ(e.AddMarker(9000, 0, "Marker 1"), kOk);
    ASSERT_EQ(e.AddMarker(300, 0, "Marker 2"), kOk);
    if (c.exactLength) {
      ASSERT_EQ(e.AddMarker(c.frames, 0, "Ende \xc3\xbc"), kOk);
    }
    ASSERT_EQ(e.AddMarker(4500, 0, "Marker 2"), kOk);  // names need not be unique
    const std::vector<Marker> saved = e.Markers();
    ASSERT_EQ(e.SaveFile(out, c.save, false), kOk);
    ASSERT_EQ(e.MarkersLeftOut(), 0);

    Editor back;
    ASSERT_EQ(back.SetTempDir(dir + "/back.tmp"), kOk);
    ASSERT_EQ(back.OpenFile(out), kOk);
    EXPECT_EQ(Describe(back.Markers()), Describe(saved));
    // What was opened is no change: nothing to undo, and the markers stay.
    EXPECT_FALSE(back.CanUndo());
    EXPECT_NE(back.Undo(), kOk);
    EXPECT_EQ(back.Markers().size(), saved.size());
    EXPECT_FALSE(back.HasLeftoverDocument());

    // Again in the editor that saved, with the file now read in place where it can be.
    ASSERT_EQ(e.OpenFile(out), kOk);
    EXPECT_EQ(Describe(e.Markers()), Describe(saved));
    EXPECT_FALSE(e.CanUndo());
    ASSERT_EQ(e.CloseFile(), kOk);
  }
}

// The cue points a file holds, however it was written, become point markers in position
// order; a cue without a label takes the name the marker list would give it there, and a
// cue past the end of the audio (a header that promises more than the file holds) is left out.
TEST_F(MarkerFileTest, CuePointsOfAFileBecomeMarkers) {
  struct Case {
    const char* name;
    const char* file;
    int format;
    int64_t frames;
    std::vector<Cue> cues;
    int64_t keep;  // 16-bit frames the data is cut to afterwards, its header left as it was; 0: not cut
    std::vector<Marker> want;
  };
  std::vector<Cue> many;
  std::vector<Marker> manyWant;
  for (uint32_t i = 0; i < 150; ++i) {
    many.push_back({20 * (150 - i), ""});
    manyWant.push_back({20 * (i + 1), 0, "Marker " + std::to_string(i + 1)});
  }
  const Case cases[] = {
      {"24-bit AIFF with names", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 4000,
       {{3000, "Third"}, {10, "First"}, {2000, "Second"}}, 0,
       {{10, 0, "First"}, {2000, 0, "Second"}, {3000, 0, "Third"}}},
      {"WAV of another program, cues unnamed", "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000,
       {{2500, ""}, {500, ""}}, 0,
       {{500, 0, "Marker 1"}, {2500, 0, "Marker 2"}}},
      {"cue past the end", "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000,
       {{4000, ""}, {4001, ""}, {4000000000u, ""}, {200, ""}}, 0,
       {{200, 0, "Marker 1"}, {4000, 0, "Marker 2"}}},
      {"data cut short after the cues were written", "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000,
       {{100, ""}, {3500, ""}}, 2000,
       {{100, 0, "Marker 1"}}},
      {"more cue points than SF_CUES holds", "g.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, many, 0, manyWant},
      {"no cues", "e.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000, {}, 0, {}},
      {"AIFF without cues", "f.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 4000, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(WriteWithCues(path, c.format, c.frames, c.cues));
    if (c.keep > 0) {
      uint64_t data = 0;
      for (const riff::Chunk& chunk : riff::ListChunks(path))
        if (chunk.id == "data") data = chunk.offset;
      ASSERT_GT(data, 0u);
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(data + 2 * c.keep)), 0);
    }
    ASSERT_EQ(e.OpenFile(path), kOk);
    EXPECT_EQ(e.TotalSamples(), c.keep > 0 ? c.keep : c.frames);
    EXPECT_EQ(Describe(e.Markers()), Describe(c.want));
    EXPECT_FALSE(e.CanUndo());
  }
}

}  // namespace
