#include "platform/devices/AudioPlayer2.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>

#include "platform/audio/effects/Biquad.h"

namespace devices {

namespace {

namespace dsp = audio::effects::detail;

// The stream's buffer: long enough that a busy machine does not let it run dry (a quarter of a
// second did, under heavy load); equalizer changes are heard this much later.
constexpr int32_t kBufferMs = 500;
// Frames of the last heard samples kept for GetOutputSamples (the largest display asks 16384
// frames) beyond what is buffered.
constexpr int64_t kHistoryFrames = 1 << 17;
// Equalizer: bandwidth of a band, the gain step per sub-block while gains glide, sub-block.
constexpr double kBandQ = 1.41;
constexpr float kGlideDbPerStep = 0.5f;
constexpr int64_t kGlideFrames = 64;
// End of play when everything queued was written and the position has not moved for so long.
constexpr int64_t kFrozenMs = 200;
// A timeline starts far from the end the stream is given.
constexpr int64_t kNoEnd = int64_t{1} << 60;

// A level (100 + dBFS of the peak, 0 for silence) after a linear gain.
int32_t LevelAfterGain(int32_t level, float gain) {
    if (level <= 0 || !(gain > 0.0f)) return 0;
    const double shifted = level + 20.0 * std::log10(static_cast<double>(gain));
    return static_cast<int32_t>(std::lround(std::clamp(shifted, 0.0, 100.0)));
}

}  // namespace

// The queue, the equalizer and the history of written samples: shared between the owner's
// thread (LoadArray, ClearArrays, GetOutputSamples) and the sound server's thread (ReadFrames).
struct AudioPlayer2::Core : PlaybackSource {
    std::mutex m;
    int rate = 44100;
    int channels = 2;
    std::deque<std::vector<int16_t>> queue;  // arrays not yet handed to the stream in full
    size_t frontDone = 0;                    // samples of queue.front() handed out
    int64_t handedEnd = 0;                   // stream frame after the last one handed out

    bool eqOn = false;
    std::array<float, kBands> target{};   // dB, as set
    std::array<float, kBands> current{};  // dB, what the sections run at
    std::array<dsp::Biquad, kBands> sections{};
    std::vector<std::array<dsp::BiquadState, kBands>> states;
    std::vector<double> plane;

    std::vector<int16_t> history;  // ring of kHistoryFrames frames, after the equalizer

    void Reset(int r, int c) {
        rate = r;
        channels = c;
        queue.clear();
        frontDone = 0;
        states.assign(static_cast<size_t>(c), {});
        history.assign(static_cast<size_t>(kHistoryFrames * c), 0);
        for (int b = 0; b < kBands; ++b) Design(b);
    }

    bool BandUsable(int b) const { return audio::effects::kEqualizerCentresHz[static_cast<size_t>(b)] < 0.45 * rate; }

    void Design(int b) {
        sections[static_cast<size_t>(b)] =
            BandUsable(b) ? dsp::DesignBiquad(dsp::BiquadType::Peak, rate, audio::effects::kEqualizerCentresHz[static_cast<size_t>(b)], kBandQ,
                                              current[static_cast<size_t>(b)])
                          : dsp::Biquad{};
    }

    // Moves the running gains one step toward what is wanted; true while any band is not flat.
    bool Glide() {
        bool active = false;
        for (int b = 0; b < kBands; ++b) {
            const float want = eqOn ? target[static_cast<size_t>(b)] : 0.0f;
            float& cur = current[static_cast<size_t>(b)];
            if (cur != want) {
                cur = std::abs(want - cur) <= kGlideDbPerStep ? want : cur + (want > cur ? kGlideDbPerStep : -kGlideDbPerStep);
                Design(b);
            }
            if (cur != 0.0f && BandUsable(b)) active = true;
        }
        return active;
    }

    void Equalize(float* data, int64_t frames) {
        plane.resize(static_cast<size_t>(kGlideFrames));
        for (int64_t off = 0; off < frames; off += kGlideFrames) {
            const int64_t n = std::min(kGlideFrames, frames - off);
            if (!Glide()) continue;
            float* block = data + off * channels;
            for (int c = 0; c < channels; ++c) {
                for (int64_t i = 0; i < n; ++i) plane[static_cast<size_t>(i)] = block[i * channels + c];
                for (int b = 0; b < kBands; ++b) {
                    if (current[static_cast<size_t>(b)] == 0.0f || !BandUsable(b)) continue;
                    dsp::RunBiquad(sections[static_cast<size_t>(b)], states[static_cast<size_t>(c)][static_cast<size_t>(b)],
                                   plane.data(), n);
                }
                for (int64_t i = 0; i < n; ++i) block[i * channels + c] = static_cast<float>(plane[static_cast<size_t>(i)]);
            }
        }
    }

