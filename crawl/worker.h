#pragma once
// One run of the crawl is one life of a TMyThread: it opens the output CSV
// file, asks its host (the window, or the command-line front end) for the
// search targets, crawls them one after the other and tells the host when it
// has finished and how it went.
//
// The run state, the host's steps and the settings are in run_state.h,
// below the crawler, which reads them too. How a host implements TCrawlHost:
// - Every step is called on the worker thread. A step must return only after
//   it has run completely; the window runs it on the GUI thread and blocks
//   the worker until it is done (e.g. QMetaObject::invokeMethod with
//   Qt::BlockingQueuedConnection). While a step runs the worker is blocked,
//   so the step may read and write the TRunState it is handed without locks.
//   Outside the steps the host must not touch the TRunState.
// - The steps come in this order: BuildTargets, InitProgress, then per
//   target StepProgress and any number of ShowStatus, and EndNotify last,
//   exactly once per Start(), also after a stop request or a failure. When
//   the output file cannot be created or its header cannot be written,
//   EndNotify is the only step. A continued run (resumeFrom) takes its
//   targets from the journal the host checked and skips BuildTargets.
// - Terminate() may be called from any thread at any time (the Cancel
//   button, closing the window); the run ends at its next test point and
//   still calls EndNotify. A GUI thread must never wait for the worker
//   (join, destroy it) while the worker may be blocked in a step.
// - Keep the TMyThread alive until EndNotify has been called. Destroy it
//   afterwards from a thread other than the worker (for Qt: queue the
//   deletion from the EndNotify step); the destructor waits for the worker to
//   leave, which after EndNotify takes no time. Destroying it earlier is
//   allowed too: the destructor raises the stop request and waits for the
//   run to end, which calls EndNotify (so never from the GUI thread while
//   steps need that thread).
// - IsRunning(), Outcome(), OutputError(), JournalError() and
//   LayoutMayHaveChanged() are atomics: final once EndNotify is called, as
//   are the run state's Account and Summary.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crawl/run_account.h"
#include "crawl/run_journal.h"
#include "crawl/run_state.h"
#include "crawl/stop_signal.h"

namespace stf {

class TCsvWriter;

// Said at the end of a run for which LayoutMayHaveChanged() holds.
inline constexpr const char* LayoutChangedText =
    "サイトのページ構成が変わった可能性があります。施設名や住所が空の行がないか、出力ファイルを確認してください。";

// "原因: " and the cause of the run's last failed fetch (FailureText), or
// empty when no fetch failed.
std::string FailureCauseLine(const TRunState& run);

// The write problem behind TRunOutcome::OutputWriteFailed in words, e.g.
// "ディスクの空き容量が足りません" for ENOSPC.
std::string OutputWriteProblem(int errorNumber);

// label + " 施設情報 : " + done + "件/" + total + "件 取得中...". The label is
// CurrentTargetName by prefecture, "<prefecture> - <CurrentTargetName>" by
// detail area.
std::string StatusLine(const std::string& label, int done, int total);

class TMyThread {
 public:
  TMyThread(TCrawlHost& host, TWorkerSettings settings);
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // The run state; fill saveFileName (and PrefectureMode) before Start().
  TRunState& Run() { return run_; }
  const TRunState& Run() const { return run_; }

  // Starts the run on a thread of its own. Call once.
  void Start();
  // The stop request; safe from any thread.
  void Terminate() {
    stopAsked_.store(true);
    stop_.Request();
  }
  bool Terminated() const { return stop_.IsSet(); }

  bool IsRunning() const { return isRunning_.load(); }
  // How the run ended, derived once from its account (RunOutcome).
  TRunOutcome Outcome() const { return outcome_.load(); }
  // The errno behind TRunOutcome::OutputWriteFailed, 0 otherwise.
  int OutputError() const { return outputError_.load(); }
  // Beside OutputError(), when it was the journal (JournalFileName) that
  // could not be created or written: the host names the journal, not the
  // CSV.
  int JournalError() const { return journalError_.load(); }
  // The pages the run read did not look like the ones the rules were made
  // for (LayoutMayHaveChanged in run_account.h): the host says so at the end.
  bool LayoutMayHaveChanged() const { return layoutDrift_.load(); }

 private:
  void Execute();
  void RunCrawl(const std::string& pageFileName);
  bool OpenJournal(TRunJournal& journal, TCsvWriter& csv, const std::string& journalFile);
  void CrawlTargets(const std::string& pageFileName, TCsvWriter& csv, TRunJournal& journal);
  void PrepareAccount();
  void EndAccount();

  TCrawlHost& host_;
  TWorkerSettings settings_;
  TRunState run_;
  TStopSignal stop_;
  // Terminate() was called: the run itself raises stop_ too, on a failed write.
  std::atomic<bool> stopAsked_{false};
  std::atomic<bool> isRunning_{false};
  std::atomic<TRunOutcome> outcome_{TRunOutcome::NothingFound};
  std::atomic<int> outputError_{0};
  std::atomic<int> journalError_{0};
  std::atomic<bool> layoutDrift_{false};
  std::thread thread_;
};

}  // namespace stf
