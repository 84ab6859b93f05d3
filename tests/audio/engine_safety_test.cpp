// What the engine does with a full disk, damaged or hostile input and files other users or
// programs put in its way: nothing is lost, nothing outside is changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <thread>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/effects/Effects.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/CutWhileRead.h"
#include "tests/common/FullDisk.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Channel;
using enginetest::Signal;
using sonvia::test::CutWhenReadPast;
using sonvia::test::ReadHookScope;

namespace {

// Runs `body` in a child process and returns the status it hands back (kFailed when the
// child dies). The child leaves through _exit, so nothing of this process is torn down twice.
Status InChild(const std::function<Status()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return kFailed;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    const Status s = body();
    (void)!::write(fds[1], &s, sizeof s);
    _exit(0);
  }
  ::close(fds[1]);
  Status s = kFailed;
  if (pid < 0 || ::read(fds[0], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) s = kFailed;
  ::close(fds[0]);
  int wstatus = 0;
  if (pid > 0) waitpid(pid, &wstatus, 0);
  return s;
}

constexpr int64_t kNoiseBytes = 256 * 1024;

// Another process writes noise over the start of `path` (after emptying it, with `truncate`)
// and ends. Returns how many seconds it took, -1 when it failed.
double RewriteInAnotherProcess(const std::string& path, bool truncate) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | (truncate ? O_TRUNC : 0));
    if (fd < 0) _exit(1);
    char noise[4096];
    for (size_t i = 0; i < sizeof noise; ++i) noise[i] = static_cast<char>(i * 37 + 11);
    for (int64_t at = 0; at < kNoiseBytes; at += sizeof noise)
      if (::pwrite(fd, noise, sizeof noise, at) != static_cast<ssize_t>(sizeof noise)) _exit(1);
    _exit(::close(fd) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Limits the size of every file this process writes from now on, as a full disk would.
void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
  rlimit small{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &small);
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct SavePage {
  const char* name;
  std::function<void(OutputFormat&)> set;
  int fileType;
};

void PrintTo(const SavePage& p, std::ostream* os) { *os << p.name; }

// Saves a document with the page into a folder holding an older file, in a child whose
// files may grow to `room` bytes; the old file and the folder must be as they were after.
class FullDisk : public ::testing::TestWithParam<SavePage> {
 protected:
  Status SaveWithRoom(rlim_t room, const std::vector<std::vector<float>>& channels, int rate) {
    const SavePage& page = GetParam();
    const std::string work = sonvia::test::MakeTempDir("work");
    enginetest::WriteBytes(target, "the previous take");
    return InChild([&] {
      Editor e;
      if (e.SetTempDir(work + "/w.tmp") != kOk) return kInvalidArg;
      enginetest::Load(e, channels, rate);
      SaveFormat format{page.fileType, e.DocumentFormat()};
      page.set(*format.chosen);
      LimitFileSize(room);
      return e.SaveFile(target, format, false);
    });
  }
  void ExpectTheOldFileAlone() {
    EXPECT_TRUE(enginetest::ReadBytes(target) == "the previous take");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"take.out"});
  }
  const std::string dir = sonvia::test::MakeTempDir("full");
  const std::string target = dir + "/take.out";
};

// Each page of the save dialog with a document far larger than the disk's room: the save
// fails, and the old file and the folder are as they were.
TEST_P(FullDisk, SaveFailsAndKeepsTheOldFile) {
  const auto sig = Signal(20 * 44100, 2);
  std::vector<float> l(sig.size() / 2), r(sig.size() / 2);
  for (size_t i = 0; i < l.size(); ++i) l[i] = sig[2 * i], r[i] = sig[2 * i + 1];
  const Status s = SaveWithRoom(16384, {l, r}, 44100);
  EXPECT_NE(s, kOk);
  EXPECT_NE(s, kInvalidArg) << "the document could not be made";
  ExpectTheOldFileAlone();
}

// Not a byte of room: the header is the first thing that cannot be written, and the failure
// is still told as a full disk.
TEST_P(FullDisk, NoRoomAtAllIsToldAsAFullDisk) {
  EXPECT_EQ(SaveWithRoom(0, {Signal(8000, 1, 8000)}, 8000), kDiskFull);
  ExpectTheOldFileAlone();
}

LameEncoderSettings DefaultMp3Ex() { return {}; }

INSTANTIATE_TEST_SUITE_P(
    EveryPage, FullDisk,
    ::testing::Values(
        SavePage{"Pcm", [](OutputFormat& f) { f.SetPcm(0, 0, 16); }, kTypeWav},
        SavePage{"Pcm4Bit", [](OutputFormat& f) { f.SetPcm(22050, 1, 4); }, kTypeWav},
        SavePage{"ImaAdpcm", [](OutputFormat& f) { f.SetAdpcm(44100, 2); }, kTypeWav},
        SavePage{"ALaw", [](OutputFormat& f) { f.SetALaw(8000, 1); }, kTypeWav},
        SavePage{"ULawWav", [](OutputFormat& f) { f.SetRaw(kRawULaw, 8000, 1, 8); }, kTypeWav},
        SavePage{"Dsp", [](OutputFormat& f) { f.SetDsp(); }, kTypeWav},
        SavePage{"GsmWav", [](OutputFormat& f) { f.SetGsm(8000); }, kTypeWav},
        SavePage{"G721", [](OutputFormat& f) { f.SetG721(8000); }, kTypeG721},
        SavePage{"G723", [](OutputFormat& f) { f.SetG723(8000, 3); }, kTypeG723},
        SavePage{"G726", [](OutputFormat& f) { f.SetG726(8000, 2); }, kTypeG726},
        SavePage{"Mp2", [](OutputFormat& f) { f.SetMp2(44100, 128, 2); }, kTypeMp2},
        SavePage{"Mp3", [](OutputFormat& f) { f.SetMp3(44100, 128, 2); }, kTypeMp3},
        SavePage{"Mp3Ex", [](OutputFormat& f) { f.SetMp3Ex(DefaultMp3Ex()); }, kTypeWav},
        SavePage{"Ogg", [](OutputFormat& f) { f.SetOgg(44100, 2, 128, 0, 0, 399); }, kTypeOgg},
        SavePage{"RawPcm", [](OutputFormat& f) { f.SetRaw(kRawPcm, 44100, 2, 16); }, kTypeRaw},
        SavePage{"RawGsm", [](OutputFormat& f) { f.SetRaw(kRawGsm, 8000, 1, 16); }, kTypeRaw},
        SavePage{"RawImaAdpcm", [](OutputFormat& f) { f.SetRaw(kRawImaAdpcm, 8000, 1, 4); }, kTypeRaw},
        SavePage{"RawMsAdpcm", [](OutputFormat& f) { f.SetRaw(kRawMsAdpcm, 8000, 1, 4); }, kTypeRaw},
        SavePage{"Vox", [](OutputFormat& f) { f.SetVox(6000); }, kTypeVox},
        SavePage{"Wma", [](OutputFormat& f) { f.SetWma(1); }, kTypeWma}),
    [](const ::testing::TestParamInfo<SavePage>& info) { return std::string(info.param.name); });

// ---- samples that are no numbers ----

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A float WAV whose samples repeat NaN, +-Inf, +-3e38 and a plain 0.5.
std::string WriteHostileFloatWav(const std::string& dir, int64_t frames, int rate = 8000) {
  const float pattern[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, 0.5f};
  std::vector<float> v(static_cast<size_t>(frames));
  for (size_t i = 0; i < v.size(); ++i) v[i] = i % 97 < 6 ? pattern[i % 97] : 0.5f * std::sin(0.01f * static_cast<float>(i));
  const std::string path = dir + "/hostile.wav";
  enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 1, v);
  return path;
}

bool DocumentFinite(const Editor& e) {
  for (int c = 0; c < e.Channels(); ++c)
    for (float v : Channel(e, c))
      if (!std::isfinite(v) || std::fabs(v) > kSampleLimit) return false;
  return true;
}

TEST(NonFiniteSamples, OpenMakesThemFiniteAndEffectsKeepThemSo) {
  const std::string dir = sonvia::test::MakeTempDir("nan");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  ASSERT_EQ(e.OpenFile(WriteHostileFloatWav(dir, 8000)), kOk);
  const auto got = Channel(e, 0);
  ASSERT_EQ(got.size(), 8000u);
  EXPECT_EQ(got[0], 0.0f);
  EXPECT_EQ(got[1], kSampleLimit);
  EXPECT_EQ(got[2], -kSampleLimit);
  EXPECT_EQ(got[3], kSampleLimit);
  EXPECT_EQ(got[4], -kSampleLimit);
  EXPECT_EQ(got[5], 0.5f);
  EXPECT_TRUE(DocumentFinite(e));

  namespace fx = audio::effects;
  const std::pair<const char*, EffectFunction> effects[] = {
      {"Flanger", [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 10, 100, 100, 100, 5, 1); }},
      {"Chorus", [](auto& i, auto& o, auto& p) { return fx::Chorus(i, o, p, 50, 100, 100, 100, 5, 90); }},
      {"Resample", [](auto& i, auto& o, auto& p) { return fx::Resample(i, o, p, 300); }},
      {"FftFilter", [](auto& i, auto& o, auto& p) { return fx::FftFilter(i, o, p, std::vector<float>(512, 1000.0f)); }},
      {"Amplify", [](auto& i, auto& o, auto& p) { return fx::Amplify(i, o, p, 100000); }},
  };
  for (const auto& [name, f] : effects) {
    // Twice, so the second pass starts from the first one's loudest output.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(e.ApplyEffect(f), kOk) << name;
      EXPECT_TRUE(DocumentFinite(e)) << name << " pass " << pass;
    }
    ASSERT_EQ(e.Undo(), kOk);
    ASSERT_EQ(e.Undo(), kOk);
  }
}

