/*
 * Looks every 2 ms, and once more at the deadline, so a fact that came true during the last sleep
 * counts.
 */
#include "tests/common/Wait.h"

#include <thread>

namespace sonvia::test {

bool WaitFor(const std::function<bool()>& fact, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fact()) {
    if (std::chrono::steady_clock::now() >= deadline) return fact();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace sonvia::test