    size_t ReadFrames(int64_t position, float* out, size_t frames) override {
        std::lock_guard<std::mutex> lock(m);
        size_t done = 0;
        while (done < frames && !queue.empty()) {
            const std::vector<int16_t>& a = queue.front();
            const size_t n = std::min(frames - done, (a.size() - frontDone) / static_cast<size_t>(channels));
            const int16_t* src = a.data() + frontDone;
            float* dst = out + done * static_cast<size_t>(channels);
            for (size_t i = 0; i < n * static_cast<size_t>(channels); ++i) dst[i] = src[i] * (1.0f / 32768.0f);
            frontDone += n * static_cast<size_t>(channels);
            done += n;
            if (frontDone + static_cast<size_t>(channels) > a.size()) {
                queue.pop_front();
                frontDone = 0;
            }
        }
        Equalize(out, static_cast<int64_t>(done));
        for (size_t f = 0; f < done; ++f) {
            const size_t slot = static_cast<size_t>((position + static_cast<int64_t>(f)) % kHistoryFrames);
            for (int c = 0; c < channels; ++c) {
                const float v = std::nearbyint(out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] * 32768.0f);
                history[slot * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            }
        }
        handedEnd = position + static_cast<int64_t>(done);
        return done;
    }

    // The queue runs dry only when the owner has nothing more; the end of play is decided on
    // the owner's thread.
    bool AtEnd(int64_t) override { return false; }
};

AudioPlayer2::AudioPlayer2(SoundServer& server, std::string role)
    : server_(server), role_(std::move(role)), device_(server, Direction::Playback), core_(std::make_shared<Core>()) {
    device_.SetBufferSize(kBufferMs);
    device_.SetTimeInterval(kTimerMs);
    // The server's default device, by its place in the list.
    if (server_.Connected()) {
        const std::string wanted = server_.DefaultDeviceName(Direction::Playback);
        const std::vector<DeviceInfo> list = server_.Devices(Direction::Playback);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == wanted) device_.SetDevice(static_cast<int>(i));
    }
    core_->Reset(rate_, channels_);
}

AudioPlayer2::~AudioPlayer2() {
    if (stream_) stream_->Stop();
    stream_.reset();
}

void AudioPlayer2::SetEvents(AudioPlayer2Events events) { events_ = std::move(events); }

void AudioPlayer2::SetFormat(int32_t rate, int32_t channels) {
    if (rate < 1000 || rate > 384000 || channels < 1 || channels > static_cast<int32_t>(PA_CHANNELS_MAX)) return;
    rate_ = rate;
    channels_ = channels;
}

int32_t AudioPlayer2::MillisecondsToSamples(int32_t ms) const {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{ms} * rate_ / 1000, INT32_MIN, INT32_MAX));
}

int32_t AudioPlayer2::SamplesToMilliseconds(int32_t samples) const {
    return static_cast<int32_t>(int64_t{samples} * 1000 / rate_);
}

void AudioPlayer2::Play() {
    Stop();
    {
        std::lock_guard<std::mutex> lock(core_->m);
        core_->Reset(rate_, channels_);
        core_->handedEnd = 0;
    }
    base_ = loadedEnd_ = 0;
    arrayEnds_.clear();
    requestArmed_ = true;
    lastPos_ = -1;
    if (!stream_) {
        stream_ = std::make_unique<PlaybackStream>(server_);
        stream_->SetRole(role_);
        stream_->SetEvents({[this](int32_t l, int32_t r) { OnTick(l, r); }, [] {}, [this] { OnLost(); }});
    }
    playStatus_ = stream_->Play(device_, core_.get(), rate_, channels_, 0, kNoEnd);
    playing_ = playStatus_ == kOk;
    if (playStatus_ > 0) playStatus_ = -playStatus_;
}

void AudioPlayer2::LoadArray(const std::vector<int16_t>& samples) {
    const size_t frames = samples.size() / static_cast<size_t>(channels_);
    if (frames == 0) return;
    {
        std::lock_guard<std::mutex> lock(core_->m);
        core_->queue.emplace_back(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(frames * channels_));
    }
    loadedEnd_ += static_cast<int64_t>(frames);
    arrayEnds_.push_back(loadedEnd_);
    requestArmed_ = true;
    if (playing_ && stream_) stream_->Refill();
}

void AudioPlayer2::ClearArrays() {
    int64_t handed;
    {
        std::lock_guard<std::mutex> lock(core_->m);
        core_->queue.clear();
        core_->frontDone = 0;
        handed = core_->handedEnd;
    }
    arrayEnds_.clear();
    requestArmed_ = true;
    lastPos_ = -1;
    // The new timeline starts after everything the stream was given; the stream drops what it
    // holds and starts again there.
    base_ = loadedEnd_ = std::max(handed, loadedEnd_);
    if (playing_ && stream_) {
        const int32_t rc = stream_->Seek(base_);
        if (rc != kOk) {
            playing_ = false;
            playStatus_ = rc > 0 ? -rc : rc;
        }
    }
}

