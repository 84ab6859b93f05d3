// MP2 (twolame), Ogg Vorbis (libvorbisenc) and header-less G.72x (spandsp) encoders.
#include "platform/audio/codecs/LossyEncoders.h"

#include <ogg/ogg.h>
#include <twolame.h>
#include <vorbis/vorbisenc.h>
extern "C" {
#include <spandsp.h>
}

#include <cstdio>
#include <cmath>
#include <random>
#include <vector>

#include "platform/audio/codecs/EncoderBase.h"
#include "platform/audio/codecs/TagIO.h"

namespace audio {
namespace {

// Owns one output file for the encoders below. Close may be called more than once: after the first
// call there is nothing open and it reports success, so Abort and the destructor need not know
// whether the file was closed.
class StdFile {
 public:
  ~StdFile() { Close(); }
  bool Open(const std::string& path) { return (f_ = std::fopen(path.c_str(), "wb")) != nullptr; }
  // Zero bytes succeed without touching the file, which matters because an encoder often has no
  // output yet for the samples it was given.
  bool Put(const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f_) == n; }
  bool Close() {
    if (!f_) return true;
    // Flushing first brings out write errors that were still hidden in the buffer, and ferror
    // catches those of earlier calls.
    const bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
    std::fclose(f_);
    f_ = nullptr;
    return ok;
  }

 private:
  FILE* f_ = nullptr;
};

// ---------------------------------------------------------------- MP2
class Mp2Encoder final : public ConvertingEncoder {
 public:
  explicit Mp2Encoder(const OutputFormat::Mpeg& p) : p_(p) {}
  ~Mp2Encoder() override {
    if (tl_) twolame_close(&tl_);
  }

 protected:
  // Sets the rate and channel count the samples must have when they reach Encode. Input and output
  // rate of twolame are equal, so it does no resampling itself.
  Status Configure(const EncodeInput& in, int* rate, int* channels) override {
    // Mode 1 is mono, 2 stereo and 3 joint stereo; the channel count follows from it.
    if (p_.mode < 1 || p_.mode > 3) {
      SetError("MP2 mode must be mono, stereo or joint stereo");
      return kInvalidArg;
    }
    *rate = p_.rate > 0 ? p_.rate : in.sampleRate;
    *channels = p_.mode == 1 ? 1 : 2;
    tl_ = twolame_init();
    if (!tl_) return kOutOfMemory;
    twolame_set_verbosity(tl_, 0);
    twolame_set_num_channels(tl_, *channels);
    twolame_set_in_samplerate(tl_, *rate);
    twolame_set_out_samplerate(tl_, *rate);
    twolame_set_mode(tl_, p_.mode == 1 ? TWOLAME_MONO : p_.mode == 3 ? TWOLAME_JOINT_STEREO : TWOLAME_STEREO);
    twolame_set_bitrate(tl_, p_.bitrate);
    // CheckMp2 runs first, so twolame is asked to set itself up only with a combination that
    // passed. After either refusal the destructor frees tl_.
    if (!OutputFormat::CheckMp2(*rate, p_.bitrate, p_.mode) || twolame_init_params(tl_) != 0) {
      SetError("the MP2 encoder refuses " + std::to_string(*rate) + " Hz at " + std::to_string(p_.bitrate) +
               " kbit/s");
      return kInvalidArg;
    }
    // Kept as the stride for Encode, which gets interleaved samples and a count in frames.
    channels_ = *channels;
    return kOk;
  }

  Status OpenTarget(const std::string& path, int, int) override {
    return file_.Open(path) ? kOk : kFailed;
  }

  Status Encode(const float* data, int64_t frames) override {
    // An MP2 frame holds 1152 samples per channel, so a full chunk is 16 frames.
    constexpr int64_t kChunk = 1152 * 16;
    for (int64_t done = 0; done < frames;) {
      const int n = static_cast<int>(std::min(kChunk, frames - done));
      const float* p = data + done * channels_;
      clipped_.resize(static_cast<size_t>(n * channels_));
      // The input is const, so the clipped samples go into a buffer of their own that is reused
      // from chunk to chunk.
      for (size_t i = 0; i < clipped_.size(); ++i) clipped_[i] = Clip(p[i]);
      // A full chunk of 18432 frames gets 18432 * 2 + 16384 = 53248 bytes; the fixed part leaves
      // room even for a very short chunk.
      out_.resize(static_cast<size_t>(n) * 2 + 16384);
      const int bytes = twolame_encode_buffer_float32_interleaved(tl_, clipped_.data(), n, out_.data(),
                                                                   static_cast<int>(out_.size()));
      // Zero is a normal result: twolame keeps samples until a whole MP2 frame is complete. Only a
      // negative value is an error.
      if (bytes < 0) {
        SetError("the MP2 encoder failed");
        return kFailed;
      }
      if (!file_.Put(out_.data(), static_cast<size_t>(bytes))) {
        SetError("cannot write the file");
        return kDiskFull;
      }
      done += n;
    }
    return kOk;
  }

