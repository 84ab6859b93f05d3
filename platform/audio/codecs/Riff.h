#pragma once
// Small helpers for RIFF/WAVE files written by libsndfile.

#include <cstdint>
#include <string>
#include <vector>

namespace audio::riff {

struct Chunk {
  std::string id;
  uint64_t offset = 0;  // of the chunk's data (after the 8-byte chunk header)
  uint32_t size = 0;
};

// The top-level chunks of a RIFF/WAVE file; empty when it is not one.
std::vector<Chunk> ListChunks(const std::string& path);

// Writes `frames` into the "fact" chunk (nothing to do when there is none).
bool PatchFact(const std::string& path, uint32_t frames);

// Copies the "data" chunk's bytes of `wavPath` to a new file `rawPath`.
bool ExtractData(const std::string& wavPath, const std::string& rawPath);

}  // namespace audio::riff
