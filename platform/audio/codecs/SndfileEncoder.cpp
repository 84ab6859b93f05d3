#include "platform/audio/codecs/SndfileEncoder.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/audio/codecs/EncoderBase.h"
#include "platform/audio/codecs/Riff.h"
#include "platform/audio/codecs/TagIO.h"

namespace audio {
namespace {

std::atomic<int64_t> riffLimit{kRiffLimit};

constexpr const char* kTooLong = "the sound is too long for this format: its header can describe at most 4 GB";

bool Rf64Takes(int sub) {
  switch (sub) {
    case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24: case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: case SF_FORMAT_ALAW: case SF_FORMAT_ULAW: return true;
    default: return false;
  }
}

// The cue points a WAV is given at most: libsndfile builds its header in at most 100 KB, and
// each point takes 24 bytes of it.
constexpr size_t kMaxCues = 1000;

// Room the header may take besides the fixed chunks: the tags' texts, the cue points and
// their labels.
int64_t HeaderAllowance(const EncodeInput& in) {
  const Tags& t = in.tags;
  int64_t bytes = 65536;
  for (const std::string* s : {&t.title, &t.artist, &t.album, &t.copyright, &t.comment, &t.encodedBy})
    bytes += static_cast<int64_t>(s->size()) + 16;
  for (size_t i = 0; i < std::min(in.markers.size(), kMaxCues); ++i)
    bytes += std::min<int64_t>(static_cast<int64_t>(in.markers[i].name.size()), 255) + 24 + 14;
  return bytes;
}

class SndfileEncoder final : public ConvertingEncoder {
 public:
  explicit SndfileEncoder(const SndfileTarget& t) : t_(t) {}
  ~SndfileEncoder() override { Abort(); }

