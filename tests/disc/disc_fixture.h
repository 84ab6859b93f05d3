#pragma once
// Burns through libburn's file-backed pseudo-drives, their results read back with libisofs and
// libburn, and small audio files to burn.

#include <gtest/gtest.h>
#include <stdint.h>
#include <libisofs/libisofs.h>
#include <lame/lame.h>
#include <sndfile.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/disc/DiscRecord.h"
#include "tests/common/AudioCheck.h"
#include "tests/common/TestDirs.h"

namespace disctest {

struct Event {
  std::string text;
  int32_t code = 0;
  int32_t kind = 0;
};

// A DiscRecord with its events recorded.
struct Recorder {
  disc::DiscRecord rec;
  std::vector<Event> messages;
  int finished = 0;
  int statusChanged = 0;
  std::vector<std::string> writeSpeeds;

  Recorder() {
    rec.Initialize();
    rec.StatusMessage = [this](const std::string& t, int32_t c, int32_t k) { messages.push_back({t, c, k}); };
    rec.BurnFinished = [this] { ++finished; };
    rec.DiscStatusChanged = [this] { ++statusChanged; };
    rec.WriteSpeedFound = [this](int32_t, const std::string& t) { writeSpeeds.push_back(t); };
  }

  // Polls as the window's timer does until BurnFinished; false when it did not come in time.
  bool WaitFinished(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int before = finished;
    while (finished == before && rec.Burning()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rec.Poll();
    }
    if (finished == before) rec.Poll();
    return finished > before;
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& m : messages)
      if (m.kind == 2) out.push_back(m.text);
    return out;
  }
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that differ from file to file.
inline std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// The files of an ISO image as path -> contents (Rock Ridge names, or Joliet names); the
// session that starts at `startBlock` of a multi-session image.
inline std::map<std::string, std::string> ReadIso(const std::string& path, bool joliet, uint32_t startBlock = 0) {
  std::map<std::string, std::string> out;
  IsoDataSource* src = nullptr;
  if (iso_data_source_new_from_file(path.c_str(), &src) < 0) return out;
  IsoImage* image = nullptr;
  iso_image_new("check", &image);
  IsoReadOpts* ro = nullptr;
  iso_read_opts_new(&ro, 0);
  if (joliet) iso_read_opts_set_no_rockridge(ro, 1);
  iso_read_opts_set_start_block(ro, startBlock);
  IsoReadImageFeatures* features = nullptr;
  const int r = iso_image_import(image, src, ro, &features);
  iso_read_opts_free(ro);
  iso_data_source_unref(src);
  if (r < 0) {
    iso_image_unref(image);
    return out;
  }
  if (features) iso_read_image_features_destroy(features);
  std::function<void(IsoDir*, const std::string&)> walk = [&](IsoDir* dir, const std::string& prefix) {
    IsoDirIter* it = nullptr;
    iso_dir_get_children(dir, &it);
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(it, &node) == 1) {
      const std::string name = prefix + iso_node_get_name(node);
      if (iso_node_get_type(node) == LIBISO_DIR) {
        out[name + "/"] = "";
        walk(reinterpret_cast<IsoDir*>(node), name + "/");
      } else if (iso_node_get_type(node) == LIBISO_FILE) {
        IsoStream* s = iso_file_get_stream(reinterpret_cast<IsoFile*>(node));
        std::string data;
        if (iso_stream_open(s) >= 0) {
          char buf[65536];
          int n;
          while ((n = iso_stream_read(s, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
          iso_stream_close(s);
        }
        out[name] = data;
      }
    }
    iso_dir_iter_free(it);
  };
  walk(iso_image_get_root(image), "");
  iso_image_unref(image);
  return out;
}

// A test tone as 16-bit (or float) samples in a WAV file.
inline void WriteWav(const std::string& path, int rate, int channels, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << path;
  const int64_t frames = static_cast<int64_t>(seconds * rate);
  std::vector<short> data(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(i * channels + c)] =
          static_cast<short>(12000 * std::sin(2 * M_PI * (440 + 110 * c) * static_cast<double>(i) / rate));
  sf_writef_short(sf, data.data(), frames);
  sf_close(sf);
}

// A test tone encoded as MP3 with LAME; `tagged`: with the LAME tag in its first frame, as
// files made by encoders usually have (it tells the decoder the encoder's delay and padding).
inline void WriteMp3(const std::string& path, int rate, int channels, double seconds, bool tagged = false) {
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_brate(lame, 128);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  ASSERT_GE(lame_init_params(lame), 0);
  const int frames = static_cast<int>(seconds * rate);
  std::vector<short> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    left[static_cast<size_t>(i)] = static_cast<short>(10000 * std::sin(2 * M_PI * 440 * i / rate));
    right[static_cast<size_t>(i)] = static_cast<short>(10000 * std::sin(2 * M_PI * 660 * i / rate));
  }
  std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200 + 16384));
  int n = lame_encode_buffer(lame, left.data(), right.data(), frames, out.data(), static_cast<int>(out.size()));
  ASSERT_GE(n, 0);
  n += lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  if (tagged) {
    const size_t tag = lame_get_lametag_frame(lame, out.data(), out.size());
    ASSERT_GT(tag, 0u);
  }
  lame_close(lame);
  WriteBytes(path, std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n)));
}

}  // namespace disctest
