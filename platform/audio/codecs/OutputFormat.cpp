/*
 * Keeps the user's choice of save format and turns it into checks, defaults and text. Each setter
 * stores a codec's own settings, makes that codec the current one in `last`, and mirrors the
 * result into the shared rate, channels and bits, so those three describe the latest setter call.
 * A rate or channel count of 0 stands for the document's value throughout. The setters store what
 * they are given without testing it, so the Check functions have to be asked separately.
 * FormatOfFile goes the other way: it starts from ForDocument and picks the codec and settings
 * closest to a file that was read.
 */
#include "platform/audio/codecs/OutputFormat.h"

#include "platform/audio/Decoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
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

// Rates and channel counts of 0 are the document's; `doc` fills them in when known.
std::string RateText(int rate, int doc = 0) {
  // With both values at 0 or below no number is known, and the text falls back to "document rate".
  if (rate <= 0) rate = doc;
  return rate > 0 ? std::to_string(rate) + " Hz" : "document rate";
}

// Only 1 and 2 have names: any other count, such as a 6-channel document, reads "document
// channels".
std::string ChannelText(int channels, int doc = 0) {
  if (channels <= 0) channels = doc;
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

// The bit rates both layers accept at 16000, 22050 and 24000 Hz, shared by CheckMp2 and CheckMp3.
constexpr std::initializer_list<int> kLsfBitrates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

}  // namespace

void OutputFormat::SetAdpcm(int32_t r, int32_t ch) {
  last = Codec::Adpcm;
  chosen = true;
  adpcm = {r, ch};
  // The sample size is fixed by the codec, so it is set here rather than passed in.
  rate = r, channels = ch, bits = 4;
}

void OutputFormat::SetALaw(int32_t r, int32_t ch) {
  last = Codec::ALaw;
  chosen = true;
  alaw = {r, ch};
  rate = r, channels = ch, bits = 8;
}

// Takes no arguments because float output follows the document: rate and channels stay 0, and only
// the 32 bits are definite.
void OutputFormat::SetDsp() {
  last = Codec::Dsp;
  chosen = true;
  rate = 0, channels = 0, bits = 32;
}

// The codec is mono at 4 bits a sample, so the rate is the only choice. It is also copied into
// `headerless`, since a file without a header cannot tell its rate when it is read again.
void OutputFormat::SetG721(int32_t r) {
  last = Codec::G721;
  chosen = true;
  g721 = {r, 4};
  rate = r, channels = 1, bits = 4;
  headerless.g721Rate = r;
}

// The bits go into `headerless` as well as `g723`: FormatOfFile takes them from there for a
// headerless G.723 file. Writing only one of the two would let them drift apart.
void OutputFormat::SetG723(int32_t r, int32_t b) {
  last = Codec::G723;
  chosen = true;
  g723 = {r, b};
  rate = r, channels = 1, bits = b;
  headerless.g723Rate = r;
  headerless.g723Bits = b;
}

void OutputFormat::SetG726(int32_t r, int32_t b) {
  last = Codec::G726;
  chosen = true;
  g726 = {r, b};
  rate = r, channels = 1, bits = b;
  headerless.g726Rate = r;
  headerless.g726Bits = b;
}

void OutputFormat::SetGsm(int32_t r) {
  last = Codec::Gsm;
  chosen = true;
  gsmRate = r;
  // Zero bits marks a codec without a fixed sample size; the MPEG, Ogg and WMA setters do the
  // same.
  rate = r, channels = 1, bits = 0;
}

void OutputFormat::SetMp2(int32_t r, int32_t bitrate, int32_t mode) {
  last = Codec::Mp2;
  chosen = true;
  mp2 = {r, bitrate, mode};
  // `mode` is a channel mode, not a count: 1 is mono, and the others, joint stereo (3) among them,
  // make two channels.
  rate = r, channels = mode == 1 ? 1 : 2, bits = 0;
}

void OutputFormat::SetMp3(int32_t r, int32_t bitrate, int32_t ch) {
  last = Codec::Mp3;
  chosen = true;
  mp3 = {r, bitrate, ch};
  rate = r, channels = ch, bits = 0;
}

