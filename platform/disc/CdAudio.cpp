/*
 * Turns sound files into raw CD audio and lays them out as an image. RunCdAudioJob shares its
 * inputs among worker threads, each sending a file through DecodeToCdAudio into a raw file of its
 * own, while the calling thread passes finished tracks to trackReady in list order. AppendSilence
 * and AppendPadded can join those raw files, and CueSheetText describes the joined file. Both
 * sides count in whole sectors and need the same byte counts and pause, or the cue sheet's
 * positions drift from the data.
 */
#include "platform/disc/CdAudio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/Decoder.h"
#include "platform/audio/codecs/SampleConverter.h"
#include "platform/disc/DiscRecord.h"

namespace disc {

namespace {

constexpr int kCdRate = 44100;
constexpr int kCdChannels = 2;

// On false, errno still holds the failed write's error, which DecodeToCdAudio uses to tell a full
// disk from other failures.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Float samples to 16-bit little-endian, rounded and clipped.
void ToPcm16(const float* in, size_t count, std::vector<int16_t>& out) {
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Full scale is 32768: 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 gives 32768, one too
    // many for int16_t, and is clipped to 32767.
    const float v = std::nearbyint(in[i] * 32768.0f);
    out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
  if constexpr (std::endian::native == std::endian::big)
    for (auto& s : out) s = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(s)));
}

// Minutes, seconds and leftover sectors: at 75 sectors a second, 4660 gives 01:02:10.
std::string Msf(int64_t sectors) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(sectors / (60 * kSectorsPerSecond)),
                static_cast<long long>(sectors / kSectorsPerSecond % 60), static_cast<long long>(sectors % kSectorsPerSecond));
  return buf;
}

}  // namespace

int64_t DecodeToCdAudio(const std::string& path, int fd, const std::atomic<bool>& stop, std::atomic<int64_t>& done) {
  std::unique_ptr<audio::Decoder> decoder;
  audio::Status st = audio::OpenDecoder(path, &stop, &decoder);
  if (st < 0) return st;
  if (!decoder) return audio::kUnsupportedFormat;
  const audio::FileFormat& fmt = decoder->Format();
  audio::SampleConverter converter;
  if (!converter.Init(fmt.sampleRate, fmt.channels, kCdRate, kCdChannels)) return audio::kUnsupportedFormat;

  constexpr int64_t kFrames = 32768;
  std::vector<float> in(static_cast<size_t>(kFrames * fmt.channels));
  std::vector<float> out;
  std::vector<int16_t> pcm;
  int64_t written = 0;
  // Writes what is in out and empties it for the next block; an empty out counts as success. False
  // comes only from a failed WriteAll, so errno is still that write's when the caller tests it.
  auto emit = [&]() -> bool {
    if (out.empty()) return true;
    ToPcm16(out.data(), out.size(), pcm);
    const size_t bytes = pcm.size() * sizeof(int16_t);
    out.clear();
    if (!WriteAll(fd, pcm.data(), bytes)) return false;
    written += static_cast<int64_t>(bytes);
    done += static_cast<int64_t>(bytes);
    return true;
  };
  for (;;) {
    if (stop) return audio::kCancelled;
    const int64_t n = decoder->Read(in.data(), kFrames);
    if (n < 0) return audio::kFailed;
    if (n == 0) break;
    if (converter.Identity()) {
      out.assign(in.begin(), in.begin() + n * fmt.channels);
    } else {
      converter.Process(in.data(), n, out);
    }
    if (!emit()) return IsDiskFull(errno) ? audio::kDiskFull : audio::kFailed;
  }
  // Flush puts out what the converter still holds after the last block; samples that needed no
  // conversion were all written in the loop.
  if (!converter.Identity()) converter.Flush(out);
  if (!emit()) return IsDiskFull(errno) ? audio::kDiskFull : audio::kFailed;
  return written;
}

