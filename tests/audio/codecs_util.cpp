/*
 * Encode pushes a test signal through the chosen encoder, and the other functions look at files or
 * run programs: raw codes are decoded to samples, chapters come from FFmpeg, sizes from the file
 * system. Sample buffers are interleaved, with positions and lengths counted in frames. Errors
 * come back as a status, false, -1 or an empty list rather than as test failures, so the calling
 * test decides what they mean.
 */
#include "tests/audio/codecs_util.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

#include "platform/audio/codecs/HeaderlessReader.h"

extern char** environ;

namespace codecs_test {

audio::Status Encode(const audio::OutputFormat& format, int fileType, const std::string& path,
                     const audiocheck::Audio& in, const audio::Tags& tags, std::string* error,
                     const std::vector<audio::Marker>& markers) {
  auto enc = audio::CreateEncoder(format, fileType, path);
  if (!enc) return audio::kUnsupportedFormat;
  audio::EncodeInput input;
  input.sampleRate = in.rate;
  input.channels = in.channels;
  input.frames = in.Frames();
  input.tags = tags;
  input.markers = markers;
  audio::Status s = enc->Open(path, input);
  // Uneven pieces, as the engine's blocks may be.
  for (int64_t pos = 0, piece = 1000; s == audio::kOk && pos < in.Frames(); pos += piece, piece = piece * 3 % 7919 + 500) {
    const int64_t n = std::min(piece, in.Frames() - pos);
    s = enc->Write(in.samples.data() + pos * in.channels, n);
  }
  if (s == audio::kOk) s = enc->Finish();
  // Read after Finish, so it can report a failure there too; when no encoder was made, error keeps
  // its old content.
  if (error) *error = enc->Error();
  return s;
}

bool DecodeHeaderless(const std::string& path, const audio::HeaderlessFormat& params, audiocheck::Audio* out) {
  *out = audiocheck::Audio{};
  audio::Status s = audio::kOk;
  auto r = audio::HeaderlessReader::Open(path, params, &s);
  if (!r) return false;
  out->rate = r->SampleRate();
  out->channels = r->Channels();
  std::vector<float> buf(static_cast<size_t>(4096 * out->channels));
  for (;;) {
    const int64_t n = r->Read(buf.data(), 4096);
    if (n < 0) return false;
    if (n == 0) break;
    out->samples.insert(out->samples.end(), buf.begin(), buf.begin() + n * out->channels);
  }
  return true;
}

std::vector<std::pair<double, std::string>> ReadChapters(const std::string& path) {
  std::vector<std::pair<double, std::string>> out;
  AVFormatContext* fc = nullptr;
  // A file that cannot be opened gives the same empty list as one without chapters.
  if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(fc, nullptr);
  for (unsigned i = 0; i < fc->nb_chapters; ++i) {
    const AVChapter* ch = fc->chapters[i];
    const AVDictionaryEntry* title = av_dict_get(ch->metadata, "title", nullptr, 0);
    out.emplace_back(static_cast<double>(ch->start) * av_q2d(ch->time_base), title ? title->value : "");
  }
  avformat_close_input(&fc);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat sb{};
  return ::stat(path.c_str(), &sb) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat sb{};
  return ::stat(path.c_str(), &sb) == 0 ? sb.st_size : -1;
}

bool RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A program ended by a signal counts as a failure too.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace codecs_test
