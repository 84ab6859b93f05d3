// WMA (Windows Media Audio V2 in ASF) through FFmpeg; tags through TagLib afterwards.
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/audio/codecs/EncoderBase.h"
#include "platform/audio/codecs/LossyEncoders.h"
#include "platform/audio/codecs/TagIO.h"

namespace audio {
namespace {

// Uses the same marks of absence as the tag writer; genre 0 is a real genre, so it counts as a
// tag.
bool HasTags(const Tags& t) {
  return !t.title.empty() || !t.artist.empty() || !t.album.empty() || !t.copyright.empty() || !t.composer.empty() ||
         !t.comment.empty() || !t.encodedBy.empty() || !t.url.empty() || t.genre >= 0 || t.year > 0 || t.track > 0;
}

// Configure takes rate, channels and bitrate from the profile, and OpenTarget builds the muxer,
// the codec and one reusable frame. Encode fills that frame and sends it whenever it is full;
// Close sends the rest, finishes the file and only then edits it for the object count and the
// tags. Close, Abort and the destructor all end in Release, which may therefore run more than
// once.
class WmaEncoder final : public ConvertingEncoder {
 public:
  explicit WmaEncoder(int profile) : profile_(profile) {}
  ~WmaEncoder() override { Release(); }

 protected:
  Status Configure(const EncodeInput&, int* rate, int* channels) override {
    const WmaProfile* p = OutputFormat::WmaProfileAt(profile_);
    if (!p) {
      SetError("there is no WMA profile " + std::to_string(profile_));
      return kInvalidArg;
    }
    *rate = p->sampleRate;
    *channels = p->channels;
    // In kbit/s; OpenTarget multiplies by 1000 for FFmpeg.
    bitrate_ = p->bitrate;
    return kOk;
  }

  Status OpenTarget(const std::string& path, int rate, int channels) override {
    channels_ = channels;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) return Refuse("no WMA encoder is available");
    // The format is named outright, so the extension of the path does not decide it.
    if (avformat_alloc_output_context2(&oc_, nullptr, "asf", path.c_str()) < 0 || !oc_)
      return Refuse("cannot create the ASF container");
    stream_ = avformat_new_stream(oc_, nullptr);
    ctx_ = avcodec_alloc_context3(codec);
    if (!stream_ || !ctx_) return kOutOfMemory;
    ctx_->sample_rate = rate;
    av_channel_layout_default(&ctx_->ch_layout, channels);
    // Planar float: each channel has its own buffer, which is why Encode separates the interleaved
    // input.
    ctx_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx_->bit_rate = static_cast<int64_t>(bitrate_) * 1000;
    ctx_->time_base = AVRational{1, rate};
    // Such containers keep the codec's setup data in their header, so the encoder must supply it
    // there and not in the packets.
    if (oc_->oformat->flags & AVFMT_GLOBALHEADER) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(ctx_, codec, nullptr) < 0) return Refuse("the WMA encoder refuses this profile");
    // The codec must be open by now, since opening it fills in the setup data that the stream
    // header needs.
    if (avcodec_parameters_from_context(stream_->codecpar, ctx_) < 0) return kFailed;
    stream_->time_base = ctx_->time_base;
    // Chapters have to be in place before the header is written.
    if (input_.saveExtraInfo && !AddMarkers()) return kOutOfMemory;
    // Failures to write, not refusals of the parameters.
    if (avio_open(&oc_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      SetError("cannot create " + path);
      return kFailed;
    }
    if (avformat_write_header(oc_, nullptr) < 0) {
      SetError("cannot write the ASF header");
      return kFailed;
    }
    headerWritten_ = true;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return kOutOfMemory;
    // An encoder may leave frame_size at 0 when it sets no fixed size; the buffer still needs a
    // length.
    frameSize_ = ctx_->frame_size > 0 ? ctx_->frame_size : 2048;
    frame_->nb_samples = frameSize_;
    frame_->format = ctx_->sample_fmt;
    frame_->sample_rate = rate;
    // av_frame_get_buffer works out its allocation from the sample count, format and layout set
    // above.
    if (av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout) < 0 || av_frame_get_buffer(frame_, 0) < 0)
      return kOutOfMemory;
    // The encoder drops its first frame: give it one of silence.
    if (!SendFrame(true)) return kFailed;
    return kOk;
  }

