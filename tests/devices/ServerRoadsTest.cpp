// Start-up and failure roads: no server, a server without devices or with one direction only,
// and a server that goes away while playing and recording.
#include "tests/devices/Support.h"

using namespace devices;
using namespace devtest;

namespace {

// Runs device lists, playback and recording through start-up and failure: no server at all,
// servers started from scripts with few or no devices, and a server that is killed, frozen,
// restarted or stripped of its devices. Streams are started through PlaybackStream and
// RecordStream, and their loss is reported through event callbacks. Those callbacks count into
// local variables while the test pumps the task queue, so a test has to pump before it can expect
// a loss. The collecting sink records what arrived and how often, and in what way, the recording
// ended.
constexpr int kRate = 44100;

TEST(ServerRoads, NoServerFailsFastAndCountsNothing) {
    TaskQueue queue;
    SoundServer server(queue.dispatcher(), "unix:/nonexistent/sonvia/native");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.Connect());
    // The limit checks that a missing socket is noticed at once instead of being waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_FALSE(server.Connected());

    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    EXPECT_EQ(rec.LastDevice(), 0);
    EXPECT_EQ(play.LastDevice(), 0);
    rec.SetDevice(0);
    EXPECT_EQ(rec.Lines().LastLine(), -1);
    EXPECT_EQ(rec.DeviceName(), "");
    // Without a server there is no default device to resolve either, so -1 gives no lines, the
    // same as index 0 above.
    rec.SetDevice(-1);
    EXPECT_EQ(rec.Lines().LastLine(), -1);
    EXPECT_EQ(rec.Lines().Volume(), 0);
    EXPECT_FALSE(rec.Lines().SetVolume(100));

    BufferSource src(Noise(1000, 0.5f), 2);
    PlaybackStream player(server);
    // A missing server is reported as kDisconnected, apart from the kFailed that a missing device
    // gives on a working connection.
    EXPECT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kDisconnected);
    EXPECT_EQ(player.State(), PlayState::Stopped);
    CollectingSink sink;
    RecordStream recorder(server);
    EXPECT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kDisconnected);
    EXPECT_FALSE(recorder.Recording());
    player.Stop();
    recorder.Stop();
    // The recording never started, so neither the failed Start nor the Stop may tell the sink that
    // it ended.
    EXPECT_EQ(sink.ended, 0);
}

struct ScriptCase {
    const char* script;
    int playDevices;
    int recordDevices;
};

class DeviceSetTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(DeviceSetTest, CountsAndNamesFollowTheServer) {
    const ScriptCase& c = GetParam();
    // Each case has a daemon of its own, started from its script, so the counts don't depend on
    // the fixture's devices.
    PrivateDaemon daemon(c.script);
    ASSERT_FALSE(daemon.address().empty());
    TaskQueue queue;
    SoundServer server(queue.dispatcher(), daemon.address());
    ASSERT_TRUE(server.Connect());
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    EXPECT_EQ(play.LastDevice(), c.playDevices);
    EXPECT_EQ(rec.LastDevice(), c.recordDevices);
    for (Device* d : {&play, &rec}) {
        // The start-up loop: 0..LastDevice inclusive; only real devices have lines.
        int listed = 0;
        // Runs one index past the end on purpose. That last pass must find no lines, or the number
        // listed would exceed LastDevice.
        for (int i = 0; i <= d->LastDevice(); ++i) {
            d->SetDevice(i);
            if (d->Lines().LastLine() >= 1) {
                ++listed;
                EXPECT_FALSE(d->DeviceName().empty());
            }
        }
        EXPECT_EQ(listed, d->LastDevice());
        d->SetDevice(-1);
        // A default device is there exactly when the list is not empty.
        EXPECT_EQ(d->Lines().LastLine() >= 1, d->LastDevice() > 0);
    }
    // Playing or recording without a device fails at once.
    BufferSource src(Noise(1000, 0.5f), 2);
    PlaybackStream player(server);
    CollectingSink sink;
    RecordStream recorder(server);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    if (c.playDevices == 0) {
        EXPECT_NE(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    }
    if (c.recordDevices == 0) {
        EXPECT_NE(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kOk);
    }
    // The count used as an index is one past the last device. That must fail even where a default
    // device exists, because only -1 falls back to it.
    play.SetDevice(c.playDevices);  // no device
    EXPECT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kFailed);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DeviceSetTest,
                         ::testing::Values(ScriptCase{"no-devices.pa", 0, 0},
                                           ScriptCase{"playback-only.pa", 1, 1},  // its monitor records
                                           ScriptCase{"source-only.pa", 0, 1}),
                         [](const auto& info) {
                             std::string n = info.param.script;
                             // Takes the text before the first dash, so "playback-only.pa" becomes
                             // "playback". GoogleTest allows no dashes or dots in these names and
                             // needs them to be unique, so a new script must differ before its
                             // first dash.
                             return n.substr(0, n.find('-'));
                         });

