#pragma once
// What the window asks of the desktop at the end of a run: a sound, a flash
// of its taskbar entry, and opening the finished file with the desktop's
// program for it. Behind an interface so that tests can watch the calls.
#include <QString>

class QWidget;

namespace stf {

class TDesktop {
 public:
  virtual ~TDesktop() = default;
  virtual void Beep() = 0;
  // Draws attention to `window` until the user brings it to the front.
  virtual void Flash(QWidget* window) = 0;
  // Opens `filePath` with the desktop's default program; false when no
  // program could be started for it.
  virtual bool OpenFile(const QString& filePath) = 0;
};

class TQtDesktop : public TDesktop {
 public:
  void Beep() override;
  void Flash(QWidget* window) override;
  bool OpenFile(const QString& filePath) override;
};

}  // namespace stf