void RunCdAudioJob(CdAudioJob& job) {
  const size_t n = job.inputs.size();
  job.rawFiles.assign(n, std::string());
  job.rawBytes.assign(n, -1);
  job.status = 0;
  for (size_t i = 0; i < n; ++i)
    job.rawFiles[i] = job.outDir + "/" + job.rawPrefix + std::to_string(::getpid()) + "-" + std::to_string(i) + ".raw";

  std::mutex m;
  std::condition_variable cv;
  size_t next = 0;
  std::vector<int> finished(n, 0);  // 1 done, -1 failed
  auto worker = [&]() {
    for (;;) {
      size_t i;
      {
        // Taking the index under the lock gives each track to one worker, in list order.
        std::lock_guard<std::mutex> lock(m);
        if (next >= n || job.stop) return;
        i = next++;
      }
      int64_t result = audio::kFailed;
      const int fd = ::open(job.rawFiles[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        result = DecodeToCdAudio(job.inputs[i], fd, job.stop, job.bytesDone);
        // A write error may surface only at close; it turns a success into a failure but does not
        // replace an earlier status.
        if (::close(fd) != 0 && result >= 0) result = audio::kFailed;
      } else {
        result = IsDiskFull(errno) ? audio::kDiskFull : errno == EACCES ? audio::kAccessDenied : audio::kFailed;
      }
      {
        std::lock_guard<std::mutex> lock(m);
        job.rawBytes[i] = result;
        finished[i] = result >= 0 ? 1 : -1;
        // One failed track stops the whole job: the other decodes see stop at their next block and
        // return kCancelled.
        if (result < 0) job.stop = true;
      }
      cv.notify_all();
    }
  };
  size_t threads = job.threads > 0 ? static_cast<size_t>(job.threads) : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, std::max<size_t>(n, 1));
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  // Hand the tracks on in order as they become ready.
  for (size_t i = 0; i < n; ++i) {
    int state;
    {
      std::unique_lock<std::mutex> lock(m);
      // The second condition is for a track that no worker took before the stop: its finished
      // entry stays 0.
      cv.wait(lock, [&] { return finished[i] != 0 || (job.stop && next <= i); });
      state = finished[i];
    }
    if (state != 1) break;
    if (job.trackReady && !job.trackReady(i)) {
      job.stop = true;
      break;
    }
  }
  // The workers use this function's locals by reference, so they must end before it returns. After
  // the join, rawBytes can be read without the lock.
  for (auto& t : pool) t.join();
  for (size_t i = 0; i < n; ++i) {
    if (job.rawBytes[i] < 0) {
      // A failure can leave earlier tracks cancelled, so the search goes past them: with track 0
      // cancelled and track 1 out of disk space, status ends as kDiskFull and failedTrack as 1.
      job.status = job.rawBytes[i] == -1 ? audio::kCancelled : job.rawBytes[i];
      job.failedTrack = i;
      if (job.rawBytes[i] != audio::kCancelled) break;
    }
  }
  if (job.status == 0 && job.stop) job.status = audio::kCancelled;
}

std::string CueSheetText(const std::string& binName, const std::vector<int64_t>& trackBytes, int64_t pauseSectors) {
  std::string cue = "FILE \"" + binName + "\" BINARY\r\n";
  int64_t pos = 0;
  for (size_t i = 0; i < trackBytes.size(); ++i) {
    char head[48];
    std::snprintf(head, sizeof head, "  TRACK %02zu AUDIO\r\n", i + 1);
    cue += head;
    // The pause is real silence in the file, so it moves the positions on. With a first track of
    // 2353 bytes (2 sectors) and a pause of 150, track 2 has INDEX 00 at 00:00:02 and INDEX 01 at
    // 00:02:02.
    if (i > 0 && pauseSectors > 0) {
      cue += "    INDEX 00 " + Msf(pos) + "\r\n";
      pos += pauseSectors;
    }
    cue += "    INDEX 01 " + Msf(pos) + "\r\n";
    pos += (trackBytes[i] + kAudioSectorBytes - 1) / kAudioSectorBytes;
  }
  return cue;
}

bool AppendSilence(int toFd, int64_t bytes) {
  static const std::vector<char> zeros(1 << 16, 0);
  while (bytes > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(bytes, static_cast<int64_t>(zeros.size())));
    if (!WriteAll(toFd, zeros.data(), n)) return false;
    bytes -= static_cast<int64_t>(n);
  }
  return true;
}

bool AppendPadded(int toFd, const std::string& from, int64_t bytes) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int64_t left = bytes;
  bool ok = true;
  // In-kernel copy where the file systems allow it, plain reads and writes otherwise.
  while (left > 0) {
    // Null offsets make the call use and advance both files' own positions, so the reads and
    // writes below go on where it stopped.
    const ssize_t n = ::copy_file_range(in, nullptr, toFd, nullptr, static_cast<size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
      ok = false;
      break;
    }
    std::vector<char> buf(1 << 20);
    while (left > 0) {
      const ssize_t r = ::read(in, buf.data(), static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size()))));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      if (!WriteAll(toFd, buf.data(), static_cast<size_t>(r))) {
        ok = false;
        break;
      }
      left -= r;
    }
    break;
  }
  ::close(in);
  if (!ok || left != 0) return false;
  // For 5000 bytes, 296 lie in the last 2352-byte sector and 2056 zeros fill it. The outer
  // remainder turns a full sector of padding into 0 when the data already ends on a boundary.
  const int64_t pad = (kAudioSectorBytes - bytes % kAudioSectorBytes) % kAudioSectorBytes;
  return AppendSilence(toFd, pad);
}

}  // namespace disc
