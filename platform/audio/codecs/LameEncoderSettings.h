#pragma once
// The MP3 encoder options of the "MP3 Ex" save page. The page fills one object per save and
// hands it to OutputFormat::SetMp3Ex, which copies the values.

#include <cstdint>

namespace audio {

class LameEncoderSettings {
 public:
  int32_t Bitrate = 192;           // kbit/s; CBR rate, and the VBR maximum
  int32_t SampleRate = 44100;      // Hz of the MP3 stream; 0: the document's rate
  int32_t VbrBitrate = 128;        // kbit/s; VBR minimum
  int32_t VbrMethod = 0;           // -1 none (CBR), 0 default, 1 old, 2 new, 3 MTRH, 4 ABR
  int32_t AbrBitrate = 128;        // kbit/s; mean rate of ABR
  int32_t AthType = 1;             // 1..4
  bool BitReservoir = true;
  bool BlockTypeControl = false;   // allow different block types per channel
  int32_t Channels = 2;            // 1 or 2
  int32_t Emphasis = 1;            // 1 none, 2 50/15 us, 3 CCITT J.17
  int32_t EncoderQuality = 4;      // 0 best .. 9 fastest
  bool ErrorProtection = true;     // CRC
  int32_t HighPassFrequency = 44;  // kHz (values of 1000 and more are taken as Hz)
  int32_t HighPassWidth = 96;      // kHz (likewise)
  int32_t LowPassFrequency = 96000;  // Hz (values below 1000 are taken as kHz)
  int32_t LowPassWidth = 96000;      // Hz (likewise)
  bool ShortBlocks = true;
  bool IsoCompliance = false;
  bool EnforceMinBitrate = false;
  int32_t StereoMode = 1;          // 1 simple stereo, 2 joint, 3 forced joint, 4 dual channel, 0 none
  int32_t VbrQuality = 4;          // 0 best .. 9 worst
  bool VbrHeader = true;           // Xing/Info frame with the exact length
};

}  // namespace audio
