// Mixer-line logic over a fake server (devices with ports, mono devices, refusals) and the gain
// control and non-silence detection on their own.
#include "platform/devices/Device.h"
#include "platform/devices/RecordSettings.h"
#include "platform/devices/SoundServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace devices;

namespace {

// Tests the mixer-line logic without a server, and the gain control and silence gate as plain
// calculations. The fake backend keeps devices, ports and per-device program lines in memory; a
// Device reads and writes them through the MixerBackend interface, and the tests inspect or change
// the same data directly to play the part of the server. The gain and gate tests need no backend:
// they feed peak levels and frame counts to Agc and SilenceGate along with a RecordSettings.
class FakeBackend : public MixerBackend {
public:
    std::vector<DeviceInfo> devices[2];
    std::string defaults[2];
    // While set, all four setters return false and leave the stored state as it was; reads go on
    // working.
    bool refuseWrites = false;
    int writes = 0;

    // Adds a device at normal volume on all its channels. The first one added for a direction
    // becomes that direction's default. The returned reference points into a vector, so a later
    // Add for the same direction can invalidate it.
    DeviceInfo& Add(Direction dir, const std::string& name, int channels,
                    std::vector<PortInfo> ports = {}, std::string active = {}) {
        DeviceInfo d;
        d.name = name;
        d.description = "Desc " + name;
        pa_channel_map_init_auto(&d.map, static_cast<unsigned>(channels), PA_CHANNEL_MAP_DEFAULT);
        pa_cvolume_set(&d.volume, static_cast<unsigned>(channels), PA_VOLUME_NORM);
        d.ports = std::move(ports);
        d.activePort = std::move(active);
        auto& list = devices[static_cast<int>(dir)];
        list.push_back(d);
        if (defaults[static_cast<int>(dir)].empty()) defaults[static_cast<int>(dir)] = name;
        return list.back();
    }
    // An empty name stands for the default device of that direction. The result is null when no
    // device has the name, and otherwise points into the list, so it doesn't outlive changes to
    // that list.
    DeviceInfo* Find(Direction dir, const std::string& name) {
        const std::string key = name.empty() ? defaults[static_cast<int>(dir)] : name;
        for (auto& d : devices[static_cast<int>(dir)])
            if (d.name == key) return &d;
        return nullptr;
    }

    std::vector<DeviceInfo> Devices(Direction dir) override { return devices[static_cast<int>(dir)]; }
    // Hands out a copy, so the stored device changes only through the setters or by a test's own
    // hand.
    std::optional<DeviceInfo> DeviceByName(Direction dir, const std::string& name) override {
        if (DeviceInfo* d = Find(dir, name)) return *d;
        return std::nullopt;
    }
    bool SetDeviceVolume(Direction dir, const std::string& name, const pa_cvolume& v) override {
        DeviceInfo* d = Find(dir, name);
        // A volume with the wrong number of channels is refused, so a stereo volume written to the
        // mono device would show up as a failure.
        if (!d || refuseWrites || v.channels != d->volume.channels) return false;
        ++writes;
        d->volume = v;
        return true;
    }
    bool SetDeviceMute(Direction dir, const std::string& name, bool mute) override {
        DeviceInfo* d = Find(dir, name);
        if (!d || refuseWrites) return false;
        d->mute = mute;
        return true;
    }
    // Only a port that the device lists can become active; an unknown port name leaves the active
    // one in place and returns false.
    bool SetDevicePort(Direction dir, const std::string& name, const std::string& port) override {
        DeviceInfo* d = Find(dir, name);
        if (!d || refuseWrites) return false;
        for (auto& p : d->ports) {
            if (p.name == port) {
                d->activePort = port;
                return true;
            }
        }
        return false;
    }
    std::map<std::string, StreamLineState> lines;
    // A device without a stored line reads as stereo at normal volume. Nothing is stored by
    // reading, and the direction is ignored: the device name alone is the key.
    StreamLineState StreamLine(Direction, const std::string& device) override {
        auto it = lines.find(device);
        if (it != lines.end()) return it->second;
        StreamLineState s;
        pa_channel_map_init_stereo(&s.map);
        pa_cvolume_set(&s.volume, 2, PA_VOLUME_NORM);
        return s;
    }
    bool SetStreamLine(Direction, const std::string& device, const StreamLineState& s) override {
        if (refuseWrites) return false;
        lines[device] = s;
        return true;
    }
};

class PortLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This device gets index 0 and is the default. Its second port is the active one, and its
        // third has no description, to test the name shown for it.
        fake.Add(Direction::Recording, "card.in", 2,
                 {{"mic", "Microphone"}, {"line", "Line In"}, {"front", ""}}, "line");
        fake.Add(Direction::Recording, "mono.in", 1);
        rec.SetDevice(0);
    }
    // Must stay declared before rec, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    FakeBackend fake;
    Device rec{fake, Direction::Recording};
};

