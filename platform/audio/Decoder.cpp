#include "platform/audio/Decoder.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/PcmLayout.h"
#include "platform/audio/codecs/HeaderlessReader.h"
#include "platform/audio/codecs/Riff.h"
#include "platform/audio/codecs/SplitDecoder.h"
#include "platform/os/Ending.h"

namespace audio {

std::string DescribeFormat(const std::string& sampleType, int rate, int bits, int channels) {
  std::string s = sampleType + " " + std::to_string(rate) + " Hz, ";
  if (bits > 0) s += std::to_string(bits) + " bit, ";
  s += channels == 1 ? "Mono" : channels == 2 ? "Stereo" : std::to_string(channels) + " Channels";
  return s;
}

namespace {

// ---- WAV header facts libsndfile does not apply: the fact count of ADPCM files ----

struct WavFacts {
  int formatTag = 0;  // the subformat's tag for WAVE_FORMAT_EXTENSIBLE
  int channels = 0;
  int blockAlign = 0;
  int bits = 0;
  int samplesPerBlock = 0;
  int64_t factFrames = -1;
  int64_t dataOffset = -1;
  int64_t dataSize = 0;
};

WavFacts ReadWavFacts(const std::string& path) {
  WavFacts f;
  std::ifstream in(path, std::ios::binary);
  char hdr[12];
  if (!in.read(hdr, 12) || std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0) return f;
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
    const uint32_t size = ch[4] | (ch[5] << 8) | (ch[6] << 16) | (static_cast<uint32_t>(ch[7]) << 24);
    if (std::memcmp(ch, "data", 4) == 0) {
      f.dataOffset = static_cast<int64_t>(in.tellg());
      f.dataSize = size;
      break;
    }
    if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16 && size < 1024) {
      unsigned char fmt[1024];
      if (!in.read(reinterpret_cast<char*>(fmt), size)) break;
      f.formatTag = fmt[0] | (fmt[1] << 8);
      f.channels = fmt[2] | (fmt[3] << 8);
      f.blockAlign = fmt[12] | (fmt[13] << 8);
      f.bits = fmt[14] | (fmt[15] << 8);
      if (size >= 20) f.samplesPerBlock = fmt[18] | (fmt[19] << 8);
      if (f.formatTag == 0xFFFE && size >= 26) f.formatTag = fmt[24] | (fmt[25] << 8);
      if (size & 1) in.seekg(1, std::ios::cur);
      continue;
    }
    if (std::memcmp(ch, "fact", 4) == 0 && size >= 4) {
      unsigned char v[4];
      if (!in.read(reinterpret_cast<char*>(v), 4)) break;
      f.factFrames = v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<int64_t>(v[3]) << 24);
      in.seekg(static_cast<std::streamoff>(size - 4 + (size & 1)), std::ios::cur);
      continue;
    }
    in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
  }
  return f;
}

// MPEG audio layer II decoders put this many samples of delay before the signal; files carry
// no note of it, so it is dropped on reading.
constexpr int64_t kMp2DecoderDelay = 481;

int LeadingNumber(const char* text) {
  return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

// ---- libsndfile ----

struct SubtypeInfo {
  const char* name;
  int bits;
  Coding coding = Coding::Other;
};

SubtypeInfo DescribeSubtype(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: return {"PCM", 8, Coding::Pcm};
    case SF_FORMAT_PCM_U8: return {"PCM", 8, Coding::Pcm};
    case SF_FORMAT_PCM_16: return {"PCM", 16, Coding::Pcm};
    case SF_FORMAT_PCM_24: return {"PCM", 24, Coding::Pcm};
    case SF_FORMAT_PCM_32: return {"PCM", 32, Coding::Pcm};
    case SF_FORMAT_FLOAT: return {"IEEE Float", 32, Coding::Float};
    case SF_FORMAT_DOUBLE: return {"IEEE Float", 64, Coding::Float};
    case SF_FORMAT_ULAW: return {"mu-Law", 8, Coding::ULaw};
    case SF_FORMAT_ALAW: return {"A-Law", 8, Coding::ALaw};
    case SF_FORMAT_IMA_ADPCM: return {"IMA ADPCM", 4, Coding::ImaAdpcm};
    case SF_FORMAT_MS_ADPCM: return {"MS ADPCM", 4, Coding::MsAdpcm};
    case SF_FORMAT_GSM610: return {"GSM 6.10", 0, Coding::Gsm};
    case SF_FORMAT_VOX_ADPCM: return {"VOX ADPCM", 4, Coding::Vox};
    case SF_FORMAT_G721_32: return {"G.721", 4, Coding::G721};
    case SF_FORMAT_G723_24: return {"G.723", 3, Coding::G723};
    case SF_FORMAT_G723_40: return {"G.723", 5, Coding::G723};
    case SF_FORMAT_VORBIS: return {"Vorbis", 0, Coding::Vorbis};
    case SF_FORMAT_OPUS: return {"Opus", 0};
    case SF_FORMAT_MPEG_LAYER_I: return {"MPEG Layer 1", 0};
    case SF_FORMAT_MPEG_LAYER_II: return {"MPEG Layer 2", 0, Coding::Mp2};
    case SF_FORMAT_MPEG_LAYER_III: return {"MPEG Layer 3", 0, Coding::Mp3};
    default: return {"Audio", 0};
  }
}

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The bit rate and mode of an MPEG audio file, from its first frame: the frame's own rate, or
// for a VBR file (a Xing header) the mean over the file.
void ReadMpegFacts(const std::string& path, FileFormat* f) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b(65536);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  b.resize(static_cast<size_t>(in.gcount()));
  in.clear();
  in.seekg(0, std::ios::end);
  const int64_t fileSize = static_cast<int64_t>(in.tellg());
  size_t pos = 0;
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0)
    pos = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  for (; pos + 4 <= b.size(); ++pos) {
    MpegHeader m;
    if (!ParseMpegHeader(b.data() + pos, &m)) continue;
    f->jointStereo = m.mode == 1;
    f->bitrate = m.kbps;
    if (m.layer == 3) {
      // A Xing header after the side information marks a VBR file with its frame count.
      const size_t x = pos + 4 + static_cast<size_t>(m.sideBytes);
      if (x + 12 <= b.size() && std::memcmp(b.data() + x, "Xing", 4) == 0 && (b[x + 7] & 1)) {
        const uint32_t frames = b[x + 8] << 24 | b[x + 9] << 16 | b[x + 10] << 8 | b[x + 11];
        if (frames > 0) {
          const double seconds = static_cast<double>(frames) * m.spf / m.rate;
          f->bitrate = static_cast<int>(std::lround(static_cast<double>(fileSize - static_cast<int64_t>(pos)) * 8 / seconds / 1000));
        }
      }
    }
    return;
  }
}

