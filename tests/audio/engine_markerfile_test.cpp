// Markers kept in files: what a save writes as cue points comes back as markers on open.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A chunk of `body`, its size field saying `declared` bytes (the body's own size unless given).
std::string RiffChunk(const char* id, const std::string& body, int64_t declared = -1) {
  std::string s(id, 4);
  Put32(s, static_cast<uint32_t>(declared < 0 ? static_cast<int64_t>(body.size()) : declared));
  s += body;
  if (declared < 0 && (body.size() & 1u)) s.push_back('\0');
  return s;
}

// The body of a "cue " chunk whose count says `count` and that holds points (id, sample offset).
std::string CueBody(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& points) {
  std::string s;
  Put32(s, count);
  for (const auto& [id, at] : points) {
    Put32(s, id);
    Put32(s, at);  // play-order position
    s += "data";
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, at);  // sample offset
  }
  return s;
}

// A LIST chunk of type "adtl" naming cue points by id.
std::string LabelList(const std::vector<std::pair<uint32_t, std::string>>& labels) {
  std::string body = "adtl";
  for (const auto& [id, name] : labels) {
    std::string labl;
    Put32(labl, id);
    labl += name + '\0';
    body += RiffChunk("labl", labl);
  }
  return RiffChunk("LIST", body);
}

// An 8 kHz mono 16-bit WAV of `frames` frames, `after` following its data.
std::string WavBytes(int64_t frames, const std::string& after) {
  std::string fmt;
  Put32(fmt, 0x00010001);  // PCM, one channel
  Put32(fmt, 8000);
  Put32(fmt, 16000);
  Put32(fmt, 0x00100002);  // 2 bytes a frame, 16 bits
  std::string data;
  for (const float v : Signal(frames, 1, 8000)) {
    const auto x = static_cast<int16_t>(v * 32767);
    data.push_back(static_cast<char>(x & 0xFF));
    data.push_back(static_cast<char>((x >> 8) & 0xFF));
  }
  std::string body = "WAVE" + RiffChunk("fmt ", fmt) + RiffChunk("data", data) + after;
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(body.size()));
  return s + body;
}

void PutBe(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

struct AiffMark {
  uint16_t id;
  uint32_t at;
  std::string name;
};

// An 8 kHz mono 16-bit AIFF of `frames` frames whose MARK chunk, ahead of the sound data,
// holds `marks`: each an id, a position and a name of a count byte and as many characters,
// padded with a zero byte where the two come to an odd size.
std::string AiffBytes(int64_t frames, const std::vector<AiffMark>& marks) {
  std::string comm;
  PutBe(comm, 1, 2);  // channels
  PutBe(comm, static_cast<uint32_t>(frames), 4);
  PutBe(comm, 16, 2);
  comm += std::string("\x40\x0b\xfa\0\0\0\0\0\0\0", 10);  // 8000 as an 80-bit float
  std::string mark;
  PutBe(mark, static_cast<uint32_t>(marks.size()), 2);
  for (const AiffMark& m : marks) {
    PutBe(mark, m.id, 2);
    PutBe(mark, m.at, 4);
    mark.push_back(static_cast<char>(m.name.size()));
    mark += m.name;
    if (m.name.size() % 2 == 0) mark.push_back('\0');
  }
  std::string ssnd(8, '\0');  // offset, block size
  for (const float v : Signal(frames, 1, 8000)) PutBe(ssnd, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)), 2);
  auto chunk = [](const char* id, const std::string& body) {
    std::string c(id, 4);
    PutBe(c, static_cast<uint32_t>(body.size()), 4);
    return c + body;
  };
  const std::string body = "AIFF" + chunk("COMM", comm) + chunk("MARK", mark) + chunk("SSND", ssnd);
  std::string s = "FORM";
  PutBe(s, static_cast<uint32_t>(body.size()), 4);
  return s + body;
}

std::string Describe(const std::vector<Marker>& markers) {
  std::string s;
  for (const Marker& m : markers)
    s += "[" + std::to_string(m.position) + "+" + std::to_string(m.length) + " " + m.name + "] ";
  return s;
}

