#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>

namespace stf {
namespace {

constexpr int AnswerWaitMs = 1000;

}  // namespace

QString SingleInstanceLockPath(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("Quilla_Search.lock"));
}

QString ShowRequestSocketPath(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("Quilla_Search.show"));
}

TSingleInstance::TSingleInstance(const QString& folder) : lock_(SingleInstanceLockPath(folder)) {
  // Never expire a lock by age: the running copy may run for days.
  lock_.setStaleLockTime(0);
}

bool TSingleInstance::Acquire() { return lock_.tryLock(0); }

TShowRequests::TShowRequests(const QString& folder, std::function<void()> show) : show_(std::move(show)) {
  const QString path = ShowRequestSocketPath(folder);
  // Only the holder of the lock gets here, so a socket file left there is
  // one a crashed copy left behind.
  QLocalServer::removeServer(path);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(path);
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
    while (QLocalSocket* client = server_.nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      client->disconnectFromServer();
      show_();
    }
  });
}

bool AskRunningCopyToShow(const QString& folder) {
  QLocalSocket socket;
  socket.connectToServer(ShowRequestSocketPath(folder));
  if (!socket.waitForConnected(AnswerWaitMs)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace stf
