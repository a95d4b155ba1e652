#pragma once
// stayfetch-cli --compare OLD.csv NEW.csv -o CHANGES.csv: what changed
// between two earlier outputs (crawl/csv_compare.h).
#include "cli/cli_options.h"

namespace stf::cli {

enum class TCompareExit {
  Changed,         // exit status 0
  NothingChanged,  // 1
  FileProblem,     // 4: a file unreadable or not ours, or the changes file unwritable
};

// Compares, then prints the one-line summary (or the problem) on standard error.
TCompareExit CompareFiles(const TCliOptions& options);

}  // namespace stf::cli
