#include "platform/devices/Streams.h"

#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace devices {

namespace {

constexpr int64_t kLevelBlockMs = 10;
constexpr pa_usec_t kFrozenUsec = 100 * PA_USEC_PER_MSEC;  // end of play: position still this long
constexpr int64_t kEndWindowMs = 50;                        // ... and this close to the end


}  // namespace

struct PlaybackStream::Core : std::enable_shared_from_this<PlaybackStream::Core> {
    SoundServer* server = nullptr;
    std::string role;  // main-loop lock held
    PlaybackEvents events;
    std::atomic<uint64_t> generation{0};
    std::atomic<uint64_t> underruns{0};

    // Everything below: main-loop lock held.
    PlayState state = PlayState::Stopped;
    pa_stream* stream = nullptr;
    pa_time_event* tick = nullptr;
    pa_operation* drainOp = nullptr;
    PlaybackSource* source = nullptr;
    std::string deviceName;  // "" = the server's default
    int32_t bufferMs = 500;
    int32_t intervalMs = 50;
    int rate = 44100;
    int channels = 2;
    int64_t end = 0;
    int64_t segStart = 0;   // the frame the current stream began with
    int64_t writePos = 0;   // next frame to write
    int64_t position = 0;   // last known heard position (kept after stop and while paused)
    int64_t taken = 0;      // how far the device had taken the stream when it was halted
    bool allWritten = false;
    bool triggered = false;
    bool endPosted = false;
    pa_usec_t lastMove = 0;
    int64_t lastTickPos = -1;
    struct Block {
        int64_t start;
        float left, right;
    };
    std::deque<Block> blocks;
    float lastLeft = 0, lastRight = 0;

    int64_t CurrentPosition() {
        if (!stream) return position;
        pa_usec_t t = 0;
        if (pa_stream_get_time(stream, &t) < 0) return std::clamp(position, segStart, writePos);
        const int64_t played = static_cast<int64_t>((static_cast<long double>(t) * rate) / PA_USEC_PER_SEC);
        position = std::clamp(segStart + played, segStart, writePos);
        return position;
    }

    // How far the device has taken the stream by the last timing report: what it has played
    // plus what sits in its own buffer.
    int64_t TakenFrames() {
        const pa_timing_info* ti = stream ? pa_stream_get_timing_info(stream) : nullptr;
        if (!ti || ti->read_index_corrupt) return std::clamp(position + SinkLatencyFrames(), segStart, writePos);
        const int64_t frameBytes = static_cast<int64_t>(sizeof(float)) * channels;
        return std::clamp(segStart + std::max<int64_t>(ti->read_index, 0) / frameBytes, segStart, writePos);
    }

    // Main-loop lock held. Stops the device taking more of the stream, learns how far it got
    // and keeps the position where the sound halted. The position between two timing reports
    // is an estimate that runs on at the clock's pace; a device that fell behind under load has
    // not played that far, and nothing past what it took will be heard.
    void Halt() {
        if (server->ContextGood()) {
            server->WaitOperation(pa_stream_cork(stream, 1, nullptr, nullptr));
            server->WaitOperation(pa_stream_update_timing_info(stream, nullptr, nullptr));
        }
        const int64_t at = CurrentPosition();
        taken = TakenFrames();
        position = std::min(at, taken);
    }

    int64_t SinkLatencyFrames() const {
        const pa_timing_info* ti = stream ? pa_stream_get_timing_info(stream) : nullptr;
        if (!ti) return 0;
        return static_cast<int64_t>(ti->sink_usec) * rate / static_cast<int64_t>(PA_USEC_PER_SEC);
    }

    void Post(std::function<void(Core&)> fn) { server->PostTo(*this, std::move(fn)); }

