/*
 * Records from a PulseAudio source and hands the audio to a sink, and watches the input volume for
 * changes. The read callback copies fragments into a shared buffer on the server's thread and
 * posts one Drain, which passes them on the owner's thread through the silence gate to the sink,
 * then reports levels and runs the gain control. Stream state is guarded by the main-loop lock,
 * the buffer and its peaks by their own mutex. Stop and Lost share one order: tear the stream down
 * under the lock, drain what is left without it, then tell the sink that recording has ended.
 */
#include "platform/devices/Streams.h"

#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace devices {

// ---------------------------------------------------------------------------------------------
// InputVolumeWatcher

InputVolumeWatcher::InputVolumeWatcher(SoundServer& server, Device& recordDevice,
                                       std::function<void(int32_t)> changed)
    : server_(server), device_(recordDevice), changed_(std::move(changed)) {
    // The callback holds a bare this, so the destructor has to remove it before the object goes
    // away.
    listener_ = server_.AddChangeListener([this](ServerChange what) {
        if (what == ServerChange::Devices) Check();
    });
    Rebase();
}

InputVolumeWatcher::~InputVolumeWatcher() { server_.RemoveChangeListener(listener_); }

// Names the device and line together, since a remembered volume can be compared only with a later
// one of the same line.
std::string InputVolumeWatcher::Key() const {
    return device_.ResolvedName() + "#" + std::to_string(device_.Lines().Line());
}

void InputVolumeWatcher::Rebase() {
    key_ = Key();
    last_ = device_.Lines().Volume();
}

void InputVolumeWatcher::Check() {
    const std::string key = Key();
    // A different device or line gives a new starting value and no report. Going from a line at
    // 20000 to one at 50000 is not a volume change.
    if (key != key_) {
        Rebase();
        return;
    }
    const int32_t v = device_.Lines().Volume();
    if (v == last_) return;
    // Stored before the callback runs, so a check made from inside it finds nothing new.
    last_ = v;
    if (changed_) changed_(v);
}

// Takes a value that the gain control has just set. Remembering it here keeps the next Check()
// from reporting the same change twice.
void InputVolumeWatcher::Report(int32_t v) {
    key_ = Key();
    if (v == last_) return;
    last_ = v;
    if (changed_) changed_(v);
}

// ---------------------------------------------------------------------------------------------
// RecordStream

struct RecordStream::Core : std::enable_shared_from_this<RecordStream::Core> {
    SoundServer* server = nullptr;
    std::string role;  // main-loop lock held
    RecordEvents events;
    std::atomic<uint64_t> generation{0};
    // Raised in a callback on the server's thread and read by Overruns() without a lock, hence
    // atomic.
    std::atomic<uint64_t> overruns{0};

    // Owner's thread.
    RecordSink* sink = nullptr;
    Device* device = nullptr;
    const RecordSettings* settings = nullptr;
    InputVolumeWatcher* watcher = nullptr;
    Agc agc;
    SilenceGate gate;

    // Main-loop lock held.
    pa_stream* stream = nullptr;
    bool recording = false;
    std::string deviceName;  // the device asked for; "" = the server's default
    int rate = 44100;
    int channels = 2;
    SampleFormat format = SampleFormat::Int16;
    size_t frameBytes = 4;

    // Filled on the server's thread, emptied on the owner's.
    std::mutex pendingMutex;
    std::vector<uint8_t> pending;
    // Highest peaks since the last drain. They are taken and cleared together with the bytes they
    // belong to.
    float peakLeft = 0, peakRight = 0;
    // True while a drain is on its way, so many fragments lead to one posted call; Drain() clears
    // it in the same locked step that takes the data.
    bool drainPosted = false;

    void Post(std::function<void(Core&)> fn) { server->PostTo(*this, std::move(fn)); }

