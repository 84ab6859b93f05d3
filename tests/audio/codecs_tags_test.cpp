// Tags written by the encoders and by TagLib in place, read back; the audio stays as it was.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/audio/codecs/OutputFormat.h"
#include "platform/audio/codecs/TagIO.h"
#include "platform/audio/codecs/WMAFile2.h"
#include "tests/audio/codecs_util.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using namespace audiocheck;
using namespace codecs_test;

namespace {

// Runs `body` on a thread of its own that the permissions of files bind, as they bind an
// ordinary user: for root, without the capability to override them (capabilities belong to
// a thread, so the rest of the process keeps it). False when it cannot be dropped.
bool AsOrdinaryUser(const std::function<void()>& body) {
  // Written on the thread and read only after join, so it needs no lock. It becomes true before
  // body runs: a true result means body ran under the reduced rights, not that its checks passed.
  bool dropped = false;
  std::thread t([&] {
    // The 0 is the pid and stands for the calling thread. Version 3 splits the capability sets
    // into two 32-bit halves, which is why data is an array.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    __user_cap_data_struct& d = data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)];
    // Assigns from the right: permitted loses the bit first, then effective is cut down to what
    // permitted still holds. capset refuses an effective set that goes beyond the permitted one,
    // so clearing permitted alone would fail.
    d.effective &= d.permitted &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    if (syscall(SYS_capset, &header, data) != 0) return;
    dropped = true;
    body();
  });
  t.join();
  return dropped;
}

// Each text ends in a word for its own field, so a tag stored in the wrong place shows up in
// ExpectSame. The url takes only the byte length of base, which keeps it ASCII for any base: 5 for
// plain, 6 for edited.
Tags Full(const std::string& base) {
  Tags t;
  t.title = base + " title";
  t.artist = base + " artist";
  t.album = base + " album";
  t.copyright = base + " copyright";
  t.composer = base + " composer";
  t.comment = base + " comment";
  t.encodedBy = base + " encoder";
  t.url = "http://example.org/" + std::to_string(base.size());
  t.genre = 17;
  t.year = 1999;
  t.track = 7;
  return t;
}

void ExpectSame(const Tags& a, const Tags& b) {
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.artist, b.artist);
  EXPECT_EQ(a.album, b.album);
  EXPECT_EQ(a.copyright, b.copyright);
  EXPECT_EQ(a.composer, b.composer);
  EXPECT_EQ(a.comment, b.comment);
  EXPECT_EQ(a.encodedBy, b.encodedBy);
  EXPECT_EQ(a.url, b.url);
  EXPECT_EQ(a.genre, b.genre);
  EXPECT_EQ(a.year, b.year);
  EXPECT_EQ(a.track, b.track);
}

struct TagCase {
  const char* name;
  Tags tags;
};

std::vector<TagCase> TagCases() {
  Tags nonAscii = Full("Grüße ☃ 日本語");
  nonAscii.genre = 0;
  Tags longer = Full(std::string(3000, 'x'));
  longer.genre = 147;
  return {{"plain", Full("plain")}, {"non_ascii", nonAscii}, {"empty", Tags{}}, {"long", longer}};
}

// setup is a plain function pointer, so the lambdas given for it cannot capture anything. ending
// names both the file and the test, and so has to be unique.
struct Container {
  const char* ending;
  int type;
  void (*setup)(OutputFormat&);
};

const Container kContainers[] = {
    {"mp3", kTypeMp3, [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }},
    {"ogg", kTypeOgg, [](OutputFormat& f) { f.SetOgg(44100, 2, 128, 0, 0, 399); }},
    {"wma", kTypeWma, [](OutputFormat& f) { f.SetWma(1); }},
};

class TagRoundTrip : public ::testing::TestWithParam<Container> {};

