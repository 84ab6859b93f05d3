#pragma once
// Decoding a file into document tracks: libsndfile first, FFmpeg for what libsndfile cannot
// open, and the header-less reader for the header-less endings.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Block.h"
#include "platform/audio/Metadata.h"
#include "platform/audio/Status.h"
#include "platform/audio/codecs/HeaderlessFormat.h"

namespace audio {

// How a file's samples are coded, so that the document can be written back the same way.
enum class Coding { Other, Pcm, Float, ALaw, ULaw, ImaAdpcm, MsAdpcm, Gsm, Vox, G721, G723, G726, Mp2, Mp3, Vorbis, Wma };

// What a file holds, for the file information.
struct FileFormat {
  int sampleRate = 44100;
  int channels = 2;
  int bits = 16;               // bits per sample of the file's coding; 0 when it has none
  std::string sampleType;      // "PCM", "IEEE Float", "IMA ADPCM", "MPEG Layer 3", ...
  std::string description;     // "PCM 44100 Hz, 16 bit, Stereo"
  Tags tags;                   // what the file says of itself (genre is left at -1)
  Coding coding = Coding::Other;
  bool headerless = false;     // read with the header-less parameters
  int bitrate = 0;             // kbit/s of a lossy coding (nominal, or the mean); 0 unknown
  bool jointStereo = false;    // MPEG audio in joint stereo
};

std::string DescribeFormat(const std::string& sampleType, int rate, int bits, int channels);

// A stream of interleaved float frames.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual const FileFormat& Format() const = 0;
  // Expected frames (exact where the format says so, an estimate otherwise, 0 unknown).
  virtual int64_t FramesHint() const = 0;
  // Reads up to `frames` frames of Format().channels; the count read, 0 at the end, < 0 error.
  virtual int64_t Read(float* interleaved, int64_t frames) = 0;
  // Moves so that the next Read starts at `frame`: answers the frame it starts with (`frame`
  // itself where the format allows, else the nearest point before it that can be decoded
  // from), or -1 when this decoder cannot move (then read on from where it was).
  virtual int64_t Seek(int64_t /*frame*/) { return -1; }
};

// Opens a decoder for `path`. Result kOk, kFileNotFound, kAccessDenied, kUnsupportedFormat,
// or another failure. `stop` (may be null) aborts slow probing. Header-less files are read
// with `headerless`.
Status OpenDecoder(const std::string& path, const std::atomic<bool>* stop, std::unique_ptr<Decoder>* out,
                   const HeaderlessFormat& headerless = {});

// Decodes a whole file into tracks of at most two channels (more channels are mixed down to
// two) in `file`. `progress(fraction)` is called from the calling thread only; returning false
// (or `stop` turning true) cancels with kCancelled. Uses several threads for plain PCM files,
// and for MPEG audio and Ogg Vorbis files (decoded in stretches that join to the very samples
// of a decode from the start; see codecs/SplitDecoder.h).
struct DecodedAudio {
  FileFormat format;  // of the file
  int sampleRate = 44100;
  std::vector<Track> tracks;
};
Status DecodeFile(const std::string& path, const std::shared_ptr<WorkFile>& file, const std::atomic<bool>* stop,
                  const std::function<bool(double)>& progress, DecodedAudio* out,
                  const HeaderlessFormat& headerless = {});

}  // namespace audio