// The encoders below the save, LAME above all, abort the process on a NaN.
TEST(NonFiniteSamples, EveryLossyEncoderSavesTheOpenedFile) {
  const std::string dir = sonvia::test::MakeTempDir("nansave");
  const std::string src = WriteHostileFloatWav(dir, 44100, 44100);
  const std::pair<const char*, int> types[] = {{"x.mp3", kTypeMp3}, {"x.ogg", kTypeOgg}, {"x.mp2", kTypeMp2},
                                               {"x.wma", kTypeWma}, {"x.g721", kTypeG721}};
  for (const auto& entry : types) {
    const char* name = entry.first;
    const int type = entry.second;
    const std::string target = dir + "/" + name;
    const Status s = InChild([&] {
      Editor e;
      if (e.SetTempDir(dir + "/w.tmp") != kOk || e.OpenFile(src) != kOk) return kInvalidArg;
      SaveFormat format{type, e.DocumentFormat()};
      format.chosen->SetMp3(44100, 128, 1);
      format.chosen->SetMp2(44100, 128, 1);
      format.chosen->SetOgg(44100, 1, 128, 0, 0, 399);
      return e.SaveFile(target, format, false);
    });
    EXPECT_EQ(s, kOk) << name;
  }
}

// ---- the work file among other users' files ----

struct PlantedCase {
  const char* name;
  // Puts something at `path` (the work file's place); returns the file whose contents must
  // survive, or "" when the planted thing is to be passed over without refusing.
  std::function<void(const std::string& path, const std::string& dir)> plant;
  bool refused;  // SetTempDir refuses the path instead of using a sibling
};

TEST(WorkFileSafety, PlantedNamesAreNeitherFollowedNorEmptied) {
  const PlantedCase cases[] = {
      {"symlink to a file", [](const std::string& p, const std::string& d) { ASSERT_EQ(symlink((d + "/victim").c_str(), p.c_str()), 0); }, false},
      {"dangling symlink", [](const std::string& p, const std::string& d) { ASSERT_EQ(symlink((d + "/created").c_str(), p.c_str()), 0); }, false},
      {"hard link", [](const std::string& p, const std::string& d) { ASSERT_EQ(link((d + "/victim").c_str(), p.c_str()), 0); }, false},
      {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
      {"the user's own file", [](const std::string& p, const std::string&) { enginetest::WriteBytes(p, "a letter"); }, true},
      {"the user's own empty file", [](const std::string& p, const std::string&) { enginetest::WriteBytes(p, ""); }, true},
      {"another user's file", [](const std::string& p, const std::string&) {
         enginetest::WriteBytes(p, "");
         chmod(p.c_str(), 0666);
         if (geteuid() == 0) {
           ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
         }
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = sonvia::test::MakeTempDir("planted");
    const std::string path = dir + "/Sonvia4.tmp";
    enginetest::WriteBytes(dir + "/victim", "precious");
    c.plant(path, dir);
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    if (std::string(c.name) == "another user's file" && geteuid() != 0) continue;  // needs a second owner
    {
      Editor e;
      const Status s = e.SetTempDir(dir);
      if (c.refused) {
        EXPECT_EQ(s, kInvalidArg);
      } else {
        ASSERT_EQ(s, kOk);
        EXPECT_NE(e.WorkFilePath(), path);
      }
      enginetest::Load(e, {std::vector<float>(300000, 0.5f)});
      EXPECT_EQ(Channel(e, 0)[299999], 0.5f);
    }
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << "the planted name is left where it was";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(enginetest::ReadBytes(dir + "/victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir + "/created"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"Sonvia4.tmp", "victim"})) << "the work file went with the editor";
  }
}

// Another program (or a save of the user's) puts a file of its own where the work file was:
// the editor's ending takes its own file's name away only while it still leads to that file.
TEST(WorkFileSafety, AFilePutInTheWorkFilesPlaceOutlivesTheEditor) {
  const struct {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> put;
  } cases[] = {
      {"a file renamed over it", [](const std::string& p, const std::string& d) {
         enginetest::WriteBytes(d + "/letter", "a letter");
         ASSERT_EQ(std::rename((d + "/letter").c_str(), p.c_str()), 0);
       }},
      {"a link put in its place", [](const std::string& p, const std::string& d) {
         enginetest::WriteBytes(d + "/letter", "a letter");
         ASSERT_EQ(::unlink(p.c_str()), 0);
         ASSERT_EQ(symlink((d + "/letter").c_str(), p.c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = sonvia::test::MakeTempDir("replaced");
    std::string path;
    {
      Editor e;
      ASSERT_EQ(e.SetTempDir(dir), kOk);
      enginetest::Load(e, {std::vector<float>(300000, 0.5f)});
      path = e.WorkFilePath();
      c.put(path, dir);
    }
    EXPECT_EQ(enginetest::ReadBytes(path), "a letter");
  }
  // Left alone, the work file still goes with the editor.
  const std::string dir = sonvia::test::MakeTempDir("replaced");
  {
    Editor e;
    ASSERT_EQ(e.SetTempDir(dir), kOk);
    enginetest::Load(e, {std::vector<float>(1000, 0.5f)});
  }
  EXPECT_TRUE(Names(dir).empty());
}

// ---- a run that ends without closing ----

// The steps of the run before a crash; the first that fails is what the run reports.
class Steps {
 public:
  void operator()(const char* step, Status s) {
    if (failed_.empty() && s != kOk) failed_ = std::string(step) + " gave status " + std::to_string(s);
  }
  const std::string& Failed() const { return failed_; }

 private:
  std::string failed_;
};

// Makes a document in a child process that then ends without any clean-up, as a killed run.
// Succeeds when every step of `work` went well and the child ended as it was meant to; else
// says what happened in the child.
::testing::AssertionResult RunAndDie(const std::string& tempDir, const std::function<void(Editor&, Steps&)>& work) {
  int fds[2];
  if (pipe(fds) != 0) return ::testing::AssertionFailure() << "no pipe: " << std::strerror(errno);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    Steps steps;
    Editor* e = new Editor();  // never destroyed: the work file stays as a crash leaves it
    steps("SetTempDir", e->SetTempDir(tempDir));
    if (steps.Failed().empty()) work(*e, steps);
    const std::string report = steps.Failed().empty() ? "ok" : steps.Failed();
    (void)!::write(fds[1], report.data(), report.size());
    _exit(0);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return ::testing::AssertionFailure() << "fork failed: " << std::strerror(errno);
  }
  std::string report;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) return ::testing::AssertionFailure() << "waitpid: " << std::strerror(errno);
  if (WIFSIGNALED(wstatus))
    return ::testing::AssertionFailure() << "the run before the crash was killed by signal " << WTERMSIG(wstatus);
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
    return ::testing::AssertionFailure() << "the run before the crash ended with exit status " << WEXITSTATUS(wstatus);
  if (report != "ok") return ::testing::AssertionFailure() << "in the run before the crash: " << (report.empty() ? "no report" : report);
  return ::testing::AssertionSuccess();
}

// A start on the folder a killed run left recovers the document `ref` holds.
void ExpectRecoveredAs(const std::string& dir, const Editor& ref) {
  Editor next;
  ASSERT_EQ(next.SetTempDir(dir), kOk);
  ASSERT_TRUE(next.HasLeftoverDocument());
  ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
  ASSERT_EQ(next.TotalSamples(), ref.TotalSamples());
  for (int ch = 0; ch < ref.Channels(); ++ch)
    EXPECT_EQ(enginetest::FirstDifference(Channel(next, ch), Channel(ref, ch)), "") << "channel " << ch;
}

TEST(CrashRecovery, TheNextStartGetsTheUnsavedAudioBack) {
  const std::string dir = sonvia::test::MakeTempDir("crash");
  const std::string wav = dir + "/take.wav";
  const auto sig = Signal(200000, 2, 44100);
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, sig));
  // A PCM file read in place, edited: the pieces lie partly in the file, partly in the work
  // file. The second cut falls inside the effect's samples, so that a piece of the work file
  // starts inside its block, and the first one so that a piece of the file starts past its
  // beginning.
  auto edit = [](Editor& e, Steps& step) {
    e.SetSelected(true);
    e.SetSelectionStart(1000);
    e.SetSelectionEnd(51000);
    step("the effect", e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Amplify(i, o, p, 50); }));
    e.SetSelectionStart(120000);
    e.SetSelectionEnd(130000);
    step("the cut after the effect", e.Delete());
    e.SetSelected(true);
    e.SetSelectionStart(20000);
    e.SetSelectionEnd(30000);
    step("the cut inside the effect", e.Delete());
  };
  // A cut before a marker moves it and leaves the count of markers as it was.
  auto moveMarker = [](Editor& e, Steps& step) {
    e.SetSelected(true);
    e.SetSelectionStart(1000);
    e.SetSelectionEnd(3000);
    step("the cut before the marker", e.Delete());
  };
  ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
    step("OpenFile", e.OpenFile(wav));
    edit(e, step);
    step("AddMarker", e.AddMarker(5000, 0, "chorus"));
    moveMarker(e, step);
  }));
  std::vector<float> expectedL, expectedR;
  {
    // What the document held, made the same way in this process.
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(wav), kOk);
    Steps steps;
    edit(ref, steps);
    moveMarker(ref, steps);
    ASSERT_EQ(steps.Failed(), "");
    expectedL = Channel(ref, 0);
    expectedR = Channel(ref, 1);
  }
  ASSERT_EQ(expectedL.size(), 178000u);

  Editor next;
  ASSERT_EQ(next.SetTempDir(dir), kOk);
  ASSERT_TRUE(next.HasLeftoverDocument());
  EXPECT_NE(next.WorkFilePath(), dir + "/Sonvia4.tmp") << "the leftover is not emptied";
  ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
  EXPECT_FALSE(next.HasLeftoverDocument());
  EXPECT_EQ(next.SampleRate(), 44100);
  EXPECT_EQ(enginetest::FirstDifference(Channel(next, 0), expectedL), "");
  EXPECT_EQ(enginetest::FirstDifference(Channel(next, 1), expectedR), "");
  ASSERT_EQ(next.Markers().size(), 1u);
  EXPECT_EQ(next.Markers()[0].position, 3000) << "the marker is where the cut moved it";
  EXPECT_EQ(next.Markers()[0].name, "chorus");
  EXPECT_FALSE(next.CanUndo());
  EXPECT_FALSE(std::filesystem::exists(dir + "/Sonvia4.tmp")) << "the leftover goes once recovered";
}

