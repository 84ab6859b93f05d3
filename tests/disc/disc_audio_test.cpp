// Audio CDs: the track list, the sector arithmetic, and the image burner's .bin/.cue read back
// by libburn. (libburn refuses audio tracks on pseudo-drives, so a writer's audio burn shows
// only its refusal here.)
#include <libburn/libburn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/audio/Decoder.h"
#include "tests/disc/disc_fixture.h"

using namespace disctest;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kSector = 2352;

// The current folder for libburn's cue reader, which resolves FILE names against it.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

struct CueTrack {
  int sectors = 0;
  int pregap = 0;
};

// The tracks libburn reads from a cue sheet.
std::vector<CueTrack> ReadCue(const std::string& cuePath) {
  std::vector<CueTrack> out;
  InFolder here(fs::path(cuePath).parent_path().string());
  burn::burn_session* session = burn::burn_session_create();
  burn::burn_source* fifo = nullptr;
  unsigned char* text = nullptr;
  int packs = 0;
  const int r = burn::burn_session_by_cue_file(session, const_cast<char*>(cuePath.c_str()), 0, &fifo, &text, &packs, 0);
  if (r > 0) {
    int count = 0;
    burn::burn_track** tracks = burn::burn_session_get_tracks(session, &count);
    for (int i = 0; i < count; ++i) {
      CueTrack t;
      t.sectors = burn::burn_track_get_sectors(tracks[i]);
      t.pregap = burn::burn_track_get_mode(tracks[i]) == BURN_AUDIO ? 1 : 0;
      out.push_back(t);
    }
  }
  if (fifo) burn::burn_source_free(fifo);
  free(text);
  burn::burn_session_free(session);
  return out;
}

}  // namespace

TEST(DiscAudio, SectorsOfACompilation) {
  struct Case {
    const char* what;
    std::vector<int64_t> bytes;
    double pause;
    int64_t sectors;
  };
  const int64_t min74 = (333000 - 150) * kSector;
  const Case cases[] = {
      {"nothing", {}, 2, 0},
      {"one sector", {kSector}, 2, 151},
      {"one byte is a whole sector", {1}, 2, 151},
      {"one byte more is a sector more", {kSector + 1}, 2, 152},
      {"2 s pauses between three tracks", {kSector, kSector, kSector}, 2, 150 + 3 + 300},
      {"no pauses", {kSector, kSector}, 0, 152},
      {"1.5 s rounds to whole sectors", {kSector, kSector}, 1.5, 152 + 113},
      {"74 minutes in one track", {min74}, 2, 333000},
      {"80 minutes in one track", {(360000 - 150) * kSector}, 2, 360000},
      {"80 minutes in ten tracks with pauses", std::vector<int64_t>(10, (35985 - 135) * kSector), 2, 360000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(disc::DiscRecord::AudioSectors(c.bytes, c.pause), c.sectors);
  }
  // The image burner's disc holds 80 minutes: one sector more does not fit.
  EXPECT_LE(disc::DiscRecord::AudioSectors({(360000 - 150) * kSector}, 2), disc::kSectors80Min);
  EXPECT_GT(disc::DiscRecord::AudioSectors({(360000 - 150) * kSector + 1}, 2), disc::kSectors80Min);
}

TEST(DiscAudio, TrackListKeepsOrderTitlesAndDurations) {
  const std::string dir = sonvia::test::MakeTempDir("tracks");
  WriteWav(dir + "/one.wav", 44100, 2, 1.0);
  WriteWav(dir + "/two.wav", 8000, 1, 2.5);
  WriteMp3(dir + "/three.mp3", 22050, 1, 1.5);
  WriteBytes(dir + "/notes.txt", "not audio at all, just some words\n");
  disc::AudioTrackList list;
  EXPECT_EQ(list.AddTrack(dir + "/one.wav"), 0);
  EXPECT_EQ(list.AddTrack(dir + "/two.wav"), 0);
  EXPECT_EQ(list.AddTrack(dir + "/three.mp3"), 0);
  EXPECT_LT(list.AddTrack(dir + "/notes.txt"), 0);
  EXPECT_LT(list.AddTrack(dir + "/missing.wav"), 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(1)->Title(), "(one.wav)");
  EXPECT_NEAR(list.Item(1)->Duration(), 1.0, 1e-9);
  EXPECT_NEAR(list.Item(2)->Duration(), 2.5, 1e-9);
  EXPECT_NEAR(list.Item(3)->Duration(), 1.5, 0.1);
  EXPECT_EQ(list.Item(0), nullptr);
  EXPECT_EQ(list.Item(4), nullptr);

  // MoveTrack counts from 0, the others from 1.
  struct Move {
    int from, to;
    std::vector<std::string> order;
  };
  const Move moves[] = {
      {0, 1, {"(two.wav)", "(one.wav)", "(three.mp3)"}},
      {2, 0, {"(three.mp3)", "(two.wav)", "(one.wav)"}},
      {1, 2, {"(three.mp3)", "(one.wav)", "(two.wav)"}},
  };
  for (const Move& m : moves) {
    ASSERT_EQ(list.MoveTrack(m.from, m.to), 0);
    std::vector<std::string> order;
    for (int n = 1; n <= list.Count(); ++n) order.push_back(list.Item(n)->Title());
    EXPECT_EQ(order, m.order);
  }
  EXPECT_LT(list.MoveTrack(2, 3), 0);
  list.Item(1)->SetTitle("Audio Track 1 (three.mp3)");
  EXPECT_EQ(list.RemoveTrack(2), 0);
  EXPECT_LT(list.RemoveTrack(3), 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1)->Title(), "Audio Track 1 (three.mp3)");
  EXPECT_EQ(list.Item(2)->Title(), "(two.wav)");
}