  // Takes interleaved samples in blocks of whatever length and keeps an incomplete frame for the
  // next call. With a frame size of 2048 and fill_ at 2000, 100 frames are split into 48, which
  // complete and send the frame, and 52, which start the next one.
  Status Encode(const float* data, int64_t frames) override {
    for (int64_t i = 0; i < frames;) {
      const int n = static_cast<int>(std::min<int64_t>(frameSize_ - fill_, frames - i));
      for (int c = 0; c < channels_; ++c) {
        float* dst = reinterpret_cast<float*>(frame_->data[c]) + fill_;
        // In stereo, frame 3 of the right channel is at data[7].
        const float* src = data + i * channels_ + c;
        for (int k = 0; k < n; ++k) dst[k] = Clip(src[k * channels_]);
      }
      fill_ += n;
      i += n;
      if (fill_ == frameSize_ && !SendFrame(false)) return kFailed;
    }
    return kOk;
  }

  Status Close() override {
    if (fill_ > 0 && !SendFrame(false)) return kFailed;
    // A null frame tells the encoder that no more input follows, so it gives out what it still
    // holds.
    if (!Drain(nullptr)) return kFailed;
    const bool trailer = av_write_trailer(oc_) == 0;
    // Done even when the trailer failed, so both results are gathered before either is tested.
    const bool closed = avio_closep(&oc_->pb) == 0;
    // FFmpeg lets go of everything before the file is reopened and changed in place.
    Release();
    if (!trailer || !closed || !FixHeaderObjectCount(path_)) {
      SetError("cannot write the file");
      return kDiskFull;
    }
    if (input_.saveExtraInfo && HasTags(input_.tags) && WriteTags(path_, input_.tags) != kOk) {
      SetError("cannot write the tags");
      return kFailed;
    }
    return kOk;
  }

  void Abort() override { Release(); }

 private:
  Status Refuse(const std::string& why) {
    SetError(why);
    return kInvalidArg;
  }

  // The document's markers as ASF markers (FFmpeg writes chapters as such).
  bool AddMarkers() {
    for (const Marker& m : input_.markers) {
      auto* ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (!ch) return false;
      ch->id = static_cast<int64_t>(oc_->nb_chapters) + 1;
      // Positions count samples of the source, not of the encoded stream: 44100 at a 44100 Hz
      // source is one second, whatever rate the profile has.
      ch->time_base = AVRational{1, input_.sampleRate};
      ch->start = m.position;
      ch->end = m.position + std::max<int64_t>(m.length, 0);
      if (!m.name.empty()) av_dict_set(&ch->metadata, "title", m.name.c_str(), 0);
      // av_dynarray_add counts through an int pointer, whereas nb_chapters is unsigned.
      int count = static_cast<int>(oc_->nb_chapters);
      av_dynarray_add(&oc_->chapters, &count, ch);
      if (count != static_cast<int>(oc_->nb_chapters) + 1) return false;
      oc_->nb_chapters = static_cast<unsigned>(count);
    }
    return true;
  }