TEST_F(PortLinesTest, PortsBecomeLinesAfterMasterAndProgramLine) {
    MixerLines& l = rec.Lines();
    ASSERT_EQ(l.LastLine(), 4);
    // Ports follow the two fixed lines, so port n is line n + 2. The last port has an empty
    // description and shows its name, "front", instead.
    const char* names[] = {"Master", "Sonvia", "Microphone", "Line In", "front"};
    for (int i = 0; i <= l.LastLine(); ++i) {
        ASSERT_TRUE(l.SetLine(i));
        EXPECT_EQ(l.LineName(), names[i]);
    }
    // The selection routine of the window: the last selected line wins. Master and the program
    // line are selected while unmuted; among the ports only the active one is.
    int sel = -1;
    for (int i = 0; i <= l.LastLine(); ++i) {
        l.SetLine(i);
        if (l.LineSelected()) sel = i;
    }
    EXPECT_EQ(sel, 3);
}

TEST_F(PortLinesTest, SelectingAPortSwitchesItAndDeselectingIsRefused) {
    MixerLines& l = rec.Lines();
    l.SetLine(2);  // Microphone, inactive
    EXPECT_FALSE(l.LineSelected());
    EXPECT_TRUE(l.SetLineSelected(false));  // already off: nothing to do
    ASSERT_TRUE(l.SetLineSelected(true));
    EXPECT_TRUE(l.LineSelected());
    EXPECT_EQ(fake.Find(Direction::Recording, "card.in")->activePort, "mic");
    l.SetLine(3);
    EXPECT_FALSE(l.LineSelected());

    // Switching the active port off is refused; read back, it stays on.
    l.SetLine(2);
    EXPECT_FALSE(l.SetLineSelected(false));
    EXPECT_TRUE(l.LineSelected());

    fake.refuseWrites = true;
    l.SetLine(3);
    EXPECT_FALSE(l.SetLineSelected(true));
    EXPECT_FALSE(l.LineSelected());
}

TEST_F(PortLinesTest, PortLinesShowTheDeviceVolume) {
    MixerLines& l = rec.Lines();
    l.SetLine(3);
    ASSERT_TRUE(l.SetVolume(30000));
    ASSERT_TRUE(l.SetBalance(40));
    l.SetLine(0);
    EXPECT_NEAR(l.Volume(), 30000, 1);
    EXPECT_NEAR(l.Balance(), 40, 1);
    l.SetLine(1);  // the program's own line is separate
    EXPECT_EQ(l.Volume(), 65535);
    EXPECT_EQ(l.Balance(), 0);
}

TEST_F(PortLinesTest, RefusedWritesReadBackTheRealState) {
    MixerLines& l = rec.Lines();
    l.SetLine(0);
    ASSERT_TRUE(l.SetVolume(20000));
    fake.refuseWrites = true;
    EXPECT_FALSE(l.SetVolume(50000));
    // The old value must come back after the refusal, so a line may not keep the value it tried to
    // write.
    EXPECT_NEAR(l.Volume(), 20000, 1);
    EXPECT_FALSE(l.SetLineSelected(false));
    EXPECT_TRUE(l.LineSelected());
    EXPECT_FALSE(l.SetControlValue(0, true));
    EXPECT_FALSE(std::get<bool>(l.GetControlValue(0)));
}

