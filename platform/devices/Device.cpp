/*
 * Keeps the user's choice of device and mixer line and turns each read or write into calls on the
 * backend. A choice is stored as a name plus a "none" flag, and the line as a number. Every line
 * operation first resolves these to a fresh snapshot of the device, decides from it whether the
 * request makes sense, then writes back through the same snapshot. The only mixer state remembered
 * between calls is the balance per line, because a line at volume 0 cannot carry one.
 */
#include "platform/devices/Device.h"

#include "platform/devices/SoundServer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace devices {

namespace {

// Saturates instead of wrapping, so an int index of 70000 is kept as 32767 and not as 4464.
int16_t ToI16(long long v) {
    return static_cast<int16_t>(std::clamp<long long>(v, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
}

// Centre, LFE and auxiliary positions belong to neither side, so the Left and Right controls leave
// them alone on a layout that has sides.
bool IsLeft(pa_channel_position_t p) {
    return p == PA_CHANNEL_POSITION_FRONT_LEFT || p == PA_CHANNEL_POSITION_REAR_LEFT ||
           p == PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_LEFT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_LEFT || p == PA_CHANNEL_POSITION_TOP_REAR_LEFT;
}

bool IsRight(pa_channel_position_t p) {
    return p == PA_CHANNEL_POSITION_FRONT_RIGHT || p == PA_CHANNEL_POSITION_REAR_RIGHT ||
           p == PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_RIGHT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_RIGHT || p == PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
}

// Channels of one side; a layout without sides (mono) answers with all its channels.
std::vector<unsigned> SideChannels(const pa_channel_map& map, unsigned channels, bool left) {
    std::vector<unsigned> out;
    // The volume and the map may disagree on the channel count; only channels present in both have
    // a position to test.
    const unsigned n = std::min<unsigned>(channels, map.channels);
    for (unsigned c = 0; c < n; ++c) {
        const bool match = left ? IsLeft(map.map[c]) : IsRight(map.map[c]);
        if (match) out.push_back(c);
    }
    // On mono, Left and Right therefore both address channel 0, and setting either one changes
    // both.
    if (out.empty()) {
        for (unsigned c = 0; c < channels; ++c) out.push_back(c);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Device

Device::Device(MixerBackend& backend, Direction dir) : backend_(backend), dir_(dir), lines_(*this) {}

int16_t Device::LastDevice() const {
    return ToI16(static_cast<long long>(backend_.Devices(dir_).size()));
}

void Device::SetDevice(int index) {
    lines_.line_ = 0;
    index_ = ToI16(index);
    if (index == -1) {
        name_.clear();
        none_ = false;
        return;
    }
    const auto list = backend_.Devices(dir_);
    // Tests the original int, not the saturated index_, so an oversized index cannot land on a
    // real device.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        name_ = list[static_cast<size_t>(index)].name;
        none_ = false;
    } else {
        name_.clear();
        none_ = true;
    }
}

// An empty name stands both for the default device and for no device; only the flag tells them
// apart.
std::string Device::CurrentName(bool* none) const {
    if (none) *none = none_;
    return none_ ? std::string() : name_;
}

std::string Device::ResolvedName() const {
    if (none_) return {};
    auto info = backend_.DeviceByName(dir_, name_);
    return info ? info->name : std::string();
}

std::string Device::DeviceName() const {
    if (none_) return {};
    auto info = backend_.DeviceByName(dir_, name_);
    return info ? info->description : std::string();
}

void Device::SetBufferSize(int32_t ms) { bufferSize_ = std::clamp(ms, kMinBufferMs, kMaxBufferMs); }

void Device::SetTimeInterval(int32_t ms) {
    timeInterval_ = static_cast<int16_t>(std::clamp(ms, kMinIntervalMs, kMaxIntervalMs));
}

void Device::SetBufferCount(int32_t count) {
    bufferCount_ = static_cast<int16_t>(std::clamp(count, kMinBufferCount, kMaxBufferCount));
}

// ---------------------------------------------------------------------------------------------
// MixerLines

MixerLines::Target MixerLines::Resolve() const {
    // Asks the backend anew on every call, so callers see changes made elsewhere. The result stays
    // invalid when no device is selected or the named one is gone, and callers must check that
    // first.
    Target t;
    bool none = false;
    const std::string name = device_.CurrentName(&none);
    if (none) return t;
    auto info = device_.backend_.DeviceByName(device_.dir_, name);
    if (!info) return t;
    t.valid = true;
    t.device = info->name;
    t.info = *info;
    if (line_ == kStreamLine) {
        // Looked up by the resolved name, so the default device and the same device chosen by
        // index share one stream line.
        const StreamLineState s = device_.backend_.StreamLine(device_.dir_, info->name);
        t.stream = true;
        t.volume = s.volume;
        t.map = s.map;
        t.mute = s.mute;
    } else {
        t.volume = info->volume;
        t.map = info->map;
        t.mute = info->mute;
    }
    return t;
}

bool MixerLines::Write(const Target& t, const pa_cvolume& v) const {
    if (t.stream) {
        // The stream line is written as a whole, so the map and mute from the snapshot go along
        // unchanged.
        StreamLineState s{v, t.map, t.mute};
        return device_.backend_.SetStreamLine(device_.dir_, t.device, s);
    }
    return device_.backend_.SetDeviceVolume(device_.dir_, t.device, v);
}

bool MixerLines::WriteMute(const Target& t, bool mute) const {
    if (t.stream) {
        StreamLineState s{t.volume, t.map, mute};
        return device_.backend_.SetStreamLine(device_.dir_, t.device, s);
    }
    return device_.backend_.SetDeviceMute(device_.dir_, t.device, mute);
}

std::string MixerLines::BalanceKey(const Target& t) const {
    // The prefix keeps the stream's balance apart from the device's. Port lines share the device's
    // key because they show and set the device's volume.
    return (t.stream ? "s:" : "d:") + t.device;
}

int16_t MixerLines::LastLine() const {
    const Target t = Resolve();
    if (!t.valid) return -1;
    // With 3 ports this gives 2 + 3 - 1 = 4; without ports it gives 1, the stream line.
    return ToI16(static_cast<long long>(kFirstPortLine + t.info.ports.size()) - 1);
}

bool MixerLines::SetLine(int line) {
    if (line < 0 || line > LastLine()) return false;
    line_ = static_cast<int16_t>(line);
    return true;
}

std::string MixerLines::LineName() const {
    const Target t = Resolve();
    if (!t.valid) return {};
    if (line_ == kMasterLine) return "Master";
    if (line_ == kStreamLine) return "Sonvia";
    const size_t p = static_cast<size_t>(line_ - kFirstPortLine);
    // The ports are read afresh, so the list may have become shorter since the line was chosen.
    if (p >= t.info.ports.size()) return {};
    const PortInfo& port = t.info.ports[p];
    return port.description.empty() ? port.name : port.description;
}

bool MixerLines::LineSelected() const {
    const Target t = Resolve();
    if (!t.valid) return false;
    if (line_ < kFirstPortLine) return !t.mute;
    const size_t p = static_cast<size_t>(line_ - kFirstPortLine);
    return p < t.info.ports.size() && t.info.ports[p].name == t.info.activePort;
}

bool MixerLines::SetLineSelected(bool selected) {
    const Target t = Resolve();
    if (!t.valid) return false;
    if (line_ < kFirstPortLine) return WriteMute(t, !selected);
    const size_t p = static_cast<size_t>(line_ - kFirstPortLine);
    if (p >= t.info.ports.size()) return false;
    const bool active = t.info.ports[p].name == t.info.activePort;
    // A port that is already active counts as success without a call to the backend.
    if (selected) return active || device_.backend_.SetDevicePort(device_.dir_, t.device, t.info.ports[p].name);
    // A port cannot be switched off; only another port can be switched on.
    return !active;
}

int32_t MixerLines::Volume() const {
    const Target t = Resolve();
    if (!t.valid) return 0;
    // The loudest channel stands for the line, so moving the balance does not by itself lower the
    // reading.
    return KnobFromVolume(pa_cvolume_max(&t.volume));
}

bool MixerLines::SetVolume(int32_t volume) {
    const Target t = Resolve();
    if (!t.valid || t.volume.channels == 0) return false;
    const pa_volume_t target = VolumeFromKnob(volume);
    pa_cvolume cv = t.volume;
    const std::string key = BalanceKey(t);
    const bool canBalance = pa_channel_map_can_balance(&t.map) &&
                            pa_cvolume_compatible_with_channel_map(&cv, &t.map);
    // With all channels at 0 there is no ratio left to scale. All channels are set equal to the
    // target and the remembered balance, if there is one, is applied on top.
    if (pa_cvolume_max(&cv) == PA_VOLUME_MUTED) {
        pa_cvolume_set(&cv, cv.channels, target);
        auto it = balances_.find(key);
        if (canBalance && target > PA_VOLUME_MUTED && it != balances_.end())
            pa_cvolume_set_balance(&cv, &t.map, it->second);
    } else {
        // Saved before scaling, because scaling to 0 would wipe it out. Otherwise scaling keeps
        // the ratio: channels at 40000 and 20000 scaled to 20000 become 20000 and 10000.
        if (canBalance) balances_[key] = pa_cvolume_get_balance(&cv, &t.map);
        pa_cvolume_scale(&cv, target);
    }
    return Write(t, cv);
}

int16_t MixerLines::Balance() const {
    const Target t = Resolve();
    if (!t.valid) return 0;
    const std::string key = BalanceKey(t);
    if (!pa_channel_map_can_balance(&t.map) ||
        !pa_cvolume_compatible_with_channel_map(&t.volume, &t.map))
        return 0;
    // A silent line has no measurable balance, so the remembered one is reported, or 0 if none is
    // known.
    if (pa_cvolume_max(&t.volume) == PA_VOLUME_MUTED) {
        auto it = balances_.find(key);
        return it == balances_.end() ? 0 : ToI16(std::lround(it->second * 100.0f));
    }
    const float b = pa_cvolume_get_balance(&t.volume, &t.map);
    // Reading also refreshes the memory, so a balance changed by another program survives a later
    // drop to volume 0.
    balances_[key] = b;
    return ToI16(std::lround(b * 100.0f));
}

bool MixerLines::SetBalance(int32_t balance) {
    const Target t = Resolve();
    if (!t.valid) return false;
    if (!pa_channel_map_can_balance(&t.map) ||
        !pa_cvolume_compatible_with_channel_map(&t.volume, &t.map))
        return false;
    const float b = static_cast<float>(std::clamp(balance, -100, 100)) / 100.0f;
    // Stored before the silence check, since SetVolume takes it from here when the volume rises
    // again. A balance of -40 is stored as -0.4.
    balances_[BalanceKey(t)] = b;
    if (pa_cvolume_max(&t.volume) == PA_VOLUME_MUTED) return true;  // applied with the volume
    pa_cvolume cv = t.volume;
    if (!pa_cvolume_set_balance(&cv, &t.map, b)) return false;
    return Write(t, cv);
}

int16_t MixerLines::LastControl() const {
    return Resolve().valid ? 2 : -1;
}

std::string MixerLines::ControlName(int index) const {
    if (!Resolve().valid) return {};
    switch (index) {
        case 0: return "Mute";
        case 1: return "Left";
        case 2: return "Right";
        default: return {};
    }
}

int32_t MixerLines::ChannelSide(const Target& t, bool left) const {
    pa_volume_t v = PA_VOLUME_MUTED;
    // Takes the loudest channel of the side; a line without channels reads as muted.
    for (unsigned c : SideChannels(t.map, t.volume.channels, left)) v = std::max(v, t.volume.values[c]);
    return KnobFromVolume(v);
}

bool MixerLines::SetChannelSide(const Target& t, bool left, int32_t knob) {
    if (t.volume.channels == 0) return false;
    pa_cvolume cv = t.volume;
    const pa_volume_t v = VolumeFromKnob(knob);
    // Every channel of the side gets the same value, which levels out differences between, say,
    // front and rear left; the other side keeps its volume.
    for (unsigned c : SideChannels(t.map, cv.channels, left)) cv.values[c] = v;
    return Write(t, cv);
}

ControlValue MixerLines::GetControlValue(int index) const {
    const Target t = Resolve();
    if (!t.valid) return std::monostate{};
    switch (index) {
        // The type matters to the caller: mute comes back as bool, the sides as int32_t.
        case 0: return t.mute;
        case 1: return ChannelSide(t, true);
        case 2: return ChannelSide(t, false);
        default: return std::monostate{};
    }
}

bool MixerLines::SetControlValue(int index, const ControlValue& value) {
    const Target t = Resolve();
    if (!t.valid) return false;
    if (index == 0) {
        // The value must hold exactly the control's type; an integer for Mute or a bool for a side
        // is refused, not converted.
        if (const bool* b = std::get_if<bool>(&value)) return WriteMute(t, *b);
        return false;
    }
    if (index == 1 || index == 2) {
        if (const int32_t* v = std::get_if<int32_t>(&value)) return SetChannelSide(t, index == 1, *v);
        return false;
    }
    return false;
}

}  // namespace devices
