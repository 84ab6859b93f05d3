/*
 * Converts planar float audio to another sample rate with libsoxr, and to another channel count by
 * wrapping the reader. Each channel has its own soxr stream, so a Resampler carries state from one
 * Process call to the next: chunks must arrive in order and Flush comes last. ResampleRange
 * overlaps reading, converting and writing with two alternating sets of buffers, then trims or
 * pads the result to the exact length. ConvertSampleType maps the channels first, so the converter
 * sees only the target channels.
 */
#include "platform/audio/effects/Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

struct Resampler::Impl {
  std::vector<soxr_t> soxr;
  double ratio = 1.0;
  std::vector<std::vector<float>> scratch;
  ~Impl() {
    for (soxr_t s : soxr)
      if (s) soxr_delete(s);
  }
};

// Failure is not thrown but leaves valid_ false, which makes Process refuse to run. The negated
// comparisons also reject NaN rates.
Resampler::Resampler(int channels, double inRate, double outRate) : impl_(new Impl) {
  if (channels < 1 || !(inRate > 0) || !(outRate > 0) || !std::isfinite(inRate) ||
      !std::isfinite(outRate))
    return;
  impl_->ratio = outRate / inRate;
  // Interleaved and planar layouts are the same for one channel, and each stream here has just
  // one.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  // One thread per stream, as Process already runs the channels in parallel.
  const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  for (int c = 0; c < channels; ++c) {
    soxr_error_t err = nullptr;
    soxr_t s = soxr_create(inRate, outRate, 1, &err, &io, &q, &rt);
    // Stored before the error check so that the Impl destructor frees it even when construction
    // stops here.
    impl_->soxr.push_back(s);
    if (err || !s) return;
  }
  impl_->scratch.resize(channels);
  valid_ = true;
}

// Defined here because unique_ptr needs the complete Impl type to delete it.
Resampler::~Resampler() = default;

Status Resampler::Process(const float* const* in, int64_t n, std::vector<std::vector<float>>& out) {
  if (!valid_) return kInvalidArg;
  const int channels = static_cast<int>(impl_->soxr.size());
  out.resize(channels);
  const bool end = in == nullptr;
  if (end) n = 0;
  // Room for the expected output plus a margin: 65536 frames from 44100 to 48000 Hz give 71331 +
  // 4096. It is only the size of one step, since the loop below repeats as needed.
  const size_t cap = static_cast<size_t>(static_cast<double>(n) * impl_->ratio) + 4096;
  // One int per channel, so parallel tasks write to separate memory; the packed bits of
  // vector<bool> would race.
  std::vector<int> failed(channels, 0);
  ParallelFor(channels, [&](int c) {
    soxr_t s = impl_->soxr[c];
    std::vector<float>& tmp = impl_->scratch[c];
    tmp.resize(cap);
    size_t fed = 0;
    for (;;) {
      size_t idone = 0, odone = 0;
      soxr_error_t err = soxr_process(s, end ? nullptr : in[c] + fed, end ? 0 : n - fed, &idone,
                                      tmp.data(), cap, &odone);
      if (err) {
        failed[c] = 1;
        return;
      }
      fed += idone;
      out[c].insert(out[c].end(), tmp.begin(), tmp.begin() + static_cast<int64_t>(odone));
      // A completely filled tmp may mean more output is waiting, so the loop goes on even when all
      // input is taken. At the end of the input it runs until soxr has nothing left.
      if (end ? odone == 0 : (fed >= static_cast<size_t>(n) && odone < cap)) break;
    }
  });
  for (int f : failed)
    if (f) return kFailed;
  return kOk;
}

void ChannelMapReader::Read(int64_t pos, int64_t n, float* const* dst) const {
  const int from = in_.Channels();
  if (from == channels_) {
    in_.Read(pos, n, dst);
    return;
  }
  // The buffer is local, so parallel calls share no state of this object.
  Planar tmp(from, n);
  in_.Read(pos, n, tmp.Ptrs());
  for (int c = 0; c < channels_; ++c) {
    if (channels_ == 1) {
      for (int64_t i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = 0; k < from; ++k) sum += tmp[k][i];
        // The mean, unlike the sum, cannot exceed the loudest input channel.
        dst[0][i] = static_cast<float>(sum / from);
      }
    } else {
      // Stereo to six channels gives 0, 1, 0, 1, 0, 1; six to stereo keeps the first two.
      std::copy(tmp[c % from], tmp[c % from] + n, dst[c]);
    }
  }
}

