#include "crawl/crawler.h"

#include <algorithm>

#include "crawl/facility_page.h"
#include "crawl/run_progress.h"
#include "text/cp932.h"

namespace stf {
namespace {

const TMissReason EmptyPageReason{TMissKind::EmptyPage, "空のページ"};

// A facility is recognised across result pages by its id, or by its detail
// address when the link holds no id.
std::string FacilityKeyOf(const TFacilityEntry& entry) {
  const std::string id = FacilityIdOf(entry.detailAddress);
  return id.empty() ? entry.detailAddress : id;
}

// The crawl reads the search host and the static host, both over HTTPS, and
// nothing else: a link or redirect elsewhere is not the site's page.
TDownloadOptions DownloadOptionsOf(const TWorkerSettings& settings, const TStopSignal& stop) {
  TDownloadOptions options;
  options.caFile = settings.site.caFile;
  options.connectTimeout = settings.connectTimeout;
  options.stallTimeout = settings.stallTimeout;
  options.requestTimeout = settings.site.requestTimeout;
  options.stop = &stop;
  for (const std::string& host : {settings.site.searchHost, settings.site.staticHost}) {
    options.allowedOrigins.push_back(OriginOf("https://" + host + "/"));
  }
  return options;
}

// Failures that say nothing about whether the host answers.
bool TellsOfTheHost(const TFetchFailure& failure) {
  switch (failure.kind) {
    case TFailureKind::OffSite:
    case TFailureKind::BadAddress:
    case TFailureKind::TooLarge:
    case TFailureKind::BadEncoding:
    case TFailureKind::PageFileWrite:
      return false;
    case TFailureKind::HttpStatus:
      return failure.status >= 500;
    default:
      return true;
  }
}

// Why the run stopped on a host that kept failing, for the list of what is
// missing: "取得を打ち切りました (<this>)".
std::string HostDownReason(const TFetchFailure& failure, int failures) {
  return "同じホストへの取得が " + std::to_string(failures) + " 回続けて失敗しました。" + FailureText(failure);
}

}  // namespace

TCrawler::TCrawler(TCrawlHost& host, const TWorkerSettings& settings, const std::string& pageFileName, TRunState& run,
                   TCsvWriter& csv, TStopSignal& stop, TRunJournal& journal, const TJournalState* resumed)
    : host_(host),
      site_(settings.site),
      run_(run),
      csv_(csv),
      stop_(stop),
      fetches_(settings.site.pacing, pageFileName, settings.waitSlice, DownloadOptionsOf(settings, stop), settings.retry),
      journal_(journal),
      resumed_(resumed),
      lineCharacters_(settings.outputEncoding == TOutputEncoding::Utf8Bom ? TLineCharacters::All
                                                                           : TLineCharacters::Cp932),
      hostFailureLimit_(settings.site.hostFailureLimit) {
  fetches_.onSiteWait = [this](std::chrono::seconds wait) { ShowSiteWait(wait); };
}

// A user asking for an area expects all of its facilities, so the result
// pages after the first (the page number is the last element of the search
// address) are walked too, for as long as each brings a facility not listed
// before: a site that answers a page number past its last page with that
// last page again would otherwise be read twice, and the site's total is
// not always the number of facilities it lists. Each fetch is judged by its
// own outcome: one page that could not be fetched costs that page and the
// rest of its target, not the rest of the run.
//
// An interrupted run walks an unfinished target from its first result page
// again: the count of facilities begun and the facilities seen on earlier
// pages decide where the walk ends, as in a run that was never interrupted.
void TCrawler::CrawlTarget(std::size_t targetIndex, const std::string& sitePath) {
  seenFacilities_.clear();
  occurrences_.clear();
  targetIndex_ = targetIndex;
  page_ = 1;
  TLayoutTally& layout = run_.Account.layout;
  TPageLines lines;
  const std::string firstAddress = SearchAddress(site_.searchHost, sitePath, run_.PrefectureMode, 1);
  const TFetchResult first = Fetch(firstAddress, lines);
  if (first == TFetchResult::Stopped) {
    Target().walk = TWalkEnd::Stopped;
    return;
  }
  if (first != TFetchResult::Fetched) return CutWalk(1, firstAddress, LastMiss());
  if (lines.empty()) return CutWalk(1, firstAddress, EmptyPageReason);
  run_.TargetTotal = 0;
  run_.TargetDone = 0;
  run_.TargetTotal = ReadTargetTotal(lines, stop_, lineCharacters_);
  Target().siteTotal = run_.TargetTotal;
  std::vector<TFacilityEntry> entries = ReadFacilityEntries(lines, stop_, lineCharacters_);
  if (!entries.empty() && run_.TargetTotal < 1) layout.entriesWithoutTotal = true;
  // A total without a single entry is a page whose entry headings the rules
  // no longer find, not an area without facilities.
  if (entries.empty() && run_.TargetTotal > 0 && !stop_.IsSet()) layout.totalWithoutEntries = true;
  NoteTargetBegun(entries.size());
  if (run_.TargetTotal < 1 || stop_.IsSet()) {
    host_.ShowStatus(run_);
  } else {
    WalkResultPages(sitePath, std::move(entries));
  }
  Target().begun = run_.TargetDone;
  if (Target().walk == TWalkEnd::NotBegun) Target().walk = stop_.IsSet() ? TWalkEnd::Stopped : TWalkEnd::Ended;
}

void TCrawler::WalkResultPages(const std::string& sitePath, std::vector<TFacilityEntry> entries) {
  TPageLines lines;
  for (int page = 2;; ++page) {
    const std::string address = SearchAddress(site_.searchHost, sitePath, run_.PrefectureMode, page);
    if (!RecordPage() || CrawlResultPage(entries, address) == 0 || run_.TargetDone >= run_.TargetTotal ||
        stop_.IsSet()) {
      return;
    }
    const TFetchResult fetched = Fetch(address, lines);
    if (fetched == TFetchResult::Stopped) return;
    if (fetched != TFetchResult::Fetched) return CutWalk(page, address, LastMiss());
    page_ = page;
    entries = ReadFacilityEntries(lines, stop_, lineCharacters_);
    if (!entries.empty() && ReadTargetTotal(lines, stop_, lineCharacters_) < 1) run_.Account.layout.entriesWithoutTotal = true;
    if (!ListsNewFacility(entries)) break;
  }
}

// The pages from the one that failed on are unread; a later run on the same
// file walks the target again.
void TCrawler::CutWalk(int page, const std::string& address, const TMissReason& reason) {
  TTargetAccount& target = Target();
  target.walk = TWalkEnd::Cut;
  target.cutPage = page;
  target.cutBy = TMissedPage{address, reason};
  target.begun = run_.TargetDone;
  if (!journal_.RecordMiss(targetIndex_, address, reason.text)) FailOutput();
}

void TCrawler::SkipFacility(const std::string& address, const TMissReason& reason) {
  Target().skippedFacilities.push_back({address, reason});
  if (!journal_.RecordMiss(targetIndex_, address, reason.text)) FailOutput();
}

TFetchResult TCrawler::Fetch(const std::string& url, TPageLines& lines, TMissingPage missing) {
  const TFetchResult result = fetches_.Fetch(url, lines, missing);
  const std::string origin = OriginOf(url);
  if (result == TFetchResult::Fetched || result == TFetchResult::Missing) failuresInARow_.erase(origin);
  if (result != TFetchResult::Failed) return result;
  const TFetchFailure& failure = fetches_.LastFailure();
  run_.LastFailure = failure;
  if (failure.IsLocal()) {
    run_.Account.localFailure = MissReasonOf(failure);
    stop_.Request();
  } else if (TellsOfTheHost(failure) && ++failuresInARow_[origin] >= hostFailureLimit_) {
    run_.Account.halted = TMissReason{MissReasonOf(failure).kind, HostDownReason(failure, hostFailureLimit_)};
    stop_.Request();
  }
  return result;
}

TMissReason TCrawler::LastMiss() const { return MissReasonOf(fetches_.LastFailure()); }

void TCrawler::ShowSiteWait(std::chrono::seconds wait) {
  run_.SiteWaitSeconds = wait.count();
  host_.ShowStatus(run_);
  run_.SiteWaitSeconds = 0;
}

bool TCrawler::RecordPage() {
  if (journal_.RecordPage(targetIndex_, page_)) return true;
  FailOutput();
  return false;
}

void TCrawler::NoteTargetBegun(std::size_t entriesOnFirstPage) {
  if (run_.TargetTotal < 1) return;
  ++targetsBegun_;
  facilitiesOfTargetsBegun_ += run_.TargetTotal;
  if (entriesOnFirstPage > 0) facilitiesPerPage_ = static_cast<int>(entriesOnFirstPage);
}

// The targets not begun yet are taken to be as large as the mean of those
// begun: their totals are known only once their first page is read. When
// the hosts' requests overlap, the busiest host's requests take the time.
void TCrawler::EstimateTimeLeft() {
  const TFetchTally fetches = fetches_.Tally();
  if (fetches.requests == 0 || targetsBegun_ == 0) return;
  TWorkLeft work;
  work.facilitiesLeft = run_.TargetTotal - run_.TargetDone + 1;
  work.facilitiesUnlisted = std::max(run_.TargetTotal - static_cast<int>(seenFacilities_.size()), 0);
  work.facilitiesPerPage = facilitiesPerPage_;
  work.targetsAfter = std::max(static_cast<int>(run_.TargetList.size()) - run_.TargetNumber, 0);
  work.facilitiesPerTarget = static_cast<double>(facilitiesOfTargetsBegun_) / targetsBegun_;
  const auto meanRequest =
      std::chrono::duration_cast<std::chrono::milliseconds>(fetches.requestTime / fetches.requests);
  const long long requests = fetches_.OverlapsHosts() ? BusiestHostRequestsLeft(work) : RequestsLeft(work);
  run_.SecondsLeft = TimeLeft(requests, fetches_.Pause(), meanRequest).count();
}

bool TCrawler::ListsNewFacility(const std::vector<TFacilityEntry>& entries) const {
  for (const TFacilityEntry& entry : entries) {
    if (!seenFacilities_.contains(FacilityKeyOf(entry))) return true;
  }
  return false;
}

// Every entry the walk passes is begun (counted, and shown with the time
// left) whether it is fetched or a continued run has it complete. The walk
// follows the plan `NextFetch` makes, and the plan made after beginning a
// facility also names what the search host is asked for next, so the
// request begun early under per-host pacing is always the walk's own next.
int TCrawler::CrawlResultPage(const std::vector<TFacilityEntry>& entries, const std::string& nextPage) {
  int begun = 0;
  TNextFetch next = NextFetch(entries, 0);
  // `index` never passes `next.index`: the plan is made again from the
  // entry after each fetched one.
  for (std::size_t index = 0; index < next.index || next.fetches; ++index) {
    if (stop_.IsSet()) break;
    const TFacilityEntry& entry = entries[index];
    const std::string key = FacilityKeyOf(entry);
    seenFacilities_.insert(key);
    const int occurrence = ++occurrences_[key];
    ++run_.TargetDone;
    ++begun;
    EstimateTimeLeft();
    host_.ShowStatus(run_);
    if (index < next.index) continue;
    // The plan after this facility is made before it is fetched (the fetch
    // changes nothing the plan depends on), so that the search host can
    // answer its next request meanwhile.
    next = NextFetch(entries, index + 1);
    nextSearchAddress_ = NextSearchAddress(next, entries, nextPage);
    const bool extracted = ExtractFacility(entry.detailAddress, entry.price);
    nextSearchAddress_.clear();
    if (extracted) RecordRow(key, occurrence, lastRowWithoutNameOrAddress_);
  }
  return begun;
}

// Counts as the walk will, without changing anything: each entry passed adds
// one to the facilities begun and one listing to its facility, and none is
// begun past the target's total.
TCrawler::TNextFetch TCrawler::NextFetch(const std::vector<TFacilityEntry>& entries, std::size_t from) const {
  int done = run_.TargetDone;
  std::map<std::string, int> listedFrom;  // listings of each facility from entry `from` on
  std::size_t index = from;
  for (; index < entries.size() && done < run_.TargetTotal; ++index) {
    const std::string key = FacilityKeyOf(entries[index]);
    const auto before = occurrences_.find(key);
    const int occurrence = (before == occurrences_.end() ? 0 : before->second) + ++listedFrom[key];
    if (!resumed_ || !resumed_->completeFacilities.contains({targetIndex_, occurrence, key})) {
      return {.index = index, .fetches = true};
    }
    ++done;
  }
  return {.index = index, .fetches = false, .totalReached = done >= run_.TargetTotal};
}

// A page left with facilities of the total unbegun is followed by the next
// result page (WalkResultPages).
std::string TCrawler::NextSearchAddress(const TNextFetch& next, const std::vector<TFacilityEntry>& entries,
                                        const std::string& nextPage) {
  if (next.fetches) return entries[next.index].detailAddress;
  return next.totalReached ? std::string() : nextPage;
}

// A row is written only for a facility whose pages were all read: a stop
// that cut the page scan or the script fetch short, or a script that could
// not be fetched, would leave fields empty that the site fills.
bool TCrawler::ExtractFacility(const std::string& detailAddress, const std::string& price) {
  TPageLines lines;
  const TFetchResult page = Fetch(detailAddress, lines);
  if (page == TFetchResult::Stopped) return false;
  if (page != TFetchResult::Fetched) {
    SkipFacility(detailAddress, LastMiss());
    return false;
  }
  if (lines.empty()) {
    SkipFacility(detailAddress, EmptyPageReason);
    return false;
  }
  FacilityRecord record = ReadFacilityPage(lines, detailAddress, price, site_.domain, stop_, lineCharacters_);
  if (stop_.IsSet()) return false;
  const int lostFields = lineCharacters_ == TLineCharacters::Cp932 ? LostCharacterFields(lines, detailAddress, price, record) : 0;
  if (!record[FacilityField::Id].empty()) {
    switch (ReadInfectionMeasures(record[FacilityField::Id])) {
      case TMeasures::Listed:
        record[FacilityField::InfectionMeasures] = "有り";
        break;
      case TMeasures::NotListed:
        break;
      case TMeasures::Unknown:
        if (!stop_.IsSet()) SkipFacility(detailAddress, LastMiss());
        return false;
    }
  }
  if (!WriteRow(record)) return false;
  fieldsWithLostCharacters_ += lostFields;
  return true;
}

// The page read a second time keeping every character tells which values
// code page 932 could not hold; every other rule of the row is the same.
int TCrawler::LostCharacterFields(const TPageLines& lines, const std::string& detailAddress, const std::string& price,
                                  const FacilityRecord& record) const {
  const FacilityRecord whole = ReadFacilityPage(lines, detailAddress, price, site_.domain, stop_, TLineCharacters::All);
  int lost = 0;
  for (std::size_t field = 0; field < FacilityFieldCount; ++field) lost += whole[field] != record[field] ? 1 : 0;
  return lost;
}

// A 404 for the script is the site's way of saying the facility lists no
// measures.
TCrawler::TMeasures TCrawler::ReadInfectionMeasures(const std::string& id) {
  const std::string address = InfectionMeasuresAddress(site_.staticHost, id);
  if (address.empty()) return TMeasures::NotListed;
  // Under per-host pacing the search host's next page comes meanwhile.
  fetches_.Begin(address, TMissingPage::Absent);
  if (!nextSearchAddress_.empty()) fetches_.Begin(nextSearchAddress_);
  TPageLines lines;
  switch (Fetch(address, lines, TMissingPage::Absent)) {
    case TFetchResult::Fetched:
      return ListsInfectionMeasures(lines) ? TMeasures::Listed : TMeasures::NotListed;
    case TFetchResult::Missing:
      return TMeasures::NotListed;
    case TFetchResult::Failed:
    case TFetchResult::Stopped:
      break;
  }
  return TMeasures::Unknown;
}

// A row that cannot be written ends the run: the rows after it could not be
// kept either.
bool TCrawler::WriteRow(const FacilityRecord& record) {
  if (!csv_.WriteCsvRow(record)) {
    FailOutput();
    return false;
  }
  TLayoutTally& layout = run_.Account.layout;
  ++layout.rowsWritten;
  lastRowWithoutNameOrAddress_ = record[FacilityField::Name].empty() || record[FacilityField::Address].empty();
  if (lastRowWithoutNameOrAddress_) ++layout.rowsWithoutNameOrAddress;
  return true;
}

// The row reaches the disk before the journal says so: after a kill or a
// power cut the journal never vouches for a row the file lacks.
void TCrawler::RecordRow(const std::string& facility, int occurrence, bool withoutNameOrAddress) {
  if (!csv_.Sync() || !journal_.RecordRow(targetIndex_, page_, occurrence, facility, csv_.CommittedBytes(),
                                          csv_.Checksum(), withoutNameOrAddress)) {
    FailOutput();
  }
}

// The worker reads the failed write from the file or the journal.
void TCrawler::FailOutput() { stop_.Request(); }

}  // namespace stf