// Each case writes tags three times: by the encoder, then in place over them, then empty. The long
// case thus shrinks its tags and the empty case gains them where the encoder was given none, with
// the audio decoded on both sides of the first edit.
TEST_P(TagRoundTrip, EncoderTagsAndLaterEditsReadBack) {
  const Container& c = GetParam();
  const std::string dir = sonvia::test::MakeTempDir("tags");
  const Audio in = MakeSignal(44100, 2, 0.5);
  for (const TagCase& tc : TagCases()) {
    SCOPED_TRACE(tc.name);
    OutputFormat f;
    c.setup(f);
    const std::string path = dir + "/" + tc.name + "." + c.ending;
    ASSERT_EQ(Encode(f, c.type, path, in, tc.tags), kOk);
    // One object serves all three reads, so the last comparison with Tags{} holds only if ReadTags
    // clears what an earlier read left in it.
    Tags got;
    ASSERT_EQ(ReadTags(path, &got), kOk);
    ExpectSame(got, tc.tags);

    // Editing in place changes the tags and nothing of the audio.
    Audio before, after;
    ASSERT_TRUE(DecodeFfmpeg(path, &before));
    const Tags edited = Full("edited");
    ASSERT_EQ(WriteTags(path, edited), kOk);
    ASSERT_EQ(ReadTags(path, &got), kOk);
    ExpectSame(got, edited);
    ASSERT_TRUE(DecodeFfmpeg(path, &after));
    EXPECT_EQ(before.samples, after.samples);
    // Emptying removes them.
    ASSERT_EQ(WriteTags(path, Tags{}), kOk);
    ASSERT_EQ(ReadTags(path, &got), kOk);
    ExpectSame(got, Tags{});
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, TagRoundTrip, ::testing::ValuesIn(kContainers),
                         [](const ::testing::TestParamInfo<Container>& info) { return std::string(info.param.ending); });

TEST(TagFiles, WavInfoAndUnreadableFiles) {
  const std::string dir = sonvia::test::MakeTempDir("tagwav");
  OutputFormat f;
  f.SetPcm(44100, 2, 16);
  Tags t;
  t.title = "A title";
  t.artist = "An artist";
  t.genre = 3;
  t.year = 2001;
  ASSERT_EQ(Encode(f, kTypeWav, dir + "/a.wav", MakeSignal(44100, 2, 0.2), t), kOk);
  Tags got;
  ASSERT_EQ(ReadTags(dir + "/a.wav", &got), kOk);
  EXPECT_EQ(got.title, "A title");
  EXPECT_EQ(got.artist, "An artist");
  EXPECT_EQ(got.genre, 3);
  EXPECT_EQ(got.year, 2001);

  EXPECT_NE(ReadTags(dir + "/missing.mp3", &got), kOk);
  FILE* fp = std::fopen((dir + "/junk.mp3").c_str(), "wb");
  std::fputs("not audio at all", fp);
  std::fclose(fp);
  EXPECT_NE(WriteTags(dir + "/junk.mp3", t), kOk);
  // fputs leaves out the closing null, so the text takes 16 bytes; the same size afterwards shows
  // that the refused write neither appended nor cut anything.
  EXPECT_EQ(FileSize(dir + "/junk.mp3"), 16);
  EXPECT_NE(WriteTags(dir + "/a.wav", t), kOk);  // not a format WriteTags writes
}

// SetUp encodes a new one-second file for each test, as GoogleTest builds a fresh fixture every
// time, so tests may rewrite it. If the encoding fails, the ASSERT in SetUp keeps the test body
// from running.
class WmaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = sonvia::test::MakeTempDir("wmafile");
    path_ = dir_ + "/song.wma";
    OutputFormat f;
    f.SetWma(1);
    Tags t;
    t.title = "First";
    t.artist = "Someone";
    ASSERT_EQ(Encode(f, kTypeWma, path_, MakeSignal(44100, 2, 1.0), t), kOk);
  }
  std::string dir_, path_;
};