void OutputFormat::SetMp3Ex(const LameEncoderSettings& settings) {
  last = Codec::Mp3Ex;
  chosen = true;
  mp3ex = settings;
  rate = settings.SampleRate, channels = settings.Channels, bits = 0;
}

void OutputFormat::SetOgg(int32_t r, int32_t ch, int32_t nominal, int32_t min, int32_t max, int32_t quality) {
  last = Codec::Ogg;
  chosen = true;
  ogg = {r, ch, nominal, min, max, quality};
  rate = r, channels = ch, bits = 0;
}

void OutputFormat::SetPcm(int32_t r, int32_t ch, int32_t b) {
  last = Codec::Pcm;
  chosen = true;
  pcm = {r, ch, b};
  rate = r, channels = ch, bits = b;
}

void OutputFormat::SetRaw(int32_t encoding, int32_t r, int32_t ch, int32_t b) {
  last = Codec::Raw;
  chosen = true;
  raw = {encoding, r, ch, b};
  rate = r, channels = ch, bits = b;
  // All four raw settings are repeated in `headerless`; FormatOfFile later reads rawBits from it
  // for headerless PCM.
  HeaderlessFormat& h = headerless;
  h.rawEncoding = encoding;
  h.rawRate = r;
  h.rawChannels = ch;
  h.rawBits = b;
}

void OutputFormat::SetVox(int32_t r) {
  last = Codec::Vox;
  chosen = true;
  voxRate = r;
  rate = r, channels = 1, bits = 4;
  headerless.voxRate = r;
}

// An unknown profile number is still stored, but rate and channels then become 0, as if the
// document's were wanted.
void OutputFormat::SetWma(int32_t profile) {
  last = Codec::Wma;
  chosen = true;
  wmaProfile = profile;
  const WmaProfile* p = WmaProfileAt(profile);
  rate = p ? p->sampleRate : 0;
  channels = p ? p->channels : 0;
  bits = 0;
}

bool OutputFormat::CheckMp2(int32_t r, int32_t bitrate, int32_t mode) {
  if (mode < 1 || mode > 3) return false;
  if (IsMpeg1Rate(r)) {
    // Mono and two-channel modes have different lists: at 48000 Hz, 320 passes for mode 2 but not
    // for mode 1, while 32 passes only for mode 1.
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
  // The lowest sample rates stop at 64 kbit/s, so 11025 Hz with 128 is refused.
  if (IsMpeg25Rate(r)) return In(bitrate, {8, 16, 24, 32, 40, 48, 56, 64});
  return false;
}

// The third number changes meaning with the layer: a mode of 1 to 3 for Layer II, a channel count
// of 1 or 2 for Layer III.
bool OutputFormat::CheckMpeg(int32_t r, int32_t bitrate, int32_t modeOrChannels, MpegLayer layer) {
  return layer == MpegLayer::Layer2 ? CheckMp2(r, bitrate, modeOrChannels) : CheckMp3(r, bitrate, modeOrChannels);
}

// Cheap range and order tests come first, with 0 meaning a bit rate is not set. What passes is
// then tried on libvorbisenc itself, because which bit rates work depends on the sample rate and
// channel count. No audio is encoded.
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
    // Without bit rates only the sample rate and channels are in question, so a fixed middling
    // quality serves for the trial.
    rc = vorbis_encode_setup_vbr(&vi, ch, r, 0.4f);
  } else {
    // libvorbisenc counts in bits per second and takes -1 for "not set", so 128 becomes 128000 and
    // 0 becomes -1. Its argument order is maximum, nominal, minimum, unlike this function's.
    auto bps = [](int kbit) { return kbit > 0 ? static_cast<long>(kbit) * 1000 : -1L; };
    rc = vorbis_encode_setup_managed(&vi, ch, r, bps(max), bps(nominal), bps(min));
  }
  // The setup call only selects a mode; this second step completes it and can fail too. The info
  // is cleared on either outcome to release what the setup allocated.
  if (rc == 0) rc = vorbis_encode_setup_init(&vi);
  vorbis_info_clear(&vi);
  return rc == 0;
}

