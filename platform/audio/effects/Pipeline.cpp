/*
 * Runs an effect over a range of audio, chunk by chunk, on a shared pool of threads. RunPipeline
 * rotates three buffers: while the effect's tasks process one chunk, other tasks write the chunk
 * before it and read the one after, all within one ParallelFor call. The next round starts only
 * when that call returns, so chunks are processed and written in order and an effect can keep
 * state per task without locks. Exceptions from the tasks reach the caller of ParallelFor, and
 * Guarded turns them into a status.
 */
#include "platform/audio/effects/Pipeline.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace audio::effects::detail {
namespace {

// Flushes denormal numbers to zero while alive: filter and delay state decaying towards zero
// would otherwise slow the arithmetic down many times over.
class FlushDenormals {
 public:
  // The control register belongs to the thread, so each thread that runs work needs its own guard.
  // The destructor restores the old value because the calling thread also does other things.
  FlushDenormals() {
#if defined(__SSE__)
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | 0x8040);  // flush-to-zero and denormals-are-zero
#endif
  }
  ~FlushDenormals() {
#if defined(__SSE__)
    _mm_setcsr(saved_);
#endif
  }

 private:
  unsigned saved_ = 0;
};

// The threads are detached and loop for ever, so a Pool must never be destroyed. Jobs must not let
// exceptions out, as that would end the process.
class Pool {
 public:
  explicit Pool(int threads) {
    for (int i = 0; i < threads; ++i) std::thread([this] { Loop(); }).detach();
  }
  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition also covers spurious wake-ups and jobs posted before the thread began to
        // wait.
        cv_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs outside the lock, so other threads can fetch and post jobs meanwhile.
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
};

std::atomic<Pool*> gPool{nullptr};

Pool& ThePool() {
  // A child made by fork() has none of its parent's workers: it starts a pool of its own.
  static const int atFork = pthread_atfork(nullptr, nullptr, [] { gPool.store(nullptr); });
  (void)atFork;
  if (Pool* p = gPool.load(std::memory_order_acquire)) return *p;
  static std::mutex creating;
  std::lock_guard<std::mutex> lock(creating);
  // Looks again under the lock, since another thread may have made the pool in between. One thread
  // fewer than Workers() is enough because the caller of ParallelFor works too.
  if (!gPool.load()) gPool.store(new Pool(Workers() - 1));  // never destroyed: the detached
  return *gPool.load();                                      // workers may outlive exit
}

}  // namespace

// Fixed at the first call, so work split by this number is split the same way everywhere. An
// unknown core count, reported as 0, becomes 2.
int Workers() {
  static const int n = [] {
    unsigned hc = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hc == 0 ? 2u : hc, 1u, 16u));
  }();
  return n;
}

// Calls fn once for each index below n and returns when all calls have ended. The caller takes
// indices itself, so the work finishes even if no pool thread is free. After an exception the
// remaining indices still run, except on the single-threaded path, which stops at once.
void ParallelFor(int n, const std::function<void(int)>& fn) {
  if (n <= 0) return;
  if (n == 1 || Workers() == 1) {
    FlushDenormals ftz;
    for (int i = 0; i < n; ++i) fn(i);
    return;
  }
  struct Shared {
    std::atomic<int> next{0};
    int done = 0;
    std::mutex mutex;
    std::condition_variable cv;
    std::exception_ptr error;
  };
  // A helper may start only after the caller has returned. It then finds no index left and leaves
  // without touching f, but it still needs the counters, hence the shared ownership.
  auto shared = std::make_shared<Shared>();
  const std::function<void(int)>* f = &fn;
  auto work = [shared, f, n] {
    FlushDenormals ftz;
    int i;
    while ((i = shared->next++) < n) {
      try {
        (*f)(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->error) shared->error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(shared->mutex);
      // A failed index counts as well; otherwise the wait below would never end.
      if (++shared->done == n) shared->cv.notify_all();
    }
  };
  const int helpers = std::min(n - 1, Workers() - 1);
  for (int i = 0; i < helpers; ++i) ThePool().Post(work);
  work();
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->cv.wait(lock, [&] { return shared->done == n; });
  if (shared->error) std::rethrow_exception(shared->error);
}

void Planar::Resize(int channels, int64_t frames) {
  channels_ = channels;
  frames_ = frames;
  // All channels lie in one block, channel c starting at c * frames. Resizing clears the samples
  // and makes earlier pointers invalid.
  data_.assign(static_cast<size_t>(channels) * static_cast<size_t>(frames), 0.0f);
  ptrs_.resize(channels);
  cptrs_.resize(channels);
  ctmp_.resize(channels);
  for (int c = 0; c < channels; ++c) {
    ptrs_[c] = data_.data() + static_cast<size_t>(c) * static_cast<size_t>(frames);
    cptrs_[c] = ptrs_[c];
  }
}

// The returned array belongs to the object and is overwritten by the next call.
const float* const* Planar::CPtrsAt(int64_t offset) {
  for (int c = 0; c < channels_; ++c) ctmp_[c] = ptrs_[c] + offset;
  return ctmp_.data();
}

void Planar::Zero() { std::fill(data_.begin(), data_.end(), 0.0f); }

Status CheckRange(const RangeReader& in) {
  if (in.Channels() < 1 || in.SampleRate() < 1 || in.Frames() < 0) return kInvalidArg;
  return kOk;
}

Status Guarded(const std::function<Status()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kFailed;
  }
}

