#include <fcntl.h>
#include <sndfile.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>

#include "platform/audio/codecs/EncoderBase.h"
#include "platform/audio/codecs/LossyEncoders.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/audio/codecs/SndfileEncoder.h"
#include "platform/os/Ending.h"

namespace audio {
namespace {

// libsndfile sub-format for PCM of `bits`; 0 when there is none. 2..5 bits are kept in 8.
int PcmSubformat(int bits, bool raw) {
  switch (bits) {
    case 2: case 3: case 4: case 5: case 8: return raw ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    default: return 0;
  }
}

std::unique_ptr<Encoder> Refuse(const std::string& why) { return std::make_unique<RefusingEncoder>(why); }

std::unique_ptr<Encoder> Pcm(int major, int rate, int channels, int bits) {
  const int sub = PcmSubformat(bits, major == SF_FORMAT_RAW);
  if (!sub) return Refuse("PCM takes 2, 3, 4, 5, 8, 16, 24 or 32 bits per sample");
  SndfileTarget t;
  t.format = major | sub | (major == SF_FORMAT_RAW ? SF_ENDIAN_LITTLE : 0);
  t.rate = rate;
  t.channels = channels;
  t.quantBits = bits < 8 ? bits : 0;
  return MakeSndfileEncoder(t);
}

// A SetRaw encoding, in a WAV file or header-less.
std::unique_ptr<Encoder> RawEncoder(const OutputFormat::Raw& r, bool wav) {
  const int major = wav ? SF_FORMAT_WAV : SF_FORMAT_RAW;
  SndfileTarget t;
  t.rate = r.rate;
  t.channels = r.channels;
  switch (r.encoding) {
    case kRawPcm: return Pcm(major, r.rate, r.channels, r.bits);
    case kRawALaw: t.format = major | SF_FORMAT_ALAW; break;
    case kRawULaw: t.format = major | SF_FORMAT_ULAW; break;
    case kRawGsm: t.format = major | SF_FORMAT_GSM610; t.channels = 1; break;
    case kRawImaAdpcm:
    case kRawMsAdpcm:
      t.format = SF_FORMAT_WAV | (r.encoding == kRawImaAdpcm ? SF_FORMAT_IMA_ADPCM : SF_FORMAT_MS_ADPCM);
      t.patchFact = wav;
      t.extractData = !wav;
      break;
    default: return Refuse("unknown RAW encoding " + std::to_string(r.encoding));
  }
  return MakeSndfileEncoder(t);
}

std::unique_ptr<Encoder> WavFamily(const OutputFormat& f) {
  SndfileTarget t;
  switch (f.last) {
    case Codec::Pcm: return Pcm(SF_FORMAT_WAV, f.pcm.rate, f.pcm.channels, f.pcm.bits);
    case Codec::Adpcm:
      t = {SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, f.adpcm.rate, f.adpcm.channels, 0, true, false};
      return MakeSndfileEncoder(t);
    case Codec::ALaw:
      t = {SF_FORMAT_WAV | SF_FORMAT_ALAW, f.alaw.rate, f.alaw.channels, 0, false, false};
      return MakeSndfileEncoder(t);
    case Codec::ULaw:
    case Codec::Raw: return RawEncoder(f.raw, true);
    case Codec::Gsm:
      t = {SF_FORMAT_WAV | SF_FORMAT_GSM610, f.gsmRate, 1, 0, false, false};
      return MakeSndfileEncoder(t);
    case Codec::Dsp:
      // The editor's own working data without loss: 32-bit float at the document's rate.
      t = {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0, 0, false, false};
      return MakeSndfileEncoder(t);
    case Codec::Mp3Ex: return MakeMp3ExEncoder(f.mp3ex);
    default:
      // The last setter was for a format outside the WAV family: 16-bit PCM of the document.
      return Pcm(SF_FORMAT_WAV, 0, 0, 16);
  }
}

std::unique_ptr<Encoder> MakeEncoder(const OutputFormat& format, int fileType, const std::string& targetPath);

// Hands everything to the format's encoder and, once it has finished, pushes the file to the
// disk, so that a save renames only a complete file over the target. Write-back of what is
// already written starts while encoding goes on, so the final flush has little left to do.
class SyncingEncoder final : public Encoder {
 public:
  explicit SyncingEncoder(std::unique_ptr<Encoder> inner) : inner_(std::move(inner)) {}
  ~SyncingEncoder() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Open(const std::string& path, const EncodeInput& input) override {
    path_ = path;
    const Status s = Told(inner_->Open(path, input));
    if (s == kOk) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    return s;
  }
  Status Write(const float* interleaved, int64_t frames) override {
    const Status s = Told(inner_->Write(interleaved, frames));
    Written(frames);
    return s;
  }
  bool TakesPcm16Le() const override { return inner_->TakesPcm16Le(); }
  int64_t MarkersLeftOut() const override { return inner_->MarkersLeftOut(); }
  Status WriteRaw(const char* bytes, int64_t frames) override {
    const Status s = Told(inner_->WriteRaw(bytes, frames));
    Written(frames);
    return s;
  }
  Status Finish() override {
    const Status s = Told(inner_->Finish());
    if (s != kOk) return s;
    // The encoder may have replaced the file it wrote (header-less ADPCM): flush the one at
    // the path.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return kFailed;
    const int rc = ::fsync(fd_);
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      error_ = "the file could not be written to the disk";
      return err == ENOSPC || err == EDQUOT ? kDiskFull : kFailed;
    }
    return kOk;
  }
  std::string Error() const override { return error_.empty() ? inner_->Error() : error_; }

