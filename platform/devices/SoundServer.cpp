/*
 * Turns PulseAudio's asynchronous calls into blocking ones over one context on a threaded main
 * loop. A request takes the main-loop lock, starts an operation whose callback fills a struct on
 * the caller's stack, and sleeps in WaitOperation, which gives the lock up meanwhile, until a
 * callback signals the loop or a timer fires. Connect has to succeed first; without a ready
 * context, device queries come back empty and device setters return false. Volume and mute lines
 * for the program's own streams are kept locally, outlive a lost connection and are pushed to the
 * streams registered on them. Server changes travel the other way, through the dispatcher to the
 * listeners.
 */
#include "platform/devices/SoundServer.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>

namespace devices {

namespace {

// The 0 means the signal does not wait for the woken thread to accept it; that thread goes on once
// the callback has returned and the loop releases its lock.
void SignalMainloop(pa_operation*, void* ml) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ml), 0);
}

void SignalOnStreamState(pa_stream*, void* ml) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ml), 0);
}

// Starts as false, so an operation that is cancelled or gets no answer reads the same as a
// refusal.
struct SuccessResult {
    bool ok = false;
};

void OnSuccess(pa_context*, int success, void* ud) {
    static_cast<SuccessResult*>(ud)->ok = success != 0;
}

// Sinks and sources describe themselves with fields of the same names.
template <class Port>
std::vector<PortInfo> PortsOf(Port** ports, uint32_t n) {
    std::vector<PortInfo> out;
    for (uint32_t i = 0; i < n; ++i) {
        // Null entries are skipped, so the result can be shorter than n; a missing name or
        // description becomes an empty string.
        if (ports[i]) out.push_back({ports[i]->name ? ports[i]->name : "",
                                     ports[i]->description ? ports[i]->description : ""});
    }
    return out;
}

template <class Info>
DeviceInfo InfoOf(const Info* i) {
    DeviceInfo d;
    d.name = i->name ? i->name : "";
    d.description = i->description ? i->description : d.name;
    d.volume = i->volume;
    d.map = i->channel_map;
    d.mute = i->mute != 0;
    d.ports = PortsOf(i->ports, i->n_ports);
    if (i->active_port && i->active_port->name) d.activePort = i->active_port->name;
    return d;
}

struct Collector {
    std::vector<DeviceInfo> list;
};

// Called once per sink with eol 0, then a last time with eol positive at the end or negative on an
// error. That last call adds nothing, so a lookup that fails on the server shows up as an empty
// list.
void OnSinkInfo(pa_context*, const pa_sink_info* i, int eol, void* ud) {
    if (eol == 0 && i) static_cast<Collector*>(ud)->list.push_back(InfoOf(i));
}

void OnSourceInfo(pa_context*, const pa_source_info* i, int eol, void* ud) {
    if (eol == 0 && i) static_cast<Collector*>(ud)->list.push_back(InfoOf(i));
}

struct ServerNames {
    std::string sink, source;
};

void OnServerInfo(pa_context*, const pa_server_info* i, void* ud) {
    auto* n = static_cast<ServerNames*>(ud);
    if (!i) return;
    n->sink = i->default_sink_name ? i->default_sink_name : "";
    n->source = i->default_source_name ? i->default_source_name : "";
}

// Lives on the stack of the waiting thread, which must free the timer before it returns; otherwise
// OnTimeout would write into a dead frame. Both sides touch `fired` with the main-loop lock held.
struct Timeout {
    pa_threaded_mainloop* ml;
    bool fired = false;
};

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* ud) {
    auto* t = static_cast<Timeout*>(ud);
    t->fired = true;
    pa_threaded_mainloop_signal(t->ml, 0);
}

StreamLineState DefaultLine() {
    StreamLineState s;
    pa_channel_map_init_stereo(&s.map);
    pa_cvolume_set(&s.volume, 2, PA_VOLUME_NORM);
    return s;
}

}  // namespace

// PA_VOLUME_NORM (65536) maps to 65535, and amplified volumes above it are clamped there too. An
// invalid volume gives 0.
int32_t KnobFromVolume(pa_volume_t v) {
    if (!PA_VOLUME_IS_VALID(v)) return 0;
    const double k = std::round(static_cast<double>(v) * 65535.0 / PA_VOLUME_NORM);
    return static_cast<int32_t>(std::clamp(k, 0.0, 65535.0));
}

// Inverse of KnobFromVolume, and rounding keeps a knob value stable over the round trip: knob
// 32768 becomes volume 32769, which converts back to 32768. Knobs outside 0..65535 are clamped
// first.
pa_volume_t VolumeFromKnob(int32_t knob) {
    knob = std::clamp(knob, 0, 65535);
    return static_cast<pa_volume_t>(
        std::llround(static_cast<double>(knob) * PA_VOLUME_NORM / 65535.0));
}