// Maps the stored integer to the encoder's scale in thousandths, offset by one: 399 gives 0.4 and
// 0 gives 0.001. The ends are special cases: -1 and below give the highest quality, 1.0, and 999
// and above the lowest, -0.1.
float OutputFormat::OggQuality(int quality) {
  if (quality <= -1) return 1.0f;
  if (quality >= 999) return -0.1f;
  return std::clamp((quality + 1) / 1000.0f, -0.1f, 1.0f);
}

// The starting point when nothing more is known: each rate and channel setting here is 0, to
// follow the document, while sample sizes and bit rates get usable values. Ogg has no bit rates
// set, which leaves quality mode at 399, or 0.4.
OutputFormat OutputFormat::ForDocument() {
  OutputFormat f;
  f.rate = 0, f.channels = 0;
  f.pcm = {0, 0, 16};
  f.adpcm = {0, 0};
  f.alaw = {0, 0};
  f.gsmRate = 0;
  f.raw = {kRawPcm, 0, 0, 16};
  f.voxRate = 0;
  f.g721 = {0, 4};
  f.g723 = {0, 3};
  f.g726 = {0, 4};
  f.mp2 = {0, 128, 0};
  f.mp3 = {0, 128, 0};
  f.mp3ex.SampleRate = 0;
  f.mp3ex.Channels = 0;
  f.ogg = {0, 0, 0, 0, 0, 399};
  return f;
}

namespace {

// The entry of the save pages' bit-rate list nearest to `kbit` (0 when unknown).
int NearestListedBitrate(int kbit) {
  // The list runs downwards and only a strictly smaller distance replaces the best, so a tie goes
  // to the higher rate: 144 is 16 away from both 160 and 128 and gives 160.
  static constexpr int kList[] = {350, 320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8};
  if (kbit <= 0) return 0;
  int best = kList[0];
  for (int b : kList)
    if (std::abs(b - kbit) < std::abs(best - kbit)) best = b;
  return best;
}

// The WMA profile nearest to a file: its rate and channels first, then its bit rate.
int NearestWmaProfile(int rate, int channels, int kbit) {
  int best = 1;
  long bestCost = -1;
  for (int p = 1; p <= OutputFormat::WmaProfileCount(); ++p) {
    const WmaProfile* w = OutputFormat::WmaProfileAt(p);
    // One hertz of difference costs 1000, a wrong channel count as much as 500 Hz, and one kbit/s
    // just 1. A mono 44100 Hz file at 64 kbit/s therefore gets the stereo 44100 Hz, 64 kbit/s
    // profile (500000) rather than the mono 22050 Hz one (over 22 million).
    const long cost = std::labs(static_cast<long>(w->sampleRate) - rate) * 1000 + (w->channels != channels ? 500000L : 0) +
                      (kbit > 0 ? std::labs(static_cast<long>(w->bitrate) - kbit) : 0);
    // On equal cost the earlier profile stays, which makes the table's order matter: 44100 Hz
    // stereo at 112 kbit/s is 16 from both 128 and 96 and gets 128, profile 1.
    if (bestCost < 0 || cost < bestCost) best = p, bestCost = cost;
  }
  return best;
}

}  // namespace

