// The two MPEG audio decoders at hand, side by side on one core: libmpg123 (as libsndfile and
// the stretches of an open set it up: float out, no resampling) and FFmpeg's float decoders
// (mp3float, mp2float: planar float out), each decoding the very same frames, held in memory,
// into runs of floats per channel. Only processor time is compared: reading the file and
// writing the work file are the same whichever decodes. The files hold N minutes (default 10)
// of 44.1 kHz noise and a sweep made by SoX, encoded by LAME (128 kbit/s CBR, VBR -V 2, 8 kHz
// mono at 8 kbit/s) and by FFmpeg's MP2 encoder (192 kbit/s). Each decoder runs three times,
// alternating, and the fastest run counts; its wall time is printed beside it. There is no
// target: the exit status is non-zero only when a file cannot be made, surveyed or decoded.
//
//   bench_audio_mpeg_decoders [minutes] [work folder]

#include <mpg123.h>
#include <sched.h>
#include <time.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/codecs/SplitDecoder.h"

namespace {

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Stream {
  std::vector<uint8_t> bytes;
  std::vector<size_t> offsets;  // of each audio frame, then the end of the last
  audio::MpegHeader first;
};

// The audio frames of a file: after an ID3 tag and an Info frame, up to the first thing that
// is not a frame.
bool Survey(const std::string& path, Stream* s) {
  std::ifstream in(path, std::ios::binary);
  s->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  size_t pos = 0;
  if (s->bytes.size() > 10 && std::memcmp(s->bytes.data(), "ID3", 3) == 0) {
    const uint8_t* id3 = s->bytes.data();
    pos = 10 + ((id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 | (id3[9] & 0x7f));
  }
  if (pos + 4 > s->bytes.size() || !audio::ParseMpegHeader(s->bytes.data() + pos, &s->first)) return false;
  const audio::MpegHeader& f = s->first;
  if (f.layer == 3 && pos + f.sideStart + f.sideBytes + 4 <= s->bytes.size()) {
    const char* x = reinterpret_cast<const char*>(s->bytes.data() + pos + f.sideStart + f.sideBytes);
    if (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0) pos += f.bytes;
  }
  audio::MpegHeader m;
  while (pos + 4 <= s->bytes.size() && audio::ParseMpegHeader(s->bytes.data() + pos, &m) &&
         pos + static_cast<size_t>(m.bytes) <= s->bytes.size()) {
    s->offsets.push_back(pos);
    pos += static_cast<size_t>(m.bytes);
  }
  s->offsets.push_back(pos);
  return s->offsets.size() > 2;
}

// Where decoded frames go: split into runs per channel, as the open does, with a checksum kept
// so that nothing is optimised away.
struct Planes {
  std::vector<float> left, right;
  double sum = 0;
  int64_t frames = 0;
  void Reset(size_t n) {
    left.assign(n, 0);
    right.assign(n, 0);
    sum = 0;
    frames = 0;
  }
};

// libmpg123 fed from memory, frame by frame.
double DecodeMpg123(const Stream& s, Planes* out) {
  const double t0 = ThreadCpu();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE | MPG123_GAPLESS, 0.0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_NO_FRANKENSTEIN | MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0);
  mpg123_format_none(h);
  mpg123_format(h, s.first.rate, s.first.channels, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(h);
  const size_t begin = s.offsets.front(), end = s.offsets.back();
  mpg123_feed(h, s.bytes.data() + begin, end - begin);
  const int ch = s.first.channels;
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int rc = mpg123_decode_frame(h, &num, &audio, &bytes);
    if (rc == MPG123_NEW_FORMAT) continue;
    if (rc != MPG123_OK) break;
    const auto* f = reinterpret_cast<const float*>(audio);
    const auto n = static_cast<int64_t>(bytes / sizeof(float) / static_cast<size_t>(ch));
    float* l = out->left.data() + out->frames;
    float* r = out->right.data() + out->frames;
    for (int64_t i = 0; i < n; ++i) {
      l[i] = f[i * ch];
      if (ch > 1) r[i] = f[i * ch + 1];
    }
    out->sum += l[0];
    out->frames += n;
  }
  mpg123_delete(h);
  return ThreadCpu() - t0;
}

// FFmpeg's float decoder, a packet per frame.
double DecodeFfmpeg(const Stream& s, Planes* out) {
  const double t0 = ThreadCpu();
  const char* name = s.first.layer == 3 ? "mp3float" : s.first.layer == 2 ? "mp2float" : "mp1float";
  const AVCodec* c = avcodec_find_decoder_by_name(name);
  AVCodecContext* ctx = c ? avcodec_alloc_context3(c) : nullptr;
  if (!ctx || avcodec_open2(ctx, c, nullptr) < 0) return -1;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  for (size_t k = 0; k + 1 < s.offsets.size(); ++k) {
    pkt->data = const_cast<uint8_t*>(s.bytes.data() + s.offsets[k]);
    pkt->size = static_cast<int>(s.offsets[k + 1] - s.offsets[k]);
    if (avcodec_send_packet(ctx, pkt) < 0) continue;
    while (avcodec_receive_frame(ctx, frame) == 0) {
      const int64_t n = frame->nb_samples;
      std::memcpy(out->left.data() + out->frames, frame->extended_data[0], static_cast<size_t>(n) * sizeof(float));
      if (s.first.channels > 1)
        std::memcpy(out->right.data() + out->frames, frame->extended_data[1], static_cast<size_t>(n) * sizeof(float));
      out->sum += out->left[static_cast<size_t>(out->frames)];
      out->frames += n;
      av_frame_unref(frame);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return ThreadCpu() - t0;
}

struct Case {
  const char* name;
  std::string file;
};

}  // namespace

static int Bench(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const std::string dir = bench::ScratchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return bench::CouldNotRun("cannot make a scratch folder");
  // One core, the one this started on: the other work on the machine then weighs on both alike.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  sched_setaffinity(0, sizeof(one), &one);

  const std::string wav = dir + "/source.wav", wav8k = dir + "/source8k.wav";
  const std::string seconds = std::to_string(minutes * 60);
  std::printf("source: %.1f minutes, %s\n", minutes, dir.c_str());
  std::fflush(stdout);
  if (!bench::RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", seconds, "pinknoise", "vol", "0.3",
                       "synth", seconds, "sine", "mix", "100-8000"}) ||
      !bench::RunTool({"sox", wav, "-r", "8000", "-c", "1", wav8k})) {
    return bench::CouldNotRun("sox cannot write %s", wav.c_str());
  }
  const Case cases[] = {{"MP3 128 kbit/s CBR", dir + "/cbr.mp3"},
                        {"MP3 VBR -V 2", dir + "/vbr.mp3"},
                        {"MP3 8 kHz mono 8 kbit/s", dir + "/low.mp3"},
                        {"MP2 192 kbit/s", dir + "/s.mp2"}};
  const bool encoded =
      bench::RunTool({"lame", "--quiet", "-b", "128", wav, cases[0].file}) &&
      bench::RunTool({"lame", "--quiet", "-V", "2", wav, cases[1].file}) &&
      bench::RunTool({"lame", "--quiet", "-b", "8", wav8k, cases[2].file}) &&
      bench::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", wav, "-c:a", "mp2", "-b:a", "192k", cases[3].file});
  std::remove(wav.c_str());
  std::remove(wav8k.c_str());
  if (!encoded) {
    return bench::CouldNotRun("lame or ffmpeg failed");
  }
  mpg123_init();

