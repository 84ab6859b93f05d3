#include "platform/audio/codecs/Riff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace audio::riff {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A cue chunk holds a count, then 24 bytes a point: its id, play-order position, chunk, chunk
// start, block start and sample offset.
constexpr size_t kCuePointBytes = 24;
// Room for labels of a few hundred characters for each of many thousand points.
constexpr uint64_t kMaxLabelBytes = uint64_t{64} << 20;

// Up to `bytes` of the file from `offset`: fewer where the file ends first.
std::string ReadAt(FILE* f, uint64_t offset, uint64_t bytes) {
  std::string out;
  if (std::fseek(f, 0, SEEK_END) != 0) return out;
  const long end = std::ftell(f);
  if (end < 0 || offset >= static_cast<uint64_t>(end)) return out;
  out.resize(static_cast<size_t>(std::min<uint64_t>(bytes, static_cast<uint64_t>(end) - offset)));
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return {};
  out.resize(std::fread(out.data(), 1, out.size(), f));
  return out;
}

// The names the "labl" chunks of a LIST chunk of type "adtl" give cue points, by point id; a
// label that runs past the list keeps what the list holds of it.
void ReadLabels(const std::string& list, std::map<uint32_t, std::string>* names) {
  const auto* p = reinterpret_cast<const unsigned char*>(list.data());
  for (size_t at = 4; at + 8 <= list.size();) {
    const uint64_t size = Le32(p + at + 4);
    const size_t body = at + 8, held = static_cast<size_t>(std::min<uint64_t>(size, list.size() - body));
    if (std::memcmp(p + at, "labl", 4) == 0 && held >= 4) {
      const char* text = list.data() + body + 4;
      names->emplace(Le32(p + body), std::string(text, strnlen(text, held - 4)));
    }
    at = body + static_cast<size_t>(std::min<uint64_t>(size + (size & 1u), list.size() - body));
  }
}

}  // namespace

uint64_t DataBytes(uint32_t declared, uint64_t offset, uint64_t fileBytes) {
  if (fileBytes <= offset) return 0;
  const uint64_t held = fileBytes - offset;
  if (held > declared && ((held - declared) & 0xFFFFFFFFull) == 0) return held;
  return declared;
}

std::vector<Chunk> ListChunks(const std::string& path) {
  std::vector<Chunk> chunks;
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return chunks;
  unsigned char head[12];
  if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return chunks;
  uint64_t pos = 12;
  for (int guard = 0; guard < 1000; ++guard) {
    unsigned char ch[8];
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 || std::fread(ch, 1, 8, f.get()) != 8) break;
    Chunk c{std::string(reinterpret_cast<char*>(ch), 4), pos + 8, Le32(ch + 4)};
    chunks.push_back(c);
    pos = c.offset + c.size + (c.size & 1u);
  }
  return chunks;
}

std::optional<std::vector<CuePoint>> ReadCuePoints(const std::string& path, uint32_t most) {
  const std::vector<Chunk> chunks = ListChunks(path);
  if (chunks.empty()) return std::nullopt;
  std::vector<CuePoint> points;
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return points;
  std::string cues;
  std::map<uint32_t, std::string> names;
  for (const Chunk& c : chunks) {
    if (c.id == "cue " && cues.empty()) {
      cues = ReadAt(f.get(), c.offset, std::min<uint64_t>(c.size, 4 + uint64_t{most} * kCuePointBytes));
    } else if (c.id == "LIST" && c.size >= 4 && ReadAt(f.get(), c.offset, 4) == "adtl") {
      ReadLabels(ReadAt(f.get(), c.offset, std::min<uint64_t>(c.size, kMaxLabelBytes)), &names);
    }
  }
  if (cues.size() < 4) return points;
  const auto* p = reinterpret_cast<const unsigned char*>(cues.data());
  const size_t count = std::min<size_t>(Le32(p), (cues.size() - 4) / kCuePointBytes);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* point = p + 4 + i * kCuePointBytes;
    CuePoint cue{Le32(point), Le32(point + 20), {}};
    if (const auto name = names.find(cue.id); name != names.end()) cue.name = name->second;
    points.push_back(std::move(cue));
  }
  return points;
}

