// Drawing the editor view of an hour-long stereo document, offscreen: the whole document in
// a 1920-pixel view drawn for the first time, repainted (what the view keeps of its last
// drawing is used) and drawn for a new view (nothing kept applies), scrolling by one screen
// when zoomed in (one scroll right after another, and with a pause between them), and the
// spectral view: a new whole-document view, a scroll by one screen, and a repaint. The first
// drawing is the document's first in a view already shown: the document's summaries were
// made as it was recorded, the view's threads and its image for the wave's bars with the
// view's own first drawing; it is timed on several fresh documents. Each line gives the median
// and the slowest of its drawings, the median processor time of a drawing (every thread of the
// process) and the load average. The exit status is 0 when every target is met, 2 otherwise.
// Usage: bench_ui_view [minutes]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/ui/AudioEditor2.h"

namespace {

using bench::CpuSeconds;
using bench::Load;
using bench::Median;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Prints a line; false when its target was missed.
bool Report(const char* what, const std::vector<double>& ms, const std::vector<double>& cpuMs, double target) {
  const double median = Median(ms), worst = *std::max_element(ms.begin(), ms.end());
  const bool met = median < target;
  std::printf("%-34s median %7.2f ms, slowest %7.2f ms, processor %7.2f ms (target < %.0f: %s)  load %.1f\n", what,
              median, worst, Median(cpuMs), target, met ? "met" : "MISSED", Load());
  return met;
}

}  // namespace

static int Bench(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  const int rate = 44100;
  const int64_t total = int64_t{rate} * 60 * minutes;

  ui::AudioEditor2 ed;
  ed.resize(1920, 600);
  ed.NewDocument(rate, 2);
  audio::Editor& e = ed.Engine();
  QImage img(ed.size(), QImage::Format_RGB32);
  auto paint = [&] {
    QPainter p(&img);
    ed.render(&p);
  };
  paint();  // Qt's first drawing (fonts, styles) is not the view's work

  // A new document, filled through the recording path: a swept sine with a slow envelope.
  const auto build = [&] {
    ed.NewDocument(rate, 2);
    const auto t0 = std::chrono::steady_clock::now();
    e.BeginRecording();
    const int64_t chunk = 1 << 16;
    std::vector<float> l(chunk), r(chunk);
    double phase = 0;
    for (int64_t pos = 0; pos < total; pos += chunk) {
      const int64_t n = std::min(chunk, total - pos);
      for (int64_t i = 0; i < n; ++i) {
        const double t = double(pos + i) / rate;
        phase += 2 * M_PI * (200 + 50 * std::sin(t / 7)) / rate;
        const float env = static_cast<float>(0.5 + 0.45 * std::sin(t / 3));
        l[i] = env * static_cast<float>(std::sin(phase));
        r[i] = 0.5f * l[i];
      }
      const float* planar[2] = {l.data(), r.data()};
      e.AppendRecording(planar, n);
    }
    e.EndRecording();
    QApplication::processEvents();
    ed.Zoom100();
    std::printf("document: %d min stereo at %d Hz, built in %.0f ms\n", minutes, rate,
                Ms(std::chrono::steady_clock::now() - t0));
  };

  // Draws `times` times and reports the times: before each drawing `untimed` runs, then
  // `timed` (which ends with the drawing) is timed.
  bool allMet = true;
  auto measure = [&](const char* what, int times, double target, const std::function<void()>& untimed,
                     const std::function<void()>& timed) {
    std::vector<double> ms, cpuMs;
    for (int i = 0; i < times; ++i) {
      untimed();
      const double cpu = CpuSeconds();
      const auto a = std::chrono::steady_clock::now();
      timed();
      ms.push_back(Ms(std::chrono::steady_clock::now() - a));
      cpuMs.push_back((CpuSeconds() - cpu) * 1000.0);
    }
    allMet = Report(what, ms, cpuMs, target) && allMet;
  };
  const auto nothing = [] {};
  // The next screen: nothing of it was drawn before.
  const auto nextScreen = [&] {
    const int64_t vs = e.ViewStart(), ve = e.ViewEnd();
    e.SetView(vs + (ve - vs), ve + (ve - vs));
    paint();
  };

  // The first drawing of a document: nothing of it is kept yet. One drawing each of several
  // documents, the last of which the other lines go on with.
  measure("whole document, first drawing:", 5, 10, build, paint);
  measure("whole document, repaint:", 15, 10, nothing, paint);
  // The same, with a view that differs each time, so nothing of the last drawing is reused.
  int64_t shift = 0;
  measure("whole document, new view:", 15, 10, [&] { e.SetView(++shift, total); }, paint);
  // Zoomed to ten seconds a screen, scroll screen by screen.
  e.SetView(total / 2, total / 2 + int64_t{rate} * 10);
  measure("scroll by one screen (10 s):", 15, 10, nothing, nextScreen);
  // The same a key press or a turn of the wheel apart: the view is idle between scrolls.
  measure("scroll, 20 ms apart:", 15, 10, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, nextScreen);

  ed.SetViewMode(1);
  ed.Zoom100();
  // Another zoom each time: every column is computed anew.
  measure("spectral, new whole view:", 7, 100, [&] { e.SetView(e.ViewStart() + rate, e.ViewEnd()); }, paint);
  e.SetView(total / 3, total / 3 + int64_t{rate} * 10);
  paint();
  measure("spectral, scroll by one screen:", 7, 100, nothing, nextScreen);
  measure("spectral, repaint:", 7, 100, nothing, paint);
  return allMet ? bench::kAllMet : bench::kMissed;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
