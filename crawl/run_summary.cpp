/*
 * Writes the list of missed pages beside the CSV file and builds the end-of-run texts: the summary
 * lines, the duration and where the run left its files. WriteSkippedLog sets
 * summary.skippedLogName, which RunSummaryText reads, so the list's name appears in the summary
 * only when WriteSkippedLog ran first and succeeded.
 */
#include "crawl/run_summary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "crawl/run_journal.h"

namespace stf {
namespace {

std::string TwoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::string SkippedLogName(const std::string& csvFileName) { return csvFileName + ".skipped.txt"; }

bool WriteSkippedLog(const std::string& csvFileName, TRunSummary& summary) {
  const std::string logName = SkippedLogName(csvFileName);
  // Cleared first so that a failed write, or nothing to list, leaves the summary naming no list.
  summary.skippedLogName.clear();
  // With nothing missed, a list left by an earlier run is removed so it is not taken for this
  // run's; the result of the removal is ignored.
  if (summary.skippedFacilities.empty() && summary.cutResultPages.empty()) {
    std::remove(logName.c_str());
    return true;
  }
  std::ofstream log(logName, std::ios::binary | std::ios::trunc);
  for (const TMissedPage& page : summary.cutResultPages) log << "検索結果ページ\t" << page.url << '\t' << page.reason.text << '\n';
  for (const TMissedPage& page : summary.skippedFacilities) log << "施設\t" << page.url << '\t' << page.reason.text << '\n';
  log.close();
  // Checked after close so that a failed flush also counts as a failed write.
  if (!log) return false;
  summary.skippedLogName = logName;
  return true;
}

std::string DurationText(std::chrono::seconds duration) {
  const long long total = std::max<long long>(duration.count(), 0);
  const long long hours = total / 3600;
  // Example: 3723 seconds gives 1 hour, 2 minutes and 3 seconds, shown as 1時間02分03秒.
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  if (hours > 0) return std::to_string(hours) + "時間" + TwoDigits(minutes) + "分" + TwoDigits(seconds) + "秒";
  if (minutes > 0) return std::to_string(minutes) + "分" + TwoDigits(seconds) + "秒";
  return std::to_string(seconds) + "秒";
}

std::string RunSummaryText(const TRunSummary& summary) {
  std::string text = "書き込んだ施設: " + std::to_string(summary.rowsWritten) + "件\n";
  text += "取得に失敗して飛ばした施設: " + std::to_string(summary.skippedFacilities.size()) + "件";
  if (!summary.skippedLogName.empty()) {
    text += "（一覧: " + std::filesystem::path(summary.skippedLogName).filename().string() + "）";
  }
  text += "\n取得に失敗した検索結果ページ: " + std::to_string(summary.cutResultPages.size()) + "ページ";
  text += "\n取得したページ: " + std::to_string(summary.pagesFetched) + "ページ\n";
  text += "所要時間: " + DurationText(summary.duration);
  if (summary.fieldsWithLostCharacters > 0) {
    text += "\nShift_JIS にない文字を「?」に置き換えた項目: " + std::to_string(summary.fieldsWithLostCharacters) +
            "件（UTF-8 で保存するとすべての文字が残ります）";
  }
  return text;
}

std::string RunFilesText(const std::string& csvFileName) {
  const std::string csvFile = std::filesystem::absolute(csvFileName).string();
  std::string text = "保存先: " + csvFile;
  // The journal name comes from the absolute path, so the user sees a full path; the error_code
  // form makes a failed check count as no journal.
  const std::string journal = JournalFileName(csvFile);
  std::error_code error;
  if (std::filesystem::exists(journal, error)) {
    text += "\n続きの記録: " + journal + "（同じファイルに取得すると続きから取得できます）";
  }
  return text;
}

}  // namespace stf