TEST_F(PortLinesTest, MonoDeviceHasNoBalanceAndOneLevelForBothSides) {
    rec.SetDevice(1);
    MixerLines& l = rec.Lines();
    EXPECT_EQ(l.LastLine(), 1);
    ASSERT_TRUE(l.SetVolume(25000));
    EXPECT_FALSE(l.SetBalance(50));
    EXPECT_EQ(l.Balance(), 0);
    // Left and right share the single channel, so writing the right control also changes the left
    // control and the line's volume.
    ASSERT_TRUE(l.SetControlValue(2, int32_t{12345}));
    EXPECT_NEAR(std::get<int32_t>(l.GetControlValue(1)), 12345, 1);
    EXPECT_NEAR(l.Volume(), 12345, 1);
}

TEST_F(PortLinesTest, DeviceSwitchGoesBackToTheMasterLineAndFollowsTheName) {
    rec.Lines().SetLine(4);
    rec.SetDevice(1);
    EXPECT_EQ(rec.Lines().Line(), 0);
    EXPECT_EQ(rec.DeviceName(), "Desc mono.in");
    // A device that appears in front of the chosen one does not change the choice.
    fake.devices[1].insert(fake.devices[1].begin(), fake.devices[1][0]);
    // The copy of card.in placed in front gets a new name, which moves mono.in from index 1 to 2.
    // The choice holds because it follows the name and not the index.
    fake.devices[1][0].name = "new.in";
    EXPECT_EQ(rec.DeviceName(), "Desc mono.in");
    EXPECT_EQ(rec.LastDevice(), 3);
    // The chosen device goes away: no lines until another is chosen.
    fake.devices[1].pop_back();
    // mono.in was last in the list, so pop_back removed it. Two devices and a default remain, yet
    // the lines don't fall back to either.
    EXPECT_EQ(rec.Lines().LastLine(), -1);
}

// ---------------------------------------------------------------------------------------------

double Db(int32_t knob) { return pa_sw_volume_to_dB(VolumeFromKnob(knob)); }

TEST(AgcStep, MovesTowardTheMiddleOfTheBand) {
    RecordSettings s;  // band -30..-10 dB, middle -20
    // Starting at -20 dB leaves room for the largest rise in the table, 12 dB, without reaching
    // the top of the knob.
    const int32_t knob = KnobFromVolume(pa_sw_volume_from_dB(-20.0));
    // The wanted change is the middle of the band less the peak. A peak of -31 gives +11; -36
    // would give +16 and is cut to 12. Reductions have no such cap here: a peak of 0 gives the
    // full -20.
    struct Case {
        double peakDb;
        double expectChangeDb;  // NAN: no change
    } cases[] = {
        {-20.0, NAN},   // inside the band
        {-29.9, NAN},   // near its edges
        {-10.1, NAN},
        {-95.0, NAN},   // below the gate: silence does not drive the gain
        {-26.0 - 10, 12.0},  // a quiet input rises by at most 12 dB a step
        {-25.0 - 6, 11.0},
        {-4.0, -16.0},
        {0.0, -20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peakDb);
        // Turns decibels into a linear peak: -20 dB becomes 0.1.
        const float peak = static_cast<float>(std::pow(10.0, c.peakDb / 20.0));
        const int32_t next = Agc::Step(s, peak, knob);
        if (std::isnan(c.expectChangeDb)) {
            // -1 is the answer for "leave the knob alone", which is why real results are checked
            // to be 0 or more first.
            EXPECT_EQ(next, -1);
        } else {
            ASSERT_GE(next, 0);
            EXPECT_NEAR(Db(next) - Db(knob), c.expectChangeDb, 0.1);
        }
    }
}