bool PatchFact(const std::string& path, uint32_t frames) {
  for (const Chunk& c : ListChunks(path)) {
    if (c.id != "fact" || c.size < 4) continue;
    FilePtr f(std::fopen(path.c_str(), "r+b"));
    if (!f || std::fseek(f.get(), static_cast<long>(c.offset), SEEK_SET) != 0) return false;
    const unsigned char v[4] = {static_cast<unsigned char>(frames), static_cast<unsigned char>(frames >> 8),
                                static_cast<unsigned char>(frames >> 16), static_cast<unsigned char>(frames >> 24)};
    return std::fwrite(v, 1, 4, f.get()) == 4 && std::fflush(f.get()) == 0;
  }
  return true;
}

bool ExtractData(const std::string& wavPath, const std::string& rawPath) {
  for (const Chunk& c : ListChunks(wavPath)) {
    if (c.id != "data") continue;
    FilePtr in(std::fopen(wavPath.c_str(), "rb"));
    FilePtr out(std::fopen(rawPath.c_str(), "wb"));
    if (!in || !out || std::fseek(in.get(), 0, SEEK_END) != 0) return false;
    const long fileBytes = std::ftell(in.get());
    if (fileBytes < 0 || std::fseek(in.get(), static_cast<long>(c.offset), SEEK_SET) != 0) return false;
    std::vector<char> buf(1 << 16);
    // The data of a file past 4 GiB runs to its end.
    uint64_t left = DataBytes(c.size, c.offset, static_cast<uint64_t>(fileBytes));
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
      const size_t got = std::fread(buf.data(), 1, want, in.get());
      if (got == 0) break;  // a short data chunk: keep what is there
      if (std::fwrite(buf.data(), 1, got, out.get()) != got) return false;
      left -= got;
    }
    return std::fflush(out.get()) == 0;
  }
  return false;
}

bool AppendCueLabels(const std::string& path, const std::vector<std::pair<uint32_t, std::string>>& labels) {
  std::string body = "adtl";
  for (const auto& [id, name] : labels) {
    if (name.empty()) continue;
    const std::string text = name.substr(0, name.find('\0'));
    body += "labl";
    PutLe32(body, static_cast<uint32_t>(4 + text.size() + 1));
    PutLe32(body, id);
    body += text;
    body.push_back('\0');
    if (body.size() & 1u) body.push_back('\0');
  }
  if (body.size() == 4) return true;
  FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  unsigned char head[12];
  bool ok = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0 &&
            std::fseek(f, 0, SEEK_END) == 0;
  const long end = ok ? std::ftell(f) : -1;
  ok = ok && end >= 12;
  if (ok) {
    // A last chunk of odd size ends with its pad byte before the next chunk starts.
    const uint64_t start = static_cast<uint64_t>(end) + (static_cast<uint64_t>(end) & 1u);
    const uint64_t riffSize = start + 8 + body.size() - 8;  // all after the RIFF chunk's header
    if (riffSize <= 0xFFFFFFFFull) {
      std::string chunk;
      if (start != static_cast<uint64_t>(end)) chunk.push_back('\0');
      chunk += "LIST";
      PutLe32(chunk, static_cast<uint32_t>(body.size()));
      chunk += body;
      std::string size;
      PutLe32(size, static_cast<uint32_t>(riffSize));
      // The RIFF size grows only once the chunk is in place: a failed write leaves a file
      // that reads as before.
      ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0 &&
           std::fseek(f, 4, SEEK_SET) == 0 && std::fwrite(size.data(), 1, 4, f) == 4;
    }
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace audio::riff