// Rates and channels stay 0 from ForDocument, so a later save follows the document even if it was
// converted after loading. A codec with both a WAV and a headerless form goes to Raw when the file
// had no header.
OutputFormat FormatOfFile(const FileFormat& file, const HeaderlessFormat& headerless) {
  OutputFormat f = OutputFormat::ForDocument();
  f.headerless = headerless;
  const bool pcmBits = file.bits == 8 || file.bits == 16 || file.bits == 24 || file.bits == 32;
  auto raw = [&](int encoding, int bits) {
    f.last = Codec::Raw;
    f.raw = {encoding, 0, 0, bits};
  };
  switch (file.coding) {
    case Coding::Pcm:
      if (file.headerless) {
        raw(kRawPcm, headerless.rawBits);
      } else {
        f.last = Codec::Pcm;
        // Any other sample size, such as 12 or 20 bits, falls back to 16.
        f.pcm.bits = pcmBits ? file.bits : 16;
      }
      break;
    case Coding::Float: f.last = Codec::Dsp; break;
    case Coding::ALaw:
      if (file.headerless) raw(kRawALaw, 16);
      else f.last = Codec::ALaw;
      break;
    // Mu-law and MS ADPCM go to Raw whether or not the file had a header.
    case Coding::ULaw: raw(kRawULaw, 16); break;
    case Coding::ImaAdpcm:
      if (file.headerless) raw(kRawImaAdpcm, 16);
      else f.last = Codec::Adpcm;
      break;
    case Coding::MsAdpcm: raw(kRawMsAdpcm, 16); break;
    case Coding::Gsm:
      if (file.headerless) raw(kRawGsm, 16);
      else f.last = Codec::Gsm;
      break;
    case Coding::Vox: f.last = Codec::Vox; break;
    // G.72x inside a WAV file has no writer: such a document is saved as PCM.
    case Coding::G721:
      if (file.headerless) f.last = Codec::G721;
      break;
    case Coding::G723:
      if (file.headerless) f.last = Codec::G723, f.g723.bits = headerless.g723Bits;
      break;
    case Coding::G726:
      if (file.headerless) f.last = Codec::G726, f.g726.bits = headerless.g726Bits;
      break;
    case Coding::Mp2: {
      f.last = Codec::Mp2;
      const int bitrate = NearestListedBitrate(file.bitrate);
      if (bitrate > 0) f.mp2.bitrate = bitrate;
      // The modes SetMp2 and CheckMp2 use: 1 mono, 2 stereo, 3 joint stereo.
      f.mp2.mode = file.channels == 1 ? 1 : file.jointStereo ? 3 : 2;
      break;
    }
    case Coding::Mp3: {
      f.last = Codec::Mp3;
      const int bitrate = NearestListedBitrate(file.bitrate);
      if (bitrate > 0) f.mp3.bitrate = bitrate;
      break;
    }
    case Coding::Vorbis: {
      f.last = Codec::Ogg;
      // The file's nominal rate where the encoder can keep it; else quality mode.
      const int nominal = NearestListedBitrate(file.bitrate);
      // The trial needs the file's real rate and channels, as the 0s in `f.ogg` would fail
      // CheckOgg at once.
      if (nominal > 0 && OutputFormat::CheckOgg(file.sampleRate, file.channels, nominal, 0, 0)) f.ogg.nominal = nominal;
      break;
    }
    case Coding::Wma:
      f.last = Codec::Wma;
      f.wmaProfile = NearestWmaProfile(file.sampleRate, file.channels, file.bitrate);
      break;
    case Coding::Other:
      if (pcmBits) f.pcm.bits = file.bits;
      break;
  }
  // Remembers the codec for the WAV type separately from `last`; for a file of another type, such
  // as Ogg, wavCodec keeps its default.
  if (WritesWithTypeWav(f.last) && f.last != Codec::Mp3Ex) f.wavCodec = f.last;
  return f;
}

bool WritesWithTypeWav(Codec codec) {
  switch (codec) {
    case Codec::Pcm: case Codec::Adpcm: case Codec::ALaw: case Codec::ULaw: case Codec::Dsp: case Codec::Gsm:
    case Codec::Raw: case Codec::Mp3Ex:
      return true;
    default:
      return false;
  }
}

int OutputFormat::WmaProfileCount() { return static_cast<int>(kWmaProfiles.size()); }

// Profile numbers start at 1, so 1 is the table's first entry; 0, negative and too large numbers
// give null, which callers must test. The pointer refers to the constant table and stays valid.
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

