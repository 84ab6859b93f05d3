#include "platform/audio/AudioFile2.h"

#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/Decoder.h"

namespace audio {

namespace {

// MPEG audio layer II decoders put this many samples of delay before the signal; the editor
// drops them, and so does the reader, so that both see the same samples.
constexpr int64_t kMp2Delay = 481;

inline int16_t ToInt16(float v) {
  const float s = std::nearbyint(v * 32768.0f);
  return static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
}

std::string Describe(Status s) {
  switch (s) {
    case kFileNotFound: return "The file does not exist.";
    case kCannotOpen:
    case kAccessDenied: return "The file is locked or may not be read.";
    case kUnsupportedFormat: return "The format of this file is not supported.";
    case kOutOfMemory: return "There is not enough memory.";
    default: return "The file could not be read.";
  }
}

}  // namespace

// One open file: its format and the frames it hands out.
class AudioFile2::Source {
 public:
  virtual ~Source() = default;
  virtual int64_t Read(int16_t* dst, int64_t frames) = 0;  // frames read; 0 at the end
  virtual int64_t Seek(int64_t frame) = 0;                 // the frame reached, < 0 failed
  virtual int64_t Length() const { return length; }
  int rate = 0;
  int channels = 0;
  int64_t length = 0;
  int64_t position = 0;
};

namespace {

// Any format through the engine's decoders. Seeking asks the decoder; one that cannot seek is
// opened again and read up to the wanted frame.
class DecoderSource final : public AudioFile2::Source {
 public:
  static std::unique_ptr<DecoderSource> Make(const std::string& path, std::unique_ptr<Decoder> dec,
                                             const HeaderlessFormat& headerless) {
    auto s = std::make_unique<DecoderSource>();
    s->path_ = path;
    s->headerless_ = headerless;
    s->rate = dec->Format().sampleRate;
    s->channels = dec->Format().channels;
    s->length = std::max<int64_t>(0, dec->FramesHint());
    s->dec_ = std::move(dec);
    if (s->length == 0 && !s->CountFrames()) return nullptr;
    return s;
  }

  int64_t Read(int16_t* dst, int64_t frames) override {
    int64_t done = 0;
    while (done < frames) {
      if (stagePos_ == stageEnd_ && !Stage()) break;
      const int64_t n = std::min<int64_t>(frames - done, (stageEnd_ - stagePos_) / channels);
      const float* src = stage_.data() + stagePos_;
      int16_t* out = dst + done * channels;
      for (int64_t i = 0; i < n * channels; ++i) out[i] = ToInt16(src[i]);
      stagePos_ += static_cast<size_t>(n * channels);
      done += n;
    }
    position += done;
    return done;
  }

  int64_t Seek(int64_t frame) override {
    const int64_t at = dec_->Seek(frame);
    if (at >= 0) {
      stagePos_ = stageEnd_ = 0;
      position = at;
      return at;
    }
    // Read up to the frame: on from here when it lies ahead, else from the start again.
    if (frame < position) {
      std::unique_ptr<Decoder> fresh;
      if (OpenDecoder(path_, nullptr, &fresh, headerless_) != kOk) return -1;
      dec_ = std::move(fresh);
      stagePos_ = stageEnd_ = 0;
      position = 0;
    }
    while (position < frame) {
      if (stagePos_ == stageEnd_ && !Stage()) break;
      const int64_t n = std::min<int64_t>(frame - position, (stageEnd_ - stagePos_) / channels);
      stagePos_ += static_cast<size_t>(n * channels);
      position += n;
    }
    return position;
  }

 private:
  // A format that does not tell its length: count it once, then start again.
  bool CountFrames() {
    std::vector<float> buf(static_cast<size_t>(65536 * channels));
    int64_t total = 0;
    for (;;) {
      const int64_t n = dec_->Read(buf.data(), 65536);
      if (n <= 0) break;
      total += n;
    }
    length = total;
    if (dec_->Seek(0) == 0) return true;
    std::unique_ptr<Decoder> fresh;
    if (OpenDecoder(path_, nullptr, &fresh, headerless_) != kOk) return false;
    dec_ = std::move(fresh);
    return true;
  }

