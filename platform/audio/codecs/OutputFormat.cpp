#include "platform/audio/codecs/OutputFormat.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace audio {
namespace {

// The WMA profiles the editor offers: inside what the WMA encoder takes (6000-48000 Hz,
// at least 24 kbit/s), best known first.
constexpr std::array<WmaProfile, 15> kWmaProfiles{{
    {44100, 2, 128},
    {44100, 2, 160},
    {44100, 2, 192},
    {44100, 2, 96},
    {44100, 2, 64},
    {44100, 2, 48},
    {48000, 2, 128},
    {48000, 2, 192},
    {32000, 2, 64},
    {32000, 2, 48},
    {22050, 2, 32},
    {22050, 1, 32},
    {16000, 1, 24},
    {11025, 1, 24},
    {8000, 1, 24},
}};

std::string RateText(int rate) { return rate > 0 ? std::to_string(rate) + " Hz" : "document rate"; }

std::string ChannelText(int channels) {
  if (channels == 1) return "Mono";
  if (channels == 2) return "Stereo";
  return "document channels";
}

bool In(int value, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsMpeg1Rate(int r) { return r == 32000 || r == 44100 || r == 48000; }
bool IsMpeg2Rate(int r) { return r == 16000 || r == 22050 || r == 24000; }
bool IsMpeg25Rate(int r) { return r == 8000 || r == 11025 || r == 12000; }

constexpr std::initializer_list<int> kLsfBitrates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

}  // namespace

void OutputFormat::SetAdpcm(int32_t r, int32_t ch) {
  last = Codec::Adpcm;
  adpcm = {r, ch};
  rate = r, channels = ch, bits = 4;
}

void OutputFormat::SetALaw(int32_t r, int32_t ch) {
  last = Codec::ALaw;
  alaw = {r, ch};
  rate = r, channels = ch, bits = 8;
}

void OutputFormat::SetDsp() {
  last = Codec::Dsp;
  rate = 0, channels = 0, bits = 32;
}

void OutputFormat::SetG721(int32_t r) {
  last = Codec::G721;
  g721 = {r, 4};
  rate = r, channels = 1, bits = 4;
  HeaderlessDefaults().g721Rate = r;
}

void OutputFormat::SetG723(int32_t r, int32_t b) {
  last = Codec::G723;
  g723 = {r, b};
  rate = r, channels = 1, bits = b;
  HeaderlessDefaults().g723Rate = r;
  HeaderlessDefaults().g723Bits = b;
}

void OutputFormat::SetG726(int32_t r, int32_t b) {
  last = Codec::G726;
  g726 = {r, b};
  rate = r, channels = 1, bits = b;
  HeaderlessDefaults().g726Rate = r;
  HeaderlessDefaults().g726Bits = b;
}

void OutputFormat::SetGsm(int32_t r) {
  last = Codec::Gsm;
  gsmRate = r;
  rate = r, channels = 1, bits = 0;
}

void OutputFormat::SetMp2(int32_t r, int32_t bitrate, int32_t mode) {
  last = Codec::Mp2;
  mp2 = {r, bitrate, mode};
  rate = r, channels = mode == 1 ? 1 : 2, bits = 0;
}

void OutputFormat::SetMp3(int32_t r, int32_t bitrate, int32_t ch) {
  last = Codec::Mp3;
  mp3 = {r, bitrate, ch};
  rate = r, channels = ch, bits = 0;
}

void OutputFormat::SetMp3Ex(const LameEncoderSettings& settings) {
  last = Codec::Mp3Ex;
  mp3ex = settings;
  rate = settings.SampleRate, channels = settings.Channels, bits = 0;
}

void OutputFormat::SetOgg(int32_t r, int32_t ch, int32_t nominal, int32_t min, int32_t max, int32_t quality) {
  last = Codec::Ogg;
  ogg = {r, ch, nominal, min, max, quality};
  rate = r, channels = ch, bits = 0;
}

void OutputFormat::SetPcm(int32_t r, int32_t ch, int32_t b) {
  last = Codec::Pcm;
  pcm = {r, ch, b};
  rate = r, channels = ch, bits = b;
}

void OutputFormat::SetRaw(int32_t encoding, int32_t r, int32_t ch, int32_t b) {
  last = Codec::Raw;
  raw = {encoding, r, ch, b};
  rate = r, channels = ch, bits = b;
  HeaderlessFormat& h = HeaderlessDefaults();
  h.rawEncoding = encoding;
  h.rawRate = r;
  h.rawChannels = ch;
  h.rawBits = b;
}

void OutputFormat::SetVox(int32_t r) {
  last = Codec::Vox;
  voxRate = r;
  rate = r, channels = 1, bits = 4;
  HeaderlessDefaults().voxRate = r;
}

void OutputFormat::SetWma(int32_t profile) {
  last = Codec::Wma;
  wmaProfile = profile;
  const WmaProfile* p = WmaProfileAt(profile);
  rate = p ? p->sampleRate : 0;
  channels = p ? p->channels : 0;
  bits = 0;
}

bool OutputFormat::CheckMp2(int32_t r, int32_t bitrate, int32_t mode) {
  if (mode < 1 || mode > 3) return false;
  if (IsMpeg1Rate(r)) {
    if (mode == 1) return In(bitrate, {32, 48, 56, 64, 80, 96, 112, 128, 160, 192});
    return In(bitrate, {64, 96, 112, 128, 160, 192, 224, 256, 320});
  }
  if (IsMpeg2Rate(r)) return In(bitrate, kLsfBitrates);
  return false;
}

bool OutputFormat::CheckMp3(int32_t r, int32_t bitrate, int32_t ch) {
  if (ch != 1 && ch != 2) return false;
  if (IsMpeg1Rate(r)) return In(bitrate, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
  if (IsMpeg2Rate(r)) return In(bitrate, kLsfBitrates);
  if (IsMpeg25Rate(r)) return In(bitrate, {8, 16, 24, 32, 40, 48, 56, 64});
  return false;
}

bool OutputFormat::CheckMpeg(int32_t r, int32_t bitrate, int32_t modeOrChannels, MpegLayer layer) {
  return layer == MpegLayer::Layer2 ? CheckMp2(r, bitrate, modeOrChannels) : CheckMp3(r, bitrate, modeOrChannels);
}

bool OutputFormat::CheckOgg(int32_t r, int32_t ch, int32_t nominal, int32_t min, int32_t max) {
  if (ch != 1 && ch != 2) return false;
  if (r < 1 || r > 200000) return false;
  if (nominal < 0 || min < 0 || max < 0) return false;
  if (min > 0 && max > 0 && min > max) return false;
  if (nominal > 0 && ((min > 0 && nominal < min) || (max > 0 && nominal > max))) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  int rc;
  if (nominal == 0 && min == 0 && max == 0) {
    rc = vorbis_encode_setup_vbr(&vi, ch, r, 0.4f);
  } else {
    auto bps = [](int kbit) { return kbit > 0 ? static_cast<long>(kbit) * 1000 : -1L; };
    rc = vorbis_encode_setup_managed(&vi, ch, r, bps(max), bps(nominal), bps(min));
  }
  if (rc == 0) rc = vorbis_encode_setup_init(&vi);
  vorbis_info_clear(&vi);
  return rc == 0;
}

float OutputFormat::OggQuality(int quality) {
  if (quality <= -1) return 1.0f;
  if (quality >= 999) return -0.1f;
  return std::clamp((quality + 1) / 1000.0f, -0.1f, 1.0f);
}

int OutputFormat::WmaProfileCount() { return static_cast<int>(kWmaProfiles.size()); }

const WmaProfile* OutputFormat::WmaProfileAt(int profile) {
  if (profile < 1 || profile > WmaProfileCount()) return nullptr;
  return &kWmaProfiles[static_cast<size_t>(profile - 1)];
}

std::string OutputFormat::WmaProfileDescription(int profile) {
  const WmaProfile* p = WmaProfileAt(profile);
  if (!p) return {};
  return "Windows Media Audio V2, " + std::to_string(p->bitrate) + " kbit/s, " + std::to_string(p->sampleRate) +
         " Hz, " + ChannelText(p->channels);
}

std::string OutputFormat::Description() const {
  switch (last) {
    case Codec::Pcm:
      return "PCM, " + RateText(pcm.rate) + ", " + std::to_string(pcm.bits) + " bit, " + ChannelText(pcm.channels);
    case Codec::Adpcm:
      return "IMA ADPCM, " + RateText(adpcm.rate) + ", 4 bit, " + ChannelText(adpcm.channels);
    case Codec::ALaw:
      return "A-law, " + RateText(alaw.rate) + ", 8 bit, " + ChannelText(alaw.channels);
    case Codec::ULaw:
    case Codec::Raw: {
      static const char* const kNames[] = {"PCM", "A-law", "mu-law", "GSM 6.10", "IMA ADPCM", "MS ADPCM"};
      const char* name = raw.encoding >= 1 && raw.encoding <= 6 ? kNames[raw.encoding - 1] : "unknown encoding";
      std::string text = std::string(name) + ", " + RateText(raw.rate);
      if (raw.encoding == kRawPcm) text += ", " + std::to_string(raw.bits) + " bit";
      return text + ", " + ChannelText(raw.encoding == kRawGsm ? 1 : raw.channels);
    }
    case Codec::Dsp:
      return "32-bit float, document rate and channels";
    case Codec::Gsm:
      return "GSM 6.10, " + RateText(gsmRate) + ", Mono";
    case Codec::G721:
      return "G.721 ADPCM 32 kbit/s, " + RateText(g721.rate) + ", Mono";
    case Codec::G723:
      return "G.723 ADPCM " + std::to_string(g723.bits * 8) + " kbit/s, " + RateText(g723.rate) + ", Mono";
    case Codec::G726:
      return "G.726 ADPCM " + std::to_string(g726.bits * 8) + " kbit/s, " + RateText(g726.rate) + ", Mono";
    case Codec::Mp2:
      return "MPEG Layer II, " + RateText(mp2.rate) + ", " + std::to_string(mp2.bitrate) + " kbit/s, " +
             (mp2.mode == 1 ? "Mono" : mp2.mode == 3 ? "Joint Stereo" : "Stereo");
    case Codec::Mp3:
      return "MPEG Layer III, " + RateText(mp3.rate) + ", " + std::to_string(mp3.bitrate) + " kbit/s, " +
             ChannelText(mp3.mode);
    case Codec::Mp3Ex: {
      std::string mode = mp3ex.VbrMethod < 0    ? std::to_string(mp3ex.Bitrate) + " kbit/s"
                         : mp3ex.VbrMethod == 4 ? "ABR " + std::to_string(mp3ex.AbrBitrate) + " kbit/s"
                                                : "VBR quality " + std::to_string(mp3ex.VbrQuality);
      return "MPEG Layer III, " + RateText(mp3ex.SampleRate) + ", " + mode + ", " + ChannelText(mp3ex.Channels);
    }
    case Codec::Ogg: {
      std::string mode = ogg.nominal > 0 ? std::to_string(ogg.nominal) + " kbit/s nominal"
                         : (ogg.min > 0 || ogg.max > 0) ? "managed bit rate"
                                                        : "quality " + std::to_string(OggQuality(ogg.quality)).substr(0, 4);
      return "Ogg Vorbis, " + RateText(ogg.rate) + ", " + mode + ", " + ChannelText(ogg.channels);
    }
    case Codec::Vox:
      return "Dialogic VOX ADPCM, " + RateText(voxRate) + ", Mono";
    case Codec::Wma:
      return WmaProfileDescription(wmaProfile);
  }
  return {};
}

HeaderlessFormat& HeaderlessDefaults() {
  static HeaderlessFormat format;
  return format;
}

}  // namespace audio
