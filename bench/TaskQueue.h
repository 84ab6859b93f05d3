#pragma once
// The sound benchmarks' stand-in for a user-interface thread: the sound server's notifications
// queue up here and run on the benchmark's own thread while it pumps.
#include "platform/devices/SoundServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace bench {

using Clock = std::chrono::steady_clock;
using devices::Dispatcher;
using devices::Task;

class Queue {
public:
    Dispatcher dispatcher() {
        return [this](Task t) {
            std::lock_guard<std::mutex> g(m_);
            q_.push_back(std::move(t));
            cv_.notify_all();
        };
    }
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (pred()) return true;
            Task t;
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
    std::deque<Task> q_;
};

}  // namespace bench