  // Decodes the next chunk. The decoders are asked for whole chunks of an even size only:
  // some header-less codings pack two samples into a byte.
  bool Stage() {
    constexpr int64_t kStageFrames = 8192;
    stage_.resize(static_cast<size_t>(kStageFrames * channels));
    const int64_t n = dec_->Read(stage_.data(), kStageFrames);
    stagePos_ = 0;
    stageEnd_ = static_cast<size_t>(std::max<int64_t>(n, 0) * channels);
    return stageEnd_ > 0;
  }

  std::string path_;
  HeaderlessFormat headerless_;
  std::unique_ptr<Decoder> dec_;
  std::vector<float> stage_;
  size_t stagePos_ = 0, stageEnd_ = 0;
};

// MPEG audio through libmpg123 directly: 16-bit output without a float detour, and exact seeks
// anywhere in hour-long files through a frame index that a helper thread builds by scanning a
// second handle (headers only) while the file plays.
class MpegSource final : public AudioFile2::Source {
 public:
  struct Scan {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::vector<off_t> offsets;
    off_t step = 0;
    int64_t length = -1;
  };

  ~MpegSource() override {
    if (h_) mpg123_delete(h_);
  }

  static std::unique_ptr<MpegSource> Make(const std::string& path, bool layer2) {
    int err = 0;
    mpg123_handle* h = Handle(&err);
    if (!h) return nullptr;
    auto s = std::make_unique<MpegSource>();
    s->h_ = h;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, path.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || channels <= 0)
      return nullptr;
    mpg123_format_none(h);
    if (mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return nullptr;
    s->rate = static_cast<int>(rate);
    s->channels = channels;
    s->delay_ = layer2 ? kMp2Delay : 0;
    s->skip_ = s->delay_;
    const off_t len = mpg123_length(h);
    s->length = len > s->delay_ ? len - s->delay_ : 0;
    // The index, and the exact length of files whose header does not give it: made once per
    // file (as long as it is not changed), then kept for its next openings.
    struct stat st {};
    const std::string identity =
        stat(path.c_str(), &st) == 0
            ? path + '\n' + std::to_string(st.st_size) + '\n' + std::to_string(st.st_mtim.tv_sec) + '.' +
                  std::to_string(st.st_mtim.tv_nsec)
            : std::string();
    static std::mutex cacheMutex;
    static std::map<std::string, std::shared_ptr<Scan>> cache;
    {
      std::lock_guard<std::mutex> lock(cacheMutex);
      if (auto it = cache.find(identity); it != cache.end() && !identity.empty()) {
        s->scan_ = it->second;
        return s;
      }
    }
    auto scan = std::make_shared<Scan>();
    s->scan_ = scan;
    if (!identity.empty()) {
      std::lock_guard<std::mutex> lock(cacheMutex);
      if (cache.size() >= 16) cache.clear();
      cache[identity] = scan;
    }
    std::thread([scan, path] {
      int e = 0;
      mpg123_handle* h2 = Handle(&e);
      std::vector<off_t> offsets;
      off_t step = 0;
      int64_t length = -1;
      if (h2 && mpg123_open(h2, path.c_str()) == MPG123_OK && mpg123_scan(h2) == MPG123_OK) {
        off_t* offs = nullptr;
        size_t fill = 0;
        if (mpg123_index(h2, &offs, &step, &fill) == MPG123_OK && offs) offsets.assign(offs, offs + fill);
        length = mpg123_length(h2);
      }
      if (h2) mpg123_delete(h2);
      {
        std::lock_guard<std::mutex> lock(scan->m);
        scan->offsets = std::move(offsets);
        scan->step = step;
        scan->length = length;
        scan->done = true;
      }
      scan->cv.notify_all();
    }).detach();
    return s;
  }

  int64_t Length() const override {
    if (scan_) {
      std::lock_guard<std::mutex> lock(scan_->m);
      if (scan_->done && scan_->length > delay_) return scan_->length - delay_;
    }
    return length;
  }

  int64_t Read(int16_t* dst, int64_t frames) override {
    int64_t done = 0;
    while (done < frames) {
      const int64_t want = skip_ > 0 ? std::min<int64_t>(skip_, frames - done) : frames - done;
      size_t got = 0;
      const int rc = mpg123_read(h_, reinterpret_cast<unsigned char*>(dst + done * channels),
                                 static_cast<size_t>(want * channels) * sizeof(int16_t), &got);
      const int64_t n = static_cast<int64_t>(got / (sizeof(int16_t) * static_cast<size_t>(channels)));
      if (skip_ > 0) {
        skip_ -= n;  // read over the decoder delay into the same place
      } else {
        done += n;
      }
      if (rc == MPG123_NEW_FORMAT) continue;
      if (rc != MPG123_OK || n == 0) break;
    }
    position += done;
    return done;
  }

