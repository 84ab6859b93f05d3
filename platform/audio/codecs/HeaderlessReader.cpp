/*
 * Decodes files that carry no header into interleaved float frames, taking rate, channels and
 * coding from the settings the caller passes. The static Open chooses by file ending: G.72x codes
 * go through spandsp, VOX and raw encodings through libsndfile, and zero-length files of the
 * latter kind get a reader without frames. IMA and MS ADPCM take a detour, since their block
 * layout must come from a WAV header: one is produced in memory, patched to the file's size and
 * presented in front of the file's bytes through virtual I/O callbacks. Each reader owns its
 * handles and its position, so readers share no state.
 */
#include "platform/audio/codecs/HeaderlessReader.h"

#include <sndfile.h>
#include <sys/stat.h>
extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/codecs/OutputFormat.h"
#include "platform/audio/codecs/SampleConverter.h"
#include "platform/os/Ending.h"

namespace audio {
namespace {

std::string ChannelText(int ch) { return ch == 1 ? "Mono" : ch == 2 ? "Stereo" : std::to_string(ch) + " channels"; }

// ---------------------------------------------------------------- libsndfile readers
// A header-less stream behind a header made up for it (ADPCM needs the WAV block layout).
struct VirtualFile {
  std::vector<unsigned char> header;
  // Opened by SndfileReader::OpenAdpcm and closed in that class's destructor; the struct itself
  // does not close it.
  FILE* file = nullptr;
  sf_count_t rawSize = 0;
  // Counts from the first header byte, so the offset in the disk file is pos minus the header
  // size.
  sf_count_t pos = 0;
};

// With a 60-byte header and 1000 bytes on disk libsndfile sees a file of 1060 bytes.
sf_count_t VfLength(void* user) {
  auto* v = static_cast<VirtualFile*>(user);
  return static_cast<sf_count_t>(v->header.size()) + v->rawSize;
}
// The target is held between 0 and the virtual length, so a seek past either end lands on that
// end. If base plus offset overflows, the result is -1 and the position stays as it was.
sf_count_t VfSeek(sf_count_t offset, int whence, void* user) {
  auto* v = static_cast<VirtualFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? v->pos : whence == SEEK_END ? VfLength(user) : 0;
  sf_count_t to = 0;
  if (__builtin_add_overflow(base, offset, &to)) return -1;
  v->pos = std::clamp<sf_count_t>(to, 0, VfLength(user));
  return v->pos;
}
// One read may cross from the header into the disk file. With a 60-byte header, position 50 and
// count 20, the first 10 bytes come from memory and the other 10 from offset 0 of the file. A
// short count is returned at the end or when the disk read fails.
sf_count_t VfRead(void* ptr, sf_count_t count, void* user) {
  auto* v = static_cast<VirtualFile*>(user);
  auto* out = static_cast<unsigned char*>(ptr);
  sf_count_t done = 0;
  const auto hsize = static_cast<sf_count_t>(v->header.size());
  if (v->pos < hsize) {
    const sf_count_t n = std::min(count, hsize - v->pos);
    std::memcpy(out, v->header.data() + v->pos, static_cast<size_t>(n));
    done += n;
    v->pos += n;
  }
  if (done < count && v->pos < VfLength(user)) {
    // The disk offset is derived from pos on each read, because VfSeek moves only pos and leaves
    // the FILE where it was.
    if (fseeko(v->file, v->pos - hsize, SEEK_SET) != 0) return done;
    const size_t got = std::fread(out + done, 1, static_cast<size_t>(std::min(count - done, VfLength(user) - v->pos)), v->file);
    done += static_cast<sf_count_t>(got);
    v->pos += static_cast<sf_count_t>(got);
  }
  return done;
}
// The table of callbacks needs a write entry, but this one is opened with SFM_READ only, so it
// accepts no bytes.
sf_count_t VfWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VfTell(void* user) { return static_cast<VirtualFile*>(user)->pos; }

// A growing memory file libsndfile writes a header into.
struct MemoryFile {
  std::vector<unsigned char> data;
  sf_count_t pos = 0;
};
sf_count_t MfLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->data.size()); }
// Unlike VfSeek this has no upper limit: a position past the end is allowed, and the next MfWrite
// fills the gap with zeros as it grows the vector.
sf_count_t MfSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? MfLength(user) : 0;
  sf_count_t to = 0;
  if (__builtin_add_overflow(base, offset, &to)) return -1;
  m->pos = std::max<sf_count_t>(0, to);
  return m->pos;
}
sf_count_t MfRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // The position may lie past the end after a seek, which would make the remainder negative; the
  // lower bound of 0 turns that into an empty read.
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, MfLength(user) - m->pos));
  if (n > 0) std::memcpy(ptr, m->data.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
// Grows the data only when the write ends past it, so a header field that is rewritten after
// seeking back replaces the old bytes and keeps what follows.
sf_count_t MfWrite(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  if (static_cast<size_t>(m->pos + count) > m->data.size()) m->data.resize(static_cast<size_t>(m->pos + count));
  std::memcpy(m->data.data() + m->pos, ptr, static_cast<size_t>(count));
  m->pos += count;
  return count;
}
sf_count_t MfTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v), p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16), p[3] = static_cast<unsigned char>(v >> 24);
}
// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// would not fit a signed int.
uint32_t Get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The WAV header libsndfile writes for an ADPCM file of this rate and channel count, set up
// for `rawSize` bytes of data. Empty when it cannot be made.
std::vector<unsigned char> AdpcmHeader(int subformat, int rate, int channels, sf_count_t rawSize) {
  MemoryFile mem;
  SF_VIRTUAL_IO io{MfLength, MfSeek, MfRead, MfWrite, MfTell};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subformat;
  // Opening for writing and closing again without a single frame is enough to get a complete
  // header with the block layout libsndfile chose for this rate and channel count.
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
  if (!sf) return {};
  sf_close(sf);
  std::vector<unsigned char>& d = mem.data;
  if (d.size() < 12) return {};
  // Chunks start at byte 12, after "RIFF", the 32-bit size and "WAVE".
  size_t pos = 12, dataAt = 0;
  uint32_t blockAlign = 0, samplesPerBlock = 0;
  size_t factAt = 0;
  while (pos + 8 <= d.size()) {
    const uint32_t size = Get32(&d[pos + 4]);
    if (std::memcmp(&d[pos], "data", 4) == 0) {
      dataAt = pos + 8;
      break;
    }
    // Block align sits at offset 12 of the format chunk and samples per block at offset 18, in the
    // extension ADPCM adds. Hence at least 20 bytes of the chunk must be present.
    if (std::memcmp(&d[pos], "fmt ", 4) == 0 && pos + 8 + 20 <= d.size()) {
      blockAlign = Get16(&d[pos + 8 + 12]);
      samplesPerBlock = Get16(&d[pos + 8 + 18]);
    }
    if (std::memcmp(&d[pos], "fact", 4) == 0) factAt = pos + 8;
    // Chunks are padded to an even length and the pad byte is not part of the size: a chunk of
    // size 5 moves the position by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1u);
  }
  if (!dataAt || !blockAlign) return {};
  // Anything after the start of the data is cut off, so that the first byte following the header
  // is the first byte of the disk file.
  d.resize(dataAt);
  // The RIFF size leaves out its own first 8 bytes, and the data size is the field just before the
  // data.
  Put32(&d[4], static_cast<uint32_t>(d.size() - 8 + static_cast<size_t>(rawSize)));
  Put32(&d[dataAt - 4], static_cast<uint32_t>(rawSize));
  // The frame count covers whole blocks only. With a block align of 256 and 505 samples per block,
  // 1000 bytes hold 3 full blocks and give 1515.
  if (factAt) Put32(&d[factAt], static_cast<uint32_t>(rawSize / blockAlign * samplesPerBlock));
  return d;
}

