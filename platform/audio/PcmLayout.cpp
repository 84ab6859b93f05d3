#include "platform/audio/PcmLayout.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace audio {

namespace {

// libsndfile's view of a file through our own reads and seeks: the last absolute seek tells
// where it goes to read a frame.
struct Probe {
  int fd = -1;
  int64_t size = 0;
  int64_t pos = 0;
  int64_t lastSeek = -1;
};

sf_count_t ProbeLength(void* user) { return static_cast<Probe*>(user)->size; }

sf_count_t ProbeSeek(sf_count_t offset, int whence, void* user) {
  auto* p = static_cast<Probe*>(user);
  // A header may ask to skip any number of bytes (a chunk size of 2^63 - 1).
  const int64_t base = whence == SEEK_CUR ? p->pos : whence == SEEK_END ? p->size : 0;
  int64_t to = 0;
  if (__builtin_add_overflow(base, offset, &to) || to < 0) return -1;
  if (whence == SEEK_SET) p->lastSeek = to;
  p->pos = to;
  return to;
}

sf_count_t ProbeRead(void* dst, sf_count_t bytes, void* user) {
  auto* p = static_cast<Probe*>(user);
  sf_count_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::pread(p->fd, static_cast<char*>(dst) + done, static_cast<size_t>(bytes - done), p->pos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    p->pos += n;
  }
  return done;
}

sf_count_t ProbeWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ProbeTell(void* user) { return static_cast<Probe*>(user)->pos; }

// The coding of a libsndfile subtype in the byte order the file stores it; false for one
// that is not plain samples.
bool CodingOf(int format, bool bigEndian, SampleCoding* out) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: *out = SampleCoding::U8; return true;
    case SF_FORMAT_PCM_S8: *out = SampleCoding::S8; return true;
    case SF_FORMAT_PCM_16: *out = bigEndian ? SampleCoding::S16Be : SampleCoding::S16; return true;
    case SF_FORMAT_PCM_24: *out = bigEndian ? SampleCoding::S24Be : SampleCoding::S24; return true;
    case SF_FORMAT_PCM_32: *out = bigEndian ? SampleCoding::S32Be : SampleCoding::S32; return true;
    case SF_FORMAT_FLOAT: *out = bigEndian ? SampleCoding::F32Be : SampleCoding::F32; return true;
    case SF_FORMAT_DOUBLE: *out = bigEndian ? SampleCoding::F64Be : SampleCoding::F64; return true;
    default: return false;
  }
}

// The file byte libsndfile goes to for `frame`, or -1.
int64_t OffsetOf(SNDFILE* sf, Probe& probe, int64_t frame) {
  probe.lastSeek = -1;
  if (sf_seek(sf, frame, SEEK_SET) != frame) return -1;
  return probe.lastSeek;
}

// Whether the samples at `frame` and on, decoded by `layout` from the file's bytes, are the
// very ones libsndfile reads there.
bool SameAsLibrary(SNDFILE* sf, int fd, const PcmLayout& layout, int64_t frame, int64_t n) {
  std::vector<float> theirs(static_cast<size_t>(n * layout.channels)), ours(static_cast<size_t>(n));
  if (sf_seek(sf, frame, SEEK_SET) != frame || sf_readf_float(sf, theirs.data(), n) != n) return false;
  std::vector<char> bytes(static_cast<size_t>(n * layout.stride));
  const int64_t at = layout.offset + frame * layout.stride;
  if (::pread(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size())) return false;
  for (int c = 0; c < layout.channels; ++c) {
    DecodeSamples(bytes.data() + c * BytesPerSample(layout.coding), n, layout.stride, layout.coding, ours.data());
    for (int64_t i = 0; i < n; ++i)
      if (ours[static_cast<size_t>(i)] != FiniteSample(theirs[static_cast<size_t>(i * layout.channels + c)])) return false;
  }
  return true;
}

}  // namespace

bool HasPlainSamples(int sndfileFormat) {
  SampleCoding coding;
  return CodingOf(sndfileFormat, false, &coding);
}

bool FindPcmLayout(const std::string& path, PcmLayout* out) {
  Probe probe;
  probe.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe.fd < 0) return false;
  struct stat st {};
  if (fstat(probe.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(probe.fd);
    return false;
  }
  probe.size = st.st_size;
  SF_VIRTUAL_IO io{ProbeLength, ProbeSeek, ProbeRead, ProbeWrite, ProbeTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &probe);
  bool ok = false;
  if (sf) {
    PcmLayout l;
    l.channels = info.channels;
    l.frames = info.frames;
    const bool swap = sf_command(sf, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    // The library's own byte order is this machine's (little-endian: x86-64, ARM).
    if (info.seekable && info.channels >= 1 && info.channels <= 64 && info.frames > 0 && CodingOf(info.format, swap, &l.coding)) {
      l.stride = info.channels * BytesPerSample(l.coding);
      l.offset = OffsetOf(sf, probe, 0);
      // Every byte is inside the file (a header may claim any number of frames), and the
      // frames lie one after another: the second and the last where the stride puts them.
      int64_t end = 0;
      ok = l.offset >= 0 && !__builtin_mul_overflow(info.frames, l.stride, &end) &&
           !__builtin_add_overflow(end, l.offset, &end) && end <= probe.size &&
           (info.frames == 1 || OffsetOf(sf, probe, 1) == l.offset + l.stride) &&
           OffsetOf(sf, probe, info.frames - 1) == end - l.stride;
      // The samples themselves, at the start, the end and points between.
      constexpr int kPoints = 9;
      const int64_t n = std::min<int64_t>(info.frames, 1024);
      for (int k = 0; ok && k < kPoints; ++k)
        ok = SameAsLibrary(sf, probe.fd, l, (info.frames - n) * k / (kPoints - 1), n);
      if (ok) *out = l;
    }
    sf_close(sf);
  }
  ::close(probe.fd);
  return ok;
}

}  // namespace audio
