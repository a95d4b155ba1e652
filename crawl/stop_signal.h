#pragma once
// The worker's stop request. Any thread may raise it; the worker tests it at
// its test points, and its waits and transfers wake up as soon as it is raised.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace stf {

class TStopSignal {
 public:
  // Raises the request and wakes every waiter. Safe from any thread.
  void Request();

  bool IsSet() const { return requested_.load(); }

  // Sleeps for `duration` unless the request is raised first; returns
  // whether it was raised.
  bool WaitFor(std::chrono::milliseconds duration) const;

 private:
  std::atomic<bool> requested_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
};

}  // namespace stf
