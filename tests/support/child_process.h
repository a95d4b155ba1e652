#pragma once
// Runs one of the project's programs as a user would, for tests that check
// exit status and standard error.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace stf::test {

struct TChildRun {
  int exitCode = -1;  // -1: not started, killed, or ended by a signal
  std::string errorOutput;
};

// Starts argv[0] with standard output discarded and standard error captured
// in `errorFile`; `duringRun` gets the process id while it runs. A process
// still running after `limit` is killed and the test fails.
TChildRun RunChild(std::vector<std::string> argv, const std::string& errorFile,
                   const std::function<void(pid_t)>& duringRun = {},
                   std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace stf::test
