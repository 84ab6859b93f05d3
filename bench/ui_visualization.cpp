// One frame of the player's display, offscreen: new stereo samples handed over, the spectra
// computed and the widget drawn, for each type at each FFT size, at the window's size and
// at a large one, with the processor time of the frames (user and system, all threads) and the
// load. It has no target. Usage: bench_ui_visualization [frames]
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/ui/AudioVisualization2.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

static int Bench(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(5, atoi(argv[1])) : 200;
  const int rate = 44100;

  // A few seconds of music-like stereo: three tones with vibrato over noise.
  const size_t total = static_cast<size_t>(rate) * 4;
  std::vector<int16_t> sound(total * 2);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 0.03);
  for (size_t i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tone = 0.3 * std::sin(2 * M_PI * 220 * t + 3 * std::sin(5 * t)) + 0.2 * std::sin(2 * M_PI * 1760 * t) +
                        0.1 * std::sin(2 * M_PI * 7040 * t);
    sound[2 * i] = static_cast<int16_t>(std::clamp((tone + noise(rng)) * 32767, -32768.0, 32767.0));
    sound[2 * i + 1] = static_cast<int16_t>(std::clamp((0.7 * tone + noise(rng)) * 32767, -32768.0, 32767.0));
  }

  std::printf("%-10s %-6s %-10s %12s %12s %12s %6s\n", "size", "type", "FFT", "median ms", "worst ms", "cpu ms/frame",
              "load");
  for (const QSize size : {QSize(335, 178), QSize(1280, 600)}) {
    ui::AudioVisualization2 av;
    av.resize(size);
    av.SetFormat(2, rate);
    QImage target(size, QImage::Format_RGB32);
    for (int type = 0; type <= 5; ++type) {
      for (int fft : {1024, 4096, 16384}) {
        if (type != 2 && fft != 16384) continue;
        av.SetVisualizationType(type);
        av.SetFFTSize(fft);
        av.SetFFTWindow(3);
        std::vector<double> times;
        const double cpu0 = bench::CpuSeconds();
        const size_t step = static_cast<size_t>(rate) / 30;  // 30 frames a second of sound
        for (int f = 0; f < frames; ++f) {
          const size_t at = (static_cast<size_t>(f) * step) % (total - static_cast<size_t>(fft));
          const auto t0 = std::chrono::steady_clock::now();
          av.ShowData(sound.data() + at * 2, static_cast<size_t>(fft) * 2);
          av.render(&target);
          times.push_back(Ms(std::chrono::steady_clock::now() - t0));
        }
        const double cpu = (bench::CpuSeconds() - cpu0) * 1000.0 / frames;
        std::printf("%4dx%-5d %-6d %-10d %12.3f %12.3f %12.3f %6.1f  no target\n", size.width(), size.height(), type, fft,
                    bench::Median(times), *std::max_element(times.begin(), times.end()), cpu, bench::Load());
      }
    }
  }
  return 0;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