    void NoteBlocks(const float* data, size_t frames) {
        const size_t block = std::max<size_t>(1, static_cast<size_t>(rate * kLevelBlockMs / 1000));
        for (size_t i = 0; i < frames; i += block) {
            const size_t n = std::min(block, frames - i);
            float l = 0, r = 0;
            for (size_t f = 0; f < n; ++f) {
                const float* fr = data + (i + f) * static_cast<size_t>(channels);
                l = std::max(l, std::fabs(fr[0]));
                r = std::max(r, std::fabs(fr[channels > 1 ? 1 : 0]));
            }
            blocks.push_back({writePos + static_cast<int64_t>(i), l, r});
        }
    }

    void Fill(size_t nbytes) {
        const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels);
        while (!allWritten && nbytes >= frameBytes) {
            size_t frames = std::min<int64_t>(static_cast<int64_t>(nbytes / frameBytes), end - writePos);
            if (frames == 0 || !source) {
                allWritten = true;
                break;
            }
            void* buf = nullptr;
            size_t len = frames * frameBytes;
            if (pa_stream_begin_write(stream, &buf, &len) < 0 || !buf) break;
            frames = std::min(frames, len / frameBytes);
            size_t got = source->ReadFrames(writePos, static_cast<float*>(buf), frames);
            got = std::min(got, frames);
            if (got > 0) {
                NoteBlocks(static_cast<const float*>(buf), got);
                pa_stream_write(stream, buf, got * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
                writePos += static_cast<int64_t>(got);
                nbytes -= std::min(nbytes, got * frameBytes);
            } else {
                pa_stream_cancel_write(stream);
            }
            if (writePos >= end || (got < frames && source->AtEnd(writePos))) allWritten = true;
            if (got < frames) break;  // a streaming source has no more for now
        }
        if (allWritten && !triggered) {
            // Data shorter than the prebuffer would never start: start it now, and learn from
            // the server when the last frame has been played.
            triggered = true;
            if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr)) pa_operation_unref(op);
            drainOp = pa_stream_drain(stream, &Core::OnDrained, this);
        }
    }

    static void OnDrained(pa_stream* s, int success, void* ud) {
        auto* c = static_cast<Core*>(ud);
        if (c->drainOp) {
            pa_operation_unref(c->drainOp);
            c->drainOp = nullptr;
        }
        if (success && c->stream == s && !c->endPosted) {
            c->endPosted = true;
            c->Post([](Core& core) { core.Ended(); });
        }
    }

    static void OnWrite(pa_stream*, size_t nbytes, void* ud) { static_cast<Core*>(ud)->Fill(nbytes); }

    static void OnUnderflow(pa_stream*, void* ud) { static_cast<Core*>(ud)->underruns.fetch_add(1); }

    static void OnState(pa_stream* s, void* ud) {
        auto* c = static_cast<Core*>(ud);
        const pa_stream_state_t st = pa_stream_get_state(s);
        if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) {
            if (c->state == PlayState::Playing && c->stream == s) {
                c->Post([](Core& core) { core.Lost(); });
            }
        }
        pa_threaded_mainloop_signal(c->server->mainloop(), 0);
    }

    // The server moved the stream to another device: when it did so because the device we
    // play on is gone, playback ends as lost. A stream on the server's default device follows
    // the default.
    static void OnMoved(pa_stream* s, void* ud) {
        auto* c = static_cast<Core*>(ud);
        if (c->state != PlayState::Playing || c->stream != s || c->deviceName.empty()) return;
        c->Post([](Core& core) {
            std::string name;
            {
                SoundServer::Lock lk(*core.server);
                if (core.state != PlayState::Playing) return;
                name = core.deviceName;
            }
            if (!core.server->DeviceByName(Direction::Playback, name)) core.Lost();
        });
    }

    void Lost() {  // owner's thread
        {
            SoundServer::Lock l(*server);
            TearDown();
            state = PlayState::Stopped;
        }
        generation.fetch_add(1);
        if (events.Lost) events.Lost();
    }

    void Ended() {  // owner's thread
        {
            SoundServer::Lock l(*server);
            position = taken = writePos;
            TearDown();
            state = PlayState::Stopped;
        }
        generation.fetch_add(1);
        if (events.PlayEnded) events.PlayEnded();
    }

    static void OnTick(pa_mainloop_api*, pa_time_event* e, const struct timeval*, void* ud) {
        auto* c = static_cast<Core*>(ud);
        if (!c->stream || c->state != PlayState::Playing) return;
        const int64_t pos = c->CurrentPosition();
        // Levels of what is being heard.
        bool any = false;
        float l = 0, r = 0;
        while (!c->blocks.empty() && c->blocks.front().start < pos) {
            l = std::max(l, c->blocks.front().left);
            r = std::max(r, c->blocks.front().right);
            c->blocks.pop_front();
            any = true;
        }
        if (any) {
            c->lastLeft = l;
            c->lastRight = r;
        }
        const int32_t ll = LevelFromPeak(c->lastLeft), lr = LevelFromPeak(c->lastRight);
        c->Post([ll, lr](Core& core) {
            if (core.events.Levels) core.events.Levels(ll, lr);
        });
        // End of play: everything written and the position frozen near its end.
        const pa_usec_t now = pa_rtclock_now();
        if (pos != c->lastTickPos) {
            c->lastTickPos = pos;
            c->lastMove = now;
        } else if (c->allWritten && !c->endPosted && now - c->lastMove >= kFrozenUsec &&
                   c->writePos - pos <= c->rate * kEndWindowMs / 1000 + c->SinkLatencyFrames()) {
            c->endPosted = true;
            c->Post([](Core& core) { core.Ended(); });
        }
        const pa_usec_t period = static_cast<pa_usec_t>(std::clamp(c->intervalMs, 10, 100)) * PA_USEC_PER_MSEC;
        pa_context_rttime_restart(c->server->context(), e, now + period);
    }

    // Main-loop lock held. Callbacks are detached before the stream is disconnected, and the
    // stream is released only once the server has confirmed the end.
    void TearDown() {
        if (tick) {
            pa_threaded_mainloop_get_api(server->mainloop())->time_free(tick);
            tick = nullptr;
        }
        if (drainOp) {
            pa_operation_cancel(drainOp);
            pa_operation_unref(drainOp);
            drainOp = nullptr;
        }
        if (!stream) return;
        pa_stream* s = stream;
        stream = nullptr;
        server->UnregisterStream(Direction::Playback, pa_stream_get_index(s));
        pa_stream_set_write_callback(s, nullptr, nullptr);
        pa_stream_set_underflow_callback(s, nullptr, nullptr);
        pa_stream_set_moved_callback(s, nullptr, nullptr);
        server->CloseStream(s, /*flushFirst=*/true);
        blocks.clear();
    }
};