 protected:
  Status Configure(const EncodeInput& in, int* rate, int* channels) override {
    *rate = t_.rate > 0 ? t_.rate : in.sampleRate;
    *channels = t_.channels > 0 ? t_.channels : in.channels;
    if (t_.quantBits != 0 && (t_.quantBits < 2 || t_.quantBits > 5)) {
      SetError("unsupported sample size");
      return kInvalidArg;
    }
    info_ = {};
    info_.samplerate = *rate;
    info_.channels = *channels;
    info_.format = t_.format;
    if (*rate < 1000 || *rate > 768000 || !sf_format_check(&info_)) {
      SetError("the file format does not take " + std::to_string(*rate) + " Hz, " + std::to_string(*channels) +
               " channels");
      return kInvalidArg;
    }
    // A plain WAV holds what its 32-bit header fields can describe; beyond, the sizes would
    // wrap and every reader would see only part of the audio.
    const int sub = t_.format & SF_FORMAT_SUBMASK;
    if ((t_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && !t_.extractData) {
      header_ = HeaderAllowance(in);
      const int64_t frames = static_cast<int64_t>(
          std::ceil(static_cast<double>(in.frames) * static_cast<double>(*rate) / static_cast<double>(in.sampleRate))) + 64;
      if (!FitsRiff(frames)) {
        if (!Rf64Takes(sub)) {
          SetError(kTooLong);
          return kFileTooLarge;
        }
        info_.format = SF_FORMAT_RF64 | sub;
      }
      checkRiff_ = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    }
    return kOk;
  }

  bool FitsRiff(int64_t frames) const {
    return frames <= kRiffLimit && ExpectedWavBytes(info_.format, info_.channels, frames, header_) <= riffLimit.load();
  }

  Status OpenTarget(const std::string& path, int, int) override {
    filePath_ = t_.extractData ? path + ".part.wav" : path;
    file_ = sf_open(filePath_.c_str(), SFM_WRITE, &info_);
    if (!file_) {
      SetError(std::string("cannot write the file: ") + sf_strerror(nullptr));
      return kFailed;
    }
    const int major = info_.format & SF_FORMAT_TYPEMASK;
    const int sub = info_.format & SF_FORMAT_SUBMASK;
    if (sub != SF_FORMAT_FLOAT && sub != SF_FORMAT_DOUBLE) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if ((major == SF_FORMAT_WAV || major == SF_FORMAT_RF64) && !t_.extractData && input_.saveExtraInfo) WriteInfo();
    return kOk;
  }

  // More than the length given at the start: never past what the header can describe.
  Status Room(int64_t frames) {
    if (checkRiff_ && !FitsRiff(outFrames_ + frames)) {
      SetError(kTooLong);
      return kFileTooLarge;
    }
    return kOk;
  }

  Status Encode(const float* data, int64_t frames) override {
    if (const Status s = Room(frames); s != kOk) return s;
    if (t_.evenWrites) return EncodePairs(data, frames);
    return EncodeDirect(data, frames);
  }

  // libsndfile's VOX writer reports an odd count one too high: hand it pairs only and keep
  // an odd sample for the next call.
  Status EncodePairs(const float* data, int64_t frames) {
    if (frames <= 0) return kOk;
    int64_t start = 0;
    if (held_) {
      const float pair[2] = {heldValue_, data[0]};
      held_ = false;
      const Status s = EncodeDirect(pair, 2);
      if (s != kOk) return s;
      start = 1;
    }
    const int64_t even = (frames - start) & ~int64_t{1};
    if (even > 0) {
      const Status s = EncodeDirect(data + start, even);
      if (s != kOk) return s;
    }
    if (start + even < frames) held_ = true, heldValue_ = data[frames - 1];
    return kOk;
  }

  Status EncodeDirect(const float* data, int64_t frames) {
    sf_count_t written;
    if (t_.quantBits) {
      // Keep quantBits bits: values are multiples of 2^(16-bits) in 16-bit terms, which the
      // 8-bit file stores exactly.
      const int shift = 16 - t_.quantBits;
      const float levels = static_cast<float>(1 << (t_.quantBits - 1));
      const size_t n = static_cast<size_t>(frames * info_.channels);
      shorts_.resize(n);
      for (size_t i = 0; i < n; ++i) {
        float q = std::floor(data[i] * levels + 0.5f);
        q = std::clamp(q, -levels, levels - 1);
        shorts_[i] = static_cast<short>(static_cast<int>(q) * (1 << shift));
      }
      written = sf_writef_short(file_, shorts_.data(), frames);
    } else {
      written = sf_writef_float(file_, data, frames);
    }
    // The block codecs (IMA/MS ADPCM, GSM, VOX) take every frame into their buffer and report
    // a failed write of a full block only through sf_error().
    if (written != frames || sf_error(file_) != SF_ERR_NO_ERROR) {
      SetError(std::string("cannot write the file: ") + sf_strerror(file_));
      return kDiskFull;
    }
    return kOk;
  }

  bool StoresPcm16Le() const override {
    const int major = info_.format & SF_FORMAT_TYPEMASK;
    const int endian = info_.format & SF_FORMAT_ENDMASK;
    return file_ && !t_.quantBits && !t_.evenWrites && !t_.extractData && (info_.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
           (major == SF_FORMAT_WAV || major == SF_FORMAT_RF64 || major == SF_FORMAT_W64 || major == SF_FORMAT_WAVEX) &&
           (endian == SF_ENDIAN_FILE || endian == SF_ENDIAN_LITTLE);
  }

  Status EncodeRaw(const char* bytes, int64_t frames) override {
    if (const Status s = Room(frames); s != kOk) return s;
    const sf_count_t len = frames * info_.channels * 2;
    if (sf_write_raw(file_, bytes, len) != len || sf_error(file_) != SF_ERR_NO_ERROR) {
      SetError(std::string("cannot write the file: ") + sf_strerror(file_));
      return kDiskFull;
    }
    return kOk;
  }

  Status Close() override {
    if (held_) {
      const float pair[2] = {heldValue_, 0.0f};
      held_ = false;
      if (EncodeDirect(pair, 2) != kOk) {
        Abort();
        return kDiskFull;
      }
    }
    // sf_close() writes the last partial block and still returns 0 when that write fails.
    sf_write_sync(file_);
    const bool writeFailed = sf_error(file_) != SF_ERR_NO_ERROR;
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (writeFailed) {
      SetError("cannot write the file");
      Cleanup();
      return kDiskFull;
    }
    if (rc != 0) {
      SetError("cannot complete the file");
      Cleanup();
      return kFailed;
    }
    if (!labels_.empty() && !riff::AppendCueLabels(filePath_, labels_)) {
      SetError("cannot write the file");
      Cleanup();
      return kDiskFull;
    }
    if (t_.patchFact && !riff::PatchFact(filePath_, static_cast<uint32_t>(outFrames_))) {
      SetError("cannot complete the file");
      Cleanup();
      return kFailed;
    }
    if (t_.extractData) {
      const bool ok = riff::ExtractData(filePath_, path_);
      std::remove(filePath_.c_str());
      if (!ok) {
        SetError("cannot write the file");
        return kDiskFull;
      }
    }
    return kOk;
  }

  void Abort() override {
    if (file_) sf_close(file_), file_ = nullptr;
    Cleanup();
  }

 private:
  void Cleanup() {
    if (t_.extractData && !filePath_.empty()) std::remove(filePath_.c_str());
  }

  void WriteInfo() {
    const Tags& tags = input_.tags;
    auto set = [&](int id, const std::string& v) {
      if (!v.empty()) sf_set_string(file_, id, v.c_str());
    };
    set(SF_STR_TITLE, tags.title);
    set(SF_STR_ARTIST, tags.artist);
    set(SF_STR_ALBUM, tags.album);
    set(SF_STR_COPYRIGHT, tags.copyright);
    set(SF_STR_COMMENT, tags.comment);
    set(SF_STR_GENRE, GenreName(tags.genre));
    if (tags.year > 0) set(SF_STR_DATE, std::to_string(tags.year));
    if (tags.track > 0) set(SF_STR_TRACKNUMBER, std::to_string(tags.track));
    if (!tags.encodedBy.empty()) set(SF_STR_SOFTWARE, tags.encodedBy);

    if (input_.markers.empty()) return;
    // libsndfile writes no cue chunk into an RF64 file: none of the markers is stored there.
    if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
      markersLeftOut_ = static_cast<int64_t>(input_.markers.size());
      return;
    }
    // libsndfile takes a table of any length (SF_CUES is one of 100): a count, then the points.
    const size_t room = std::min(input_.markers.size(), kMaxCues);
    std::vector<unsigned char> table(sizeof(uint32_t) + sizeof(SF_CUE_POINT) * room, 0);
    uint32_t count = 0;
    const double scale = static_cast<double>(info_.samplerate) / input_.sampleRate;
    for (const Marker& m : input_.markers) {
      // A cue point's position has 32 bits: a marker past it is left out rather than stored at
      // a wrapped, wrong place; so are those past the room of the table.
      const int64_t position = std::llround(static_cast<double>(m.position) * scale);
      if (count >= room || position < 0 || position > int64_t{std::numeric_limits<uint32_t>::max()}) {
        ++markersLeftOut_;
        continue;
      }
      SF_CUE_POINT p{};
      p.indx = static_cast<int32_t>(count + 1);
      p.position = static_cast<uint32_t>(position);
      p.fcc_chunk = 0x61746164;  // "data"
      p.sample_offset = p.position;
      std::snprintf(p.name, sizeof p.name, "%s", m.name.c_str());
      // libsndfile keeps the name to itself in a WAV: it goes into a label chunk at the end.
      labels_.emplace_back(static_cast<uint32_t>(p.indx), p.name);
      std::memcpy(table.data() + sizeof(uint32_t) + sizeof p * count, &p, sizeof p);
      ++count;
    }
    std::memcpy(table.data(), &count, sizeof count);
    sf_command(file_, SFC_SET_CUE, table.data(), static_cast<int>(table.size()));
  }

  int64_t MarkersLeftOut() const override { return markersLeftOut_; }

  SndfileTarget t_;
  SF_INFO info_{};
  int64_t markersLeftOut_ = 0;
  std::vector<std::pair<uint32_t, std::string>> labels_;  // cue point id and name
  int64_t header_ = 0;
  bool checkRiff_ = false;  // a plain WAV: what it may grow to is bounded by the RIFF limit
  SNDFILE* file_ = nullptr;
  std::string filePath_;
  std::vector<short> shorts_;
  bool held_ = false;
  float heldValue_ = 0;
};

}  // namespace

std::unique_ptr<Encoder> MakeSndfileEncoder(const SndfileTarget& target) {
  return std::make_unique<SndfileEncoder>(target);
}

int64_t ExpectedWavBytes(int format, int channels, int64_t frames, int64_t headerBytes) {
  const int64_t samples = frames * channels;
  int64_t data;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_S8: case SF_FORMAT_ALAW: case SF_FORMAT_ULAW: data = samples; break;
    case SF_FORMAT_PCM_16: data = 2 * samples; break;
    case SF_FORMAT_PCM_24: data = 3 * samples; break;
    case SF_FORMAT_DOUBLE: data = 8 * samples; break;
    // 4 bits a sample and a small header per channel and block of at least 500 samples;
    // one block more for the last, partial one.
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM: data = samples / 50 * 26 + 26 + 2048 * int64_t{channels}; break;
    case SF_FORMAT_GSM610: data = (frames + 319) / 320 * 65 * channels; break;
    default: data = 4 * samples; break;
  }
  return data + headerBytes;
}

ScopedRiffLimit::ScopedRiffLimit(int64_t bytes) : before_(riffLimit.exchange(bytes)) {}
ScopedRiffLimit::~ScopedRiffLimit() { riffLimit.store(before_); }

}  // namespace audio