// A compilation of files unlike CD audio (8 kHz mono, 22.05 kHz MP3, 48 kHz float) becomes a
// .bin/.cue whose tracks and pauses libburn reads back; CD-format input passes bit for bit.
TEST(DiscAudio, ImageBurnerWritesBinAndCueThatLibburnReadsBack) {
  const std::string dir = sonvia::test::MakeTempDir("audioimg");
  WriteWav(dir + "/cd.wav", 44100, 2, 1.3);
  WriteWav(dir + "/phone.wav", 8000, 1, 2.0);
  WriteMp3(dir + "/low.mp3", 22050, 1, 1.0);
  WriteWav(dir + "/float.wav", 48000, 2, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  Recorder r;
  for (const char* f : {"cd.wav", "phone.wav", "low.mp3", "float.wav"}) ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/" + f), 0);
  const std::string out = sonvia::test::MakeTempDir("audioout");
  bool asked = false;
  r.rec.ImageFileRequest = [&](bool audio) {
    asked = true;
    EXPECT_TRUE(audio);
    return out + "/My \"CD\".cue";
  };
  r.rec.TrackPause = 1;
  ASSERT_EQ(r.rec.BurnAudioCD(), 0) << ::testing::PrintToString(r.Errors());
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(r.finished, 1);

  const std::string cue = out + "/My \"CD\".cue";
  const std::string bin = out + "/My _CD_.bin";
  ASSERT_TRUE(fs::exists(cue));
  ASSERT_TRUE(fs::exists(bin));
  // Only the two files: the decoded pieces are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);

  const std::vector<int64_t> expectedFrames = {static_cast<int64_t>(1.3 * 44100), 88200, 44100, 22050};
  const std::vector<CueTrack> tracks = ReadCue(cue);
  ASSERT_EQ(tracks.size(), 4u);
  int64_t total = 0;
  for (size_t i = 0; i < tracks.size(); ++i) {
    SCOPED_TRACE(i);
    const int64_t sectors = (expectedFrames[i] * 4 + kSector - 1) / kSector;
    // libburn counts a track's pause (INDEX 00) into the track itself.
    const int64_t pause = i > 0 ? 75 : 0;
    if (i == 2) {
      // The MP3 keeps the encoder's delay and padding (no LAME tag): a little longer.
      EXPECT_GE(tracks[i].sectors, sectors + pause);
      EXPECT_LE(tracks[i].sectors, sectors + pause + 12);
    } else {
      EXPECT_EQ(tracks[i].sectors, sectors + pause);
    }
    total += tracks[i].sectors;
  }
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(bin)), total * kSector);
  EXPECT_DOUBLE_EQ(r.rec.TotalTime(), static_cast<double>(total + 150) / 75);

  // 16-bit stereo at 44.1 kHz arrives unchanged at the start of the .bin.
  SF_INFO info{};
  SNDFILE* sf = sf_open((dir + "/cd.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr);
  std::vector<short> pcm(static_cast<size_t>(info.frames * 2));
  sf_readf_short(sf, pcm.data(), info.frames);
  sf_close(sf);
  const std::string binBytes = ReadBytes(bin);
  ASSERT_GE(binBytes.size(), pcm.size() * 2);
  EXPECT_EQ(0, std::memcmp(binBytes.data(), pcm.data(), pcm.size() * 2));
  // The rest of track 1's last sector and the pause before track 2 are silence, and track 2
  // starts with sound.
  const size_t pauseEnd = static_cast<size_t>(tracks[0].sectors + 75) * kSector;
  const auto firstSound = std::find_if(binBytes.begin() + static_cast<std::ptrdiff_t>(pcm.size() * 2), binBytes.end(),
                                       [](char c) { return c != 0; });
  EXPECT_GE(firstSound - binBytes.begin(), static_cast<std::ptrdiff_t>(pauseEnd));
  EXPECT_LT(firstSound - binBytes.begin(), static_cast<std::ptrdiff_t>(pauseEnd + kSector));
}

TEST(DiscAudio, WriterRefusalReachesTheWindowAsAnError) {
  const std::string dir = sonvia::test::MakeTempDir("audiodrive");
  WriteWav(dir + "/a.wav", 44100, 2, 0.5);
  Recorder r;
  ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/a.wav"), 0);
  r.rec.TempDir = dir;
  struct Case {
    int writeType;
    const char* reason;  // what libburn says
  };
  for (const Case c : {Case{0, "audio"}, Case{1, "write_type"}}) {
    const int type = c.writeType;
    SCOPED_TRACE(type);
    r.messages.clear();
    ASSERT_EQ(r.rec.SetDevice(r.rec.AddWriter("stdio:" + dir + "/disc" + std::to_string(type) + ".img", "File")), 0);
    r.rec.WriteType = type;
    ASSERT_EQ(r.rec.BurnAudioCD(), 0);
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_FALSE(r.rec.LastBurnSucceeded());
    // A pseudo-drive takes no audio tracks: libburn's reason comes through as an error.
    ASSERT_FALSE(r.Errors().empty());
    EXPECT_NE(r.Errors()[0].find(c.reason), std::string::npos) << r.Errors()[0];
  }
  // The decoded audio is removed afterwards.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".raw") << e.path();
}

TEST(DiscAudio, AbortDuringConversionLeavesNoImage) {
  const std::string dir = sonvia::test::MakeTempDir("audioabort");
  Recorder r;
  for (int i = 0; i < 6; ++i) {
    WriteWav(dir + "/t" + std::to_string(i) + ".wav", 48000, 2, 20.0);
    ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/t" + std::to_string(i) + ".wav"), 0);
  }
  const std::string out = sonvia::test::MakeTempDir("audioabortout");
  r.rec.ImageFile = out + "/cut.cue";
  ASSERT_EQ(r.rec.BurnAudioCD(), 0);
  r.rec.Poll();
  ASSERT_EQ(r.rec.AbortBurn(), 0);
  const auto stop = std::chrono::steady_clock::now();
  ASSERT_TRUE(r.WaitFinished(std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
  EXPECT_FALSE(r.rec.LastBurnSucceeded());
  EXPECT_TRUE(r.Errors().empty()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 0);
}

// An audio file that gives less sound than when it was added (cut short since, or damaged so
// that the decoder skips part of it) is not burnt as a short track without a word: the burn
// fails naming it, the image files the user had stay, and the track shows the length found,
// which a new burn then writes.
TEST(DiscAudio, ATrackGivingLessSoundThanWhenAddedFailsTheBurn) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const std::string&)> change;
  };
  const auto cutInHalf = [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 2); };
  const Case cases[] = {
      {"WAV cut short", "victim.wav", cutInHalf},
      {"MP3 cut short", "victim.mp3", cutInHalf},
      {"damaged MP3", "victim.mp3",
       [](const std::string& f) {
         // A stretch of zeros in the middle: the decoder resynchronises after it.
         std::string bytes = ReadBytes(f);
         std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 3),
                   bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 3 + bytes.size() / 5), '\0');
         WriteBytes(f, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = sonvia::test::MakeTempDir("shortaudio");
    const std::string out = sonvia::test::MakeTempDir("shortaudioout");
    const std::string victim = dir + "/" + c.name;
    WriteMp3(dir + "/good.mp3", 44100, 2, 2.0);
    // Decoded shorter than its estimate by the encoder's delay and padding, and good.
    WriteMp3(dir + "/tagged.mp3", 11025, 1, 1.5, true);
    if (fs::path(victim).extension() == ".wav")
      WriteWav(victim, 22050, 2, 3.0);
    else
      WriteMp3(victim, 32000, 1, 3.0);
    Recorder r;
    ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/good.mp3"), 0);
    ASSERT_EQ(r.rec.AudioTracks().AddTrack(victim), 0);
    ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/tagged.mp3"), 0);
    const double goodLength = r.rec.AudioTracks().Item(1)->Duration();
    const double listed = r.rec.AudioTracks().Item(2)->Duration();
    const double taggedLength = r.rec.AudioTracks().Item(3)->Duration();
    WriteBytes(out + "/album.cue", "earlier cue sheet");
    WriteBytes(out + "/album.bin", "earlier tracks");
    c.change(victim);
    r.rec.ImageFile = out + "/album.cue";
    ASSERT_EQ(r.rec.BurnAudioCD(), 0);
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_FALSE(r.rec.LastBurnSucceeded());
    ASSERT_EQ(r.Errors().size(), 1u) << ::testing::PrintToString(r.Errors());
    EXPECT_NE(r.Errors()[0].find(victim), std::string::npos) << r.Errors()[0];
    EXPECT_EQ(ReadBytes(out + "/album.cue"), "earlier cue sheet");
    EXPECT_EQ(ReadBytes(out + "/album.bin"), "earlier tracks");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
    EXPECT_EQ(r.rec.AudioTracks().Item(1)->Duration(), goodLength);
    EXPECT_EQ(r.rec.AudioTracks().Item(3)->Duration(), taggedLength);
    const double found = r.rec.AudioTracks().Item(2)->Duration();
    EXPECT_LT(found, listed - 0.4);
    EXPECT_GT(found, 0.5);

    r.messages.clear();
    ASSERT_EQ(r.rec.BurnAudioCD(), 0);
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
    EXPECT_EQ(r.rec.LastImage(), out + "/album.cue");
    const std::vector<CueTrack> tracks = ReadCue(out + "/album.cue");
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_NEAR(tracks[1].sectors - 150, found * 75, 2);
  }
}