// Where two lists of markers first differ ("" when they are the same), in a few words however
// long they are.
std::string FirstDifference(const std::vector<Marker>& got, const std::vector<Marker>& want) {
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (Describe({got[i]}) != Describe({want[i]}))
      return "marker " + std::to_string(i + 1) + ": " + Describe({got[i]}) + "against " + Describe({want[i]});
  if (got.size() != want.size()) return std::to_string(got.size()) + " markers against " + std::to_string(want.size());
  return "";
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
  // More than the 2500 libsndfile reads.
  std::vector<Cue> most;
  std::vector<Marker> mostWant;
  for (uint32_t i = 0; i < 3000; ++i) {
    most.push_back({i + 1, i == 0 ? "First" : ""});
    mostWant.push_back({i + 1, 0, i == 0 ? "First" : "Marker " + std::to_string(i + 1)});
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
      {"more AIFF markers than libsndfile reads", "h.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 4000, most, 0, mostWant},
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
    EXPECT_EQ(FirstDifference(e.Markers(), c.want), "");
    EXPECT_FALSE(e.CanUndo());
  }
}

// Cue chunks other programs (or an attacker) write: more points than libsndfile reads, a
// count larger than the points the chunk holds, a chunk or a file that ends inside a point,
// labels that run past their list; the same for the markers of an AIFF file. Every whole point the chunk holds is a marker, at its own
// position; nothing is made of a part of one. The files join the open fuzzer's seeds.
TEST_F(MarkerFileTest, CueChunksOfAnyShapeGiveTheWholePointsTheyHold) {
  constexpr int64_t kFrames = 4000;
  struct Case {
    const char* name;
    std::string after;  // the chunks after the data
    size_t cut;         // bytes cut off the end of the file
    std::vector<Marker> want;
  };
  std::vector<std::pair<uint32_t, uint32_t>> many;
  std::vector<Marker> manyWant;
  for (uint32_t i = 0; i < 3000; ++i) {
    many.push_back({i + 1, 3000 - i});
    manyWant.push_back({i + 1, 0, i + 1 == 3000 ? "Last" : "Marker " + std::to_string(i + 1)});
  }
  std::string badLabels = "adtl";
  badLabels += RiffChunk("labl", std::string("\x02\0\0\0", 4));       // an empty name
  badLabels += RiffChunk("labl", std::string("\x01\0\0", 3));          // shorter than its id
  badLabels += RiffChunk("labl", std::string("\x03\0\0\0Cut", 7), 500);  // runs past the list
  const std::string points = CueBody(3, {{1, 700}, {2, 100}, {3, 2500}});
  const Case cases[] = {
      {"more points than libsndfile reads", RiffChunk("cue ", CueBody(3000, many)) + LabelList({{1, "Last"}}), 0, manyWant},
      {"a count larger than the points held", RiffChunk("cue ", CueBody(10, {{7, 300}, {8, 100}, {9, 200}})) + LabelList({{8, "Eight"}}), 0, {{100, 0, "Eight"}, {200, 0, "Marker 2"}, {300, 0, "Marker 3"}}},
      {"a count far past the file, the chunk last", RiffChunk("cue ", CueBody(0xFFFFFFFFu, {{1, 900}, {2, 40}})), 0,
       {{40, 0, "Marker 1"}, {900, 0, "Marker 2"}}},
      {"a file that ends inside the third point", RiffChunk("cue ", points), 14, {{100, 0, "Marker 1"}, {700, 0, "Marker 2"}}},
      {"a chunk whose size ends inside the third point", RiffChunk("cue ", points, 4 + 2 * 24 + 10), 0,
       {{100, 0, "Marker 1"}, {700, 0, "Marker 2"}}},
      {"labels that run short or past their list", RiffChunk("cue ", points) + RiffChunk("LIST", badLabels), 0,
       {{100, 0, "Marker 1"}, {700, 0, "Marker 2"}, {2500, 0, "Cut"}}},
  };
  const std::string seeds = std::string(SONVIA_BINARY_DIR) + "/fuzz-seeds";
  std::filesystem::create_directories(seeds);
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = WavBytes(kFrames, c.after);
    bytes.resize(bytes.size() - c.cut);
    const std::string path = dir + "/cues.wav";
    enginetest::WriteBytes(path, bytes);
    ASSERT_EQ(e.OpenFile(path), kOk);
    EXPECT_EQ(e.TotalSamples(), kFrames);
    EXPECT_EQ(FirstDifference(e.Markers(), c.want), "");
    // A seed for the open fuzzer: the first byte picks the ending ".wav".
    enginetest::WriteBytes(seeds + "/wavcues" + std::to_string(++seed), std::string(1, '\0') + bytes);
  }
  // An AIFF MARK chunk whose count says more markers than it holds, and one whose last
  // marker's name runs past it.
  for (const bool nameRunsOver : {false, true}) {
    SCOPED_TRACE(nameRunsOver ? "AIFF, a name past the chunk" : "AIFF, a count past the chunk");
    const std::string path = dir + "/marks.aiff";
    ASSERT_TRUE(WriteWithCues(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kFrames, {{700, "A"}, {100, "B"}, {2500, "C"}}));
    std::string bytes = enginetest::ReadBytes(path);
    const size_t mark = bytes.find("MARK");
    ASSERT_NE(mark, std::string::npos);
    bytes[mark + 9] = 9;  // the count's low byte
    // Each marker: an id, a position and a name of one character padded to two bytes.
    if (nameRunsOver) bytes[mark + 8 + 2 + 2 * 8 + 6] = static_cast<char>(200);
    enginetest::WriteBytes(path, bytes);
    ASSERT_EQ(e.OpenFile(path), kOk);
    std::vector<Marker> want = {{100, 0, "B"}, {700, 0, "A"}};
    if (!nameRunsOver) want.push_back({2500, 0, "C"});
    EXPECT_EQ(Describe(e.Markers()), Describe(want));
    enginetest::WriteBytes(seeds + "/aiffmarks" + std::to_string(nameRunsOver ? 2 : 1), std::string(1, '\0') + bytes);
  }
}

// An AIFF whose MARK chunk another program wrote: names of even and odd lengths (an empty one
// too), so that each marker after one of them starts where the name's padding puts it.
TEST_F(MarkerFileTest, AiffMarkerNamesOfAnyLengthAsOtherProgramsWriteThem) {
  constexpr int64_t kFrames = 4000;
  const std::vector<AiffMark> marks = {{1, 3000, "Odd"},  {2, 10, "A"},         {3, 2000, "Bb"},
                                       {4, 500, ""},      {5, 3999, "Four"},    {6, 1234, "Seven c"},
                                       {7, 4000, "At the end of it"}, {8, 4001, "Past"}};
  const std::string path = dir + "/other.aif";
  enginetest::WriteBytes(path, AiffBytes(kFrames, marks));
  ASSERT_EQ(e.OpenFile(path), kOk);
  EXPECT_EQ(e.TotalSamples(), kFrames);
  EXPECT_EQ(FirstDifference(e.Markers(), {{10, 0, "A"},
                                          {500, 0, "Marker 2"},
                                          {1234, 0, "Seven c"},
                                          {2000, 0, "Bb"},
                                          {3000, 0, "Odd"},
                                          {3999, 0, "Four"},
                                          {4000, 0, "At the end of it"}}),
            "");
}

}  // namespace
