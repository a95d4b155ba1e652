#pragma once
// The worker's host: each of its steps runs on the window's thread while the
// worker thread waits for it.
#include "crawl/worker.h"

namespace stf {

class TFrmMain;

class TWorkerBridge : public TCrawlHost {
 public:
  explicit TWorkerBridge(TFrmMain& window) : window_(window) {}

  void BuildTargets(TRunState& run) override;
  void InitProgress(TRunState& run) override;
  void StepProgress(TRunState& run) override;
  void ShowStatus(TRunState& run) override;
  void EndNotify(TMyThread& thread) override;

 private:
  template <typename Step>
  void RunOnWindowThread(Step step);

  TFrmMain& window_;
};

}  // namespace stf