// The nominal bit rate in the identification header of an Ogg Vorbis file.
void ReadVorbisFacts(const std::string& path, FileFormat* f) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[512];
  in.read(reinterpret_cast<char*>(b), sizeof b);
  const size_t got = static_cast<size_t>(in.gcount());
  if (got < 28 || std::memcmp(b, "OggS", 4) != 0) return;
  const size_t packet = 27 + b[26];
  if (packet + 28 > got || b[packet] != 1 || std::memcmp(b + packet + 1, "vorbis", 6) != 0) return;
  const auto nominal = static_cast<int32_t>(Le32(b + packet + 20));
  if (nominal > 0) f->bitrate = static_cast<int>(std::lround(nominal / 1000.0));
}

bool IsPlainSubtype(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW:
      return true;
    default:
      return false;
  }
}

class SndfileDecoder final : public Decoder {
 public:
  ~SndfileDecoder() override {
    if (sf_) sf_close(sf_);
  }

  static std::unique_ptr<SndfileDecoder> Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) return nullptr;
    if (info.channels <= 0 || info.samplerate <= 0 || info.samplerate > 10'000'000) {
      sf_close(sf);
      return nullptr;
    }
    std::unique_ptr<SndfileDecoder> d(new SndfileDecoder());
    d->sf_ = sf;
    d->info_ = info;
    d->path_ = path;
    const SubtypeInfo st = DescribeSubtype(info.format);
    d->format_.sampleRate = info.samplerate;
    d->format_.channels = info.channels;
    d->format_.bits = st.bits;
    d->format_.sampleType = st.name;
    d->format_.coding = st.coding;
    if (st.coding == Coding::Mp2 || st.coding == Coding::Mp3) ReadMpegFacts(path, &d->format_);
    if (st.coding == Coding::Vorbis) ReadVorbisFacts(path, &d->format_);
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) d->format_.sampleType = "FLAC";
    d->format_.description = DescribeFormat(d->format_.sampleType, info.samplerate, st.bits, info.channels);
    auto text = [sf](int id) {
      const char* v = sf_get_string(sf, id);
      return std::string(v ? v : "");
    };
    Tags& t = d->format_.tags;
    t.title = text(SF_STR_TITLE);
    t.artist = text(SF_STR_ARTIST);
    t.album = text(SF_STR_ALBUM);
    t.copyright = text(SF_STR_COPYRIGHT);
    t.comment = text(SF_STR_COMMENT);
    t.encodedBy = text(SF_STR_SOFTWARE);
    t.year = LeadingNumber(sf_get_string(sf, SF_STR_DATE));
    t.track = LeadingNumber(sf_get_string(sf, SF_STR_TRACKNUMBER));
    d->remaining_ = -1;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    if (sub == SF_FORMAT_MPEG_LAYER_II) d->skip_ = d->delay_ = kMp2DecoderDelay;
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
        (sub == SF_FORMAT_IMA_ADPCM || sub == SF_FORMAT_MS_ADPCM || sub == SF_FORMAT_GSM610)) {
      // The decoder runs to the end of the last (padded) block. The blocks the data chunk
      // holds bound the length: its whole blocks, and a part of one after them only where it
      // holds samples past the block's header (a short last ADPCM block). The pad byte after
      // an odd-sized GSM data chunk is none, though libsndfile counts it as one more block,
      // which decodes as noise, and SoX counts it in the chunk's size. The fact chunk holds the
      // true count and is believed when it lies in the last of those blocks.
      const WavFacts f = ReadWavFacts(path);
      const int64_t block = std::max(f.samplesPerBlock, 1);
      int64_t frames = info.frames;
      if (f.samplesPerBlock > 0 && f.blockAlign > 0 && f.dataSize > 0) {
        const int64_t header = sub == SF_FORMAT_IMA_ADPCM  ? 4 * int64_t{info.channels}
                               : sub == SF_FORMAT_MS_ADPCM ? 7 * int64_t{info.channels}
                                                           : f.blockAlign;  // GSM codes whole blocks only
        const int64_t blocks = f.dataSize / f.blockAlign + (f.dataSize % f.blockAlign > header ? 1 : 0);
        frames = std::min(frames, blocks * f.samplesPerBlock);
      }
      if (f.factFrames >= 0 && f.factFrames <= frames && frames - f.factFrames < block) frames = f.factFrames;
      if (frames < info.frames) d->remaining_ = d->factFrames_ = frames;
    }
    return d;
  }

  const FileFormat& Format() const override { return format_; }
  int64_t FramesHint() const override {
    if (through_ && !throughBounded_) return through_->FramesHint();
    if (remaining_ >= 0) return remaining_;
    return info_.frames > 0 && info_.frames < (int64_t{1} << 40) ? std::max<int64_t>(0, info_.frames - skip_) : 0;
  }
  int64_t Read(float* dst, int64_t frames) override {
    if (through_) {
      if (!throughBounded_) return through_->Read(dst, frames);
      frames = std::min(frames, remaining_);
      if (frames <= 0) return 0;
      const int64_t n = through_->Read(dst, frames);
      if (n > 0) remaining_ -= n;
      return n;
    }
    while (skip_ > 0) {
      const sf_count_t n = sf_readf_float(sf_, dst, std::min<int64_t>(skip_, frames));
      if (n <= 0) return n < 0 ? -1 : 0;
      skip_ -= n;
    }
    if (remaining_ >= 0) frames = std::min(frames, remaining_);
    if (frames <= 0) return 0;
    const sf_count_t n = sf_readf_float(sf_, dst, frames);
    if (n < 0) return -1;
    if (remaining_ >= 0) remaining_ -= n;
    return n;
  }

  int64_t Seek(int64_t frame) override {
    // libsndfile's Vorbis and Opus seeks land beside the frame asked for.
    const int sub = info_.format & SF_FORMAT_SUBMASK;
    if (!info_.seekable || sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS) return -1;
    if (through_) {
      const int64_t at = through_->Seek(frame);
      if (at >= 0) remaining_ = std::max<int64_t>(0, info_.frames - at);
      return at;
    }
    const sf_count_t at = sf_seek(sf_, frame + delay_, SEEK_SET);
    if (at < 0) return -1;
    skip_ = 0;
    if (factFrames_ >= 0) remaining_ = std::max<int64_t>(0, factFrames_ - frame);
    return at - delay_;
  }

  // Reads the samples through `d` from now on; the format and tags stay libsndfile's. The
  // count stays libsndfile's when `bounded` (at most as many samples as it counts are read),
  // else is `d`'s, which reads to its own end.
  void ReadThrough(std::unique_ptr<Decoder> d, bool bounded) {
    through_ = std::move(d);
    throughBounded_ = bounded;
    remaining_ = info_.frames;
  }

  bool Splittable() const {
    return info_.seekable && IsPlainSubtype(info_.format) && info_.frames > 0 && remaining_ < 0;
  }
  const SF_INFO& Info() const { return info_; }
  const std::string& PathName() const { return path_; }

 private:
  SndfileDecoder() = default;
  SNDFILE* sf_ = nullptr;
  SF_INFO info_{};
  std::string path_;
  FileFormat format_;
  int64_t remaining_ = -1;
  int64_t skip_ = 0;
  int64_t delay_ = 0;         // decoder delay dropped at the start
  int64_t factFrames_ = -1;   // the true length, when shorter than libsndfile's count
  std::unique_ptr<Decoder> through_;
  bool throughBounded_ = true;
};

