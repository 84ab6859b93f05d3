// Data CDs through the layer onto libburn pseudo-drives and the image burner, read back with
// libisofs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "tests/common/FullDisk.h"
#include "tests/common/Wait.h"
#include "tests/disc/disc_fixture.h"

using namespace disctest;
namespace fs = std::filesystem;

namespace {

// A compilation unlike the defaults: a name longer than 64 characters with non-ASCII letters,
// the same name twice (one from a dropped folder, one beside it), an empty file.
struct DataTree {
  std::string dir = sonvia::test::MakeTempDir("data");
  std::string longName = "Škoda Ärger — ein sehr langer Dateiname mit Umlauten über 64 Zeichen hinaus.mp3";
  std::map<std::string, std::string> expected;  // path on the CD -> contents

  void Fill(disc::DataCDEntry* root) {
    WriteBytes(dir + "/" + longName, Pattern(300000, 1));
    WriteBytes(dir + "/empty.mp3", "");
    fs::create_directory(dir + "/album");
    WriteBytes(dir + "/album/track.mp3", Pattern(70001, 2));
    fs::create_directory(dir + "/other");
    WriteBytes(dir + "/other/track.mp3", Pattern(5000, 3));
    ASSERT_EQ(root->AddFile(dir + "/" + longName), 0);
    ASSERT_EQ(root->AddFile(dir + "/empty.mp3"), 0);
    ASSERT_EQ(root->AddFile(dir + "/album"), 0);
    ASSERT_EQ(root->AddFile(dir + "/album/track.mp3"), 0);
    ASSERT_EQ(root->AddFile(dir + "/other/track.mp3"), 0);
    expected[longName] = Pattern(300000, 1);
    expected["empty.mp3"] = "";
    expected["album/"] = "";
    expected["album/track.mp3"] = Pattern(70001, 2);
    // Same name twice at the root: the later entry (in the folder's order) is renamed.
    expected["track.mp3"] = Pattern(70001, 2);
    expected["track (2).mp3"] = Pattern(5000, 3);
  }
};

}  // namespace

TEST(DiscData, BurntCompilationReadsBackIdentical) {
  struct Target {
    const char* what;
    bool imageBurner;
  };
  for (const Target t : {Target{"image burner", true}, Target{"pseudo-drive writer", false}}) {
    SCOPED_TRACE(t.what);
    Recorder r;
    DataTree tree;
    tree.Fill(r.rec.DataRoot());
    const std::string iso = sonvia::test::MakeTempDir("iso") + "/out.iso";
    if (t.imageBurner) {
      // An image of that name is replaced by the complete new one.
      WriteBytes(iso, "earlier image");
      r.rec.ImageFile = iso;
      ASSERT_EQ(r.rec.SetDevice(disc::kImageBurner), 0);
    } else {
      ASSERT_EQ(r.rec.SetDevice(r.rec.AddWriter("stdio:" + iso, "File")), 0);
      EXPECT_EQ(r.rec.DiscStatus(), disc::kDiscEmpty);
    }
    ASSERT_EQ(r.rec.BurnDataCD(), 0) << ::testing::PrintToString(r.Errors());
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
    EXPECT_EQ(r.finished, 1);
    EXPECT_GT(r.statusChanged, 0);
    EXPECT_EQ(r.rec.WrittenBytes(), r.rec.TotalBytes());
    EXPECT_EQ(r.rec.CurrentTime(), r.rec.TotalTime());
    EXPECT_EQ(static_cast<double>(fs::file_size(iso)), r.rec.TotalBytes());
    EXPECT_EQ(ReadIso(iso, false), tree.expected);  // Rock Ridge
    EXPECT_EQ(ReadIso(iso, true), tree.expected);   // Joliet
    EXPECT_EQ(r.rec.LastImage(), t.imageBurner ? iso : "");
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(iso).parent_path()), fs::directory_iterator()), 1);
    // The model itself keeps the names the user gave.
    EXPECT_EQ(r.rec.DataRoot()->Count(), 5);
  }
}

