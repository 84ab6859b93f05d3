// What the engine does with a full disk, damaged or hostile input and files other users or
// programs put in its way: nothing is lost, nothing outside is changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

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
    page.set(e.Output());
    LimitFileSize(16384);
    return e.SaveFile(target, false, page.fileType);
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
  for (const auto& [name, type] : types) {
    const std::string target = dir + "/" + name;
    const Status s = InChild([&] {
      Editor e;
      if (e.SetTempDir(dir + "/w.tmp") != kOk || e.OpenFile(src) != kOk) return kInvalidArg;
      e.Output().SetMp3(44100, 128, 1);
      e.Output().SetMp2(44100, 128, 1);
      e.Output().SetOgg(44100, 1, 128, 0, 0, 399);
      return e.SaveFile(target, false, type);
    });
    EXPECT_EQ(s, kOk) << name;
  }
}

}  // namespace
