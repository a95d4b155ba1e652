// stayfetch-cli: collects the facilities of the given targets into one CSV
// file without the window. Progress goes to standard error in the form of
// the window's status line with the time left, and a summary closes the
// run; Ctrl-C stops the run and keeps the rows written.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <iostream>

#include "areadb/area_db.h"
#include "crawl/crawl_fetches.h"
#include "crawl/output_file_guard.h"
#include "crawl/run_journal.h"
#include "crawl/run_progress.h"
#include "crawl/site_config.h"
#include "crawl/worker.h"
#include "file_layout/program_files.h"
#include "file_layout/program_folder.h"
#include "file_layout/user_folders.h"
#include "cli/cli_areas.h"
#include "cli/cli_compare.h"
#include "cli/cli_options.h"
#include "cli/cli_refresh.h"
#include "cli/cli_targets.h"
#include "cli/terminal_line.h"

namespace {

using stf::cli::TResolvedTargets;

enum class TExitCode {
  Completed = 0,
  NothingFound = 1,
  BadUsage = 2,
  SiteUnreachable = 3,
  SetupFailed = 4,
  LayoutChanged = 5,
  Incomplete = 6,
  Stopped = 130,
};

// The worker's steps, run directly on the worker thread: there is no window
// whose thread they would have to wait for.
class TCliHost : public stf::TCrawlHost {
 public:
  TCliHost(TResolvedTargets targets, bool quiet)
      : targets_(std::move(targets)), interactive_(isatty(STDERR_FILENO)), quiet_(quiet) {}

  void BuildTargets(stf::TRunState& run) override {
    run.TargetList = targets_.lines;
    run.PrefectureMode = targets_.prefectureMode;
  }
  void InitProgress(stf::TRunState& run) override { total_ = run.TargetList.size(); }
  void StepProgress(stf::TRunState&) override { ++current_; }
  void ShowStatus(stf::TRunState& run) override {
    if (quiet_) return;
    const std::string& prefecture = targets_.prefectureNames[current_ - 1];
    const std::string label = prefecture.empty() ? run.CurrentTargetName : prefecture + " - " + run.CurrentTargetName;
    const std::string line = "[" + std::to_string(current_) + "/" + std::to_string(total_) + "] " +
                             stf::StatusLine(label, run.TargetDone, run.TargetTotal) +
                             stf::SiteWaitText(run.SiteWaitSeconds) +
                             stf::TimeLeftText(run.SecondsLeft);
    if (interactive_) {
      std::cerr << "\r\x1b[K" << stf::cli::FitToTerminal(line, STDERR_FILENO) << std::flush;
    } else {
      std::cerr << line << "\n" << std::flush;
    }
  }
  void EndNotify(stf::TMyThread&) override {
    if (interactive_ && !quiet_) std::cerr << "\n";
    ended_.set_value();
  }

  std::future<void> Ended() { return ended_.get_future(); }

 private:
  TResolvedTargets targets_;
  bool interactive_;
  bool quiet_;
  std::size_t total_ = 0;
  std::size_t current_ = 0;
  std::promise<void> ended_;
};

// A usage error is one line and the way to the help, not the whole help.
TExitCode Fail(TExitCode code, const std::string& message) {
  std::cerr << "stayfetch-cli: " << message << "\n";
  if (code == TExitCode::BadUsage) std::cerr << "詳しくは stayfetch-cli --help\n";
  return code;
}

// The output is a file of its own: its rows are put on the disk one by one,
// cut back after a failed write and continued by --resume, none of which a
// terminal, a pipe or a device can do. "-" would otherwise become a file
// named "-".
bool IsRegularOutput(const std::string& fileName, std::string& errorText) {
  if (fileName == "-") {
    errorText = "標準出力には出力できません。-o には出力するファイルの名前を指定してください。";
    return false;
  }
  struct stat status{};
  if (stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    errorText = "出力先 " + fileName + " は通常のファイルではありません。-o には出力するファイルの名前を指定してください。";
    return false;
  }
  return true;
}

bool quietRun = false;

// Notes on the way (not errors and not the summary); -q leaves them out.
void Note(const std::string& text) {
  if (!quietRun) std::cerr << text << "\n";
}

// Every page passes through the page file; without it every page would look
// unreachable, so a named file in a missing folder is reported as what it is.
bool CanWrite(const std::string& fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "ab");
  return file && std::fclose(file) == 0;
}

void SayMissing(const stf::TRunAccount& account) {
  const std::string missing = stf::MissingText(account);
  if (!missing.empty()) std::cerr << missing << "\n";
}

