#pragma once
// Helpers of the save-command tests: the test signal written as a source file and tags as
// FFmpeg reads them; the signal, the outside decoders and the SNR come from AudioCheck.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/AudioCheck.h"

namespace savecmds_test {

// Writes 16-bit PCM WAV.
bool WriteWav(const std::string& path, const audiocheck::Audio& a);

// A tag as FFmpeg reads it from the file or its audio stream ("" when absent).
std::string ReadTag(const std::string& path, const char* key);

}  // namespace savecmds_test
