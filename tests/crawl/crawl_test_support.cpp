/*
 * Implements the crawl test helpers: a randomly named temporary folder removed with its contents
 * on destruction, a host that logs each worker callback and fulfils a promise at EndNotify, a
 * RunWorker that starts a TMyThread and waits on that promise with a time limit, and a strict CSV
 * reader. RunWorker takes the future before calling Start, so an EndNotify that comes at once is
 * still seen. Because a std::promise can be fulfilled only once, each TRecordingHost serves a
 * single run. The file readers first turn code page 932 bytes into UTF-8, or strip a UTF-8
 * byte-order mark, and then hand the text to ParseCsvText.
 */
#include "tests/crawl/crawl_test_support.h"

#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "crawl/run_progress.h"
#include "text/cp932.h"

namespace stf::test {

TTempDir::TTempDir() {
  std::random_device random;
  // The name comes from two random values; db is created at once because FastSettings callers
  // place the page file at db/tmp.dat.
  path_ = std::filesystem::temp_directory_path() / ("stf-crawl-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_ / "db");
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

void TRecordingHost::BuildTargets(TRunState& run) {
  steps.push_back("BuildTargets");
  // Hands the configured targets and mode to the run.
  run.TargetList = targets_;
  run.PrefectureMode = prefectureMode_;
}

void TRecordingHost::InitProgress(TRunState& run) {
  steps.push_back("InitProgress");
  initCount = static_cast<int>(run.TargetList.size());
}

void TRecordingHost::StepProgress(TRunState&) { steps.push_back("StepProgress"); }

void TRecordingHost::ShowStatus(TRunState& run) {
  steps.push_back("ShowStatus");
  // Built with the run_progress.h helpers from the run's counters, so tests can compare against
  // the same functions.
  statuses.push_back(StatusLine(run.CurrentTargetName, run.TargetDone, run.TargetTotal) +
                     SiteWaitText(run.SiteWaitSeconds));
  progressValues.push_back(ProgressValue(run.TargetNumber, run.TargetDone, run.TargetTotal));
  secondsLeft.push_back(run.SecondsLeft);
  // Called last, on the worker thread, after this status line has been recorded.
  if (onStatus) onStatus(run);
}

void TRecordingHost::EndNotify(TMyThread& thread) {
  steps.push_back("EndNotify");
  // Every field is captured here, before set_value, so the test thread reads them only after the
  // future is ready; endSawRunning records IsRunning as it stands during EndNotify.
  endOutcome = thread.Outcome();
  endAccount = thread.Run().Account;
  endOutputError = thread.OutputError();
  endLayoutChanged = thread.LayoutMayHaveChanged();
  endSawRunning = thread.IsRunning();
  endSummary = thread.Run().Summary;
  endFailure = thread.Run().LastFailure;
  // Fulfilling the promise makes the writes above visible to the thread waiting on the future; a
  // second call would throw, so a host cannot be reused.
  ended.set_value();
}

TWorkerRun RunWorker(TRecordingHost& host, const TWorkerSettings& settings, const std::string& csvFile,
                      const std::function<void(TMyThread&)>& whileRunning, std::chrono::seconds limit) {
  TMyThread thread(host, settings);
  // Set before Start, so the worker sees the output path from its first step.
  thread.Run().saveFileName = csvFile;
  const auto start = std::chrono::steady_clock::now();
  // Taken before Start, so an EndNotify that arrives quickly is still caught.
  std::future<void> ended = host.ended.get_future();
  thread.Start();
  if (whileRunning) whileRunning(thread);
  TWorkerRun outcome;
  // False when limit passes without EndNotify; duration then covers the whole wait, whileRunning
  // included.
  outcome.ended = ended.wait_for(limit) == std::future_status::ready;
  outcome.duration =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return outcome;
}

std::string ReadFileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // Binary mode keeps CR LF and the code page 932 bytes as they are on disk.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<std::string>> ReadCsvFile(const std::string& fileName, bool& wellFormed) {
  // Decoded to UTF-8 first, so fields compare with the UTF-8 literals in the tests.
  return ParseCsvText(Cp932ToUtf8(ReadFileBytes(fileName)), wellFormed);
}

std::vector<std::vector<std::string>> ReadCsvRows(const std::string& fileName) {
  bool wellFormed = false;
  auto records = ReadCsvFile(fileName, wellFormed);
  EXPECT_TRUE(wellFormed);
  // Drops the header; an empty file yields no rows.
  if (!records.empty()) records.erase(records.begin());
  return records;
}

std::vector<std::vector<std::string>> ReadUtf8BomCsvFile(const std::string& fileName, bool& wellFormed) {
  const std::string bytes = ReadFileBytes(fileName);
  const std::string_view byteOrderMark = "\xEF\xBB\xBF";
  // Without the three-byte mark, the file is rejected with no records.
  if (!bytes.starts_with(byteOrderMark)) {
    wellFormed = false;
    return {};
  }
  return ParseCsvText(bytes.substr(byteOrderMark.size()), wellFormed);
}

// A character-by-character reader. fieldStarted records that the current field has begun, so a
// quote counts as an opening quote only at the start of a field. Records end only at CR LF, so
// text must finish with one: leftover field content or an unfinished record sets wellFormed to
// false. Empty text gives no records and stays well formed.
std::vector<std::vector<std::string>> ParseCsvText(const std::string& text, bool& wellFormed) {
  wellFormed = true;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool fieldStarted = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' && !fieldStarted) {
      fieldStarted = true;
      for (++i;; ++i) {
        if (i >= text.size()) {
          wellFormed = false;
          // An unclosed quote stops parsing and returns the records completed so far.
          return records;
        }
        if (text[i] == '"') {
          // A doubled quote inside quotes adds one quote: "a""b" reads as a"b.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += text[i];
        }
      }
      // After a closing quote only a comma, a CR or the end of the text may follow; "a"x is a
      // breach.
      if (i < text.size() && text[i] != ',' && text[i] != '\r') wellFormed = false;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      fieldStarted = false;
      ++i;
    } else if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') wellFormed = false;
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      fieldStarted = false;
      // Skips both CR and LF.
      i += 2;
    } else {
      // Unquoted data: the writer quotes every field, so this is a breach.
      wellFormed = false;
      field += c;
      fieldStarted = true;
      ++i;
    }
  }
  // Text that does not end with CR LF leaves a field or record open.
  if (fieldStarted || !record.empty()) wellFormed = false;
  return records;
}

TWorkerSettings FastSettings(const TSiteConfig& site, const std::string& pageFileName) {
  TWorkerSettings settings;
  settings.site = site;
  settings.pageFileName = pageFileName;
  // Short waits and timeouts keep loopback runs fast.
  settings.waitSlice = std::chrono::milliseconds(2);
  settings.connectTimeout = std::chrono::seconds(5);
  settings.stallTimeout = std::chrono::seconds(10);
  return settings;
}

std::string PacingTestName(const ::testing::TestParamInfo<TPacing>& info) {
  // The pacing's name, used as the test name suffix.
  return info.param == TPacing::Run ? "Run" : "PerHost";
}

}  // namespace stf::test
