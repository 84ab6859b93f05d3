#include "platform/audio/codecs/SplitDecoder.h"

#include "platform/audio/Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/codec.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace audio {

namespace {

// The file being decoded, read with pread by any thread. (Not mapped: a file cut short by
// another program meanwhile then reads short, which the decoding notices, instead of faulting.)
class SourceBytes {
 public:
  static std::shared_ptr<SourceBytes> Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto f = std::shared_ptr<SourceBytes>(new SourceBytes());
    f->fd_ = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
    f->size_ = st.st_size;
    return f;
  }
  ~SourceBytes() {
    if (fd_ >= 0) ::close(fd_);
  }
  int64_t Size() const { return size_; }
  // Reads up to `n` bytes at `offset`; the count read.
  int64_t Read(int64_t offset, int64_t n, uint8_t* dst) const {
    int64_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd_, dst + done, static_cast<size_t>(n - done), offset + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    return done;
  }

 private:
  SourceBytes() = default;
  int fd_ = -1;
  int64_t size_ = 0;
};

// Reads a file front to back for a survey, a large piece at a time.
class Scanner {
 public:
  explicit Scanner(const SourceBytes& file) : file_(file) {}
  // The `n` bytes at `pos`, or nullptr where the file does not hold them all.
  const uint8_t* At(int64_t pos, int64_t n) {
    if (pos < 0 || n < 0 || pos + n > file_.Size()) return nullptr;
    if (pos < start_ || pos + n > start_ + static_cast<int64_t>(buf_.size())) {
      buf_.resize(static_cast<size_t>(std::min(std::max(n, kPiece), file_.Size() - pos)));
      start_ = pos;
      if (file_.Read(pos, static_cast<int64_t>(buf_.size()), buf_.data()) != static_cast<int64_t>(buf_.size())) {
        buf_.clear();
        return nullptr;
      }
    }
    return buf_.data() + (pos - start_);
  }

 private:
  static constexpr int64_t kPiece = int64_t{1} << 20;
  const SourceBytes& file_;
  std::vector<uint8_t> buf_;
  int64_t start_ = 0;
};

// Collects decoded frames, one run per channel, into pieces of a fixed size (a whole number
// of the blocks' summary steps) before they go to the sink. Pieces of half a megabyte a
// channel: smaller ones cost more writes, each a turn at the work file that the decoding
// threads wait for; larger ones no longer fit the processor's caches.
class Batch {
 public:
  Batch(const SplitDecoder::Sink& sink, int channels) : sink_(sink), planes_(static_cast<size_t>(channels)) {
    for (auto& p : planes_) p.resize(static_cast<size_t>(kFrames));
  }
  Status AddInterleaved(const float* src, int64_t frames) {
    const auto channels = static_cast<int64_t>(planes_.size());
    while (frames > 0) {
      const int64_t n = std::min(frames, kFrames - fill_);
      for (int64_t c = 0; c < channels; ++c) {
        float* dst = planes_[static_cast<size_t>(c)].data() + fill_;
        for (int64_t i = 0; i < n; ++i) dst[i] = src[i * channels + c];
      }
      src += n * channels;
      frames -= n;
      const Status s = Used(n);
      if (s != kOk) return s;
    }
    return kOk;
  }
  Status AddPlanar(float* const* src, int64_t frames) {
    for (int64_t done = 0; done < frames;) {
      const int64_t n = std::min(frames - done, kFrames - fill_);
      for (size_t c = 0; c < planes_.size(); ++c)
        std::memcpy(planes_[c].data() + fill_, src[c] + done, static_cast<size_t>(n) * sizeof(float));
      done += n;
      const Status s = Used(n);
      if (s != kOk) return s;
    }
    return kOk;
  }
  Status Flush() {
    if (fill_ == 0) return kOk;
    const float* ptrs[2] = {planes_[0].data(), planes_.size() > 1 ? planes_[1].data() : nullptr};
    const Status s = sink_(ptrs, fill_);
    fill_ = 0;
    return s;
  }

 private:
  Status Used(int64_t frames) {
    fill_ += frames;
    return fill_ == kFrames ? Flush() : kOk;
  }
  static constexpr int64_t kFrames = 131072;
  const SplitDecoder::Sink& sink_;
  std::vector<std::vector<float>> planes_;
  int64_t fill_ = 0;
};

// ---- MPEG audio ----

}  // namespace

bool ParseMpegHeader(const uint8_t* h, MpegHeader* out) {
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return false;
  const int version = (h[1] >> 3) & 3, layerBits = (h[1] >> 1) & 3;
  const int brIndex = h[2] >> 4, srIndex = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
  if (version == 1 || layerBits == 0 || brIndex == 0 || brIndex == 15 || srIndex == 3) return false;
  static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  static const int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  const int v = version == 3 ? 0 : version == 2 ? 1 : 2;
  const int layer = 4 - layerBits;
  const int64_t bitrate = int64_t{1000} * kBitrates[v == 0 ? 0 : 1][layer - 1][brIndex];
  const int rate = kRates[v][srIndex];
  MpegHeader m;
  m.mode = h[3] >> 6;
  m.kbps = kBitrates[v == 0 ? 0 : 1][layer - 1][brIndex];
  const bool mono = m.mode == 3;
  m.version = version;
  m.layer = layer;
  m.rate = rate;
  m.channels = mono ? 1 : 2;
  if (layer == 1) {
    m.bytes = static_cast<int>((12 * bitrate / rate + pad) * 4);
    m.spf = 384;
  } else if (layer == 2 || v == 0) {
    m.bytes = static_cast<int>(144 * bitrate / rate + pad);
    m.spf = 1152;
  } else {
    m.bytes = static_cast<int>(72 * bitrate / rate + pad);
    m.spf = 576;
  }
  m.sideStart = (h[1] & 1) ? 4 : 6;
  if (layer == 3) m.sideBytes = v == 0 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  if (m.bytes < m.sideStart + m.sideBytes) return false;
  *out = m;
  return true;
}

