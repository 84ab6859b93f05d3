#pragma once
// A long editing session for the engine benchmarks: cuts and pastes of up to ten seconds at
// random places, timed one by one, with the median and 95th percentile printed per 500 edits
// so that any growth with the session shows, the processor time and the page faults an edit
// took on average (an edit that touches memory fresh from the system is one of the slowest),
// and the load. An edit that fails ends the session: a failure is no fast edit.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/Editor.h"

namespace bench {

// The process's anonymous resident memory in kB, -1 when unknown.
inline long RssAnonKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
  return -1;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * p))];
}

struct SessionResult {
  double firstMedian = 0, lastMedian = 0;  // of the first and the last 500 edits, ms
  double worstMedian = 0, worst95 = 0;     // the highest of any 500, ms
  bool failed = false;                     // an edit failed; the session ended there
};

// `edits` cuts and pastes on `e` (a document of at least a minute, with something on the
// clipboard after the first cut).
inline SessionResult EditSession(audio::Editor& e, int edits, const char* label) {
  constexpr int kGroup = 500;
  std::mt19937 rng(7);
  std::vector<double> group;
  SessionResult r;
  auto faults = [] {
    struct rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
  };
  long groupFaults = faults();
  double groupCpu = CpuSeconds(RUSAGE_THREAD);
  std::printf("%s: %d edits, undo history %d (per %d edits: median / 95th percentile ms; goals < 0.1 / < 1)\n", label,
              edits, static_cast<int>(e.UndoRedoCount()), kGroup);
  for (int i = 0; i < edits; ++i) {
    const int64_t total = e.TotalSamples();
    audio::Status status;
    const auto t = Clock::now();
    if (i % 2 == 0) {
      const int64_t len = 1 + static_cast<int64_t>(rng() % 441000u);
      const int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(total - len));
      e.SetSelected(true);
      e.SetSelectionStart(at);
      e.SetSelectionEnd(at + len);
      status = e.Cut();
    } else {
      e.SetSelected(false);
      e.SetCursor(static_cast<int64_t>(rng() % static_cast<uint64_t>(total)));
      status = e.Paste();
    }
    if (!audio::Succeeded(status)) {
      std::printf("  edit %d (%s) FAILED with status %d: the session ends\n", i + 1, i % 2 == 0 ? "cut" : "paste",
                  static_cast<int>(status));
      r.failed = true;
      return r;
    }
    group.push_back(Seconds(t, Clock::now()) * 1000.0);
    if (static_cast<int>(group.size()) == kGroup || i + 1 == edits) {
      const double med = Percentile(group, 0.5), p95 = Percentile(group, 0.95);
      const long now = faults();
      const double cpu = CpuSeconds(RUSAGE_THREAD);
      const double n = static_cast<double>(group.size());
      double wall = 0;
      for (const double ms : group) wall += ms;
      std::printf("  edits %5d-%5d: %.3f / %.3f ms; all %.0f: %.1f ms, processor %.1f ms; %.1f page faults an edit (load %.1f)\n",
                  i + 2 - static_cast<int>(group.size()), i + 1, med, p95, n, wall, (cpu - groupCpu) * 1000.0,
                  static_cast<double>(now - groupFaults) / n, Load());
      groupFaults = now;
      groupCpu = cpu;
      if (i + 1 == static_cast<int>(group.size())) r.firstMedian = med;
      r.lastMedian = med;
      r.worstMedian = std::max(r.worstMedian, med);
      r.worst95 = std::max(r.worst95, p95);
      group.clear();
    }
  }
  std::printf("  worst median %.3f ms, worst 95th %.3f ms, last/first median %.2f (load %.1f)\n", r.worstMedian,
              r.worst95, r.firstMedian > 0 ? r.lastMedian / r.firstMedian : 0.0, Load());
  return r;
}

}  // namespace bench