namespace {

// MP3 files as outside encoders make them, most without a frame count in a tag: made by SoX
// and by the LAME program, at a low rate, in mono, so that they are quick to make and decode.
// An empty string when the tools are missing.
std::string MakeMp3(const std::string& dir, const std::string& name, const std::vector<std::string>& lameOptions,
                    double seconds, const std::vector<std::string>& sound = {"sine", "440"}) {
  const std::string mp3 = dir + "/" + name;
  std::vector<std::string> synth = {"synth", std::to_string(seconds)};
  synth.insert(synth.end(), sound.begin(), sound.end());
  std::vector<std::string> args;
  if (lameOptions.empty()) {
    // SoX's own MP3 writer: a constant bit rate and no tag frame.
    args = {"sox", "-n", "-r", "11025", "-c", "1", mp3};
    args.insert(args.end(), synth.begin(), synth.end());
    return audiocheck::RunProgram(args) ? mp3 : "";
  }
  const std::string wav = dir + "/" + name + ".wav";
  args = {"sox", "-n", "-r", "22050", "-c", "1", wav};
  args.insert(args.end(), synth.begin(), synth.end());
  if (!audiocheck::RunProgram(args)) return "";
  args = {"lame", "--quiet"};
  args.insert(args.end(), lameOptions.begin(), lameOptions.end());
  args.push_back(wav);
  args.push_back(mp3);
  const bool made = audiocheck::RunProgram(args);
  fs::remove(wav);
  return made ? mp3 : "";
}

// Seconds of sound a file decodes to.
double DecodedSeconds(const std::string& path) {
  std::unique_ptr<audio::Decoder> decoder;
  if (audio::OpenDecoder(path, nullptr, &decoder) != audio::kOk) return -1;
  const int channels = decoder->Format().channels;
  std::vector<float> buffer(static_cast<size_t>(65536 * channels));
  int64_t frames = 0;
  for (int64_t n; (n = decoder->Read(buffer.data(), 65536)) > 0;) frames += n;
  return static_cast<double>(frames) / decoder->Format().sampleRate;
}

}  // namespace