PlaybackStream::PlaybackStream(SoundServer& server) : server_(server), core_(std::make_shared<Core>()) {
    core_->server = &server;
}

PlaybackStream::~PlaybackStream() { Stop(); }

void PlaybackStream::SetRole(std::string role) {
    if (!server_.mainloop()) return;
    SoundServer::Lock l(server_);
    core_->role = std::move(role);
}

void PlaybackStream::SetEvents(PlaybackEvents events) { core_->events = std::move(events); }

PlayState PlaybackStream::State() const {
    if (!server_.mainloop()) return PlayState::Stopped;
    SoundServer::Lock l(server_);
    return core_->state;
}

int64_t PlaybackStream::Position() const {
    if (!server_.mainloop()) return core_->position;
    SoundServer::Lock l(server_);
    return core_->state == PlayState::Playing ? core_->CurrentPosition() : core_->position;
}

int64_t PlaybackStream::TakenByDevice() const {
    if (!server_.mainloop()) return core_->taken;
    SoundServer::Lock l(server_);
    return core_->state == PlayState::Playing && core_->stream ? core_->TakenFrames() : core_->taken;
}

uint64_t PlaybackStream::Underruns() const { return core_->underruns.load(); }

int32_t PlaybackStream::Play(const Device& device, PlaybackSource* source, int rate, int channels,
                             int64_t start, int64_t end) {
    Stop();
    if (!source || rate < 1000 || rate > 384000 || channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX) ||
        start < 0 || end <= start)
        return kInvalidArgument;
    if (device.direction() != Direction::Playback) return kInvalidArgument;
    bool none = false;
    const std::string name = device.CurrentName(&none);
    if (none) return kFailed;
    if (!server_.Connected() && !server_.Connect()) return kDisconnected;
    {
        SoundServer::Lock l(server_);
        Core& c = *core_;
        c.source = source;
        c.deviceName = name;
        c.bufferMs = device.BufferSize();
        c.intervalMs = device.TimeInterval();
        c.rate = rate;
        c.channels = channels;
        c.end = end;
    }
    return Open(start);
}

