#pragma once
// Shared frame of the encoders: brings the caller's samples to the rate and channel count
// the format needs and hands them on in order; keeps the first error.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/SampleConverter.h"

namespace audio {

class ConvertingEncoder : public Encoder {
 public:
  Status Open(const std::string& path, const EncodeInput& in) final {
    if (opened_) return Fail(kFailed, "encoder already opened");
    if (in.sampleRate <= 0 || in.channels <= 0) return Fail(kInvalidArg, "bad input format");
    input_ = in;
    path_ = path;
    int rate = 0, channels = 0;
    Status s = Configure(in, &rate, &channels);
    if (s != kOk) return Fail(s, error_.empty() ? "the encoder refuses these parameters" : error_);
    if (!converter_.Init(in.sampleRate, in.channels, rate, channels))
      return Fail(kInvalidArg, "cannot convert to " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
    s = OpenTarget(path, rate, channels);
    if (s != kOk) return Fail(s, error_.empty() ? "cannot create " + path : error_);
    opened_ = true;
    return kOk;
  }

  Status Write(const float* interleaved, int64_t frames) final {
    if (!opened_ || status_ != kOk) return status_ != kOk ? status_ : kFailed;
    if (frames <= 0) return kOk;
    if (converter_.Identity()) return EncodePiece(interleaved, frames);
    // The converter hands its output on in bounded pieces, so that a low rate brought to a
    // high one never needs a buffer in proportion to the ratio.
    Status s = kOk;
    converter_.Process(interleaved, frames, [&](const float* p, int64_t n) { return (s = EncodePiece(p, n)) == kOk; });
    return s;
  }

  bool TakesPcm16Le() const final { return opened_ && converter_.Identity() && StoresPcm16Le(); }

  Status WriteRaw(const char* bytes, int64_t frames) final {
    if (!TakesPcm16Le() || status_ != kOk) return status_ != kOk ? status_ : kFailed;
    if (frames <= 0) return kOk;
    const Status s = EncodeRaw(bytes, frames);
    if (s != kOk) return Fail(s, error_);
    outFrames_ += frames;
    return kOk;
  }

  Status Finish() final {
    if (!opened_ || finished_) return kFailed;
    finished_ = true;
    if (status_ != kOk) {
      Abort();
      return status_;
    }
    Status s = kOk;
    converter_.Flush([&](const float* p, int64_t n) { return (s = EncodePiece(p, n)) == kOk; });
    if (s != kOk) {
      Abort();
      return s;
    }
    s = Close();
    if (s != kOk) return Fail(s, error_);
    return kOk;
  }

  std::string Error() const override { return error_; }

 protected:
  // Picks the rate and channel count of the file; may refuse the parameters.
  virtual Status Configure(const EncodeInput& in, int* rate, int* channels) = 0;
  virtual Status OpenTarget(const std::string& path, int rate, int channels) = 0;
  virtual Status Encode(const float* interleaved, int64_t frames) = 0;
  virtual Status Close() = 0;
  // Where the file holds plain 16-bit little-endian PCM: EncodeRaw writes such samples as
  // they are.
  virtual bool StoresPcm16Le() const { return false; }
  virtual Status EncodeRaw(const char* /*bytes*/, int64_t /*frames*/) { return kFailed; }
  // Releases whatever is open after a failure.
  virtual void Abort() {}

  Status Fail(Status s, const std::string& message) {
    if (status_ == kOk) status_ = s;
    if (!message.empty()) error_ = message;
    return s;
  }
  void SetError(const std::string& message) { error_ = message; }

  static float Clip(float v) { return std::clamp(v, -1.0f, 1.0f); }

  EncodeInput input_;
  std::string path_;
  int64_t outFrames_ = 0;  // frames handed to Encode

 private:
  Status EncodePiece(const float* interleaved, int64_t frames) {
    if (frames <= 0) return kOk;
    const Status s = Encode(interleaved, frames);
    if (s != kOk) return Fail(s, error_);
    outFrames_ += frames;
    return kOk;
  }

  SampleConverter converter_;
  Status status_ = kOk;
  std::string error_;
  bool opened_ = false, finished_ = false;
};

// An encoder that refuses to open (bad options); Error() says why.
class RefusingEncoder final : public Encoder {
 public:
  explicit RefusingEncoder(std::string why) : why_(std::move(why)) {}
  Status Open(const std::string&, const EncodeInput&) override { return kInvalidArg; }
  Status Write(const float*, int64_t) override { return kInvalidArg; }
  Status Finish() override { return kInvalidArg; }
  std::string Error() const override { return why_; }

 private:
  std::string why_;
};

}  // namespace audio