// The sign is ignored. A peak of 1.0 gives 100, 0.5 gives 94 (about 6 dB less) and 0.1 gives 80;
// anything at or below 0.00001 ends at 0.
int32_t LevelFromPeak(float peak) {
    peak = std::fabs(peak);
    // Written as a negated comparison so that NaN gives 0 as well; it also keeps zero away from
    // the logarithm.
    if (!(peak > 0.0f)) return 0;
    const double level = 100.0 + 20.0 * std::log10(static_cast<double>(peak));
    return static_cast<int32_t>(std::lround(std::clamp(level, 0.0, 100.0)));
}

SoundServer::SoundServer(Dispatcher dispatcher, std::string server)
    : dispatcher_(std::move(dispatcher)), address_(std::move(server)), alive_(std::make_shared<std::atomic<bool>>(true)) {
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_) {
        pa_threaded_mainloop_set_name(mainloop_, "sonvia-sound");
        // When the thread cannot start, mainloop_ goes back to null. The public calls that take
        // the lock test for that first, since Lock needs a real main loop.
        if (pa_threaded_mainloop_start(mainloop_) < 0) {
            pa_threaded_mainloop_free(mainloop_);
            mainloop_ = nullptr;
        }
    }
}

SoundServer::~SoundServer() {
    // Cleared first so that notifications already queued at the dispatcher do nothing when they
    // run later.
    alive_->store(false);
    if (!mainloop_) return;
    {
        Lock l(*this);
        DropContext();
    }
    // The lock must be released by now: stopping joins the loop's thread, which needs that lock to
    // finish.
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
}

// Forgets the registered streams because their indices belong to this connection. The lines in
// lines_ stay, so volumes and mutes carry over to the next one.
void SoundServer::DropContext() {
    if (!context_) return;
    // Both callbacks go before the disconnect; otherwise the resulting TERMINATED state would
    // reach ContextState and be announced as a loss.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    liveStreams_.clear();
}

bool SoundServer::ContextGood() const {
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool SoundServer::Connected() const {
    if (!mainloop_) return false;
    Lock l(*this);
    return ContextGood();
}

bool SoundServer::Connect(int timeoutMs) {
    if (!mainloop_) return false;
    Lock l(*this);
    if (ContextGood()) return true;
    DropContext();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Sonvia");
    if (!context_) return false;
    pa_context_set_state_callback(context_, &SoundServer::ContextState, this);
    if (pa_context_connect(context_, address_.empty() ? nullptr : address_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        DropContext();
        return false;
    }
    Timeout timeout{mainloop_};
    // The deadline is at least 1 ms ahead. Without the max, a negative timeout would turn into a
    // huge unsigned number of microseconds.
    pa_time_event* te = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(std::max(timeoutMs, 1)) * PA_USEC_PER_MSEC,
        &OnTimeout, &timeout);
    // Any signal on the loop ends the wait, not just the awaited one, so the state is read again
    // on each pass.
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(context_);
        if (st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st) || timeout.fired) break;
        pa_threaded_mainloop_wait(mainloop_);
    }
    if (te) pa_threaded_mainloop_get_api(mainloop_)->time_free(te);
    if (!ContextGood()) {
        DropContext();
        return false;
    }
    pa_context_set_subscribe_callback(context_, &SoundServer::Subscribed, this);
    const auto mask = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CARD |
        PA_SUBSCRIPTION_MASK_SERVER);
    // Nothing waits for this reply; dropping the reference does not cancel the request. Stream
    // events are left out of the mask, so volume changes on the program's own streams do not raise
    // Devices.
    if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) pa_operation_unref(op);
    lost_.store(false);
    return true;
}

void SoundServer::ContextState(pa_context* c, void* self) {
    auto* s = static_cast<SoundServer*>(self);
    const pa_context_state_t st = pa_context_get_state(c);
    // Runs on a state change with the main-loop lock held. The exchange lets one Lost through
    // until a successful Connect resets lost_, and a context that is no longer the current one is
    // not reported.
    if ((st == PA_CONTEXT_FAILED || st == PA_CONTEXT_TERMINATED) && c == s->context_) {
        if (!s->lost_.exchange(true)) s->Notify(ServerChange::Lost);
    }
    pa_threaded_mainloop_signal(s->mainloop_, 0);
}

