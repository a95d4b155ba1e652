#include "crawl/worker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "crawl/crawler.h"
#include "crawl/csv_writer.h"
#include "crawl/output_lock.h"
#include "crawl/private_page_file.h"
#include "text/page_text.h"

namespace stf {

std::string OutputWriteProblem(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "ディスクの空き容量が足りません";
    case EDQUOT:
      return "ディスクの使用量の上限に達しました";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EIO:
      return "ディスクの読み書きでエラーが発生しました";
    case EROFS:
      return "書き込みできないディスクです";
    default:
      return std::string("書き込みでエラーが発生しました: ") + std::strerror(errorNumber);
  }
}

std::string FailureCauseLine(const TRunState& run) {
  if (run.LastFailure.kind == TFailureKind::None) return {};
  return "原因: " + FailureText(run.LastFailure);
}

std::string StatusLine(const std::string& label, int done, int total) {
  return label + " 施設情報 : " + std::to_string(done) + "件/" + std::to_string(total) + "件 取得中...";
}

TMyThread::TMyThread(TCrawlHost& host, TWorkerSettings settings) : host_(host), settings_(std::move(settings)) {}

TMyThread::~TMyThread() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Destroyed by its own host inside EndNotify: the run is over and the
    // thread only has to return.
    thread_.detach();
    return;
  }
  Terminate();
  thread_.join();
}

void TMyThread::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void TMyThread::Execute() {
  const auto started = std::chrono::steady_clock::now();
  isRunning_.store(true);
  outcome_.store(TRunOutcome::NothingFound);
  outputError_.store(0);
  journalError_.store(0);
  layoutDrift_.store(false);
  if (settings_.pageFileName.empty()) {
    const TPrivatePageFile pageFile;
    if (pageFile.Name().empty()) {
      // Every page passes through the page file: without it the run could
      // only fail each fetch, so it ends before touching the output file.
      run_.LastFailure = {TFailureKind::PageFileWrite, {}, 0, 0, pageFile.Problem()};
      run_.Account = TRunAccount{};
      run_.Account.localFailure = MissReasonOf(run_.LastFailure);
      outcome_.store(RunOutcome(run_.Account));
    } else {
      RunCrawl(pageFile.Name());
    }
  } else {
    RunCrawl(settings_.pageFileName);
    std::remove(settings_.pageFileName.c_str());
  }
  run_.Summary.duration =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  isRunning_.store(false);
  Terminate();
  host_.EndNotify(*this);
}

// One run per output file: a second run on it ends before it touches
// anything. An output file that cannot be created ends the run before any
// target is built or fetched: crawling pages whose rows cannot be kept would
// only cost the user time. A write that fails later ends it in the same way.
//
// A new run writes beside an earlier file of the same name and replaces it
// only with its first row, so a run that writes none (a site that is down)
// leaves it as it was. The journal goes when the outcome leaves nothing to
// continue; otherwise it stays, and a later run continues where this one
// ended, fetching only what is missing.
void TMyThread::RunCrawl(const std::string& pageFileName) {
  TRunAccount& account = run_.Account;
  account = TRunAccount{};
  // A device or a pipe named as the output is written as it is: there is
  // no earlier file to keep and no file beside it to lock.
  struct stat existing {};
  const bool special = stat(run_.saveFileName.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode);
  TOutputLock lock;
  const TOutputLockResult locked = special ? TOutputLockResult::Held : lock.Acquire(run_.saveFileName);
  if (locked != TOutputLockResult::Held) {
    account.outputBusy = locked == TOutputLockResult::Busy;
    account.outputNotCreated = locked == TOutputLockResult::Failed;
    outcome_.store(RunOutcome(account));
    return;
  }
  const std::optional<TJournalState>& resumed = settings_.resumeFrom;
  const std::string journalFile = JournalFileName(run_.saveFileName);
  TCsvWriter csv;
  // Removed before the file is written: it vouches for rows a new file lacks.
  if (!resumed) std::remove(journalFile.c_str());
  const bool opened =
      resumed ? csv.Continue(run_.saveFileName, settings_.outputEncoding, resumed->csvLength, resumed->csvChecksum)
      : special ? csv.Open(run_.saveFileName, settings_.outputEncoding)
                : csv.OpenReplacing(run_.saveFileName, settings_.outputEncoding);
  if (!opened) {
    account.outputNotCreated = true;
    outcome_.store(RunOutcome(account));
    return;
  }
  TRunJournal journal;
  if (csv.WriteError() == 0) {
    if (resumed) {
      run_.TargetList = resumed->head.targets;
      run_.PrefectureMode = resumed->head.prefectureMode;
    } else {
      host_.BuildTargets(run_);
    }
    host_.InitProgress(run_);
    PrepareAccount();
    if (!run_.TargetList.empty() && !stop_.IsSet() && OpenJournal(journal, csv, journalFile)) {
      CrawlTargets(pageFileName, csv, journal);
    }
  }
  if (csv.IsPending()) {
    // No row: an earlier file stays; without one the header-only file takes
    // the name, as the file of a run that found nothing. A file beside it
    // that could not be written whole goes.
    const bool earlierFile = access(run_.saveFileName.c_str(), F_OK) == 0;
    if (earlierFile || csv.WriteError() != 0) {
      csv.Discard();
      account.earlierFileKept = earlierFile;
    } else if (csv.Sync() && csv.Publish() && journal.IsOpen()) {
      journal.RecordCsv(csv.CommittedBytes(), csv.Checksum());
    }
  }
  if (!csv.Close() || csv.WriteError() != 0) account.outputError = csv.WriteError();
  if (journal.WriteError() != 0 && account.outputError == 0) {
    account.outputError = journal.WriteError();
    journalError_.store(journal.WriteError());
  }
  EndAccount();
  // The journal of a file the run never replaced vouches for nothing.
  const bool nothingToContinue = LeavesNothingToContinue(Outcome()) && journal.WriteError() == 0;
  if (journal.IsOpen() && (account.earlierFileKept || nothingToContinue)) journal.Remove();
}

