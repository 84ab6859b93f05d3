#pragma once
// Waiting in a test for a fact to come true, with checks that GoogleTest hears of:
//
//   ASSERT_TRUE(sonvia::test::WaitFor([&] { return w.Done(); })) << "what differs";
//
// QtTest's own waiting checks only return from the function when they fail, which a GoogleTest
// body takes for a pass; scripts/check-tests keeps them out of the tests.
#include <chrono>
#include <functional>

namespace sonvia::test {

// A deadline generous enough for a loaded machine; a test waits this long only when it fails.
inline constexpr std::chrono::milliseconds kPatience{20000};

// Waits until `fact` holds or `limit` has passed; returns whether it held. In the programs
// with a Qt application the events of this thread are handled meanwhile (timers fire, queued
// signals arrive), elsewhere the thread sleeps between looks.
bool WaitFor(const std::function<bool()>& fact, std::chrono::milliseconds limit = kPatience);

// Programs with a Qt application: waits until every event queued on this thread so far has
// been handled (a notification the sound server handed over before a Pause, say). A check
// that something did not happen afterwards waits for this fact, not for a while.
bool HandleQueuedEvents();

}  // namespace sonvia::test