// Server events come in bursts. While a Devices notification is still queued, further events are
// folded into it.
void SoundServer::Subscribed(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
    auto* s = static_cast<SoundServer*>(self);
    if (!s->changePosted_.exchange(true)) s->Notify(ServerChange::Devices);
}

void SoundServer::Notify(ServerChange what) {
    if (!dispatcher_) return;
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    // The task holds a raw `this`, so it checks the alive flag before touching a member. That is
    // sufficient because the tasks and the destructor run on the same owner's thread.
    dispatcher_([this, alive, what] {
        auto a = alive.lock();
        if (!a || !a->load()) return;
        // Reset before the listeners run, so a change that arrives while they are reading the
        // devices posts a new notification.
        if (what == ServerChange::Devices) changePosted_.store(false);
        std::vector<std::function<void(ServerChange)>> fns;
        {
            std::lock_guard<std::mutex> g(listenersMutex_);
            // Listeners are called from a copy, outside the mutex, so they may add or remove
            // listeners without deadlock. Such changes take effect from the next notification.
            for (auto& [id, fn] : listeners_) fns.push_back(fn);
        }
        for (auto& fn : fns) fn(what);
    });
}

int SoundServer::AddChangeListener(std::function<void(ServerChange)> fn) {
    std::lock_guard<std::mutex> g(listenersMutex_);
    // Ids start at 1, which leaves 0 free to mean "not registered".
    const int id = nextListener_++;
    listeners_[id] = std::move(fn);
    return id;
}

void SoundServer::RemoveChangeListener(int id) {
    std::lock_guard<std::mutex> g(listenersMutex_);
    listeners_.erase(id);
}

// Something must signal the main loop when `done` may have changed, because the condition is
// tested only after a wake-up. A condition that already holds succeeds even on a dead connection.
bool SoundServer::WaitFor(const std::function<bool()>& done) {
    if (done()) return true;
    if (!ContextGood()) return false;
    Timeout timeout{mainloop_};
    pa_time_event* te = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(std::max(replyTimeoutMs_, 1)) * PA_USEC_PER_MSEC,
        &OnTimeout, &timeout);
    while (!done() && ContextGood() && !timeout.fired) pa_threaded_mainloop_wait(mainloop_);
    if (te) pa_threaded_mainloop_get_api(mainloop_)->time_free(te);
    const bool ok = done();
    // Disconnecting puts the context in TERMINATED, so ContextState announces the loss and later
    // calls fail at their ContextGood test instead of waiting out another timeout.
    if (!ok && timeout.fired && ContextGood()) {
        // The server does not answer: give the connection up so nothing waits on it again.
        pa_context_disconnect(context_);
    }
    return ok;
}

// True means only that the server replied, not that it agreed; callers that need the outcome also
// test their SuccessResult or the collected list. A null operation, as returned when a request
// could not be sent, gives false.
bool SoundServer::WaitOperation(pa_operation* op) {
    if (!op) return false;
    // The result callbacks do not signal the loop themselves; the operation's change of state
    // does.
    pa_operation_set_state_callback(op, &SignalMainloop, mainloop_);
    WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    // Cancelling guarantees that the result callback is not called any more. It points at a struct
    // on the caller's stack, which is gone soon after this returns.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(op, nullptr, nullptr);
    pa_operation_unref(op);
    return done;
}

// Installs no state callback, so the stream's own must signal the main loop. The wait also ends on
// failure, hence the second look at the state.
bool SoundServer::WaitStreamReady(pa_stream* s) {
    WaitFor([s] {
        const pa_stream_state_t st = pa_stream_get_state(s);
        return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
    });
    return pa_stream_get_state(s) == PA_STREAM_READY && ContextGood();
}

void SoundServer::CloseStream(pa_stream* s, bool flushFirst) {
    // Replaces the stream's own state callback so that the waits below are woken.
    pa_stream_set_state_callback(s, &SignalOnStreamState, mainloop_);
    const pa_stream_state_t st = pa_stream_get_state(s);
    if (flushFirst && st == PA_STREAM_READY && ContextGood()) WaitOperation(pa_stream_flush(s, nullptr, nullptr));
    // A stream that was never connected, or has already failed or ended, has nothing to disconnect
    // and is just released.
    if (st == PA_STREAM_READY || st == PA_STREAM_CREATING) {
        pa_stream_disconnect(s);
        WaitFor([s] {
            const pa_stream_state_t now = pa_stream_get_state(s);
            return now == PA_STREAM_TERMINATED || now == PA_STREAM_FAILED;
        });
    }
    pa_stream_set_state_callback(s, nullptr, nullptr);
    pa_stream_unref(s);
}