// Every target is listed from the start, so that one the run never reached
// shows as missing. Those the continued run finished stay finished.
void TMyThread::PrepareAccount() {
  TRunAccount& account = run_.Account;
  account.targets.clear();
  for (const std::string& line : run_.TargetList) {
    TTargetAccount target;
    std::vector<std::string> parts;
    SplitText(line, ",", parts);
    target.name = parts.empty() ? line : parts[0];
    account.targets.push_back(std::move(target));
  }
  if (!settings_.resumeFrom) return;
  const TJournalState& resumed = *settings_.resumeFrom;
  for (const std::size_t index : resumed.finishedTargets) {
    if (index >= account.targets.size()) continue;
    account.targets[index].finishedEarlier = true;
    account.targets[index].walk = TWalkEnd::Ended;
  }
  account.layout.rowsWritten = static_cast<int>(resumed.rows);
  account.layout.rowsWithoutNameOrAddress = static_cast<int>(resumed.rowsWithoutNameOrAddress);
}

// The outcome is derived here, once, from the whole account.
void TMyThread::EndAccount() {
  TRunAccount& account = run_.Account;
  account.stopRequested = stopAsked_.load();
  const TRunOutcome outcome = RunOutcome(account);
  outcome_.store(outcome);
  outputError_.store(account.outputError);
  layoutDrift_.store(stf::LayoutMayHaveChanged(account.layout));
  run_.Summary.rowsWritten = account.layout.rowsWritten;
  run_.Summary.pagesFetched = account.pagesFetched;
  run_.Summary.skippedFacilities = SkippedFacilities(account);
  run_.Summary.cutResultPages = CutResultPages(account);
  WriteSkippedLog(run_.saveFileName, run_.Summary);
}

bool TMyThread::OpenJournal(TRunJournal& journal, TCsvWriter& csv, const std::string& journalFile) {
  const bool opened =
      settings_.resumeFrom
          ? journal.Continue(journalFile, *settings_.resumeFrom)
          : journal.Create(journalFile, {settings_.outputEncoding, SiteIdentity(settings_.site), run_.PrefectureMode,
                                         run_.TargetList});
  if (!opened && journal.WriteError() == 0 && csv.WriteError() == 0) run_.Account.outputError = EIO;
  return opened;
}

void TMyThread::CrawlTargets(const std::string& pageFileName, TCsvWriter& csv, TRunJournal& journal) {
  const TJournalState* resumed = settings_.resumeFrom ? &*settings_.resumeFrom : nullptr;
  TCrawler crawler(host_, settings_, pageFileName, run_, csv, stop_, journal, resumed);
  for (std::size_t index = 0; index < run_.TargetList.size(); ++index) {
    run_.TargetNumber = static_cast<int>(index) + 1;
    host_.StepProgress(run_);
    TTargetAccount& target = run_.Account.targets[index];
    if (target.finishedEarlier) continue;
    std::vector<std::string> parts;
    SplitText(run_.TargetList[index], ",", parts);
    if (parts.size() >= 2) {
      run_.CurrentTargetName = parts[0];
      crawler.CrawlTarget(index, parts[1]);
    } else {
      target.walk = TWalkEnd::Ended;
    }
    if (!MissesSomething(target) && !stop_.IsSet() && !journal.RecordTargetDone(index)) stop_.Request();
    if (stop_.IsSet()) break;
  }
  run_.Account.pagesFetched = crawler.FetchTally().pagesFetched;
  run_.Summary.fieldsWithLostCharacters = crawler.FieldsWithLostCharacters();
}

}  // namespace stf
