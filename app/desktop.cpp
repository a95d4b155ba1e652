#include "app/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace stf {

void TQtDesktop::Beep() { QApplication::beep(); }

void TQtDesktop::Flash(QWidget* window) {
  // A duration of 0 keeps the alert until the window is activated.
  QApplication::alert(window, 0);
}

bool TQtDesktop::OpenFile(const QString& filePath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

}  // namespace stf
