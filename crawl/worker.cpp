#include "crawl/worker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "crawl/crawler.h"
#include "crawl/csv_writer.h"
#include "crawl/private_page_file.h"
#include "text/cp932.h"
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
  resultCode_.store(NothingWrittenCode);
  outputError_.store(0);
  layoutDrift_.store(false);
  const TLineCharactersScope lineCharacters(settings_.outputEncoding == TOutputEncoding::Utf8Bom ? TLineCharacters::All
                                                                                              : TLineCharacters::Cp932);
  if (settings_.pageFileName.empty()) {
    const TPrivatePageFile pageFile;
    RunCrawl(pageFile.Name());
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

// An output file that cannot be created ends the run before any target is
// built or fetched: crawling pages whose rows cannot be kept would only
// cost the user time. A write that fails later ends it in the same way.
// The journal goes when the run is complete: every target walked to its
// end with a row for each facility, without a stop. Otherwise it stays, and
// a later run can continue where this one ended.
void TMyThread::RunCrawl(const std::string& pageFileName) {
  const std::optional<TJournalState>& resumed = settings_.resumeFrom;
  const std::string journalFile = JournalFileName(run_.saveFileName);
  TCsvWriter csv;
  // Removed before the file is replaced: it vouches for rows a new file lacks.
  if (!resumed) std::remove(journalFile.c_str());
  const bool opened =
      resumed ? csv.Continue(run_.saveFileName, settings_.outputEncoding, resumed->csvLength, resumed->csvChecksum)
              : csv.Open(run_.saveFileName, settings_.outputEncoding);
  if (!opened) {
    resultCode_.store(OutputFailedCode);
    return;
  }
  TRunJournal journal;
  bool complete = false;
  if (csv.WriteError() == 0) {
    host_.BuildTargets(run_);
    host_.InitProgress(run_);
    if (!run_.TargetList.empty() && !stop_.IsSet() && OpenJournal(journal, csv, journalFile)) {
      if (resumed && resumed->rows > 0) resultCode_.store(RowsWrittenCode);
      complete = CrawlTargets(pageFileName, csv, journal);
    }
  }
  if (journal.WriteError() != 0) {
    outputError_.store(journal.WriteError());
    resultCode_.store(OutputWriteFailedCode);
  }
  if (!csv.Close()) {
    outputError_.store(csv.WriteError());
    resultCode_.store(OutputWriteFailedCode);
  } else if (complete && journal.WriteError() == 0) {
    journal.Remove();
  }
}

bool TMyThread::OpenJournal(TRunJournal& journal, TCsvWriter& csv, const std::string& journalFile) {
  const bool opened = settings_.resumeFrom
                          ? journal.Continue(journalFile, *settings_.resumeFrom)
                          : csv.Sync() && journal.Create(journalFile,
                                                         {settings_.outputEncoding, run_.prefectureMode, run_.TargetList},
                                                         csv.CommittedBytes(), csv.Checksum());
  if (!opened && journal.WriteError() == 0 && csv.WriteError() == 0) resultCode_.store(OutputWriteFailedCode);
  return opened;
}

// True when every target was walked to its end.
bool TMyThread::CrawlTargets(const std::string& pageFileName, TCsvWriter& csv, TRunJournal& journal) {
  const TJournalState* resumed = settings_.resumeFrom ? &*settings_.resumeFrom : nullptr;
  TCrawler crawler(host_, settings_, pageFileName, run_, csv, stop_, resultCode_, journal, resumed);
  bool complete = true;
  for (std::size_t index = 0; index < run_.TargetList.size(); ++index) {
    run_.TargetNumber = static_cast<int>(index) + 1;
    host_.StepProgress(run_);
    if (resumed && resumed->finishedTargets.contains(index)) continue;
    std::vector<std::string> parts;
    SplitText(run_.TargetList[index], ",", parts);
    bool finished = true;
    if (parts.size() >= 2) {
      run_.CurrentTargetName = parts[0];
      finished = crawler.CrawlTarget(index, parts[1]);
    }
    if (finished && !stop_.IsSet()) {
      if (!journal.RecordTargetDone(index)) stop_.Request();
    } else {
      complete = false;
    }
    if (stop_.IsSet()) break;
  }
  layoutDrift_.store(stf::LayoutMayHaveChanged(crawler.Tally()));
  run_.Summary.rowsWritten = crawler.Tally().rowsWritten;
  run_.Summary.pagesFetched = crawler.FetchTally().pagesFetched;
  run_.Summary.fieldsWithLostCharacters = crawler.FieldsWithLostCharacters();
  run_.Summary.skippedFacilities = crawler.SkippedFacilities();
  WriteSkippedLog(run_.saveFileName, run_.Summary);
  return complete && !stop_.IsSet();
}

}  // namespace stf