 private:
  // A library's failure to write (libsndfile's header, FFmpeg's buffered output) comes as a
  // plain failure; on a disk without room it is told as what it is.
  Status Told(Status s) const { return s == kFailed && NoRoom(path_) ? kDiskFull : s; }
  // Whether the disk of `path` has no room left (or the process may not make the file longer):
  // not one more byte can be added to it.
  static bool NoRoom(const std::string& path) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) == 0 && fs.f_bavail == 0) return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    const char zero = 0;
    const bool full = ::write(fd, &zero, 1) < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
    ::close(fd);
    return full;
  }

  void Written(int64_t frames) {
    pending_ += frames;
    if (fd_ >= 0 && pending_ >= kWritebackFrames) {
      ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
      pending_ = 0;
    }
  }

  static constexpr int64_t kWritebackFrames = 1 << 20;  // about 24 s of audio at 44.1 kHz
  std::unique_ptr<Encoder> inner_;
  std::string path_;
  std::string error_;
  int fd_ = -1;
  int64_t pending_ = 0;
};

}  // namespace

std::unique_ptr<Encoder> CreateEncoder(const OutputFormat& format, int fileType, const std::string& targetPath) {
  auto inner = MakeEncoder(format, fileType, targetPath);
  if (!inner) return nullptr;
  return std::make_unique<SyncingEncoder>(std::move(inner));
}

namespace {

// The type a name's ending stands for when the editor chooses.
int TypeOfEnding(const std::string& path) {
  const std::string ext = os::Ending(path);
  if (ext == "mp3") return kTypeMp3;
  if (ext == "ogg") return kTypeOgg;
  if (ext == "wma") return kTypeWma;
  if (ext == "mp2") return kTypeMp2;
  if (ext == "vox") return kTypeVox;
  if (ext == "raw" || ext == "pcm") return kTypeRaw;
  if (ext == "g721") return kTypeG721;
  if (ext == "g723") return kTypeG723;
  if (ext == "g726") return kTypeG726;
  return kTypeWav;
}

std::unique_ptr<Encoder> MakeEncoder(const OutputFormat& format, int fileType, const std::string& targetPath) {
  if (fileType == kTypeChoose) {
    fileType = TypeOfEnding(targetPath);
    if (fileType == kTypeMp3 && format.last == Codec::Mp3Ex) return MakeMp3ExEncoder(format.mp3ex);
  }
  switch (fileType) {
    case kTypeWav: return WavFamily(format);
    case kTypeMp3: return MakeMp3Encoder(format.mp3);
    case kTypeVox: {
      SndfileTarget t{SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, format.voxRate, 1, 0, false, false, true};
      return MakeSndfileEncoder(t);
    }
    case kTypeRaw: return RawEncoder(format.raw, false);
    case kTypeG726: return MakeG72xEncoder(format.g726.bits, format.g726.rate);
    case kTypeOgg: return MakeOggEncoder(format.ogg);
    case kTypeG721: return MakeG72xEncoder(4, format.g721.rate);
    case kTypeG723:
      if (format.g723.bits != 3 && format.g723.bits != 5) return Refuse("G.723 takes 3 or 5 bits per sample");
      return MakeG72xEncoder(format.g723.bits, format.g723.rate);
    case kTypeWma: return MakeWmaEncoder(format.wmaProfile);
    case kTypeMp2: return MakeMp2Encoder(format.mp2);
    default: return nullptr;
  }
}

}  // namespace

void MarkWritten(OutputFormat* format, int type, bool mp3ExInWav) {
  format->chosen = false;
  switch (type) {
    case kTypeMp3: format->last = Codec::Mp3; break;
    case kTypeVox: format->last = Codec::Vox; break;
    case kTypeRaw: format->last = Codec::Raw; break;
    case kTypeG721: format->last = Codec::G721; break;
    case kTypeG723: format->last = Codec::G723; break;
    case kTypeG726: format->last = Codec::G726; break;
    case kTypeOgg: format->last = Codec::Ogg; break;
    case kTypeWma: format->last = Codec::Wma; break;
    case kTypeMp2: format->last = Codec::Mp2; break;
    default:
      // A WAV file holds the codec when it is one of its family, else the document's own WAV
      // coding (16-bit PCM unless it had another).
      if (!WritesWithTypeWav(format->last) || (format->last == Codec::Mp3Ex && !mp3ExInWav))
        format->last = format->wavCodec;
      break;
  }
  if (WritesWithTypeWav(format->last) && format->last != Codec::Mp3Ex) format->wavCodec = format->last;
}

void DirectSave(const OutputFormat& doc, int fileType, const std::string& path, OutputFormat* format, int* type) {
  *format = doc;
  *type = fileType == kTypeWav ? kTypeWav : TypeOfEnding(path);
  // An "MP3 Ex" document goes on with its encoder options into an MP3 file (written as type 0).
  const bool mp3Ex = *type == kTypeMp3 && doc.last == Codec::Mp3Ex;
  if (mp3Ex) *type = kTypeWav;
  // Header-less RAW of a document of another coding: 16-bit PCM, the usual reading of such files.
  if (*type == kTypeRaw && doc.last != Codec::Raw) format->raw = OutputFormat::ForDocument().raw;
  MarkWritten(format, *type, mp3Ex);
}

}  // namespace audio
