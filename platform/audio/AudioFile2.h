#pragma once
// A block reader for the players: opens any file the editor opens (the same decoders, the same
// header-less defaults) and hands out its samples block by block as interleaved 16-bit arrays
// in the file's own rate and channel count. The file is never read whole; a seek lands on the
// exact sample where the format allows it and otherwise on the nearest point it can decode
// from, and says where it landed.
//
// Positions and lengths are frames (one sample of every channel). Not thread-safe: one owner.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Status.h"
#include "platform/audio/codecs/HeaderlessFormat.h"

namespace audio {

class AudioFile2 {
 public:
  AudioFile2();
  ~AudioFile2();
  AudioFile2(const AudioFile2&) = delete;
  AudioFile2& operator=(const AudioFile2&) = delete;

  // Opens `path` for reading from its start, closing the file open before. `mode` and
  // `options` are kept for the callers' fixed values (0 and 1) and change nothing. Results:
  // kOk; kCannotOpen when the file is locked or may not be read; kFileNotFound;
  // kUnsupportedFormat; kFailed. Every failure leaves a description (ErrorDescription).
  Status Open(const std::string& path, int32_t mode = 0, int32_t options = 1);
  // What files without a header (.raw, .vox, .g72x) are read with from the next Open on: the
  // windows hand in the editor's, so both read such a file alike.
  void SetHeaderless(const HeaderlessFormat& format) { headerless_ = format; }
  // What the last failed Open says about itself ("" after a success).
  const std::string& ErrorDescription() const { return error_; }

  // 0 or more for an open file whose format could be read; negative when none is open.
  int32_t FormatCode() const;
  // Frames in the open file; 0 when none is open or it holds no sound.
  int32_t Length() const;
  // The format of the open file ("MPEG Layer 3 44100 Hz, Stereo"); after Close that of the
  // file closed last, "" when none was ever open.
  std::string FormatText() const { return formatText_; }
  int32_t SampleRate() const;
  int32_t Channels() const;

  // The next `frames` frames as interleaved 16-bit samples; shorter at the end of the file and
  // empty there or when no file is open.
  std::vector<int16_t> ReadSamples(int32_t frames);
  // Moves the read position to `position` (clamped to 0..Length). `mode` is the callers' fixed
  // value 3 and changes nothing. Returns the position reached, -1 when no file is open.
  int32_t Seek(int32_t position, int32_t mode = 3);
  // The frame the next ReadSamples starts with.
  int32_t Position() const;
  void Close();

  // Reader options the windows set once while loading; kept and returned, nothing else.
  bool ReadFlag() const { return readFlag_; }
  void SetReadFlag(bool on) { readFlag_ = on; }
  int32_t ReadMode() const { return readMode_; }
  void SetReadMode(int32_t mode) { readMode_ = mode; }

  class Source;  // one open file, by decoder

 private:
  std::unique_ptr<Source> source_;
  std::string error_;
  HeaderlessFormat headerless_;
  std::string formatText_;
  bool readFlag_ = false;
  int32_t readMode_ = 0;
};

}  // namespace audio
