#pragma once
// A stand-in for a user-interface thread, for the device tests and the sound benchmarks: the
// sound server's notifications queue up here and run on the caller's own thread while it pumps.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/devices/SoundServer.h"
#include "tests/common/Wait.h"

namespace sonvia::test {

class TaskQueue {
public:
    devices::Dispatcher dispatcher() {
        return [this](devices::Task t) {
            std::lock_guard<std::mutex> g(m_);
            q_.push_back(std::move(t));
            cv_.notify_all();
        };
    }
    // Runs tasks until `pred` holds or `timeout` passes; answers pred(). `pred` is looked at
    // after every task and every few milliseconds between them, so a fact that no task
    // brings (a position read from the server) is seen as soon as it holds.
    bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (pred()) return true;
            devices::Task t;
            {
                std::unique_lock<std::mutex> l(m_);
                const auto look = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
                if (!cv_.wait_until(l, look, [this] { return !q_.empty(); })) {
                    if (std::chrono::steady_clock::now() >= deadline) return pred();
                    continue;
                }
                t = std::move(q_.front());
                q_.pop_front();
            }
            t();
        }
    }
    void PumpFor(std::chrono::milliseconds d) {
        PumpUntil([] { return false; }, d);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<devices::Task> q_;
};

}  // namespace sonvia::test