// A piece of a file read in place may be longer than a block (here the whole file past the
// edit), and the samples kept from a file another program rewrote lie in the work file.
TEST(CrashRecovery, LongPiecesAndSamplesKeptFromARewrittenFileComeBack) {
  for (const bool rewritten : {false, true}) {
    SCOPED_TRACE(rewritten ? "rewritten" : "as it was");
    const std::string dir = sonvia::test::MakeTempDir("crash3");
    const std::string wav = dir + "/long.wav", original = dir + "/original.wav";
    const auto sig = Signal(kBlockFrames + 300000, 1, 8000);
    ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, sig));
    std::filesystem::copy_file(wav, original);
    auto edit = [](Editor& e) {
      e.SetSelected(true);
      e.SetSelectionStart(100);
      e.SetSelectionEnd(200);
      return e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); });
    };
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
      step("OpenFile", e.OpenFile(wav));
      if (rewritten) step("the rewrite by another program", RewriteInAnotherProcess(wav, true) < 0 ? kFailed : kOk);
      step("the effect", edit(e));
    }));
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(original), kOk);
    ASSERT_EQ(edit(ref), kOk);

    EXPECT_EQ(ref.TotalSamples(), static_cast<int64_t>(sig.size()));
    ExpectRecoveredAs(dir, ref);
  }
}

// Pieces of files read in place in other containers: big-endian, signed 8-bit and double
// samples are described by their coding and read back the same way.
TEST(CrashRecovery, PiecesOfEveryCodingReadInPlaceComeBack) {
  struct Case {
    const char* ext;
    int format, channels;
  };
  const Case cases[] = {{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2}, {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1},
                        {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 2}, {"au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 1},
                        {"wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format));
    const std::string dir = sonvia::test::MakeTempDir("crash4");
    const std::string path = dir + "/take." + c.ext;
    ASSERT_TRUE(enginetest::WriteSndfile(path, c.format, 8000, c.channels, Signal(60000, c.channels, 8000)));
    auto edit = [](Editor& e) {
      e.SetSelected(true);
      e.SetSelectionStart(20000);
      e.SetSelectionEnd(30000);
      return e.Delete();
    };
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
      step("OpenFile", e.OpenFile(path));
      step("the cut", edit(e));
    }));
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(path), kOk);
    ASSERT_EQ(edit(ref), kOk);

    ASSERT_EQ(ref.TotalSamples(), 50000);
    ExpectRecoveredAs(dir, ref);
  }
}

// A session of many edits of every kind, ended at different points: the description kept in
// step with each of them (a whole one, then records of the changes, rewritten whole when they
// have filled their room) brings back exactly the last document.
TEST(CrashRecovery, LongSessionsComeBackExactlyWhereverTheyEnd) {
  const std::string dir = sonvia::test::MakeTempDir("crash4");
  const std::string wav = dir + "/take.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, Signal(400000, 2, 8000)));
  for (const int edits : {1, 60, 900}) {
    SCOPED_TRACE(std::to_string(edits) + " edits");
    const std::string work = sonvia::test::MakeTempDir("w");
    const std::string expected = work + "/expected.f32";
    ASSERT_TRUE(RunAndDie(work, [&](Editor& e, Steps& step) {
      step("OpenFile", e.OpenFile(wav));
      if (!step.Failed().empty()) return;
      std::mt19937 rng(static_cast<unsigned>(edits));
      auto pick = [&](int64_t n) { return n > 0 ? static_cast<int64_t>(rng() % static_cast<uint32_t>(n)) : 0; };
      auto select = [&](int64_t longest) {
        const int64_t total = e.TotalSamples();
        const int64_t at = pick(total - 1), len = 1 + pick(std::min(longest, total - at - 1));
        e.SetSelected(true);
        e.SetSelectionStart(at);
        e.SetSelectionEnd(at + len);
      };
      for (int i = 0; i < edits; ++i) {
        switch (i == 0 ? 3 : rng() % 8) {
          case 0: select(20000), e.Cut(); break;
          case 1: e.SetSelected(false), e.SetCursor(pick(e.TotalSamples())), e.Paste(); break;
          case 2: select(5000), e.Delete(); break;
          case 3: select(3000), e.ApplyEffect([](auto& in, auto& out, auto& p) { return effects::Invert(in, out, p); }); break;
          case 4: e.Undo(); break;
          case 5: e.Redo(); break;
          case 6: e.AddMarker(pick(e.TotalSamples()), pick(100), "m" + std::to_string(i)); break;
          default: select(8000), e.Copy(); break;
        }
      }
      std::ofstream out(expected, std::ios::binary);
      for (int c = 0; c < 2; ++c) {
        const auto samples = Channel(e, c);
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
      }
      for (const Marker& m : e.Markers()) out << m.position << ' ' << m.length << ' ' << m.name << '\n';
    }));
    const std::string want = enginetest::ReadBytes(expected);
    ASSERT_FALSE(want.empty()) << "the session did not run";
    Editor next;
    ASSERT_EQ(next.SetTempDir(work), kOk);
    ASSERT_TRUE(next.HasLeftoverDocument());
    ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
    std::string got;
    for (int c = 0; c < 2; ++c) {
      const auto samples = Channel(next, c);
      got.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    }
    for (const Marker& m : next.Markers()) got += std::to_string(m.position) + ' ' + std::to_string(m.length) + ' ' + m.name + '\n';
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
  }
}

