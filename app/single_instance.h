#pragma once
// One copy of the program at a time. The lock is a file named after the
// program's mutex, "Quilla_Search.lock", in the user's temporary folder, so
// it covers every copy the user starts from any folder. A copy that crashed
// leaves a stale lock that the next start takes over.
#include <QLockFile>
#include <QString>

namespace stf {

QString SingleInstanceLockPath(const QString& folder);

class TSingleInstance {
 public:
  explicit TSingleInstance(const QString& folder);
  // False when another copy holds the lock.
  bool Acquire();

 private:
  QLockFile lock_;
};

}  // namespace stf