// ---- FFmpeg ----

int InterruptCallback(void* opaque) {
  const auto* stop = static_cast<const std::atomic<bool>*>(opaque);
  return stop && stop->load() ? 1 : 0;
}

class FfmpegDecoder final : public Decoder {
 public:
  ~FfmpegDecoder() override {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&fmt_);
  }

  static Status Open(const std::string& path, const std::atomic<bool>* stop, std::unique_ptr<FfmpegDecoder>* out) {
    // FFmpeg's own messages about probing would only clutter the output.
    static const bool quiet = [] {
      av_log_set_level(AV_LOG_FATAL);
      return true;
    }();
    (void)quiet;
    std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder());
    d->fmt_ = avformat_alloc_context();
    if (!d->fmt_) return kOutOfMemory;
    d->fmt_->interrupt_callback.callback = InterruptCallback;
    d->fmt_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "probesize", "5000000", 0);
    const int rc = avformat_open_input(&d->fmt_, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
      d->fmt_ = nullptr;  // freed by avformat_open_input on failure
      if (stop && stop->load()) return kCancelled;
      return kUnsupportedFormat;
    }
    // Text and picture "formats" are not audio.
    const std::string demuxer = d->fmt_->iformat ? d->fmt_->iformat->name : "";
    if (demuxer == "tty" || demuxer.find("image2") != std::string::npos || demuxer.find("_pipe") != std::string::npos)
      return kUnsupportedFormat;
    if (avformat_find_stream_info(d->fmt_, nullptr) < 0) return stop && stop->load() ? kCancelled : kUnsupportedFormat;
    const AVCodec* codec = nullptr;
    d->stream_ = av_find_best_stream(d->fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d->stream_ < 0 || !codec) return kUnsupportedFormat;
    AVStream* st = d->fmt_->streams[d->stream_];
    d->codec_ = avcodec_alloc_context3(codec);
    if (!d->codec_ || avcodec_parameters_to_context(d->codec_, st->codecpar) < 0) return kFailed;
    if (avcodec_open2(d->codec_, codec, nullptr) < 0) return kUnsupportedFormat;
    const int inChannels = d->codec_->ch_layout.nb_channels;
    if (d->codec_->sample_rate <= 0 || inChannels <= 0) return kUnsupportedFormat;
    d->channels_ = std::min(inChannels, 2);
    AVChannelLayout inLayout{};
    if (d->codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&inLayout, inChannels);
    else
      av_channel_layout_copy(&inLayout, &d->codec_->ch_layout);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, d->channels_);
    const int swrRc = swr_alloc_set_opts2(&d->swr_, &outLayout, AV_SAMPLE_FMT_FLT, d->codec_->sample_rate, &inLayout,
                                          d->codec_->sample_fmt, d->codec_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (swrRc < 0 || swr_init(d->swr_) < 0) return kUnsupportedFormat;
    d->frame_ = av_frame_alloc();
    d->packet_ = av_packet_alloc();
    if (!d->frame_ || !d->packet_) return kOutOfMemory;

    d->format_.sampleRate = d->codec_->sample_rate;
    d->format_.channels = d->channels_;
    std::string name = codec->long_name ? codec->long_name : codec->name;
    switch (d->codec_->codec_id) {
      case AV_CODEC_ID_MP3: name = "MPEG Layer 3"; break;
      case AV_CODEC_ID_MP2:
        name = "MPEG Layer 2";
        d->skip_ = d->delay_ = kMp2DecoderDelay;
        break;
      case AV_CODEC_ID_MP1: name = "MPEG Layer 1"; break;
      case AV_CODEC_ID_WMAV1: name = "Windows Media Audio 1"; break;
      case AV_CODEC_ID_WMAV2: name = "Windows Media Audio 2"; break;
      case AV_CODEC_ID_AAC: name = "AAC"; break;
      default: break;
    }
    switch (d->codec_->codec_id) {
      case AV_CODEC_ID_MP3: d->format_.coding = Coding::Mp3; break;
      case AV_CODEC_ID_MP2: d->format_.coding = Coding::Mp2; break;
      case AV_CODEC_ID_WMAV1: case AV_CODEC_ID_WMAV2: d->format_.coding = Coding::Wma; break;
      case AV_CODEC_ID_VORBIS: d->format_.coding = Coding::Vorbis; break;
      case AV_CODEC_ID_PCM_ALAW: d->format_.coding = Coding::ALaw; break;
      case AV_CODEC_ID_PCM_MULAW: d->format_.coding = Coding::ULaw; break;
      case AV_CODEC_ID_ADPCM_IMA_WAV: d->format_.coding = Coding::ImaAdpcm; break;
      case AV_CODEC_ID_ADPCM_MS: d->format_.coding = Coding::MsAdpcm; break;
      case AV_CODEC_ID_GSM_MS: d->format_.coding = Coding::Gsm; break;
      default: break;
    }
    if (st->codecpar->bit_rate > 0) d->format_.bitrate = static_cast<int>(std::lround(st->codecpar->bit_rate / 1000.0));
    d->format_.sampleType = name;
    d->format_.bits = d->codec_->bits_per_raw_sample > 0 && d->codec_->bits_per_raw_sample <= 32 &&
                              av_get_bits_per_sample(d->codec_->codec_id) > 0
                          ? d->codec_->bits_per_raw_sample
                          : 0;
    d->format_.description = DescribeFormat(name, d->format_.sampleRate, d->format_.bits, d->channels_);
    auto text = [&](const char* key) {
      const AVDictionaryEntry* e = av_dict_get(d->fmt_->metadata, key, nullptr, 0);
      if (!e) e = av_dict_get(st->metadata, key, nullptr, 0);
      return std::string(e && e->value ? e->value : "");
    };
    Tags& t = d->format_.tags;
    t.title = text("title");
    t.artist = text("artist");
    t.album = text("album");
    t.copyright = text("copyright");
    t.composer = text("composer");
    t.comment = text("comment");
    t.encodedBy = text("encoded_by");
    t.year = LeadingNumber(text("date").empty() ? text("year").c_str() : text("date").c_str());
    t.track = LeadingNumber(text("track").c_str());
    if (st->duration > 0 && st->time_base.den > 0)
      d->hint_ = av_rescale_q(st->duration, st->time_base, AVRational{1, d->format_.sampleRate});
    else if (d->fmt_->duration > 0)
      d->hint_ = av_rescale(d->fmt_->duration, d->format_.sampleRate, AV_TIME_BASE);
    d->stop_ = stop;
    *out = std::move(d);
    return kOk;
  }

  const FileFormat& Format() const override { return format_; }
  int64_t FramesHint() const override { return hint_; }

  int64_t Read(float* dst, int64_t frames) override {
    int64_t done = 0;
    while (done < frames) {
      if (skip_ > 0 && pendingPos_ < pending_.size()) {
        const int64_t have = static_cast<int64_t>(pending_.size() - pendingPos_) / channels_;
        const int64_t drop = std::min(have, skip_);
        pendingPos_ += static_cast<size_t>(drop * channels_);
        skip_ -= drop;
        continue;
      }
      if (pendingPos_ < pending_.size()) {
        const int64_t have = static_cast<int64_t>(pending_.size() - pendingPos_) / channels_;
        const int64_t take = std::min(have, frames - done);
        std::memcpy(dst + done * channels_, pending_.data() + pendingPos_, static_cast<size_t>(take * channels_) * sizeof(float));
        pendingPos_ += static_cast<size_t>(take * channels_);
        done += take;
        continue;
      }
      if (finished_) break;
      const int rc = Produce();
      if (rc < 0) return done > 0 ? done : -1;
    }
    return done;
  }

  int64_t Seek(int64_t frame) override {
    AVStream* st = fmt_->streams[stream_];
    if (st->time_base.num <= 0 || st->time_base.den <= 0) return -1;
    const AVRational perSample{1, format_.sampleRate};
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int64_t want = frame + delay_;
    // The start is reached by opening again; some containers seek only to their first
    // index point after it.
    if (frame <= 0) return -1;
    const int64_t ts = start + av_rescale_q(want, perSample, st->time_base);
    if (avformat_seek_file(fmt_, stream_, INT64_MIN, ts, ts, 0) < 0) return -1;
    avcodec_flush_buffers(codec_);
    swr_close(swr_);
    if (swr_init(swr_) < 0) return -1;
    pending_.clear();
    pendingPos_ = 0;
    eofSent_ = finished_ = false;
    errors_ = 0;
    skip_ = 0;
    // The first frame decoded tells where the stream landed; what lies before the wanted
    // frame is dropped on reading.
    firstPts_ = AV_NOPTS_VALUE;
    trackPts_ = true;
    const int rc = Produce();
    trackPts_ = false;
    if (rc < 0) return -1;
    int64_t at = want;
    if (!pending_.empty() && firstPts_ != AV_NOPTS_VALUE) at = av_rescale_q(firstPts_ - start, st->time_base, perSample);
    if (at < want) {
      skip_ = want - at;
      at = want;
    }
    return std::max<int64_t>(0, at - delay_);
  }

 private:
  FfmpegDecoder() = default;

  // Decodes more into pending_; < 0 on a hard error.
  int Produce() {
    pending_.clear();
    pendingPos_ = 0;
    for (;;) {
      if (stop_ && stop_->load()) return -1;
      int rc = avcodec_receive_frame(codec_, frame_);
      if (rc == 0) {
        Convert(frame_);
        av_frame_unref(frame_);
        if (!pending_.empty()) return 0;
        continue;
      }
      if (rc == AVERROR_EOF) {
        Flush();
        finished_ = true;
        return 0;
      }
      if (rc != AVERROR(EAGAIN)) {
        ++errors_;
        if (errors_ > 1000) {
          finished_ = true;
          return 0;
        }
      }
      if (eofSent_) {
        // Nothing more will come.
        Flush();
        finished_ = true;
        return 0;
      }
      rc = av_read_frame(fmt_, packet_);
      if (rc < 0) {
        avcodec_send_packet(codec_, nullptr);
        eofSent_ = true;
        continue;
      }
      if (packet_->stream_index == stream_) {
        // Broken packets are passed over; the stream goes on.
        if (avcodec_send_packet(codec_, packet_) < 0) ++errors_;
      }
      av_packet_unref(packet_);
    }
  }

  void Convert(AVFrame* f) {
    if (trackPts_ && firstPts_ == AV_NOPTS_VALUE) firstPts_ = f->best_effort_timestamp;
    const int outMax = swr_get_out_samples(swr_, f->nb_samples);
    if (outMax <= 0) return;
    const size_t base = pending_.size();
    pending_.resize(base + static_cast<size_t>(outMax * channels_));
    uint8_t* outp[1] = {reinterpret_cast<uint8_t*>(pending_.data() + base)};
    const int n = swr_convert(swr_, outp, outMax, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    pending_.resize(base + static_cast<size_t>(std::max(n, 0) * channels_));
  }

  void Flush() {
    const int outMax = swr_get_out_samples(swr_, 0);
    if (outMax <= 0) return;
    const size_t base = pending_.size();
    pending_.resize(base + static_cast<size_t>(outMax * channels_));
    uint8_t* outp[1] = {reinterpret_cast<uint8_t*>(pending_.data() + base)};
    const int n = swr_convert(swr_, outp, outMax, nullptr, 0);
    pending_.resize(base + static_cast<size_t>(std::max(n, 0) * channels_));
  }

  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  int channels_ = 2;
  int64_t hint_ = 0;
  int errors_ = 0;
  int64_t skip_ = 0;
  int64_t delay_ = 0;  // decoder delay dropped at the start
  int64_t firstPts_ = AV_NOPTS_VALUE;
  bool trackPts_ = false;
  bool eofSent_ = false, finished_ = false;
  std::vector<float> pending_;
  size_t pendingPos_ = 0;
  FileFormat format_;
  const std::atomic<bool>* stop_ = nullptr;
};