void AudioPlayer2::Stop() {
    if (stream_) {
        if (playing_) {
            // Halt the sound first, then read where it halted: read while it still sounds,
            // the count would miss what is heard until the stop reaches the server.
            stream_->Pause();
            stoppedAt_ = std::max<int64_t>(0, stream_->Position() - base_);
        }
        stream_->Stop();
    }
    playing_ = false;
    std::lock_guard<std::mutex> lock(core_->m);
    core_->queue.clear();
    core_->frontDone = 0;
}

bool AudioPlayer2::Playing() const { return playing_; }

int32_t AudioPlayer2::PlayedSamples() const {
    if (!playing_ || !stream_) return static_cast<int32_t>(std::min<int64_t>(stoppedAt_, INT32_MAX));
    return static_cast<int32_t>(std::clamp<int64_t>(stream_->Position() - base_, 0, INT32_MAX));
}

std::vector<int16_t> AudioPlayer2::GetOutputSamples(int32_t count) const {
    std::vector<int16_t> out(static_cast<size_t>(std::max(count, 0)), 0);
    const int ch = core_->channels;
    const int64_t frames = std::min<int64_t>(count / ch, kHistoryFrames / 2);
    if (frames <= 0 || !stream_) return out;
    const int64_t end = playing_ ? stream_->Position() : base_ + stoppedAt_;
    std::lock_guard<std::mutex> lock(core_->m);
    for (int64_t f = 0; f < frames; ++f) {
        const int64_t at = end - frames + f;
        if (at < 0 || at >= core_->handedEnd || core_->handedEnd - at > kHistoryFrames) continue;
        const size_t slot = static_cast<size_t>(at % kHistoryFrames);
        for (int c = 0; c < ch; ++c)
            out[static_cast<size_t>(f * ch + c)] = core_->history[slot * static_cast<size_t>(ch) + static_cast<size_t>(c)];
    }
    return out;
}

uint64_t AudioPlayer2::Underruns() const { return stream_ ? stream_->Underruns() : 0; }

void AudioPlayer2::OnTick(int32_t left, int32_t right) {
    if (!playing_ || !stream_) return;
    // The levels of what is heard: the stream's own volume, balance and mute taken in.
    if (const std::vector<float> gains = stream_->LineGains(); !gains.empty()) {
        left = LevelAfterGain(left, gains[0]);
        right = LevelAfterGain(right, gains[gains.size() > 1 ? 1 : 0]);
    }
    const uint64_t run = ++runs_;  // a handler that stops or restarts output ends this tick
    int64_t pos = stream_->Position();
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (pos != lastPos_) {
        lastPos_ = pos;
        lastMoveMs_ = now;
    }
    // The end: everything queued has been handed out and heard, or the position stays still
    // with nothing left to hand out (the server may keep the last few milliseconds of a
    // drained stream in its own latency for good).
    int64_t handed;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(core_->m);
        handed = core_->handedEnd;
        empty = core_->queue.empty();
    }
    const int64_t end = loadedEnd_;
    const bool atEnd = empty && handed >= end && (pos >= end || now - lastMoveMs_ >= kFrozenMs);
    if (atEnd) pos = end;

    while (!arrayEnds_.empty() && arrayEnds_.front() <= pos) {
        arrayEnds_.pop_front();
        if (events_.EndArrayPlay) events_.EndArrayPlay();
        if (run != runs_ || !playing_) return;
    }
    if (requestArmed_ && loadedEnd_ - pos < rate_ / 2) {
        requestArmed_ = false;
        if (events_.RequestOnLoadArray) events_.RequestOnLoadArray();
        if (run != runs_ || !playing_) return;
    }
    if (events_.Timer) events_.Timer(static_cast<int32_t>(std::clamp<int64_t>(pos - base_, 0, INT32_MAX)), left, right);
    if (run != runs_ || !playing_) return;
    // A handler may have queued more meanwhile: then it goes on.
    if (atEnd && loadedEnd_ == end) {
        stoppedAt_ = std::max<int64_t>(0, end - base_);
        stream_->Stop();
        playing_ = false;
        ++runs_;
        if (events_.EndPlay) events_.EndPlay();
    }
}

void AudioPlayer2::OnLost() {
    playing_ = false;
    playStatus_ = kDisconnected;
    ++runs_;
    if (events_.EndPlay) events_.EndPlay();
}

