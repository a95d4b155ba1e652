#pragma once
// Comparing two facility CSV files this program wrote, as the command line
// (--compare) and the window (前回と比較…) both do it: read both, match the
// facilities, write the changes file in the new file's encoding.
#include <cstddef>
#include <string>

namespace stf {

enum class TCompareStatus {
  Changed,        // the changes file lists at least one facility
  Unchanged,      // nothing changed; the changes file holds its header only
  InputProblem,   // a file could not be read, or is not a facility file of ours
  OutputProblem,  // the changes file could not be written
};

struct TCompareOutcome {
  TCompareStatus status = TCompareStatus::Unchanged;
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
  std::string errorText;  // for InputProblem and OutputProblem, in words for the user
};

TCompareOutcome CompareCsvFiles(const std::string& oldFile, const std::string& newFile, const std::string& changesFile);

// "追加 n 件、削除 n 件、変更 n 件".
std::string CompareSummaryText(const TCompareOutcome& outcome);

}  // namespace stf