namespace {

// Bytes [begin, begin + size) of the file handed to the library as a file of its own, after
// bytes held in memory in front (`lead`).
struct FileReader {
  const SourceBytes* file;
  int64_t begin, size;
  int64_t pos;
  const std::vector<uint8_t>* lead;  // may be null
};

mpg123_ssize_t ReadFile(void* handle, void* dst, size_t bytes) {
  auto* r = static_cast<FileReader*>(handle);
  const auto leadBytes = r->lead ? static_cast<int64_t>(r->lead->size()) : 0;
  auto* out = static_cast<uint8_t*>(dst);
  int64_t done = 0;
  if (r->pos < leadBytes) {
    done = std::min(static_cast<int64_t>(bytes), leadBytes - r->pos);
    std::memcpy(out, r->lead->data() + r->pos, static_cast<size_t>(done));
    r->pos += done;
  }
  const int64_t n = std::min(static_cast<int64_t>(bytes) - done, leadBytes + r->size - r->pos);
  if (n > 0) {
    const int64_t got = r->file->Read(r->begin + r->pos - leadBytes, n, out + done);
    r->pos += got;
    done += got;
  }
  return static_cast<mpg123_ssize_t>(done);
}

off_t SeekFile(void* handle, off_t offset, int whence) {
  auto* r = static_cast<FileReader*>(handle);
  const int64_t end = (r->lead ? static_cast<int64_t>(r->lead->size()) : 0) + r->size;
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : end;
  int64_t to = 0;
  if (__builtin_add_overflow(base, offset, &to) || to < 0 || to > end) return -1;
  r->pos = to;
  return static_cast<off_t>(to);
}

struct Mpg123Handle {
  mpg123_handle* h = nullptr;
  ~Mpg123Handle() {
    if (h) {
      mpg123_close(h);
      mpg123_delete(h);
    }
  }
};

// An FFmpeg decoder with the packet and the frame it is fed and read through.
struct AvDecoder {
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AvDecoder() = default;
  AvDecoder(const AvDecoder&) = delete;
  AvDecoder& operator=(const AvDecoder&) = delete;
  ~AvDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }
};

// FFmpeg's float decoder for MPEG audio layer III, planar float out. It takes a frame a
// packet, as the survey found them.
struct AvMpeg : AvDecoder {
  bool Open() {
    const AVCodec* c = avcodec_find_decoder_by_name("mp3float");
    if (!c || !(codec = avcodec_alloc_context3(c)) || !(packet = av_packet_alloc()) || !(frame = av_frame_alloc()))
      return false;
    // A frame whose CRC does not match is decoded all the same, as libmpg123 does.
    codec->err_recognition = 0;
    return avcodec_open2(codec, c, nullptr) == 0;
  }
};

class MpegSplit final : public SplitDecoder {
 public:
  int Channels() const override { return channels_; }
  int64_t Frames() const override { return total_; }

  Status Decode(int64_t from, int64_t to, const Sink& sink, const std::atomic<bool>& abort) const override {
    to = std::min(to, total_);
    if (from >= to) return kOk;
    const int64_t rawFrom = from + begin_, rawTo = to + begin_;
    const int64_t first = rawFrom / spf_, last = (rawTo - 1) / spf_;
    if (last >= static_cast<int64_t>(offsets_.size()) - 1) return kFailed;
    Batch batch(sink, channels_);
    const Status s = av_ ? DecodeAv(first, last, rawFrom, rawTo, batch, abort) : DecodeMpg123(first, last, rawFrom, rawTo, batch, abort);
    return s == kOk ? batch.Flush() : s;
  }

  // A decode with FFmpeg's decoder that hands out surveyed frames one after another.
  struct AvRun {
    std::unique_ptr<AvMpeg> dec;
    int64_t next = 0;            // the frame the next AvStep gives
    std::vector<uint8_t> bytes;  // frames [bytesFirst, bytesEnd) as read from the file
    int64_t bytesFirst = 0, bytesEnd = 0;
    std::vector<uint8_t> packet;  // the frame being decoded, then zeros the decoder may read past it
  };

  // Sets `run` up so that its next AvStep gives frame `first`: a decoder of its own, fed the
  // frames before `first` that decoding from there needs.
  Status AvStart(AvRun& run, int64_t first) const {
    run.dec = std::make_unique<AvMpeg>();
    if (!run.dec->Open()) return kFailed;
    run.bytesFirst = run.bytesEnd = 0;
    const int64_t start = PrerollStart(first);
    // See DecodeMpg123 on the reservoir frame.
    if (start > 0) {
      const std::vector<uint8_t> reservoir = ReservoirFrame(start);
      if (reservoir.empty()) return kFailed;
      const Status s = AvPacket(run, reservoir.data(), static_cast<int64_t>(reservoir.size()));
      if (s != kOk) return s;
    }
    for (run.next = start; run.next < first;) {
      const Status s = AvStep(run, nullptr);
      if (s != kOk) return s;
    }
    return kOk;
  }

  // Decodes frame `run.next`: `planes` (may be null) then point at its spf_ samples per
  // channel, valid until the next call. kFailed where the decoder refuses the frame or gives
  // other than the survey's format (the frame is passed over all the same), kSourceChanged
  // where the file no longer holds the frame.
  Status AvStep(AvRun& run, float* const** planes) const {
    const int64_t k = run.next++;
    if (k >= run.bytesEnd) {
      // The following frames, read a large piece at a time.
      const auto frames = static_cast<int64_t>(offsets_.size()) - 1;
      int64_t end = k + 1;
      while (end < frames && End(end) - offsets_[static_cast<size_t>(k)] <= kReadBytes) ++end;
      const int64_t at = offsets_[static_cast<size_t>(k)], n = End(end - 1) - at;
      run.bytes.resize(static_cast<size_t>(n));
      if (file_->Read(at, n, run.bytes.data()) != n) return kSourceChanged;
      run.bytesFirst = k;
      run.bytesEnd = end;
    }
    const int64_t base = offsets_[static_cast<size_t>(run.bytesFirst)];
    const int64_t at = offsets_[static_cast<size_t>(k)] - base, n = End(k) - base - at;
    const Status s = AvPacket(run, run.bytes.data() + at, n);
    if (s != kOk) return s;
    AVFrame* f = run.dec->frame;
    if (f->nb_samples != spf_ || f->format != AV_SAMPLE_FMT_FLTP || f->sample_rate != rate_ || f->ch_layout.nb_channels != channels_)
      return kFailed;
    if (planes) *planes = reinterpret_cast<float* const*>(f->extended_data);
    return kOk;
  }