    void Peaks(const void* data, size_t frames, float& l, float& r) const {
        const size_t ch = static_cast<size_t>(channels);
        // Mono has no second sample, so both sides then measure channel 0. Channels after the
        // second are not measured.
        const size_t right = ch > 1 ? 1 : 0;
        if (format == SampleFormat::Int16) {
            const int16_t* p = static_cast<const int16_t*>(data);
            int m0 = 0, m1 = 0;
            for (size_t f = 0; f < frames; ++f) {
                // Widened to int first, because the positive of -32768 does not fit in 16 bits.
                // That sample gives a peak of exactly 1.0.
                m0 = std::max(m0, std::abs(static_cast<int>(p[f * ch])));
                m1 = std::max(m1, std::abs(static_cast<int>(p[f * ch + right])));
            }
            l = std::max(l, m0 / 32768.0f);
            r = std::max(r, m1 / 32768.0f);
        } else {
            const float* p = static_cast<const float*>(data);
            for (size_t f = 0; f < frames; ++f) {
                l = std::max(l, std::fabs(p[f * ch]));
                r = std::max(r, std::fabs(p[f * ch + right]));
            }
        }
    }

    // Server's thread: take everything readable.
    void ReadAvailable() {
        if (!stream) return;
        bool post = false;
        for (;;) {
            if (pa_stream_readable_size(stream) == 0) break;
            const void* data = nullptr;
            size_t n = 0;
            if (pa_stream_peek(stream, &data, &n) < 0) break;
            // An empty buffer must not be followed by a drop. A hole differs: it has a length but
            // no data, and does need one.
            if (n == 0) break;  // nothing left
            {
                std::lock_guard<std::mutex> g(pendingMutex);
                const size_t at = pending.size();
                pending.resize(at + n);
                if (data) {
                    std::memcpy(pending.data() + at, data, n);
                    Peaks(data, n / frameBytes, peakLeft, peakRight);
                } else {
                    std::memset(pending.data() + at, 0, n);  // a hole: silence
                }
                if (!drainPosted) {
                    drainPosted = true;
                    post = true;
                }
            }
            // Peek returns the same fragment until it is dropped, so without this the loop would
            // copy it again and again.
            pa_stream_drop(stream);
        }
        if (post) Post([](Core& c) { c.Drain(true); });
    }

    static void OnRead(pa_stream*, size_t, void* ud) { static_cast<Core*>(ud)->ReadAvailable(); }
    static void OnOverflow(pa_stream*, void* ud) { static_cast<Core*>(ud)->overruns.fetch_add(1); }

    static void OnState(pa_stream* s, void* ud) {
        auto* c = static_cast<Core*>(ud);
        const pa_stream_state_t st = pa_stream_get_state(s);
        // TearDown() clears recording and stream before it closes the stream, so a planned end
        // does not count as a loss.
        if ((st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) && c->recording && c->stream == s) {
            c->Post([](Core& core) { core.Lost(); });
        }
        // Wakes threads that wait on the main loop for a change of stream state.
        pa_threaded_mainloop_signal(c->server->mainloop(), 0);
    }

    // The server moved the stream to another device: when it did so because the device we
    // record from is gone, the recording ends as lost (what was read is kept). A stream on the
    // server's default device follows the default.
    static void OnMoved(pa_stream* s, void* ud) {
        auto* c = static_cast<Core*>(ud);
        if (!c->recording || c->stream != s || c->deviceName.empty()) return;
        c->Post([](Core& core) {
            std::string name;
            {
                SoundServer::Lock lk(*core.server);
                // The recording may have ended between the post and this call, so it is checked
                // again, and the name is copied while the lock guards it.
                if (!core.recording) return;
                name = core.deviceName;
            }
            if (!core.server->DeviceByName(Direction::Recording, name)) core.Lost();
        });
    }

