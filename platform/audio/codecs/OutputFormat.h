#pragma once
// The encoding of a save, set by the output-format setters, and the parameters of header-less
// files the editor reads with.
//
// Every setter fixes the encoding of the next save and is remembered per format: a save of
// type 2 after a refused check still finds the MP3 parameters of the last SetMp3. Rates of 0
// (no rate chosen) and channel counts of 0 stand for the document's own.
//
// The editor also keeps one of these as the document's own format: what opening the file
// found (FormatOfFile), or plain 16-bit PCM of a new document. The saves that choose no
// format (a plain Save, Save as by ending) write that, in the family of the target's ending.
//
// What the files hold:
// - Type 0 (WAV family) follows the last setter: PCM (2-5 bits are kept to that many bits in
//   8-bit samples), IMA ADPCM (with the true length in "fact"), A-law, mu-law and the other
//   SetRaw encodings in WAV, GSM 6.10 (mono), DSP = 32-bit float WAV at the document's rate
//   and channels (the editor's working data without loss), MP3 Ex = a plain MP3 file. After a
//   setter of another family, type 0 writes 16-bit PCM at the document's rate and channels.
// - G.721, G.723 and G.726 files hold mono ADPCM codes (RIGHT packing) at the rate set here;
//   the header-less reader takes them at its own G.72x rate, so the rates must agree for the
//   file to play at the right speed (8000 Hz is the standard one).
// - VOX is mono at its rate; GSM is mono; RAW IMA/MS ADPCM is the data of the WAV encoding.
// - Ogg quality (-1 best .. 999 worst) is Vorbis quality (n + 1) / 1000, -1 -> 1.0,
//   999 -> -0.1; it applies when no bit rate is given, else the managed bit rates do (the
//   page shows the quality list disabled then).
// - WMA profiles: Windows Media Audio V2 (FFmpeg wmav2) at the rates and bit rates of the
//   table in OutputFormat.cpp, all inside 6000-48000 Hz and at least 24 kbit/s.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/audio/codecs/HeaderlessFormat.h"
#include "platform/audio/codecs/LameEncoderSettings.h"

namespace audio {

struct FileFormat;

// SaveFile's file-type codes.
enum FileType : int {
  kTypeChoose = -1,  // the editor chooses from the file name
  kTypeWav = 0,      // the WAV family: codec from the last setter
  kTypeMp3 = 2,
  kTypeVox = 3,
  kTypeRaw = 4,
  kTypeG726 = 5,
  kTypeOgg = 6,
  kTypeG721 = 7,
  kTypeG723 = 8,
  kTypeWma = 11,
  kTypeMp2 = 12,
};

// Which setter was called last.
enum class Codec { Pcm, Adpcm, ALaw, ULaw, Dsp, Gsm, G721, G723, G726, Mp2, Mp3, Mp3Ex, Ogg, Raw, Vox, Wma };

// Encodings of SetRaw.
enum RawEncoding : int { kRawPcm = 1, kRawALaw = 2, kRawULaw = 3, kRawGsm = 4, kRawImaAdpcm = 5, kRawMsAdpcm = 6 };

enum class MpegLayer { Layer2, Layer3 };

// One entry of the WMA profile table.
struct WmaProfile {
  int sampleRate;
  int channels;
  int bitrate;  // kbit/s
};

class OutputFormat {
 public:
  // Of the last setter, for callers that only need the gist.
  Codec last = Codec::Pcm;
  int rate = 44100;    // 0: the document's rate
  int channels = 2;    // 0: the document's channels
  int bits = 16;

  // What each setter holds.
  struct Pcm { int rate = 44100, channels = 2, bits = 16; };
  struct RateChannels { int rate = 44100, channels = 2; };
  struct Raw { int encoding = kRawPcm, rate = 44100, channels = 2, bits = 16; };
  struct G72x { int rate = 8000, bits = 4; };
  struct Mpeg { int rate = 44100, bitrate = 128, mode = 2; };  // MP2: mode 1/2/3; MP3: channels 1/2
  struct Ogg { int rate = 44100, channels = 2, nominal = 128, min = 0, max = 0, quality = 399; };

