/*
 * Compares two facility CSV files and writes a changes file. It refuses a changes path that is
 * either input, reads the new file first so the old one is read in the new file's encoding,
 * matches the two tables, writes the changes, and returns the added, removed and changed counts
 * with a status.
 */
#include "crawl/csv_compare.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "crawl/changes_file.h"
#include "crawl/facility_changes.h"
#include "crawl/facility_table.h"

namespace stf {
namespace {

// Two paths are the same file when both exist and share device and inode, so a link or another
// spelling of one path is caught; a path that does not exist yet never matches.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Common errno values from writing the changes file get their own words; any other falls back to
// strerror.
std::string WriteProblem(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "ディスクの空き容量が足りません";
    case EACCES:
      return "書き込みが許可されていません";
    case ENOENT:
      return "フォルダがありません";
    default:
      return std::strerror(errorNumber);
  }
}

}  // namespace

TCompareOutcome CompareCsvFiles(const std::string& oldFile, const std::string& newFile,
                                const std::string& changesFile) {
  TCompareOutcome outcome;
  // Replacing a file being compared would lose the list it holds.
  if (SameFile(changesFile, oldFile) || SameFile(changesFile, newFile)) {
    outcome.status = TCompareStatus::OutputProblem;
    outcome.errorText = "変更点の保存先に比較するファイル " + changesFile + " は指定できません。";
    return outcome;
  }
  TFacilityTable newTable;
  TFacilityTable oldTable;
  // The new file is read without a given encoding; the old file is then read in the encoding found
  // there. Either failure leaves ReadFacilityTable's errorText.
  if (ReadFacilityTable(newFile, std::nullopt, newTable, outcome.errorText) != TTableReadError::None ||
      ReadFacilityTable(oldFile, newTable.Encoding(), oldTable, outcome.errorText) != TTableReadError::None) {
    outcome.status = TCompareStatus::InputProblem;
    return outcome;
  }
  const TFacilityChanges changes = CompareFacilityTables(oldTable, newTable);
  outcome.added = changes.added;
  outcome.removed = changes.removed;
  outcome.changed = changes.changed;
  int errorNumber = 0;
  if (!WriteChangesFile(changesFile, oldTable, newTable, changes, errorNumber)) {
    outcome.status = TCompareStatus::OutputProblem;
    outcome.errorText = "変更点を " + changesFile + " に保存できませんでした（" + WriteProblem(errorNumber) + "）。";
    return outcome;
  }
  // The status follows the list of changes itself, not the three counts.
  outcome.status = changes.changes.empty() ? TCompareStatus::Unchanged : TCompareStatus::Changed;
  return outcome;
}

std::string CompareSummaryText(const TCompareOutcome& outcome) {
  return "追加 " + std::to_string(outcome.added) + " 件、削除 " + std::to_string(outcome.removed) + " 件、変更 " +
         std::to_string(outcome.changed) + " 件";
}

}  // namespace stf
