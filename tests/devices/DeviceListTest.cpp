// Device lists, names, lines, volume, balance and mute against the private test server.
#include "tests/devices/Support.h"

#include <algorithm>

using namespace devices;
using namespace devtest;

namespace {

// Checks devices, their mixer lines and the buffer settings through a real sound server that the
// fixture supplies. A Device is pointed at an entry of its list with SetDevice, and Lines() then
// gives the mixer lines of that entry, where a line has to be picked with SetLine before its
// volume, balance or controls are read. Values are written and read back through the same objects,
// except in the last test, where a separate pactl command makes the change and the watcher has to
// report it.
class DeviceListTest : public ServerFixture {
protected:
    // Searches by selecting each device in turn, so the call moves the selection of d: it stays on
    // the match, or on the last device tried. The -1 for a missing name is also the index that
    // selects the default device when it is passed on to SetDevice.
    int IndexOf(Device& d, const std::string& description) {
        for (int i = 0; i < d.LastDevice(); ++i) {
            d.SetDevice(i);
            if (d.DeviceName() == description) return i;
        }
        return -1;
    }
};

TEST_F(DeviceListTest, ListsSinksAndSourcesIncludingMonitorsByDescription) {
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    // LastDevice is a count, so loops over devices run while i is below it. LastLine and
    // LastControl are highest indexes instead, and -1 there means there are none.
    EXPECT_EQ(play.LastDevice(), 2);
    EXPECT_EQ(rec.LastDevice(), 4);  // two monitors, the loop, the silent source

    std::vector<std::string> names;
    for (int i = 0; i < play.LastDevice(); ++i) {
        play.SetDevice(i);
        names.push_back(play.DeviceName());
        EXPECT_EQ(play.GetDevice(), i);
    }
    // The names are searched rather than compared by position, so the test does not depend on the
    // order in which the server lists its sinks.
    EXPECT_NE(std::find(names.begin(), names.end(), "Sonvia Test Output A"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Sonvia Test Output B"), names.end());
    EXPECT_GE(IndexOf(rec, "Sonvia Test Input (loop of A)"), 0);
    EXPECT_GE(IndexOf(rec, "Monitor of Sonvia Test Output B"), 0);
}

TEST_F(DeviceListTest, DefaultDeviceAndNoDevice) {
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    // The index stays -1 while the name already resolves to the server's default device; the
    // selection is not replaced by that device's position in the list.
    EXPECT_EQ(play.GetDevice(), -1);
    EXPECT_EQ(play.DeviceName(), "Sonvia Test Output A");
    EXPECT_EQ(rec.DeviceName(), "Sonvia Test Input (loop of A)");
    EXPECT_EQ(play.Lines().LastLine(), 1);

    // The start-up loop runs one past the last device: that pass finds no device.
    for (int outside : {static_cast<int>(play.LastDevice()), 99, -2, 40000, -40000}) {
        // Only -1 means the default device. Other negative numbers, such as -2, select nothing,
        // just like numbers past the end.
        SCOPED_TRACE(outside);
        play.SetDevice(outside);
        EXPECT_EQ(play.DeviceName(), "");
        EXPECT_EQ(play.Lines().LastLine(), -1);
        EXPECT_EQ(play.Lines().LastControl(), -1);
        EXPECT_FALSE(play.Lines().SetVolume(1000));
        EXPECT_FALSE(play.Lines().SetLine(0));
    }
}

TEST_F(DeviceListTest, EveryDeviceHasTheMasterAndTheProgramLine) {
    for (Direction dir : {Direction::Playback, Direction::Recording}) {
        Device d(server, dir);
        for (int i = 0; i < d.LastDevice(); ++i) {
            d.SetDevice(i);
            SCOPED_TRACE(d.DeviceName());
            MixerLines& lines = d.Lines();
            ASSERT_GE(lines.LastLine(), 1);
            ASSERT_TRUE(lines.SetLine(0));
            EXPECT_EQ(lines.LineName(), "Master");
            ASSERT_TRUE(lines.SetLine(1));
            EXPECT_EQ(lines.LineName(), "Sonvia");
            EXPECT_FALSE(lines.SetLine(lines.LastLine() + 1));
            EXPECT_EQ(lines.Line(), 1);
            EXPECT_EQ(lines.LastControl(), 2);
            EXPECT_EQ(lines.ControlName(0), "Mute");
            EXPECT_EQ(lines.ControlName(1), "Left");
            EXPECT_EQ(lines.ControlName(2), "Right");
            EXPECT_TRUE(std::holds_alternative<bool>(lines.GetControlValue(0)));
            EXPECT_TRUE(std::holds_alternative<int32_t>(lines.GetControlValue(1)));
            // Control 3 is one past the last control, 2, and reads as an empty variant instead of
            // failing.
            EXPECT_TRUE(std::holds_alternative<std::monostate>(lines.GetControlValue(3)));
        }
    }
}

TEST_F(DeviceListTest, BufferValuesAreClampedAndReadBack) {
    Device d(server, Direction::Recording);
    EXPECT_EQ(d.BufferSize(), 500);
    EXPECT_EQ(d.TimeInterval(), 50);
    EXPECT_EQ(d.BufferCount(), 4);
    // One input goes to all three setters, and each clamps it to its own range. 250 fits the size
    // and the interval unchanged but is cut to 64 as a buffer count. The lowest int32_t is written
    // as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    struct Case {
        int32_t in;
        int32_t size, interval, count;
    } cases[] = {
        {250, 250, 250, 64},
        {0, Device::kMinBufferMs, Device::kMinIntervalMs, Device::kMinBufferCount},
        {-7, Device::kMinBufferMs, Device::kMinIntervalMs, Device::kMinBufferCount},
        {2147483647, Device::kMaxBufferMs, Device::kMaxIntervalMs, Device::kMaxBufferCount},
        {-2147483647 - 1, Device::kMinBufferMs, Device::kMinIntervalMs, Device::kMinBufferCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        d.SetBufferSize(c.in);
        d.SetTimeInterval(c.in);
        d.SetBufferCount(c.in);
        EXPECT_EQ(d.BufferSize(), c.size);
        EXPECT_EQ(d.TimeInterval(), c.interval);
        EXPECT_EQ(d.BufferCount(), c.count);
    }
}

// Volume, balance and mute of the master line and of the program's own line.
TEST_F(DeviceListTest, VolumeBalanceAndMuteRoundTrips) {
    Device d(server, Direction::Playback);
    d.SetDevice(IndexOf(d, "Sonvia Test Output B"));
    for (int line : {0, 1}) {
        SCOPED_TRACE(line);
        MixerLines& l = d.Lines();
        ASSERT_TRUE(l.SetLine(line));
        for (int32_t v : {65535, 32768, 1000, 0}) {
            ASSERT_TRUE(l.SetVolume(v));
            // One step of tolerance leaves room for rounding between the knob's scale and the
            // server's. The clamped ends below have to be exact.
            EXPECT_NEAR(l.Volume(), v, 1);
        }
        // Out of range values are clamped.
        EXPECT_TRUE(l.SetVolume(100000));
        EXPECT_EQ(l.Volume(), 65535);
        EXPECT_TRUE(l.SetVolume(-5));
        EXPECT_EQ(l.Volume(), 0);

        // The balance survives volume 0.
        ASSERT_TRUE(l.SetVolume(40000));
        ASSERT_TRUE(l.SetBalance(-60));
        EXPECT_NEAR(l.Balance(), -60, 1);
        EXPECT_NEAR(l.Volume(), 40000, 1);
        ASSERT_TRUE(l.SetVolume(0));
        // Both sides are at zero here, so the balance can't be worked out from their levels; it
        // has to be remembered for the volume of 30000 set next.
        EXPECT_NEAR(l.Balance(), -60, 1);
        ASSERT_TRUE(l.SetVolume(30000));
        EXPECT_NEAR(l.Balance(), -60, 1);
        EXPECT_NEAR(l.Volume(), 30000, 1);
        auto left = std::get<int32_t>(l.GetControlValue(1));
        auto right = std::get<int32_t>(l.GetControlValue(2));
        // The volume is the level of the louder side. With the balance at -60 the left side stays
        // at the full 30000 and only the right side is lowered.
        EXPECT_NEAR(left, 30000, 1);
        EXPECT_LT(right, left);
        // A balance beyond the range is clamped to 100 and still counts as a success, as with the
        // volume.
        EXPECT_TRUE(l.SetBalance(500));
        EXPECT_EQ(l.Balance(), 100);

        // Per-side levels and mute as advanced controls.
        ASSERT_TRUE(l.SetControlValue(1, int32_t{20000}));
        ASSERT_TRUE(l.SetControlValue(2, int32_t{50000}));
        EXPECT_NEAR(std::get<int32_t>(l.GetControlValue(1)), 20000, 1);
        EXPECT_NEAR(std::get<int32_t>(l.GetControlValue(2)), 50000, 1);
        EXPECT_FALSE(l.SetControlValue(1, true));  // wrong kind of value
        // There is no control 7, since the last one is 2, so the write is refused.
        EXPECT_FALSE(l.SetControlValue(7, int32_t{1}));

        // On these two lines "selected" is the opposite of muted: deselecting the line turns the
        // Mute control on, and clearing that control selects the line again.
        ASSERT_TRUE(l.SetLineSelected(false));
        EXPECT_FALSE(l.LineSelected());
        EXPECT_TRUE(std::get<bool>(l.GetControlValue(0)));
        ASSERT_TRUE(l.SetControlValue(0, false));
        EXPECT_TRUE(l.LineSelected());
        ASSERT_TRUE(l.SetVolume(65535));
        ASSERT_TRUE(l.SetBalance(0));
    }
}

TEST_F(DeviceListTest, DeviceVolumeChangesReachTheWatcher) {
    Device rec(server, Direction::Recording);
    rec.SetDevice(IndexOf(rec, "Sonvia Test Input Silence"));
    ASSERT_TRUE(rec.Lines().SetLine(0));
    // Starts from full volume, so that the later 50% is a real change for the server to announce.
    ASSERT_TRUE(rec.Lines().SetVolume(65535));
    std::vector<int32_t> seen;
    InputVolumeWatcher watcher(server, rec, [&](int32_t v) { seen.push_back(v); });
    // Another program changes the volume: the watcher hears it from the server.
    ASSERT_EQ(Pactl("set-source-volume sonvia_in_silence 50%"), 0);
    ASSERT_TRUE(queue.PumpUntil([&] { return !seen.empty(); }));
    // 50% of the server's normal volume of 65536 is 32768, and the 25% below is 16384.
    EXPECT_NEAR(seen.back(), 32768, 2);
    // Each change is reported once: a second change is heard next, with nothing between.
    ASSERT_EQ(Pactl("set-source-volume sonvia_in_silence 25%"), 0);
    // Waits for a value that differs from the first one. If the 50% change were reported twice,
    // the wait would go on past the repeat, and the size check below would then find three entries
    // instead of two.
    ASSERT_TRUE(queue.PumpUntil([&] { return seen.size() > 1 && seen.back() != seen.front(); }));
    ASSERT_EQ(seen.size(), 2u) << "a change was reported twice";
    EXPECT_NEAR(seen.back(), 16384, 2);
    ASSERT_TRUE(rec.Lines().SetVolume(65535));
}

}  // namespace
