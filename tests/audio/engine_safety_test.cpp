// What the engine does with a full disk, damaged or hostile input and files other users or
// programs put in its way: nothing is lost, nothing outside is changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "platform/audio/effects/Effects.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/common/TestDirs.h"

using namespace audio;
using enginetest::Channel;
using enginetest::Signal;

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

class FullDisk : public ::testing::TestWithParam<SavePage> {};

// Each page of the save dialog with a document far larger than the disk's room: the save
// fails, and the old file and the folder are as they were.
TEST_P(FullDisk, SaveFailsAndKeepsTheOldFile) {
  const SavePage& page = GetParam();
  const std::string dir = sonvia::test::MakeTempDir("full");
  const std::string work = sonvia::test::MakeTempDir("work");
  const std::string target = dir + "/take.out";
  enginetest::WriteBytes(target, "the previous take");
  const Status s = InChild([&] {
    Editor e;
    if (e.SetTempDir(work + "/w.tmp") != kOk) return kInvalidArg;
    const auto sig = Signal(20 * 44100, 2);
    std::vector<float> l(sig.size() / 2), r(sig.size() / 2);
    for (size_t i = 0; i < l.size(); ++i) l[i] = sig[2 * i], r[i] = sig[2 * i + 1];
    enginetest::Load(e, {l, r});
    SaveFormat format{page.fileType, e.DocumentFormat()};
    page.set(*format.chosen);
    LimitFileSize(16384);
    return e.SaveFile(target, format, false);
  });
  EXPECT_NE(s, kOk);
  EXPECT_NE(s, kInvalidArg) << "the document could not be made";
  EXPECT_TRUE(enginetest::ReadBytes(target) == "the previous take");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"take.out"});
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

// ---- a run that ends without closing ----

// Makes a document in a child process that then ends without any clean-up, as a killed run.
void RunAndDie(const std::string& tempDir, const std::function<void(Editor&)>& work) {
  InChild([&] {
    Editor* e = new Editor();  // never destroyed: the work file stays as a crash leaves it
    if (e->SetTempDir(tempDir) != kOk) return kFailed;
    work(*e);
    return kOk;
  });
}

TEST(CrashRecovery, TheNextStartGetsTheUnsavedAudioBack) {
  const std::string dir = sonvia::test::MakeTempDir("crash");
  const std::string wav = dir + "/take.wav";
  const auto sig = Signal(200000, 2, 44100);
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, sig));
  // A PCM file read in place, edited: the pieces lie partly in the file, partly in the work file.
  std::vector<float> expectedL, expectedR;
  RunAndDie(dir, [&](Editor& e) {
    if (e.OpenFile(wav) != kOk) return;
    e.SetSelected(true);
    e.SetSelectionStart(1000);
    e.SetSelectionEnd(51000);
    e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Amplify(i, o, p, 50); });
    e.SetSelectionStart(120000);
    e.SetSelectionEnd(130000);
    e.Delete();
    e.AddMarker(5000, 0, "chorus");
  });
  {
    // What the document held, made the same way in this process.
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(wav), kOk);
    ref.SetSelected(true);
    ref.SetSelectionStart(1000);
    ref.SetSelectionEnd(51000);
    ASSERT_EQ(ref.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Amplify(i, o, p, 50); }), kOk);
    ref.SetSelectionStart(120000);
    ref.SetSelectionEnd(130000);
    ASSERT_EQ(ref.Delete(), kOk);
    expectedL = Channel(ref, 0);
    expectedR = Channel(ref, 1);
  }
  ASSERT_EQ(expectedL.size(), 190000u);

  Editor next;
  ASSERT_EQ(next.SetTempDir(dir), kOk);
  ASSERT_TRUE(next.HasLeftoverDocument());
  EXPECT_NE(next.WorkFilePath(), dir + "/Sonvia4.tmp") << "the leftover is not emptied";
  ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
  EXPECT_FALSE(next.HasLeftoverDocument());
  EXPECT_EQ(next.SampleRate(), 44100);
  EXPECT_TRUE(Channel(next, 0) == expectedL);
  EXPECT_TRUE(Channel(next, 1) == expectedR);
  EXPECT_EQ(next.MarkerCount(), 1);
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
    RunAndDie(dir, [&](Editor& e) {
      if (e.OpenFile(wav) != kOk) return;
      if (rewritten && RewriteInAnotherProcess(wav, true) < 0) return;
      edit(e);
    });
    Editor ref;
    ASSERT_EQ(ref.SetTempDir(sonvia::test::MakeTempDir("ref")), kOk);
    ASSERT_EQ(ref.OpenFile(original), kOk);
    ASSERT_EQ(edit(ref), kOk);

    Editor next;
    ASSERT_EQ(next.SetTempDir(dir), kOk);
    ASSERT_TRUE(next.HasLeftoverDocument());
    ASSERT_EQ(next.RecoverLeftoverDocument(), kOk);
    EXPECT_EQ(next.TotalSamples(), static_cast<int64_t>(sig.size()));
    EXPECT_TRUE(Channel(next, 0) == Channel(ref, 0));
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
    RunAndDie(work, [&](Editor& e) {
      if (e.OpenFile(wav) != kOk) return;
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
    });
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

TEST(CrashRecovery, OnlyUnsavedWorkIsOfferedAndNoDiscardsIt) {
  const std::string dir = sonvia::test::MakeTempDir("crash2");
  const std::string wav = dir + "/take.wav";
  ASSERT_TRUE(enginetest::WriteSndfile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Signal(8000, 1, 8000)));
  struct Case {
    const char* name;
    std::function<void(Editor&)> work;
    bool offered;
  };
  const Case cases[] = {
      {"opened, unchanged", [&](Editor& e) { e.OpenFile(wav); }, false},
      {"edited, then saved", [&](Editor& e) {
         e.OpenFile(wav);
         e.SetCursor(10);
         e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); });
         e.SaveFile(dir + "/saved.wav", SaveFormat{kTypeWav}, false);
       }, false},
      {"edited, then undone", [&](Editor& e) {
         e.OpenFile(wav);
         e.ApplyEffect([](auto& i, auto& o, auto& p) { return audio::effects::Invert(i, o, p); });
         e.Undo();
       }, false},
      {"new, empty", [](Editor& e) { e.NewDocument(8000, 1); }, false},
      {"recorded, never saved", [](Editor& e) { enginetest::Load(e, {std::vector<float>(4000, 0.25f)}, 8000); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string work = sonvia::test::MakeTempDir("w");
    RunAndDie(work, c.work);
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
    bool truncate;
    int format, channels, rate;
  };
  const Case cases[] = {
      {"24-bit stereo written over", false, SF_FORMAT_PCM_24, 2, 22050},
      {"16-bit mono emptied and written anew", true, SF_FORMAT_PCM_16, 1, 8000},
      {"float mono written over", false, SF_FORMAT_FLOAT, 1, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir + "/rewritten.wav";
    ASSERT_TRUE(enginetest::WriteSndfile(src, SF_FORMAT_WAV | c.format, c.rate, c.channels, Signal(150000, c.channels, c.rate)));
    const auto size = std::filesystem::file_size(src);
    ASSERT_EQ(e.OpenFile(src), kOk);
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

}  // namespace
