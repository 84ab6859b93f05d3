#include "platform/audio/codecs/SampleConverter.h"

#include <soxr.h>

#include <algorithm>

namespace audio {

SampleConverter::~SampleConverter() {
  if (soxr_) soxr_delete(soxr_);
}

bool SampleConverter::Init(int inRate, int inChannels, int outRate, int outChannels) {
  if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels <= 0) return false;
  inRate_ = inRate, inChannels_ = inChannels, outRate_ = outRate, outChannels_ = outChannels;
  if (soxr_) soxr_delete(soxr_), soxr_ = nullptr;
  if (inRate != outRate) {
    soxr_error_t err = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_ = soxr_create(inRate, outRate, static_cast<unsigned>(outChannels), &err, &io, &q, nullptr);
    if (!soxr_ || err) return false;
  }
  return true;
}

void SampleConverter::MapChannels(const float* in, int inCh, float* out, int outCh, int64_t frames) {
  if (inCh == outCh) {
    std::copy(in, in + frames * inCh, out);
  } else if (outCh == 1) {
    const float scale = 1.0f / static_cast<float>(inCh);
    for (int64_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < inCh; ++c) sum += in[f * inCh + c];
      out[f] = sum * scale;
    }
  } else {
    for (int64_t f = 0; f < frames; ++f)
      for (int c = 0; c < outCh; ++c) out[f * outCh + c] = in[f * inCh + std::min(c, inCh - 1)];
  }
}

void SampleConverter::Resample(const float* in, int64_t frames, std::vector<float>& out) {
  if (!soxr_) {
    out.insert(out.end(), in, in + frames * outChannels_);
    return;
  }
  const double ratio = static_cast<double>(outRate_) / inRate_;
  size_t done = 0;
  int64_t left = frames;
  const float* p = in;
  do {
    const size_t room = static_cast<size_t>(static_cast<double>(left) * ratio) + 256;
    const size_t base = out.size();
    out.resize(base + room * static_cast<size_t>(outChannels_));
    size_t idone = 0, odone = 0;
    soxr_process(soxr_, in ? p : nullptr, in ? static_cast<size_t>(left) : 0, &idone, out.data() + base, room, &odone);
    out.resize(base + odone * static_cast<size_t>(outChannels_));
    done = odone;
    if (in && idone == 0 && odone == 0) break;
    if (in) {
      p += idone * static_cast<size_t>(outChannels_);
      left -= static_cast<int64_t>(idone);
    }
  } while ((in && left > 0) || (!in && done > 0));
}

void SampleConverter::Process(const float* in, int64_t frames, std::vector<float>& out) {
  if (frames <= 0) return;
  const float* src = in;
  if (inChannels_ != outChannels_) {
    mapped_.resize(static_cast<size_t>(frames * outChannels_));
    MapChannels(in, inChannels_, mapped_.data(), outChannels_, frames);
    src = mapped_.data();
  }
  Resample(src, frames, out);
}

void SampleConverter::Flush(std::vector<float>& out) {
  if (soxr_) Resample(nullptr, 0, out);
}

}  // namespace audio
