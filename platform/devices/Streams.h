#pragma once
// Playback and recording streams on the sound server.
//
// Threading: every public member is called on the owner's (user-interface) thread. Events are
// handed to the server's Dispatcher and so run on that thread too; an event of a playback or
// recording that has since been stopped or restarted is dropped. PlaybackSource::ReadFrames runs
// on the sound server's thread; RecordSink's members run on the owner's thread.

#include "platform/devices/Device.h"
#include "platform/devices/RecordSettings.h"
#include "platform/devices/SoundServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices {

// Where the played samples come from (the document engine).
class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Fills up to `frames` interleaved float frames (the channel count given to Play) starting at
    // the frame `position`; answers how many were given. Fewer than asked means the end.
    // Called on the sound server's thread while the owner's thread may be waiting on the
    // stream: it must not block on the owner's thread nor call back into the device layer.
    virtual size_t ReadFrames(int64_t position, float* interleaved, size_t frames) = 0;
    // Asked (on the same thread) when ReadFrames gave fewer frames than asked: true when
    // `position` is the end of play, false when more will come later (a streaming source then
    // calls PlaybackStream::Refill once it has more).
    virtual bool AtEnd(int64_t /*position*/) { return true; }
};

struct PlaybackEvents {
    std::function<void(int32_t left, int32_t right)> Levels;  // 0..100, every TimeInterval ms
    std::function<void()> PlayEnded;                          // once, at the natural end
    std::function<void()> Lost;                               // the server or device went away
};

enum class PlayState { Stopped, Playing, Paused };

class PlaybackStream {
public:
    explicit PlaybackStream(SoundServer& server);
    ~PlaybackStream();
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    void SetEvents(PlaybackEvents events);
    // Whose own-stream line (volume, mute) this stream follows: "" = the mixer lines' line 1;
    // another name keeps a separate line per device (SoundServer::StreamLine with that role).
    void SetRole(std::string role);

    // Plays frames [start, end) of `source` on the device's current device with its buffer
    // settings. `source` must outlive the playback. kOk, kDisconnected (no server: a new
    // connection is made for the next call), kInvalidArgument or kFailed.
    int32_t Play(const Device& device, PlaybackSource* source, int rate, int channels, int64_t start,
                 int64_t end);
    int32_t Pause();   // keeps the position of what was heard last
    int32_t Resume();  // continues with that very frame
    void Stop();       // silent at once; no PlayEnded
    // Drops what is buffered and goes on from `frame` (while paused: resumes there).
    int32_t Seek(int64_t frame);
    // A streaming source has new frames: write what the server takes now.
    void Refill();
    // Goes over to the device's current device: a running stream is moved there by the server
    // without a break, and that device's line (volume, mute) applies from then on; a paused
    // one resumes there. kOk, kInvalidArgument (no device selected), kDisconnected or kFailed
    // (the server refused; the stream stays where it was).
    int32_t MoveTo(const Device& device);
    // The linear gain per channel that the stream's line (volume, balance, mute) puts on what
    // is heard; empty while nothing plays.
    std::vector<float> LineGains() const;

    PlayState State() const;
    // The frame being heard now (latency-corrected); while paused, the pause position.
    int64_t Position() const;
    // How far the device has taken the stream: Position() plus what the device holds in its own
    // buffer and plays out unless it can take it back. After Pause or Stop: where it stopped
    // taking, so nothing past this frame is heard.
    int64_t TakenByDevice() const;
    uint64_t Underruns() const;

    struct Core;

private:
    int32_t Open(int64_t from);
    SoundServer& server_;
    std::shared_ptr<Core> core_;
};

// Where the recorded samples go (the document engine). Called on the owner's thread.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Interleaved frames in the format asked for (16-bit or float).
    virtual void RecordedFrames(const void* interleaved, size_t frames) = 0;
    // The recording ended: by Stop (lost false) or because the server or device went away
    // (lost true). Everything recorded has been handed over before.
    virtual void RecordingEnded(bool /*lost*/) {}
};

enum class SampleFormat { Int16, Float32 };

// Follows the record line's volume: reports changes made by other programs (and those of the
// gain control) once each.
class InputVolumeWatcher {
public:
    InputVolumeWatcher(SoundServer& server, Device& recordDevice, std::function<void(int32_t)> changed);
    ~InputVolumeWatcher();
    InputVolumeWatcher(const InputVolumeWatcher&) = delete;
    InputVolumeWatcher& operator=(const InputVolumeWatcher&) = delete;
    // Re-reads the current record line without raising.
    void Rebase();
    // Raises when the volume differs from the last one seen; a switch to another device or line
    // is not a change.
    void Check();
    void Report(int32_t v);  // a change made by the program itself

private:
    SoundServer& server_;
    Device& device_;
    std::function<void(int32_t)> changed_;
    std::string Key() const;
    int listener_ = 0;
    int32_t last_ = -1;
    std::string key_;  // the device and line the last volume belongs to
};

struct RecordEvents {
    std::function<void(int32_t left, int32_t right)> Levels;  // 0..100
    std::function<void()> Lost;  // the server or device went away; the data was kept
};

class RecordStream {
public:
    explicit RecordStream(SoundServer& server);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    void SetEvents(RecordEvents events);
    void SetRole(std::string role);  // as PlaybackStream::SetRole

    // Records from the device's current device at `rate` and `channels` (the server converts).
    // `settings` (optional) brings the gain control and the non-silence detection; the gain
    // control moves the volume of the device's current line and tells `watcher` (optional).
    // kOk; kDisconnected when the connection was lost (a new one is made: the next call works);
    // kInvalidArgument; kFailed (no device, refused by the server).
    int32_t Start(Device& device, int rate, int channels, SampleFormat format, RecordSink* sink,
                  const RecordSettings* settings = nullptr, InputVolumeWatcher* watcher = nullptr);
    void Stop();  // immediate; every frame read so far reaches the sink before it returns
    bool Recording() const;
    uint64_t Overruns() const;

    struct Core;

private:
    SoundServer& server_;
    std::shared_ptr<Core> core_;
};

}  // namespace devices
