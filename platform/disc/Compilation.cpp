// The two compilations: the audio track list and the data-CD folder tree.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/audio/Decoder.h"
#include "platform/audio/codecs/SplitDecoder.h"
#include "platform/disc/DiscRecord.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a decoder's count of frames for a file of this coding is the file's own (a header's
// count, the size of plain samples), rather than an estimate from its size and bit rate.
bool CountIsExact(audio::Coding coding) {
  switch (coding) {
    case audio::Coding::Pcm: case audio::Coding::Float: case audio::Coding::ALaw: case audio::Coding::ULaw:
    case audio::Coding::ImaAdpcm: case audio::Coding::MsAdpcm: case audio::Coding::Gsm: case audio::Coding::Vox:
    case audio::Coding::G721: case audio::Coding::G723: case audio::Coding::G726: case audio::Coding::Vorbis:
      return true;
    // A coding not listed counts as an estimate: while the file is unchanged, AfterDecoding then
    // corrects the track's length instead of failing the burn.
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------- audio tracks

AudioTrack::AudioTrack(std::string path, double duration, int sampleRate, bool exact)
    : path_(std::move(path)),
      title_("(" + FileNameOf(path_) + ")"),
      duration_(duration),
      sampleRate_(sampleRate),
      exact_(exact) {}

int32_t AudioTrackList::AddTrack(const std::string& path) {
  // Stamped before the file is opened, so that a change made while it is being measured shows up
  // later as a different stamp.
  const FileStamp stamp = StampOf(path);
  std::unique_ptr<audio::Decoder> decoder;
  const audio::Status status = audio::OpenDecoder(path, nullptr, &decoder);
  if (status < 0) return status;
  if (!decoder) return audio::kUnsupportedFormat;
  const audio::FileFormat& format = decoder->Format();
  int64_t frames = decoder->FramesHint();
  bool exact = CountIsExact(format.coding);
  // An MP3 without a frame count in a tag is given a length from its size and its first
  // frame's bit rate, a little long for a constant rate (frames differ by a padding byte) and
  // anything for a variable one: its frames are counted instead, as its decode will go.
  if (format.coding == audio::Coding::Mp3) {
    // When no scan can be opened, the decoder's hint stays and the length remains an estimate.
    if (auto scan = audio::OpenSplitMpeg(path, frames, 0)) {
      frames = scan->Frames();
      exact = true;
    }
  }
  const int rate = format.sampleRate;
  const double duration = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
  auto track = std::make_unique<AudioTrack>(path, duration, rate, exact);
  track->SetStamp(stamp);
  // The list grows only here, after every check, so a failed call leaves it as it was.
  tracks_.push_back(std::move(track));
  return 0;
}

int32_t AudioTrackList::RemoveTrack(int32_t n) {
  if (n < 1 || n > Count()) return -1;
  tracks_.erase(tracks_.begin() + (n - 1));
  return 0;
}

// Numbers start at 1, and one out of range gives nullptr. The list keeps ownership; the pointer
// survives moves within the list but not the track's removal.
AudioTrack* AudioTrackList::Item(int32_t n) {
  return n >= 1 && n <= Count() ? tracks_[static_cast<size_t>(n - 1)].get() : nullptr;
}

const AudioTrack* AudioTrackList::Item(int32_t n) const {
  return n >= 1 && n <= Count() ? tracks_[static_cast<size_t>(n - 1)].get() : nullptr;
}

// Positions start at 0 here, unlike in Item and RemoveTrack. The target is the track's place after
// the move: in A B C D, moving 0 to 2 first leaves B C D, then gives B C A D.
int32_t AudioTrackList::MoveTrack(int32_t from, int32_t to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) return -1;
  auto track = std::move(tracks_[static_cast<size_t>(from)]);
  tracks_.erase(tracks_.begin() + from);
  tracks_.insert(tracks_.begin() + to, std::move(track));
  return 0;
}

double AudioTrackList::TotalDuration() const {
  double total = 0;
  for (const auto& t : tracks_) total += t->Duration();
  return total;
}

// --------------------------------------------------------------------------- data-CD tree

bool DataNameLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  // One name is the start of the other, ignoring case: the shorter goes first, so "Song" precedes
  // "song1". Names differing only in case fall through to the byte comparison, which keeps the
  // order definite.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

DataCDEntry::DataCDEntry(std::string name, std::string path, bool folder, DataCDEntry* parent)
    : name_(std::move(name)), path_(std::move(path)), folder_(folder), parent_(parent) {}

DataCDEntry::~DataCDEntry() = default;

DataCDEntry* DataCDEntry::Item(int32_t n) {
  return n >= 1 && n <= Count() ? children_[static_cast<size_t>(n - 1)].get() : nullptr;
}

const DataCDEntry* DataCDEntry::Item(int32_t n) const {
  return n >= 1 && n <= Count() ? children_[static_cast<size_t>(n - 1)].get() : nullptr;
}

// An empty name or one with a slash is ignored without notice. A rename re-sorts the parent's
// children, so the entry's number there may change.
void DataCDEntry::SetName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return;
  name_ = name;
  if (parent_) parent_->Resort();
}

