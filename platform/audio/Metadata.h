#pragma once
// Non-audio information a document carries and a file may store: tags and markers.

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

struct Tags {
  std::string title, artist, album, copyright, composer, comment, encodedBy, url;
  int genre = -1;  // index into the ID3v1 genre list, -1 none
  int year = 0;
  int track = 0;
};

struct Marker {
  int64_t position = 0;  // first sample
  int64_t length = 0;    // 0: a point (cue) marker
  std::string name;
};

}  // namespace audio