 private:
  static constexpr int64_t kReadBytes = int64_t{256} << 10;

  // Sends one frame to the decoder and takes its output into the decoder's frame.
  Status AvPacket(AvRun& run, const uint8_t* bytes, int64_t n) const {
    // The bytes the decoder may read past the frame are the same zeros wherever the frame
    // came from, so that a frame decodes alike in every stretch.
    run.packet.assign(static_cast<size_t>(n) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(run.packet.data(), bytes, static_cast<size_t>(n));
    AvMpeg& d = *run.dec;
    av_frame_unref(d.frame);
    d.packet->data = run.packet.data();
    d.packet->size = static_cast<int>(n);
    if (avcodec_send_packet(d.codec, d.packet) < 0 || avcodec_receive_frame(d.codec, d.frame) != 0) return kFailed;
    return kOk;
  }

  Status DecodeAv(int64_t first, int64_t last, int64_t rawFrom, int64_t rawTo, Batch& batch, const std::atomic<bool>& abort) const {
    // Anything unlike the survey fails the stretch: the file is then decoded from the start.
    AvRun run;
    if (AvStart(run, first) != kOk) return kFailed;
    while (run.next <= last) {
      if (abort.load(std::memory_order_relaxed)) return kCancelled;
      const int64_t at = run.next * spf_;
      float* const* planes = nullptr;
      if (AvStep(run, &planes) != kOk) return kFailed;
      const int64_t a = std::max(at, rawFrom), b = std::min(at + spf_, rawTo);
      float* from[2] = {planes[0] + (a - at), channels_ > 1 ? planes[1] + (a - at) : nullptr};
      const Status s = batch.AddPlanar(from, b - a);
      if (s != kOk) return s;
    }
    return kOk;
  }

  Status DecodeMpg123(int64_t first, int64_t last, int64_t rawFrom, int64_t rawTo, Batch& batch, const std::atomic<bool>& abort) const {
    const int64_t start = PrerollStart(first);
    // Layer III frames reach back into the bytes of the frames before them (the bit
    // reservoir). A stretch from the middle starts with a silent frame of our own that
    // carries those bytes, so that its first frames decode as they do in the whole stream.
    std::vector<uint8_t> reservoir;
    if (layer_ == 3 && start > 0) {
      reservoir = ReservoirFrame(start);
      if (reservoir.empty()) return kFailed;
    }
    const int64_t opened = start - (reservoir.empty() ? 0 : 1);  // the first frame the library sees

    Mpg123Handle m;
    int err = 0;
    m.h = mpg123_new(nullptr, &err);
    if (!m.h) return kOutOfMemory;
    // As libsndfile sets it up, but without dropping the encoder delay and padding: a
    // stretch from the middle never sees the tag that tells them, so they are dropped here.
    mpg123_param(m.h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE | MPG123_GAPLESS, 0.0);
    mpg123_param(m.h, MPG123_ADD_FLAGS,
                 MPG123_FORCE_FLOAT | MPG123_NO_FRANKENSTEIN | MPG123_QUIET | MPG123_NO_PEEK_END | MPG123_IGNORE_INFOFRAME, 0.0);
    // The stretch's frames are read in one piece and handed to the library from memory: it
    // asks for a few bytes at a time, a call into the kernel each when read from the file.
    const int64_t at = offsets_[static_cast<size_t>(start)], bytes = offsets_[static_cast<size_t>(last + 1)] - at;
    // The buffer stays with the thread: new memory costs a fault per page.
    thread_local std::vector<uint8_t> lead;
    if (lead.capacity() > (size_t{16} << 20)) std::vector<uint8_t>().swap(lead);
    lead.assign(reservoir.begin(), reservoir.end());
    lead.resize(reservoir.size() + static_cast<size_t>(bytes));
    if (file_->Read(at, bytes, lead.data() + reservoir.size()) != bytes) return kFailed;
    FileReader reader{file_.get(), at + bytes, 0, 0, &lead};
    if (mpg123_replace_reader_handle(m.h, ReadFile, SeekFile, nullptr) != MPG123_OK ||
        mpg123_open_handle(m.h, &reader) != MPG123_OK)
      return kFailed;
    mpg123_format_none(m.h);
    if (mpg123_format(m.h, rate_, channels_, MPG123_ENC_FLOAT_32) != MPG123_OK) return kFailed;

    const size_t frameBytes = static_cast<size_t>(spf_ * channels_) * sizeof(float);
    int64_t expect = opened;
    while (expect <= last) {
      if (abort.load(std::memory_order_relaxed)) return kCancelled;
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int rc = mpg123_decode_frame(m.h, &num, &audio, &bytes);
      if (rc == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(m.h, &rate, &channels, &encoding);
        if (rate != rate_ || channels != channels_ || encoding != MPG123_ENC_FLOAT_32) return kFailed;
        continue;
      }
      if (rc != MPG123_OK || opened + num != expect || bytes != frameBytes) return kFailed;
      const int64_t frame = expect++;
      if (frame < first) continue;
      const int64_t at = frame * spf_;
      const int64_t a = std::max(at, rawFrom), b = std::min(at + spf_, rawTo);
      if (a < b) {
        const Status s = batch.AddInterleaved(reinterpret_cast<const float*>(audio) + (a - at) * channels_, b - a);
        if (s != kOk) return s;
      }
    }
    return kOk;
  }

 public:
  static std::unique_ptr<MpegSplit> Open(const std::string& path, int64_t limit, int64_t skip);

 private:
  friend class MpegReader;
  MpegSplit() = default;

  // Where a frame ends: where the next starts, but for the frames followed by bytes that are
  // not of the stream.
  int64_t End(int64_t frame) const {
    if (!gaps_.empty()) {
      const auto it = std::lower_bound(gaps_.begin(), gaps_.end(), frame, [](const Gap& g, int64_t k) { return g.frame < k; });
      if (it != gaps_.end() && it->frame == frame) return it->end;
    }
    return offsets_[static_cast<size_t>(frame + 1)];
  }

  // Layer III main data of a frame: what follows its side information.
  int64_t MainDataBytes(int64_t frame) const {
    const int64_t header = (crc_[static_cast<size_t>(frame)] ? 6 : 4) + sideBytes_;
    return std::max<int64_t>(0, End(frame) - offsets_[static_cast<size_t>(frame)] - header);
  }

  // A frame that decodes to silence (no main data of its own, no reach back) and holds in its
  // main data area the bytes the frames before `frame` leave in the bit reservoir.
  std::vector<uint8_t> ReservoirFrame(int64_t frame) const {
    uint8_t h[4];
    if (file_->Read(offsets_[static_cast<size_t>(frame - 1)], 4, h) != 4) return {};
    h[1] |= 1;                                             // no CRC
    h[2] = static_cast<uint8_t>(14 << 4 | (h[2] & 0x0d));  // the largest frame, unpadded
    MpegHeader m;
    if (!ParseMpegHeader(h, &m)) return {};
    std::vector<uint8_t> f(static_cast<size_t>(m.bytes), 0);
    std::memcpy(f.data(), h, 4);
    // Side information all zero: no reach back, no bits in any granule. The main data area is
    // filled from its end, going back frame by frame.
    int64_t at = m.bytes;
    const int64_t mainStart = 4 + m.sideBytes;
    for (int64_t g = frame - 1; g >= 0 && at > mainStart; --g) {
      const int64_t n = std::min(MainDataBytes(g), at - mainStart);
      at -= n;
      if (file_->Read(End(g) - n, n, f.data() + at) != n) return {};
    }
    return f;
  }

  // The frame to start decoding at for output from frame `first` on: two frames back for the
  // filter bank's history, and where the synthesis filter's phase comes out as in a decode
  // from the start. That filter's window turns through 16 slots; a frame moves it by 12, 36
  // or 18 slots, so the count of frames synthesized before `first` must agree modulo 8 (a
  // layer III stretch from the middle synthesizes its reservoir frame too).
  int64_t PrerollStart(int64_t first) const {
    const int lead = layer_ == 3 ? 1 : 0;
    for (int64_t start = first - 2; start > 0; --start)
      if ((start - lead) % 8 == 0) return start;
    return 0;
  }

  std::shared_ptr<SourceBytes> file_;
  std::vector<int64_t> offsets_;  // of each audio frame, then the end of the last
  std::vector<bool> crc_;         // whether each frame carries a CRC
  // The frames followed by bytes that are not of the stream, in order, and where they end.
  struct Gap {
    int64_t frame, end;
  };
  std::vector<Gap> gaps_;
  int version_ = 3, layer_ = 3, rate_ = 44100, channels_ = 2, spf_ = 1152;
  int sideBytes_ = 0;
  bool av_ = false;    // decoded by FFmpeg's decoder, else by libmpg123
  int64_t begin_ = 0;  // decoded samples before the first one kept
  int64_t total_ = 0;
};

std::unique_ptr<MpegSplit> MpegSplit::Open(const std::string& path, int64_t limit, int64_t skip) {
  auto file = SourceBytes::Open(path);
  if (!file) return nullptr;
  const int64_t size = file->Size();
  Scanner scan(*file);
  int64_t pos = 0;
  if (const uint8_t* id3 = scan.At(0, 10); id3 && std::memcmp(id3, "ID3", 3) == 0) {
    pos = 10 + ((id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 | (id3[9] & 0x7f));
    if (id3[5] & 0x10) pos += 10;  // footer
  }
  MpegHeader first;
  const uint8_t* h = scan.At(pos, 4);
  if (!h || !ParseMpegHeader(h, &first)) return nullptr;
  std::unique_ptr<MpegSplit> m(new MpegSplit());
  m->version_ = first.version;
  m->layer_ = first.layer;
  m->rate_ = first.rate;
  m->channels_ = first.channels;
  m->spf_ = first.spf;
  m->sideBytes_ = first.sideBytes;
  // A Xing or Info frame first holds no audio, and may give the frame count.
  int64_t tagFrames = -1;
  bool infoFrame = false;
  if (const uint8_t* f = scan.At(pos, std::max(first.sideStart + first.sideBytes + 12, 40)); f && first.layer == 3) {
    const uint8_t* x = f + first.sideStart + first.sideBytes;
    if (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0) {
      infoFrame = true;
      if (x[7] & 1) tagFrames = int64_t{x[8]} << 24 | x[9] << 16 | x[10] << 8 | x[11];
    } else if (std::memcmp(f + 36, "VBRI", 4) == 0) {
      return nullptr;
    }
  }
  // Layers I and II have no defined tag frame; one that carries a tag anyway is left to the
  // decoder from the start.
  if (first.layer != 3) {
    const uint8_t* f = scan.At(pos, std::min<int64_t>(first.bytes, size - pos));
    const std::string_view bytes(reinterpret_cast<const char*>(f), f ? static_cast<size_t>(std::min<int64_t>(first.bytes, size - pos)) : 0);
    if (!f || bytes.find("Xing") != std::string_view::npos || bytes.find("Info") != std::string_view::npos) return nullptr;
  }
  if (infoFrame) pos += first.bytes;
  // A frame header at `at`.
  auto headerAt = [&](int64_t at, MpegHeader* f) {
    const uint8_t* b = size - at >= 4 ? scan.At(at, 4) : nullptr;
    return b && ParseMpegHeader(b, f);
  };
  auto sameStream = [](const MpegHeader& a, const MpegHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
  };
  // An ID3 version 1 tag at `at` that ends the file.
  auto tagAt = [&](int64_t at) {
    const uint8_t* tag = size - at == 128 ? scan.At(at, 3) : nullptr;
    return tag && std::memcmp(tag, "TAG", 3) == 0;
  };
  // A whole frame at `at` (its header in `f`) followed as a frame of a stream is: by the next
  // frame's header, the file's end, or an ID3 version 1 tag that ends the file.
  auto frameAt = [&](int64_t at, MpegHeader* f) {
    if (!headerAt(at, f) || f->bytes > size - at) return false;
    const int64_t end = at + f->bytes;
    MpegHeader next;
    if (end == size || tagAt(end)) return true;
    return headerAt(end, &next) && sameStream(next, *f);
  };
  // Where a decoder finds the stream again after bytes that are not of it: the first such
  // frame at or after `from` (a header alone may be one by chance), or -1.
  auto resync = [&](int64_t from) {
    MpegHeader f;
    for (int64_t at = from; at <= size - 4; ++at)
      if (frameAt(at, &f)) return at;
    return int64_t{-1};
  };
  m->offsets_.reserve(static_cast<size_t>(size / std::max(first.bytes, 1) + 2));
  bool reachesBack = false;  // the first audio frame
  bool resynced = false;     // bytes passed over
  int64_t lastEnd = pos;     // of the last frame taken
  while (pos < size && !tagAt(pos)) {
    MpegHeader f;
    bool take = frameAt(pos, &f);
    int64_t next = pos + f.bytes;
    if (!take) {
      // Layers I and II go to libsndfile, which reads such a file its own way.
      if (first.layer != 3) return nullptr;
      // Bytes that are not of the stream: here, or after a frame that starts here (inserted
      // into a frame, they end it early; a frame cut short at the file's end is none). The
      // decoders pass over them to the next frame they can follow, and so does the count.
      // What looks like a frame here is one unless that next frame starts inside it.
      resynced = true;
      next = resync(pos + 1);
      take = headerAt(pos, &f) && f.bytes <= size - pos && (next < 0 || next >= pos + f.bytes);
    }
    if (take) {
      if (!sameStream(f, first) || f.channels != first.channels) return nullptr;
      if (m->offsets_.empty() && f.layer == 3) {
        const uint8_t* side = scan.At(pos + f.sideStart, 2);
        reachesBack = !side || (f.version == 3 ? (side[0] << 1 | side[1] >> 7) : side[0]) != 0;
      }
      if (!m->offsets_.empty() && lastEnd != pos) m->gaps_.push_back({static_cast<int64_t>(m->offsets_.size()) - 1, lastEnd});
      m->offsets_.push_back(pos);
      m->crc_.push_back(f.sideStart == 6);
      lastEnd = pos + f.bytes;
    }
    if (next < 0) break;
    pos = next;
  }
  m->offsets_.push_back(lastEnd);
  const int64_t frames = static_cast<int64_t>(m->offsets_.size()) - 1;
  if (frames < 2 || (tagFrames >= 0 && tagFrames != frames)) return nullptr;
  // A stream whose first frame already reaches back (cut from a longer one) starts with
  // damage that only a decode from the start reproduces.
  if (reachesBack) return nullptr;

  // The encoder delay and padding as the library reads them from the tag, for a decode the
  // way libsndfile asks for it.
  mpg123_init();
  Mpg123Handle probe;
  int err = 0;
  probe.h = mpg123_new(nullptr, &err);
  if (!probe.h) return nullptr;
  mpg123_param(probe.h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
  mpg123_param(probe.h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_QUIET, 0.0);
  FileReader reader{file.get(), 0, size, 0, nullptr};
  if (mpg123_replace_reader_handle(probe.h, ReadFile, SeekFile, nullptr) != MPG123_OK ||
      mpg123_open_handle(probe.h, &reader) != MPG123_OK)
    return nullptr;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(probe.h, &rate, &channels, &encoding) != MPG123_OK || rate != first.rate || channels != first.channels)
    return nullptr;
  long delay = -1, padding = -1;
  double unused = 0;
  mpg123_getstate2(probe.h, MPG123_ENC_DELAY, &delay, &unused);
  mpg123_getstate2(probe.h, MPG123_ENC_PADDING, &padding, &unused);
  const off_t length = mpg123_length(probe.h);
  const int64_t raw = frames * first.spf;
  int64_t begin = 0, end = raw;
  if (tagFrames > 0 && delay >= 0 && padding >= 0) {
    constexpr int64_t kDecoderDelay = 529;
    begin = delay + kDecoderDelay;
    end = std::min(raw, tagFrames * first.spf - padding + kDecoderDelay);
  }
  // Where the tag gives the length, the library's count must agree with the one made here.
  if (tagFrames > 0 && length != end - begin) return nullptr;
  if (end <= begin) return nullptr;
  m->begin_ = begin + skip;
  // Without a frame count in a tag, libsndfile's count is an estimate from the file's size and
  // its first frame's bit rate, far too short for a variable rate that starts loud: a layer III
  // stream keeps every frame counted here, as MpegReader reads it in libsndfile's place.
  if (tagFrames < 0 && first.layer == 3) limit = std::numeric_limits<int64_t>::max();
  m->total_ = std::max<int64_t>(0, std::min(end - begin, limit) - skip);
  m->file_ = std::move(file);
  // Layer III is decoded by FFmpeg's decoder, at nine tenths of libmpg123's processor time,
  // where it takes the first frame as the survey saw it; layers I and II cost it more than
  // libmpg123.
  if (m->layer_ == 3) {
    AvRun run;
    m->av_ = m->AvStart(run, 0) == kOk && m->AvStep(run, nullptr) == kOk;
  }
  // libsndfile, which reads the file where FFmpeg's decoder cannot, follows a stream with bytes
  // passed over its own way.
  if (resynced && !m->av_) return nullptr;
  return m;
}

// The decode from the start that the stretches of a layer III file join to, as a stream:
// FFmpeg's decoder where the stretches use it, else libsndfile as it reads the file. The file
// is surveyed when first read, so that an open that goes on to decode in stretches (with a
// survey of its own) does not survey twice.
class MpegReader final : public Decoder {
 public:
  MpegReader(std::string path, int64_t limit, int channels) : path_(std::move(path)), limit_(limit) {
    format_.channels = channels;
  }
  ~MpegReader() override {
    if (sf_) sf_close(sf_);
  }
  const FileFormat& Format() const override { return format_; }
  // libsndfile's count until the file is first read, then the count it is read to.
  int64_t FramesHint() const override { return split_ ? split_->total_ : limit_; }

  int64_t Read(float* dst, int64_t frames) override {
    if (!Ready()) return -1;
    if (!split_) return sf_readf_float(sf_, dst, frames);
    const MpegSplit& m = *split_;
    const int channels = m.channels_;
    int64_t done = 0;
    while (done < frames && pos_ < m.total_) {
      const int64_t raw = pos_ + m.begin_, k = raw / m.spf_, at = k * m.spf_;
      if (k != current_) {
        if (!run_ || run_->next != k) {
          run_ = std::make_unique<MpegSplit::AvRun>();
          if (m.AvStart(*run_, k) != kOk) {
            run_.reset();
            return done > 0 ? done : -1;
          }
        }
        // A frame the decoder refuses is silence, as long as a frame lasts.
        const Status s = m.AvStep(*run_, &planes_);
        if (s == kSourceChanged) {
          run_.reset();
          return done > 0 ? done : -1;
        }
        if (s != kOk) {
          silence_.assign(static_cast<size_t>(m.spf_), 0.0f);
          silent_[0] = silent_[1] = silence_.data();
          planes_ = silent_;
        }
        current_ = k;
      }
      const int64_t n = std::min({frames - done, at + m.spf_ - raw, m.total_ - pos_});
      float* out = dst + done * channels;
      for (int c = 0; c < channels; ++c) {
        const float* src = planes_[c] + (raw - at);
        for (int64_t i = 0; i < n; ++i) out[i * channels + c] = src[i];
      }
      done += n;
      pos_ += n;
    }
    return done;
  }

  int64_t Seek(int64_t frame) override {
    if (!Ready()) return -1;
    if (!split_) return sf_seek(sf_, frame, SEEK_SET);
    pos_ = std::clamp<int64_t>(frame, 0, split_->total_);
    current_ = -1;
    return pos_;
  }

 private:
  bool Ready() {
    if (split_ || sf_) return true;
    if (failed_) return false;
    auto m = MpegSplit::Open(path_, limit_, 0);
    if (m && m->av_ && m->channels_ == format_.channels) {
      split_ = std::move(m);
      return true;
    }
    SF_INFO info{};
    sf_ = sf_open(path_.c_str(), SFM_READ, &info);
    if (sf_ && info.channels != format_.channels) {
      sf_close(sf_);
      sf_ = nullptr;
    }
    failed_ = !sf_;
    return !failed_;
  }

  std::string path_;
  int64_t limit_ = 0;
  FileFormat format_;
  bool failed_ = false;
  std::unique_ptr<MpegSplit> split_;
  SNDFILE* sf_ = nullptr;
  std::unique_ptr<MpegSplit::AvRun> run_;
  int64_t pos_ = 0;       // the next frame out
  int64_t current_ = -1;  // the surveyed frame `planes_` holds
  float* const* planes_ = nullptr;
  std::vector<float> silence_;
  float* silent_[2] = {nullptr, nullptr};
};

// ---- Ogg Vorbis ----

struct OggPageInfo {
  int64_t offset = 0;
  bool continued = false;  // begins with the rest of a packet
  int completes = 0;       // packets ending on the page
  int64_t out = 0;         // frames decoded once the last packet ending here is in
};

// libogg's reading state, and libvorbis's view of the headers (for the blocks' sizes).
struct VorbisState {
  vorbis_info info;
  vorbis_comment comment;
  ogg_sync_state sync;
  ogg_stream_state stream;
  bool streamReady = false;
  VorbisState() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    ogg_sync_init(&sync);
  }
  ~VorbisState() {
    if (streamReady) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  bool Headers(const std::vector<std::vector<unsigned char>>& packets) {
    for (size_t i = 0; i < packets.size(); ++i) {
      ogg_packet op{};
      op.packet = const_cast<unsigned char*>(packets[i].data());
      op.bytes = static_cast<long>(packets[i].size());
      op.b_o_s = i == 0;
      op.packetno = static_cast<ogg_int64_t>(i);
      if (vorbis_synthesis_headerin(&info, &comment, &op) != 0) return false;
    }
    return true;
  }
};

// FFmpeg's Vorbis decoder, set up from the three header packets. It decodes as libvorbis does
// (the same count of frames per packet, nothing from the first) at a third of its processor
// time, and a decode that starts in the middle gives, from its second packet on, the very
// samples of a decode from the start: each packet's output depends on itself and the one
// before it only.
struct AvVorbis : AvDecoder {
  bool Open(const std::vector<uint8_t>& extradata) {
    const AVCodec* c = avcodec_find_decoder(AV_CODEC_ID_VORBIS);
    if (!c || !(codec = avcodec_alloc_context3(c)) || !(packet = av_packet_alloc()) || !(frame = av_frame_alloc()))
      return false;
    codec->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!codec->extradata) return false;
    std::memcpy(codec->extradata, extradata.data(), extradata.size());
    codec->extradata_size = static_cast<int>(extradata.size());
    return avcodec_open2(codec, c, nullptr) == 0 && codec->sample_fmt == AV_SAMPLE_FMT_FLTP;
  }
};

// The three header packets as FFmpeg's Vorbis decoder takes them: a count, the sizes of the
// first two in Xiph lacing, then the packets one after another.
std::vector<uint8_t> XiphHeaders(const std::vector<std::vector<unsigned char>>& packets) {
  std::vector<uint8_t> out{2};
  for (size_t i = 0; i + 1 < packets.size(); ++i) {
    size_t n = packets[i].size();
    for (; n >= 255; n -= 255) out.push_back(255);
    out.push_back(static_cast<uint8_t>(n));
  }
  for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class VorbisSplit final : public SplitDecoder {
 public:
  int Channels() const override { return channels_; }
  int64_t Frames() const override { return total_; }

  Status Decode(int64_t from, int64_t to, const Sink& sink, const std::atomic<bool>& abort) const override {
    to = std::min(to, total_);
    if (from >= to) return kOk;
    // The page whose end the output is counted from, and the page decoding starts at: a page
    // that begins with a whole packet, with a packet ending on it or after it before the
    // counted ones, so that the first counted packet has its lapped neighbour.
    size_t sync = 0, start = 0;
    if (from > 0) {
      sync = audioStart_;
      for (size_t p = audioStart_; p < pages_.size(); ++p) {
        if (pages_[p].completes > 0 && pages_[p].out <= from) sync = p;
        if (pages_[p].out > from) break;
      }
      start = sync > audioStart_ ? sync - 1 : sync;
      while (start > audioStart_ && pages_[start].continued) --start;
      if (pages_[start].continued || pages_[sync].completes == 0 || pages_[sync].out > from) start = sync = 0;
    }
    const bool fromStart = start == 0;

    VorbisState v;
    ogg_stream_init(&v.stream, serial_);
    v.streamReady = true;
    // A decoder set up earlier is taken again (setting one up builds its code books); it goes
    // back, flushed, when the stretch decoded whole.
    std::unique_ptr<AvVorbis> held;
    {
      std::lock_guard<std::mutex> lock(spareMutex_);
      if (!spare_.empty()) {
        held = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!held) {
      held = std::make_unique<AvVorbis>();
      if (!held->Open(extradata_) || held->codec->ch_layout.nb_channels != channels_) return kFailed;
    }
    AvVorbis& dec = *held;

    Batch batch(sink, channels_);
    int64_t pos = fromStart ? 0 : -1;  // frame of the next sample decoded; -1 before the count starts
    int headersLeft = fromStart ? 3 : 0;
    size_t page = start;
    int64_t offset = pages_[start].offset;
    const int64_t size = file_->Size();
    while (pos < to) {
      if (abort.load(std::memory_order_relaxed)) return kCancelled;
      ogg_page og;
      const int got = ogg_sync_pageout(&v.sync, &og);
      if (got < 0) return kFailed;  // bytes passed over: a damaged page
      if (got == 0) {
        if (offset >= size) break;
        const int64_t n = std::min<int64_t>(65536, size - offset);
        char* buf = ogg_sync_buffer(&v.sync, static_cast<long>(n));
        if (file_->Read(offset, n, reinterpret_cast<uint8_t*>(buf)) != n) return kFailed;
        ogg_sync_wrote(&v.sync, static_cast<long>(n));
        offset += n;
        continue;
      }
      if (page >= pages_.size() || ogg_stream_pagein(&v.stream, &og) != 0) return kFailed;
      ogg_packet op;
      int rc;
      while ((rc = ogg_stream_packetout(&v.stream, &op)) != 0) {
        if (rc < 0) {
          // The stream's first page seen here is not its first: libogg notes that as a hole.
          if (page == start) continue;
          return kFailed;
        }
        if (headersLeft > 0) {
          --headersLeft;
          continue;
        }
        // A packet the decoder refuses gives nothing, as in a decode from the start; the
        // count then differs from the survey's and the stretch fails below. (An empty one
        // would tell the decoder that the stream ended.)
        if (op.bytes <= 0) continue;
        dec.packet->data = op.packet;
        dec.packet->size = static_cast<int>(op.bytes);
        if (avcodec_send_packet(dec.codec, dec.packet) < 0) continue;
        while (avcodec_receive_frame(dec.codec, dec.frame) == 0) {
          const int64_t n = dec.frame->nb_samples;
          if (pos >= 0) {
            const int64_t a = std::max(pos, from), b = std::min(pos + n, to);
            if (a < b) {
              auto** pcm = reinterpret_cast<float**>(dec.frame->extended_data);
              float* at[2] = {pcm[0] + (a - pos), channels_ > 1 ? pcm[1] + (a - pos) : nullptr};
              const Status s = batch.AddPlanar(at, b - a);
              if (s != kOk) {
                av_frame_unref(dec.frame);
                return s;
              }
            }
            pos += n;
          }
          av_frame_unref(dec.frame);
        }
      }
      // The count starts after the sync page, and must agree with the survey at every page
      // (the decoder does not cut the last packet short where the last page's position says
      // so: the end is cut at the survey's count instead).
      const bool last = page + 1 == pages_.size();
      if (!fromStart && page == sync) {
        pos = pages_[page].out;
      } else if (pos >= 0 && pages_[page].completes > 0 && page >= audioStart_ &&
                 (last ? pos < pages_[page].out : pos != pages_[page].out)) {
        return kFailed;
      }
      ++page;
    }
    const Status s = batch.Flush();
    avcodec_flush_buffers(dec.codec);
    std::lock_guard<std::mutex> lock(spareMutex_);
    spare_.push_back(std::move(held));
    return s;
  }

  static std::unique_ptr<VorbisSplit> Open(const std::string& path, int64_t limit);

 private:
  VorbisSplit() = default;
  std::shared_ptr<SourceBytes> file_;
  std::vector<OggPageInfo> pages_;
  std::vector<std::vector<unsigned char>> headers_;
  std::vector<uint8_t> extradata_;  // the headers as the decoder takes them
  mutable std::mutex spareMutex_;
  mutable std::vector<std::unique_ptr<AvVorbis>> spare_;
  size_t audioStart_ = 0;  // the first page on which an audio packet ends
  int serial_ = 0;
  int channels_ = 2;
  int64_t total_ = 0;
};

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

std::unique_ptr<VorbisSplit> VorbisSplit::Open(const std::string& path, int64_t limit) {
  auto file = SourceBytes::Open(path);
  if (!file) return nullptr;
  const int64_t size = file->Size();
  Scanner scan(*file);
  std::unique_ptr<VorbisSplit> v(new VorbisSplit());
  VorbisState state;
  bool haveInfo = false;
  std::vector<unsigned char> packet;  // the packet being gathered (headers whole, audio its start)
  int64_t packetBytes = 0;
  int64_t packets = 0;
  // libvorbis's own count of the frames it hands out, packet by packet.
  int64_t out = 0, granule = -1, sampleCount = -1;
  long lastBlock = -1;
  uint32_t expectSeq = 0;
  bool ended = false;
  int64_t pos = 0;
  while (pos < size) {
    const uint8_t* h = scan.At(pos, 27);
    if (!h || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0 || ended) return nullptr;
    const int segments = h[26];
    if (!(h = scan.At(pos, 27 + segments))) return nullptr;
    int64_t body = 0;
    for (int i = 0; i < segments; ++i) body += h[27 + i];
    if (!(h = scan.At(pos, 27 + segments + body))) return nullptr;
    const int type = h[5];
    const auto pageGranule = static_cast<int64_t>(static_cast<uint64_t>(Le32(h + 6)) | static_cast<uint64_t>(Le32(h + 10)) << 32);
    const uint32_t serial = Le32(h + 14), seq = Le32(h + 18);
    const bool first = pos == 0;
    if (first) {
      if (!(type & 2)) return nullptr;
      v->serial_ = static_cast<int>(serial);
      expectSeq = seq;
    } else if ((type & 2) || static_cast<int>(serial) != v->serial_) {
      return nullptr;  // chained or interleaved streams
    }
    if (seq != expectSeq++) return nullptr;
    if (static_cast<bool>(type & 1) != (packetBytes > 0)) return nullptr;
    OggPageInfo info;
    info.offset = pos;
    info.continued = type & 1;
    const uint8_t* data = h + 27 + segments;
    int completedHere = 0;
    int64_t lastAudioEnd = -1;
    for (int i = 0; i < segments; ++i) {
      const int len = h[27 + i];
      if (packets < 3) {
        packet.insert(packet.end(), data, data + len);
      } else if (packet.size() < 8) {
        packet.insert(packet.end(), data, data + std::min<int>(len, 8 - static_cast<int>(packet.size())));
      }
      packetBytes += len;
      data += len;
      if (len == 255) continue;
      // A packet ends here.
      const bool lastOnPage = [&] {
        for (int j = i + 1; j < segments; ++j)
          if (h[27 + j] < 255) return false;
        return true;
      }();
      if (packets < 3) {
        v->headers_.push_back(packet);
        if (packets == 2) {
          if (!state.Headers(v->headers_)) return nullptr;
          haveInfo = true;
          v->channels_ = state.info.channels;
          if (v->channels_ < 1 || v->channels_ > 2) return nullptr;
        }
      } else if (haveInfo) {
        ogg_packet op{};
        op.packet = packet.data();
        op.bytes = static_cast<long>(packetBytes);
        const long block = packetBytes > 0 ? vorbis_packet_blocksize(&state.info, &op) : -1;
        if (block > 0) {
          int64_t produced = 0;
          if (sampleCount < 0) {
            sampleCount = 0;
          } else {
            produced = lastBlock / 4 + block / 4;
            sampleCount += produced;
          }
          out += produced;
          lastBlock = block;
          const int64_t packetGranule = lastOnPage ? pageGranule : -1;
          const bool eos = lastOnPage && (type & 4);
          if (granule == -1) {
            if (packetGranule != -1) {
              granule = packetGranule;
              // A stream cut from a longer one, whose start libvorbis drops: FFmpeg's decoder
              // does not, so it is left to the decoder from the start. (On the last page this
              // is the end cut short.)
              if (sampleCount > granule) {
                if (!eos) return nullptr;
                out -= std::min(sampleCount - granule, produced);
              }
            }
          } else {
            granule += produced;
            if (packetGranule != -1 && granule != packetGranule) {
              if (granule > packetGranule && eos) out -= std::min(granule - packetGranule, produced);
              granule = packetGranule;
            }
          }
          lastAudioEnd = out;
        }
      }
      ++packets;
      ++completedHere;
      packet.clear();
      packetBytes = 0;
    }
    if (lastAudioEnd >= 0) {
      info.completes = completedHere;
      if (v->audioStart_ == 0) v->audioStart_ = v->pages_.size();
    }
    info.out = lastAudioEnd >= 0 ? lastAudioEnd : out;
    v->pages_.push_back(info);
    if (type & 4) ended = true;
    pos += 27 + segments + body;
  }
  if (!haveInfo || v->audioStart_ == 0 || v->pages_.size() < 3) return nullptr;
  v->total_ = std::min(out, limit);
  v->extradata_ = XiphHeaders(v->headers_);
  v->file_ = std::move(file);
  return v;
}

}  // namespace

std::unique_ptr<SplitDecoder> OpenSplitMpeg(const std::string& path, int64_t limit, int64_t skip) {
  return MpegSplit::Open(path, limit, skip);
}

std::unique_ptr<Decoder> OpenMpegReader(const std::string& path, int64_t limit, int channels) {
  return std::make_unique<MpegReader>(path, limit, channels);
}

std::unique_ptr<SplitDecoder> OpenSplitVorbis(const std::string& path, int64_t limit) {
  return VorbisSplit::Open(path, limit);
}

}  // namespace audio