// A description changed by a damaged disk or a stray write is refused, not read as another
// document or as none, and the leftover stays for a later start: each byte of the header's
// index and of the description (a whole one and journal records after it) changed in turn,
// and the index's length made 0 and -1. The leftover, mended, still comes back whole.
TEST(CrashRecovery, ADamagedDescriptionIsRefusedAndKept) {
  const std::string dir = sonvia::test::MakeTempDir("damaged");
  const std::string wav = dir + "/take.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, Signal(30000, 1, 8000)));
  auto edit = [&](Editor& e, Steps& step) {
    e.SetSelected(true);
    e.SetSelectionStart(2000);
    e.SetSelectionEnd(9000);
    step("the effect", e.ApplyEffect([](auto& i, auto& o, auto& p) { return effects::Invert(i, o, p); }));
    e.SetSelectionStart(12000);
    e.SetSelectionEnd(15000);
    step("the cut", e.Delete());
    step("AddMarker", e.AddMarker(4000, 10, "verse"));
  };
  const std::string work = sonvia::test::MakeTempDir("w");
  ASSERT_TRUE(RunAndDie(work, [&](Editor& e, Steps& step) {
    step("OpenFile", e.OpenFile(wav));
    if (step.Failed().empty()) edit(e, step);
  }));
  Editor ref;
  ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
  ASSERT_EQ(ref.OpenFile(wav), kOk);
  Steps steps;
  edit(ref, steps);
  ASSERT_EQ(steps.Failed(), "");

  const int fd = ::open((work + "/Sonvia4.tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The header's index: where the description lies and how long it is, then their check.
  constexpr off_t kIndexAt = 16, kIndexBytes = 24;
  int64_t index[2] = {0, 0};
  ASSERT_EQ(::pread(fd, index, sizeof index, kIndexAt), static_cast<ssize_t>(sizeof index));
  ASSERT_GT(index[0], 0);
  ASSERT_GT(index[1], 0);
  std::vector<off_t> places;
  for (off_t at = kIndexAt; at < kIndexAt + kIndexBytes; ++at) places.push_back(at);
  for (off_t at = 0; at < index[1]; ++at) places.push_back(index[0] + at);
  // A start on the leftover as it is now refuses it and keeps it.
  auto refusedAndKept = [&](const std::string& what) {
    SCOPED_TRACE(what);
    Editor next;
    ASSERT_EQ(next.SetTempDir(work), kOk);
    ASSERT_TRUE(next.HasLeftoverDocument()) << "taken for a file without a document";
    EXPECT_EQ(next.RecoverLeftoverDocument(), kFailed);
    EXPECT_TRUE(next.HasLeftoverDocument());
    EXPECT_TRUE(std::filesystem::exists(work + "/Sonvia4.tmp"));
  };
  for (const off_t at : places) {
    char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
    const char changed = static_cast<char>(byte ^ 0x10);
    ASSERT_EQ(::pwrite(fd, &changed, 1, at), 1);
    refusedAndKept("byte " + std::to_string(at) + " changed");
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    if (HasFailure()) break;
  }
  for (const int64_t length : {int64_t{0}, int64_t{-1}}) {
    ASSERT_EQ(::pwrite(fd, &length, sizeof length, kIndexAt + 8), static_cast<ssize_t>(sizeof length));
    refusedAndKept("the length made " + std::to_string(length));
  }
  ASSERT_EQ(::pwrite(fd, &index[1], sizeof index[1], kIndexAt + 8), static_cast<ssize_t>(sizeof index[1]));
  ::close(fd);
  ExpectRecoveredAs(work, ref);
}

TEST(CrashRecovery, OnlyUnsavedWorkIsOfferedAndNoDiscardsIt) {
  const std::string dir = sonvia::test::MakeTempDir("crash2");
  const std::string wav = dir + "/take.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Signal(8000, 1, 8000)));
  struct Case {
    const char* name;
    std::function<void(Editor&, Steps&)> work;
    bool offered;
  };
  const Case cases[] = {
      {"opened, unchanged", [&](Editor& e, Steps& step) { step("OpenFile", e.OpenFile(wav)); }, false},
      {"edited, then saved", [&](Editor& e, Steps& step) {
         step("OpenFile", e.OpenFile(wav));
         e.SetCursor(10);
         step("the effect", e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }));
         step("SaveFile", e.SaveFile(dir + "/saved.wav", SaveFormat{kTypeWav}, false));
       }, false},
      {"edited, then undone", [&](Editor& e, Steps& step) {
         step("OpenFile", e.OpenFile(wav));
         step("the effect", e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }));
         step("Undo", e.Undo());
       }, false},
      {"new, empty", [](Editor& e, Steps& step) { step("NewDocument", e.NewDocument(8000, 1)); }, false},
      {"recorded, never saved", [](Editor& e, Steps&) { enginetest::Load(e, {std::vector<float>(4000, 0.25f)}, 8000); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string work = sonvia::test::MakeTempDir("w");
    ASSERT_TRUE(RunAndDie(work, c.work));
    Editor next;
    ASSERT_EQ(next.SetTempDir(work), kOk);
    EXPECT_EQ(next.HasLeftoverDocument(), c.offered);
    if (!c.offered) continue;
    next.DiscardLeftoverDocument();
    EXPECT_FALSE(next.HasLeftoverDocument());
    Editor third;
    ASSERT_EQ(third.SetTempDir(work), kOk);
    EXPECT_FALSE(third.HasLeftoverDocument()) << "No is not asked again";
  }
}

// A run that found a leftover works in a numbered sibling of the work file. When that run
// ends without clean-up too, whatever was answered about the first leftover, its own unsaved
// document is offered at the next start; and two leftovers are offered one after the other.
TEST(CrashRecovery, ARunThatFoundALeftoverAndEndedWithoutCleanUpIsOfferedToo) {
  const std::vector<float> first(4000, 0.25f), second(3000, -0.5f);
  const auto loadSecond = [&](Editor& e) { enginetest::Load(e, {second}, 8000); };
  // The second run's answer to the first leftover, then its own work.
  struct Case {
    const char* name;
    std::function<void(Editor&, Steps&)> secondRun;
    std::vector<std::vector<float>> offered;  // at the following starts, each recovered
  };
  auto firstEdited = first;
  firstEdited.erase(firstEdited.begin() + 1000, firstEdited.begin() + 2000);
  const Case cases[] = {
      {"No, then a new document", [&](Editor& e, Steps& step) {
         step("a leftover is offered", e.HasLeftoverDocument() ? kOk : kFailed);
         e.DiscardLeftoverDocument();
         loadSecond(e);
       }, {second}},
      {"Yes, then an edit", [&](Editor& e, Steps& step) {
         step("RecoverLeftoverDocument", e.RecoverLeftoverDocument());
         e.SetSelected(true);
         e.SetSelectionStart(1000);
         e.SetSelectionEnd(2000);
         step("Delete", e.Delete());
       }, {firstEdited}},
      {"no answer, a new document", [&](Editor& e, Steps& step) {
         step("a leftover is offered", e.HasLeftoverDocument() ? kOk : kFailed);
         loadSecond(e);
       }, {first, second}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = sonvia::test::MakeTempDir("twice");
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps&) { enginetest::Load(e, {first}, 8000); }));
    ASSERT_TRUE(RunAndDie(dir, c.secondRun));
    for (const std::vector<float>& expected : c.offered) {
      Editor next;
      ASSERT_EQ(next.SetTempDir(dir), kOk);
      ASSERT_TRUE(next.HasLeftoverDocument()) << "a document of " << expected.size() << " samples";
      ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
      EXPECT_EQ(enginetest::FirstDifference(Channel(next, 0), expected), "");
    }
    {
      Editor last;
      ASSERT_EQ(last.SetTempDir(dir), kOk);
      EXPECT_FALSE(last.HasLeftoverDocument());
    }
    EXPECT_TRUE(Names(dir).empty()) << "work files left behind";
  }
}

// The kernel may let go of a killed run's lock on its work file a little after the run is
// gone; a start meanwhile must still find that run's audio, and never the audio of a copy
// that is running.
TEST(CrashRecovery, ALockOutlivingItsRunIsWaitedForAndALiveCopysFileIsLeftAlone) {
  {
    SCOPED_TRACE("the run has ended, its lock lingers");
    const std::string dir = sonvia::test::MakeTempDir("linger");
    const std::vector<float> take(4000, 0.25f);
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps&) { enginetest::Load(e, {take}, 8000); }));
    const int fd = ::open((dir + "/Sonvia4.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // stands in for the lock the kernel has not let go yet
    std::thread letGo([fd] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::close(fd);
    });
    Editor next;
    const Status st = next.SetTempDir(dir);
    letGo.join();
    ASSERT_EQ(st, kOk);
    ASSERT_TRUE(next.HasLeftoverDocument());
    ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
    EXPECT_EQ(enginetest::FirstDifference(Channel(next, 0), take), "");
  }
  {
    SCOPED_TRACE("another copy is running");
    const std::string dir = sonvia::test::MakeTempDir("live");
    int ready[2], quit[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(quit), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      ::close(quit[1]);
      Editor* e = new Editor();
      const char ok = e->SetTempDir(dir) == kOk ? 1 : 0;
      if (ok) enginetest::Load(*e, {std::vector<float>(4000, 0.5f)}, 8000);
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(quit[0], &c, 1);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(quit[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1) << "the running copy made its document";
    {
      Editor second;
      ASSERT_EQ(second.SetTempDir(dir), kOk);
      EXPECT_FALSE(second.HasLeftoverDocument()) << "the running copy's document is not offered";
      EXPECT_NE(second.WorkFilePath(), dir + "/Sonvia4.tmp");
    }
    ::close(quit[1]);
    ::close(ready[0]);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  }
}

// A take goes to the recording file, a work file of its own: killed during the take or after
// it, the next start gets the document back with the take's samples, not silence in their place.
TEST(CrashRecovery, ATakeInTheRecordingFileComesBack) {
  const std::vector<float> before(4000, 0.25f);
  std::vector<float> take(kBlockFrames + 50000);  // the take fills one block and goes on in the next
  for (size_t i = 0; i < take.size(); ++i) take[i] = static_cast<float>(i % 1000) / 2000.0f - 0.25f;
  std::vector<float> whole = before;
  whole.insert(whole.end(), take.begin(), take.end());
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "killed after the take" : "killed during the take");
    const std::string dir = sonvia::test::MakeTempDir("rec");
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
      e.SetRecordFile(dir + "/Sonvia4.wav");
      enginetest::Load(e, {before}, 8000);
      step("BeginRecording", e.BeginRecording());
      for (size_t at = 0; at < take.size(); at += 8000) {
        const float* p[1] = {take.data() + at};
        step("AppendRecording", e.AppendRecording(p, std::min<int64_t>(8000, static_cast<int64_t>(take.size() - at))));
      }
      if (ended) step("EndRecording", e.EndRecording());
    }));
    Editor next;
    ASSERT_EQ(next.SetTempDir(dir), kOk);
    next.SetRecordFile(dir + "/Sonvia4.wav");
    ASSERT_TRUE(next.HasLeftoverDocument());
    ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
    EXPECT_EQ(next.SampleRate(), 8000);
    EXPECT_EQ(enginetest::FirstDifference(Channel(next, 0), whole), "");
  }
}

