/*
 * Moves tag texts between the engine's UTF-8 structures and audio files through TagLib. MP3, Ogg
 * and other ordinary files go through a property map of standard keys, while Windows Media files
 * go through their own attribute set, which also holds an original artist. ReadTags and WriteTags
 * open the file once to learn its type and hand Windows Media files on to ReadAsfTags and
 * WriteAsfTags, which open it again. Empty text, genre -1 and a year or track of 0 all mean that a
 * field is absent, and on writing such a field is removed.
 */
#include "platform/audio/codecs/TagIO.h"

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace audio {
namespace {

// Both genre functions stop here, so a number that one of them yields is accepted by the other.
// TagLib's own list may run further.
constexpr int kLastGenre = 147;

// The encoding must be named, because TagLib takes a plain std::string as Latin-1 and would garble
// bytes outside ASCII.
TagLib::String U(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }
// The true asks for UTF-8; with false TagLib would give Latin-1.
std::string S(const TagLib::String& s) { return s.to8Bit(true); }

// Only the first value of a property with several values is used. A missing key and an empty list
// both give empty text.
std::string First(const TagLib::PropertyMap& pm, const char* key) {
  auto it = pm.find(key);
  if (it == pm.end() || it->second.isEmpty()) return {};
  return S(it->second.front());
}

// Reads the number a text begins with and ignores the rest: "2004-05-01" gives 2004, " 3/12" gives
// 3, and "unknown" or "-5" gives 0.
int LeadingNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  int v = 0;
  bool any = false;
  // The limit is tested before another digit is taken, so v is at most 99999999 here and grows to
  // at most 999999999, which fits an int.
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000; ++i) {
    v = v * 10 + (s[i] - '0');
    any = true;
  }
  return any ? v : 0;
}