// ---- header-less files ----

// The coding a header-less file is read with.
Coding HeaderlessCoding(const std::string& path, const HeaderlessFormat& h) {
  const std::string ext = os::Ending(path);
  if (ext == "vox") return Coding::Vox;
  if (ext == "g721") return Coding::G721;
  if (ext == "g723") return Coding::G723;
  if (ext == "g726") return Coding::G726;
  static constexpr Coding kRaw[] = {Coding::Pcm, Coding::ALaw, Coding::ULaw, Coding::Gsm, Coding::ImaAdpcm, Coding::MsAdpcm};
  return h.rawEncoding >= 1 && h.rawEncoding <= 6 ? kRaw[h.rawEncoding - 1] : Coding::Other;
}

class HeaderlessDecoder final : public Decoder {
 public:
  HeaderlessDecoder(std::unique_ptr<HeaderlessReader> r, Coding coding) : r_(std::move(r)) {
    format_.sampleRate = r_->SampleRate();
    format_.channels = r_->Channels();
    format_.bits = 0;
    format_.coding = coding;
    format_.headerless = true;
    format_.description = r_->Description();
    format_.sampleType = format_.description.substr(0, format_.description.find(' '));
  }
  const FileFormat& Format() const override { return format_; }
  int64_t FramesHint() const override { return r_->Frames(); }
  int64_t Read(float* dst, int64_t frames) override { return r_->Read(dst, frames); }

