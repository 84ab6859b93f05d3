#pragma once
// The encoding of the next save, set by the output-format setters, and the parameters of
// header-less files (shared by every reader in the process).

#include <cstdint>
#include <string>

namespace audio {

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

class OutputFormat {
 public:
  Codec last = Codec::Pcm;
  int rate = 44100;    // 0: the document's rate
  int channels = 2;    // 0: the document's channels
  int bits = 16;

  void SetPcm(int32_t rate, int32_t channels, int32_t bits);

  // Text describing the output format in force.
  std::string Description() const;
};

// Parameters for files without a header (.raw, .pcm, .vox, .g721, .g723, .g726).
struct HeaderlessFormat {
  int rawEncoding = 1;  // 1 PCM, 2 A-law, 3 mu-law, 4 GSM 6.10, 5 IMA ADPCM, 6 MS ADPCM
  int rawRate = 44100;
  int rawChannels = 2;
  int rawBits = 16;
  int voxRate = 6000;
  int g721Rate = 8000;
  int g723Rate = 8000;
  int g723Bits = 3;
  int g726Rate = 8000;
  int g726Bits = 4;
};

HeaderlessFormat& HeaderlessDefaults();

}  // namespace audio
