#pragma once
// Shared pieces of the crawl tests: a temporary folder, a host that records
// the worker's steps, a worker run with a time limit, and an RFC 4180 reader
// for the CSV file.
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crawl/worker.h"

namespace stf::test {

class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class TRecordingHost : public TCrawlHost {
 public:
  explicit TRecordingHost(std::vector<std::string> targets, bool prefectureMode = true)
      : targets_(std::move(targets)), prefectureMode_(prefectureMode) {}

  void BuildTargets(TRunState& run) override;
  void InitProgress(TRunState& run) override;
  void StepProgress(TRunState& run) override;
  void ShowStatus(TRunState& run) override;
  void EndNotify(TMyThread& thread) override;

  // Called on the worker thread from ShowStatus, e.g. to request a stop.
  std::function<void(const TRunState&)> onStatus;

  std::vector<std::string> steps;     // step names in call order
  std::vector<std::string> statuses;  // status lines shown
  std::vector<int> progressValues;    // the bar's value at each status line (run_progress.h)
  std::vector<long long> secondsLeft; // the time left at each status line
  TRunSummary endSummary;
  TFetchFailure endFailure;
  TRunAccount endAccount;
  int initCount = -1;                 // the target count InitProgress saw
  std::optional<TRunOutcome> endOutcome;
  int endOutputError = -1;
  bool endLayoutChanged = false;
  bool endSawRunning = true;
  std::promise<void> ended;

 private:
  std::vector<std::string> targets_;
  bool prefectureMode_;
};

struct TWorkerRun {
  bool ended = false;
  std::chrono::milliseconds duration{0};
};

// Starts a worker for `host`, runs `whileRunning` on the calling thread (it
// may request a stop), and waits at most `limit` for the worker's EndNotify.
TWorkerRun RunWorker(TRecordingHost& host, const TWorkerSettings& settings, const std::string& csvFile,
                      const std::function<void(TMyThread&)>& whileRunning = {},
                      std::chrono::seconds limit = std::chrono::seconds(30));

// The records of a CSV file in code page 932, decoded as RFC 4180 (quoted
// fields, doubled quotes, CR LF). `wellFormed` turns false on any breach.
std::vector<std::vector<std::string>> ReadCsvFile(const std::string& fileName, bool& wellFormed);
// The facility rows of a code page 932 CSV file (the header left out); a
// file that is not well formed fails the calling test.
std::vector<std::vector<std::string>> ReadCsvRows(const std::string& fileName);
// The same for a UTF-8 file behind a byte-order mark; a file without the
// mark is not well formed.
std::vector<std::vector<std::string>> ReadUtf8BomCsvFile(const std::string& fileName, bool& wellFormed);
// RFC 4180 records of UTF-8 text.
std::vector<std::vector<std::string>> ParseCsvText(const std::string& text, bool& wellFormed);

std::string ReadFileBytes(const std::string& fileName);

TWorkerSettings FastSettings(const TSiteConfig& site, const std::string& pageFileName);

// Tests repeated under each pacing of a run.
inline const auto EveryPacing = ::testing::Values(TPacing::Run, TPacing::PerHost);
// "Run" or "PerHost", for the names of those tests.
std::string PacingTestName(const ::testing::TestParamInfo<TPacing>& info);

}  // namespace stf::test