// Percent-encodes the bytes outside ASCII, as a URI carries them.
std::string AsciiUrl(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps c >> 4 within 0..15; a negative char would index outside kHex.
  for (unsigned char c : url) {
    // ASCII passes unchanged, the percent sign too, so a link that is already encoded is not
    // encoded twice.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The two bytes C3 A9 of an accented e become %C3%A9.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Absent fields get no key at all. setProperties drops fields whose key is not in the map, which
// is how a field the user has emptied disappears from the file.
TagLib::PropertyMap ToProperties(const Tags& t) {
  TagLib::PropertyMap pm;
  auto put = [&](const char* key, const std::string& v) {
    if (!v.empty()) pm.insert(key, TagLib::StringList(U(v)));
  };
  put("TITLE", t.title);
  put("ARTIST", t.artist);
  put("ALBUM", t.album);
  put("COPYRIGHT", t.copyright);
  put("COMPOSER", t.composer);
  put("COMMENT", t.comment);
  put("ENCODEDBY", t.encodedBy);
  put("URL", t.url);
  // Genre -1 gives an empty name here, which put then leaves out.
  put("GENRE", GenreName(t.genre));
  if (t.year > 0) put("DATE", std::to_string(t.year));
  if (t.track > 0) put("TRACKNUMBER", std::to_string(t.track));
  return pm;
}

// Writers store the same attribute as text or as a number, so the integer types are turned into
// decimal text. A missing attribute or one of another type gives empty text, and only the first of
// several values counts.
TagLib::String AsfText(const TagLib::ASF::Tag* tag, const char* name) {
  const TagLib::ASF::AttributeListMap& map = tag->attributeListMap();
  auto it = map.find(name);
  if (it == map.end() || it->second.isEmpty()) return {};
  const TagLib::ASF::Attribute& a = it->second.front();
  switch (a.type()) {
    case TagLib::ASF::Attribute::UnicodeType:
      return a.toString();
    case TagLib::ASF::Attribute::DWordType:
      return TagLib::String::number(static_cast<int>(a.toUInt()));
    case TagLib::ASF::Attribute::QWordType:
      return TagLib::String::number(static_cast<int>(a.toULongLong()));
    case TagLib::ASF::Attribute::WordType:
      return TagLib::String::number(a.toUShort());
    default:
      return {};
  }
}

// Empty text removes the attribute instead of storing a blank one.
void SetAsfText(TagLib::ASF::Tag* tag, const char* name, const std::string& value) {
  if (value.empty())
    tag->removeItem(name);
  else
    tag->setAttribute(name, TagLib::ASF::Attribute(U(value)));
}

}  // namespace

std::string GenreName(int index) {
  if (index < 0 || index > kLastGenre) return {};
  return S(TagLib::ID3v1::genre(index));
}

int GenreIndex(const std::string& name) {
  if (name.empty()) return -1;
  std::string n = name;
  // "(17)" and "17" are ID3 numeric genres.
  if (n.size() > 2 && n.front() == '(' && n.back() == ')') n = n.substr(1, n.size() - 2);
  // Digits alone are taken as an index, not a name: "(17)" has lost its brackets by now and gives
  // 17, while "(200)" gives -1.
  if (!n.empty() && std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int v = std::atoi(n.c_str());
    return v <= kLastGenre ? v : -1;
  }
  const int i = TagLib::ID3v1::genreIndex(U(name));
  // TagLib answers an unknown name with 255, which the range check turns into -1.
  return i >= 0 && i <= kLastGenre ? i : -1;
}

Status ReadTags(const std::string& path, Tags* tags) {
  *tags = Tags{};
  // Opened for reading only: TagLib's own open asks for writing too, which would break the
  // lease the engine holds on a document read in place (and have all its samples copied
  // into the work file for nothing).
  TagLib::FileStream stream(path.c_str(), true);
  if (!stream.isOpen()) return kUnsupportedFormat;
  // The false skips the audio properties, as only tags are wanted. FileRef does not own the
  // stream, so the stream is declared first and outlives it.
  TagLib::FileRef ref(&stream, false);
  if (ref.isNull() || !ref.file() || !ref.file()->isValid()) return kUnsupportedFormat;
  if (dynamic_cast<TagLib::ASF::File*>(ref.file())) {
    AsfTags a;
    const Status s = ReadAsfTags(path, &a);
    if (s != kOk) return s;
    tags->title = a.title, tags->artist = a.artist, tags->album = a.album, tags->copyright = a.copyright;
    tags->comment = a.comment, tags->composer = a.composer, tags->url = a.url, tags->encodedBy = a.encodedBy;
    tags->genre = GenreIndex(a.genre);
    tags->year = LeadingNumber(a.year);
    tags->track = LeadingNumber(a.track);
    return kOk;
  }
  const TagLib::PropertyMap pm = ref.file()->properties();
  tags->title = First(pm, "TITLE");
  tags->artist = First(pm, "ARTIST");
  tags->album = First(pm, "ALBUM");
  tags->copyright = First(pm, "COPYRIGHT");
  tags->composer = First(pm, "COMPOSER");
  tags->comment = First(pm, "COMMENT");
  // Vorbis comments often keep the comment under DESCRIPTION.
  if (tags->comment.empty()) tags->comment = First(pm, "DESCRIPTION");
  tags->encodedBy = First(pm, "ENCODEDBY");
  if (tags->encodedBy.empty()) tags->encodedBy = First(pm, "ENCODED-BY");
  tags->url = First(pm, "URL");
  tags->genre = GenreIndex(First(pm, "GENRE"));
  // A date may be given in full, and a track as "5/12"; only the leading number is kept.
  tags->year = LeadingNumber(First(pm, "DATE"));
  tags->track = LeadingNumber(First(pm, "TRACKNUMBER"));
  return kOk;
}

Status WriteTags(const std::string& path, const Tags& tags) {
  {
    // The inner block closes this reference before the Windows Media path opens the same file
    // again.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull() || !ref.file() || !ref.file()->isValid()) return kUnsupportedFormat;
    if (dynamic_cast<TagLib::ASF::File*>(ref.file())) {
      // handled below, after this reference is closed
    } else if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
      if (mp3->firstFrameOffset() < 0) return kUnsupportedFormat;  // no MPEG audio in it
      Tags t = tags;
      t.url = AsciiUrl(t.url);  // ID3 keeps links in Latin-1
      // The true creates an ID3v2 tag when the file has none.
      mp3->ID3v2Tag(true)->setProperties(ToProperties(t));
      // Only the ID3v2 tag is asked for, and StripNone leaves other kinds of tag in the file.
      return mp3->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4) ? kOk : kFailed;
    } else if (auto* ogg = dynamic_cast<TagLib::Ogg::Vorbis::File*>(ref.file())) {
      ogg->tag()->setProperties(ToProperties(tags));
      return ogg->save() ? kOk : kFailed;
    } else {
      return kUnsupportedFormat;
    }
  }
  AsfTags a;
  ReadAsfTags(path, &a);  // keeps the original artist, which Tags has no room for
  a.title = tags.title, a.artist = tags.artist, a.album = tags.album, a.copyright = tags.copyright;
  a.comment = tags.comment, a.composer = tags.composer, a.url = tags.url, a.encodedBy = tags.encodedBy;
  a.genre = GenreName(tags.genre);
  // Empty text makes WriteAsfTags remove the attribute, so no year or track "0" is stored.
  a.year = tags.year > 0 ? std::to_string(tags.year) : std::string();
  a.track = tags.track > 0 ? std::to_string(tags.track) : std::string();
  return WriteAsfTags(path, a);
}