int32_t AudioPlayer2::DeviceCount() const { return device_.LastDevice(); }

int32_t AudioPlayer2::GetDevice() const { return device_.GetDevice(); }

void AudioPlayer2::SetDevice(int32_t index) {
    device_.SetDevice(index);
    // What plays goes over to the chosen device at once, so that the device heard and the
    // volume read for it agree.
    if (playing_ && stream_) stream_->MoveTo(device_);
}

bool AudioPlayer2::DeviceAvailable() const {
    bool none = false;
    device_.CurrentName(&none);
    return !none && !device_.DeviceName().empty();
}

std::string AudioPlayer2::DeviceName() const { return device_.DeviceName(); }

StreamLineState AudioPlayer2::LineState(bool* ok) const {
    const std::string name = device_.ResolvedName();
    *ok = !name.empty();
    return *ok ? server_.StreamLine(Direction::Playback, name, role_) : StreamLineState{};
}

void AudioPlayer2::SetLineState(const StreamLineState& s) {
    const std::string name = device_.ResolvedName();
    if (!name.empty()) server_.SetStreamLine(Direction::Playback, name, role_, s);
}

int32_t AudioPlayer2::Volume() const {
    bool ok = false;
    const StreamLineState s = LineState(&ok);
    return ok ? KnobFromVolume(pa_cvolume_max(&s.volume)) : 0;
}

void AudioPlayer2::SetVolume(int32_t volume) {
    bool ok = false;
    StreamLineState s = LineState(&ok);
    if (!ok) return;
    const pa_volume_t v = VolumeFromKnob(std::clamp(volume, 0, 65535));
    if (pa_cvolume_max(&s.volume) == PA_VOLUME_MUTED || v == PA_VOLUME_MUTED) {
        // A silent line has no balance left to keep: start again from the one last kept.
        const float balance = balance_;
        pa_cvolume_set(&s.volume, s.volume.channels, v);
        if (v != PA_VOLUME_MUTED && s.volume.channels == 2) pa_cvolume_set_balance(&s.volume, &s.map, balance);
    } else {
        pa_cvolume_scale(&s.volume, v);
    }
    SetLineState(s);
}

void AudioPlayer2::SetLine(int32_t line) {
    if (line == 0) line_ = line;
}

int32_t AudioPlayer2::LineVolume() const { return Volume(); }

void AudioPlayer2::SetLineVolume(int32_t volume) { SetVolume(volume); }

bool AudioPlayer2::LineHasBalance() const {
    bool ok = false;
    const StreamLineState s = LineState(&ok);
    return ok && pa_channel_map_can_balance(&s.map);
}

int32_t AudioPlayer2::LineBalance() const {
    bool ok = false;
    const StreamLineState s = LineState(&ok);
    float b = balance_;
    if (ok && pa_cvolume_max(&s.volume) != PA_VOLUME_MUTED) b = pa_cvolume_get_balance(&s.volume, &s.map);
    return static_cast<int32_t>(std::lround(b * 50.0f + 50.0f));
}

void AudioPlayer2::SetLineBalance(int32_t balance) {
    balance_ = (std::clamp(balance, 0, 100) - 50) / 50.0f;
    bool ok = false;
    StreamLineState s = LineState(&ok);
    if (!ok || !pa_channel_map_can_balance(&s.map)) return;
    pa_cvolume_set_balance(&s.volume, &s.map, balance_);
    SetLineState(s);
}

bool AudioPlayer2::LineMute() const {
    bool ok = false;
    const StreamLineState s = LineState(&ok);
    return ok && s.mute;
}

void AudioPlayer2::SetLineMute(bool mute) {
    bool ok = false;
    StreamLineState s = LineState(&ok);
    if (!ok) return;
    s.mute = mute;
    SetLineState(s);
}

bool AudioPlayer2::EqualizerEnabled() const {
    std::lock_guard<std::mutex> lock(core_->m);
    return core_->eqOn;
}

void AudioPlayer2::SetEqualizerEnabled(bool on) {
    std::lock_guard<std::mutex> lock(core_->m);
    core_->eqOn = on;
}

void AudioPlayer2::SetEqualizer(const std::vector<float>& gainsDb) {
    std::lock_guard<std::mutex> lock(core_->m);
    for (size_t b = 0; b < static_cast<size_t>(kBands); ++b) {
        const float g = b < gainsDb.size() && std::isfinite(gainsDb[b]) ? gainsDb[b] : 0.0f;
        core_->target[b] = std::clamp(g, -30.0f, 30.0f);
    }
}

std::array<float, AudioPlayer2::kBands> AudioPlayer2::EqualizerGains() const {
    std::lock_guard<std::mutex> lock(core_->m);
    return core_->target;
}

}  // namespace devices