  Status Close() override {
    out_.resize(16384);
    // Brings out the last, partly filled frame; without it the end of the sound would be missing.
    const int bytes = twolame_encode_flush(tl_, out_.data(), static_cast<int>(out_.size()));
    // The conditions stop at the first failure, in which case the file is still open and is closed
    // by Abort or by the destructor of file_.
    if (bytes < 0 || !file_.Put(out_.data(), static_cast<size_t>(bytes)) || !file_.Close()) {
      SetError("cannot write the file");
      return kDiskFull;
    }
    return kOk;
  }

  // The result is dropped since the output is being given up; the encoder state stays until the
  // destructor.
  void Abort() override { file_.Close(); }

 private:
  OutputFormat::Mpeg p_;
  twolame_options* tl_ = nullptr;
  int channels_ = 2;
  StdFile file_;
  std::vector<float> clipped_;
  std::vector<unsigned char> out_;
};

// ---------------------------------------------------------------- Ogg Vorbis
class OggEncoder final : public ConvertingEncoder {
 public:
  explicit OggEncoder(const OutputFormat::Ogg& p) : p_(p) {}
  ~OggEncoder() override { Release(); }

 protected:
  Status Configure(const EncodeInput& in, int* rate, int* channels) override {
    *rate = p_.rate > 0 ? p_.rate : in.sampleRate;
    *channels = p_.channels > 0 ? p_.channels : in.channels;
    // A bit rate of 0 means not given, so the order of minimum and maximum is checked only when
    // both are set.
    if (*channels < 1 || *channels > 2 || p_.nominal < 0 || p_.min < 0 || p_.max < 0 ||
        (p_.min > 0 && p_.max > 0 && p_.min > p_.max)) {
      SetError("the Ogg Vorbis encoder refuses these parameters");
      return kInvalidArg;
    }
    vorbis_info_init(&vi_);
    // Set before the setup calls, so that Release clears vi_ even when they refuse the parameters.
    infoInit_ = true;
    int rc;
    // Without any bit rate the quality alone steers the encoder; a single given rate is enough to
    // switch to managed bit rates.
    if (p_.nominal == 0 && p_.min == 0 && p_.max == 0) {
      rc = vorbis_encode_setup_vbr(&vi_, *channels, *rate, OutputFormat::OggQuality(p_.quality));
    } else {
      // libvorbis takes bits per second and -1 for a limit left open. Nominal 128, maximum 192 and
      // no minimum become 128000, 192000 and -1; the call wants them in the order maximum,
      // nominal, minimum.
      auto bps = [](int kbit) { return kbit > 0 ? static_cast<long>(kbit) * 1000 : -1L; };
      rc = vorbis_encode_setup_managed(&vi_, *channels, *rate, bps(p_.max), bps(p_.nominal), bps(p_.min));
    }
    // The call above only chooses a mode; this one completes vi_, which the analysis state in
    // OpenTarget is built on.
    if (rc == 0) rc = vorbis_encode_setup_init(&vi_);
    if (rc != 0) {
      SetError("the Ogg Vorbis encoder refuses these parameters");
      return kInvalidArg;
    }
    channels_ = *channels;
    return kOk;
  }

  // Needs vi_ as Configure left it. Each flag is set right after its libraries' structures are
  // ready, so Release can clean up after a stop at any point.
  Status OpenTarget(const std::string& path, int, int) override {
    if (!file_.Open(path)) return kFailed;
    vorbis_comment_init(&vc_);
    commentInit_ = true;
    // The tags must be in vc_ before the header packets are built, because the second of them
    // carries the comments.
    if (input_.saveExtraInfo) AddComments();
    vorbis_analysis_init(&vd_, &vi_);
    vorbis_block_init(&vd_, &vb_);
    dspInit_ = true;
    std::random_device rd;
    // Each logical Ogg stream needs a serial number, and a random one keeps files apart when they
    // are joined. The mask keeps it a non-negative int.
    ogg_stream_init(&os_, static_cast<int>(rd() & 0x7fffffff));
    streamInit_ = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd_, &vc_, &header, &comments, &codebooks);
    ogg_stream_packetin(&os_, &header);
    ogg_stream_packetin(&os_, &comments);
    ogg_stream_packetin(&os_, &codebooks);
    ogg_page page;
    // Flush forces pages out even when they are not full. Vorbis in Ogg requires the audio to
    // begin on a new page after the headers.
    while (ogg_stream_flush(&os_, &page) != 0)
      if (!WritePage(page)) return kDiskFull;
    return kOk;
  }