 private:
  std::unique_ptr<HeaderlessReader> r_;
  FileFormat format_;
};

// ---- decoding to tracks ----

// Splits interleaved frames into at most two channels.
void Deinterleave(const float* src, int64_t frames, int inCh, std::vector<std::vector<float>>& out) {
  const int outCh = std::min(inCh, 2);
  for (int c = 0; c < outCh; ++c) out[static_cast<size_t>(c)].resize(static_cast<size_t>(frames));
  if (inCh == 1) {
    std::memcpy(out[0].data(), src, static_cast<size_t>(frames) * sizeof(float));
  } else if (inCh == 2) {
    float* l = out[0].data();
    float* r = out[1].data();
    for (int64_t i = 0; i < frames; ++i) {
      l[i] = src[2 * i];
      r[i] = src[2 * i + 1];
    }
  } else {
    // Even channels to the left, odd ones to the right, averaged.
    const int nl = (inCh + 1) / 2, nr = inCh / 2;
    for (int64_t i = 0; i < frames; ++i) {
      float l = 0, r = 0;
      for (int c = 0; c < inCh; ++c) (c % 2 ? r : l) += src[i * inCh + c];
      out[0][static_cast<size_t>(i)] = l / static_cast<float>(nl);
      out[1][static_cast<size_t>(i)] = r / static_cast<float>(nr);
    }
  }
}

constexpr int64_t kChunk = 65536;

struct Region {
  std::vector<Track> tracks;
  Status status = kOk;
};

// Runs `work` on `threads` threads; meanwhile this thread asks `cancelled` every 10 ms and on
// a yes sets `abort`, which `work` watches. Returns whether it was cancelled.
bool RunWorkers(int threads, const std::function<void()>& work, std::atomic<bool>& abort,
                const std::function<bool()>& cancelled) {
  std::atomic<int> ended{0};
  std::vector<std::thread> pool;
  // An exception (memory running out) stops the others and is raised again on this thread.
  std::mutex errorMutex;
  std::exception_ptr error;
  for (int t = 0; t < threads; ++t) pool.emplace_back([&] {
    try {
      work();
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex);
      if (!error) error = std::current_exception();
      abort = true;
    }
    ++ended;
  });
  bool stopped = false;
  while (ended.load() < threads) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!stopped && cancelled()) {
      stopped = true;
      abort = true;
    }
  }
  for (auto& t : pool) t.join();
  if (error) std::rethrow_exception(error);
  return stopped;
}

// Decodes frames [from, to) of a seekable plain file through its own handle.
void DecodeRegion(const std::string& path, int64_t from, int64_t to, const std::shared_ptr<WorkFile>& file,
                  const std::atomic<bool>& abort, std::atomic<int64_t>& done, Region& r) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    r.status = kFailed;
    return;
  }
  const int outCh = std::min(info.channels, 2);
  std::vector<TrackBuilder> builders;
  for (int c = 0; c < outCh; ++c) builders.emplace_back(file);
  std::vector<float> buf(static_cast<size_t>(kChunk * info.channels));
  std::vector<std::vector<float>> planes(2);
  if (sf_seek(sf, from, SEEK_SET) != from) {
    sf_close(sf);
    r.status = kFailed;
    return;
  }
  int64_t pos = from;
  while (pos < to && !abort.load()) {
    const int64_t n = sf_readf_float(sf, buf.data(), std::min(kChunk, to - pos));
    if (n <= 0) break;
    Deinterleave(buf.data(), n, info.channels, planes);
    for (int c = 0; c < outCh; ++c) {
      const Status st = builders[static_cast<size_t>(c)].Write(planes[static_cast<size_t>(c)].data(), n);
      if (st != kOk) {
        r.status = st;
        sf_close(sf);
        return;
      }
    }
    pos += n;
    done += n;
  }
  sf_close(sf);
  r.tracks.resize(static_cast<size_t>(outCh));
  for (int c = 0; c < outCh; ++c) {
    const Status st = builders[static_cast<size_t>(c)].Finish(&r.tracks[static_cast<size_t>(c)]);
    if (st != kOk) r.status = st;
  }
}


// ---- compressed files decoded in stretches ----