Status WriteSilence(RangeWriter& out, int channels, int64_t n) {
  // One buffer of zeros is written repeatedly: 150000 frames go out as 65536, 65536 and 18928.
  const int64_t chunk = std::min<int64_t>(n, 1 << 16);
  if (chunk <= 0) return kOk;
  Planar zeros(channels, chunk);
  for (int64_t done = 0; done < n;) {
    const int64_t m = std::min(chunk, n - done);
    Status s = out.Write(zeros.CPtrs(), m);
    if (!Succeeded(s)) return s;
    done += m;
  }
  return kOk;
}

Status RunPipeline(const RangeReader& in, RangeWriter& out, Progress& progress,
                   const PipelineOptions& options, const ChunkFn& fn) {
  Status check = CheckRange(in);
  if (!Succeeded(check)) return check;
  const int channels = in.Channels();
  const int64_t total = in.Frames();
  if (total == 0) return progress.Report(options.progressTo) ? kOk : kCancelled;
  const int64_t chunk = std::max<int64_t>(1, std::min(options.chunkFrames, total));
  // Rounds up: 600000 frames in chunks of 262144 make 3 chunks, the last with 75712 frames.
  const int64_t chunks = (total + chunk - 1) / chunk;
  const int tasks = std::max(1, options.tasks);

  // In round k the buffers k, k - 1 and k + 1 (modulo 3) are processed, written and read, so no
  // two tasks of different kinds share one.
  Planar bufs[3];
  for (auto& b : bufs) b.Resize(channels, chunk);
  auto span = [&](int64_t k, int64_t* pos, int64_t* n) {
    *pos = k * chunk;
    *n = std::min(chunk, total - *pos);
  };
  // The next chunk is read in slices on several threads (the reader allows it), beside the
  // processing of this one and the writing of the one before.
  const int readers = options.readInput ? std::clamp(Workers() / 4, 1, 2) : 0;
  auto read = [&](int64_t k, int part, int parts) {
    int64_t pos, n, b, e;
    span(k, &pos, &n);
    Slice(part, parts, n, &b, &e);
    if (e <= b) return;
    std::vector<float*> at(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) at[static_cast<size_t>(c)] = bufs[k % 3][c] + b;
    in.Read(pos + b, e - b, at.data());
  };
  auto report = [&](int64_t k) {
    const double f = static_cast<double>(k) / static_cast<double>(chunks);
    return progress.Report(options.progressFrom + (options.progressTo - options.progressFrom) * f);
  };

  if (!report(0)) return kCancelled;
  // The first chunk has no earlier round to read it. Without readers, fn has to fill the whole
  // chunk itself, as the buffer still holds old samples.
  if (readers > 0) ParallelFor(readers, [&](int part) { read(0, part, readers); });
  Status writeStatus = kOk;
  for (int64_t k = 0; k < chunks; ++k) {
    int64_t pos, n;
    span(k, &pos, &n);
    Planar& cur = bufs[k % 3];
    // With 2 tasks and 2 readers, indices 0 and 1 process, 2 writes, and 3 and 4 read.
    ParallelFor(tasks + 1 + readers, [&](int t) {
      if (t < tasks) {
        fn(t, pos, n, cur);
      } else if (t == tasks) {
        if (k > 0) {
          int64_t ppos, pn;
          span(k - 1, &ppos, &pn);
          writeStatus = out.Write(bufs[(k - 1) % 3].CPtrs(), pn);
        }
      } else if (k + 1 < chunks) {
        read(k + 1, t - tasks - 1, readers);
      }
    });
    // Only one index sets writeStatus, and ParallelFor has finished by now, so reading it needs no
    // lock.
    if (!Succeeded(writeStatus)) return writeStatus;
    if (!report(k + 1)) return kCancelled;
  }
  // The last chunk has no later round to write it, so it goes out here.
  int64_t pos, n;
  span(chunks - 1, &pos, &n);
  return out.Write(bufs[(chunks - 1) % 3].CPtrs(), n);
}

}  // namespace audio::effects::detail