class SndfileReader final : public HeaderlessReader {
 public:
  // libsndfile goes first, as it still holds the address of vf_ and may call back into it while
  // closing; the FILE behind it must be open until then.
  ~SndfileReader() override {
    if (sf_) sf_close(sf_);
    if (vf_.file) std::fclose(vf_.file);
  }

  // A raw stream tells libsndfile nothing about itself, so format, rate and channels have to be
  // set before opening. The open call then fills in the frame count.
  Status OpenPlain(const std::string& path, int format, int rate, int channels) {
    info_ = {};
    info_.format = format;
    info_.samplerate = rate;
    info_.channels = channels;
    sf_ = sf_open(path.c_str(), SFM_READ, &info_);
    return sf_ ? kOk : kUnsupportedFormat;
  }

  // The header is made before the file is opened, so parameters libsndfile will not write a header
  // for end in kInvalidArg without touching the file.
  Status OpenAdpcm(const std::string& path, int subformat, int rate, int channels, sf_count_t size) {
    vf_.header = AdpcmHeader(subformat, rate, channels, size);
    if (vf_.header.empty()) return kInvalidArg;
    vf_.file = std::fopen(path.c_str(), "rb");
    if (!vf_.file) return kCannotOpen;
    vf_.rawSize = size;
    io_ = {VfLength, VfSeek, VfRead, VfWrite, VfTell};
    // Cleared because the made-up WAV header now supplies format, rate, channels and length.
    info_ = {};
    // The address of vf_ is handed over for the life of sf_, so this object must not be copied or
    // moved once open.
    sf_ = sf_open_virtual(&io_, SFM_READ, &info_, &vf_);
    return sf_ ? kOk : kUnsupportedFormat;
  }

