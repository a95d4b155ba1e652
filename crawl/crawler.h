#pragma once
// Crawls the targets of a run: the search-result pages of one target, page
// after page, and for every entry the facility page, its infection-measures
// script and its CSV row.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crawl/crawl_fetches.h"
#include "crawl/csv_writer.h"
#include "crawl/run_journal.h"
#include "crawl/run_state.h"
#include "crawl/search_page.h"

namespace stf {

class TCrawler {
 public:
  // `stop` is raised by the crawler itself when a row cannot be written.
  // What each target's walk met goes into run.Account (whose targets are
  // already listed). Each row written is recorded in `journal`; the
  // facilities `resumed` (the journal of an interrupted run, or null) lists
  // as complete are neither fetched nor written again.
  TCrawler(TCrawlHost& host, const TWorkerSettings& settings, const std::string& pageFileName, TRunState& run,
           TCsvWriter& csv, TStopSignal& stop, TRunJournal& journal, const TJournalState* resumed);

  // Crawls target `targetIndex` of the run: result page 1, then the
  // following pages until the site's total is reached, a page yields no
  // entry or no facility not seen on an earlier page of the target, a page
  // cannot be fetched, or a stop is requested; records how the walk ended
  // in the target's account.
  void CrawlTarget(std::size_t targetIndex, const std::string& sitePath);
  // Fetches one facility page and writes its row; true when it did. A
  // fetch that failed is recorded as the facility's skip.
  bool ExtractFacility(const std::string& detailAddress, const std::string& price);

  // Values of the rows written that lost characters code page 932 lacks
  // (always 0 for UTF-8 output).
  int FieldsWithLostCharacters() const { return fieldsWithLostCharacters_; }
  TFetchTally FetchTally() const { return fetches_.Tally(); }

 private:
  enum class TMeasures { Listed, NotListed, Unknown };

  // Where the walk of a result page goes from one entry on, unless a stop
  // comes: it begins the entries before `index` without a fetch (a continued
  // run has them complete), then fetches the facility of entry `index` when
  // `fetches`, or else leaves the page there, having begun the target's
  // total or not (`totalReached`).
  struct TNextFetch {
    std::size_t index = 0;
    bool fetches = false;
    bool totalReached = false;
  };

  // Walks the entries of one result page; returns how many it began.
  // `nextPage` is the address of the result page the walk asks for next if
  // this one leaves facilities of the total unbegun.
  int CrawlResultPage(const std::vector<TFacilityEntry>& entries, const std::string& nextPage);
  // The one rule for which facility the walk fetches next, from entry
  // `from` on, as the walk stands (the entries before `from` begun): both
  // the walk and the look-ahead of the search host follow it.
  TNextFetch NextFetch(const std::vector<TFacilityEntry>& entries, std::size_t from) const;
  // What the walk following `next` asks the search host for next, unless
  // something fails or a stop comes: the page of the facility it fetches,
  // or `nextPage` when it leaves the page short of the total; empty when
  // the total is reached.
  static std::string NextSearchAddress(const TNextFetch& next, const std::vector<TFacilityEntry>& entries,
                                       const std::string& nextPage);
  // True when the page lists a facility none of the earlier pages listed.
  bool ListsNewFacility(const std::vector<TFacilityEntry>& entries) const;
  TMeasures ReadInfectionMeasures(const std::string& id);
  // FetchPage that keeps the run's account of failures: the cause of the
  // last one, and the failures in a row of each host, which stop the run
  // when the host seems down. A local cause stops it at once.
  TFetchResult Fetch(const std::string& url, TPageLines& lines, TMissingPage missing = TMissingPage::Failure);
  void ShowSiteWait(std::chrono::seconds wait);
  // The last failed fetch as the account keeps it.
  TMissReason LastMiss() const;
  // How many values of `record` differ from the same page read keeping
  // every character.
  int LostCharacterFields(const TPageLines& lines, const std::string& detailAddress, const std::string& price,
                          const FacilityRecord& record) const;
  bool WriteRow(const FacilityRecord& record);
  // Puts the row just written on the disk and records it in the journal.
  void RecordRow(const std::string& facility, int occurrence, bool withoutNameOrAddress);
  // Walks the result pages of the current target after the first one.
  void WalkResultPages(const std::string& sitePath, std::vector<TFacilityEntry> entries);
  // The result page `page` could not be fetched: the walk ends there.
  void CutWalk(int page, const std::string& address, const TMissReason& reason);
  void SkipFacility(const std::string& address, const TMissReason& reason);
  TTargetAccount& Target() { return run_.Account.targets[targetIndex_]; }
  // Records the result page being walked; false when that fails.
  bool RecordPage();
  void FailOutput();
  // The progress counters behind the time left.
  void NoteTargetBegun(std::size_t entriesOnFirstPage);
  void EstimateTimeLeft();

  TCrawlHost& host_;
  const TSiteConfig& site_;
  TRunState& run_;
  TCsvWriter& csv_;
  TStopSignal& stop_;
  TCrawlFetches fetches_;
  TRunJournal& journal_;
  const TJournalState* resumed_;
  std::set<std::string> seenFacilities_;       // of the current target
  std::map<std::string, int> occurrences_;     // listings of each facility in the current target
  std::size_t targetIndex_ = 0;
  int page_ = 0;
  // What the search host is asked for after the facility being read
  // (NextSearchAddress): begun while that facility's script is fetched.
  std::string nextSearchAddress_;
  bool lastRowWithoutNameOrAddress_ = false;
  // The characters the page readers keep: all of them for UTF-8 output.
  const TLineCharacters lineCharacters_;
  int fieldsWithLostCharacters_ = 0;
  int targetsBegun_ = 0;
  long long facilitiesOfTargetsBegun_ = 0;
  int facilitiesPerPage_ = 1;
  int hostFailureLimit_ = 5;
  std::map<std::string, int> failuresInARow_;  // by origin
};

}  // namespace stf