    // Owner's thread: hand what was read to the sink; levels, gain control.
    void Drain(bool live) {
        std::vector<uint8_t> data;
        float l, r;
        {
            std::lock_guard<std::mutex> g(pendingMutex);
            // Swapping keeps the mutex held only briefly, so the sink can take its time without
            // blocking the read callback.
            data.swap(pending);
            l = peakLeft;
            r = peakRight;
            peakLeft = peakRight = 0;
            drainPosted = false;
        }
        const size_t frames = data.size() / frameBytes;
        if (frames == 0) return;
        const float peak = std::max(l, r);
        // The gate judges the whole batch by its one highest peak. Without settings everything is
        // kept.
        const bool keep = settings ? gate.Process(*settings, peak, frames, rate) : true;
        if (keep && sink) sink->RecordedFrames(data.data(), frames);
        // The last drain of a recording still feeds the sink, but the stream is gone, so levels
        // and gain are left alone.
        if (!live) return;
        // Levels are reported even for audio the gate has held back.
        if (events.Levels) events.Levels(LevelFromPeak(l), LevelFromPeak(r));
        if (settings && settings->AGCEnabled() && device) {
            MixerLines& lines = device->Lines();
            const int32_t knob = lines.Volume();
            const int32_t next = agc.Feed(*settings, peak, frames, rate, knob);
            if (next >= 0 && lines.SetVolume(next)) {
                // Read back because the line may settle on a value other than the one asked for.
                const int32_t now = lines.Volume();
                if (watcher) watcher->Report(now);
            }
        } else {
            // Drops a half-gathered window, so that switching the gain control on again starts
            // with fresh peaks.
            agc.Reset();
        }
    }

    void Lost() {  // owner's thread
        {
            SoundServer::Lock lk(*server);
            // Nothing more is read from the lost stream; what already reached the buffer goes out
            // in the drain below.
            TearDown(false);
        }
        generation.fetch_add(1);
        Drain(false);
        RecordSink* s = sink;
        // Cleared before the call, so a sink that starts a new recording from RecordingEnded does
        // not have its new sink wiped afterwards.
        sink = nullptr;
        if (s) s->RecordingEnded(true);
        if (events.Lost) events.Lost();
    }

    // Main-loop lock held.
    void TearDown(bool readRest) {
        recording = false;
        if (!stream) return;
        pa_stream* s = stream;
        // Has to come before stream is cleared, since ReadAvailable() returns at once when it is
        // null.
        if (readRest && pa_stream_get_state(s) == PA_STREAM_READY) ReadAvailable();
        stream = nullptr;
        server->UnregisterStream(Direction::Recording, pa_stream_get_index(s));
        // With the callbacks cleared, later events on the closing stream no longer reach this
        // Core.
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_overflow_callback(s, nullptr, nullptr);
        pa_stream_set_moved_callback(s, nullptr, nullptr);
        server->CloseStream(s, /*flushFirst=*/false);
    }
};

RecordStream::RecordStream(SoundServer& server) : server_(server), core_(std::make_shared<Core>()) {
    core_->server = &server;
}

// A recording still running ends here as a normal stop, so the sink is told and must still exist.
RecordStream::~RecordStream() { Stop(); }

// Start() reads the role once when it registers the stream, so a change takes effect with the next
// recording.
void RecordStream::SetRole(std::string role) {
    if (!server_.mainloop()) return;
    SoundServer::Lock l(server_);
    core_->role = std::move(role);
}

void RecordStream::SetEvents(RecordEvents events) { core_->events = std::move(events); }

bool RecordStream::Recording() const {
    if (!server_.mainloop()) return false;
    SoundServer::Lock l(server_);
    return core_->recording;
}

uint64_t RecordStream::Overruns() const { return core_->overruns.load(); }

