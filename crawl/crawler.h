#pragma once
// Crawls the targets of a run: the search-result pages of one target, page
// after page, and for every entry the facility page, its infection-measures
// script and its CSV row.
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "crawl/csv_writer.h"
#include "crawl/page_fetcher.h"
#include "crawl/search_page.h"
#include "crawl/worker.h"

namespace stf {

// What a run saw of the site's page layout (see LayoutMayHaveChanged).
struct TLayoutTally {
  int rowsWritten = 0;
  int rowsWithoutNameOrAddress = 0;
  bool entriesWithoutTotal = false;  // a result page listed entries but had no total line
};

// The pages no longer look like the ones the rules were written for: of at
// least 5 rows, half or more lack the facility name or the address, or a
// result page listed entries without the total line.
bool LayoutMayHaveChanged(const TLayoutTally& tally);

class TCrawler {
 public:
  // `stop` is raised by the crawler itself when a row cannot be written.
  TCrawler(TCrawlHost& host, const TWorkerSettings& settings, const std::string& pageFileName, TRunState& run,
           TCsvWriter& csv, TStopSignal& stop, std::atomic<int>& resultCode);

  // Crawls one target: result page 1, then the following pages until the
  // site's total is reached, a page yields no entry or no facility not seen
  // on an earlier page of the target, a page cannot be fetched, or a stop is
  // requested.
  void CrawlTarget(const std::string& sitePath);
  // Fetches one facility page and writes its row.
  void ExtractFacility(const std::string& detailAddress, const std::string& price);

  const TLayoutTally& Tally() const { return tally_; }
  const TFetchTally& FetchTally() const { return fetcher_.Tally(); }
  // The facility pages left without a row because a fetch failed.
  const std::vector<std::string>& SkippedFacilities() const { return skippedFacilities_; }

 private:
  enum class TMeasures { Listed, NotListed, Unknown };

  // Walks the entries of one result page; returns how many it began.
  int CrawlResultPage(const std::vector<TFacilityEntry>& entries);
  // True when the page lists a facility none of the earlier pages listed.
  bool ListsNewFacility(const std::vector<TFacilityEntry>& entries) const;
  TMeasures ReadInfectionMeasures(const std::string& id);
  void WriteRow(const FacilityRecord& record);
  // The progress counters behind the time left.
  void NoteTargetBegun(std::size_t entriesOnFirstPage);
  void EstimateTimeLeft();

  TCrawlHost& host_;
  const TSiteConfig& site_;
  TRunState& run_;
  TCsvWriter& csv_;
  TStopSignal& stop_;
  std::atomic<int>& resultCode_;
  TPageFetcher fetcher_;
  std::set<std::string> seenFacilities_;  // of the current target
  TLayoutTally tally_;
  std::vector<std::string> skippedFacilities_;
  int targetsBegun_ = 0;
  long long facilitiesOfTargetsBegun_ = 0;
  int facilitiesPerPage_ = 1;
};

}  // namespace stf
