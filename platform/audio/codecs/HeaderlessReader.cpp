#include "platform/audio/codecs/HeaderlessReader.h"

#include <algorithm>
#include <cctype>

namespace audio {

bool HeaderlessReader::Handles(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "raw" || ext == "pcm" || ext == "vox" || ext == "g721" || ext == "g723" || ext == "g726";
}

std::unique_ptr<HeaderlessReader> HeaderlessReader::Open(const std::string&, Status* status) {
  if (status) *status = kUnsupportedFormat;
  return nullptr;
}

}  // namespace audio