// A file the document was read from in place that is gone or shorter at the next start: its
// part comes back as silence and the file is named, so the user hears of it; the edited part
// that lay in the work file comes back whole.
TEST(CrashRecovery, ASourceFileGoneOrShortenedIsNamed) {
  const int64_t frames = 40000;
  const auto sig = Signal(frames, 1, 8000);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> afterCrash;
    int64_t silentFrom;  // where the silence starts in the recovered document
  };
  const Case cases[] = {
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, 0},
      // 16-bit mono after a 44-byte header: the first 10000 frames stay.
      {"shortened", [](const std::string& p) { std::filesystem::resize_file(p, 44 + 2 * 10000); }, 10000},
      {"as it was", [](const std::string&) {}, frames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = sonvia::test::MakeTempDir("gone");
    const std::string wav = dir + "/voice.wav";
    ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, sig));
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
      step("OpenFile", e.OpenFile(wav));
      // The last frames are changed into the work file; the rest is read from the file.
      e.SetSelected(true);
      e.SetSelectionStart(frames - 1000);
      e.SetSelectionEnd(frames);
      step("the effect", e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }));
    }));
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(wav), kOk);
    ref.SetSelected(true);
    ref.SetSelectionStart(frames - 1000);
    ref.SetSelectionEnd(frames);
    ASSERT_EQ(ref.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }), kOk);
    std::vector<float> expected = Channel(ref, 0);
    if (c.silentFrom < frames) std::fill(expected.begin() + c.silentFrom, expected.end() - 1000, 0.0f);

    c.afterCrash(wav);
    Editor next;
    ASSERT_EQ(next.SetTempDir(dir), kOk);
    ASSERT_TRUE(next.HasLeftoverDocument());
    std::vector<std::string> unreadable{"left from before"};
    ASSERT_EQ(next.RecoverLeftoverDocument(&unreadable), kOk);
    EXPECT_EQ(unreadable, c.silentFrom == frames ? std::vector<std::string>{} : std::vector<std::string>{wav});
    EXPECT_EQ(enginetest::FirstDifference(Channel(next, 0), expected), "");
  }
}

// Once the document of a killed run is recovered or refused, nothing refers to the takes in
// its recording file any more: the file goes. Gone before the start, its take is silence and
// the file is named.
TEST(CrashRecovery, TheOldRecordingFileGoesOnceNothingRefersToIt) {
  const std::vector<float> before(4000, 0.25f), take(30000, -0.5f);
  struct Case {
    const char* name;
    bool recover, removedBefore;
  };
  const Case cases[] = {{"recovered", true, false}, {"refused", false, false}, {"gone before the start", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = sonvia::test::MakeTempDir("recgone");
    const std::string rec = dir + "/Sonvia4.wav";
    ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
      e.SetRecordFile(rec);
      enginetest::Load(e, {before}, 8000);
      step("BeginRecording", e.BeginRecording());
      const float* p[1] = {take.data()};
      step("AppendRecording", e.AppendRecording(p, static_cast<int64_t>(take.size())));
      step("EndRecording", e.EndRecording());
    }));
    ASSERT_TRUE(std::filesystem::exists(rec));
    if (c.removedBefore) std::filesystem::remove(rec);
    Editor next;
    ASSERT_EQ(next.SetTempDir(dir), kOk);
    next.SetRecordFile(rec);
    ASSERT_TRUE(next.HasLeftoverDocument());
    if (c.recover) {
      std::vector<std::string> unreadable;
      ASSERT_EQ(next.RecoverLeftoverDocument(&unreadable), kOk);
      std::vector<float> whole = before;
      whole.insert(whole.end(), take.begin(), take.end());
      const std::vector<float> got = Channel(next, 0);
      if (c.removedBefore) {
        // The take is silence (the recording may have kept the samples before it there too).
        ASSERT_EQ(got.size(), whole.size());
        EXPECT_EQ(std::count(got.begin() + static_cast<std::ptrdiff_t>(before.size()), got.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(take.size()));
      } else {
        EXPECT_EQ(enginetest::FirstDifference(got, whole), "");
      }
      EXPECT_EQ(unreadable, c.removedBefore ? std::vector<std::string>{rec} : std::vector<std::string>{});
    } else {
      next.DiscardLeftoverDocument();
    }
    EXPECT_FALSE(std::filesystem::exists(rec)) << "the old recording file stays";
    // The next take still goes to a recording file of that name.
    ASSERT_EQ(next.BeginRecording(), kOk);
    const float* p[2] = {take.data(), take.data()};  // mono when recovered, the new document's channels when refused
    ASSERT_EQ(next.AppendRecording(p, 100), kOk);
    ASSERT_EQ(next.EndRecording(), kOk);
    EXPECT_EQ(next.RecordFilePath(), rec);
  }
}

// A recovery that finds no room for the copy fails and keeps the leftover: the next start
// offers it again and gets the whole document back.
TEST(CrashRecovery, ARecoveryWithoutRoomKeepsTheLeftoverForTheNextStart) {
  const std::string dir = sonvia::test::MakeTempDir("recfull");
  const std::vector<float> samples = Signal(600000, 1, 8000);
  ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps&) { enginetest::Load(e, {samples}, 8000); }));
  {
    Editor next;
    ASSERT_EQ(next.SetTempDir(dir), kOk);
    ASSERT_TRUE(next.HasLeftoverDocument());
    Status st;
    {
      sonvia::test::FullDisk full(std::filesystem::file_size(next.WorkFilePath()) + 4096);
      st = next.RecoverLeftoverDocument();
    }
    EXPECT_EQ(st, kDiskFull);
    EXPECT_TRUE(next.HasLeftoverDocument());
  }
  Editor later;
  ASSERT_EQ(later.SetTempDir(dir), kOk);
  ASSERT_TRUE(later.HasLeftoverDocument()) << "the leftover went with the failed recovery";
  ASSERT_EQ(later.RecoverLeftoverDocument(), kOk);
  EXPECT_EQ(enginetest::FirstDifference(Channel(later, 0), samples), "");
}

// The recording file a killed run names but a running copy now uses is left alone.
TEST(CrashRecovery, ARecordingFileInUseByARunningCopyStays) {
  const std::string dir = sonvia::test::MakeTempDir("recbusy");
  const std::string rec = dir + "/Sonvia4.wav";
  const std::vector<float> take(20000, 0.5f);
  ASSERT_TRUE(RunAndDie(dir, [&](Editor& e, Steps& step) {
    e.SetRecordFile(rec);
    enginetest::Load(e, {std::vector<float>(100, 0.0f)}, 8000);
    step("BeginRecording", e.BeginRecording());
    const float* p[1] = {take.data()};
    step("AppendRecording", e.AppendRecording(p, static_cast<int64_t>(take.size())));
    step("EndRecording", e.EndRecording());
  }));
  // Another editor records into that file now (it was free: the run that made it has ended).
  Editor live;
  ASSERT_EQ(live.SetTempDir(sonvia::test::MakeTempDir("live")), kOk);
  live.SetRecordFile(rec);
  enginetest::Load(live, {std::vector<float>(100, 0.0f)}, 8000);
  ASSERT_EQ(live.BeginRecording(), kOk);
  const float* p[1] = {take.data()};
  ASSERT_EQ(live.AppendRecording(p, static_cast<int64_t>(take.size())), kOk);
  ASSERT_EQ(live.EndRecording(), kOk);
  ASSERT_EQ(live.RecordFilePath(), rec);

  Editor next;
  ASSERT_EQ(next.SetTempDir(dir), kOk);
  ASSERT_TRUE(next.HasLeftoverDocument());
  next.DiscardLeftoverDocument();
  EXPECT_TRUE(std::filesystem::exists(rec));
  std::vector<float> liveDocument(100, 0.0f);
  liveDocument.insert(liveDocument.end(), take.begin(), take.end());
  EXPECT_EQ(enginetest::FirstDifference(Channel(live, 0), liveDocument), "") << "the running copy's take";
  EXPECT_FALSE(std::filesystem::exists(rec + ".1")) << "nothing is left beside it";
}

// ---- headers that lie ----

// A WAV header's rate beyond what a document may have is refused on every road: libsndfile
// takes rates up to 10 MHz, FFmpeg any it is given.
TEST(LyingHeaders, RatesBeyondTheDocumentLimitAreRefused) {
  const std::string dir = sonvia::test::MakeTempDir("rate");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  for (const uint32_t rate : {768001u, 1000000u, 2147483647u}) {
    SCOPED_TRACE(rate);
    const std::string path = dir + "/lying.wav";
    ASSERT_TRUE(enginetest::WriteSndfile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(400, 0.1f)));
    std::string bytes = enginetest::ReadBytes(path);
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    std::memcpy(&bytes[24], &rate, 4);
    const uint32_t byteRate = rate * 2;
    std::memcpy(&bytes[28], &byteRate, 4);
    enginetest::WriteBytes(path, bytes);
    EXPECT_EQ(e.OpenFile(path), kUnsupportedFormat);
    ASSERT_EQ(e.NewDocument(8000, 1), kOk);
    EXPECT_EQ(e.PasteFromFile(path), kUnsupportedFormat);
    EXPECT_EQ(e.TotalSamples(), 0);
  }
  // The limit itself still opens.
  const std::string top = dir + "/top.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(top, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kMaxSampleRate, 1, std::vector<float>(400, 0.1f)));
  ASSERT_EQ(e.OpenFile(top), kOk);
  EXPECT_EQ(e.SampleRate(), kMaxSampleRate);
}