class ServerLossTest : public ServerFixture {};

TEST_F(ServerLossTest, ServerKilledWhilePlayingAndRecording) {
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    BufferSource src(Noise(kRate * 5, 0.5f), 2);
    PlaybackStream player(server);
    RecordStream recorder(server);
    CollectingSink sink;
    int playLost = 0, recLost = 0, ended = 0, serverLost = 0;
    // The loss has a callback separate from the normal end, so the test can check that a killed
    // server is not taken for a finished playback.
    player.SetEvents({{}, [&] { ++ended; }, [&] { ++playLost; }});
    recorder.SetEvents({{}, [&] { ++recLost; }});
    // The comparison adds 1 for a loss and 0 for other changes, so only losses are counted.
    server.AddChangeListener([&](ServerChange w) { serverLost += w == ServerChange::Lost; });
    ASSERT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kOk);
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    // The default recording device is the loop of output A, so sound in the recording shows that
    // both streams are running before the server is killed.
    ASSERT_TRUE(queue.PumpUntil([&] { return CountSound(sink.samples) > kRate / 10; })) << "nothing recorded";

    daemon.Kill();
    // All three losses are awaited together, because the order in which they arrive is not fixed.
    ASSERT_TRUE(queue.PumpUntil([&] { return playLost && recLost && serverLost; }))
        << playLost << recLost << serverLost;
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(player.State(), PlayState::Stopped);
    EXPECT_FALSE(recorder.Recording());
    // The sink is told of the end once, by the loss itself. The Stop call further down must not
    // tell it a second time.
    EXPECT_EQ(sink.ended, 1);
    EXPECT_TRUE(sink.endedLost);
    EXPECT_GT(CountSound(sink.samples), kRate / 10) << "what was recorded is kept";
    EXPECT_TRUE(server.Lost());

    // Everything answers at once afterwards.
    EXPECT_EQ(play.LastDevice(), 0);
    EXPECT_EQ(rec.Lines().LastLine(), -1);
    // The position stays readable after the loss and does not jump back to zero.
    EXPECT_NE(player.Position(), 0);
    player.Stop();
    recorder.Stop();
    EXPECT_EQ(sink.ended, 1);
    EXPECT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kDisconnected);
    EXPECT_EQ(player.Pause(), kFailed);
}

TEST_F(ServerLossTest, AServerThatStopsAnsweringIsGivenUp) {
    // Shortens the wait for an answer, so that the frozen server below is given up well within the
    // two seconds allowed.
    server.SetReplyTimeout(300);
    Device play(server, Direction::Playback);
    play.SetDevice(-1);
    BufferSource src(Noise(kRate * 5, 0.5f), 2);
    PlaybackStream player(server);
    int playLost = 0;
    player.SetEvents({{}, {}, [&] { ++playLost; }});
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(queue.PumpUntil([&] { return player.Position() > 0; })) << "the stream never played";
    // A stopped process keeps its connections open, so no disconnect arrives. Only an unanswered
    // request can show that the server is gone.
    daemon.Signal("STOP");
    const auto t0 = std::chrono::steady_clock::now();
    // This request waits for the reply timeout, and running into it marks the server as lost.
    EXPECT_EQ(play.Lines().Volume(), 0);  // no answer: nothing to show
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2000ms);
    EXPECT_TRUE(server.Lost());
    EXPECT_TRUE(queue.PumpUntil([&] { return playLost > 0; }));
    const auto t1 = std::chrono::steady_clock::now();
    player.Stop();
    EXPECT_EQ(play.LastDevice(), 0);
    // Once the server is lost, calls must return without waiting for it again; otherwise stopping
    // and listing would each take another timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 100ms);
    daemon.Signal("CONT");
    // The server answers again: a new connection works.
    EXPECT_TRUE(server.Connect());
    EXPECT_EQ(play.LastDevice(), 2);
}

