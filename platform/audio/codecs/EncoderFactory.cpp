#include <sndfile.h>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace audio {
namespace {

// PCM WAV through libsndfile.
class WavEncoder final : public Encoder {
 public:
  explicit WavEncoder(int bits) : bits_(bits) {}
  ~WavEncoder() override {
    if (file_) sf_close(file_);
  }

  Status Open(const std::string& path, const EncodeInput& in) override {
    SF_INFO info{};
    info.samplerate = in.sampleRate;
    info.channels = in.channels;
    int sub = SF_FORMAT_PCM_16;
    if (bits_ <= 8) sub = SF_FORMAT_PCM_U8;
    else if (bits_ == 24) sub = SF_FORMAT_PCM_24;
    else if (bits_ == 32) sub = SF_FORMAT_PCM_32;
    info.format = SF_FORMAT_WAV | sub;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_) {
      error_ = sf_strerror(nullptr);
      return kFailed;
    }
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return kOk;
  }

  Status Write(const float* interleaved, int64_t frames) override {
    if (!file_) return kFailed;
    if (sf_writef_float(file_, interleaved, frames) != frames) {
      error_ = sf_strerror(file_);
      return kDiskFull;
    }
    return kOk;
  }

  Status Finish() override {
    if (!file_) return kFailed;
    sf_write_sync(file_);
    const int rc = sf_close(file_);
    file_ = nullptr;
    return rc == 0 ? kOk : kFailed;
  }

  std::string Error() const override { return error_; }

 private:
  int bits_;
  SNDFILE* file_ = nullptr;
  std::string error_;
};

}  // namespace

std::unique_ptr<Encoder> CreateEncoder(const OutputFormat& format, int fileType, const std::string&) {
  if ((fileType == kTypeWav || fileType == kTypeChoose) && format.last == Codec::Pcm)
    return std::make_unique<WavEncoder>(format.bits);
  return nullptr;
}

}  // namespace audio