// A header's rate below what a document may have is refused on every road as well: a rate
// of a few hertz brought to a format's rate on saving is a ratio of tens of thousands.
TEST(LyingHeaders, RatesBelowTheDocumentLimitAreRefused) {
  const std::string dir = sonvia::test::MakeTempDir("lowrate");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  const std::vector<float> tone = Signal(400, 1, 8000);
  // A WAV written at 8 kHz whose header then claims `rate`.
  const auto wavClaiming = [&](const std::string& path, int format, uint32_t rate) {
    if (!enginetest::WriteSndfile(path, format, 8000, 1, tone)) return false;
    std::string bytes = enginetest::ReadBytes(path);
    if (bytes.substr(12, 4) != "fmt ") return false;
    const uint32_t blockAlign = static_cast<uint8_t>(bytes[32]), byteRate = rate * blockAlign;
    std::memcpy(&bytes[24], &rate, 4);
    std::memcpy(&bytes[28], &byteRate, 4);
    enginetest::WriteBytes(path, bytes);
    return true;
  };
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    bool opens;
  };
  const Case cases[] = {
      {"16-bit WAV at 1 Hz", [&](const std::string& p) { return wavClaiming(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1); }, false},
      {"float WAV at 2 Hz", [&](const std::string& p) { return wavClaiming(p, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2); }, false},
      {"24-bit WAV at 999 Hz", [&](const std::string& p) { return wavClaiming(p, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 999); }, false},
      {"FLAC at 82 Hz", [&](const std::string& p) { return enginetest::WriteSndfile(p, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 82, 1, tone); }, false},
      {"Matroska (FFmpeg) at 2 Hz", [&](const std::string& p) { return enginetest::WriteFfmpeg(p, "matroska", "pcm_s16le", 2, 1, tone, 0); }, false},
      {"WAV at the lowest rate", [&](const std::string& p) { return wavClaiming(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kMinSampleRate); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/low." + (std::string(c.name).find("FLAC") != std::string::npos ? "flac"
                                              : std::string(c.name).find("Matroska") != std::string::npos ? "mka"
                                                                                                          : "wav");
    ASSERT_TRUE(c.make(path));
    ASSERT_EQ(e.NewDocument(8000, 1), kOk);
    if (c.opens) {
      ASSERT_EQ(e.OpenFile(path), kOk);
      EXPECT_EQ(e.SampleRate(), kMinSampleRate);
      continue;
    }
    EXPECT_EQ(e.OpenFile(path), kUnsupportedFormat);
    EXPECT_EQ(e.PasteFromFile(path), kUnsupportedFormat);
    EXPECT_EQ(e.MixFromFile(50, path, 50), kUnsupportedFormat);
    EXPECT_EQ(e.TotalSamples(), 0);
    std::remove(path.c_str());
  }
}

// ---- memory running out ----

// The most address space a child may take beyond what it has: far less than a buffer for a
// whole write at a ratio of tens of thousands, plenty for the work in pieces.
void LimitAddressSpace(rlim_t extra) {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
  rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A write at 2 Hz to a 44.1 kHz format: the samples are converted and encoded in pieces, so a
// whole chunk of the engine's save (64 Ki frames, 1.4 G frames once converted) needs no more
// memory than a short one; here the disk fills first and says so.
TEST(OutOfMemory, ConvertingALowRateToAFormatsRateWorksInPieces) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
  const std::string dir = sonvia::test::MakeTempDir("pieces");
  const std::string path = dir + "/out.raw";
  const Status s = InChild([&] {
    OutputFormat f;
    f.SetRaw(kRawPcm, 44100, 1, 16);
    auto enc = CreateEncoder(f, kTypeRaw, path);
    EncodeInput in;
    in.sampleRate = 2;
    in.channels = 1;
    if (!enc || enc->Open(path, in) != kOk) return kInvalidArg;
    LimitAddressSpace(rlim_t{512} << 20);
    LimitFileSize(rlim_t{1} << 20);
    const std::vector<float> chunk(65536, 0.25f);
    return enc->Write(chunk.data(), static_cast<int64_t>(chunk.size()));
  });
  EXPECT_EQ(s, kDiskFull) << "the child ended or the encoder failed otherwise";
}

// An operation that cannot get memory fails with its status; the document, the undo steps
// and the editor stay as they were and take the next operation.
TEST(OutOfMemory, AnOperationThatCannotGetMemoryKeepsTheDocument) {
  const std::string dir = sonvia::test::MakeTempDir("nomem");
  Editor e;
  ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
  const std::vector<float> samples = Signal(8000, 1, 8000);
  enginetest::Load(e, {samples}, 8000);
  const bool couldUndo = e.CanUndo();
  const EffectFunction greedy = [](const RangeReader&, RangeWriter&, Progress&) -> Status { throw std::bad_alloc(); };
  EXPECT_EQ(e.ApplyEffect(greedy), kOutOfMemory);
  EXPECT_EQ(Channel(e, 0), samples);
  EXPECT_EQ(e.CanUndo(), couldUndo);
  EXPECT_EQ(e.ApplyEffect([](const RangeReader& in, RangeWriter& out, Progress& p) { return effects::Invert(in, out, p); }),
            kOk);
  EXPECT_EQ(Channel(e, 0)[10], -samples[10]);
}

// ---- where a save lands ----

class SaveTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sonvia::test::MakeTempDir("targets");
    ASSERT_EQ(e.SetTempDir(dir + "/w.tmp"), kOk);
    enginetest::Load(e, {std::vector<float>(8000, 0.5f)}, 8000);
    wav16.chosen = e.DocumentFormat();
    wav16.chosen->SetPcm(0, 0, 16);
  }
  // The samples a WAV file holds, or none.
  std::vector<float> Samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> v(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, v.data(), info.frames);
    sf_close(f);
    return v;
  }
  std::string dir;
  Editor e;
  SaveFormat wav16{kTypeWav};  // 16-bit PCM at the document's rate and channels
};

TEST_F(SaveTargets, LinksLeadToTheFileTheyName) {
  // A symbolic link: the file it names gets the audio, the link stays a link.
  const std::string real = dir + "/real.wav", link = dir + "/link.wav";
  enginetest::WriteBytes(real, "old");
  ASSERT_EQ(symlink("real.wav", link.c_str()), 0);
  ASSERT_EQ(e.SaveFile(link, wav16, false), kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Samples(real).size(), 8000u);
  // One that names a file not there yet creates it.
  ASSERT_EQ(symlink("made.wav", (dir + "/dangling.wav").c_str()), 0);
  ASSERT_EQ(e.SaveFile(dir + "/dangling.wav", wav16, false), kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/dangling.wav"));
  EXPECT_EQ(Samples(dir + "/made.wav").size(), 8000u);

  // Hard links: every name sees the new audio; the file stays the same file.
  const std::string a = dir + "/a.wav", b = dir + "/b.wav";
  enginetest::WriteBytes(a, std::string(100000, 'x'));
  ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(a.c_str(), &before), 0);
  ASSERT_EQ(e.SaveFile(a, wav16, false), kOk);
  struct stat after {};
  ASSERT_EQ(stat(b.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(Samples(b).size(), 8000u);
  EXPECT_EQ(Samples(b), Samples(a));
  for (const auto& n : Names(dir)) EXPECT_NE(n.rfind(".~sonvia.", 0), 0u) << n;
}

// In a sticky folder everyone may write to (like the temporary folder), a link is followed
// only where the kernel's protected-symlinks rule would follow it: the user's own links and
// the folder owner's. Another user's link is refused and changes nothing, wherever it points.
TEST_F(SaveTargets, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made as root here";
  const uid_t me = geteuid(), other = 65534;  // nobody
  // The link in the shared folder names the file saved to, or the folder holding it (the save
  // then goes through it); the user may reach it through a link of the user's own.
  enum Reach { kLinkToFile, kLinkToFolder, kOwnLinkToIt };
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    Reach reach;
    bool dangling, followed;
  };
  const Case cases[] = {
      {"another user's link in a shared folder", 01777, me, other, kLinkToFile, false, false},
      {"another user's dangling link in a shared folder", 01777, me, other, kLinkToFile, true, false},
      {"another user's link to a folder in a shared folder", 01777, me, other, kLinkToFolder, false, false},
      {"the user's own link to another user's link in a shared folder", 01777, me, other, kOwnLinkToIt, false, false},
      {"the user's own link in a shared folder", 01777, me, me, kLinkToFile, false, true},
      {"the user's own link to a folder in a shared folder", 01777, me, me, kLinkToFolder, false, true},
      {"the user's own link to the user's own link in a shared folder", 01777, me, me, kOwnLinkToIt, false, true},
      {"a link of the shared folder's owner", 01777, other, other, kLinkToFile, false, true},
      {"another user's link in a folder that is not sticky", 0777, me, other, kLinkToFile, false, true},
      {"another user's link to a folder in a folder that is not sticky", 0777, me, other, kLinkToFolder, false, true},
      {"another user's link in a sticky folder only its owner writes", 01755, me, other, kLinkToFile, false, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(++i), shared = dir + "/shared" + n, victimFolder = dir + "/home" + n,
                      victim = victimFolder + "/precious.wav";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(victimFolder.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    if (!c.dangling) enginetest::WriteBytes(victim, "precious");
    const std::string link = shared + "/lnk";
    ASSERT_EQ(symlink((c.reach == kLinkToFolder ? victimFolder : victim).c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    std::string saveTo = c.reach == kLinkToFolder ? link + "/precious.wav" : link;
    if (c.reach == kOwnLinkToIt) {
      saveTo = dir + "/mine" + n + ".wav";
      ASSERT_EQ(symlink(link.c_str(), saveTo.c_str()), 0);
    }
    const Status s = e.SaveFile(saveTo, wav16, false);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (c.followed) {
      EXPECT_EQ(s, kOk);
      EXPECT_EQ(Samples(victim).size(), 8000u);
    } else {
      EXPECT_EQ(s, kUntrustedLink);
      if (c.dangling)
        EXPECT_FALSE(std::filesystem::exists(victim));
      else
        EXPECT_EQ(enginetest::ReadBytes(victim), "precious");
    }
    EXPECT_EQ(Names(shared), std::vector<std::string>{"lnk"});
    EXPECT_EQ(Names(victimFolder), c.dangling ? std::vector<std::string>{} : std::vector<std::string>{"precious.wav"});
  }
}

// A new file gets the permissions every new file of the process gets (the process's
// file-creation mask, which saving leaves alone); a replaced file keeps its own.
TEST_F(SaveTargets, NewFilesTakeTheUsualPermissionsAndReplacedOnesKeepTheirs) {
  auto processMask = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return static_cast<mode_t>(0);
  };
  auto mode = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  const mode_t mask = processMask();
  const std::string fresh = dir + "/fresh.wav";
  ASSERT_EQ(e.SaveFile(fresh, wav16, false), kOk);
  EXPECT_EQ(mode(fresh), 0666u & ~mask);
  ASSERT_EQ(chmod(fresh.c_str(), 0604), 0);
  ASSERT_EQ(e.SaveFile(fresh, wav16, false), kOk);
  EXPECT_EQ(mode(fresh), 0604u);
  EXPECT_EQ(processMask(), mask);
}

TEST_F(SaveTargets, ReadOnlyFilesAreRefusedAsSuch) {
  const std::string ro = dir + "/locked.wav";
  enginetest::WriteBytes(ro, "keep me");
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  EXPECT_EQ(e.SaveFile(ro, wav16, false), kWriteProtected);
  EXPECT_EQ(enginetest::ReadBytes(ro), "keep me");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"locked.wav", "w.tmp"}));
}

TEST_F(SaveTargets, NamesUpToTheLimitSave) {
  for (const size_t length : {200u, 248u, 255u}) {
    SCOPED_TRACE(length);
    std::string name = std::string(length - 4, 'n') + ".wav";
    ASSERT_EQ(e.SaveFile(dir + "/" + name, wav16, false), kOk);
    EXPECT_EQ(Samples(dir + "/" + name).size(), 8000u);
    // Multi-byte characters at the cut.
    name = std::string(length - 4 - 11, 'n');
    while (name.size() + 4 + 2 <= length) name += "\xC3\xA9";  // é
    name += ".wav";
    ASSERT_EQ(e.SaveFile(dir + "/" + name, wav16, false), kOk);
  }
}

struct Reporter : EditorListener {
  int fd = -1;
  bool told = false;
  void Progress(int p) override {
    if (p > 0 && p < 100 && !told) {
      told = true;
      const char c = 1;
      (void)!::write(fd, &c, 1);
    }
  }
};

// A save killed half way leaves the old file; its temporary goes with the next save there.
TEST_F(SaveTargets, AKilledSaveLeavesTheOldFileAndItsLeftoverGoesLater) {
  const std::string target = dir + "/take.ogg";
  enginetest::WriteBytes(target, "the old take");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Editor* child = new Editor();
    child->SetTempDir(dir + "/child.tmp");
    const auto sig = Signal(120 * 44100, 1);
    enginetest::Load(*child, {sig});
    Reporter r;
    r.fd = fds[1];
    child->SetListener(&r);
    child->SaveFile(target, SaveFormat{kTypeOgg}, false);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(fds[0], &c, 1), 1) << "the save started";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(enginetest::ReadBytes(target), "the old take");
  std::vector<std::string> left;
  for (const auto& n : Names(dir))
    if (n.rfind(".~sonvia.take.ogg.", 0) == 0) left.push_back(n);
  ASSERT_EQ(left.size(), 1u);
  // A leftover of a while ago (a just-made one may belong to a save starting right now).
  const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/" + left[0]).c_str(), old, 0), 0);
  // Another program's file of a similar name stays.
  enginetest::WriteBytes(dir + "/.take.ogg.abcdef", "not ours");
  ASSERT_EQ(e.SaveFile(dir + "/other.wav", wav16, false), kOk);
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + left[0]));
  EXPECT_TRUE(std::filesystem::exists(dir + "/.take.ogg.abcdef"));
}

