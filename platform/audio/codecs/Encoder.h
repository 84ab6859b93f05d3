#pragma once
// Writing a file in one of the output formats. The caller (the engine's save) creates an
// encoder for the output format in force, feeds it the samples in order and finishes it;
// it writes to a temporary path and renames over the target itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Metadata.h"
#include "platform/audio/Status.h"

namespace audio {

class OutputFormat;

struct EncodeInput {
  int sampleRate = 44100;   // of the samples handed to Write
  int channels = 2;         // of the samples handed to Write
  int64_t frames = 0;       // total frames that will be written
  Tags tags;
  std::vector<Marker> markers;
  bool saveExtraInfo = true;  // tags and markers go into the file where the format has room
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual Status Open(const std::string& path, const EncodeInput& input) = 0;
  // Interleaved float samples in -1..1 (values beyond are clipped by the encoder).
  virtual Status Write(const float* interleaved, int64_t frames) = 0;
  // Whether the file stores exactly what WriteRaw takes: 16-bit little-endian PCM at the
  // rate and channel count given to Open, with nothing converted or coded on the way. A
  // document read in place from such a file is then saved by copying its bytes. Only known
  // after Open.
  virtual bool TakesPcm16Le() const { return false; }
  // Interleaved 16-bit little-endian samples, written as they are (where TakesPcm16Le);
  // mixed freely with Write.
  virtual Status WriteRaw(const char* /*bytes*/, int64_t /*frames*/) { return kFailed; }
  // Completes and closes the file.
  virtual Status Finish() = 0;
  virtual std::string Error() const { return {}; }
  // How many of the input's markers the file could not hold (where its format limits how many
  // it stores and where they may lie); known after Open.
  virtual int64_t MarkersLeftOut() const { return 0; }
};

// The encoder for a save of `fileType` (the type codes of SaveFile; -1: the editor chooses
// from the target's file name) under the output format in force.
std::unique_ptr<Encoder> CreateEncoder(const OutputFormat& format, int fileType, const std::string& targetPath);

// A save that chooses no format of its own (the editor choosing the type, or a WAV file
// without a setter just before): what it writes follows the document's own format `doc`, in
// the family of the type (`fileType` kTypeWav) or of the ending of `path` (kTypeChoose).
// Gives the format and the type to write with; format->last names what is written.
void DirectSave(const OutputFormat& doc, int fileType, const std::string& path, OutputFormat* format, int* type);

// Makes format->last name what a save of `type` (not kTypeChoose) writes with `format`: the
// format's own codec for a WAV file of its family ("MP3 Ex" only when `mp3ExInWav`), its
// wavCodec for another WAV, the type's codec otherwise.
void MarkWritten(OutputFormat* format, int type, bool mp3ExInWav);

}  // namespace audio
