#pragma once
// The account of a finished run: what it wrote, what it had to leave out,
// how much it fetched and how long it took.
#include <chrono>
#include <string>
#include <vector>

#include "crawl/run_account.h"

namespace stf {

struct TRunSummary {
  int rowsWritten = 0;
  // The facility pages whose row was left out because a fetch failed, and
  // the result pages whose failed fetch cut a target's walk.
  std::vector<TMissedPage> skippedFacilities;
  std::vector<TMissedPage> cutResultPages;
  std::string skippedLogName;  // the file listing them; empty when none was written
  int pagesFetched = 0;
  // Values written with a character code page 932 lacks replaced by "?".
  int fieldsWithLostCharacters = 0;
  std::chrono::seconds duration{0};
};

// The list of skipped facilities beside the CSV file `csvFileName`.
std::string SkippedLogName(const std::string& csvFileName);

// Writes the result pages and facility pages the run missed, one a line
// ("検索結果ページ" or "施設", the address and the reason, separated by tabs), to
// SkippedLogName(csvFileName) and records its name in the summary; with
// nothing missed, removes a list an earlier run left there. False when the
// list could not be written.
bool WriteSkippedLog(const std::string& csvFileName, TRunSummary& summary);

// "1時間02分03秒", "2分05秒", "12秒".
std::string DurationText(std::chrono::seconds duration);

// The summary as lines for the end of a run, without a final line end; a
// line on lost characters follows when code page 932 had to replace any.
std::string RunSummaryText(const TRunSummary& summary);

// Where the run left its files, as lines to follow the summary: the CSV
// file, and its journal when the run left one (it can be continued).
std::string RunFilesText(const std::string& csvFileName);

}  // namespace stf