// ---- a file read in place, rewritten by another program ----

// Opening a file (tags included) leaves it read where it lies: none of its samples are copied
// into the work file while no other program writes into it.
TEST_F(SaveTargets, AnOpenedFileStaysReadInPlace) {
  const std::string src = dir + "/tagged.wav";
  constexpr int64_t kFrames = 200000;
  ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Signal(kFrames, 2, 44100)));
  ASSERT_EQ(e.OpenFile(src), kOk);
  EXPECT_LT(e.WorkBytesInUse(), kFrames * 2 * 2);
  EXPECT_EQ(e.SaveFile(dir + "/copy.wav", SaveFormat{kTypeWav}, false), kOk);
}

TEST_F(SaveTargets, AFileReplacedUnderTheDocumentOrChangedWithoutALeaseIsToldBeforeSaving) {
  const std::string src = dir + "/source.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(8000, 0.25f)));
  ASSERT_EQ(e.OpenFile(src), kOk);
  // Replaced by a new file of the same name (as our own save does): the document keeps the
  // old file's samples, nothing to tell.
  ASSERT_TRUE(enginetest::WriteSndfile(dir + "/new.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(8000, -0.5f)));
  ASSERT_EQ(std::rename((dir + "/new.wav").c_str(), src.c_str()), 0);
  EXPECT_EQ(e.SaveFile(dir + "/copy1.wav", wav16, false), kOk);
  EXPECT_FLOAT_EQ(Channel(e, 0)[100], 0.25f);

  // Written into in place by a program that had the file open for writing before the document
  // was opened: the kernel gives no lease then, so nothing holds the writer back.
  const int writer = ::open(src.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(e.OpenFile(src), kOk);
  const std::string noise(4000, '\x7f');
  ASSERT_EQ(::pwrite(writer, noise.data(), noise.size(), 1000), static_cast<ssize_t>(noise.size()));
  ::close(writer);
  const std::string target = dir + "/copy2.wav";
  EXPECT_EQ(e.SaveFile(target, wav16, false), kSourceChanged);
  EXPECT_FALSE(std::filesystem::exists(target));
  // Told once; a save after that takes the file as it is.
  EXPECT_EQ(e.SaveFile(target, wav16, false), kOk);
}

// The document's samples are copied into the work file while the other program is held back;
// the document and what is saved from it stay the original.
TEST_F(SaveTargets, AFileRewrittenInPlaceUnderTheDocumentKeepsTheDocumentsSamples) {
  struct Case {
    const char* name;
    const char* ext;
    bool truncate;
    int format, channels, rate;
  };
  const Case cases[] = {
      {"WAV 24-bit stereo written over", "wav", false, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 22050},
      {"WAV 16-bit mono emptied and written anew", "wav", true, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000},
      {"WAV float mono written over", "wav", false, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000},
      {"AIFF 16-bit big-endian stereo written over", "aiff", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100},
      {"RF64 8-bit mono emptied and written anew", "wav", true, SF_FORMAT_RF64 | SF_FORMAT_PCM_U8, 1, 8000},
      {"CAF float big-endian stereo written over", "caf", false, SF_FORMAT_CAF | SF_FORMAT_FLOAT, 2, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir + "/rewritten." + c.ext;
    ASSERT_TRUE(enginetest::WriteSndfile(src, c.format, c.rate, c.channels, Signal(150000, c.channels, c.rate)));
    const auto size = std::filesystem::file_size(src);
    ASSERT_EQ(e.OpenFile(src), kOk);
    EXPECT_LT(e.WorkBytesInUse(), 150000) << "read in place";
    const auto left = Channel(e, 0), right = Channel(e, c.channels - 1);
    const double held = RewriteInAnotherProcess(src, c.truncate);
    ASSERT_GE(held, 0.0);
    // Held back only for the copy, not until the kernel gave up waiting for us.
    EXPECT_LT(held, 10.0);
    EXPECT_EQ(std::filesystem::file_size(src), c.truncate ? static_cast<uintmax_t>(kNoiseBytes) : size);
    EXPECT_TRUE(Channel(e, 0) == left);
    EXPECT_TRUE(Channel(e, c.channels - 1) == right);
    // Nothing changed under the document: the save goes ahead, with the original samples.
    const std::string target = dir + "/kept.wav";
    ASSERT_EQ(e.SaveFile(target, SaveFormat{kTypeWav}, false), kOk);
    const auto saved = Samples(target);
    ASSERT_EQ(saved.size(), left.size() * static_cast<size_t>(c.channels));
    EXPECT_NEAR(saved[static_cast<size_t>(1000 * c.channels)], left[1000], 1e-4);
    EXPECT_NEAR(saved[static_cast<size_t>(40000 * c.channels)], left[40000], 1e-4);
    ASSERT_EQ(e.CloseFile(), kOk);
  }
}

// Reads of `path` through the descriptors this process holds fail from now on, as they do
// when the drive the file lies on is pulled: the file still looks the same to fstat, but every
// read ends in an error. Returns how many descriptors it took away.
int PullTheDriveOf(const std::string& path) {
  int pulled = 0;
  const std::string real = std::filesystem::canonical(path).string();
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target.string() != real) continue;
    const int fd = std::stoi(entry.path().filename().string());
    const int dead = ::open(real.c_str(), O_PATH | O_CLOEXEC);  // fstat works, reads fail
    if (dead < 0) continue;
    if (::dup3(dead, fd, O_CLOEXEC) == fd) ++pulled;
    ::close(dead);
  }
  return pulled;
}

// The drive of a file read in place goes away: the samples not edited can no longer be read,
// and a save that would put silence in their place fails instead of reporting success. A save
// of what the work file holds alone (the edited part) still goes ahead.
TEST_F(SaveTargets, AFileReadInPlaceThatCanNoLongerBeReadFailsTheSave) {
  const std::string src = dir + "/stick.wav";
  const auto signal = Signal(40000, 1, 8000);
  ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, signal));
  ASSERT_EQ(e.OpenFile(src), kOk);
  e.SetSelected(true);
  e.SetSelectionStart(10000);
  e.SetSelectionEnd(20000);
  ASSERT_EQ(e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); }), kOk);
  const std::string old = dir + "/old.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(old, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(100, 0.5f)));
  const std::string oldBytes = enginetest::ReadBytes(old);
  ASSERT_GT(PullTheDriveOf(src), 0);
  for (const std::string& target : {dir + "/new.wav", old}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(e.SaveFile(target, wav16, false), kReadFault);
    EXPECT_EQ(e.SaveFile(target, wav16, false), kReadFault) << "not only the first time";
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/new.wav"));
  EXPECT_TRUE(enginetest::ReadBytes(old) == oldBytes) << "the file saved over is as it was";
  EXPECT_EQ(e.SaveFile(dir + "/edited.wav", wav16, true), kOk) << "the selection lies in the work file";
  EXPECT_EQ(Samples(dir + "/edited.wav").size(), 10000u);
}

