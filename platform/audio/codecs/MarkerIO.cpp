#include "platform/audio/codecs/MarkerIO.h"

#include <sndfile.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/audio/codecs/Riff.h"

namespace audio {
namespace {

enum class Kind { None, Cues, Asf };

// Which reader can find markers in the file. Opening anything else (an MP3, say) could cost a
// scan of the whole file for nothing.
Kind KindOf(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return Kind::None;
  unsigned char head[16];
  if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return Kind::None;
  for (const char* id : {"RIFF", "RIFX", "RF64", "riff", "FORM"})
    if (std::memcmp(head, id, 4) == 0) return Kind::Cues;
  static const unsigned char kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  if (std::memcmp(head, kAsfHeader, sizeof kAsfHeader) == 0) return Kind::Asf;
  return Kind::None;
}

// More cue points than anyone sets by hand: a header claiming more is read only this far.
constexpr uint32_t kMaxCues = 65536;

// The cue points of a RIFF WAV, read here rather than through libsndfile, which skips a cue
// chunk of more than 2500 points and reads on past a chunk that holds fewer points than its
// count says (inventing points at 0 from the bytes it does not find). False when the file is
// no RIFF WAV.
bool ReadWavCues(const std::string& path, int64_t frames, std::vector<Marker>* out) {
  const auto points = riff::ReadCuePoints(path, kMaxCues);
  if (!points) return false;
  for (const riff::CuePoint& p : *points) {
    if (p.sampleOffset > frames) continue;
    Marker m;
    m.position = p.sampleOffset;
    m.name = p.name;
    out->push_back(std::move(m));
  }
  return true;
}

uint32_t Be32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The markers of an AIFF or AIFF-C file's MARK chunk, read here rather than through libsndfile,
// which skips a chunk of more than 2500 markers. Only whole markers count: the fewest of what
// the chunk's count says, its size holds and the file holds. False when the file is neither.
bool ReadAiffMarks(const std::string& path, int64_t frames, std::vector<Marker>* out) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  unsigned char head[12];
  if (!f || std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "FORM", 4) != 0 ||
      (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
    return false;
  std::vector<unsigned char> mark;
  for (uint64_t pos = 12, guard = 0; guard < 1000; ++guard) {
    unsigned char ch[8];
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 || std::fread(ch, 1, 8, f.get()) != 8) break;
    const uint32_t size = Be32(ch + 4);
    if (std::memcmp(ch, "MARK", 4) == 0) {
      // No more than a count can describe: 65535 markers of at most 262 bytes.
      mark.resize(std::min<size_t>(size, 2 + 65535 * 262));
      mark.resize(std::fread(mark.data(), 1, mark.size(), f.get()));
      break;
    }
    pos += 8 + uint64_t{size} + (size & 1u);
  }
  if (mark.size() < 2) return true;
  const size_t count = static_cast<size_t>(mark[0]) << 8 | mark[1];
  // Each: an id (2 bytes), the frame (4), a name of a length byte and as many characters,
  // padded to an even size.
  size_t at = 2;
  for (size_t i = 0; i < count && at + 7 <= mark.size(); ++i) {
    const size_t length = mark[at + 6];
    if (at + 7 + length > mark.size()) break;
    const uint32_t position = Be32(&mark[at + 2]);
    if (position <= frames) {
      Marker m;
      m.position = position;
      m.name.assign(reinterpret_cast<const char*>(&mark[at + 7]), strnlen(reinterpret_cast<const char*>(&mark[at + 7]), length));
      out->push_back(std::move(m));
    }
    at += 6 + ((1 + length + 1) & ~size_t{1});
  }
  return true;
}

// The cue points of the other kinds, through libsndfile.
void ReadCues(const std::string& path, int64_t frames, std::vector<Marker>* out) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) return;
  uint32_t count = 0;
  if (sf_command(sf, SFC_GET_CUE_COUNT, &count, sizeof count) == SF_TRUE && count > 0) {
    // libsndfile fills a table of as many points as the buffer has room for (SF_CUES has a
    // fixed 100): a count, then the points.
    count = std::min(count, kMaxCues);
    std::vector<unsigned char> table(sizeof(uint32_t) + sizeof(SF_CUE_POINT) * count, 0);
    if (sf_command(sf, SFC_GET_CUE, table.data(), static_cast<int>(table.size())) == SF_TRUE) {
      uint32_t n = 0;
      std::memcpy(&n, table.data(), sizeof n);
      n = std::min(n, count);
      for (uint32_t i = 0; i < n; ++i) {
        SF_CUE_POINT p;
        std::memcpy(&p, table.data() + sizeof(uint32_t) + sizeof p * i, sizeof p);
        // The sample offset is the frame in the data: libsndfile gives it for WAV and AIFF
        // alike (an AIFF marker leaves the play-order position at 0).
        if (p.sample_offset > frames) continue;
        Marker m;
        m.position = p.sample_offset;
        m.name.assign(p.name, strnlen(p.name, sizeof p.name));
        out->push_back(std::move(m));
      }
    }
  }
  sf_close(sf);
}

// FFmpeg gives the markers of a Windows Media file as chapters.
void ReadAsfMarkers(const std::string& path, int sampleRate, int64_t frames, std::vector<Marker>* out) {
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return;
  for (unsigned i = 0; i < fc->nb_chapters; ++i) {
    const AVChapter* ch = fc->chapters[i];
    if (ch->start == AV_NOPTS_VALUE || ch->time_base.num <= 0 || ch->time_base.den <= 0) continue;
    const double at = std::round(static_cast<double>(ch->start) * av_q2d(ch->time_base) * sampleRate);
    if (!(at >= 0) || at > static_cast<double>(frames)) continue;
    Marker m;
    m.position = static_cast<int64_t>(at);
    if (const AVDictionaryEntry* title = av_dict_get(ch->metadata, "title", nullptr, 0)) m.name = title->value;
    out->push_back(std::move(m));
  }
  avformat_close_input(&fc);
}

}  // namespace

std::vector<Marker> ReadMarkers(const std::string& path, int sampleRate, int64_t frames) {
  std::vector<Marker> markers;
  switch (KindOf(path)) {
    case Kind::Cues:
      if (!ReadWavCues(path, frames, &markers) && !ReadAiffMarks(path, frames, &markers)) ReadCues(path, frames, &markers);
      break;
    case Kind::Asf:
      if (sampleRate > 0) ReadAsfMarkers(path, sampleRate, frames, &markers);
      break;
    case Kind::None: break;
  }
  std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.position < b.position; });
  for (size_t i = 0; i < markers.size(); ++i)
    if (markers[i].name.empty()) markers[i].name = "Marker " + std::to_string(i + 1);
  return markers;
}

}  // namespace audio
