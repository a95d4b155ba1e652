#pragma once
// One run per output file: a run holds an exclusive lock on "<csv>.lock"
// for its whole length. The kernel releases the lock when the process dies,
// so a killed run never blocks the next one.
#include <string>

namespace stf {

std::string OutputLockFileName(const std::string& csvFile);

enum class TOutputLockResult { Held, Busy, Failed };

class TOutputLock {
 public:
  TOutputLock() = default;
  ~TOutputLock();
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;

  // Takes the lock of `csvFile` without waiting: Busy when another run
  // (in this process or another) holds it, Failed when the lock file cannot
  // be made (errno in Error()).
  TOutputLockResult Acquire(const std::string& csvFile);
  int Error() const { return error_; }

 private:
  std::string fileName_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace stf
