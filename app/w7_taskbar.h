#pragma once
// Taskbar progress: the run's progress on the program's taskbar entry. On a
// Linux desktop this goes through the launcher-entry D-Bus signal
// (com.canonical.Unity.LauncherEntry, "Update") that docks and taskbars
// listen to. Without a session bus the progress is silently unavailable.
#include <cstdint>

namespace stf {

// Progress states of a taskbar entry.
enum class TTaskBarProgressState { None, Indeterminate, Normal, Error, Paused };

class TTaskbarProgress {
 public:
  virtual ~TTaskbarProgress() = default;
  // True when progress can be shown; prepares the connection on first use.
  virtual bool InitializeTaskbarAPI() = 0;
  virtual bool SetTaskbarProgressState(TTaskBarProgressState state) = 0;
  virtual bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) = 0;
};

class TLauncherEntryTaskbar : public TTaskbarProgress {
 public:
  bool InitializeTaskbarAPI() override;
  bool SetTaskbarProgressState(TTaskBarProgressState state) override;
  bool SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) override;

 private:
  bool ready_ = false;
  double progress_ = 0.0;
};

}  // namespace stf