TEST_F(WmaFileTest, ReadsTagsAndFacts) {
  WMAFile2 w;
  ASSERT_EQ(w.Open(path_), kOk);
  EXPECT_EQ(w.Title, "First");
  EXPECT_EQ(w.Artist, "Someone");
  EXPECT_EQ(w.Album, "");
  EXPECT_EQ(w.Frequency(), 44100);
  EXPECT_EQ(w.Channels(), 2);
  EXPECT_NEAR(w.Bitrate(), 128000, 8000);
  // Duration is in milliseconds. Its margin and the next one belong together: 150 ms at 44100 Hz
  // are 6615 samples, just inside the 7000 allowed below.
  EXPECT_NEAR(w.Duration(), 1000, 150);
  EXPECT_NEAR(w.Samples(), 44100, 7000);
  EXPECT_EQ(w.Size(), FileSize(path_));
  EXPECT_EQ(w.BitsPerSample(), 16);
  EXPECT_NE(w.FormatString().find("Windows Media Audio"), std::string::npos) << w.FormatString();
}

// The tag window's Apply: the twelve texts in its order, then Save; the file keeps its audio.
TEST_F(WmaFileTest, SaveWritesAllTwelveTagsInPlace) {
  Audio before;
  ASSERT_TRUE(DecodeFfmpeg(path_, &before));
  WMAFile2 w;
  ASSERT_EQ(w.Open(path_), kOk);
  w.Title = "Titel Ä";
  w.Artist = "Künstler";
  w.Album = std::string(3000, 'a');
  w.Genre = "Free text genre";
  w.Copyright = "(c) 2026";
  w.Comment = "日本語のコメント";
  w.Year = "1987";
  w.Track = "12";
  w.URL = "http://example.org/";
  w.Composer = "Composer";
  w.EncodedBy = "Sonvia";
  w.OriginalArtist = "Original";
  ASSERT_EQ(w.Save(path_), kOk);

  WMAFile2 r;
  ASSERT_EQ(r.Open(path_), kOk);
  EXPECT_EQ(r.Title, w.Title);
  EXPECT_EQ(r.Artist, w.Artist);
  EXPECT_EQ(r.Album, w.Album);
  EXPECT_EQ(r.Genre, w.Genre);
  EXPECT_EQ(r.Copyright, w.Copyright);
  EXPECT_EQ(r.Comment, w.Comment);
  EXPECT_EQ(r.Year, w.Year);
  EXPECT_EQ(r.Track, w.Track);
  EXPECT_EQ(r.URL, w.URL);
  EXPECT_EQ(r.Composer, w.Composer);
  EXPECT_EQ(r.EncodedBy, w.EncodedBy);
  EXPECT_EQ(r.OriginalArtist, w.OriginalArtist);
  Audio after;
  ASSERT_TRUE(DecodeFfmpeg(path_, &after));
  EXPECT_EQ(before.samples, after.samples);

  // The document's tags see the same file.
  Tags t;
  ASSERT_EQ(ReadTags(path_, &t), kOk);
  EXPECT_EQ(t.title, "Titel Ä");
  EXPECT_EQ(t.year, 1987);
  EXPECT_EQ(t.track, 12);
  EXPECT_EQ(t.genre, -1);  // free text that is not in the list

  // Emptied boxes remove the tags.
  r.Title = r.Album = r.Year = r.OriginalArtist = "";
  ASSERT_EQ(r.Save(path_), kOk);
  WMAFile2 e;
  ASSERT_EQ(e.Open(path_), kOk);
  EXPECT_EQ(e.Title, "");
  EXPECT_EQ(e.Album, "");
  EXPECT_EQ(e.Year, "");
  EXPECT_EQ(e.OriginalArtist, "");
  EXPECT_EQ(e.Artist, "Künstler");
}

// The ASF header's object count and the objects it really holds.
std::pair<uint32_t, uint32_t> AsfHeaderCounts(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<unsigned char> d(1 << 16);
  d.resize(std::fread(d.data(), 1, d.size(), f));
  std::fclose(f);
  // Reads a little-endian number from its highest byte down: the bytes 2C 01 give 1 first, then 1
  // * 256 + 44 = 300.
  auto le = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + static_cast<size_t>(i)];
    return v;
  };
  const uint64_t headerSize = le(16, 8);
  uint32_t objects = 0;
  // The ASF header object has a 16-byte GUID, an 8-byte size, a 4-byte object count and 2 reserved
  // bytes, so its objects start at 30. Each begins with a GUID and a size that counts the whole
  // object, hence the step by le(pos + 16, 8); a head of 24 bytes must still fit.
  for (uint64_t pos = 30; pos + 24 <= headerSize && pos + 24 <= d.size(); pos += le(pos + 16, 8)) ++objects;
  return {static_cast<uint32_t>(le(24, 4)), objects};
}

