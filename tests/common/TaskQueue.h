#pragma once
// A stand-in for a user-interface thread, for the device tests and the sound benchmarks: the
// sound server's notifications queue up here and run on the caller's own thread while it pumps.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/devices/SoundServer.h"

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
    // Runs tasks until `pred` holds or `timeout` passes; answers pred().
    bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (pred()) return true;
            devices::Task t;
            {
                std::unique_lock<std::mutex> l(m_);
                if (!cv_.wait_until(l, deadline, [this] { return !q_.empty(); })) return pred();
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