  std::printf("\nload average %.2f, one core\n", bench::Load());
  std::printf("\n| file | frames | libmpg123 CPU (s) | wall (s) | FFmpeg CPU (s) | wall (s) | ratio | largest difference | target | load |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  int failed = 0;
  for (const Case& c : cases) {
    Stream s;
    if (!Survey(c.file, &s)) {
      std::printf("| %s | not surveyed | | | | | | | FAILED | %.1f |\n", c.name, bench::Load());
      ++failed;
      continue;
    }
    const size_t room = s.offsets.size() * static_cast<size_t>(s.first.spf);
    Planes a, b;
    double ta = 1e30, tb = 1e30, wa = 0, wb = 0;
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
      a.Reset(room);
      auto t0 = bench::Clock::now();
      const double ca = DecodeMpg123(s, &a);
      if (ca < ta) ta = ca, wa = bench::Seconds(t0, bench::Clock::now());
      b.Reset(room);
      t0 = bench::Clock::now();
      const double cb = DecodeFfmpeg(s, &b);
      if (cb < 0) ok = false;
      else if (cb < tb) tb = cb, wb = bench::Seconds(t0, bench::Clock::now());
    }
    ok = ok && a.frames > 0 && b.frames > 0;
    if (!ok) ++failed;
    float worst = 0;
    for (int64_t i = 0; i < std::min(a.frames, b.frames); ++i)
      worst = std::max({worst, std::abs(a.left[static_cast<size_t>(i)] - b.left[static_cast<size_t>(i)]),
                        std::abs(a.right[static_cast<size_t>(i)] - b.right[static_cast<size_t>(i)])});
    std::printf("| %s | %lld / %lld | %.3f | %.3f | %.3f | %.3f | %.2f | %.2g | none%s | %.1f |\n", c.name,
                static_cast<long long>(a.frames), static_cast<long long>(b.frames), ta, wa, tb, wb, tb / ta,
                static_cast<double>(worst), ok ? "" : ", FAILED", bench::Load());
    std::fflush(stdout);
  }
  std::printf("\nload average afterwards %.2f\n", bench::Load());
  for (const Case& c : cases) std::remove(c.file.c_str());
  if (argc <= 2) std::filesystem::remove_all(dir);
  return failed > 0 ? bench::CouldNotRun("%d of the files could not be surveyed or decoded", failed) : bench::kAllMet;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
