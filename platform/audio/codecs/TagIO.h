#pragma once
// Tags of audio files through TagLib: reading for the document's file information, writing
// after an encoder has finished, and the Windows Media attribute set.

#include <string>

#include "platform/audio/Metadata.h"
#include "platform/audio/Status.h"

namespace audio {

// Name of genre `index` of the ID3v1 list (0..147); empty outside.
std::string GenreName(int index);
// Index of a genre name (case as in the list, or a number text); -1 when not in 0..147.
int GenreIndex(const std::string& name);

// Reads the tags of any file TagLib knows (MP3, Ogg, WMA, WAV, ...). Fields the file lacks
// stay empty (genre -1, year and track 0). kUnsupportedFormat when TagLib cannot read it.
Status ReadTags(const std::string& path, Tags* tags);

// Writes `tags` into an MP3 (ID3v2.4), Ogg Vorbis or WMA file in place; empty fields are
// removed. kUnsupportedFormat for other files.
Status WriteTags(const std::string& path, const Tags& tags);

// The twelve text tags of a Windows Media file.
struct AsfTags {
  std::string title, artist, album, genre, copyright, year, track, comment, composer, url, encodedBy,
      originalArtist;
};
Status ReadAsfTags(const std::string& path, AsfTags* tags);
Status WriteAsfTags(const std::string& path, const AsfTags& tags);

}  // namespace audio
