#include "app/single_instance.h"

#include <QDir>

namespace stf {

QString SingleInstanceLockPath(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("Quilla_Search.lock"));
}

TSingleInstance::TSingleInstance(const QString& folder) : lock_(SingleInstanceLockPath(folder)) {
  // Never expire a lock by age: the running copy may run for days.
  lock_.setStaleLockTime(0);
}

bool TSingleInstance::Acquire() { return lock_.tryLock(0); }

}  // namespace stf
