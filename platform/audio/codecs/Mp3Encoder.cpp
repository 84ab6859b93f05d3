#include <lame/lame.h>

#include <cstdio>
#include <vector>

#include "platform/audio/codecs/EncoderBase.h"
#include "platform/audio/codecs/LossyEncoders.h"
#include "platform/audio/codecs/TagIO.h"

namespace audio {
namespace {

bool HasTags(const Tags& t) {
  return !t.title.empty() || !t.artist.empty() || !t.album.empty() || !t.copyright.empty() || !t.composer.empty() ||
         !t.comment.empty() || !t.encodedBy.empty() || !t.url.empty() || t.genre >= 0 || t.year > 0 || t.track > 0;
}

// A filter value of the "MP3 Ex" page in Hz: small numbers are kHz.
int FilterHz(int v) { return v > 0 && v < 1000 ? v * 1000 : v; }

class LameEncoder final : public ConvertingEncoder {
 public:
  LameEncoder(const LameEncoderSettings& s, bool ex) : s_(s), ex_(ex) {}
  ~LameEncoder() override { Abort(); }

 protected:
  Status Configure(const EncodeInput& in, int* rate, int* channels) override {
    if (s_.Channels != 1 && s_.Channels != 2) {
      SetError("MP3 takes 1 or 2 channels");
      return kInvalidArg;
    }
    if (s_.SampleRate < 0 || s_.SampleRate > 192000) {
      SetError("unsupported MP3 sample rate");
      return kInvalidArg;
    }
    // LAME converts rate and channels itself; more than two input channels are mixed first.
    *rate = in.sampleRate;
    *channels = in.channels > 2 ? 2 : in.channels;
    gf_ = lame_init();
    if (!gf_) return kOutOfMemory;
    lame_set_in_samplerate(gf_, *rate);
    lame_set_num_channels(gf_, *channels);
    const int outRate = s_.SampleRate > 0 ? s_.SampleRate : in.sampleRate;
    lame_set_out_samplerate(gf_, outRate);
    inRate_ = *rate;
    lame_set_bWriteVbrTag(gf_, s_.VbrHeader ? 1 : 0);
    if (s_.Channels == 1) {
      lame_set_mode(gf_, MONO);
    } else if (!ex_) {
      lame_set_mode(gf_, JOINT_STEREO);
    } else {
      switch (s_.StereoMode) {
        case 1: lame_set_mode(gf_, STEREO); break;
        case 3: lame_set_mode(gf_, JOINT_STEREO); lame_set_force_ms(gf_, 1); break;
        case 4: lame_set_mode(gf_, DUAL_CHANNEL); break;
        default: lame_set_mode(gf_, JOINT_STEREO); break;
      }
    }
    if (!ex_) {
      lame_set_VBR(gf_, vbr_off);
      lame_set_brate(gf_, s_.Bitrate);
    } else {
      // LAME writes a one-channel input as a mono stream whatever the mode.
      ConfigureEx(outRate, s_.Channels == 2 && *channels == 2);
    }
    if (lame_init_params(gf_) < 0) {
      SetError("the MP3 encoder refuses these parameters");
      return kInvalidArg;
    }
    // LAME may have moved the rate to one MP3 has.
    outRate_ = lame_get_out_samplerate(gf_) > 0 ? lame_get_out_samplerate(gf_) : outRate;
    return kOk;
  }

  Status OpenTarget(const std::string& path, int, int channels) override {
    channels_ = channels;
    // "w+b": LAME reads the file back to write the Xing/Info frame.
    file_ = std::fopen(path.c_str(), "w+b");
    if (!file_) {
      SetError("cannot create " + path);
      return kFailed;
    }
    return kOk;
  }

  Status Encode(const float* data, int64_t frames) override {
    constexpr int64_t kChunk = 65536;
    for (int64_t done = 0; done < frames;) {
      const int n = static_cast<int>(std::min(kChunk, frames - done));
      const float* p = data + done * channels_;
      clipped_.resize(static_cast<size_t>(n * channels_));
      for (size_t i = 0; i < clipped_.size(); ++i) clipped_[i] = Clip(p[i]);
      // LAME's rule for the worst case, counted in samples at the rate it writes (it
      // resamples first, so a low-rate document grows).
      const int64_t outSamples = (static_cast<int64_t>(n) * outRate_ + inRate_ - 1) / inRate_ + 1152;
      out_.resize(static_cast<size_t>(outSamples * 5 / 4 + 7200));
      int bytes;
      if (channels_ == 2) {
        bytes = lame_encode_buffer_interleaved_ieee_float(gf_, clipped_.data(), n, out_.data(), static_cast<int>(out_.size()));
      } else {
        bytes = lame_encode_buffer_ieee_float(gf_, clipped_.data(), clipped_.data(), n, out_.data(), static_cast<int>(out_.size()));
      }
      if (bytes < 0) {
        SetError("the MP3 encoder failed");
        return kFailed;
      }
      if (!Put(bytes)) return kDiskFull;
      done += n;
    }
    return kOk;
  }

