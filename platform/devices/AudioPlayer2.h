#pragma once
// The players' output object: plays a queue of interleaved 16-bit sample arrays on a chosen
// playback device through a stream of its own. Its volume, balance, mute and 12-band equalizer
// belong to that stream only (remembered per device for its role), never to the device.
//
// Timeline: Play and ClearArrays each start a new one; CurrentSamples (in the Timer event) and
// PlayedSamples count the frames of it heard so far, exact to the frame. Play drops whatever
// was queued while stopped: the caller queues what is to be heard after Play.
//
// Events run on the owner's (user-interface) thread, through the sound server's dispatcher,
// never inside one of this object's calls:
//   EndArrayPlay       a queued array has been heard to its end
//   RequestOnLoadArray less than half a second is left to hear (once; a LoadArray re-arms it)
//   EndPlay            everything queued has been heard and nothing more came; also when the
//                      device or the server went away (PlayStatus then turns negative)
//   Timer              every 50 ms while playing: CurrentSamples and the levels of what is
//                      heard, 0..100 (100 + dBFS of the peak, clamped), after this player's
//                      volume, balance and mute
// Stop raises nothing.

#include "platform/audio/effects/EqualizerBands.h"
#include "platform/devices/Device.h"
#include "platform/devices/SoundServer.h"
#include "platform/devices/Streams.h"

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices {

struct AudioPlayer2Events {
    std::function<void()> EndArrayPlay;
    std::function<void()> RequestOnLoadArray;
    std::function<void()> EndPlay;
    std::function<void(int32_t currentSamples, int32_t levelLeft, int32_t levelRight)> Timer;
};

class AudioPlayer2 {
public:
    static constexpr int kBands = audio::effects::kEqualizerBands;
    static constexpr int32_t kTimerMs = 50;

    // `role` names whose volume, balance and mute this player keeps (one per window kind).
    explicit AudioPlayer2(SoundServer& server, std::string role = "player");
    ~AudioPlayer2();
    AudioPlayer2(const AudioPlayer2&) = delete;
    AudioPlayer2& operator=(const AudioPlayer2&) = delete;

    void SetEvents(AudioPlayer2Events events);

    // Format of the arrays queued from now on; takes effect with the next Play.
    void SetFormat(int32_t rate, int32_t channels);
    int32_t SampleRate() const { return rate_; }
    int32_t Channels() const { return channels_; }
    int32_t MillisecondsToSamples(int32_t ms) const;
    int32_t SamplesToMilliseconds(int32_t samples) const;

    // Starts output (of what is queued from now on) on the selected device. PlayStatus tells
    // whether it runs: 0 when it does, negative when it could not start.
    void Play();
    int32_t PlayStatus() const { return playStatus_; }
    // Appends an array of interleaved samples (whole frames) to the queue; also while stopped.
    void LoadArray(const std::vector<int16_t>& samples);
    // Drops what is queued; output goes on with what is queued next, on a new timeline.
    void ClearArrays();
    // Silent at once; drops the queue; raises nothing.
    void Stop();
    bool Playing() const;
    // Frames of the current timeline heard so far (latency-corrected).
    int32_t PlayedSamples() const;
    // The last `count` interleaved samples (count / Channels frames) heard up to now, with the
    // equalizer applied; zeros for what lies before the start.
    std::vector<int16_t> GetOutputSamples(int32_t count) const;
    // Times the stream ran dry before its end since the last Play.
    uint64_t Underruns() const;

    // Playback devices: 0..DeviceCount-1; DeviceCount itself and any other index select no
    // device (DeviceAvailable false, empty name); -1 follows the server's default. At first the
    // server's default device, by its index. A device chosen while playing takes over what
    // plays at once (the stream is moved there, with that device's volume of this player).
    int32_t DeviceCount() const;
    int32_t GetDevice() const;
    void SetDevice(int32_t index);
    bool DeviceAvailable() const;
    std::string DeviceName() const;

    // This player's own volume on the selected device, 0..65535.
    int32_t Volume() const;
    void SetVolume(int32_t volume);

    // Mixer lines: one line (0), this player's stream.
    int32_t LineCount() const { return 1; }
    int32_t Line() const { return line_; }
    void SetLine(int32_t line);
    int32_t LineVolume() const;
    void SetLineVolume(int32_t volume);
    bool LineHasBalance() const;
    int32_t LineBalance() const;  // 0 (left) .. 50 (centre) .. 100 (right)
    void SetLineBalance(int32_t balance);
    bool LineHasMute() const { return true; }
    bool LineMute() const;
    void SetLineMute(bool mute);
    int32_t LineAdvancedStatus() const { return -1; }  // no advanced controls

    // The 12-band equalizer (peaking sections at audio::effects::kEqualizerCentresHz), applied in the stream. Gains in dB,
    // band 1 first, clamped to -30..30; changes while playing glide without clicks.
    bool EqualizerEnabled() const;
    void SetEqualizerEnabled(bool on);
    void SetEqualizer(const std::vector<float>& gainsDb);
    std::array<float, kBands> EqualizerGains() const;

    struct Core;

private:
    void OnTick(int32_t left, int32_t right);
    void OnLost();
    StreamLineState LineState(bool* ok) const;
    void SetLineState(const StreamLineState& s);

    SoundServer& server_;
    std::string role_;
    devices::Device device_;
    std::unique_ptr<PlaybackStream> stream_;
    std::shared_ptr<Core> core_;
    AudioPlayer2Events events_;
    int32_t rate_ = 44100;
    int32_t channels_ = 2;
    int32_t playStatus_ = -1;
    int32_t line_ = 0;
    bool playing_ = false;
    // Stream frames: where the current timeline began, the end of what was loaded on it, the
    // ends of the arrays not yet heard to their end.
    int64_t base_ = 0;
    int64_t loadedEnd_ = 0;
    std::deque<int64_t> arrayEnds_;
    bool requestArmed_ = true;
    int64_t lastPos_ = -1;
    int64_t lastMoveMs_ = 0;
    int64_t stoppedAt_ = 0;  // frames of the timeline heard when output stopped
    uint64_t runs_ = 0;      // changes on every start, stop and end of output
    float balance_ = 0.0f;   // the last balance set, kept while the volume is 0
};

}  // namespace devices
