// Closing the main window after a whole-document effect, as the user sees it: the real window,
// offscreen, opens a long 44.1 kHz stereo file, Low Pass is chosen from its Filters menu (the
// whole document, the work file then holds every sample as floats), then Exit from its File
// menu, the question about the unsaved sound answered "Yes" (exit without saving). Measured
// from the choice of Exit to the window's disappearance (its hide event: the user can go on),
// to the window's end (its document discarded) and to the end of the process (the program is
// gone; the settings file and the work file's last blocks are let go by then). Each line
// gives wall and processor time and the load. Target: the window goes in under 1 s.
// The program runs in a child process with its settings and work file in the scratch folder.
// Run by hand: bench_window_close [scratch folder] [hours] (1 unless given; 10 needs about
// 13 GB free beside the 6.4 GB input), on the sound server in PULSE_SERVER when set
// (scripts/pulse-daemon starts a private one). Exit statuses as bench/README says.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/modGlobals.h"
#include "bench/BenchSupport.h"
#include "bench/ToneFile.h"
#include "documents/DocumentCommands.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"

using bench::Clock;
using bench::Seconds;

namespace {

constexpr double kTargetSeconds = 1.0;
const QString kExitQuestion = QStringLiteral("Do you want to exit without saving?");

// What the child leaves in a mapping shared with the parent. Times are the steady clock's,
// which both processes read alike.
struct Shared {
  int opened = 0, filtered = 0, asked = 0, hidden = 0, destroyed = 0;
  double effectSeconds = 0;
  int64_t workFileBytes = 0;
  double exitAt = 0, exitCpu = 0;      // Exit chosen
  double hiddenAt = 0, hiddenCpu = 0;  // the window hidden
  double destroyedAt = 0, destroyedCpu = 0;  // the window (and its document) ended
  char message[200] = {};              // an unexpected message box, the first one
};

double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Notes the moment the window is hidden.
class HideWatch : public QObject {
 public:
  explicit HideWatch(Shared* s) : s_(s) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide && !s_->hidden) {
      s_->hiddenAt = Now();
      s_->hiddenCpu = bench::CpuSeconds();
      s_->hidden = 1;
    }
    return false;
  }

 private:
  Shared* s_;
};

// Runs in the child: the program's window from its load to the end of the process.
[[noreturn]] void Child(const std::string& wav, const std::string& dir, Shared* s) {
  // The program's settings and its work file go to the scratch folder, not the user's.
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "bench_window_close";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonvia4"));
  QApplication::setOrganizationName(QStringLiteral("Sonvia4"));
  QApplication::setQuitOnLastWindowClosed(false);
  os::SetMsgBoxResponder([s](const os::MsgBoxCall& c) {
    if (c.prompt == kExitQuestion) {
      s->asked = 1;
      return static_cast<int>(os::vbYes);
    }
    if (!s->message[0]) std::snprintf(s->message, sizeof s->message, "%s", c.prompt.toUtf8().constData());
    return static_cast<int>((c.style & 7) == os::vbYesNo ? os::vbNo : (c.style & 7) == os::vbOKCancel ? os::vbCancel : os::vbOK);
  });

  frmMain& w = ui::Load<frmMain>();
  if (w.StartupEnded()) std::exit(2);
  HideWatch watch(s);
  w.installEventFilter(&watch);
  QObject::connect(&w, &QObject::destroyed, &app, [s] {
    s->destroyedAt = Now();
    s->destroyedCpu = bench::CpuSeconds();
    s->destroyed = 1;
  });
  QObject::connect(&w, &QObject::destroyed, &app, &QApplication::quit);
  w.show();
  QTimer::singleShot(0, &w, [&w, s, wav] {
    w.Documents().OpenCommandline(QString::fromStdString(wav));
    s->opened = w.AudioEditor1->Data()->TotalSamples() > 0;
    if (!s->opened) {
      QApplication::exit(2);
      return;
    }
    const auto t0 = Clock::now();
    w.mnuLowPass->trigger();
    s->effectSeconds = Seconds(t0, Clock::now());
    s->filtered = bModified;
    std::error_code ec;
    s->workFileBytes = static_cast<int64_t>(std::filesystem::file_size(w.AudioEditor1->Engine().WorkFilePath(), ec));
    if (!s->filtered) {
      QApplication::exit(2);
      return;
    }
    // The choice of Exit comes from the event loop, as the user's click does.
    QTimer::singleShot(0, &w, [&w, s] {
      s->exitCpu = bench::CpuSeconds();
      s->exitAt = Now();
      w.mnuExit->trigger();
    });
  });
  const int rc = app.exec();
  std::exit(rc);  // as the program ends: static destructors, then the kernel lets the files go
}

}  // namespace

static int Bench(int argc, char** argv) {
  const std::string dir = bench::ScratchDir(argc > 1 ? argv[1] : nullptr);
  const double hours = argc > 2 ? std::atof(argv[2]) : 1.0;
  if (dir.empty() || hours <= 0) {
    return bench::CouldNotRun("usage: bench_window_close [scratch folder] [hours]");
  }
  const int64_t frames = static_cast<int64_t>(hours * 3600 * bench::kToneRate);
  const std::string wav = dir + "/window-close-input.wav", work = dir + "/window-close";
  std::filesystem::create_directories(work);
  std::printf("closing the main window after a whole-document low-pass, %.1f h of 44.1 kHz stereo 16-bit (load %.1f)\n",
              hours, bench::Load());
  if (!bench::MakeToneWav(wav, frames)) {
    return bench::CouldNotRun("cannot write %s", wav.c_str());
  }
  auto* s = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (s == MAP_FAILED) return bench::CouldNotRun("cannot share the child's report");
  *s = Shared{};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) Child(wav, work, s);
  int status = 0;
  rusage usage{};
  const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  const double endAt = Now();
  std::error_code ec;
  std::filesystem::remove(wav, ec);
  std::filesystem::remove_all(work, ec);
  if (s->message[0]) std::printf("  the program said: %s\n", s->message);
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !s->opened || !s->filtered || !s->asked ||
      !s->hidden || !s->destroyed) {
    return bench::CouldNotRun("the window's run failed: opened %d, filtered %d, asked %d, hidden %d, ended %d, exit status %d",
                              s->opened, s->filtered, s->asked, s->hidden, s->destroyed,
                              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  const double childCpu = bench::CpuSeconds(usage);
  std::printf("  low-pass %.1f s, work file %.2f GB\n", s->effectSeconds, static_cast<double>(s->workFileBytes) / 1e9);
  const double load = bench::Load();
  const double toHidden = s->hiddenAt - s->exitAt, toEnd = endAt - s->exitAt;
  const bool met = toHidden < kTargetSeconds;
  std::printf("  Exit to the window's disappearance  %6.3f s wall, %6.3f s processor, load %.1f  (target < %.1f s) %s\n",
              toHidden, s->hiddenCpu - s->exitCpu, load, kTargetSeconds, met ? "met" : "MISSED");
  std::printf("  Exit to the window's end            %6.3f s wall, %6.3f s processor, load %.1f  (no target)\n",
              s->destroyedAt - s->exitAt, s->destroyedCpu - s->exitCpu, load);
  std::printf("  Exit to the process's end           %6.3f s wall, %6.3f s processor, load %.1f  (no target)\n", toEnd,
              childCpu - s->exitCpu, load);
  return met ? bench::kAllMet : bench::kMissed;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
