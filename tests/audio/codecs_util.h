#pragma once
// Helpers of the codec tests: encoding through CreateEncoder, decoding with the header-less
// reader, chapters and files; the signal, the outside decoders and the SNR come from AudioCheck.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "tests/common/AudioCheck.h"

namespace codecs_test {

// Encodes `in` through CreateEncoder in pieces; returns the encoder's status.
audio::Status Encode(const audio::OutputFormat& format, int fileType, const std::string& path,
                     const audiocheck::Audio& in, const audio::Tags& tags = {}, std::string* error = nullptr,
                     const std::vector<audio::Marker>& markers = {});

bool DecodeHeaderless(const std::string& path, const audio::HeaderlessFormat& params, audiocheck::Audio* out);

// Chapters FFmpeg finds in the file: start in seconds and title.
std::vector<std::pair<double, std::string>> ReadChapters(const std::string& path);

bool FileExists(const std::string& path);
int64_t FileSize(const std::string& path);

// Runs an outside program (LAME, SoX) and waits for it; false when it cannot be started or
// fails.
bool RunTool(const std::vector<std::string>& args);

}  // namespace codecs_test
