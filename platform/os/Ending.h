#pragma once
// The ending of a file name: what follows the last dot of the name's last part, in lower case;
// "" when that part has no dot. Plain C++ without Qt, so that the engine and the windows read
// endings by the same rule.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace os {

inline std::string Ending(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ending(path.substr(dot + 1));
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending;
}

}  // namespace os
