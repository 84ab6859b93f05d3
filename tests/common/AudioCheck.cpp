/*
 * Builds a fixed two-tone signal, reads audio files back as interleaved floats through either of
 * two libraries, and measures how far the result is from the signal. The reference is never
 * stored: SnrAgainstSignal makes it again from the decoded rate, channel count and length, which
 * both decoders fill in. They clear their output before opening the file, so a failed call leaves
 * no samples of an earlier one.
 */
#include "tests/common/AudioCheck.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

extern char** environ;

namespace audiocheck {

float SignalAt(int channel, double t) {
  // The gain rises linearly, 0.5 at 5 ms, and stays 1 from 10 ms on. Either pair of sines peaks at
  // 0.55 at most, so nothing clips.
  const double fade = std::min(1.0, t / 0.01);
  const double v = channel == 0 ? 0.35 * std::sin(2 * M_PI * 440.0 * t) + 0.2 * std::sin(2 * M_PI * 1234.5 * t)
                                : 0.3 * std::sin(2 * M_PI * 660.0 * t) + 0.25 * std::sin(2 * M_PI * 2345.0 * t);
  return static_cast<float>(v * fade);
}

Audio MakeSignal(int rate, int channels, double seconds) {
  Audio a;
  a.rate = rate;
  a.channels = channels;
  // Rounded to the nearest frame: 0.5 s at 11025 Hz is 5512.5, which gives 5513.
  const int64_t n = static_cast<int64_t>(std::llround(seconds * rate));
  a.samples.resize(static_cast<size_t>(n * channels));
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    if (channels == 1) {
      a.samples[static_cast<size_t>(i)] = 0.5f * (SignalAt(0, t) + SignalAt(1, t));
    } else {
      // Channels past the second repeat the two pairs in turn: channel 2 carries the same as
      // channel 0.
      for (int c = 0; c < channels; ++c) a.samples[static_cast<size_t>(i * channels + c)] = SignalAt(c % 2, t);
    }
  }
  return a;
}

bool ProbeFile(const std::string& path, Probe* out) {
  *out = Probe{};
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = false;
  if (avformat_find_stream_info(fc, nullptr) >= 0) {
    const int si = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (si >= 0) {
      const AVCodecParameters* p = fc->streams[si]->codecpar;
      out->codec = avcodec_get_name(p->codec_id);
      out->rate = p->sample_rate;
      out->channels = p->ch_layout.nb_channels;
      // Only PCM codecs get a bit depth. ADPCM and the compressed ones keep 0, which is what lets
      // the bit rate be filled in below.
      if (out->codec.rfind("pcm_", 0) == 0) out->bits = av_get_bits_per_sample(p->codec_id);
      // The stream's own rate comes first; the container's, which covers the whole file, is the
      // fallback.
      const int64_t bps = p->bit_rate > 0 ? p->bit_rate : fc->bit_rate;
      if (out->bits == 0 && bps > 0) out->kbps = static_cast<int>(std::lround(bps / 1000.0));
      ok = true;
    }
  }
  avformat_close_input(&fc);
  return ok;
}

bool DecodeFfmpeg(const std::string& path, Audio* out, const char* forcedFormat,
                  const std::vector<std::pair<std::string, std::string>>& options) {
  *out = Audio{};
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* fc = nullptr;
  AVDictionary* opts = nullptr;
  for (const auto& [k, v] : options) av_dict_set(&opts, k.c_str(), v.c_str(), 0);
  const AVInputFormat* fmt = forcedFormat ? av_find_input_format(forcedFormat) : nullptr;
  const int rc = avformat_open_input(&fc, path.c_str(), fmt, &opts);
  // Opening leaves the options it did not use in the dictionary, so it is freed whether or not the
  // open succeeded.
  av_dict_free(&opts);
  // A failed open has already freed the context, and nothing else is allocated yet.
  if (rc < 0) return false;
  bool ok = false;
  AVCodecContext* cc = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Runs once: a break at any step lands on the shared frees below, which accept pointers that are
  // still null.
  do {
    if (avformat_find_stream_info(fc, nullptr) < 0) break;
    const AVCodec* codec = nullptr;
    const int si = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (si < 0 || !codec) break;
    cc = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(cc, fc->streams[si]->codecpar);
    if (avcodec_open2(cc, codec, nullptr) < 0) break;
    out->rate = cc->sample_rate;
    out->channels = cc->ch_layout.nb_channels;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, out->channels);
    // Only the sample format and layout may change. With the same rate on both sides, a frame
    // never yields more samples than it brought.
    if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, out->rate, &cc->ch_layout, cc->sample_fmt,
                            cc->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0)
      break;
    auto drain = [&]() {
      while (avcodec_receive_frame(cc, frame) == 0) {
        const size_t base = out->samples.size();
        // Room for the whole frame is made first, then cut to what was converted; a failed
        // conversion adds nothing.
        out->samples.resize(base + static_cast<size_t>(frame->nb_samples * out->channels));
        uint8_t* dst = reinterpret_cast<uint8_t*>(out->samples.data() + base);
        const int n = swr_convert(swr, &dst, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
        out->samples.resize(base + static_cast<size_t>(std::max(n, 0) * out->channels));
      }
    };
    while (av_read_frame(fc, pkt) >= 0) {
      // Taking every ready frame after each packet leaves the decoder free to accept the next. A
      // packet it refuses is skipped and decoding goes on.
      if (pkt->stream_index == si && avcodec_send_packet(cc, pkt) == 0) drain();
      av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended, so it releases the frames it was
    // holding back.
    avcodec_send_packet(cc, nullptr);
    drain();
    ok = true;
  } while (false);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  swr_free(&swr);
  avcodec_free_context(&cc);
  avformat_close_input(&fc);
  return ok;
}