// A split decoder for a file libsndfile reads as MPEG audio or Ogg Vorbis; nullptr otherwise.
std::unique_ptr<SplitDecoder> OpenSplit(const SndfileDecoder& snd) {
  const SF_INFO& info = snd.Info();
  if (!info.seekable || info.frames <= 0) return nullptr;
  const int type = info.format & SF_FORMAT_TYPEMASK, sub = info.format & SF_FORMAT_SUBMASK;
  if (type == SF_FORMAT_MPEG)
    return OpenSplitMpeg(snd.PathName(), info.frames, sub == SF_FORMAT_MPEG_LAYER_II ? kMp2DecoderDelay : 0);
  if (type == SF_FORMAT_OGG && sub == SF_FORMAT_VORBIS) return OpenSplitVorbis(snd.PathName(), info.frames);
  return nullptr;
}

// Decodes a whole stream in stretches of `stretch` frames on several threads, each stretch
// into its own blocks of the work file; the stretches' tracks are joined in order. Returns
// kFailed when a stretch found the stream unlike its survey (nothing is kept then).
Status DecodeStretches(const SplitDecoder& split, int64_t stretch, const std::shared_ptr<WorkFile>& file,
                       const std::function<bool(double)>& cancelled, std::vector<Track>* tracks) {
  const int64_t total = split.Frames();
  const int outCh = split.Channels();
  const int64_t count = std::max<int64_t>(1, (total + stretch - 1) / stretch);
  const int threads = static_cast<int>(std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, std::min<int64_t>(8, count)));
  std::vector<Region> regions(static_cast<size_t>(count));
  for (Region& r : regions) r.status = kFailed;  // until decoded
  std::atomic<int64_t> next{0}, done{0};
  std::atomic<bool> abort{false};
  auto work = [&] {
    for (;;) {
      const int64_t k = next.fetch_add(1);
      if (k >= count || abort.load()) break;
      Region& r = regions[static_cast<size_t>(k)];
      std::vector<TrackBuilder> builders;
      for (int c = 0; c < outCh; ++c) builders.emplace_back(file);
      // The last stretch runs to the end of the stream, whatever the survey counted.
      const int64_t from = k * stretch, to = k + 1 == count ? std::numeric_limits<int64_t>::max() : from + stretch;
      r.status = split.Decode(from, to, [&](const float* const* planes, int64_t n) {
        for (int c = 0; c < outCh; ++c) {
          const Status st = builders[static_cast<size_t>(c)].Write(planes[c], n);
          if (st != kOk) return st;
        }
        done += n;
        return kOk;
      }, abort);
      r.tracks.resize(static_cast<size_t>(outCh));
      for (int c = 0; c < outCh && r.status == kOk; ++c) r.status = builders[static_cast<size_t>(c)].Finish(&r.tracks[static_cast<size_t>(c)]);
      // A stretch that fails stops the others: the file is decoded again from the start.
      if (r.status != kOk) abort = true;
    }
  };
  if (RunWorkers(threads, work, abort, [&] {
        return cancelled(std::min(0.99, static_cast<double>(done.load()) / static_cast<double>(std::max<int64_t>(total, 1))));
      }))
    return kCancelled;
  tracks->assign(static_cast<size_t>(outCh), Track());
  for (int64_t k = 0; k < count; ++k) {
    const Region& r = regions[static_cast<size_t>(k)];
    if (r.status != kOk) return r.status == kCancelled ? kFailed : r.status;
    // Every stretch but the last is whole; a short one means the survey was wrong.
    if (k + 1 < count && r.tracks[0].Frames() != stretch) return kFailed;
    for (int c = 0; c < outCh; ++c) (*tracks)[static_cast<size_t>(c)].Append(r.tracks[static_cast<size_t>(c)]);
  }
  return (*tracks)[0].Frames() > 0 ? kOk : kFailed;
}

// ---- uncompressed files read in place ----

// Fills the summaries of source blocks with several threads: blocks[k][c] holds channel c
// of frames [k * kSourceBlockFrames, ...). `progress` is called from this thread; false
// cancels.
Status BuildSourceSummaries(const SourceFile& src, const PcmLayout& layout,
                            std::vector<std::vector<std::shared_ptr<Block>>>& blocks, const std::atomic<bool>* stop,
                            const std::function<bool(double)>& progress) {
  const int64_t frames = layout.frames;
  const int64_t coarseBins = (frames + kCoarseStep - 1) / kCoarseStep;
  const int threads = static_cast<int>(std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 8));
  std::atomic<int64_t> nextBin{0}, done{0};
  std::atomic<bool> abort{false};
  auto work = [&] {
    std::vector<char> bytes(static_cast<size_t>(kCoarseStep * layout.stride));
    std::vector<float> samples(static_cast<size_t>(kCoarseStep));
    for (;;) {
      const int64_t cb = nextBin.fetch_add(1);
      if (cb >= coarseBins || abort.load()) break;
      const int64_t from = cb * kCoarseStep;
      const int64_t n = std::min(kCoarseStep, frames - from);
      src.ReadBytes(layout.offset + from * layout.stride, n * layout.stride, bytes.data());
      const auto& row = blocks[static_cast<size_t>(from / kSourceBlockFrames)];
      const int64_t within = from % kSourceBlockFrames;
      for (size_t c = 0; c < row.size(); ++c) {
        DecodeSamples(bytes.data() + static_cast<int64_t>(c) * BytesPerSample(layout.coding), n, layout.stride, layout.coding,
                      samples.data());
        Bin* fine = row[c]->MutableFine() + within / kFineStep;
        const int64_t bins = n / kFineStep;
        SummarizeFine(samples.data(), bins, fine);
        if (n == kCoarseStep) {
          Bin total{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0};
          for (int64_t b = 0; b < bins; ++b) {
            total.min = std::min(total.min, fine[b].min);
            total.max = std::max(total.max, fine[b].max);
            total.sumSq += fine[b].sumSq;
          }
          row[c]->MutableCoarse()[within / kCoarseStep] = total;
        }
      }
      done += n;
    }
  };
  if (RunWorkers(threads, work, abort, [&] {
        return (stop && stop->load()) || (progress && !progress(static_cast<double>(done.load()) / static_cast<double>(frames)));
      }))
    return kCancelled;
  for (auto& row : blocks)
    for (auto& b : row) b->SummariesDone();
  return kOk;
}

