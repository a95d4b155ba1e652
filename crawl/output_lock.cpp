#include "crawl/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace stf {

std::string OutputLockFileName(const std::string& csvFile) { return csvFile + ".lock"; }

// The holder removes the lock file when it ends. A run that opened the file
// just before that removal would lock a file no longer under the name while
// a third run locks the new one, so a lock counts only while the name still
// leads to the locked file.
TOutputLockResult TOutputLock::Acquire(const std::string& csvFile) {
  fileName_ = OutputLockFileName(csvFile);
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = open(fileName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error_ = errno;
      return TOutputLockResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      close(fd);
      if (lockError == EWOULDBLOCK) return TOutputLockResult::Busy;
      error_ = lockError;
      return TOutputLockResult::Failed;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(fileName_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      return TOutputLockResult::Held;
    }
    close(fd);
  }
  return TOutputLockResult::Busy;
}

TOutputLock::~TOutputLock() {
  if (fd_ < 0) return;
  unlink(fileName_.c_str());
  close(fd_);
}

}  // namespace stf
