#pragma once
// A sound device of one direction (playback = the server's sinks, recording = its sources
// including the monitors of the sinks) and its mixer lines, in the shape the editor control
// offers them to the main window. Called from the user-interface thread only.
//
// Device indexes: 0..LastDevice()-1 are the devices in the server's order; -1 is the server's
// default device; any other value selects no device (no lines, empty name). LastDevice() is the
// number of devices.
//
// Mixer lines of a device: 0 "Master" (the device's volume, balance and mute), 1 the program's
// own stream on that device, 2.. the device's ports. LineSelected means "not muted" on lines 0
// and 1 and "the active port" on the port lines (writing True switches the port; writing False
// is refused). Advanced controls of every line: 0 "Mute" (bool), 1 "Left", 2 "Right" (0..65535).

#include "platform/devices/MixerBackend.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace devices {

// An advanced control's value: std::monostate for a control that does not exist.
using ControlValue = std::variant<std::monostate, bool, int32_t>;

class Device;

class MixerLines {
public:
    static constexpr int kMasterLine = 0;
    static constexpr int kStreamLine = 1;
    static constexpr int kFirstPortLine = 2;

    int16_t LastLine() const;
    int16_t Line() const { return line_; }
    bool SetLine(int line);  // refused (false) outside 0..LastLine
    std::string LineName() const;
    bool LineSelected() const;
    bool SetLineSelected(bool selected);
    int32_t Volume() const;               // 0..65535
    bool SetVolume(int32_t volume);       // clamped to 0..65535
    int16_t Balance() const;              // -100..100
    bool SetBalance(int32_t balance);     // clamped to -100..100
    int16_t LastControl() const;
    std::string ControlName(int index) const;
    ControlValue GetControlValue(int index) const;
    bool SetControlValue(int index, const ControlValue& value);

private:
    friend class Device;
    explicit MixerLines(Device& device) : device_(device) {}

    struct Target {
        bool valid = false;
        bool stream = false;  // the program's own stream line
        std::string device;   // resolved device name
        pa_cvolume volume{};
        pa_channel_map map{};
        bool mute = false;
        DeviceInfo info;
    };
    Target Resolve() const;
    bool Write(const Target& t, const pa_cvolume& v) const;
    bool WriteMute(const Target& t, bool mute) const;
    std::string BalanceKey(const Target& t) const;
    bool SetChannelSide(const Target& t, bool left, int32_t knob);
    int32_t ChannelSide(const Target& t, bool left) const;

    Device& device_;
    int16_t line_ = 0;
    // The server forgets the balance of a line at volume 0: the last one set or seen is kept.
    mutable std::map<std::string, float> balances_;
};

class Device {
public:
    Device(MixerBackend& backend, Direction dir);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Direction direction() const { return dir_; }
    MixerBackend& backend() const { return backend_; }

    int16_t LastDevice() const;
    int16_t GetDevice() const { return index_; }
    void SetDevice(int index);
    std::string DeviceName() const;
    MixerLines& Lines() { return lines_; }

    // The server name of the current device; "" for the server's default (index -1).
    // `none` is set when no device is selected.
    std::string CurrentName(bool* none = nullptr) const;
    // The name the server uses now for the current device (the default resolved); "" if none.
    std::string ResolvedName() const;

    // Buffer settings in milliseconds; any value is accepted and clamped, a get returns what
    // was kept.
    int32_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(int32_t ms);
    int16_t TimeInterval() const { return timeInterval_; }
    void SetTimeInterval(int32_t ms);
    int16_t BufferCount() const { return bufferCount_; }
    void SetBufferCount(int32_t count);

    static constexpr int32_t kMinBufferMs = 10, kMaxBufferMs = 10000;
    static constexpr int32_t kMinIntervalMs = 5, kMaxIntervalMs = 1000;
    static constexpr int32_t kMinBufferCount = 1, kMaxBufferCount = 64;

private:
    friend class MixerLines;
    MixerBackend& backend_;
    Direction dir_;
    int16_t index_ = -1;
    bool none_ = false;
    std::string name_;  // the chosen device's name (kept while the list changes)
    MixerLines lines_;
    int32_t bufferSize_ = 500;
    int16_t timeInterval_ = 50;
    int16_t bufferCount_ = 4;
};

}  // namespace devices
