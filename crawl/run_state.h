#pragma once
// What one run shares between the worker, the crawler and the host: the run
// state the host's steps read and write, the steps themselves (TCrawlHost;
// worker.h says how a host implements them) and the run's settings. The
// run's outcome and account are in run_account.h.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "crawl/output_encoding.h"
#include "crawl/page_fetcher.h"
#include "crawl/run_account.h"
#include "crawl/run_journal.h"
#include "crawl/run_summary.h"
#include "crawl/site_config.h"

namespace stf {

// The values of one run shared by the worker and the host's steps. Its
// fields are capitalised like the long-standing TargetList, TargetTotal and
// TargetDone; saveFileName keeps the window's name for the same value.
struct TRunState {
  std::string saveFileName;               // set by the host before Start()
  bool PrefectureMode = true;             // the by-prefecture selection; set before Start() or in BuildTargets
  std::vector<std::string> TargetList;    // "display name,site path" lines, filled by BuildTargets
  std::string CurrentTargetName;
  int TargetTotal = 0;                    // facilities the site reports for the current target
  int TargetDone = 0;                     // facilities of the current target begun so far
  // Progress within the run (run_progress.h), set before StepProgress and
  // ShowStatus.
  int TargetNumber = 0;                   // the current target's place in TargetList, from 1
  long long SecondsLeft = -1;             // estimated time left of the run; negative: not known yet
  // The site asked to wait (429/503) this many seconds before the next try;
  // above 0 only during the ShowStatus that announces the wait.
  long long SiteWaitSeconds = 0;
  // The cause of the run's last failed fetch; final at EndNotify.
  TFetchFailure LastFailure;
  TRunAccount Account;                    // kept as the run goes; complete when EndNotify is called
  TRunSummary Summary;                    // complete when EndNotify is called
};

class TMyThread;

class TCrawlHost {
 public:
  virtual ~TCrawlHost() = default;
  // Fills run.TargetList and run.PrefectureMode from the selection.
  virtual void BuildTargets(TRunState& run) = 0;
  // Prepares the progress display for run.TargetList.size() targets.
  virtual void InitProgress(TRunState& run) = 0;
  // Advances the progress display to the start of target run.TargetNumber.
  virtual void StepProgress(TRunState& run) = 0;
  // Shows the status line of the current target (see StatusLine()) and,
  // from run.TargetDone of run.TargetTotal, the progress within it.
  virtual void ShowStatus(TRunState& run) = 0;
  // The run has ended; thread.Outcome(), thread.Run().Account and
  // thread.Run().Summary are final. Called exactly once per Start(), last.
  virtual void EndNotify(TMyThread& thread) = 0;
};

struct TWorkerSettings {
  TSiteConfig site;
  // The page file; empty (the normal case) gives the run a private one
  // (private_page_file.h). A named file is replaced and removed by the run,
  // as is the second one beside it that per-host pacing uses
  // (LanePageFileName).
  std::string pageFileName;
  // The output file's encoding; under UTF-8 the page text keeps the
  // characters code page 932 lacks.
  TOutputEncoding outputEncoding = TOutputEncoding::Cp932;
  // The journal of the interrupted run to continue (CheckJournal found it
  // matching the run), or nothing for a new run. A new run replaces the CSV
  // file and the journal beside it; a continued run appends to both and
  // crawls the targets (and mode) the journal was checked with.
  std::optional<TJournalState> resumeFrom;
  // The pause after each fetch, the only spacing between requests of a run
  // (or of each host, under per-host pacing: site.pacing).
  std::chrono::milliseconds waitSlice{300};
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(60)};
  TRetryPolicy retry;
};

}  // namespace stf
