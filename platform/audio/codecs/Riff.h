#pragma once
// Small helpers for RIFF/WAVE files: their chunks, the fact count, cue points and labels.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audio::riff {

struct Chunk {
  std::string id;
  uint64_t offset = 0;  // of the chunk's data (after the 8-byte chunk header)
  uint32_t size = 0;
};

// The top-level chunks of a RIFF/WAVE file; empty when it is not one.
std::vector<Chunk> ListChunks(const std::string& path);

// The bytes of a "data" chunk that says `declared` bytes, starts at `offset` and lies in a
// file of `fileBytes`: when the file holds more than that by a whole multiple of 4 GiB, the
// chunk runs to the end of the file and its 32-bit size wrapped (what writers without RF64
// leave in a WAV past 4 GiB).
uint64_t DataBytes(uint32_t declared, uint64_t offset, uint64_t fileBytes);

struct CuePoint {
  uint32_t id = 0;
  uint32_t sampleOffset = 0;  // the frame in the data
  std::string name;           // its label; empty when it has none
};

// The cue points of a RIFF/WAVE file, at most `most`, with the names the labels of its LIST
// "adtl" chunks give them; nullopt when it is no RIFF/WAVE file. Only whole points count: the
// fewest of what the cue chunk's count says, what its size holds and what the file holds.
std::optional<std::vector<CuePoint>> ReadCuePoints(const std::string& path, uint32_t most);

// Writes `frames` into the "fact" chunk (nothing to do when there is none).
bool PatchFact(const std::string& path, uint32_t frames);

// Copies the "data" chunk's bytes of `wavPath` to a new file `rawPath`.
bool ExtractData(const std::string& wavPath, const std::string& rawPath);

// Appends to a RIFF/WAVE file a "LIST" chunk of type "adtl" holding one "labl" chunk per
// (cue point id, name), and grows the RIFF size by it: libsndfile writes a WAV's cue points
// without their names, and reads the names back from such a chunk. Nothing to do when no
// name is given; labels that would take the file past what a RIFF size can describe are left
// out. False when the file is no RIFF/WAVE file or cannot be written.
bool AppendCueLabels(const std::string& path, const std::vector<std::pair<uint32_t, std::string>>& labels);

}  // namespace audio::riff
