/*
 * Holds a Windows Media file's tags as editable fields beside facts about its audio. Open clears
 * the object, takes the tags from ReadAsfTags, then opens the file a second time for the audio
 * properties and asks the system for its size. Save passes the public fields to WriteAsfTags and
 * leaves the stored facts as Open set them.
 */
#include "platform/audio/codecs/WMAFile2.h"

#include <taglib/asffile.h>
#include <taglib/asfproperties.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "platform/audio/codecs/TagIO.h"

namespace audio {
namespace {

// The name the file itself carries comes first; the codec number only serves when that name is
// empty.
std::string CodecText(const TagLib::ASF::Properties* p) {
  std::string name = p->codecName().to8Bit(true);
  if (name.empty()) {
    switch (p->codec()) {
      case TagLib::ASF::Properties::WMA1: name = "Windows Media Audio 1"; break;
      case TagLib::ASF::Properties::WMA2: name = "Windows Media Audio 2"; break;
      case TagLib::ASF::Properties::WMA9Pro: name = "Windows Media Audio 9 Professional"; break;
      case TagLib::ASF::Properties::WMA9Lossless: name = "Windows Media Audio 9 Lossless"; break;
      default: name = "Windows Media Audio"; break;
    }
  }
  return name;
}

}  // namespace

Status WMAFile2::Open(const std::string& path) {
  *this = WMAFile2{};
  AsfTags t;
  const Status s = ReadAsfTags(path, &t);
  if (s != kOk) return s;
  Title = t.title, Artist = t.artist, Album = t.album, Genre = t.genre, Copyright = t.copyright, Year = t.year;
  Track = t.track, Comment = t.comment, Composer = t.composer, URL = t.url, EncodedBy = t.encodedBy;
  OriginalArtist = t.originalArtist;

  TagLib::ASF::File file(path.c_str(), true, TagLib::AudioProperties::Accurate);
  // The audio facts are optional: without them Open still succeeds with the tags, and the facts
  // stay 0.
  if (const TagLib::ASF::Properties* p = file.isValid() ? file.audioProperties() : nullptr) {
    frequency_ = p->sampleRate();
    bitrate_ = p->bitrate() * 1000;  // TagLib gives kbit/s
    duration_ = p->lengthInMilliseconds();
    channels_ = p->channels();
    bitsPerSample_ = p->bitsPerSample();
    // The product needs 64 bits: 60000 ms at 44100 Hz is 2646000000, beyond int32_t, before the
    // division brings it to 2646000 samples.
    samples_ = static_cast<int32_t>(std::min<int64_t>(std::numeric_limits<int32_t>::max(),
                                                      static_cast<int64_t>(duration_) * frequency_ / 1000));
    formatString_ = CodecText(p) + ", " + std::to_string(p->bitrate()) + " kbit/s, " + std::to_string(frequency_) +
                    " Hz, " + (channels_ == 1 ? "Mono" : channels_ == 2 ? "Stereo" : std::to_string(channels_) + " channels");
  }
  struct stat sb{};
  // When stat fails the size stays 0 and Open still succeeds.
  if (::stat(path.c_str(), &sb) == 0)
    size_ = static_cast<int32_t>(std::min<int64_t>(std::numeric_limits<int32_t>::max(), sb.st_size));
  return kOk;
}

Status WMAFile2::Save(const std::string& path) {
  AsfTags t;
  t.title = Title, t.artist = Artist, t.album = Album, t.genre = Genre, t.copyright = Copyright, t.year = Year;
  t.track = Track, t.comment = Comment, t.composer = Composer, t.url = URL, t.encodedBy = EncodedBy;
  t.originalArtist = OriginalArtist;
  return WriteAsfTags(path, t);
}

}  // namespace audio