// Opens a file of plain samples (see FindPcmLayout) by referring to them where they lie.
// Returns kOk, kCancelled, or kFailed when the file is not one this applies to (the caller
// then copies).
Status OpenInPlace(const std::string& path, const SF_INFO& info, const FileFormat& fmt, const std::shared_ptr<WorkFile>& file,
                   const std::atomic<bool>* stop, const std::function<bool(double)>& progress, DecodedAudio* out) {
  // More channels are mixed down to two while copying.
  if (info.channels < 1 || info.channels > 2 || !HasPlainSamples(info.format)) return kFailed;
  PcmLayout layout;
  if (!FindPcmLayout(path, &layout) || layout.channels != info.channels || layout.frames != info.frames) return kFailed;
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    // A file longer than its header says by whole multiples of 4 GiB was written past what the
    // 32-bit size can hold: its data runs to the end (libsndfile reads only what the size says).
    const WavFacts f = ReadWavFacts(path);
    struct stat st {};
    if (f.dataSize > 0 && f.dataOffset == layout.offset && stat(path.c_str(), &st) == 0) {
      const uint64_t bytes = riff::DataBytes(static_cast<uint32_t>(f.dataSize), static_cast<uint64_t>(f.dataOffset),
                                             static_cast<uint64_t>(st.st_size));
      if (bytes > static_cast<uint64_t>(f.dataSize)) layout.frames = static_cast<int64_t>(bytes) / layout.stride;
    }
  }
  // The work file keeps the samples should another program write into the file.
  auto src = SourceFile::Open(path, file);
  if (!src) return kFailed;
  // A block per channel for each stretch of kSourceBlockFrames.
  std::vector<std::vector<std::shared_ptr<Block>>> blocks;
  for (int64_t from = 0; from < layout.frames; from += kSourceBlockFrames) {
    const int64_t n = std::min(kSourceBlockFrames, layout.frames - from);
    auto& row = blocks.emplace_back();
    for (int c = 0; c < info.channels; ++c) {
      row.push_back(Block::MakeSource(src, layout.offset + from * layout.stride + c * BytesPerSample(layout.coding),
                                      layout.stride, layout.coding, n, file));
      if (!row.back()) return kFailed;
    }
  }
  const Status s = BuildSourceSummaries(*src, layout, blocks, stop, progress);
  if (s != kOk) return s;
  out->format = fmt;
  out->sampleRate = fmt.sampleRate;
  out->tracks.assign(static_cast<size_t>(info.channels), Track());
  for (const auto& row : blocks)
    for (int c = 0; c < info.channels; ++c)
      out->tracks[static_cast<size_t>(c)].Append(Piece{row[static_cast<size_t>(c)], 0, row[static_cast<size_t>(c)]->Frames()});
  return kOk;
}

}  // namespace

