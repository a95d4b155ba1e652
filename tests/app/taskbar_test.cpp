/*
 * Checks that TLauncherEntryTaskbar's progress calls leave the process as Update signals of
 * com.canonical.Unity.LauncherEntry on the session bus. The test starts its own dbus-daemon and
 * points DBUS_SESSION_BUS_ADDRESS at it before the taskbar first uses the bus. It then listens on
 * a second, named connection to the same address. TUpdateWatcher collects the signals in arrival
 * order, and Properties reads the property map that each one carries.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>

#include <vector>

#include "app/w7_taskbar.h"
#include "window_fixture.h"

namespace stf::test {

class TUpdateWatcher : public QObject {
  Q_OBJECT

 public slots:
  void Update(const QDBusMessage& message) { messages.push_back(message); }

 public:
  std::vector<QDBusMessage> messages;
};

namespace {

// The signal's second argument arrives as a QDBusArgument holding a map of string keys to
// variants, so qdbus_cast demarshals it into a QVariantMap.
QVariantMap Properties(const QDBusMessage& message) {
  return qdbus_cast<QVariantMap>(message.arguments().at(1).value<QDBusArgument>());
}

// On a private session bus of its own, so the test needs no desktop.
TEST(LauncherEntryTaskbar, ProgressGoesOutAsLauncherEntryUpdates) {
  const QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemonProgram.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess daemon;
  // With --nofork the daemon stays this QProcess's child, so it can be killed. With
  // --print-address=1 the bus address is the first line on standard output, which readLine takes.
  daemon.start(daemonProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  ASSERT_TRUE(daemon.waitForReadyRead(10000));
  const QByteArray address = daemon.readLine().trimmed();
  // Read by the session bus connection the first time it is used.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  {
    TLauncherEntryTaskbar taskbar;
    ASSERT_TRUE(taskbar.InitializeTaskbarAPI());

    QDBusConnection watch = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("watch"));
    TUpdateWatcher watcher;
    ASSERT_TRUE(watch.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                              QStringLiteral("Update"), &watcher, SLOT(Update(QDBusMessage))));
    EXPECT_TRUE(taskbar.SetTaskbarProgressValue(3, 10));
    EXPECT_TRUE(taskbar.SetTaskbarProgressState(TTaskBarProgressState::None));
    // Two signals are expected: 3 of 10 shows progress 0.3, and the None state hides the progress.
    ASSERT_TRUE(WaitUntil([&] { return watcher.messages.size() >= 2; }, std::chrono::seconds(10)));

    EXPECT_EQ(watcher.messages[0].arguments().at(0).toString(), QStringLiteral("application://stayfetch.desktop"));
    const QVariantMap shown = Properties(watcher.messages[0]);
    EXPECT_DOUBLE_EQ(shown.value(QStringLiteral("progress")).toDouble(), 0.3);
    EXPECT_TRUE(shown.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_FALSE(Properties(watcher.messages[1]).value(QStringLiteral("progress-visible")).toBool());
  }
  // Done after the scope closes, so the taskbar and watcher are gone before the named connection
  // and the daemon.
  QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
  daemon.kill();
  daemon.waitForFinished();
}

}  // namespace
}  // namespace stf::test

#include "taskbar_test.moc"
