#pragma once
// Where the samples of an uncompressed file lie, so that the document can read them in place.

#include <cstdint>
#include <string>

#include "platform/audio/Block.h"

namespace audio {

struct PcmLayout {
  int64_t offset = 0;  // file byte of the first frame's first sample
  int stride = 0;      // bytes from one frame to the next
  int channels = 0;
  SampleCoding coding = SampleCoding::S16;
  int64_t frames = 0;
};

// The layout of a file that libsndfile reads as integer or float samples stored frame after
// frame from one offset on (WAV, RF64, W64, AIFF, AU, CAF and the like, in either byte order).
// The layout is asked of libsndfile itself (where it moves to read a frame) and then checked
// against its own reading at points spread over the file. False for anything else: compressed
// or companded samples, samples packed in blocks or stored in pieces, a file holding fewer
// bytes than its frames need, no frames at all.
bool FindPcmLayout(const std::string& path, PcmLayout* out);

// Whether a libsndfile format code names integer or float samples, the only ones
// FindPcmLayout can place (a cheap test before it opens the file again).
bool HasPlainSamples(int sndfileFormat);

}  // namespace audio