int32_t RecordStream::Start(Device& device, int rate, int channels, SampleFormat format, RecordSink* sink,
                            const RecordSettings* settings, InputVolumeWatcher* watcher) {
    // Comes before the argument checks, so even a refused call ends the recording in progress.
    Stop();
    if (!sink || rate < 1000 || rate > 384000 || channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX) ||
        device.direction() != Direction::Recording)
        return kInvalidArgument;
    if (server_.Lost()) {
        // The old connection is gone; the next call finds a new one.
        server_.Connect();
        return kDisconnected;
    }
    if (!server_.Connected() && !server_.Connect()) return kDisconnected;
    bool none = false;
    const std::string name = device.CurrentName(&none);
    if (none) return kFailed;

    Core& c = *core_;
    c.sink = sink;
    c.device = &device;
    c.settings = settings;
    c.watcher = watcher;
    c.agc.Reset();
    c.gate.Reset();
    {
        std::lock_guard<std::mutex> g(c.pendingMutex);
        c.pending.clear();
        c.peakLeft = c.peakRight = 0;
        // A flag left true from an earlier recording would keep ReadAvailable() from ever posting
        // a drain.
        c.drainPosted = false;
    }

    SoundServer::Lock l(server_);
    // Checked again under the lock, because the connection can fail after the earlier test.
    if (!server_.ContextGood()) return kDisconnected;
    pa_sample_spec ss{format == SampleFormat::Int16 ? PA_SAMPLE_S16NE : PA_SAMPLE_FLOAT32NE,
                      static_cast<uint32_t>(rate), static_cast<uint8_t>(channels)};
    pa_channel_map map;
    // Not every channel count has a default layout; for the others the map is filled up with
    // auxiliary positions.
    if (!pa_channel_map_init_auto(&map, ss.channels, PA_CHANNEL_MAP_DEFAULT))
        pa_channel_map_init_extend(&map, ss.channels, PA_CHANNEL_MAP_AUX);
    pa_stream* s = pa_stream_new(server_.context(), "Recording", &ss, &map);
    if (!s) return kFailed;
    c.stream = s;
    // The format fields are set before connecting, because the callbacks use them as soon as data
    // arrives.
    c.rate = rate;
    c.channels = channels;
    c.format = format;
    c.frameBytes = pa_frame_size(&ss);
    c.recording = true;
    c.deviceName = name;
    pa_stream_set_state_callback(s, &Core::OnState, &c);
    pa_stream_set_moved_callback(s, &Core::OnMoved, &c);
    pa_stream_set_read_callback(s, &Core::OnRead, &c);
    pa_stream_set_overflow_callback(s, &Core::OnOverflow, &c);
    pa_buffer_attr attr;
    // The value -1 leaves the choice to the server. The fields on the next line matter only for
    // playback.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // The fragment size sets how often audio arrives: 20 ms of 16-bit stereo at 44100 Hz is 882
    // frames, or 3528 bytes.
    attr.fragsize = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(device.TimeInterval()) * PA_USEC_PER_MSEC, &ss));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    // A null name asks for the server's default source.
    if (pa_stream_connect_record(s, name.empty() ? nullptr : name.c_str(), &attr, flags) < 0) {
        c.generation.fetch_add(1);
        c.TearDown(false);
        c.sink = nullptr;
        return kFailed;
    }
    if (!server_.WaitStreamReady(s)) {
        c.generation.fetch_add(1);
        c.TearDown(false);
        c.sink = nullptr;
        return server_.ContextGood() ? kFailed : kDisconnected;
    }
    // The device actually attached, which is how a recording on the default gets registered under
    // a real name.
    const char* dev = pa_stream_get_device_name(s);
    server_.RegisterStream(Direction::Recording, dev ? dev : "", c.role, pa_stream_get_index(s), map);
    // Started corked so that the line's volume and mute are in place before the first sample;
    // the server handles the requests in order.
    if (pa_operation* op = pa_stream_cork(s, 0, nullptr, nullptr)) pa_operation_unref(op);
    return kOk;
}

void RecordStream::Stop() {
    Core& c = *core_;
    const uint64_t gen = c.generation.fetch_add(1);
    (void)gen;
    bool was = false;
    if (server_.mainloop()) {
        SoundServer::Lock l(server_);
        // Noted before TearDown() clears the stream. It makes a repeated Stop() quiet: the sink
        // hears of each end once.
        was = c.stream != nullptr;
        c.TearDown(true);
    }
    if (!was) return;
    // Runs after the lock is released, so the sink is not called with the main loop held.
    c.Drain(false);
    RecordSink* s = c.sink;
    c.sink = nullptr;
    if (s) s->RecordingEnded(false);
}

}  // namespace devices
