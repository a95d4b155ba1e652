#include "crawl/crawler.h"

#include "crawl/facility_page.h"
#include "crawl/search_page.h"

namespace stf {

TCrawler::TCrawler(TCrawlHost& host, const TWorkerSettings& settings, TRunState& run, TCsvWriter& csv,
                   const TStopSignal& stop, std::atomic<int>& resultCode)
    : host_(host),
      site_(settings.site),
      run_(run),
      csv_(csv),
      stop_(stop),
      resultCode_(resultCode),
      fetcher_(settings.pageFileName, settings.waitSlice,
               TDownloadOptions{settings.site.caFile, settings.connectTimeout, settings.stallTimeout, &stop},
               resultCode) {}

// A user asking for an area expects all of its facilities, so the result
// pages after the first (the page number is the last element of the search
// address) are walked too. Each fetch is judged by its own outcome: one page
// that could not be fetched costs that page, not the rest of the run.
void TCrawler::CrawlTarget(const std::string& sitePath) {
  TPageLines lines;
  const std::string firstAddress = SearchAddress(site_.searchHost, sitePath, run_.prefectureMode, 1);
  if (fetcher_.FetchPage(firstAddress, lines) != TFetchResult::Fetched || lines.empty()) return;
  run_.TargetTotal = 0;
  run_.TargetDone = 0;
  run_.TargetTotal = ReadTargetTotal(lines, stop_);
  if (run_.TargetTotal < 1 || stop_.IsSet()) {
    host_.ShowStatus(run_);
    return;
  }
  for (int page = 2; CrawlResultPage(lines) > 0 && run_.TargetDone < run_.TargetTotal && !stop_.IsSet(); ++page) {
    const std::string address = SearchAddress(site_.searchHost, sitePath, run_.prefectureMode, page);
    if (fetcher_.FetchPage(address, lines) != TFetchResult::Fetched) return;
  }
}

int TCrawler::CrawlResultPage(const TPageLines& lines) {
  int begun = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (OpensFacilityEntry(lines[i])) {
      const TFacilityEntry entry = ReadFacilityEntry(lines, i, stop_);
      ++run_.TargetDone;
      ++begun;
      host_.ShowStatus(run_);
      ExtractFacility(entry.detailAddress, entry.price);
    }
    if (run_.TargetDone >= run_.TargetTotal || stop_.IsSet()) break;
  }
  return begun;
}

void TCrawler::ExtractFacility(const std::string& detailAddress, const std::string& price) {
  TPageLines lines;
  if (fetcher_.FetchPage(detailAddress, lines) != TFetchResult::Fetched || lines.empty()) return;
  FacilityRecord record = ReadFacilityPage(lines, detailAddress, price, site_.domain, stop_);
  if (!stop_.IsSet() && !record[fdId].empty() && HasInfectionMeasures(record[fdId])) {
    record[fdInfectionMeasures] = "有り";
  }
  csv_.WriteCsvRow(record);
  resultCode_.store(RowsWrittenCode);
}

bool TCrawler::HasInfectionMeasures(const std::string& id) {
  const std::string address = InfectionMeasuresAddress(site_.staticHost, id);
  if (address.empty()) return false;
  TPageLines lines;
  return fetcher_.FetchPage(address, lines) == TFetchResult::Fetched && ListsInfectionMeasures(lines);
}

}  // namespace stf