int32_t PlaybackStream::Open(int64_t from) {
    SoundServer::Lock l(server_);
    Core& c = *core_;
    if (!server_.ContextGood()) return kDisconnected;
    pa_sample_spec ss{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(c.rate), static_cast<uint8_t>(c.channels)};
    pa_channel_map map;
    if (!pa_channel_map_init_auto(&map, ss.channels, PA_CHANNEL_MAP_DEFAULT))
        pa_channel_map_init_extend(&map, ss.channels, PA_CHANNEL_MAP_AUX);
    pa_stream* s = pa_stream_new(server_.context(), "Playback", &ss, &map);
    if (!s) return kFailed;
    c.stream = s;
    c.segStart = c.writePos = c.position = c.taken = from;
    c.allWritten = c.triggered = c.endPosted = false;
    c.lastTickPos = -1;
    c.lastMove = pa_rtclock_now();
    c.blocks.clear();
    c.lastLeft = c.lastRight = 0;
    c.state = PlayState::Playing;
    pa_stream_set_state_callback(s, &Core::OnState, &c);
    pa_stream_set_moved_callback(s, &Core::OnMoved, &c);
    pa_stream_set_write_callback(s, &Core::OnWrite, &c);
    pa_stream_set_underflow_callback(s, &Core::OnUnderflow, &c);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(c.bufferMs) * PA_USEC_PER_MSEC, &ss));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(c.intervalMs) * PA_USEC_PER_MSEC, &ss));
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    // The program's own line on this device (volume, mute) is applied once the stream is up.
    if (pa_stream_connect_playback(s, c.deviceName.empty() ? nullptr : c.deviceName.c_str(), &attr, flags, nullptr,
                                   nullptr) < 0) {
        c.state = PlayState::Stopped;
        c.generation.fetch_add(1);
        c.TearDown();
        return kFailed;
    }
    if (!server_.WaitStreamReady(s)) {
        c.state = PlayState::Stopped;
        c.generation.fetch_add(1);
        c.TearDown();
        return server_.ContextGood() ? kFailed : kDisconnected;
    }
    const char* dev = pa_stream_get_device_name(s);
    server_.RegisterStream(Direction::Playback, dev ? dev : "", c.role, pa_stream_get_index(s), map);
    // Started corked so that the line's volume and mute are in place before the first sample;
    // the server handles the requests in order.
    if (pa_operation* op = pa_stream_cork(s, 0, nullptr, nullptr)) pa_operation_unref(op);
    const pa_usec_t period = static_cast<pa_usec_t>(std::clamp(c.intervalMs, 10, 100)) * PA_USEC_PER_MSEC;
    c.tick = pa_context_rttime_new(server_.context(), pa_rtclock_now() + period, &Core::OnTick, &c);
    return kOk;
}

int32_t PlaybackStream::Pause() {
    if (!server_.mainloop()) return kFailed;
    SoundServer::Lock l(server_);
    Core& c = *core_;
    if (c.state != PlayState::Playing || !c.stream) return kFailed;
    // Halt the sound first, then read where it halted.
    c.Halt();
    c.generation.fetch_add(1);
    c.TearDown();
    c.state = PlayState::Paused;
    return kOk;
}

