// The player window playing a stereo file with its display at FFT 16384, offscreen, on the
// sound server in PULSE_SERVER (scripts/pulse-daemon starts a private one):
//   1. CPU of the whole program while playing with the display, and with the display hidden
//      (the difference is the display's cost), with the display's frame rate;
//   2. underruns while the display runs and the window switches its layouts (its size) over
//      and over.
// Each line prints the wall and processor time (user and system, all threads) and the load.
// It has no target: the exit status is non-zero only when playback cannot start or stops.
// Usage: bench_player_display [seconds per phase = 20] [seconds of the layout run = 120]
#include <sndfile.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/BenchSupport.h"
#include "platform/ui/AudioVisualization2.h"
#include "platform/ui/Forms.h"
#include "transport/frmPlayer.h"

namespace {

// Runs the event loop for `seconds`.
void Run(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

// Counts the display's paints.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

QString MakeFile(double seconds) {
  const QString path = QDir::temp().filePath(QStringLiteral("bench-player-display.wav"));
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) return {};
  std::mt19937 rng(3);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  const size_t frames = static_cast<size_t>(seconds * 44100);
  std::vector<float> block(2 * 44100);
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min<size_t>(44100, frames - done);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(done + i) / 44100;
      const double tone = 0.3 * std::sin(2 * M_PI * (220 + 110 * std::sin(t / 3)) * t) + 0.1 * std::sin(2 * M_PI * 3520 * t);
      block[2 * i] = static_cast<float>(tone) + noise(rng);
      block[2 * i + 1] = static_cast<float>(0.6 * tone) + noise(rng);
    }
    sf_writef_float(f, block.data(), static_cast<sf_count_t>(n));
    done += n;
  }
  sf_close(f);
  return path;
}

}  // namespace

static int Bench(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const double phase = argc > 1 ? std::max(5.0, atof(argv[1])) : 20.0;
  const double layoutRun = argc > 2 ? std::max(5.0, atof(argv[2])) : 120.0;
  if (!getenv("PULSE_SERVER")) std::printf("(PULSE_SERVER is not set: the user's own sound server is used)\n");

  const QString file = MakeFile(2 * phase + layoutRun + 30);
  if (file.isEmpty()) {
    return bench::CouldNotRun("cannot write the file to play");
  }
  frmPlayer& p = ui::Load<frmPlayer>();
  if (p.DeviceCombo->count() < 1) {
    return bench::CouldNotRun("no output device");
  }
  p.show();
  p.Combo1->setCurrentIndex(4);  // 16384
  PaintCounter counter;
  p.AV1->installEventFilter(&counter);
  p.lblFile->setText(file);
  p.ActivePlay_Click();
  if (!p.flgPlay) {
    return bench::CouldNotRun("playback did not start");
  }
  Run(1.0);

  const auto measure = [&](const char* what) {
    counter.paints = 0;
    const double cpu0 = bench::CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Run(phase);
    const double cpu = bench::CpuSeconds() - cpu0, secs = wall.elapsed() / 1000.0;
    std::printf("%-28s wall %.1f s, CPU %.2f s = %5.1f %% of one core, display %5.1f frames/s, no target (load %.1f)\n", what,
                secs, cpu, 100.0 * cpu / secs, counter.paints / secs, bench::Load());
    return 100.0 * cpu / secs;
  };
  const double with = measure("playing, display shown:");
  p.AV1->hide();
  const double without = measure("playing, display hidden:");
  p.AV1->show();
  std::printf("the display's share: %.1f %% of one core, no target (load %.1f)\n", with - without, bench::Load());

  // The layouts switch (and the window resizes) every 250 ms while the display runs.
  const uint64_t before = p.Core.AudioPlayer->Underruns();
  QTimer flip;
  int flips = 0;
  QObject::connect(&flip, &QTimer::timeout, [&] {
    if (++flips % 3 == 0) p.chkSmall->setChecked(!p.chkSmall->isChecked());
    else p.chkControls->setChecked(!p.chkControls->isChecked());
  });
  flip.start(250);
  counter.paints = 0;
  const double cpu0 = bench::CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  Run(layoutRun);
  flip.stop();
  const double secs = wall.elapsed() / 1000.0;
  const bool playing = p.flgPlay;
  std::printf("layout run: wall %.1f s, CPU %.2f s, %d layout switches, %.1f frames/s, underruns %llu, still playing %s, "
              "no target (load %.1f)\n",
              secs, bench::CpuSeconds() - cpu0, flips, counter.paints / secs,
              static_cast<unsigned long long>(p.Core.AudioPlayer->Underruns() - before), playing ? "yes" : "NO",
              bench::Load());
  p.ActiveStop_Click();
  ui::Unload(&p);
  QFile::remove(file);
  return playing ? bench::kAllMet : bench::CouldNotRun("playback stopped");
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
