// Runs of the worker against the sample site with its faults switched on:
// page numbers past the last page, facility pages that answer 503, a review
// line with a multi-byte character, slow scripts, and two runs at once.
#include <gtest/gtest.h>

#include <thread>

#include "crawl/facility_record.h"
#include "tests/crawl/crawl_test_support.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

namespace stf::test {
namespace {

using namespace std::chrono_literals;

class CrawlSampleSiteFaults : public ::testing::Test {
 protected:
  // Starts the sample site with `faults`; each test gets a site of its own.
  void StartSite(const sample::TSiteFaults& faults) {
    site_ = std::make_unique<sample::TSampleSite>("stayfetch.test", faults);
    ASSERT_TRUE(site_->Start(0, 0));
    ASSERT_TRUE(site_->Certificate().WriteCertPem(dir_.File("ca.pem")));
  }

  std::string HttpsHost() const { return "127.0.0.1:" + std::to_string(site_->HttpsPort()); }

  TWorkerSettings Settings() const {
    const std::string host = HttpsHost();
    TSiteConfig site{host, host, site_->StaticHost(), site_->Domain(), dir_.File("ca.pem")};
    site.pacing = pacing_;
    // No page file named: the run makes a private one.
    return FastSettings(site, "");
  }

  // The rows (header dropped) of one run for `targets`.
  std::vector<std::vector<std::string>> Run(TRecordingHost& host, const std::string& csvName = "out.csv",
                                            const std::function<void(TMyThread&)>& whileRunning = {}) {
    EXPECT_TRUE(RunWorker(host, Settings(), dir_.File(csvName), whileRunning).ended);
    bool wellFormed = false;
    auto records = ReadCsvFile(dir_.File(csvName), wellFormed);
    EXPECT_TRUE(wellFormed);
    for (const auto& record : records) EXPECT_EQ(record.size(), FacilityFieldCount);
    if (!records.empty()) records.erase(records.begin());
    return records;
  }

  static std::vector<std::string> IdsOf(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row[FacilityField::Id]);
    return ids;
  }

  static std::vector<std::string> ListedIds(const std::string& stem) {
    std::vector<std::string> ids;
    for (const std::uint32_t id : sample::ListingOf(stem).ids) ids.push_back(std::to_string(id));
    return ids;
  }

