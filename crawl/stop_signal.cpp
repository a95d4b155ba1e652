/*
 * Holds the stop flag beside a condition variable, so a timed wait ends as soon as the flag is
 * raised.
 */
#include "crawl/stop_signal.h"

namespace stf {

void TStopSignal::Request() {
  {
    // The flag is stored under the mutex so that a waiter cannot check it and then sleep through
    // the notify.
    std::lock_guard lock(mutex_);
    requested_.store(true);
  }
  wake_.notify_all();
}

bool TStopSignal::WaitFor(std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, duration, [this] { return requested_.load(); });
}

}  // namespace stf