// Markers go into the file as ASF markers, and a tag save keeps them.
TEST(WmaMarkers, SurviveATagSave) {
  const std::string path = sonvia::test::MakeTempDir("wmamark") + "/m.wma";
  OutputFormat f;
  f.SetWma(1);
  // Positions are in frames: 11025 / 44100 = 0.25 s and 26460 / 44100 = 0.6 s, the times checked
  // below.
  const std::vector<Marker> markers = {{11025, 0, "One"}, {26460, 0, "Zwei ü"}};
  ASSERT_EQ(Encode(f, kTypeWma, path, MakeSignal(44100, 2, 1.0), {}, nullptr, markers), kOk);
  auto check = [&]() {
    const auto chapters = ReadChapters(path);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_NEAR(chapters[0].first, 0.25, 0.01);
    EXPECT_EQ(chapters[0].second, "One");
    EXPECT_NEAR(chapters[1].first, 0.6, 0.01);
    EXPECT_EQ(chapters[1].second, "Zwei ü");
  };
  check();
  const auto counts = AsfHeaderCounts(path);
  // ASF keeps markers in a header object of their own, and the stored count must include it.
  EXPECT_EQ(counts.first, counts.second);
  Audio before, after;
  ASSERT_TRUE(DecodeFfmpeg(path, &before));
  WMAFile2 w;
  ASSERT_EQ(w.Open(path), kOk);
  w.Title = "With markers";
  ASSERT_EQ(w.Save(path), kOk);
  check();
  ASSERT_TRUE(DecodeFfmpeg(path, &after));
  EXPECT_EQ(before.samples, after.samples);
  ASSERT_EQ(w.Open(path), kOk);
  EXPECT_EQ(w.Title, "With markers");
}

TEST_F(WmaFileTest, FailuresLeaveFilesAlone) {
  WMAFile2 w;
  EXPECT_NE(w.Open(dir_ + "/missing.wma"), kOk);
  EXPECT_EQ(w.Title, "");
  EXPECT_EQ(w.Frequency(), 0);
  EXPECT_NE(w.Save(dir_ + "/missing.wma"), kOk);

  // Not a Windows Media file.
  const std::string mp3 = dir_ + "/x.mp3";
  OutputFormat f;
  f.SetMp3(44100, 128, 2);
  ASSERT_EQ(Encode(f, kTypeMp3, mp3, MakeSignal(44100, 2, 0.2)), kOk);
  EXPECT_NE(w.Open(mp3), kOk);
  const int64_t size = FileSize(mp3);
  w.Title = "x";
  EXPECT_NE(w.Save(mp3), kOk);
  EXPECT_EQ(FileSize(mp3), size);

  // A write-protected file is refused and unchanged.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  const int64_t before = FileSize(path_);
  ASSERT_EQ(w.Open(path_), kOk);
  w.Title = "changed";
  // Root ignores the mode bits through CAP_DAC_OVERRIDE, so Save runs without it. w can be used by
  // reference on the other thread because AsOrdinaryUser waits for it to end.
  EXPECT_TRUE(AsOrdinaryUser([&] { EXPECT_NE(w.Save(path_), kOk); })) << "the capability to write anything stays";
  EXPECT_EQ(FileSize(path_), before);
  // The size alone would miss a change in place, so the title is read back too.
  WMAFile2 r;
  ASSERT_EQ(r.Open(path_), kOk);
  EXPECT_EQ(r.Title, "First");
  ::chmod(path_.c_str(), 0644);
}

}  // namespace
