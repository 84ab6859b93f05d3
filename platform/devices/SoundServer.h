#pragma once
// The connection to the sound server, shared by the device lists, mixer lines and streams.
// Everything the server reports arrives on its own thread; the owner hands a Dispatcher that
// moves each notification onto the user-interface thread. The Dispatcher is called on the
// server's thread with its lock held: it must only queue the task (never run it there, never
// block). All public members are called from that one user-interface thread. Streams and
// device objects must be destroyed before the SoundServer they use.

#include "platform/devices/MixerBackend.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace devices {

using Task = std::function<void()>;
using Dispatcher = std::function<void(Task)>;

// Status codes handed back by the stream calls.
constexpr int32_t kOk = 0;
constexpr int32_t kDisconnected = static_cast<int32_t>(0x80010108u);  // server lost: reconnect and retry
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005u);        // anything else
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

enum class ServerChange { Devices, Lost };

class SoundServer : public MixerBackend {
public:
    // `server` is a server address ("unix:/path"); empty means the usual one (PULSE_SERVER or
    // the user's own server).
    explicit SoundServer(Dispatcher dispatcher, std::string server = {});
    ~SoundServer() override;
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Connects (or, after a loss, makes a new connection). Never starts a server; fails within
    // a few milliseconds when none runs, at most after `timeoutMs`.
    bool Connect(int timeoutMs = 3000);
    bool Connected() const;
    // True once a connection was made and then lost (until the next successful Connect).
    bool Lost() const { return lost_.load(); }

    // Called on the owner's thread when devices change or the connection is lost.
    int AddChangeListener(std::function<void(ServerChange)> fn);
    void RemoveChangeListener(int id);

    const Dispatcher& dispatcher() const { return dispatcher_; }
    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }  // only under the main-loop lock

    // MixerBackend
    std::vector<DeviceInfo> Devices(Direction dir) override;
    std::optional<DeviceInfo> DeviceByName(Direction dir, const std::string& name) override;
    bool SetDeviceVolume(Direction dir, const std::string& name, const pa_cvolume& v) override;
    bool SetDeviceMute(Direction dir, const std::string& name, bool mute) override;
    bool SetDevicePort(Direction dir, const std::string& name, const std::string& port) override;
    StreamLineState StreamLine(Direction dir, const std::string& device) override;
    bool SetStreamLine(Direction dir, const std::string& device, const StreamLineState& s) override;

    std::string DefaultDeviceName(Direction dir);

    // Own-stream lines of other parts of the program (a player window keeps its own volume per
    // device): `role` tells them apart; the mixer lines use the role "".
    StreamLineState StreamLine(Direction dir, const std::string& device, const std::string& role);
    bool SetStreamLine(Direction dir, const std::string& device, const std::string& role,
                       const StreamLineState& s);

    // For the streams (main-loop lock held): a running stream of ours, so its line's volume
    // and mute reach it. `device` is the name the server reports for the stream's device.
    void RegisterStream(Direction dir, const std::string& device, const std::string& role,
                        uint32_t index, const pa_channel_map& map);
    void UnregisterStream(Direction dir, uint32_t index);
    // Moves a running stream of ours to another device (lock held); the line of that device
    // (volume, mute) applies to it from then on. False when the server refused.
    bool MoveStream(Direction dir, uint32_t index, const std::string& device);
    // The linear gain per channel (in the stream's channel order) that its line puts on a
    // running stream of ours (lock held): volume and balance, 0 when muted. Empty for a
    // stream that is not registered.
    std::vector<float> StreamGains(Direction dir, uint32_t index);
    // Waits (lock held) until the stream is ready or has failed; true when it is ready on a
    // working connection.
    bool WaitStreamReady(pa_stream* s);
    // Ends a stream of ours (lock held): flushes what is queued when asked, disconnects it,
    // waits until the server has let it go and drops our reference. The stream's other
    // callbacks must be cleared first.
    void CloseStream(pa_stream* s, bool flushFirst);
    // Hands `fn` to the owner's thread for a stream's core (anything with `generation` and
    // shared_from_this): it runs only if that core still exists and has not been stopped or
    // restarted meanwhile.
    template <class Core>
    void PostTo(Core& core, std::function<void(Core&)> fn) const {
        if (!dispatcher_) return;
        std::weak_ptr<Core> weak = core.shared_from_this();
        const uint64_t gen = core.generation.load();
        dispatcher_([weak, gen, fn = std::move(fn)] {
            auto self = weak.lock();
            if (!self || self->generation.load() != gen) return;
            fn(*self);
        });
    }
    // Waits (lock held) until the operation is done or the connection is gone; unrefs it.
    bool WaitOperation(pa_operation* op);
    // Waits (lock held) until `done` holds, the connection is gone or the server has not
    // answered for the reply timeout; a server that does not answer is given up (the
    // connection counts as lost). Answers done().
    bool WaitFor(const std::function<bool()>& done);
    void SetReplyTimeout(int ms) { replyTimeoutMs_ = ms; }
    bool ContextGood() const;  // lock held

    class Lock {
    public:
        explicit Lock(const SoundServer& s) : ml_(s.mainloop_) { pa_threaded_mainloop_lock(ml_); }
        ~Lock() { pa_threaded_mainloop_unlock(ml_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* ml_;
    };

private:
    struct Live {
        Direction dir;
        std::string device;
        std::string role;
        pa_channel_map map;
    };
    static void ContextState(pa_context* c, void* self);
    static void Subscribed(pa_context* c, pa_subscription_event_type_t t, uint32_t idx, void* self);
    void Notify(ServerChange what);
    void DropContext();  // lock held
    StreamLineState& LineState(Direction dir, const std::string& device, const std::string& role);
    void ApplyStreamLine(uint32_t index, const Live& live, const StreamLineState& s);  // lock held
    // A line's volume in the channel order of a live stream.
    static pa_cvolume VolumeForStream(const Live& live, const StreamLineState& s);

    Dispatcher dispatcher_;
    std::string address_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    std::atomic<bool> lost_{false};
    int replyTimeoutMs_ = 3000;
    std::atomic<bool> changePosted_{false};
    std::shared_ptr<std::atomic<bool>> alive_;

    std::mutex listenersMutex_;
    std::map<int, std::function<void(ServerChange)>> listeners_;
    int nextListener_ = 1;

    std::map<std::tuple<int, std::string, std::string>, StreamLineState> lines_;
    std::map<std::pair<int, uint32_t>, Live> liveStreams_;
};

// Knob <-> server volume and level helpers shared by the lines and streams.
int32_t KnobFromVolume(pa_volume_t v);
pa_volume_t VolumeFromKnob(int32_t knob);
// 100 + 20 log10(peak), clamped to 0..100.
int32_t LevelFromPeak(float peak);

}  // namespace devices