std::vector<DeviceInfo> SoundServer::Devices(Direction dir) {
    if (!mainloop_) return {};
    Lock l(*this);
    if (!ContextGood()) return {};
    Collector c;
    pa_operation* op = dir == Direction::Playback
                           ? pa_context_get_sink_info_list(context_, &OnSinkInfo, &c)
                           : pa_context_get_source_info_list(context_, &OnSourceInfo, &c);
    // A list cut short by a lost connection is thrown away rather than returned in part.
    if (!WaitOperation(op)) return {};
    return c.list;
}

std::string SoundServer::DefaultDeviceName(Direction dir) {
    if (!mainloop_) return {};
    Lock l(*this);
    if (!ContextGood()) return {};
    ServerNames n;
    if (!WaitOperation(pa_context_get_server_info(context_, &OnServerInfo, &n))) return {};
    return dir == Direction::Playback ? n.sink : n.source;
}

std::optional<DeviceInfo> SoundServer::DeviceByName(Direction dir, const std::string& name) {
    // An empty name stands for the server's default device. The lookup takes the lock and waits by
    // itself, so it comes before the Lock below.
    const std::string key = name.empty() ? DefaultDeviceName(dir) : name;
    if (key.empty() || !mainloop_) return std::nullopt;
    Lock l(*this);
    if (!ContextGood()) return std::nullopt;
    Collector c;
    pa_operation* op =
        dir == Direction::Playback
            ? pa_context_get_sink_info_by_name(context_, key.c_str(), &OnSinkInfo, &c)
            : pa_context_get_source_info_by_name(context_, key.c_str(), &OnSourceInfo, &c);
    // An unknown name still completes the operation, so the empty list is what reveals it.
    if (!WaitOperation(op) || c.list.empty()) return std::nullopt;
    return c.list.front();
}

// An empty name is refused here, not taken as the default device as in DeviceByName.
bool SoundServer::SetDeviceVolume(Direction dir, const std::string& name, const pa_cvolume& v) {
    if (!mainloop_ || name.empty() || !pa_cvolume_valid(&v)) return false;
    Lock l(*this);
    if (!ContextGood()) return false;
    SuccessResult r;
    pa_operation* op =
        dir == Direction::Playback
            ? pa_context_set_sink_volume_by_name(context_, name.c_str(), &v, &OnSuccess, &r)
            : pa_context_set_source_volume_by_name(context_, name.c_str(), &v, &OnSuccess, &r);
    return WaitOperation(op) && r.ok;
}

bool SoundServer::SetDeviceMute(Direction dir, const std::string& name, bool mute) {
    if (!mainloop_ || name.empty()) return false;
    Lock l(*this);
    if (!ContextGood()) return false;
    SuccessResult r;
    pa_operation* op =
        dir == Direction::Playback
            ? pa_context_set_sink_mute_by_name(context_, name.c_str(), mute, &OnSuccess, &r)
            : pa_context_set_source_mute_by_name(context_, name.c_str(), mute, &OnSuccess, &r);
    return WaitOperation(op) && r.ok;
}

bool SoundServer::SetDevicePort(Direction dir, const std::string& name, const std::string& port) {
    if (!mainloop_ || name.empty()) return false;
    Lock l(*this);
    if (!ContextGood()) return false;
    SuccessResult r;
    pa_operation* op =
        dir == Direction::Playback
            ? pa_context_set_sink_port_by_name(context_, name.c_str(), port.c_str(), &OnSuccess, &r)
            : pa_context_set_source_port_by_name(context_, name.c_str(), port.c_str(), &OnSuccess, &r);
    return WaitOperation(op) && r.ok;
}

// Creates the line on first use: stereo at PA_VOLUME_NORM. The reference stays valid while other
// lines are added, because std::map does not move its elements.
StreamLineState& SoundServer::LineState(Direction dir, const std::string& device, const std::string& role) {
    // The role comes before the device in the key, the reverse of the parameter order; both are
    // strings, so the compiler would not notice a swap.
    auto key = std::make_tuple(static_cast<int>(dir), role, device);
    auto it = lines_.find(key);
    if (it == lines_.end()) it = lines_.emplace(key, DefaultLine()).first;
    return it->second;
}

StreamLineState SoundServer::StreamLine(Direction dir, const std::string& device) {
    return StreamLine(dir, device, std::string());
}

bool SoundServer::SetStreamLine(Direction dir, const std::string& device, const StreamLineState& s) {
    return SetStreamLine(dir, device, std::string(), s);
}

StreamLineState SoundServer::StreamLine(Direction dir, const std::string& device, const std::string& role) {
    if (!mainloop_) return DefaultLine();
    Lock l(*this);
    return LineState(dir, device, role);
}

