/*
 * Measures the processor time per run of several callables. Each callable is first calibrated to a
 * batch size, then the batches are interleaved round by round, and each run keeps the lowest
 * per-run average it has shown.
 */
#include "side_by_side.h"

#include <time.h>

#include <algorithm>

namespace {

constexpr double CalibrationSeconds = 0.002;
constexpr double BatchSeconds = 0.03;
constexpr int MaxRounds = 5;
constexpr double BudgetSeconds = 1.0;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsSince(double start) { return CpuSeconds() - start; }

// Runs the work until the calibration time has passed; returns the batch
// size that takes about BatchSeconds.
int CalibrateBatch(const std::function<int()>& run, TRunTime& time) {
  const double start = CpuSeconds();
  time.Matches = run();
  int done = 1;
  while (SecondsSince(start) < CalibrationSeconds) {
    run();
    ++done;
  }
  time.Seconds = SecondsSince(start) / done;
  // At 0.0005 s per run the batch is 0.03 / 0.0005 = 60 runs. A run slower than 0.03 s still gets
  // a batch of one.
  return std::max(1, static_cast<int>(BatchSeconds / time.Seconds));
}

}  // namespace

std::vector<TRunTime> TimeSideBySide(const std::vector<std::function<int()>>& runs) {
  const double start = CpuSeconds();
  std::vector<TRunTime> times(runs.size());
  std::vector<int> batch(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) batch[i] = CalibrateBatch(runs[i], times[i]);
  // The budget is checked only before each round, so a round that starts in time always finishes.
  for (int round = 0; round < MaxRounds && SecondsSince(start) < BudgetSeconds; ++round) {
    for (size_t i = 0; i < runs.size(); ++i) {
      const double batchStart = CpuSeconds();
      for (int k = 0; k < batch[i]; ++k) runs[i]();
      times[i].Seconds = std::min(times[i].Seconds, SecondsSince(batchStart) / batch[i]);
    }
  }
  return times;
}