Status ResampleRange(const RangeReader& in, RangeWriter& out, Progress& progress,
                     double outRate) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    if (!(outRate > 0) || !std::isfinite(outRate)) return kInvalidArg;
    const int channels = in.Channels();
    const int64_t total = in.Frames();
    const double ratio = outRate / in.SampleRate();
    // The exact output length: 1000 frames from 44100 to 48000 Hz give 1088.4, so 1088.
    const int64_t want = std::llround(static_cast<double>(total) * ratio);
    if (ratio == 1.0) {
      PipelineOptions o;
      return RunPipeline(in, out, progress, o, [](int, int64_t, int64_t, Planar&) {});
    }
    Resampler rs(channels, in.SampleRate(), outRate);
    if (!rs.Valid()) return kInvalidArg;
    const int64_t chunk = 1 << 16;
    const int64_t chunks = (total + chunk - 1) / chunk;
    // Two sets of buffers: while one chunk is resampled, the next is read and what the one
    // before produced is written.
    Planar bufs[2] = {Planar(channels, std::max<int64_t>(1, std::min(chunk, total))),
                      Planar(channels, std::max<int64_t>(1, std::min(chunk, total)))};
    std::vector<std::vector<float>> produced[2];
    int64_t written = 0;
    std::vector<const float*> ptrs(channels);
    auto frames = [&](int64_t k) { return std::min(chunk, total - k * chunk); };
    // Writes what has been produced, never more than `want` in all.
    auto drain = [&](std::vector<std::vector<float>>& made) -> Status {
      // made is still empty if Process has not yet sized it.
      const int64_t n = made.empty() ? 0 : std::min<int64_t>(static_cast<int64_t>(made[0].size()), want - written);
      if (n > 0) {
        for (int c = 0; c < channels; ++c) {
          ClipBuffer(made[c].data(), n);  // ringing near full-scale edges
          ptrs[c] = made[c].data();
        }
        Status w = out.Write(ptrs.data(), n);
        if (!Succeeded(w)) return w;
        written += n;
      }
      // Process appends, so written samples must go; this also discards any surplus beyond want.
      for (auto& p : made) p.clear();
      return kOk;
    };
    if (!progress.Report(0.0)) return kCancelled;
    // Each pass of the loop reads only the chunk after its own, so the first one is loaded here.
    if (chunks > 0) in.Read(0, frames(0), bufs[0].Ptrs());
    for (int64_t k = 0; k < chunks; ++k) {
      Status made = kOk, wrote = kOk;
      // The three tasks touch different buffers. At k = 3, chunk 3 is converted from bufs[1] into
      // produced[1], chunk 4 is read into bufs[0], and the output of chunk 2 is written from
      // produced[0].
      ParallelFor(3, [&](int t) {
        if (t == 0) {
          // Process calls ParallelFor itself, so the pool has to support nested calls.
          made = rs.Process(bufs[k % 2].CPtrs(), frames(k), produced[k % 2]);
        } else if (t == 1) {
          if (k + 1 < chunks) in.Read((k + 1) * chunk, frames(k + 1), bufs[(k + 1) % 2].Ptrs());
        } else if (k > 0) {
          wrote = drain(produced[(k - 1) % 2]);
        }
      });
      if (!Succeeded(made)) return made;
      if (!Succeeded(wrote)) return wrote;
      if (!progress.Report(static_cast<double>(k * chunk + frames(k)) / static_cast<double>(total)))
        return kCancelled;
    }
    if (chunks > 0) {
      // Writing runs one chunk behind, so the last output is still pending. It must go out before
      // the flushed tail to keep the order.
      s = drain(produced[(chunks - 1) % 2]);
      if (!Succeeded(s)) return s;
      s = rs.Flush(produced[0]);
      if (!Succeeded(s)) return s;
      s = drain(produced[0]);
      if (!Succeeded(s)) return s;
    }
    // Fills up with silence if the converter delivered fewer frames than the rounded length.
    if (written < want) return WriteSilence(out, channels, want - written);
    return kOk;
  });
}

Status Resample(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  const double p = params::kResample[0].Use(percent);
  if (in.SampleRate() < 1) return kInvalidArg;
  // The percentage scales the output rate: 50 at 44100 Hz converts to 22050 Hz and halves the
  // number of frames.
  return ResampleRange(in, out, progress, in.SampleRate() * p / 100.0);
}

Status ConvertSampleType(const RangeReader& in, RangeWriter& out, Progress& progress,
                         int32_t rate, int32_t channels) {
  if (rate < 1000 || rate > 768000 || channels < 1 || channels > 8) return kInvalidArg;
  Status s = CheckRange(in);
  if (!Succeeded(s)) return s;
  // mapped holds a reference to in, and both outlive the call below.
  ChannelMapReader mapped(in, channels);
  return ResampleRange(mapped, out, progress, rate);
}

}  // namespace audio::effects