Status ReadAsfTags(const std::string& path, AsfTags* t) {
  *t = AsfTags{};
  TagLib::FileStream stream(path.c_str(), true);  // for reading only, as in ReadTags
  if (!stream.isOpen()) return kUnsupportedFormat;
  TagLib::ASF::File file(&stream, false);
  if (!file.isValid()) return kUnsupportedFormat;
  const TagLib::ASF::Tag* tag = file.tag();
  // A valid file without a tag is no error; the fields simply stay empty.
  if (!tag) return kOk;
  // These four have fixed places in the ASF header; the others are attributes found by name.
  t->title = S(tag->title());
  t->artist = S(tag->artist());
  t->copyright = S(tag->copyright());
  t->comment = S(tag->comment());
  t->album = S(AsfText(tag, "WM/AlbumTitle"));
  t->genre = S(AsfText(tag, "WM/Genre"));
  t->year = S(AsfText(tag, "WM/Year"));
  t->track = S(AsfText(tag, "WM/TrackNumber"));
  if (t->track.empty()) t->track = S(AsfText(tag, "WM/Track"));
  t->composer = S(AsfText(tag, "WM/Composer"));
  t->url = S(AsfText(tag, "WM/AuthorURL"));
  t->encodedBy = S(AsfText(tag, "WM/EncodedBy"));
  t->originalArtist = S(AsfText(tag, "WM/OriginalArtist"));
  return kOk;
}

Status WriteAsfTags(const std::string& path, const AsfTags& t) {
  TagLib::ASF::File file(path.c_str(), false);
  if (!file.isValid()) return kUnsupportedFormat;
  // TagLib falls back to read-only when it may not write, so this is caught before anything is
  // changed.
  if (file.readOnly()) return kAccessDenied;
  TagLib::ASF::Tag* tag = file.tag();
  if (!tag) return kFailed;
  tag->setTitle(U(t.title));
  tag->setArtist(U(t.artist));
  tag->setCopyright(U(t.copyright));
  tag->setComment(U(t.comment));
  // Lower-case copies that some writers add and some readers prefer over the real fields.
  tag->removeItem("title");
  tag->removeItem("copyright");
  // ReadAsfTags falls back to this name, so leaving it would bring back a track number that has
  // just been cleared.
  tag->removeItem("WM/Track");
  SetAsfText(tag, "WM/AlbumTitle", t.album);
  SetAsfText(tag, "WM/Genre", t.genre);
  SetAsfText(tag, "WM/Year", t.year);
  SetAsfText(tag, "WM/TrackNumber", t.track);
  SetAsfText(tag, "WM/Composer", t.composer);
  SetAsfText(tag, "WM/AuthorURL", t.url);
  SetAsfText(tag, "WM/EncodedBy", t.encodedBy);
  SetAsfText(tag, "WM/OriginalArtist", t.originalArtist);
  return file.save() ? kOk : kFailed;
}

}  // namespace audio
