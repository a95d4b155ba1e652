/*
 * Runs the CSV comparison for --compare and turns its status into the command's exit. On a file
 * problem only the error is printed; otherwise the summary is printed and the exit tells whether
 * anything changed.
 */
#include "cli/cli_compare.h"

#include <iostream>

#include "crawl/csv_compare.h"

namespace stf::cli {

TCompareExit CompareFiles(const TCliOptions& options) {
  const TCompareOutcome outcome = CompareCsvFiles(options.compareOldFile, options.compareNewFile, options.outputFile);
  switch (outcome.status) {
    case TCompareStatus::InputProblem:
    case TCompareStatus::OutputProblem:
      std::cerr << "stayfetch-cli: " << outcome.errorText << "\n";
      return TCompareExit::FileProblem;
    case TCompareStatus::Unchanged:
    case TCompareStatus::Changed:
      break;
  }
  std::cerr << CompareSummaryText(outcome) << "\n";
  return outcome.status == TCompareStatus::Changed ? TCompareExit::Changed : TCompareExit::NothingChanged;
}

}  // namespace stf::cli
