/*
 * Starts a program with posix_spawn, sending its standard error to a file and its standard output
 * to /dev/null, and passes its pid to an optional callback. It then polls the child every 20 ms
 * until it ends or the limit passes, and kills it in the second case. It returns the exit code and
 * the error file's contents. A failed start or a timeout is reported as a non-fatal gtest failure.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace stf::test {

TChildRun RunChild(std::vector<std::string> argv, const std::string& errorFile,
                   const std::function<void(pid_t)>& duringRun, std::chrono::milliseconds limit) {
  std::vector<char*> pointers;
  // argv is taken by value, so these pointers stay valid until return; posix_spawn needs the
  // closing nullptr.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncation drops output left by an earlier run that used the same file.
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  TChildRun run;
  // posix_spawn does no PATH search, so argv[0] must be a path; environ hands over the current
  // environment, including TScopedEnvironment changes.
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    // run keeps exitCode -1 and empty errorOutput.
    return run;
  }
  if (duringRun) duringRun(pid);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child; its status then shows a signal, so exitCode
      // becomes -1.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << argv[0] << " did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errorFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.errorOutput = text.str();
  return run;
}

}  // namespace stf::test