  void SetDescription(std::string d) { description_ = std::move(d); }

  int SampleRate() const override { return info_.samplerate; }
  int Channels() const override { return info_.channels; }
  int64_t Frames() const override { return info_.frames; }
  int64_t Read(float* interleaved, int64_t frames) override {
    const sf_count_t n = sf_readf_float(sf_, interleaved, frames);
    if (n < 0) return -1;
    return n;
  }
  std::string Description() const override {
    return description_ + ", " + std::to_string(info_.samplerate) + " Hz, " + ChannelText(info_.channels);
  }

 private:
  SF_INFO info_{};
  SNDFILE* sf_ = nullptr;
  SF_VIRTUAL_IO io_{};
  VirtualFile vf_;
  std::string description_;
};

// ---------------------------------------------------------------- G.721 / G.723 / G.726
// The file holds mono ADPCM codes (RIGHT packing), one per sample at the rate the header-less
// settings name (the rate the file was written at).
class G72xReader final : public HeaderlessReader {
 public:
  ~G72xReader() override {
    if (state_) g726_free(state_);
    if (file_) std::fclose(file_);
  }

  // On a failure part-way the handles already acquired stay in the members, and the destructor
  // releases them.
  Status Open(const std::string& path, int bits, int rate, int64_t size, const char* name) {
    if (bits < 2 || bits > 5) return kInvalidArg;
    // A rate outside 1000..768000 does not fail the open; 8000 Hz is used in its place.
    if (rate < 1000 || rate > 768000) rate = 8000;
    bits_ = bits, rate_ = rate;
    // Rounded down to whole codes: 1000 bytes at 3 bits are 8000 bits, so 2666 frames with 2 bits
    // left over.
    frames_ = size * 8 / bits;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return kCannotOpen;
    // spandsp picks the code width from the bit rate, so 8000 is fixed here whatever rate the file
    // has: 4 bits ask for 32000. The packing must match the one G72xEncoder writes, first code in
    // the low bits.
    state_ = g726_init(nullptr, bits * 8000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
    if (!state_ || !converter_.Init(rate, 1, rate, 1)) return kFailed;
    description_ = std::string(name) + " ADPCM " + std::to_string(bits * 8) + " kbit/s, " + std::to_string(rate) + " Hz, Mono";
    return kOk;
  }

  int SampleRate() const override { return rate_; }
  int Channels() const override { return 1; }
  int64_t Frames() const override { return frames_; }
  std::string Description() const override { return description_; }

  int64_t Read(float* out, int64_t frames) override {
    // Limits the request to what is left of the nominal length. At the end this gives 0, so
    // nothing more is decoded and the result is 0.
    frames = std::min(frames, frames_ - delivered_);
    while (static_cast<int64_t>(pending_.size()) - pendingPos_ < frames && !ended_) Decode();
    int64_t n = std::min<int64_t>(frames, static_cast<int64_t>(pending_.size()) - pendingPos_);
    if (n < 0) n = 0;
    std::copy(pending_.begin() + pendingPos_, pending_.begin() + pendingPos_ + n, out);
    pendingPos_ += n;
    // The resampler may give a few frames less than the nominal length: pad with silence.
    if (n < frames && ended_) {
      // The request was already cut to the nominal length, so the padding cannot run past it. A
      // file that yields fewer samples than its size promised is filled up the same way.
      std::fill(out + n, out + frames, 0.0f);
      n = frames;
    }
    delivered_ += n;
    // Consumed samples are dropped only after more than 65536 have gathered, which avoids shifting
    // the vector on every small read.
    if (pendingPos_ > 65536) {
      pending_.erase(pending_.begin(), pending_.begin() + pendingPos_);
      pendingPos_ = 0;
    }
    return n;
  }

 private:
  void Decode() {
    // Each width gives whole codes per block: at 3 bits, 3072 bytes are 24576 bits, or 8192 codes.
    std::vector<unsigned char> codes(static_cast<size_t>(bits_) * 1024);  // 8192 samples
    const size_t got = std::fread(codes.data(), 1, codes.size(), file_);
    if (got == 0) {
      // Set on the first empty read, so Flush runs once and the loop in Read stops.
      ended_ = true;
      converter_.Flush(pending_);
      return;
    }
    // Room for every code in the bytes read, with 8 samples to spare for bits carried over from
    // the block before.
    std::vector<int16_t> pcm(got * 8 / static_cast<size_t>(bits_) + 8);
    const int n = g726_decode(state_, pcm.data(), codes.data(), static_cast<int>(got));
    std::vector<float> f(static_cast<size_t>(std::max(n, 0)));
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
    for (size_t i = 0; i < f.size(); ++i) f[i] = pcm[i] / 32768.0f;
    if (converter_.Identity())
      pending_.insert(pending_.end(), f.begin(), f.end());
    else
      converter_.Process(f.data(), static_cast<int64_t>(f.size()), pending_);
  }

  int bits_ = 4, rate_ = 8000;
  int64_t frames_ = 0, delivered_ = 0;
  FILE* file_ = nullptr;
  g726_state_t* state_ = nullptr;
  SampleConverter converter_;
  std::vector<float> pending_;
  int64_t pendingPos_ = 0;
  bool ended_ = false;
  std::string description_;
};

// An empty header-less file: no frames.
class EmptyReader final : public HeaderlessReader {
 public:
  // Used for empty raw and VOX files, so that they open with the rate and channels of the settings
  // and libsndfile is not asked to open them.
  EmptyReader(int rate, int channels, std::string d) : rate_(rate), channels_(channels), d_(std::move(d)) {}
  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  int64_t Frames() const override { return 0; }
  int64_t Read(float*, int64_t) override { return 0; }
  std::string Description() const override { return d_; }

