/*
 * Derives verdicts from a finished TRunAccount: for each target whether it falls short or misses
 * something; for the run whether the layout looks changed and which single outcome applies; and
 * the texts and lists shown to the user. RunOutcome tests local and output problems first, then a
 * stop, then missing pages, so the first fact that holds decides.
 */
#include "crawl/run_account.h"

namespace stf {
namespace {

constexpr int LayoutSampleRows = 5;

bool AnyTargetMisses(const TRunAccount& account) {
  for (const TTargetAccount& target : account.targets) {
    if (MissesSomething(target)) return true;
  }
  return false;
}

}  // namespace

// Example: siteTotal 100 with begun 89 gives 890 < 900, short; begun 90 gives 900, not short. The
// products are widened to long long so that large totals cannot overflow int.
bool FallsShort(const TTargetAccount& target) {
  return target.walk == TWalkEnd::Ended && !target.finishedEarlier && target.siteTotal > 0 &&
         static_cast<long long>(target.begun) * 10 < static_cast<long long>(target.siteTotal) * 9;
}

bool MissesSomething(const TTargetAccount& target) {
  // A target that an earlier run finished never misses anything, whatever this run recorded for
  // it.
  if (target.finishedEarlier) return false;
  return target.walk != TWalkEnd::Ended || !target.skippedFacilities.empty() || FallsShort(target);
}

bool LayoutMayHaveChanged(const TLayoutTally& tally) {
  // Example: 10 rows with 5 lacking a name or address give 10 >= 10, changed; fewer than
  // LayoutSampleRows rows are never judged by this ratio.
  return tally.entriesWithoutTotal || tally.totalWithoutEntries ||
         (tally.rowsWritten >= LayoutSampleRows && tally.rowsWithoutNameOrAddress * 2 >= tally.rowsWritten);
}

// Each fact weighs the same wherever in the run it happened: the checks
// look at the whole account, never at what came last.
TRunOutcome RunOutcome(const TRunAccount& account) {
  if (account.outputBusy) return TRunOutcome::OutputBusy;
  if (account.outputNotCreated) return TRunOutcome::OutputNotCreated;
  if (account.outputError != 0) return TRunOutcome::OutputWriteFailed;
  if (account.localFailure) return TRunOutcome::LocalFailure;
  if (account.stopRequested) return TRunOutcome::Stopped;
  const bool missing = account.halted || AnyTargetMisses(account);
  // Nothing fetched in this session and no row in the whole file: the site never answered, which
  // differs from a partial run.
  if (missing && account.pagesFetched == 0 && account.layout.rowsWritten == 0) return TRunOutcome::SiteUnreachable;
  // Tested before Incomplete, so a changed layout is reported even when pages were also missed.
  if (LayoutMayHaveChanged(account.layout)) return TRunOutcome::LayoutChanged;
  if (missing) return TRunOutcome::Incomplete;
  return account.layout.rowsWritten > 0 ? TRunOutcome::Completed : TRunOutcome::NothingFound;
}

bool LeavesNothingToContinue(TRunOutcome outcome) {
  return outcome == TRunOutcome::Completed || outcome == TRunOutcome::NothingFound;
}

std::string MissingText(const TRunAccount& account) {
  std::string text;
  const auto addLine = [&text](const std::string& line) {
    if (!text.empty()) text += "\n";
    text += line;
  };
  if (account.halted) addLine("取得を打ち切りました (" + account.halted->text + ")");
  for (const TTargetAccount& target : account.targets) {
    if (!MissesSomething(target)) continue;
    std::vector<std::string> parts;
    if (target.walk == TWalkEnd::NotBegun) parts.push_back("取得していません");
    if (target.walk == TWalkEnd::Stopped) parts.push_back("途中で止まりました");
    if (target.walk == TWalkEnd::Cut) {
      std::string part = "検索結果の" + std::to_string(target.cutPage) + "ページ目から先を読めませんでした";
      if (target.cutBy) part += " (" + target.cutBy->reason.text + ")";
      parts.push_back(part);
    }
    if (!target.skippedFacilities.empty()) {
      parts.push_back("施設 " + std::to_string(target.skippedFacilities.size()) + "件を取得できませんでした");
    }
    if (FallsShort(target)) {
      parts.push_back("件数が一覧の総数に足りません (" + std::to_string(target.begun) + "/" +
                      std::to_string(target.siteTotal) + ")");
    }
    std::string line = "・" + target.name + ": ";
    // Every target that reaches here has at least one part, since each case that makes
    // MissesSomething true adds one.
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? "、" : "") + parts[i];
    addLine(line);
  }
  return text;
}

std::vector<TMissedPage> SkippedFacilities(const TRunAccount& account) {
  std::vector<TMissedPage> skipped;
  for (const TTargetAccount& target : account.targets) {
    skipped.insert(skipped.end(), target.skippedFacilities.begin(), target.skippedFacilities.end());
  }
  return skipped;
}

std::vector<TMissedPage> CutResultPages(const TRunAccount& account) {
  std::vector<TMissedPage> pages;
  for (const TTargetAccount& target : account.targets) {
    if (target.cutBy) pages.push_back(*target.cutBy);
  }
  return pages;
}

}  // namespace stf
