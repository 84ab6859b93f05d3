#pragma once
// What the device lists and mixer lines need from the sound server. The real server
// (SoundServer) implements it; tests put a fake behind it to exercise devices with ports.
// Every call is synchronous and made from the owner's (user-interface) thread.

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devices {

enum class Direction { Playback, Recording };

struct PortInfo {
    std::string name;
    std::string description;
};

struct DeviceInfo {
    std::string name;         // the server's key (sink or source name)
    std::string description;  // what the user sees
    pa_cvolume volume{};
    pa_channel_map map{};
    bool mute = false;
    std::vector<PortInfo> ports;
    std::string activePort;
};

// The volume and mute of the program's own stream on one device.
struct StreamLineState {
    pa_cvolume volume{};
    pa_channel_map map{};
    bool mute = false;
};

class MixerBackend {
public:
    virtual ~MixerBackend() = default;

    // Devices of one direction in a stable order (the server's order of appearance).
    virtual std::vector<DeviceInfo> Devices(Direction dir) = 0;
    // One device's current state; an empty name asks for the server's default device.
    virtual std::optional<DeviceInfo> DeviceByName(Direction dir, const std::string& name) = 0;

    virtual bool SetDeviceVolume(Direction dir, const std::string& name, const pa_cvolume& v) = 0;
    virtual bool SetDeviceMute(Direction dir, const std::string& name, bool mute) = 0;
    virtual bool SetDevicePort(Direction dir, const std::string& name, const std::string& port) = 0;

    // The program's own stream line; kept while no stream runs and applied when one starts.
    virtual StreamLineState StreamLine(Direction dir, const std::string& device) = 0;
    virtual bool SetStreamLine(Direction dir, const std::string& device, const StreamLineState& s) = 0;
};

}  // namespace devices