 private:
  int rate_, channels_;
  std::string d_;
};

// 8 bits and below are read as signed bytes, matching what the encoder factory writes without a
// header. A result of 0 makes Open answer kInvalidArg.
int RawPcmSubformat(int bits) {
  switch (bits) {
    case 2: case 3: case 4: case 5: case 8: return SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    default: return 0;
  }
}

}  // namespace

bool HeaderlessReader::Handles(const std::string& path) {
  const std::string ext = os::Ending(path);
  return ext == "raw" || ext == "pcm" || ext == "vox" || ext == "g721" || ext == "g723" || ext == "g726";
}

std::unique_ptr<HeaderlessReader> HeaderlessReader::Open(const std::string& path, const HeaderlessFormat& h,
                                                         Status* status) {
  // The caller may pass no status; writing to a local one spares a null test at each exit.
  Status dummy;
  Status& st = status ? *status : dummy;
  st = kOk;
  const std::string ext = os::Ending(path);
  if (!Handles(path)) {
    st = kUnsupportedFormat;
    return nullptr;
  }
  struct stat sb{};
  if (::stat(path.c_str(), &sb) != 0) {
    st = kFileNotFound;
    return nullptr;
  }
  // Directories, pipes and devices are turned away, because the frame counts and the ADPCM header
  // are worked out from the size stat gives.
  if (!S_ISREG(sb.st_mode)) {
    st = kCannotOpen;
    return nullptr;
  }
  const int64_t size = sb.st_size;

  if (ext == "g721" || ext == "g723" || ext == "g726") {
    // G.721 is fixed at 4 bits, so only its rate comes from the settings; the other two endings
    // replace all three values.
    int bits = 4, rate = h.g721Rate;
    const char* name = "G.721";
    if (ext == "g723") bits = h.g723Bits, rate = h.g723Rate, name = "G.723";
    if (ext == "g726") bits = h.g726Bits, rate = h.g726Rate, name = "G.726";
    auto r = std::make_unique<G72xReader>();
    st = r->Open(path, bits, rate, size, name);
    if (st != kOk) return nullptr;
    return r;
  }

  auto r = std::make_unique<SndfileReader>();
  if (ext == "vox") {
    const int rate = h.voxRate > 0 ? h.voxRate : 6000;
    if (size == 0) return std::make_unique<EmptyReader>(rate, 1, "Dialogic VOX ADPCM");
    st = r->OpenPlain(path, SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, rate, 1);
    r->SetDescription("Dialogic VOX ADPCM");
  } else {
    const int rate = h.rawRate > 0 ? h.rawRate : 44100;
    int channels = h.rawChannels >= 1 && h.rawChannels <= 8 ? h.rawChannels : 2;
    int format = 0;
    std::string name;
    switch (h.rawEncoding) {
      case kRawPcm:
        format = RawPcmSubformat(h.rawBits);
        name = "PCM " + std::to_string(h.rawBits) + " bit";
        break;
      case kRawALaw: format = SF_FORMAT_ALAW, name = "A-law"; break;
      case kRawULaw: format = SF_FORMAT_ULAW, name = "mu-law"; break;
      // GSM is mono here whatever channel count is set, as it is when the factory writes it.
      case kRawGsm: format = SF_FORMAT_GSM610, name = "GSM 6.10", channels = 1; break;
      case kRawImaAdpcm: format = SF_FORMAT_IMA_ADPCM, name = "IMA ADPCM"; break;
      case kRawMsAdpcm: format = SF_FORMAT_MS_ADPCM, name = "MS ADPCM"; break;
      default: break;
    }
    if (!format) {
      st = kInvalidArg;
      return nullptr;
    }
    // Tested after the encoding, so an empty file with an unsupported encoding or bit depth is
    // still refused with kInvalidArg.
    if (size == 0) return std::make_unique<EmptyReader>(rate, channels, name);
    if (format == SF_FORMAT_IMA_ADPCM || format == SF_FORMAT_MS_ADPCM)
      st = r->OpenAdpcm(path, format, rate, channels, size);
    else
      st = r->OpenPlain(path, SF_FORMAT_RAW | SF_ENDIAN_LITTLE | format, rate, channels);
    r->SetDescription(name);
  }
  // Returning null destroys the reader, which closes whatever it had opened.
  if (st != kOk) return nullptr;
  return r;
}

}  // namespace audio
