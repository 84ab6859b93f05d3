#include "platform/audio/codecs/Riff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