  int64_t Seek(int64_t frame) override {
    InstallIndex(/*wait=*/true);
    const off_t at = mpg123_seek(h_, static_cast<off_t>(frame + delay_), SEEK_SET);
    if (at < 0) return -1;
    skip_ = 0;
    position = std::max<int64_t>(0, static_cast<int64_t>(at) - delay_);
    return position;
  }

 private:
  static mpg123_handle* Handle(int* err) {
    mpg123_handle* h = mpg123_new(nullptr, err);
    if (!h) return nullptr;
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Frames decoded before a seek target so that the bit reservoir is filled again.
    mpg123_param(h, MPG123_PREFRAMES, 4, 0);
    return h;
  }

  // Hands the helper's index to the reading handle (once); with `wait` it waits for the scan.
  void InstallIndex(bool wait) {
    if (!scan_ || installed_) return;
    std::unique_lock<std::mutex> lock(scan_->m);
    if (wait) scan_->cv.wait(lock, [&] { return scan_->done; });
    if (!scan_->done) return;
    installed_ = true;
    if (!scan_->offsets.empty())
      mpg123_set_index(h_, scan_->offsets.data(), scan_->step, scan_->offsets.size());
  }

  mpg123_handle* h_ = nullptr;
  std::shared_ptr<Scan> scan_;
  bool installed_ = false;
  int64_t delay_ = 0;
  int64_t skip_ = 0;
};

}  // namespace

AudioFile2::AudioFile2() = default;
AudioFile2::~AudioFile2() = default;

Status AudioFile2::Open(const std::string& path, int32_t /*mode*/, int32_t /*options*/) {
  Close();
  error_.clear();
  std::unique_ptr<Decoder> dec;
  Status s = OpenDecoder(path, nullptr, &dec, headerless_);
  if (s == kAccessDenied) s = kCannotOpen;
  if (s == kOk && (dec->Format().channels <= 0 || dec->Format().sampleRate <= 0)) s = kUnsupportedFormat;
  if (s != kOk) {
    error_ = Describe(s);
    return s;
  }
  formatText_ = dec->Format().description;
  const std::string& type = dec->Format().sampleType;
  if (type.rfind("MPEG Layer", 0) == 0) {
    if (auto m = MpegSource::Make(path, type == "MPEG Layer 2")) source_ = std::move(m);
  }
  if (!source_) source_ = DecoderSource::Make(path, std::move(dec), headerless_);
  if (!source_) {
    error_ = Describe(kFailed);
    return kFailed;
  }
  return kOk;
}

int32_t AudioFile2::FormatCode() const { return source_ ? 0 : -1; }

int32_t AudioFile2::Length() const {
  return source_ ? static_cast<int32_t>(std::min<int64_t>(source_->Length(), INT32_MAX)) : 0;
}

int32_t AudioFile2::SampleRate() const { return source_ ? source_->rate : 0; }

int32_t AudioFile2::Channels() const { return source_ ? source_->channels : 0; }

std::vector<int16_t> AudioFile2::ReadSamples(int32_t frames) {
  std::vector<int16_t> out;
  if (!source_ || frames <= 0) return out;
  out.resize(static_cast<size_t>(frames) * static_cast<size_t>(source_->channels));
  const int64_t n = source_->Read(out.data(), frames);
  out.resize(static_cast<size_t>(std::max<int64_t>(n, 0)) * static_cast<size_t>(source_->channels));
  return out;
}

int32_t AudioFile2::Seek(int32_t position, int32_t /*mode*/) {
  if (!source_) return -1;
  const int64_t target = std::clamp<int64_t>(position, 0, source_->Length());
  const int64_t at = source_->Seek(target);
  return at < 0 ? static_cast<int32_t>(source_->position) : static_cast<int32_t>(std::min<int64_t>(at, INT32_MAX));
}

int32_t AudioFile2::Position() const {
  return source_ ? static_cast<int32_t>(std::min<int64_t>(source_->position, INT32_MAX)) : 0;
}

void AudioFile2::Close() { source_.reset(); }

}  // namespace audio