int32_t PlaybackStream::Resume() {
    {
        SoundServer::Lock l(server_);
        if (core_->state != PlayState::Paused) return kFailed;
        if (core_->position >= core_->end) {
            core_->state = PlayState::Stopped;
            return kFailed;
        }
    }
    if (!server_.Connected() && !server_.Connect()) {
        SoundServer::Lock l(server_);
        core_->state = PlayState::Stopped;
        return kDisconnected;
    }
    int64_t from;
    {
        SoundServer::Lock l(server_);
        from = core_->position;
    }
    const int32_t rc = Open(from);
    if (rc != kOk) {
        SoundServer::Lock l(server_);
        core_->state = PlayState::Stopped;
    }
    return rc;
}

int32_t PlaybackStream::Seek(int64_t frame) {
    PlayState st;
    {
        SoundServer::Lock l(server_);
        st = core_->state;
        if (st == PlayState::Stopped || frame < 0 || frame >= core_->end) return kInvalidArgument;
        if (st == PlayState::Paused) {
            core_->position = frame;
            return kOk;
        }
        core_->generation.fetch_add(1);
        core_->TearDown();
    }
    const int32_t rc = Open(frame);
    if (rc != kOk) {
        SoundServer::Lock l(server_);
        core_->state = PlayState::Stopped;
    }
    return rc;
}

void PlaybackStream::Refill() {
    if (!server_.mainloop()) return;
    SoundServer::Lock l(server_);
    Core& c = *core_;
    if (c.state != PlayState::Playing || !c.stream || c.allWritten) return;
    if (pa_stream_get_state(c.stream) != PA_STREAM_READY) return;
    const size_t writable = pa_stream_writable_size(c.stream);
    if (writable == static_cast<size_t>(-1) || writable == 0) return;
    c.Fill(writable);
    // After running dry the server waits for a full prebuffer; start at once instead.
    if (pa_operation* op = pa_stream_trigger(c.stream, nullptr, nullptr)) pa_operation_unref(op);
}

int32_t PlaybackStream::MoveTo(const Device& device) {
    if (device.direction() != Direction::Playback) return kInvalidArgument;
    bool none = false;
    const std::string name = device.CurrentName(&none);
    if (none) return kInvalidArgument;
    if (!server_.mainloop()) return kFailed;
    // The server's default device is moved to by its present name; the stream then keeps
    // following the default, as one started there does.
    const std::string target = name.empty() ? server_.DefaultDeviceName(Direction::Playback) : name;
    SoundServer::Lock l(server_);
    Core& c = *core_;
    if (c.state != PlayState::Playing || !c.stream) {
        c.deviceName = name;
        return kOk;
    }
    if (!server_.ContextGood()) return kDisconnected;
    if (target.empty() || !server_.MoveStream(Direction::Playback, pa_stream_get_index(c.stream), target))
        return kFailed;
    // Set before the server's notice of the move is handled, which checks the device.
    c.deviceName = name;
    return kOk;
}

std::vector<float> PlaybackStream::LineGains() const {
    if (!server_.mainloop()) return {};
    SoundServer::Lock l(server_);
    if (core_->state != PlayState::Playing || !core_->stream) return {};
    return server_.StreamGains(Direction::Playback, pa_stream_get_index(core_->stream));
}

void PlaybackStream::Stop() {
    if (!server_.mainloop()) {
        core_->generation.fetch_add(1);
        return;
    }
    SoundServer::Lock l(server_);
    Core& c = *core_;
    if (c.state == PlayState::Playing && c.stream) c.Halt();
    // After the halt, which lets the server's thread run while it waits: what that thread
    // handed over until now (a level measured meanwhile) is of a playback that is over.
    c.generation.fetch_add(1);
    c.TearDown();
    c.state = PlayState::Stopped;
}

}  // namespace devices