  TTempDir dir_;
  std::unique_ptr<sample::TSampleSite> site_;
  TPacing pacing_ = TPacing::Run;
};

class CrawlSampleSiteStop : public CrawlSampleSiteFaults, public ::testing::WithParamInterface<TPacing> {
 protected:
  void SetUp() override { pacing_ = GetParam(); }
};

// A key whose listing spans `pages` result pages or more.
std::string KeyWithPages(int pages, int from = 0) {
  for (int n = from;; ++n) {
    const std::string key = "pref" + std::to_string(n);
    if (sample::ListingOf(key + "/p").total > (pages - 1) * sample::EntriesPerPage) return key;
  }
}

TEST_F(CrawlSampleSiteFaults, PagesPastTheLastOneAddNothing) {
  const struct {
    const char* what;
    sample::TSiteFaults faults;
    TWalkEnd walk;
  } cases[] = {
      // The site states 25 more than it lists: short of its own total.
      {"pages past the end list nothing", {.overstatedTotal = 25}, TWalkEnd::Ended},
      {"clamped page numbers", {.overstatedTotal = 25, .clampedPageNumbers = true}, TWalkEnd::Ended},
      // The error page is answered with 404: a failed fetch that cuts the walk.
      {"error pages past the end", {.overstatedTotal = 25, .errorPagesPastLastPage = true}, TWalkEnd::Cut},
  };
  const std::string key = KeyWithPages(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartSite(c.faults);
    TRecordingHost host({"県," + key});
    const auto rows = Run(host);
    EXPECT_EQ(IdsOf(rows), ListedIds(key + "/p")) << "every listed facility once, as listed, nothing else";
    EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
    EXPECT_EQ(host.endAccount.targets.at(0).walk, c.walk);
    EXPECT_FALSE(host.endLayoutChanged);
    site_.reset();
  }
}

TEST_F(CrawlSampleSiteFaults, FacilityPagesAnswering503WriteNoRow) {
  StartSite({.unavailableFacilityModulus = 3});
  const std::string key = KeyWithPages(2);
  TRecordingHost host({"県," + key});
  const auto rows = Run(host);
  std::vector<std::string> expected;
  for (const std::uint32_t id : sample::ListingOf(key + "/p").ids) {
    if (id % 3 != 0) expected.push_back(std::to_string(id));
  }
  ASSERT_LT(expected.size(), sample::ListingOf(key + "/p").ids.size()) << "the listing has an unavailable facility";
  EXPECT_EQ(IdsOf(rows), expected);
  for (const auto& row : rows) EXPECT_FALSE(row[FacilityField::Name].empty());
  EXPECT_EQ(host.endOutcome, TRunOutcome::Incomplete);
  EXPECT_EQ(host.endSummary.skippedFacilities.size(), sample::ListingOf(key + "/p").ids.size() - expected.size());
}

TEST_F(CrawlSampleSiteFaults, AMultiByteCharacterAfterTheEqualsSignStaysOutOfTheRow) {
  StartSite({.multiByteReviewQuote = true});
  TRecordingHost host({"沖縄,okinawa"});
  const auto rows = Run(host);
  ASSERT_EQ(IdsOf(rows), ListedIds("okinawa/p"));
  int reviewLinks = 0;
  for (const auto& row : rows) {
    EXPECT_FALSE(row[FacilityField::Name].empty()) << "the row keeps all its fields";
    if (row[FacilityField::ReviewUrl].empty()) continue;
    ++reviewLinks;
    EXPECT_EQ(row[FacilityField::ReviewUrl], "https://" + HttpsHost() + "/review/" + row[FacilityField::Id] + "/");
  }
  EXPECT_GT(reviewLinks, 0);
}

// Paced per host, the next facility's page is fetched while the script is,
// and the stop cuts both.
TEST_P(CrawlSampleSiteStop, AStopDuringASlowScriptWritesNoHalfRow) {
  StartSite({.slowScripts = 1500ms});
  const std::string key = KeyWithPages(1);
  const auto listed = ListedIds(key + "/p");
  std::promise<void> secondBegun;
  TRecordingHost host({"県," + key});
  host.onStatus = [&secondBegun](const TRunState& run) {
    if (run.TargetDone == 2) secondBegun.set_value();
  };
  const auto rows = Run(host, "out.csv", [&](TMyThread& thread) {
    ASSERT_EQ(secondBegun.get_future().wait_for(20s), std::future_status::ready);
    // The facility page comes at once; its script takes 1.5 s.
    std::this_thread::sleep_for(500ms);
    thread.Terminate();
  });
  ASSERT_EQ(IdsOf(rows), std::vector<std::string>{listed[0]}) << "only the facility finished before the stop";
  EXPECT_EQ(rows[0][FacilityField::InfectionMeasures], sample::HasMeasures(std::stoul(listed[0])) ? "有り" : "");
  EXPECT_EQ(host.endOutcome, TRunOutcome::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Pacing, CrawlSampleSiteStop, EveryPacing, PacingTestName);

TEST_F(CrawlSampleSiteFaults, TwoRunsAtOnceWriteWhatEachWritesAlone) {
  StartSite({});
  const std::string first = KeyWithPages(2);
  const std::string second = KeyWithPages(2, 100);
  TRecordingHost aloneA({"A," + first});
  TRecordingHost aloneB({"B," + second});
  const auto expectedA = Run(aloneA, "alone-a.csv");
  const auto expectedB = Run(aloneB, "alone-b.csv");
  ASSERT_NE(IdsOf(expectedA), IdsOf(expectedB));

  TRecordingHost hostA({"A," + first});
  TRecordingHost hostB({"B," + second});
  std::vector<std::vector<std::string>> rowsB;
  std::thread other([&] { rowsB = Run(hostB, "together-b.csv"); });
  const auto rowsA = Run(hostA, "together-a.csv");
  other.join();
  EXPECT_EQ(rowsA, expectedA);
  EXPECT_EQ(rowsB, expectedB);
  EXPECT_EQ(hostA.endOutcome, TRunOutcome::Completed);
  EXPECT_EQ(hostB.endOutcome, TRunOutcome::Completed);
}

}  // namespace
}  // namespace stf::test