// The length a track shows from the moment it is added is the length its file decodes to,
// also for an MP3 whose length the decoder can only estimate from its size and first frame
// (no frame count in a tag: a constant rate's frames differ by a padding byte, a variable
// rate's by anything).
TEST(DiscAudio, AnMp3TrackShowsTheLengthItDecodesTo) {
  const std::string dir = sonvia::test::MakeTempDir("mp3lengths");
  struct Case {
    const char* what;
    std::vector<std::string> lame;  // empty: made by SoX
    double seconds;
    int copies = 1;  // of the encoder's frames, back to back: a longer stream of the same kind
    std::vector<std::string> sound = {"sine", "440"};
  };
  const Case cases[] = {
      {"60 s at a constant rate, by SoX", {}, 60},
      {"300 s at a constant rate, by SoX", {}, 60, 5},
      {"600 s at a constant rate, by SoX", {}, 60, 10},
      {"60 s at a constant rate, no tag frame", {"-t", "-b", "24"}, 60},
      // Quiet at first: the first frames are the smallest, and the estimate is far too long.
      {"variable rate, no tag frame", {"-t", "-V", "2"}, 60, 1, {"pinknoise", "fade", "h", "5"}},
      // Loud at first, quiet after: the first frames are the largest, and the estimate is far
      // too short.
      {"variable rate, no tag frame, loud start", {"-t", "-V", "2"}, 60, 1, {"pinknoise", "fade", "q", "0", "60", "58"}},
      {"a LAME tag frame with the frame count", {"-b", "24"}, 60},
      {"ID3 tags, no tag frame", {"-t", "-b", "24", "--add-id3v2", "--tt", "Title", "--ta", "Artist"}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mp3 = MakeMp3(dir, "track.mp3", c.lame, c.seconds, c.sound);
    if (mp3.empty()) GTEST_SKIP() << "SoX with its MP3 writer, or the lame program, is not installed";
    const std::string frames = ReadBytes(mp3);
    for (int i = 1; i < c.copies; ++i) std::ofstream(mp3, std::ios::app | std::ios::binary) << frames;
    disc::AudioTrackList list;
    ASSERT_EQ(list.AddTrack(mp3), 0);
    const double decoded = DecodedSeconds(mp3);
    EXPECT_NEAR(list.Item(1)->Duration(), decoded, 1e-9);
    EXPECT_NEAR(decoded, c.seconds * c.copies, 0.2 * c.copies);
    EXPECT_TRUE(list.Item(1)->DurationExact());
  }
}

// As a new user burns three MP3 files made by SoX to a BIN/CUE image: the burn succeeds, and
// the image's tracks are as long as the list showed them when they were added. A fourth file
// whose frames cannot be counted beforehand (mono frames, then stereo ones) keeps its
// estimated length until the burn, which writes what it gives and shows that length afterwards.
TEST(DiscAudio, Mp3FilesMadeBySoxBurnAtTheLengthsListed) {
  const std::string dir = sonvia::test::MakeTempDir("soxburn");
  const std::string out = sonvia::test::MakeTempDir("soxburnout");
  std::vector<std::string> files;
  for (const double seconds : {60.0, 75.0, 90.0}) {
    files.push_back(MakeMp3(dir, "track" + std::to_string(files.size() + 1) + ".mp3", {}, seconds));
    if (files.back().empty()) GTEST_SKIP() << "SoX with its MP3 writer is not installed";
  }
  files.push_back(MakeMp3(dir, "joined.mp3", {}, 60));
  const std::string stereo = dir + "/stereo.mp3";
  ASSERT_TRUE(audiocheck::RunProgram({"sox", "-n", "-r", "11025", "-c", "2", stereo, "synth", "10", "sine", "440"}));
  std::ofstream(files.back(), std::ios::app | std::ios::binary) << ReadBytes(stereo);
  Recorder r;
  std::vector<double> listed;
  for (const std::string& f : files) {
    ASSERT_EQ(r.rec.AudioTracks().AddTrack(f), 0);
    listed.push_back(r.rec.AudioTracks().Item(r.rec.AudioTracks().Count())->Duration());
  }
  r.rec.ImageFile = out + "/album.cue";
  ASSERT_EQ(r.rec.BurnAudioCD(), 0);
  ASSERT_TRUE(r.WaitFinished());
  ASSERT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_TRUE(r.Errors().empty()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(r.rec.LastImage(), out + "/album.cue");

  const std::vector<CueTrack> tracks = ReadCue(out + "/album.cue");
  ASSERT_EQ(tracks.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const double shown = r.rec.AudioTracks().Item(static_cast<int32_t>(i) + 1)->Duration();
    if (i < 3) {
      EXPECT_EQ(shown, listed[i]);
    }
    const int64_t pause = i > 0 ? 150 : 0;
    EXPECT_EQ(tracks[i].sectors, (std::llround(shown * 44100) * 4 + kSector - 1) / kSector + pause);
  }
  EXPECT_GT(listed[3], r.rec.AudioTracks().Item(4)->Duration() + 0.05) << "the estimate of a file whose frames "
                                                                         "change is long";
}

TEST(DiscAudio, ATestBurnToTheImageBurnerAsksForNoFileAndWritesNone) {
  const std::string dir = sonvia::test::MakeTempDir("audiotest");
  WriteWav(dir + "/a.wav", 8000, 1, 1.0);
  Recorder r;
  ASSERT_EQ(r.rec.AudioTracks().AddTrack(dir + "/a.wav"), 0);
  bool asked = false;
  r.rec.ImageFileRequest = [&](bool) {
    asked = true;
    return dir + "/out.cue";
  };
  r.rec.TestMode = true;
  ASSERT_EQ(r.rec.BurnAudioCD(), 0);
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_FALSE(asked);
  EXPECT_EQ(r.rec.LastImage(), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
