#pragma once
// What the benchmark programs share: their exit statuses, wall and processor time, medians,
// the load average, running a peer tool, and a scratch folder.

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The exit statuses of every bench program (bench/README).
constexpr int kAllMet = 0;       // it ran to its end and met every target it has
constexpr int kCouldNotRun = 1;  // it stopped before measuring everything; a FAILED line says why
constexpr int kMissed = 2;       // it ran to its end and missed a target

// Says on a line of its own why the bench cannot go on; gives kCouldNotRun.
[[gnu::format(printf, 1, 2)]] inline int CouldNotRun(const char* format, ...) {
  std::fflush(stdout);
  std::fputs("FAILED: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return kCouldNotRun;
}

// Runs a bench's main body: what it throws (a scratch folder that cannot be made, a file
// that cannot be removed) ends the bench with a FAILED line and kCouldNotRun, not an abort.
inline int Guarded(int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::exception& e) {
    return CouldNotRun("%s", e.what());
  }
}

using Clock = std::chrono::steady_clock;

// The names of a comma-separated list ("a,b" gives a and b; "" none).
inline std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; !list.empty() && at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor time (user and system) in a usage record, such as wait4 gives of a child.
inline double CpuSeconds(const rusage& u) {
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Processor time (user and system) of this process's threads, or with RUSAGE_CHILDREN of its
// waited-for children.
inline double CpuSeconds(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return CpuSeconds(u);
}

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The one-minute load average, -1 when unknown.
inline double Load() {
  double load[3] = {0, 0, 0};
  return getloadavg(load, 3) < 0 ? -1 : load[0];
}

// Starts a program found on the PATH; -1 when it cannot start.
inline pid_t StartTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits for a started program; true when it ended with status 0.
inline bool WaitTool(pid_t pid) {
  if (pid < 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool RunTool(const std::vector<std::string>& args) { return WaitTool(StartTool(args)); }

// The folder given on the command line, or a new one under /tmp; empty when none can be made.
inline std::string ScratchDir(const char* given) {
  if (given && *given) return given;
  char tmpl[] = "/tmp/sonvia-bench-XXXXXX";
  return mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

}  // namespace bench
