/*
 * Converts interleaved float audio in two stages: channels are mapped first, then libsoxr
 * resamples if the rates differ. Init must succeed before Process, which can be called for piece
 * after piece because the resampler keeps its state between calls. Flush comes last and hands on
 * the tail. The overloads that append to a vector run the same path with a sink that never stops
 * it.
 */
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
  // Equal rates leave this null, which makes Resample pass samples straight through and Flush do
  // nothing.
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
    // Going from 6 to 2 channels keeps inputs 0 and 1 and drops the rest; from 2 to 4, outputs 2
    // and 3 repeat input 1.
    for (int64_t f = 0; f < frames; ++f)
      for (int c = 0; c < outCh; ++c) out[f * outCh + c] = in[f * inCh + std::min(c, inCh - 1)];
  }
}

bool SampleConverter::Resample(const float* in, int64_t frames, const Sink& sink) {
  if (!soxr_) return sink(in, frames);
  // libsoxr takes no more input than the output room can hold, so a fixed room bounds the
  // memory; a null input drains what the resampler holds.
  piece_.resize(static_cast<size_t>(kPieceFrames * outChannels_));
  int64_t left = frames;
  const float* p = in;
  for (;;) {
    size_t idone = 0, odone = 0;
    if (soxr_process(soxr_, in ? p : nullptr, in ? static_cast<size_t>(left) : 0, &idone, piece_.data(),
                     static_cast<size_t>(kPieceFrames), &odone))
      return true;
    // The buffer is reused on the next round, so a sink must copy what it wants to keep.
    if (odone > 0 && !sink(piece_.data(), static_cast<int64_t>(odone))) return false;
    if (in) {
      // The input is already mapped, so a frame here has the output's channel count.
      p += idone * static_cast<size_t>(outChannels_);
      left -= static_cast<int64_t>(idone);
      // A full piece may mean more output is waiting, so the loop goes on even with no input left.
      if (left <= 0 && odone < static_cast<size_t>(kPieceFrames)) return true;
      if (idone == 0 && odone == 0) return true;
    } else if (odone == 0) {
      return true;
    }
  }
}

bool SampleConverter::Process(const float* in, int64_t frames, const Sink& sink) {
  // Returning here keeps an empty piece with a null pointer from draining the resampler early.
  if (frames <= 0) return true;
  const float* src = in;
  if (inChannels_ != outChannels_) {
    mapped_.resize(static_cast<size_t>(frames * outChannels_));
    MapChannels(in, inChannels_, mapped_.data(), outChannels_, frames);
    src = mapped_.data();
  }
  return Resample(src, frames, sink);
}

bool SampleConverter::Flush(const Sink& sink) { return soxr_ ? Resample(nullptr, 0, sink) : true; }

void SampleConverter::Process(const float* in, int64_t frames, std::vector<float>& out) {
  Process(in, frames, [&](const float* p, int64_t n) {
    out.insert(out.end(), p, p + n * outChannels_);
    return true;
  });
}

void SampleConverter::Flush(std::vector<float>& out) {
  Flush([&](const float* p, int64_t n) {
    out.insert(out.end(), p, p + n * outChannels_);
    return true;
  });
}

}  // namespace audio