// Passing the document's rate and channels replaces the 0 settings by real numbers; with 0 for
// them the text says "document rate" instead.
std::string OutputFormat::Description(int docRate, int docChannels) const {
  auto rateText = [docRate](int r) { return RateText(r, docRate); };
  auto channelText = [docChannels](int c) { return ChannelText(c, docChannels); };
  switch (last) {
    case Codec::Pcm:
      return "PCM, " + rateText(pcm.rate) + ", " + std::to_string(pcm.bits) + " bit, " + channelText(pcm.channels);
    case Codec::Adpcm:
      return "IMA ADPCM, " + rateText(adpcm.rate) + ", 4 bit, " + channelText(adpcm.channels);
    case Codec::ALaw:
      return "A-law, " + rateText(alaw.rate) + ", 8 bit, " + channelText(alaw.channels);
    case Codec::ULaw:
    case Codec::Raw: {
      static const char* const kNames[] = {"PCM", "A-law", "mu-law", "GSM 6.10", "IMA ADPCM", "MS ADPCM"};
      // Encodings count from 1, so the names must stay in the order of the raw encoding numbers.
      const char* name = raw.encoding >= 1 && raw.encoding <= 6 ? kNames[raw.encoding - 1] : "unknown encoding";
      std::string text = std::string(name) + ", " + rateText(raw.rate);
      if (raw.encoding == kRawPcm) text += ", " + std::to_string(raw.bits) + " bit";
      // GSM is mono whatever channel count is stored.
      return text + ", " + channelText(raw.encoding == kRawGsm ? 1 : raw.channels);
    }
    case Codec::Dsp:
      if (docRate > 0) return "IEEE Float, " + rateText(0) + ", 32 bit, " + channelText(0);
      return "32-bit float, document rate and channels";
    case Codec::Gsm:
      return "GSM 6.10, " + rateText(gsmRate) + ", Mono";
    case Codec::G721:
      return "G.721 ADPCM 32 kbit/s, " + rateText(g721.rate) + ", Mono";
    case Codec::G723:
      // Bits times 8 is the bit rate at 8000 samples a second: 3 bits make 24 kbit/s, 5 make 40.
      return "G.723 ADPCM " + std::to_string(g723.bits * 8) + " kbit/s, " + rateText(g723.rate) + ", Mono";
    case Codec::G726:
      return "G.726 ADPCM " + std::to_string(g726.bits * 8) + " kbit/s, " + rateText(g726.rate) + ", Mono";
    case Codec::Mp2:
      return "MPEG Layer II, " + rateText(mp2.rate) + ", " + std::to_string(mp2.bitrate) + " kbit/s, " +
             (mp2.mode == 3 ? "Joint Stereo" : channelText(mp2.mode));
    case Codec::Mp3:
      return "MPEG Layer III, " + rateText(mp3.rate) + ", " + std::to_string(mp3.bitrate) + " kbit/s, " +
             channelText(mp3.mode);
    case Codec::Mp3Ex: {
      // A negative method is constant bit rate and 4 is average bit rate; each other value is
      // described by its VBR quality.
      std::string mode = mp3ex.VbrMethod < 0    ? std::to_string(mp3ex.Bitrate) + " kbit/s"
                         : mp3ex.VbrMethod == 4 ? "ABR " + std::to_string(mp3ex.AbrBitrate) + " kbit/s"
                                                : "VBR quality " + std::to_string(mp3ex.VbrQuality);
      return "MPEG Layer III, " + rateText(mp3ex.SampleRate) + ", " + mode + ", " + channelText(mp3ex.Channels);
    }
    case Codec::Ogg: {
      // Follows the encoder's choice of mode: a nominal rate is named first, then a bare minimum
      // or maximum, and quality only when all three are unset. Cutting to four characters turns
      // "0.400000" into "0.40".
      std::string mode = ogg.nominal > 0 ? std::to_string(ogg.nominal) + " kbit/s nominal"
                         : (ogg.min > 0 || ogg.max > 0) ? "managed bit rate"
                                                        : "quality " + std::to_string(OggQuality(ogg.quality)).substr(0, 4);
      return "Ogg Vorbis, " + rateText(ogg.rate) + ", " + mode + ", " + channelText(ogg.channels);
    }
    case Codec::Vox:
      return "Dialogic VOX ADPCM, " + rateText(voxRate) + ", Mono";
    case Codec::Wma:
      return WmaProfileDescription(wmaProfile);
  }
  return {};
}

}  // namespace audio
