#pragma once
// One copy of the program at a time. The lock is a file named after the
// program's mutex, "Quilla_Search.lock", in the user's temporary folder, so
// it covers every copy the user starts from any folder. A copy that crashed
// leaves a stale lock that the next start takes over.
//
// The running copy also listens on a local socket beside the lock
// ("Quilla_Search.show"); a second copy connects to it before it exits, and
// the running copy brings its window to the front.
#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>

namespace stf {

QString SingleInstanceLockPath(const QString& folder);
QString ShowRequestSocketPath(const QString& folder);

class TSingleInstance {
 public:
  explicit TSingleInstance(const QString& folder);
  // False when another copy holds the lock.
  bool Acquire();

 private:
  QLockFile lock_;
};

// Held by the copy that owns the lock; `show` runs on this thread whenever
// another copy asks.
class TShowRequests {
 public:
  TShowRequests(const QString& folder, std::function<void()> show);

 private:
  QLocalServer server_;
  std::function<void()> show_;
};

// Asks the running copy to bring its window to the front; false when none
// answered. Needs a QCoreApplication.
bool AskRunningCopyToShow(const QString& folder);

}  // namespace stf
