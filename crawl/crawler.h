#pragma once
// Crawls the targets of a run: the search-result pages of one target, page
// after page, and for every entry the facility page, its infection-measures
// script and its CSV row.
#include <atomic>
#include <string>

#include "crawl/csv_writer.h"
#include "crawl/page_fetcher.h"
#include "crawl/worker.h"

namespace stf {

class TCrawler {
 public:
  TCrawler(TCrawlHost& host, const TWorkerSettings& settings, TRunState& run, TCsvWriter& csv,
           const TStopSignal& stop, std::atomic<int>& resultCode);

  // Crawls one target: result page 1, then the following pages until the
  // site's total is reached, a page yields no entry, or a stop is requested.
  void CrawlTarget(const std::string& sitePath);
  // Fetches one facility page and writes its row.
  void ExtractFacility(const std::string& detailAddress, const std::string& price);
  bool HasInfectionMeasures(const std::string& id);

 private:
  // Walks the entries of one result page; returns how many it began.
  int CrawlResultPage(const TPageLines& lines);

  TCrawlHost& host_;
  const TSiteConfig& site_;
  TRunState& run_;
  TCsvWriter& csv_;
  const TStopSignal& stop_;
  std::atomic<int>& resultCode_;
  TPageFetcher fetcher_;
};

}  // namespace stf