TEST(AgcStep, NeverAboveTheKnobsRange) {
    RecordSettings s;
    // A peak of 0.001 is -60 dB, inside the gate but far below the band, so a rise is wanted. At
    // the top there is no room for one; from 60000 it is cut to 65535.
    EXPECT_EQ(Agc::Step(s, 0.001f, 65535), -1);  // already at the top
    EXPECT_EQ(Agc::Step(s, 0.001f, 60000), 65535);
    EXPECT_EQ(Agc::Step(s, 0.001f, 0), -1);  // a silenced line stays as the user left it
}

TEST(AgcFeed, DecidesOncePerAttackTime) {
    RecordSettings s;
    s.SetAGCAttackTime(100);
    Agc agc;
    const int32_t knob = 20000;
    // 100 ms at 44100 Hz in pieces of 10 ms; the loudest piece counts.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(agc.Feed(s, i == 3 ? 0.5f : 0.001f, 441, 44100, knob), -1);
    // The tenth piece of 441 frames completes 4410 frames, or 100 ms. It is quiet itself, so a
    // lower knob shows that the 0.5 from the fourth piece was remembered.
    const int32_t next = agc.Feed(s, 0.001f, 441, 44100, knob);
    ASSERT_GE(next, 0);
    EXPECT_LT(next, knob);  // the 0.5 peak (-6 dB) lowered it
}

TEST(RecordSettingsValues, AreClampedToTheirRanges) {
    RecordSettings s;
    EXPECT_FALSE(s.AGCEnabled());
    EXPECT_EQ(s.AGCLowLevel(), -30);
    EXPECT_EQ(s.AGCHighLevel(), -10);
    EXPECT_EQ(s.AccuAttackTime(), 100);
    s.SetAGCLowLevel(-500);
    s.SetAGCHighLevel(12);
    s.SetAGCAttackTime(-1);
    s.SetAccuAttackLevel(2147483647);
    s.SetAccuReleaseTime(-2147483647 - 1);
    s.SetAccuAttackTime(2147483647);
    // Levels are held between -90 and 0 dB, so the positive 12 becomes 0. Negative times become 0,
    // and the largest int is cut to kMaxTimeMs.
    EXPECT_EQ(s.AGCLowLevel(), -90);
    EXPECT_EQ(s.AGCHighLevel(), 0);
    EXPECT_EQ(s.AGCAttackTime(), 0);
    EXPECT_EQ(s.AccuAttackLevel(), 0);
    EXPECT_EQ(s.AccuReleaseTime(), 0);
    EXPECT_EQ(s.AccuAttackTime(), RecordSettings::kMaxTimeMs);
}

TEST(SilenceGateTest, KeepsSoundFromAttackUntilRelease) {
    RecordSettings s;
    s.SetAccuEnabled(true);
    // Opening and closing use different levels. A sound at -46 dB is too weak to open the gate but
    // strong enough to hold it open.
    s.SetAccuAttackLevel(-40);
    s.SetAccuReleaseLevel(-50);
    s.SetAccuAttackTime(30);
    s.SetAccuReleaseTime(50);
    SilenceGate g;
    const float loud = 0.1f, quiet = 0.001f, between = 0.005f;  // -20, -60, -46 dB
    // Each step is one 10 ms piece. Three loud ones in a row open the gate, and the third is the
    // first to be kept; a single loud piece followed by a quiet one starts the count again.
    // Closing takes five quiet pieces, of which the fifth is already dropped.
    struct Step {
        float peak;
        bool kept;
    } steps[] = {
        {quiet, false}, {loud, false}, {quiet, false},  // too short a burst
        {loud, false},  {loud, false}, {loud, true},    // 30 ms above: open
        {between, true},                                // above the release level
        {quiet, true},  {quiet, true}, {quiet, true}, {quiet, true},
        {quiet, false},                                 // 50 ms below: closed
        {quiet, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.Process(s, steps[i].peak, 441, 44100), steps[i].kept);  // 10 ms pieces
    }
    s.SetAccuEnabled(false);
    // With the detection switched off even a quiet piece is kept, although the gate had just
    // closed.
    EXPECT_TRUE(g.Process(s, quiet, 441, 44100));
}

}  // namespace