TEST(DiscData, TestModeWritesNothing) {
  Recorder r;
  DataTree tree;
  tree.Fill(r.rec.DataRoot());
  const std::string dir = sonvia::test::MakeTempDir("sim");
  // The image burner asks for no file and writes none; a writer's disc stays blank.
  WriteBytes(dir + "/keep.iso", "earlier image");
  bool asked = false;
  r.rec.ImageFileRequest = [&](bool) {
    asked = true;
    return dir + "/keep.iso";
  };
  r.rec.TestMode = true;
  ASSERT_EQ(r.rec.BurnDataCD(), 0);
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadBytes(dir + "/keep.iso"), "earlier image");

  r.rec.SetDevice(r.rec.AddWriter("stdio:" + dir + "/blank.iso", "File"));
  ASSERT_EQ(r.rec.BurnDataCD(), 0);
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(fs::file_size(dir + "/blank.iso"), 0u);
  EXPECT_EQ(r.rec.DiscStatus(), disc::kDiscEmpty);
}

TEST(DiscData, AbortStopsWithinASecondAndDeletesThePartialImage) {
  Recorder r;
  const std::string dir = sonvia::test::MakeTempDir("abort");
  WriteBytes(dir + "/big.mp3", Pattern(24 << 20, 9));
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/big.mp3"), 0);
  r.rec.ImageFile = dir + "/partial.iso";
  r.rec.WriteSpeed = 4;  // about 700 kB/s: half a minute for the whole image
  ASSERT_EQ(r.rec.BurnDataCD(), 0);
  // Progress climbs while polled, with the write buffer in view.
  std::vector<double> seen;
  int bufferSeen = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (r.rec.WrittenBytes() < 2 * 1024 * 1024 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.rec.Poll();
    seen.push_back(r.rec.WrittenBytes());
    int32_t fill = 0, size = 0;
    r.rec.GetFileBuffer(fill, size);
    if (size > 0 && fill <= size) ++bufferSeen;
  }
  ASSERT_GE(r.rec.WrittenBytes(), 2 * 1024 * 1024);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(bufferSeen, 0);
  EXPECT_EQ(r.rec.CurrentTrack(), 1);
  EXPECT_GT(r.rec.CurrentTime(), 0.0);
  EXPECT_GT(r.rec.ElapsedTime(), 0.0);
  EXPECT_LT(r.rec.WrittenBytes(), r.rec.TotalBytes());
  // The image grows under a temporary name beside the target.
  EXPECT_FALSE(fs::exists(dir + "/partial.iso"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  const auto stop = std::chrono::steady_clock::now();
  ASSERT_EQ(r.rec.AbortBurn(), 0);
  ASSERT_TRUE(r.WaitFinished(std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
  EXPECT_FALSE(r.rec.LastBurnSucceeded());
  EXPECT_TRUE(r.Errors().empty()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(r.messages.back().text, "Burn aborted.");
  EXPECT_FALSE(fs::exists(dir + "/partial.iso"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // Burn again at once: libburn is still winding the stopped burn down, and the new one waits
  // for it instead of failing.
  r.messages.clear();
  r.rec.WriteSpeed = 0;
  ASSERT_EQ(r.rec.BurnDataCD(), 0);
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(fs::file_size(dir + "/partial.iso"), static_cast<uintmax_t>(r.rec.TotalBytes()));
}

// The image file is asked for only once the compilation is known to fit.
TEST(DiscData, RefusalsFinishWithAnErrorBeforeTheImageFileIsAsked) {
  Recorder r;
  const std::string dir = sonvia::test::MakeTempDir("refuse");
  int asked = 0;
  std::string answer = dir + "/huge.iso";
  r.rec.ImageFileRequest = [&](bool audio) {
    ++asked;
    EXPECT_FALSE(audio);
    return answer;
  };
  // A sparse file bigger than an 80-minute disc.
  {
    std::ofstream(dir + "/huge.mp3");
    fs::resize_file(dir + "/huge.mp3", 740'000'000);
  }
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/huge.mp3"), 0);
  EXPECT_EQ(r.rec.BurnDataCD(), -1);
  ASSERT_TRUE(r.WaitFinished());
  ASSERT_EQ(r.Errors().size(), 1u) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(r.Errors()[0], "The compilation does not fit on the disc.");
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(fs::exists(dir + "/huge.iso"));

  // No file chosen when asked: cancelled without an error.
  r.messages.clear();
  r.rec.DataRoot()->Clear();
  WriteBytes(dir + "/small.mp3", Pattern(1000, 3));
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/small.mp3"), 0);
  answer.clear();
  r.rec.BurnDataCD();
  ASSERT_TRUE(r.WaitFinished());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(r.Errors().empty());
}

// The four states the burner window shows, from pseudo-drives (also as root: the descriptor's
// open mode decides, not the file's permissions).
TEST(DiscData, DiscStatesOfPseudoDrives) {
  Recorder r;
  const std::string dir = sonvia::test::MakeTempDir("states");
  WriteBytes(dir + "/written.iso", Pattern(64 * 2048, 5));
  const int appendFd = ::open((dir + "/written.iso").c_str(), O_WRONLY | O_APPEND);
  const int readFd = ::open((dir + "/written.iso").c_str(), O_RDONLY);
  ASSERT_GE(appendFd, 0);
  ASSERT_GE(readFd, 0);
  struct Case {
    std::string address;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {"stdio:", disc::kNoDisc},
      {"stdio:" + dir + "/new.iso", disc::kDiscEmpty},
      {"stdio:/dev/fd/" + std::to_string(appendFd), disc::kDiscOpen},
      {"stdio:/dev/fd/" + std::to_string(readFd), disc::kDiscNotWriteable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    ASSERT_EQ(r.rec.SetDevice(r.rec.AddWriter(c.address, "File")), 0);
    EXPECT_EQ(r.rec.DiscStatus(), c.status);
    if (c.status == disc::kDiscOpen || c.status == disc::kDiscNotWriteable) {
      EXPECT_GE(r.rec.DiscCapacity(), 64.0 * 2048);
    }
    if (c.status == disc::kDiscNotWriteable) {
      EXPECT_EQ(r.rec.DiscAvailable(), 0);
    }
  }
  r.rec.SetDevice(disc::kImageBurner);
  EXPECT_EQ(r.rec.DiscStatus(), disc::kDiscEmpty);
  EXPECT_EQ(r.rec.DiscCapacity(), 737'280'000.0);
  EXPECT_EQ(r.rec.DiscAvailable(), 737'280'000.0);
  EXPECT_EQ(r.rec.DiscTime(), 4800.0);
  ::close(appendFd);
  ::close(readFd);
}

// A file that goes missing or changes while the burn runs is not burnt as zeros or as a
// mixture: the burn fails, names the file, and the image file the user had before stays as it
// was. The change comes between the start of the burn and the moment the file's data is read
// (while the image burner asks where to write), or while libisofs reads the file, which it
// already holds open: a file cut short then gives it an early end that it fills with zeros
// without a word.
TEST(DiscData, AFileThatCannotBeReadWholeFailsTheBurnAndKeepsTheOldImage) {
  constexpr int64_t kSize = 3 << 20;
  constexpr int64_t kReadWhenChanged = 1 << 20;
  struct Case {
    const char* what;
    bool whileRead;
    std::function<void(const std::string&)> change;
  };
  const auto cutShort = [](const std::string& f) { fs::resize_file(f, 2 * kReadWhenChanged); };
  const auto grow = [](const std::string& f) { std::ofstream(f, std::ios::app) << Pattern(5000, 7); };
  const auto overwriteRead = [](const std::string& f) {
    std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).write("changed", 7);
  };
  // As touch -r or a tag editor that keeps the time: the same size, the time of the last
  // write put back. Only the time of the last change of status (which the kernel keeps in
  // steps of its clock tick) tells: the change waits for that clock to pass the file's own.
  const auto overwriteKeepingTime = [](const std::string& f) {
    struct stat before {};
    ASSERT_EQ(::stat(f.c_str(), &before), 0);
    ASSERT_TRUE(sonvia::test::WaitFor([&] {
      timespec now {};
      clock_gettime(CLOCK_REALTIME_COARSE, &now);
      return now.tv_sec > before.st_ctim.tv_sec ||
             (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec > before.st_ctim.tv_nsec);
    }));
    std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).write("changed", 7);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(f.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  };
  const Case cases[] = {
      {"removed before it is read", false, [](const std::string& f) { fs::remove(f); }},
      {"cut short before it is read", false, cutShort},
      {"grown before it is read", false, grow},
      {"cut short while it is read", true, cutShort},
      {"cut short behind what was read", true, [](const std::string& f) { fs::resize_file(f, 8192); }},
      {"grown while it is read", true, grow},
      {"written to where it was read", true, overwriteRead},
      {"written to before it is read, its time put back", false, overwriteKeepingTime},
      {"written to where it was read, its time put back", true, overwriteKeepingTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    const std::string dir = sonvia::test::MakeTempDir("changing");
    const std::string out = sonvia::test::MakeTempDir("changingout");
    const std::string victim = dir + "/b.mp3";
    WriteBytes(dir + "/a.mp3", Pattern(200000, 1));
    WriteBytes(victim, Pattern(kSize, 2));
    // Written an hour ago, so that any write now gives it another time.
    fs::last_write_time(victim, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/a.mp3"), 0);
    ASSERT_EQ(r.rec.DataRoot()->AddFile(victim), 0);
    WriteBytes(out + "/cd.iso", "earlier image");
    r.rec.ImageFileRequest = [&](bool) {
      if (!c.whileRead) c.change(victim);
      return out + "/cd.iso";
    };
    bool changed = false;  // on libisofs's thread only
    r.rec.DataFileRead = [&](const std::string& path, int64_t bytesRead) {
      if (c.whileRead && !changed && path == victim && bytesRead >= kReadWhenChanged) {
        changed = true;
        c.change(victim);
      }
    };
    ASSERT_EQ(r.rec.BurnDataCD(), 0) << ::testing::PrintToString(r.Errors());
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_FALSE(r.rec.LastBurnSucceeded());
    ASSERT_EQ(r.Errors().size(), 1u) << ::testing::PrintToString(r.Errors());
    EXPECT_NE(r.Errors()[0].find(victim), std::string::npos) << r.Errors()[0];
    EXPECT_EQ(r.rec.LastImage(), "");
    // The old image, and nothing beside it.
    EXPECT_EQ(ReadBytes(out + "/cd.iso"), "earlier image");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  }
}

// An image that does not fit on the disk it is written to, a data CD's or an audio CD's: the
// burn says so, naming the image, instead of passing on the library's words about a write of
// so many bytes; the image the user had stays as it was, and nothing is left beside it.
//
// The full disk is a limit on the size of the process's files. A write past it raises a signal
// that stays pending on libburn's threads (they block signals) and would end this process once
// the limit is lifted: each burn runs in a process of its own, started afresh, which ends
// without lifting it and tells through its exit status and its messages.
TEST(DiscData, AFullDiskIsToldAndKeepsTheOldImage) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool audio : {false, true}) {
    SCOPED_TRACE(audio ? "audio CD" : "data CD");
    EXPECT_EXIT(
        {
          Recorder r;
          const std::string dir = sonvia::test::MakeTempDir("fulldisk");
          const std::string out = sonvia::test::MakeTempDir("fulldiskout");
          const std::string image = out + (audio ? "/cd.cue" : "/cd.iso");
          bool added = false;
          if (audio) {
            WriteWav(dir + "/a.wav", 44100, 2, 10.0);
            added = r.rec.AudioTracks().AddTrack(dir + "/a.wav") == 0;
          } else {
            WriteBytes(dir + "/a.mp3", Pattern(3 << 20, 4));
            added = r.rec.DataRoot()->AddFile(dir + "/a.mp3") == 0;
          }
          WriteBytes(image, "earlier image");
          r.rec.ImageFile = image;
          sonvia::test::FullDisk full(1 << 20);
          const bool ran = added && (audio ? r.rec.BurnAudioCD() : r.rec.BurnDataCD()) == 0 && r.WaitFinished();
          const std::vector<std::string> told = {"Cannot write the image file " + image + ": the disk is full."};
          const bool kept = ReadBytes(image) == "earlier image" &&
                            std::distance(fs::directory_iterator(out), fs::directory_iterator()) == 1;
          for (const std::string& e : r.Errors()) std::fprintf(stderr, "error: %s\n", e.c_str());
          std::fprintf(stderr, "ran %d, succeeded %d, image %s, old image kept %d\n", ran, r.rec.LastBurnSucceeded(),
                       r.rec.LastImage().c_str(), kept);
          std::fflush(stderr);
          std::_Exit(ran && !r.rec.LastBurnSucceeded() && r.Errors() == told && r.rec.LastImage().empty() && kept ? 0
                                                                                                                   : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style);
}

// An image name that is a folder is told as such, and the folder is left as it was.
TEST(DiscData, AnImageNameThatIsAFolderIsToldSo) {
  Recorder r;
  const std::string dir = sonvia::test::MakeTempDir("imgfolder");
  WriteBytes(dir + "/a.mp3", Pattern(20000, 1));
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/a.mp3"), 0);
  const std::string folder = dir + "/cd.iso";
  fs::create_directory(folder);
  WriteBytes(folder + "/inside", "kept");
  r.rec.ImageFileRequest = [&](bool) { return folder; };
  EXPECT_NE(r.rec.BurnDataCD(), 0) << "refused before it starts";
  ASSERT_EQ(r.Errors().size(), 1u) << ::testing::PrintToString(r.Errors());
  EXPECT_EQ(r.Errors()[0], "Cannot write the image file " + folder + ": the name is that of a folder.");
  EXPECT_EQ(ReadBytes(folder + "/inside"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A disc left open by another program: the new session holds the earlier session's files as
// well as the new ones (a reader sees only the last session); a name already on the disc is
// given a number. An open disc whose session cannot be read is refused and left alone.
TEST(DiscData, ANewSessionOnAnOpenDiscKeepsTheEarlierFiles) {
  const std::string dir = sonvia::test::MakeTempDir("append");
  WriteBytes(dir + "/old.mp3", Pattern(120000, 11));
  fs::create_directory(dir + "/other");
  WriteBytes(dir + "/other/old.mp3", Pattern(3000, 12));
  WriteBytes(dir + "/new.mp3", Pattern(90000, 13));
  const std::string disc = dir + "/disc.iso";
  {
    Recorder first;
    ASSERT_EQ(first.rec.DataRoot()->AddFile(dir + "/old.mp3"), 0);
    first.rec.ImageFile = disc;
    ASSERT_EQ(first.rec.BurnDataCD(), 0);
    ASSERT_TRUE(first.WaitFinished());
    ASSERT_TRUE(first.rec.LastBurnSucceeded()) << ::testing::PrintToString(first.Errors());
  }
  const auto firstSize = fs::file_size(disc);
  ASSERT_EQ(firstSize % 2048, 0u);

  Recorder r;
  const int fd = ::open(disc.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(r.rec.SetDevice(r.rec.AddWriter("stdio:/dev/fd/" + std::to_string(fd), "Open disc")), 0);
  ASSERT_EQ(r.rec.DiscStatus(), disc::kDiscOpen);
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/new.mp3"), 0);
  ASSERT_EQ(r.rec.DataRoot()->AddFile(dir + "/other/old.mp3"), 0);
  ASSERT_EQ(r.rec.BurnDataCD(), 0) << ::testing::PrintToString(r.Errors());
  ASSERT_TRUE(r.WaitFinished());
  ::close(fd);
  EXPECT_TRUE(r.rec.LastBurnSucceeded()) << ::testing::PrintToString(r.Errors());
  ASSERT_GT(fs::file_size(disc), firstSize);
  const std::map<std::string, std::string> expected = {
      {"old.mp3", Pattern(120000, 11)}, {"old (2).mp3", Pattern(3000, 12)}, {"new.mp3", Pattern(90000, 13)}};
  EXPECT_EQ(ReadIso(disc, false, static_cast<uint32_t>(firstSize / 2048)), expected);
  // The first session reads as it did.
  EXPECT_EQ(ReadIso(disc, false), (std::map<std::string, std::string>{{"old.mp3", Pattern(120000, 11)}}));

  // An open disc whose earlier session is no file system at all.
  const std::string foreign = dir + "/foreign.img";
  WriteBytes(foreign, Pattern(64 * 2048, 14));
  const int fd2 = ::open(foreign.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd2, 0);
  r.messages.clear();
  ASSERT_EQ(r.rec.SetDevice(r.rec.AddWriter("stdio:/dev/fd/" + std::to_string(fd2), "Foreign disc")), 0);
  ASSERT_EQ(r.rec.DiscStatus(), disc::kDiscOpen);
  EXPECT_EQ(r.rec.BurnDataCD(), -1);
  ASSERT_TRUE(r.WaitFinished());
  ::close(fd2);
  EXPECT_FALSE(r.rec.LastBurnSucceeded());
  ASSERT_EQ(r.Errors().size(), 1u) << ::testing::PrintToString(r.Errors());
  EXPECT_NE(r.Errors()[0].find("earlier session cannot be read"), std::string::npos) << r.Errors()[0];
  EXPECT_EQ(ReadBytes(foreign), Pattern(64 * 2048, 14));
}