TEST_F(ServerLossTest, DevicesRemovedWhilePlayingAndRecording) {
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    BufferSource src(Noise(kRate * 5, 0.5f), 2);
    PlaybackStream player(server);
    RecordStream recorder(server);
    CollectingSink sink;
    int playLost = 0, recLost = 0;
    player.SetEvents({{}, {}, [&] { ++playLost; }});
    recorder.SetEvents({{}, [&] { ++recLost; }});
    ASSERT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kOk);
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(queue.PumpUntil([&] { return CountSound(sink.samples) > kRate / 20; })) << "nothing recorded";
    // Both positions are taken before the devices go away, so that progress afterwards can be
    // measured from them.
    const size_t recordedBefore = sink.samples.size();
    const int64_t playedBefore = player.Position();
    // Unload the loop source and sink A (by module index: unloading by name takes every sink).
    ASSERT_EQ(Pactl("unload-module $(PULSE_SERVER='" + daemon.address() +
                    "' pactl list short modules | awk '/module-remap-source/ {print $1}')"), 0);
    ASSERT_EQ(Pactl("unload-module $(PULSE_SERVER='" + daemon.address() +
                    "' pactl list short modules | awk '/sonvia_out_a/ {print $1}')"), 0);
    // The server either moved the streams elsewhere, where they go on, or ended them; with
    // the recording kept.
    ASSERT_TRUE(queue.PumpUntil([&] {
        // Each stream is judged separately: it is lost, or it moves on by 0.3 seconds. That is
        // 13230 frames for the playback position and twice as many samples for the stereo
        // recording.
        return (recLost || sink.samples.size() >= recordedBefore + 2 * static_cast<size_t>(kRate * 3 / 10)) &&
               (playLost || player.Position() >= playedBefore + kRate * 3 / 10);
    })) << "a stream neither went on nor was lost: " << recLost << playLost;
    if (recLost) {
        EXPECT_EQ(sink.ended, 1);
        EXPECT_TRUE(sink.endedLost);
        EXPECT_FALSE(recorder.Recording());
    }
    if (playLost) {
        EXPECT_EQ(player.State(), PlayState::Stopped);
    }
    EXPECT_GT(CountSound(sink.samples), kRate / 20);
    player.Stop();
    recorder.Stop();
    // Holds on both paths: a lost recording ended before Stop, and one that went on is ended by
    // it.
    EXPECT_EQ(sink.ended, 1);
    EXPECT_EQ(play.LastDevice(), 1);
    // Of the four recording devices the loop and the monitor of output A are gone, which leaves
    // the monitor of B and the silent source.
    EXPECT_EQ(rec.LastDevice(), 2);
}

TEST_F(ServerLossTest, RecordAfterARestartedServerAsksForARetryThatWorks) {
    Device rec(server, Direction::Recording);
    rec.SetDevice(-1);
    // The server is restarted: the old connection is gone for good.
    daemon.Restart();
    ASSERT_FALSE(daemon.address().empty());
    ASSERT_TRUE(queue.PumpUntil([&] { return server.Lost(); }));
    CollectingSink sink;
    RecordStream recorder(server);
    // The first attempt still reports the lost connection. The second has to succeed without the
    // test calling Connect in between, so a caller only needs to try again.
    EXPECT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kDisconnected);
    EXPECT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kOk);
    EXPECT_TRUE(recorder.Recording());
    ASSERT_TRUE(queue.PumpUntil([&] { return !sink.samples.empty(); })) << "nothing recorded";
    recorder.Stop();
    // The one end counted comes from the Stop of the second attempt; the failed first attempt must
    // not have ended the sink.
    EXPECT_EQ(sink.ended, 1);
    EXPECT_FALSE(sink.endedLost);
}

}  // namespace