// The exit status and the closing message, from the run's one outcome.
TExitCode ReportRun(const stf::TMyThread& thread, const std::string& outputFile) {
  const stf::TRunAccount& account = thread.Run().Account;
  const stf::TRunOutcome outcome = thread.Outcome();
  if (account.earlierFileKept && outcome != stf::TRunOutcome::NothingFound) {
    std::cerr << "stayfetch-cli: " << stf::EarlierFileKeptText << " (" << outputFile << ")\n";
  }
  switch (outcome) {
    case stf::TRunOutcome::OutputBusy:
      return Fail(TExitCode::SetupFailed, "出力ファイル " + outputFile +
                                     " には別の取得が書き込んでいます。その取得が終わってから実行してください。");
    case stf::TRunOutcome::OutputNotCreated:
      return Fail(TExitCode::SetupFailed, "出力ファイル " + outputFile + " を作成できませんでした。");
    case stf::TRunOutcome::OutputWriteFailed:
      if (thread.JournalError() != 0) {
        return Fail(TExitCode::SetupFailed, "取得の記録 " + stf::JournalFileName(outputFile) + " に書き込めません (" +
                                       stf::OutputWriteProblem(thread.JournalError()) +
                                       ")。書き込めた施設までは出力ファイルに残っています。");
      }
      return Fail(TExitCode::SetupFailed, "出力ファイル " + outputFile + " に書き込めませんでした (" +
                                     stf::OutputWriteProblem(thread.OutputError()) +
                                     ")。書き込めた施設まではファイルに残っています。");
    case stf::TRunOutcome::Stopped:
      if (thread.LayoutMayHaveChanged()) std::cerr << "stayfetch-cli: " << stf::LayoutChangedText << "\n";
      return Fail(TExitCode::Stopped, "中断しました。それまでに取得した施設は " + outputFile +
                                 " に保存されています。--resume を付けて同じ指定で実行すると続きから取得します。");
    // Every page passes through the page file: a local cause, like the
    // output file's, that no wait for the site mends.
    case stf::TRunOutcome::LocalFailure:
      return Fail(TExitCode::SetupFailed, account.localFailure->text + "。");
    case stf::TRunOutcome::SiteUnreachable:
      return Fail(TExitCode::SiteUnreachable,
                  "サイトへのアクセスができませんでした。しばらく時間を置いてから再度実行してください。\n" +
                      stf::FailureCauseLine(thread.Run()));
    case stf::TRunOutcome::LayoutChanged:
      std::cerr << "stayfetch-cli: " << stf::LayoutChangedText << "\n";
      SayMissing(account);
      return TExitCode::LayoutChanged;
    case stf::TRunOutcome::Incomplete:
      std::cerr << "stayfetch-cli: " << stf::IncompleteText << "\n";
      SayMissing(account);
      std::cerr << (account.earlierFileKept
                        ? "同じ指定でもう一度実行すると取得し直します。\n"
                        : "--resume を付けて同じ指定で実行すると、取得できなかった分だけを取得します。\n");
      return TExitCode::Incomplete;
    case stf::TRunOutcome::Completed:
      Note("取得が完了しました: " + outputFile);
      return TExitCode::Completed;
    case stf::TRunOutcome::NothingFound:
      break;
  }
  return Fail(TExitCode::NothingFound, "該当する施設がありませんでした。");
}

// Waits for the end of the run; SIGINT, SIGTERM or SIGHUP becomes a stop
// request.
void WaitForRun(stf::TMyThread& thread, std::future<void>& ended, int signalFd) {
  bool stopped = false;
  pollfd signals{signalFd, POLLIN, 0};
  while (ended.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (poll(&signals, 1, 100) > 0) {
      signalfd_siginfo info;
      if (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && !stopped) {
        Note("\n中断しています...");
        stopped = true;
        thread.Terminate();
      }
    }
  }
}

// With --resume the run continues the journal beside the output file, and
// only a journal of the same run: anything else would mix two runs in one
// file. Without it an earlier journal goes with the file it describes.
bool ChooseRunStart(const stf::cli::TCliOptions& options, const stf::TJournalHead& head,
                    stf::TWorkerSettings& settings) {
  stf::TJournalState state;
  const stf::TJournalCheck check = stf::CheckJournal(options.outputFile, head, state);
  if (!options.resume) {
    if (access(stf::JournalFileName(options.outputFile).c_str(), F_OK) == 0) {
      Note("stayfetch-cli: 前回の取得の記録を破棄して、最初から取得します (続きから取得するには --resume)。");
    }
    return true;
  }
  if (check != stf::TJournalCheck::Matches) {
    Fail(TExitCode::SetupFailed, "続きから取得できません: " + stf::JournalCheckText(check, stf::JournalFileName(options.outputFile)) +
                            " --resume を付けずに実行すると最初から取得します。");
    return false;
  }
  Note("前回の続きから取得します (取得済み " + std::to_string(state.rows) + "件)。");
  settings.resumeFrom = std::move(state);
  return true;
}

