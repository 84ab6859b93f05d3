#pragma once
// A Windows Media file's tags and format facts, for the Windows Media tag window: Open reads
// the file, Save writes the twelve tags back into it in place (the audio is not touched).

#include <cstdint>
#include <string>

#include "platform/audio/Status.h"

namespace audio {

class WMAFile2 {
 public:
  // Reads tags and facts; on failure every field is left empty or 0.
  Status Open(const std::string& path);
  // Writes the twelve tags into the file at `path`; empty texts remove the tag.
  Status Save(const std::string& path);

  // The twelve tags, free text (Year and Track are kept as text).
  std::string Title, Artist, Album, Genre, Copyright, Year, Track, Comment, Composer, URL, EncodedBy, OriginalArtist;

  // Read-only facts of the file last opened.
  const std::string& FormatString() const { return formatString_; }
  int32_t Frequency() const { return frequency_; }          // Hz
  int32_t Bitrate() const { return bitrate_; }              // bit/s
  int32_t Duration() const { return duration_; }            // ms
  int32_t Channels() const { return channels_; }
  int32_t Samples() const { return samples_; }              // duration x rate
  int32_t Size() const { return size_; }                    // bytes
  int32_t BitsPerSample() const { return bitsPerSample_; }

 private:
  std::string formatString_;
  int32_t frequency_ = 0, bitrate_ = 0, duration_ = 0, channels_ = 0, samples_ = 0, size_ = 0, bitsPerSample_ = 0;
};

}  // namespace audio
