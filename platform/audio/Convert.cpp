/*
 * Brings tracks to the wanted channel count first and then, if the rates differ, runs each one
 * through its own mono resampler. Audio moves in chunks from track reads through float buffers
 * into builders on the work file. The caller's output is assigned only on success, so a failure or
 * a cancel leaves it as it was.
 */
#include "platform/audio/Convert.h"

#include <soxr.h>

#include <algorithm>

namespace audio {

namespace {
constexpr int64_t kChunk = 65536;
}

Status ConvertTracks(const std::vector<Track>& in, int inRate, int outRate, int outChannels,
                     const std::shared_ptr<WorkFile>& file, const std::function<bool(double)>& progress,
                     std::vector<Track>* out) {
  if (in.empty() || outChannels < 1 || outChannels > 2 || inRate <= 0 || outRate <= 0) return kInvalidArg;
  const int64_t frames = in[0].Frames();
  // Channels first (on the shorter side of the rate change would be faster, but this keeps
  // one code path).
  std::vector<Track> mixed;
  if (static_cast<int>(in.size()) == outChannels) {
    mixed = in;
  } else if (outChannels == 2) {
    mixed = {in[0], in[0]};
  } else {
    TrackBuilder b(file);
    std::vector<float> l(kChunk), r(kChunk);
    // Scaling each track by its share before adding keeps the sum within the inputs' range: two
    // tracks at 0.8 add 0.4 each and give 0.8.
    const double weight = 1.0 / static_cast<double>(in.size());
    for (int64_t pos = 0; pos < frames; pos += kChunk) {
      const int64_t n = std::min(kChunk, frames - pos);
      std::fill(l.begin(), l.end(), 0.0f);
      for (const auto& t : in) {
        t.Read(pos, n, r.data());
        for (int64_t i = 0; i < n; ++i) l[static_cast<size_t>(i)] += static_cast<float>(r[static_cast<size_t>(i)] * weight);
      }
      const Status st = b.Write(l.data(), n);
      if (st != kOk) return st;
      if (progress && !progress(inRate == outRate ? static_cast<double>(pos) / frames : 0.5 * pos / frames)) return kCancelled;
    }
    mixed.resize(1);
    const Status st = b.Finish(&mixed[0]);
    if (st != kOk) return st;
  }
  if (inRate == outRate) {
    *out = std::move(mixed);
    return kOk;
  }
  std::vector<Track> result(mixed.size());
  std::vector<float> src(kChunk);
  // Room for one full chunk at the new rate plus some slack: 44100 to 48000 gives 71331 + 1024 =
  // 72355 samples.
  const size_t outCap = static_cast<size_t>(static_cast<double>(kChunk) * outRate / inRate) + 1024;
  std::vector<float> dst(outCap);
  for (size_t c = 0; c < mixed.size(); ++c) {
    // The same track twice (mono made stereo): convert once.
    if (c > 0 && mixed[c].Pieces().size() == mixed[0].Pieces().size() &&
        (mixed[c].Pieces().empty() || mixed[c].Pieces()[0].block == mixed[0].Pieces()[0].block) &&
        static_cast<int>(in.size()) == 1) {
      result[c] = result[0];
      continue;
    }
    soxr_error_t err = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t sx = soxr_create(inRate, outRate, 1, &err, &io, &q, nullptr);
    if (!sx || err) return kFailed;
    TrackBuilder b(file);
    Status st = kOk;
    // The bound includes pos == frames because the resampler still holds samples once all input is
    // in; those last passes hand it a null input, which marks the end, and repeat until it returns
    // nothing.
    for (int64_t pos = 0; pos <= frames && st == kOk;) {
      const bool last = pos >= frames;
      const int64_t n = last ? 0 : std::min(kChunk, frames - pos);
      if (!last) mixed[c].Read(pos, n, src.data());
      size_t idone = 0, odone = 0;
      err = soxr_process(sx, last ? nullptr : src.data(), static_cast<size_t>(n), &idone, dst.data(), outCap, &odone);
      if (err) {
        st = kFailed;
        break;
      }
      st = b.Write(dst.data(), static_cast<int64_t>(odone));
      if (last) {
        if (odone == 0) break;
        continue;
      }
      // Advances by what the resampler consumed, not by what was read, so input it left over is
      // read again on the next pass.
      pos += static_cast<int64_t>(idone);
      // Each track has an equal share of the fraction: of two, the second starts at 0.5.
      const double base = static_cast<double>(c) / static_cast<double>(mixed.size());
      if (progress && !progress(base + static_cast<double>(pos) / frames / static_cast<double>(mixed.size()))) st = kCancelled;
    }
    // Errors and cancelling inside the loop set st instead of returning, so that the resampler is
    // freed here first.
    soxr_delete(sx);
    if (st != kOk) return st;
    st = b.Finish(&result[c]);
    if (st != kOk) return st;
  }
  *out = std::move(result);
  return kOk;
}

}  // namespace audio