  Pcm pcm;
  RateChannels adpcm{44100, 2};
  RateChannels alaw{8000, 1};
  int gsmRate = 8000;
  Raw raw;
  int voxRate = 6000;
  G72x g721{8000, 4};
  G72x g723{8000, 3};
  G72x g726{8000, 4};
  Mpeg mp2{44100, 128, 2};
  Mpeg mp3{44100, 128, 2};
  LameEncoderSettings mp3ex;
  Ogg ogg;
  int wmaProfile = 1;  // 1-based; 0 none
  // Read parameters of header-less files; SetRaw, SetVox, SetG721, SetG723 and SetG726 write
  // them too.
  HeaderlessFormat headerless;
  // A setter ran since this format was taken from the document.
  bool chosen = false;
  // Of the document's own format: the coding a WAV file of it holds (the last one of the WAV
  // family it had), kept while it is saved in other formats meanwhile.
  Codec wavCodec = Codec::Pcm;

  // The document's own format before anything is known of a file: 16-bit PCM, and every
  // format at the document's rate and channels (Ogg in quality mode, which every rate takes).
  static OutputFormat ForDocument();

  void SetAdpcm(int32_t rate, int32_t channels);
  void SetALaw(int32_t rate, int32_t channels);
  void SetDsp();
  void SetG721(int32_t rate);
  void SetG723(int32_t rate, int32_t bits);
  void SetG726(int32_t rate, int32_t bits);
  void SetGsm(int32_t rate);
  void SetMp2(int32_t rate, int32_t bitrate, int32_t mode);
  void SetMp3(int32_t rate, int32_t bitrate, int32_t channels);
  void SetMp3Ex(const LameEncoderSettings& settings);
  void SetOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max, int32_t quality);
  void SetPcm(int32_t rate, int32_t channels, int32_t bits);
  void SetRaw(int32_t encoding, int32_t rate, int32_t channels, int32_t bits);
  void SetVox(int32_t rate);
  void SetWma(int32_t profile);

  // Whether the encoders take these parameters unchanged. The MP2 and MP3 pages ask with the
  // same three numbers (mode 1 mono / 2 stereo / 3 joint for MP2, channels for MP3), so the
  // caller names the layer.
  static bool CheckMpeg(int32_t rate, int32_t bitrate, int32_t modeOrChannels, MpegLayer layer);
  static bool CheckMp2(int32_t rate, int32_t bitrate, int32_t mode);
  static bool CheckMp3(int32_t rate, int32_t bitrate, int32_t channels);
  static bool CheckOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max);

  // The save may go ahead (there is no format chooser of the engine's own).
  bool ChooseFormat() const { return true; }

  // Text describing the output format in force; after SetWma(n) it describes WMA profile n,
  // and it is empty for a profile number outside the table. Rates and channels of 0 are
  // described as the document's given here, when known.
  std::string Description(int docRate = 0, int docChannels = 0) const;
  std::string FormatDescription() const { return Description(); }

  // The WMA profile table (index 0 = profile 1).
  static int WmaProfileCount();
  static const WmaProfile* WmaProfileAt(int profile);  // 1-based; nullptr outside the table
  static std::string WmaProfileDescription(int profile);  // empty outside the table

  // Vorbis quality of the Ogg page's quality number (-1 best .. 999 worst).
  static float OggQuality(int quality);
};

// What one save writes: its file type, and the settings a save page chose for it. Without
// chosen settings a save writes the document's own format.
struct SaveFormat {
  int fileType = kTypeChoose;
  std::optional<OutputFormat> chosen = std::nullopt;
};

// The document's own format after opening a file of `file`'s coding: the same coding at the
// document's rate and channels, with the file's bit depth, and for lossy files the nearest bit
// rate (or WMA profile) the save pages offer. `headerless` is what a header-less file was read
// with; it is kept in the result.
OutputFormat FormatOfFile(const FileFormat& file, const HeaderlessFormat& headerless);

// Whether a save of type 0 writes this codec (the WAV family, and "MP3 Ex").
bool WritesWithTypeWav(Codec codec);

}  // namespace audio
