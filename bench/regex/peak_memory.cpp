#include "peak_memory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; -1 if absent.
long StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::strlen(name))) * 1024;
  }
  return -1;
}

// Sets the peak resident size (VmHWM) back to the current one.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

TPeakMemory MeasureHere(const std::function<std::unique_ptr<TFindAll>()>& makeEngine, const std::u16string& subject) {
  // Fixed thresholds: blocks from 128 KB up are mapped and unmapped on their
  // own, so a copy of the subject shows as it happens.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  const std::unique_ptr<TFindAll> engine = makeEngine();
  TPeakMemory result;
  if (!ResetPeak()) return result;
  const long before = StatusBytes("VmRSS:");
  result.Matches = engine->Count(subject);
  const long peak = StatusBytes("VmHWM:");
  if (before >= 0 && peak >= 0) result.ExtraBytes = peak - before;
  return result;
}

}  // namespace

TPeakMemory MeasurePeakMemory(const std::function<std::unique_ptr<TFindAll>()>& makeEngine,
                              const std::u16string& subject) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return {};
  }
  if (child == 0) {
    close(channel[0]);
    const TPeakMemory result = MeasureHere(makeEngine, subject);
    const bool written = write(channel[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  TPeakMemory result;
  const bool complete = read(channel[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return complete ? result : TPeakMemory{};
}