  Status Encode(const float* data, int64_t frames) override {
    constexpr int64_t kChunk = 4096;
    for (int64_t done = 0; done < frames;) {
      const int n = static_cast<int>(std::min(kChunk, frames - done));
      // libvorbis lends one array per channel, so the interleaved input is split up here: in
      // stereo, frame 3 of the second channel comes from p[3 * 2 + 1] = p[7].
      float** buf = vorbis_analysis_buffer(&vd_, n);
      const float* p = data + done * channels_;
      for (int c = 0; c < channels_; ++c) {
        float* dst = buf[c];
        for (int i = 0; i < n; ++i) dst[i] = Clip(p[i * channels_ + c]);
      }
      vorbis_analysis_wrote(&vd_, n);
      // Emptying the encoder after each chunk keeps its memory bounded; WritePage has already set
      // the error text on failure.
      if (!Drain()) return kDiskFull;
      done += n;
    }
    return kOk;
  }

  Status Close() override {
    // A count of 0 marks the end of the stream. Drain then gets the remaining blocks, and the end
    // mark on the last packet makes libogg give out the final page even if it is not full.
    vorbis_analysis_wrote(&vd_, 0);
    if (!Drain() || !file_.Close()) {
      SetError("cannot write the file");
      return kDiskFull;
    }
    return kOk;
  }

  void Abort() override { file_.Close(); }

 private:
  void AddComments() {
    const Tags& t = input_.tags;
    // Empty texts are left out, so the file carries no blank tags; year and track count as unset
    // at 0 or below.
    auto add = [&](const char* key, const std::string& v) {
      if (!v.empty()) vorbis_comment_add_tag(&vc_, key, v.c_str());
    };
    add("TITLE", t.title);
    add("ARTIST", t.artist);
    add("ALBUM", t.album);
    add("COPYRIGHT", t.copyright);
    add("COMPOSER", t.composer);
    add("COMMENT", t.comment);
    add("ENCODEDBY", t.encodedBy);
    add("URL", t.url);
    add("GENRE", GenreName(t.genre));
    if (t.year > 0) add("DATE", std::to_string(t.year));
    if (t.track > 0) add("TRACKNUMBER", std::to_string(t.track));
  }

  // Moves finished data through three stages: analysed blocks, packets from the bit rate manager,
  // and Ogg pages. Each stage may hold data back, hence the nested loops; a page not yet full
  // stays in os_ for the next call.
  bool Drain() {
    while (vorbis_analysis_blockout(&vd_, &vb_) == 1) {
      // No packet is taken here, because the bit rate manager decides on its final size and hands
      // it out below.
      vorbis_analysis(&vb_, nullptr);
      vorbis_bitrate_addblock(&vb_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd_, &packet)) {
        ogg_stream_packetin(&os_, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&os_, &page) != 0)
          if (!WritePage(page)) return false;
      }
    }
    return true;
  }

  bool WritePage(const ogg_page& page) {
    if (!file_.Put(page.header, static_cast<size_t>(page.header_len)) ||
        !file_.Put(page.body, static_cast<size_t>(page.body_len))) {
      SetError("cannot write the file");
      return false;
    }
    return true;
  }

  // Clears in the reverse order of creation: the block before the analysis state it belongs to,
  // and vi_ last because the others refer to it. The flags are reset, so a second call does
  // nothing.
  void Release() {
    if (streamInit_) ogg_stream_clear(&os_);
    if (dspInit_) vorbis_block_clear(&vb_), vorbis_dsp_clear(&vd_);
    if (commentInit_) vorbis_comment_clear(&vc_);
    if (infoInit_) vorbis_info_clear(&vi_);
    streamInit_ = dspInit_ = commentInit_ = infoInit_ = false;
  }

  OutputFormat::Ogg p_;
  int channels_ = 2;
  vorbis_info vi_{};
  vorbis_comment vc_{};
  vorbis_dsp_state vd_{};
  vorbis_block vb_{};
  ogg_stream_state os_{};
  bool infoInit_ = false, commentInit_ = false, dspInit_ = false, streamInit_ = false;
  StdFile file_;
};