// A file read in place, held open for writing by another program (so the kernel gives no
// lease and nothing holds that program back), is cut short while the document is saved or an
// effect reads it: the part cut away can no longer be read. The save fails rather than put
// silence in its place, and the file it would have replaced stays as it was; the effect leaves
// the document as it was, and so does an edit whose smoothed join reads it. The document still
// refers to the file: once the file holds its samples again, the document reads them.
TEST_F(SaveTargets, AFileReadInPlaceCutShortWhileItIsReadFailsTheSaveOrEdit) {
  struct Case {
    const char* what;
    int format, channels;
    std::function<Status(Editor&, const std::string& target)> action;
  };
  const auto save = [this](Editor& x, const std::string& target) { return x.SaveFile(target, wav16, false); };
  const auto saveFloat = [](Editor& x, const std::string& target) {
    SaveFormat f{kTypeWav};
    f.chosen = x.DocumentFormat();
    f.chosen->SetPcm(0, 0, 32);
    return x.SaveFile(target, f, false);
  };
  const auto invert = [](Editor& x, const std::string&) {
    return x.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); });
  };
  // Only the smoothed join reads samples, past the point where the file is cut.
  const auto deleteSmoothed = [](Editor& x, const std::string&) {
    x.SetSmoothing(true, 20);
    x.SetSelected(true);
    x.SetSelectionStart(x.TotalSamples() * 8 / 10);
    x.SetSelectionEnd(x.TotalSamples() * 9 / 10);
    return x.Delete();
  };
  const Case cases[] = {
      {"16-bit stereo saved as 16-bit, copied as stored", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, save},
      {"24-bit mono saved as 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, save},
      {"16-bit stereo saved as 32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, saveFloat},
      {"16-bit stereo inverted", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, invert},
      {"24-bit stereo, a stretch deleted", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, deleteSmoothed},
  };
  constexpr int64_t kFrames = 600000;  // several chunks of a save, read on several threads
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = dir + "/held.wav";
    ASSERT_TRUE(enginetest::WriteSndfile(src, c.format, 8000, c.channels, Signal(kFrames, c.channels, 8000)));
    const std::string original = enginetest::ReadBytes(src);
    const int writer = ::open(src.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(e.OpenFile(src), kOk);
    ASSERT_LT(e.WorkBytesInUse(), kFrames) << "read in place";
    std::vector<std::vector<float>> before;
    for (int ch = 0; ch < c.channels; ++ch) before.push_back(Channel(e, ch));
    const std::string targets = sonvia::test::MakeTempDir("cuttarget");
    const std::string old = targets + "/old.wav";
    ASSERT_TRUE(enginetest::WriteSndfile(old, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(100, 0.5f)));
    const std::string oldBytes = enginetest::ReadBytes(old);

    // Cut to a third (inside a frame) when the reading is half-way.
    CutWhenReadPast::Arm(writer, static_cast<int64_t>(original.size()) / 2, static_cast<int64_t>(original.size()) / 3 + 1);
    Status st;
    {
      ReadHookScope hook(&CutWhenReadPast::Hook);
      st = c.action(e, old);
    }
    EXPECT_TRUE(CutWhenReadPast::cut.load()) << "the file was cut while it was read";
    EXPECT_EQ(st, kReadFault);
    EXPECT_TRUE(enginetest::ReadBytes(old) == oldBytes) << "the file saved over is as it was";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(targets), std::filesystem::directory_iterator()), 1)
        << "nothing left beside it";
    EXPECT_FALSE(e.CanUndo()) << "the document is as it was";
    ASSERT_EQ(::pwrite(writer, original.data(), original.size(), 0), static_cast<ssize_t>(original.size()));
    ::close(writer);
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_TRUE(Channel(e, ch) == before[static_cast<size_t>(ch)]) << ch;
    ASSERT_EQ(e.CloseFile(), kOk);
  }
}

// While a piece of work reads a file read in place: a read of `unreadable` on a thread of its
// own, once.
struct ReadElsewhere {
  static inline std::shared_ptr<SourceFile> unreadable;
  static inline std::atomic<bool> done{false};
  static void Hook(const SourceFile& file, int64_t, int64_t) {
    if (&file == unreadable.get() || done.exchange(true)) return;
    std::thread([] {
      char buf[4096];
      unreadable->ReadBytes(44, sizeof buf, buf);
    }).join();
  }
};

// A read of a file read in place that fails on another thread (a drawing, the copy before
// another program writes) while a document is saved is not the save's: the save goes ahead.
TEST_F(SaveTargets, AReadThatFailsOnAnotherThreadDoesNotFailTheSave) {
  const std::string src = dir + "/good.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, Signal(200000, 1, 8000)));
  ASSERT_EQ(e.OpenFile(src), kOk);
  const auto samples = Channel(e, 0);
  const std::string gone = dir + "/gone.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(gone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Signal(8000, 1, 8000)));
  ReadElsewhere::unreadable = SourceFile::Open(gone);
  ASSERT_TRUE(ReadElsewhere::unreadable);
  ASSERT_GT(PullTheDriveOf(gone), 0);
  {
    ReadHookScope hook(&ReadElsewhere::Hook);
    EXPECT_EQ(e.SaveFile(dir + "/saved.wav", wav16, false), kOk);
  }
  EXPECT_TRUE(ReadElsewhere::done.load());
  EXPECT_GT(ReadElsewhere::unreadable->ReadFailures(), 0u) << "the other thread's read failed";
  ReadElsewhere::unreadable.reset();
  const auto saved = Samples(dir + "/saved.wav");
  ASSERT_EQ(saved.size(), samples.size());
  EXPECT_NEAR(saved[150000], samples[150000], 1e-4);
}

// Samples of the document stored in the work file that can no longer be read (its drive went
// away): the save fails instead of writing silence for them.
TEST_F(SaveTargets, SamplesTheWorkFileCanNoLongerGiveFailTheSave) {
  const std::string target = dir + "/from-work.wav";
  ASSERT_GT(PullTheDriveOf(e.WorkFilePath()), 0);
  EXPECT_EQ(e.SaveFile(target, wav16, false), kReadFault);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Another program is about to write into a file read in place whose reads fail: its samples
// are not kept as the silence the reads gave, and the file is read as before.
TEST_F(SaveTargets, SamplesThatCannotBeReadAreNotKeptAsSilence) {
  const std::string src = dir + "/unreadable.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Signal(8000, 1, 8000)));
  Status st = kOk;
  const auto keep = WorkFile::Create(dir + "/keep.tmp", &st);
  ASSERT_TRUE(keep) << st;
  const auto file = SourceFile::Open(src, keep);
  ASSERT_TRUE(file);
  file->Need(44, 44 + 16000);
  ASSERT_GT(PullTheDriveOf(src), 0);
  EXPECT_FALSE(file->KeepNeeded());
  EXPECT_TRUE(file->Kept().empty());
  EXPECT_GT(file->ReadFailures(), 0u);
}

// The names of the editor's own work files (its work file, its recording file) are refused
// as targets: a file saved there would go with the work file when the editor ends.
TEST_F(SaveTargets, TheEditorsOwnWorkFilesAreNoTarget) {
  const std::string work = sonvia::test::MakeTempDir("own");
  {
    Editor x;
    ASSERT_EQ(x.SetTempDir(work), kOk);
    x.SetRecordFile(work + "/Sonvia4.wav");
    enginetest::Load(x, {Signal(8000, 1, 8000)}, 8000);
    const auto before = Channel(x, 0);
    ASSERT_FALSE(x.RecordFilePath().empty()) << "the take went to the recording file";
    const std::string link = work + "/looks-harmless.wav";
    ASSERT_EQ(::symlink((work + "/Sonvia4.tmp").c_str(), link.c_str()), 0);
    for (const std::string& target : {x.WorkFilePath(), x.RecordFilePath(), link}) {
      SCOPED_TRACE(target);
      EXPECT_EQ(x.SaveFile(target, wav16, false), kWorkFileName);
    }
    EXPECT_TRUE(Channel(x, 0) == before);
    ASSERT_EQ(x.SaveFile(work + "/kept.wav", wav16, false), kOk);
  }
  EXPECT_EQ(Samples(work + "/kept.wav").size(), 8000u);
}

}  // namespace
