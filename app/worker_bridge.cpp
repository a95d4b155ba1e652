#include "app/worker_bridge.h"

#include <QMetaObject>

#include "app/frm_main.h"

namespace stf {

// Called on the worker thread: blocks it until the step has run on the
// window's thread. Message boxes open on that thread keep serving steps.
template <typename Step>
void TWorkerBridge::RunOnWindowThread(Step step) {
  QMetaObject::invokeMethod(&window_, step, Qt::BlockingQueuedConnection);
}

void TWorkerBridge::BuildTargets(TRunState& run) {
  RunOnWindowThread([this, &run] { window_.BuildTargets(run); });
}

void TWorkerBridge::InitProgress(TRunState& run) {
  RunOnWindowThread([this, &run] { window_.InitProgress(run); });
}

void TWorkerBridge::StepProgress(TRunState& run) {
  RunOnWindowThread([this, &run] { window_.StepProgress(run); });
}

void TWorkerBridge::ShowStatus(TRunState& run) {
  RunOnWindowThread([this, &run] { window_.ShowStatus(run); });
}

void TWorkerBridge::EndNotify(TMyThread& thread) {
  RunOnWindowThread([this, &thread] { window_.EndNotify(thread); });
}

}  // namespace stf
