#pragma once
// The parameters a file without a header (.raw, .pcm, .vox, .g721, .g723, .g726) is read with.
// The editor's output-format setters for these formats keep them; every open is handed the
// set in force, so nothing about them is shared between editors.

namespace audio {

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

}  // namespace audio