  Status Close() override {
    out_.resize(7200);
    const int bytes = lame_encode_flush(gf_, out_.data(), static_cast<int>(out_.size()));
    if (bytes < 0 || !Put(bytes)) {
      SetError("cannot write the file");
      Abort();
      return kDiskFull;
    }
    if (s_.VbrHeader) lame_mp3_tags_fid(gf_, file_);
    const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    std::fclose(file_);
    file_ = nullptr;
    lame_close(gf_);
    gf_ = nullptr;
    if (!ok) {
      SetError("cannot write the file");
      return kDiskFull;
    }
    if (input_.saveExtraInfo && HasTags(input_.tags) && WriteTags(path_, input_.tags) != kOk) {
      SetError("cannot write the tags");
      return kFailed;
    }
    return kOk;
  }

  void Abort() override {
    if (file_) std::fclose(file_), file_ = nullptr;
    if (gf_) lame_close(gf_), gf_ = nullptr;
  }

 private:
  void ConfigureEx(int outRate, bool stereo) {
    const int nyquist = outRate / 2;
    switch (s_.VbrMethod) {
      case -1:
        lame_set_VBR(gf_, vbr_off);
        lame_set_brate(gf_, s_.Bitrate);
        break;
      case 1:
        lame_set_VBR(gf_, vbr_rh);
        break;
      case 4:
        lame_set_VBR(gf_, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(gf_, s_.AbrBitrate);
        break;
      default:
        lame_set_VBR(gf_, vbr_mtrh);
        break;
    }
    if (s_.VbrMethod != -1) {
      // The VBR window; an ABR mean outside it wins over the window's edge, since the mean is
      // what the user asked the file to have.
      const bool abr = s_.VbrMethod == 4 && s_.AbrBitrate > 0;
      if (s_.Bitrate > 0 && !(abr && s_.AbrBitrate > s_.Bitrate)) lame_set_VBR_max_bitrate_kbps(gf_, s_.Bitrate);
      if (s_.VbrBitrate > 0 && (s_.Bitrate <= 0 || s_.VbrBitrate <= s_.Bitrate) && !(abr && s_.AbrBitrate < s_.VbrBitrate))
        lame_set_VBR_min_bitrate_kbps(gf_, s_.VbrBitrate);
      lame_set_VBR_q(gf_, std::clamp(s_.VbrQuality, 0, 9));
      lame_set_VBR_hard_min(gf_, s_.EnforceMinBitrate ? 1 : 0);
    }
    lame_set_ATHtype(gf_, std::clamp(s_.AthType, 0, 5));
    lame_set_disable_reservoir(gf_, s_.BitReservoir ? 0 : 1);
    // Both write LAME's one block-type setting: whether short blocks are used first, then, when
    // they are, whether the two channels may differ in block type. The second is about two
    // channels only: LAME given it for a mono stream puts nearly every granule in short blocks.
    lame_set_no_short_blocks(gf_, s_.ShortBlocks ? 0 : 1);
    if (s_.ShortBlocks && stereo) lame_set_allow_diff_short(gf_, s_.BlockTypeControl ? 1 : 0);
    lame_set_emphasis(gf_, s_.Emphasis == 2 ? 1 : s_.Emphasis == 3 ? 3 : 0);
    lame_set_quality(gf_, std::clamp(s_.EncoderQuality, 0, 9));
    lame_set_error_protection(gf_, s_.ErrorProtection ? 1 : 0);
    lame_set_strict_ISO(gf_, s_.IsoCompliance ? 1 : 0);
    // Filter frequencies at or above the Nyquist frequency mean "no filter".
    const int hp = FilterHz(s_.HighPassFrequency), hpw = FilterHz(s_.HighPassWidth);
    const int lp = FilterHz(s_.LowPassFrequency), lpw = FilterHz(s_.LowPassWidth);
    if (hp > 0 && hp < nyquist) {
      lame_set_highpassfreq(gf_, hp);
      if (hpw > 0 && hpw < nyquist) lame_set_highpasswidth(gf_, hpw);
    }
    if (lp > 0 && lp < nyquist) {
      lame_set_lowpassfreq(gf_, lp);
      if (lpw > 0 && lpw < nyquist) lame_set_lowpasswidth(gf_, lpw);
    }
  }

  bool Put(int bytes) {
    if (bytes > 0 && std::fwrite(out_.data(), 1, static_cast<size_t>(bytes), file_) != static_cast<size_t>(bytes)) {
      SetError("cannot write the file");
      return false;
    }
    return true;
  }

  LameEncoderSettings s_;
  bool ex_;
  lame_t gf_ = nullptr;
  FILE* file_ = nullptr;
  int channels_ = 2;
  int inRate_ = 44100, outRate_ = 44100;
  std::vector<float> clipped_;
  std::vector<unsigned char> out_;
};

}  // namespace

std::unique_ptr<Encoder> MakeMp3Encoder(const OutputFormat::Mpeg& mp3) {
  LameEncoderSettings s;
  s.SampleRate = mp3.rate;
  s.Bitrate = mp3.bitrate;
  s.Channels = mp3.mode;
  s.VbrHeader = true;
  return std::make_unique<LameEncoder>(s, false);
}

std::unique_ptr<Encoder> MakeMp3ExEncoder(const LameEncoderSettings& settings) {
  return std::make_unique<LameEncoder>(settings, true);
}

}  // namespace audio