  // FFmpeg's count of header objects leaves out its marker object; readers that trust the
  // count (TagLib, when it rewrites the header) would lose every object after it.
  static bool FixHeaderObjectCount(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    // The ASF header object starts with a 16-byte identifier, an 8-byte size, a 4-byte object
    // count and 2 reserved bytes.
    unsigned char head[30];
    bool ok = std::fread(head, 1, 30, f) == 30;
    uint64_t headerSize = 0;
    // Sizes are little-endian, so the bytes are joined from the last to the first.
    for (int i = 7; ok && i >= 0; --i) headerSize = headerSize << 8 | head[16 + i];
    uint32_t count = 0;
    uint64_t pos = 30;
    // Walks the objects inside the header, each led by a 16-byte identifier and its 8-byte size.
    // Objects of 104 and 50 bytes move pos from 30 to 134 to 184.
    while (ok && pos + 24 <= headerSize) {
      unsigned char obj[24];
      if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(obj, 1, 24, f) != 24) break;
      uint64_t size = 0;
      for (int i = 7; i >= 0; --i) size = size << 8 | obj[16 + i];
      // A size below that of the object's own head cannot be right, and 0 would keep the loop on
      // the spot.
      if (size < 24) break;
      ++count;
      pos += size;
    }
    // The top byte is widened before its shift, which would otherwise reach the sign bit of an
    // int.
    const uint32_t stored = static_cast<uint32_t>(head[24] | head[25] << 8 | head[26] << 16) | static_cast<uint32_t>(head[27]) << 24;
    if (ok && count > 0 && count != stored) {
      const unsigned char v[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
      // C requires a seek between reading and writing the same stream.
      ok = std::fseek(f, 24, SEEK_SET) == 0 && std::fwrite(v, 1, 4, f) == 4;
    }
    // fclose stands first so that it runs even after an error; it also reports a failed flush.
    ok = std::fclose(f) == 0 && ok;
    return ok;
  }

  // Sends the frame buffer (zero-padded past fill_) or a frame of silence.
  bool SendFrame(bool silent) {
    if (av_frame_make_writable(frame_) < 0) return false;
    const int from = silent ? 0 : fill_;
    for (int c = 0; c < channels_; ++c)
      std::memset(reinterpret_cast<float*>(frame_->data[c]) + from, 0, sizeof(float) * static_cast<size_t>(frameSize_ - from));
    frame_->pts = pts_;
    // Counted in samples, since the time base is 1/rate. The opening silence takes up the first
    // frame's worth, so real audio starts at frameSize_.
    pts_ += frameSize_;
    fill_ = 0;
    return Drain(frame_);
  }

  // Sends one frame, or null at the end, and writes out the packets that are ready.
  bool Drain(AVFrame* frame) {
    if (avcodec_send_frame(ctx_, frame) < 0) {
      SetError("the WMA encoder failed");
      return false;
    }
    for (;;) {
      const int rc = avcodec_receive_packet(ctx_, packet_);
      // The first code means that the encoder wants more input, the second that it is empty after
      // the null frame; both are normal ends.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        SetError("the WMA encoder failed");
        return false;
      }
      // Writing the header may have changed the stream's time base. In milliseconds, 2048 samples
      // at 44100 Hz become 46.
      av_packet_rescale_ts(packet_, ctx_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // This call takes over the packet's data and leaves packet_ blank for the next round.
      if (av_interleaved_write_frame(oc_, packet_) < 0) {
        SetError("cannot write the file");
        return false;
      }
    }
  }

  void Release() {
    if (packet_) av_packet_free(&packet_);
    if (frame_) av_frame_free(&frame_);
    if (ctx_) avcodec_free_context(&ctx_);
    if (oc_) {
      // avformat_free_context does not close the output file. After Close the pointer is already
      // null.
      if (oc_->pb) avio_closep(&oc_->pb);
      avformat_free_context(oc_);
      oc_ = nullptr;
    }
    // The stream belonged to oc_ and went with it.
    stream_ = nullptr;
  }

  int profile_;
  int bitrate_ = 128;
  int channels_ = 2;
  int frameSize_ = 2048;
  // Samples per channel already waiting in frame_; below frameSize_ between calls.
  int fill_ = 0;
  int64_t pts_ = 0;
  bool headerWritten_ = false;
  AVFormatContext* oc_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace

std::unique_ptr<Encoder> MakeWmaEncoder(int profile) { return std::make_unique<WmaEncoder>(profile); }

}  // namespace audio