namespace {

Status OpenAnyDecoder(const std::string& path, const std::atomic<bool>* stop, std::unique_ptr<Decoder>* out,
                      const HeaderlessFormat& headerless) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return errno == EACCES ? kAccessDenied : kFileNotFound;
  if (S_ISDIR(st.st_mode)) return kFailed;
  if (access(path.c_str(), R_OK) != 0) return kAccessDenied;
  if (HeaderlessReader::Handles(path)) {
    Status s = kUnsupportedFormat;
    auto r = HeaderlessReader::Open(path, headerless, &s);
    if (!r) return s == kOk ? kUnsupportedFormat : s;
    if (r->SampleRate() <= 0 || r->Channels() <= 0) return kUnsupportedFormat;
    *out = std::make_unique<HeaderlessDecoder>(std::move(r), HeaderlessCoding(path, headerless));
    return kOk;
  }
  if (st.st_size == 0) return kUnsupportedFormat;
  if (auto d = SndfileDecoder::Open(path)) {
    // Vorbis is decoded by FFmpeg's decoder, at a third of libvorbis's processor time; the
    // stretches of a split decode use the same decoder (see codecs/SplitDecoder.h), so both
    // give the same samples.
    std::unique_ptr<FfmpegDecoder> vorbis;
    if ((d->Info().format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS && FfmpegDecoder::Open(path, stop, &vorbis) == kOk &&
        vorbis->Format().coding == Coding::Vorbis && vorbis->Format().channels == d->Info().channels &&
        vorbis->Format().sampleRate == d->Info().samplerate && vorbis->FramesHint() == d->Info().frames)
      d->ReadThrough(std::move(vorbis), true);
    // So is MPEG layer III, as its stretches are, to the length they have: libsndfile's count
    // of a file without a frame count in a tag is only an estimate.
    if ((d->Info().format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III)
      d->ReadThrough(OpenMpegReader(path, d->Info().frames, d->Info().channels), false);
    *out = std::move(d);
    return kOk;
  }
  std::unique_ptr<FfmpegDecoder> f;
  const Status s = FfmpegDecoder::Open(path, stop, &f);
  if (s != kOk) return s;
  *out = std::move(f);
  return kOk;
}

}  // namespace

Status OpenDecoder(const std::string& path, const std::atomic<bool>* stop, std::unique_ptr<Decoder>* out,
                   const HeaderlessFormat& headerless) {
  std::unique_ptr<Decoder> d;
  const Status s = OpenAnyDecoder(path, stop, &d, headerless);
  if (s != kOk) return s;
  // A header's rate beyond what a document may have is a broken or hostile header: every
  // effect's buffers and every length in time grow with it, and a rate of a few hertz
  // becomes a ratio of tens of thousands when brought to a format's rate.
  const int rate = d->Format().sampleRate;
  if (rate < kMinSampleRate || rate > kMaxSampleRate) return kUnsupportedFormat;
  *out = std::move(d);
  return kOk;
}

Status DecodeFile(const std::string& path, const std::shared_ptr<WorkFile>& file, const std::atomic<bool>* stop,
                  const std::function<bool(double)>& progress, DecodedAudio* out, const HeaderlessFormat& headerless) {
  std::unique_ptr<Decoder> dec;
  Status s = OpenDecoder(path, stop, &dec, headerless);
  if (s != kOk) return s;
  const FileFormat fmt = dec->Format();
  // More channels than any real recording has: a broken header.
  if (fmt.channels <= 0 || fmt.channels > 64 || fmt.sampleRate <= 0) return kUnsupportedFormat;
  const int outCh = std::min(fmt.channels, 2);
  const int64_t hint = dec->FramesHint();
  auto cancelled = [&](double fraction) {
    if (stop && stop->load()) return true;
    return progress && !progress(std::clamp(fraction, 0.0, 1.0));
  };

  auto* snd = dynamic_cast<SndfileDecoder*>(dec.get());
  if (snd) {
    const Status s2 = OpenInPlace(path, snd->Info(), fmt, file, stop, [&](double f) { return !cancelled(f); }, out);
    if (s2 != kFailed) return s2;
  }
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  if (snd) {
    if (auto split = OpenSplit(*snd)) {
      // Stretches of whole blocks, a few per thread so that a thread slowed by other work
      // on the machine holds up little.
      const int64_t perThread = split->Frames() / std::min<unsigned>(hw, 8) / kBlockFrames;
      const int64_t stretch = kBlockFrames * std::clamp<int64_t>(perThread / 4, 1, 4);
      std::vector<Track> tracks;
      const Status s3 = DecodeStretches(*split, stretch, file, cancelled, &tracks);
      if (s3 == kOk) {
        out->format = fmt;
        out->sampleRate = fmt.sampleRate;
        out->tracks = std::move(tracks);
        return kOk;
      }
      if (s3 != kFailed) return s3;
    }
  }
  if (snd && snd->Splittable() && hint >= 4 * kBlockFrames && hw > 1) {
    // Plain samples at known places: each thread decodes its own stretch.
    const int threads = static_cast<int>(std::min<unsigned>(hw, 8));
    const int64_t per = ((hint / threads) / kBlockFrames + 1) * kBlockFrames;
    std::vector<Region> regions(static_cast<size_t>(threads));
    std::atomic<bool> abort{false};
    std::atomic<int64_t> done{0};
    std::atomic<int> next{0};
    std::vector<int64_t> expected;
    for (int t = 0; t < threads && t * per < hint; ++t) expected.push_back(std::min(hint, (t + 1) * per) - t * per);
    dec.reset();
    const bool stopped = RunWorkers(static_cast<int>(expected.size()), [&] {
      const int t = next++;
      DecodeRegion(path, t * per, t * per + expected[static_cast<size_t>(t)], file, abort, done, regions[static_cast<size_t>(t)]);
    }, abort, [&] { return cancelled(static_cast<double>(done.load()) / static_cast<double>(hint)); });
    if (stopped || (stop && stop->load())) return kCancelled;
    out->format = fmt;
    out->sampleRate = fmt.sampleRate;
    out->tracks.assign(static_cast<size_t>(outCh), Track());
    for (size_t t = 0; t < expected.size(); ++t) {
      Region& r = regions[t];
      if (r.status != kOk && r.status != kFailed) return r.status;
      if (r.tracks.empty()) break;
      for (int c = 0; c < outCh && c < static_cast<int>(r.tracks.size()); ++c)
        out->tracks[static_cast<size_t>(c)].Append(r.tracks[static_cast<size_t>(c)]);
      // A stretch cut short (a file shorter than its header says) ends the audio there.
      if (r.tracks[0].Frames() < expected[t]) break;
    }
    return kOk;
  }

  // Decoding runs on this thread; splitting channels, summaries and writing to the work file
  // run on a helper, a few chunks behind.
  std::vector<TrackBuilder> builders;
  for (int c = 0; c < outCh; ++c) builders.emplace_back(file);
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::vector<float>> full, spare;
  bool finished = false, abortStore = false;
  Status storeStatus = kOk;
  std::thread store([&] {
    std::vector<std::vector<float>> planes(2);
    for (;;) {
      std::vector<float> chunk;
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return !full.empty() || finished || abortStore; });
        if (abortStore || full.empty()) return;
        chunk = std::move(full.front());
        full.pop_front();
      }
      cv.notify_all();
      const int64_t n = static_cast<int64_t>(chunk.size()) / fmt.channels;
      Status st = kOk;
      try {
        Deinterleave(chunk.data(), n, fmt.channels, planes);
        for (int c = 0; c < outCh && st == kOk; ++c) st = builders[static_cast<size_t>(c)].Write(planes[static_cast<size_t>(c)].data(), n);
      } catch (const std::bad_alloc&) {
        st = kOutOfMemory;  // an exception here would end the program
      }
      {
        std::lock_guard<std::mutex> lock(m);
        spare.push_back(std::move(chunk));
        if (st != kOk) storeStatus = st;
      }
      cv.notify_all();
      if (st != kOk) return;
    }
  });
  auto endStore = [&](bool abortNow) {
    {
      std::lock_guard<std::mutex> lock(m);
      finished = true;
      abortStore = abortNow;
    }
    cv.notify_all();
    store.join();
    return storeStatus;
  };
  int64_t total = 0;
  for (;;) {
    const double fraction = hint > 0 ? static_cast<double>(total) / static_cast<double>(hint) : 0.0;
    if (cancelled(std::min(fraction, 0.99))) {
      endStore(true);
      return kCancelled;
    }
    std::vector<float> buf;
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return full.size() < 4 || storeStatus != kOk; });
      if (storeStatus != kOk) break;
      if (!spare.empty()) {
        buf = std::move(spare.front());
        spare.pop_front();
      }
    }
    buf.resize(static_cast<size_t>(kChunk * fmt.channels));
    const int64_t n = dec->Read(buf.data(), kChunk);
    if (n < 0) {
      if (stop && stop->load()) {
        endStore(true);
        return kCancelled;
      }
      if (total == 0) {
        endStore(true);
        return kUnsupportedFormat;
      }
      break;  // keep what decoded before the damage
    }
    if (n == 0) break;
    buf.resize(static_cast<size_t>(n * fmt.channels));
    {
      std::lock_guard<std::mutex> lock(m);
      full.push_back(std::move(buf));
    }
    cv.notify_all();
    total += n;
  }
  s = endStore(false);
  if (s != kOk) return s;
  if (total == 0 && dynamic_cast<FfmpegDecoder*>(dec.get())) return kUnsupportedFormat;
  // Likewise a WAV header that promises data of which nothing decodes.
  if (total == 0 && snd && (snd->Info().format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && ReadWavFacts(path).dataSize > 0)
    return kUnsupportedFormat;
  out->format = fmt;
  out->sampleRate = fmt.sampleRate;
  out->tracks.assign(static_cast<size_t>(outCh), Track());
  for (int c = 0; c < outCh; ++c) {
    s = builders[static_cast<size_t>(c)].Finish(&out->tracks[static_cast<size_t>(c)]);
    if (s != kOk) return s;
  }
  return kOk;
}

}  // namespace audio