bool DecodeSndfile(const std::string& path, Audio* out, int rawFormat, int rate, int channels) {
  *out = Audio{};
  SF_INFO info{};
  // A file with a header must be opened with format 0, and the library then fills in the rest.
  if (rawFormat) {
    info.format = rawFormat;
    info.samplerate = rate;
    info.channels = channels;
  }
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) return false;
  out->rate = info.samplerate;
  out->channels = info.channels;
  std::vector<float> buf(static_cast<size_t>(4096 * info.channels));
  for (;;) {
    // Counts frames, not single values, hence the buffer of 4096 times the channels and the same
    // factor when appending.
    const sf_count_t n = sf_readf_float(sf, buf.data(), 4096);
    if (n <= 0) break;
    out->samples.insert(out->samples.end(), buf.begin(), buf.begin() + n * info.channels);
  }
  sf_close(sf);
  return true;
}

double SnrAgainstSignal(const Audio& got, int64_t maxLag, int64_t* lagOut) {
  const Audio ref = MakeSignal(got.rate, got.channels, static_cast<double>(got.Frames()) / got.rate + 0.5);
  const int ch = got.channels;
  // At least 50 ms is left out at both ends, which skips the fade-in and keeps i + lag inside the
  // recording for negative lags.
  const int64_t margin = std::max<int64_t>(maxLag, got.rate / 20);
  const int64_t from = margin, to = got.Frames() - margin;
  // At least 100 ms must remain: at 8000 Hz with a small maxLag, 400 frames go at each end and
  // 1600 are needed in all. A shorter recording gives -100 and leaves lagOut unwritten.
  if (ch <= 0 || to - from < got.rate / 10) return -100;
  // Decoded frame i + lag holds reference frame i.
  auto error = [&](int64_t lag, int64_t step) {
    double err = 0;
    for (int64_t i = from; i < to; i += step)
      for (int c = 0; c < ch; ++c) {
        const double d = got.samples[static_cast<size_t>((i + lag) * ch + c)] - ref.samples[static_cast<size_t>(i * ch + c)];
        err += d * d;
      }
    return err;
  };
  int64_t best = 0;
  double bestErr = 1e300;
  // The search looks at every seventh frame to stay quick; only the winning lag is measured in
  // full afterwards. Equal errors keep the lowest lag.
  for (int64_t lag = -std::min(maxLag, from); lag <= maxLag && to + lag <= got.Frames(); ++lag) {
    const double e = error(lag, 7);
    if (e < bestErr) bestErr = e, best = lag;
  }
  double sig = 0;
  for (int64_t i = from; i < to; ++i)
    for (int c = 0; c < ch; ++c) sig += static_cast<double>(ref.samples[static_cast<size_t>(i * ch + c)]) * ref.samples[static_cast<size_t>(i * ch + c)];
  if (lagOut) *lagOut = best;
  const double err = error(best, 1);
  // An exact match has no finite ratio and counts as 200 dB. An error energy of a thousandth of
  // the signal's gives 30 dB.
  return err <= 0 ? 200.0 : 10.0 * std::log10(sig / err);
}

bool RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call; the list must end in a null.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // A size below 2 means argv was empty and only the closing null is there.
  if (args.size() < 2 || posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  // A program ended by a signal counts as failed, like a nonzero exit.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace audiocheck