TExitCode RunCli(int argc, char** argv) {
  stf::cli::TCliOptions options;
  std::string errorText;
  if (!stf::cli::ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc), options, errorText)) {
    return Fail(TExitCode::BadUsage, errorText);
  }
  if (options.showHelp) {
    std::cout << stf::cli::UsageText();
    return TExitCode::Completed;
  }
  if (options.showVersion) {
    std::cout << "stayfetch-cli " STF_VERSION "\n";
    return TExitCode::Completed;
  }
  quietRun = options.quiet;
  if (options.compare) {
    switch (stf::cli::CompareFiles(options)) {
      case stf::cli::TCompareExit::Changed:
        return TExitCode::Completed;
      case stf::cli::TCompareExit::NothingChanged:
        return TExitCode::NothingFound;
      case stf::cli::TCompareExit::FileProblem:
        return TExitCode::SetupFailed;
    }
  }
  const stf::TProgramFiles files =
      stf::ChooseProgramFiles(stf::ProgramFolder(), stf::UserConfigHome(), stf::UserDataHome());
  stf::PrepareUserFiles(files);
  if (options.listAreas) {
    switch (stf::cli::ListAreas(options.listAreasPrefecture, options.dbFile.empty() ? files.areaDbFile : options.dbFile,
                                std::cout, errorText)) {
      case stf::cli::TResolveError::None:
        return TExitCode::Completed;
      case stf::cli::TResolveError::BadUsage:
        return Fail(TExitCode::BadUsage, errorText);
      case stf::cli::TResolveError::Database:
        return Fail(TExitCode::SetupFailed, errorText);
    }
  }
  if (options.refreshAreas) {
    switch (stf::cli::RefreshAreas(options, files)) {
      case stf::cli::TRefreshExit::Completed:
        return TExitCode::Completed;
      case stf::cli::TRefreshExit::SiteUnreachable:
        return TExitCode::SiteUnreachable;
      case stf::cli::TRefreshExit::SetupFailed:
        return TExitCode::SetupFailed;
      case stf::cli::TRefreshExit::LayoutChanged:
        return TExitCode::LayoutChanged;
    }
  }
  const std::string iniFile = options.iniFile.empty() ? files.settingsFile : options.iniFile;
  const std::string dbFile = options.dbFile.empty() ? files.areaDbFile : options.dbFile;
  // Per-host pacing reads the static host's pages through a second page
  // file beside the named one.
  const std::string secondPageFile = options.pageFile.empty() ? "" : stf::LanePageFileName(options.pageFile, 1);
  const std::string clash =
      stf::OutputFileClash(options.outputFile, {{iniFile, "設定ファイル"},
                                                {dbFile, "エリアデータベース"},
                                                {options.pageFile, "作業ファイル"},
                                                {secondPageFile, "作業ファイル"}});
  if (!clash.empty()) return Fail(TExitCode::SetupFailed, clash);
  TResolvedTargets targets;
  switch (stf::cli::ResolveTargets(options.targets, dbFile, targets, errorText)) {
    case stf::cli::TResolveError::BadUsage:
      return Fail(TExitCode::BadUsage, errorText);
    case stf::cli::TResolveError::Database:
      return Fail(TExitCode::SetupFailed, errorText);
    case stf::cli::TResolveError::None:
      break;
  }

  if (!IsRegularOutput(options.outputFile, errorText)) return Fail(TExitCode::SetupFailed, errorText);
  stf::TWorkerSettings settings;
  if (!stf::ReadSiteConfig(iniFile, files.baseFolder, settings.site, errorText)) return Fail(TExitCode::SetupFailed, errorText);
  if (options.pacing) settings.site.pacing = *options.pacing;
  // Without --page-file the run makes a private page file of its own.
  settings.pageFileName = options.pageFile;
  settings.outputEncoding = options.encoding;
  if (!settings.pageFileName.empty() && !CanWrite(settings.pageFileName)) {
    return Fail(TExitCode::SetupFailed, "作業ファイル " + settings.pageFileName + " を作成できません。");
  }

  // A file-size limit (ulimit -f) then shows as a failed write of the
  // output file, reported like a full disk, instead of killing the program.
  signal(SIGXFSZ, SIG_IGN);
  // Standard error piped into a reader that has gone (`… 2>&1 | head`):
  // the progress lines are lost, the run goes on.
  signal(SIGPIPE, SIG_IGN);
  // Blocked before the worker starts, so that only the signal descriptor
  // below receives them. SIGHUP comes when the terminal is closed.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);

  const stf::TJournalHead journalHead{options.encoding, stf::SiteIdentity(settings.site), targets.prefectureMode,
                                      targets.lines};
  if (!ChooseRunStart(options, journalHead, settings)) return TExitCode::SetupFailed;

  TCliHost host(std::move(targets), options.quiet);
  std::future<void> ended = host.Ended();
  stf::TMyThread thread(host, settings);
  thread.Run().saveFileName = options.outputFile;
  thread.Start();
  WaitForRun(thread, ended, signalFd);
  ended.get();
  close(signalFd);
  const TExitCode exitCode = ReportRun(thread, options.outputFile);
  // A run that could not have its file fetched nothing to account for.
  const stf::TRunOutcome outcome = thread.Outcome();
  if (outcome != stf::TRunOutcome::OutputNotCreated && outcome != stf::TRunOutcome::OutputBusy) {
    std::cerr << stf::RunSummaryText(thread.Run().Summary) << "\n" << stf::RunFilesText(options.outputFile) << "\n";
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) { return static_cast<int>(RunCli(argc, argv)); }
