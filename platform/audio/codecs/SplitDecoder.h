#pragma once
// Compressed streams cut into stretches that decode on their own, so that several threads can
// open one long file. Each stretch starts decoding early enough before its first sample (the
// bit reservoir and filter bank of MPEG audio, the lapped blocks of Vorbis) that the stretches
// joined equal one decode from the start as OpenDecoder reads the file (layers I and II
// through libsndfile; layer III and Vorbis through FFmpeg's decoders, with libsndfile's
// format and tags), sample for sample, and the whole keeps the length that decode has
// (encoder delay and padding dropped; libsndfile's count, but every frame of a layer III
// stream without a frame count in a tag frame).
//
// The file is surveyed once (every frame or page). In a layer III stream the survey passes
// over bytes that are not of the stream (inside or between frames, after the last) to the
// next frame whose following frame is there too, as decoders resynchronise, and leaves out a
// last frame cut short; every whole frame keeps its place and length. A file whose structure
// is otherwise not plain (changing formats, such bytes in layers I and II, holes, chained
// streams) gets no split decoder and is decoded from the start as before. A stretch that
// finds the stream unlike the survey answers kFailed, and the caller then decodes the whole
// file from the start.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/Status.h"

namespace audio {

class Decoder;

class SplitDecoder {
 public:
  virtual ~SplitDecoder() = default;
  virtual int Channels() const = 0;
  // Frames the whole stream gives.
  virtual int64_t Frames() const = 0;
  // Decodes frames [from, to) of the stream (to past the end: to the end) and hands them to
  // `sink` in order, one run of floats per channel, in pieces of a whole number of 256
  // frames but the last. Safe to call from several threads at once. Returns kOk, kCancelled
  // when `abort` turned true, the sink's failure, or kFailed when the stream is not what the
  // survey saw.
  using Sink = std::function<Status(const float* const* channels, int64_t frames)>;
  virtual Status Decode(int64_t from, int64_t to, const Sink& sink, const std::atomic<bool>& abort) const = 0;
};

// What the four bytes of an MPEG audio frame header say.
struct MpegHeader {
  int version = 0;  // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
  int layer = 0;    // 1, 2, 3
  int rate = 0;
  int channels = 0;
  int kbps = 0;
  int mode = 0;       // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int bytes = 0;      // the whole frame
  int spf = 0;        // samples per frame
  int sideStart = 0;  // where the side information starts (after the header and its CRC)
  int sideBytes = 0;  // layer III side information
};
// False for anything that is not a plain frame header (free format included).
bool ParseMpegHeader(const uint8_t* h, MpegHeader* out);

// A split decoder for an MPEG audio file (layer I, II or III) as libsndfile reads it, with its
// first `skip` frames dropped and at most `limit` frames (libsndfile's count) before that; a
// layer III stream without a frame count in a tag frame keeps every frame it holds (libsndfile's
// count is then only an estimate). nullptr when the file is not one this applies to.
std::unique_ptr<SplitDecoder> OpenSplitMpeg(const std::string& path, int64_t limit, int64_t skip);

// The decode from the start that the stretches of a layer III file with `channels` join to,
// read front to back (and moved to any frame), as long as OpenSplitMpeg's count (`limit`,
// libsndfile's count, where the file cannot be decoded in stretches): for a file libsndfile
// reads as MPEG layer III, in its place.
std::unique_ptr<Decoder> OpenMpegReader(const std::string& path, int64_t limit, int channels);

// A split decoder for a mono or stereo Ogg Vorbis file, decoded by FFmpeg's Vorbis decoder
// to the length libvorbis gives it (at most `limit` frames).
std::unique_ptr<SplitDecoder> OpenSplitVorbis(const std::string& path, int64_t limit);

}  // namespace audio
