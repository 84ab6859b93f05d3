// Writes test files through FFmpeg's encoders (MP2, WMA), which libsndfile cannot write.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "tests/audio/engine_Fixtures.h"

namespace enginetest {

// Encodes interleaved float samples to a file in one pass: open encoder and muxer, write the
// header, then convert, encode and mux one block at a time, and finish with a flush and the
// trailer. The setup steps share ok, so a failure skips the later ones and the sample loop but
// still reaches the common cleanup.
bool WriteFfmpeg(const std::string& path, const char* container, const char* codecName, int rate, int channels,
                 const std::vector<float>& interleaved, int bitrate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (!codec) return false;
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, container, path.c_str()) < 0 || !fmt) return false;
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = rate;
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->bit_rate = bitrate;
  // The first sample format the encoder offers.
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  ctx->time_base = AVRational{1, rate};
  // Must be set before avcodec_open2, because the encoder decides there whether its headers go
  // into extradata.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
  st->time_base = ctx->time_base;
  if (ok && !(fmt->oformat->flags & AVFMT_NOFILE)) ok = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  if (ok) ok = avformat_write_header(fmt, nullptr) >= 0;
  SwrContext* swr = nullptr;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  if (ok)
    ok = swr_alloc_set_opts2(&swr, &layout, ctx->sample_fmt, rate, &layout, AV_SAMPLE_FMT_FLT, rate, 0, nullptr) >= 0 &&
         swr_init(swr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  const int64_t total = static_cast<int64_t>(interleaved.size()) / channels;
  // A frame_size of 0 means the encoder takes blocks of any length, so 1024 is used.
  const int fs = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  auto drain = [&](bool flush) {
    // A null frame puts the encoder into draining mode, so the loop below also collects the
    // packets it held back.
    if (flush) avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      // avformat_write_header may have replaced the stream's time base, so timestamps counted in
      // samples are converted to it.
      av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  for (int64_t pos = 0; ok && pos < total; pos += fs) {
    const int n = static_cast<int>(std::min<int64_t>(fs, total - pos));
    // Every frame is full length; the zeroed chunk pads the last one. With 2500 frames and fs
    // 1152, the third block has 196 real frames and 956 silent ones.
    frame->nb_samples = fs;
    frame->format = ctx->sample_fmt;
    frame->sample_rate = rate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) break;
    std::vector<float> chunk(static_cast<size_t>(fs * channels), 0.0f);
    std::copy(interleaved.begin() + pos * channels, interleaved.begin() + (pos + n) * channels, chunk.begin());
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(chunk.data())};
    swr_convert(swr, frame->data, fs, in, fs);
    frame->pts = pos;
    if (avcodec_send_frame(ctx, frame) < 0) ok = false;
    // Drops this block's buffer and resets the fields, which is why each pass sets them again.
    av_frame_unref(frame);
    drain(false);
  }
  if (ok) {
    drain(true);
    av_write_trailer(fmt);
  }
  av_channel_layout_uninit(&layout);
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  if (!(fmt->oformat->flags & AVFMT_NOFILE)) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace enginetest