bool SoundServer::SetStreamLine(Direction dir, const std::string& device, const std::string& role,
                                const StreamLineState& s) {
    // Validity of the volume and a main loop are the only conditions: the line is stored without a
    // connection too, and RegisterStream applies it to streams opened later. True therefore does
    // not mean that the server has taken it.
    if (!mainloop_ || !pa_cvolume_valid(&s.volume)) return false;
    Lock l(*this);
    LineState(dir, device, role) = s;
    for (auto& [key, live] : liveStreams_) {
        if (live.dir == dir && live.device == device && live.role == role) ApplyStreamLine(key.second, live, s);
    }
    return true;
}

pa_cvolume SoundServer::VolumeForStream(const Live& live, const StreamLineState& s) {
    pa_cvolume v = s.volume;
    pa_channel_map from = s.map;
    if (!pa_cvolume_compatible_with_channel_map(&v, &from)) {
        // The line's map does not fit its channel count, so a default layout for that count is
        // used, filled up with auxiliary channels where no standard layout exists.
        pa_channel_map_init_extend(&from, v.channels, PA_CHANNEL_MAP_DEFAULT);
    }
    // Matches channels by position, not by index: a line of left 65536 and right 32768 on a stream
    // ordered right, left becomes 32768, 65536.
    pa_cvolume_remap(&v, &from, &live.map);
    return v;
}

// Sends both requests without waiting for replies, so it returns at once and a refusal goes
// unnoticed.
void SoundServer::ApplyStreamLine(uint32_t index, const Live& live, const StreamLineState& s) {
    if (!ContextGood()) return;
    const pa_cvolume v = VolumeForStream(live, s);
    pa_operation* a = nullptr;
    pa_operation* b = nullptr;
    if (live.dir == Direction::Playback) {
        a = pa_context_set_sink_input_volume(context_, index, &v, nullptr, nullptr);
        b = pa_context_set_sink_input_mute(context_, index, s.mute, nullptr, nullptr);
    } else {
        a = pa_context_set_source_output_volume(context_, index, &v, nullptr, nullptr);
        b = pa_context_set_source_output_mute(context_, index, s.mute, nullptr, nullptr);
    }
    if (a) pa_operation_unref(a);
    if (b) pa_operation_unref(b);
}

void SoundServer::RegisterStream(Direction dir, const std::string& device, const std::string& role,
                                 uint32_t index, const pa_channel_map& map) {
    Live live{dir, device, role, map};
    // Playback and recording streams are numbered separately by the server, so the direction is
    // part of the key.
    liveStreams_[{static_cast<int>(dir), index}] = live;
    ApplyStreamLine(index, live, LineState(dir, device, role));
}

void SoundServer::UnregisterStream(Direction dir, uint32_t index) {
    liveStreams_.erase({static_cast<int>(dir), index});
}

bool SoundServer::MoveStream(Direction dir, uint32_t index, const std::string& device) {
    const auto it = liveStreams_.find({static_cast<int>(dir), index});
    if (it == liveStreams_.end() || device.empty() || !ContextGood()) return false;
    SuccessResult r;
    pa_operation* op =
        dir == Direction::Playback
            ? pa_context_move_sink_input_by_name(context_, index, device.c_str(), &OnSuccess, &r)
            : pa_context_move_source_output_by_name(context_, index, device.c_str(), &OnSuccess, &r);
    // The lock is given up during this wait, yet `it` stays valid: a lost connection leaves
    // liveStreams_ alone until DropContext runs.
    if (!WaitOperation(op) || !r.ok) return false;
    Live& live = it->second;
    // Changed only after the server agreed, so a refused stream keeps following the line of its
    // old device.
    live.device = device;
    ApplyStreamLine(index, live, LineState(dir, device, live.role));
    return true;
}

// Computed from the stored line without asking the server. PulseAudio's software volume is cubic,
// so 65536 gives 1.0 but 32768 gives 0.125, not 0.5.
std::vector<float> SoundServer::StreamGains(Direction dir, uint32_t index) {
    const auto it = liveStreams_.find({static_cast<int>(dir), index});
    if (it == liveStreams_.end()) return {};
    const Live& live = it->second;
    const StreamLineState& s = LineState(dir, live.device, live.role);
    const pa_cvolume v = VolumeForStream(live, s);
    std::vector<float> gains(v.channels, 0.0f);
    if (!s.mute)
        for (size_t c = 0; c < gains.size(); ++c) gains[c] = static_cast<float>(pa_sw_volume_to_linear(v.values[c]));
    return gains;
}

}  // namespace devices