double DataCDEntry::Size() const {
  if (!folder_) return static_cast<double>(size_);
  double total = 0;
  for (const auto& c : children_) total += c->Size();
  return total;
}

int32_t DataCDEntry::AddFile(const std::string& path) {
  if (!folder_) return -1;
  std::error_code ec;
  // Follows symbolic links, so a link is added as the file or folder it points to, under the
  // link's own name.
  const fs::file_status st = fs::status(path, ec);
  if (ec) return -1;
  std::string name = FileNameOf(path);
  while (name.empty() && path.size() > 1) name = FileNameOf(path.substr(0, path.size() - 1));
  if (name.empty()) return -1;
  if (fs::is_directory(st)) {
    auto folder = std::make_unique<DataCDEntry>(name, path, true, this);
    fs::directory_iterator it(path, ec), end;
    if (ec) return -1;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      folder->AddFile(it->path().string());  // unreadable entries below are left out
    }
    // A folder is attached only once it has been filled; one that cannot be opened returns earlier
    // and leaves the tree unchanged.
    children_.push_back(std::move(folder));
  } else if (fs::is_regular_file(st)) {
    if (access(path.c_str(), R_OK) != 0) return -1;
    auto file = std::make_unique<DataCDEntry>(name, path, false, this);
    // The size is fixed at this moment; Size adds up these stored values and does not look at the
    // disk again.
    file->size_ = static_cast<int64_t>(fs::file_size(path, ec));
    if (ec) return -1;
    children_.push_back(std::move(file));
  } else {
    return -1;
  }
  Resort();
  return 0;
}

int32_t DataCDEntry::Remove(int32_t n) {
  if (n < 1 || n > Count()) return -1;
  children_.erase(children_.begin() + (n - 1));
  return 0;
}

// Equal names are allowed in a folder and, the sort being stable, keep the order they were added
// in; AddToIso numbers them when burning.
void DataCDEntry::Resort() {
  std::stable_sort(children_.begin(), children_.end(),
                   [](const auto& a, const auto& b) { return DataNameLess(a->name_, b->name_); });
}

// ---------------------------------------------------------------------- sector arithmetic

int64_t DiscRecord::AudioSectors(const std::vector<int64_t>& trackBytes, double pauseSeconds) {
  if (trackBytes.empty()) return 0;
  // Rounded to whole sectors, so 2 seconds give 150 at 75 sectors a second; a negative pause
  // counts as none.
  const int64_t pause = std::max<int64_t>(0, std::llround(pauseSeconds * kSectorsPerSecond));
  // Room on the disc that the image file does not hold: AfterDecoding subtracts it again for an
  // image's last address.
  int64_t total = kFirstPregapSectors;
  for (size_t i = 0; i < trackBytes.size(); ++i) {
    // Each track is rounded up by itself: two of 2353 bytes take 4 sectors, though their sum would
    // fit in 3.
    total += (trackBytes[i] + kAudioSectorBytes - 1) / kAudioSectorBytes;
    if (i > 0) total += pause;
  }
  return total;
}

}  // namespace disc