// ---------------------------------------------------------------- G.721 / G.723 / G.726
class G72xEncoder final : public ConvertingEncoder {
 public:
  G72xEncoder(int bits, int rate) : bits_(bits), rate_(rate) {}
  ~G72xEncoder() override {
    if (state_) g726_free(state_);
  }

 protected:
  Status Configure(const EncodeInput& in, int* rate, int* channels) override {
    // Also the range G72xReader accepts. The factory passes 4 for G.721 and 3 or 5 for G.723.
    if (bits_ < 2 || bits_ > 5) {
      SetError("G.726 takes 2 to 5 bits per sample");
      return kInvalidArg;
    }
    // One code per sample at the chosen rate: the reader takes the codes at that rate.
    *rate = rate_ > 0 ? rate_ : in.sampleRate;
    *channels = 1;
    // One code per byte from spandsp, packed here as its RIGHT packing would (the first code
    // in the low bits), so that the last byte can be written half full.
    state_ = g726_init(nullptr, bits_ * 8000, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    return state_ ? kOk : kOutOfMemory;
  }

  Status OpenTarget(const std::string& path, int, int) override { return file_.Open(path) ? kOk : kFailed; }

  Status Encode(const float* data, int64_t frames) override {
    for (int64_t i = 0; i < frames; ++i) {
      const float v = Clip(data[i]) * 32767.0f;
      // The cast cuts towards zero, so adding or taking away a half first rounds to the nearest
      // value: 0.5 gives 16383.5 and becomes 16384, and -0.5 becomes -16384.
      pending_.push_back(static_cast<int16_t>(v >= 0 ? v + 0.5f : v - 0.5f));
      if (pending_.size() == kBlock && !Flush()) return kDiskFull;
    }
    return kOk;
  }

  Status Close() override {
    // Exactly one code per sample: the bits left over fill the low end of a last byte.
    bool ok = Flush();
    // Only the bits below packedBits_ hold codes; the ones above are zero.
    if (ok && packedBits_ > 0) {
      const uint8_t last = static_cast<uint8_t>(packed_);
      packedBits_ = 0;
      ok = file_.Put(&last, 1);
    }
    // Close stands first so that the file is closed even when an earlier step failed.
    ok = file_.Close() && ok;
    if (!ok) {
      SetError("cannot write the file");
      return kDiskFull;
    }
    return kOk;
  }

  void Abort() override { file_.Close(); }

 private:
  // 8192 codes of any width make whole bytes, 3072 at 3 bits, so only the last, shorter block can
  // leave bits over for Close.
  static constexpr size_t kBlock = 8 * 1024;

  // Encodes the waiting samples and packs their codes. The g726 state and the unfinished byte
  // carry over between calls, so the blocks join without a seam.
  bool Flush() {
    if (pending_.empty()) return true;
    codes_.resize(pending_.size());
    const int n = g726_encode(state_, codes_.data(), pending_.data(), static_cast<int>(pending_.size()));
    pending_.clear();
    bytes_.clear();
    for (int i = 0; i < n; ++i) {
      // Codes of 3 bits with the values 5, 3 and 6 give 5 + 24 + 384 = 413 in 9 bits: the byte 157
      // is written and one bit, 1, stays behind. At most 7 + 5 = 12 bits are ever held.
      packed_ |= static_cast<uint32_t>(codes_[static_cast<size_t>(i)]) << packedBits_;
      packedBits_ += bits_;
      if (packedBits_ >= 8) {
        bytes_.push_back(static_cast<uint8_t>(packed_));
        packed_ >>= 8;
        packedBits_ -= 8;
      }
    }
    if (n < 0 || !file_.Put(bytes_.data(), bytes_.size())) {
      SetError("cannot write the file");
      return false;
    }
    return true;
  }

  int bits_;
  int rate_;  // 0: the document's
  g726_state_t* state_ = nullptr;
  std::vector<int16_t> pending_;
  std::vector<uint8_t> codes_, bytes_;
  uint32_t packed_ = 0;  // codes not yet making a whole byte, the first in the low bits
  int packedBits_ = 0;
  StdFile file_;
};

}  // namespace

// These functions check nothing and open nothing; unsuitable parameters are refused in Configure,
// with a text for the user.
std::unique_ptr<Encoder> MakeMp2Encoder(const OutputFormat::Mpeg& mp2) { return std::make_unique<Mp2Encoder>(mp2); }
std::unique_ptr<Encoder> MakeOggEncoder(const OutputFormat::Ogg& ogg) { return std::make_unique<OggEncoder>(ogg); }
std::unique_ptr<Encoder> MakeG72xEncoder(int bits, int rate) { return std::make_unique<G72xEncoder>(bits, rate); }

}  // namespace audio
