/*
 * Writes float samples to a 16-bit PCM WAV through libsndfile and reads a metadata tag back
 * through FFmpeg, giving an empty string when the file cannot be opened or has no such key.
 */
#include "tests/documents/savecmds_util.h"

#include <sndfile.h>
extern "C" {
#include <libavformat/avformat.h>
}

namespace savecmds_test {

bool WriteWav(const std::string& path, const audiocheck::Audio& a) {
  SF_INFO info{};
  info.samplerate = a.rate;
  info.channels = a.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const sf_count_t n = sf_writef_float(sf, a.samples.data(), a.Frames());
  sf_close(sf);
  // A short write, such as on a full disk, counts as failure.
  return n == a.Frames();
}

std::string ReadTag(const std::string& path, const char* key) {
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return {};
  avformat_find_stream_info(fc, nullptr);
  std::string value;
  const AVDictionaryEntry* e = av_dict_get(fc->metadata, key, nullptr, 0);
  // FFmpeg puts the tags of some containers, Ogg among them, on the stream, so the streams are
  // searched when the container has no match.
  for (unsigned i = 0; !e && i < fc->nb_streams; ++i) e = av_dict_get(fc->streams[i]->metadata, key, nullptr, 0);
  // Copied before the close below frees the dictionary that e points into.
  if (e) value = e->value;
  avformat_close_input(&fc);
  return value;
}

}  // namespace savecmds_test
