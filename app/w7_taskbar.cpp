#include "app/w7_taskbar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace stf {
namespace {

// The desktop file the launcher entry refers to: dist/stayfetch.desktop,
// installed under that name into share/applications.
const QString AppUri = QStringLiteral("application://stayfetch.desktop");
const QString EntryPath = QStringLiteral("/com/stayfetch/LauncherEntry");

bool SendUpdate(const QVariantMap& properties) {
  QDBusMessage signal =
      QDBusMessage::createSignal(EntryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  signal << AppUri << properties;
  return QDBusConnection::sessionBus().send(signal);
}

}  // namespace

bool TLauncherEntryTaskbar::InitializeTaskbarAPI() {
  if (!ready_) ready_ = QDBusConnection::sessionBus().isConnected();
  return ready_;
}

bool TLauncherEntryTaskbar::SetTaskbarProgressState(TTaskBarProgressState state) {
  if (!ready_) return false;
  // The launcher entry knows only shown or hidden progress, and an urgent
  // mark that stands in for the error state.
  return SendUpdate({{QStringLiteral("progress"), progress_},
                     {QStringLiteral("progress-visible"), state != TTaskBarProgressState::None},
                     {QStringLiteral("urgent"), state == TTaskBarProgressState::Error}});
}

bool TLauncherEntryTaskbar::SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) {
  if (!ready_) return false;
  progress_ = total == 0 ? 0.0 : static_cast<double>(completed) / static_cast<double>(total);
  return SendUpdate({{QStringLiteral("progress"), progress_}, {QStringLiteral("progress-visible"), true}});
}

}  // namespace stf
