// stayfetch-cli --refresh-areas as a maintainer runs it against the sample
// site: progress on standard error, exit status, the table afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/areadb/area_db_fixture.h"
#include "tests/support/child_process.h"
#include "tools/sample_site/sample_site.h"

namespace stf {
namespace {

class AreaRefreshCliTest : public AreaDbFixture {
 protected:
  void SetUp() override {
    AreaDbFixture::SetUp();
    ASSERT_TRUE(site_.Start(0, 0));
    // The ini joins a [Config] section to the section the running sample site gives, so the CLI
    // fetches from that loopback site.
    std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n\n" << site_.SiteSection("");
    // One old Hokkaido row lets each test tell a rebuilt table from a kept one.
    ASSERT_TRUE(db_->ReplaceDetailAreas({{1, "旧札幌", "oldsapporo.html"}}));
  }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  test::TChildRun Cli(std::vector<std::string> args) {
    // Each run points the CLI at this fixture folder's ini, database and page file, with the
    // caller's arguments after them.
    const std::vector<std::string> fixed = {STAYFETCH_CLI, "--ini", File("stf.ini"), "--db", File("stf_data.db"),
                                            "--page-file", File("tmp.dat")};
    args.insert(args.begin(), fixed.begin(), fixed.end());
    // The child's standard error goes to stderr.txt and comes back as errorOutput, which the tests
    // compare.
    return test::RunChild(std::move(args), File("stderr.txt"));
  }

  std::vector<std::string> Names(int areaId) {
    std::vector<std::string> names;
    EXPECT_TRUE(db_->DetailNames(areaId, names)) << db_->LastError();
    return names;
  }

  sample::TSampleSite site_;
};

TEST_F(AreaRefreshCliTest, RebuildsTheTableWithProgressOnStandardError) {
  const test::TChildRun run = Cli({"--refresh-areas"});
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  std::string expected;
  for (int done = 1; done <= 47; ++done) {
    const std::string line = "詳細エリアを読み込み中: " + std::to_string(done) + "/47 取得\n";
    if (done == 1 || done == 47) {
      expected += "注意: 詳細地図のページに、さらに別の詳細地図へのリンクがありました。そのリンク先は読み込んでいません。\n";
    }
    expected += line;
  }
  // 30 is the count of detail areas the sample site lists across its prefectures.
  expected += "詳細エリアを作り直しました: 30 件\n";
  EXPECT_EQ(run.errorOutput, expected);
  // The old row is gone, and Hokkaido's areas come in page order.
  EXPECT_EQ(Names(1), (std::vector<std::string>{"札幌", "小樽・積丹", "函館・大沼", "富良野・美瑛", "登別・洞爺"}));
  EXPECT_EQ(Names(47).size(), 4u);
}

TEST_F(AreaRefreshCliTest, UnreachableSiteExitsWithThreeAndKeepsTheTable) {
  site_.Stop();
  const test::TChildRun run = Cli({"--refresh-areas"});
  // An unreachable site gives status 3, and the message names the first page asked for, Hokkaido's
  // map page.
  EXPECT_EQ(run.exitCode, 3) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("/yado/hokkaido/map.html"), std::string::npos) << run.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

// Map pages that list no detail area (a maintenance notice answered with
// 200 on every one), or far fewer than the table holds, are no new list.
TEST_F(AreaRefreshCliTest, MapPagesThatYieldTooFewAreasKeepTheTableWithExitStatusFive) {
  // The normal site is stopped so that only the maintenance site answers.
  site_.Stop();
  sample::TSampleSite maintenance("stayfetch.test", {.maintenanceMapPages = true});
  ASSERT_TRUE(maintenance.Start(0, 0));
  std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n\n" << maintenance.SiteSection("");
  const test::TChildRun down = Cli({"--refresh-areas"});
  EXPECT_EQ(down.exitCode, 5) << down.errorOutput;
  EXPECT_NE(down.errorOutput.find("地図ページの構成が変わった可能性があります"), std::string::npos) << down.errorOutput;
  EXPECT_EQ(down.errorOutput.find("完了"), std::string::npos) << down.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});

  // The sample site's 30 areas against a table of 61.
  std::vector<TDetailArea> many;
  // 61 rows go round the AreaIDs: k % 47 gives AreaID 1 for k = 0 and k = 47, so Hokkaido holds
  // two rows, which the last check counts.
  for (int k = 0; k < 61; ++k) many.push_back({1 + k % 47, "旧" + std::to_string(k), "old" + std::to_string(k) + ".html"});
  ASSERT_TRUE(db_->ReplaceDetailAreas(many));
  maintenance.Stop();
  sample::TSampleSite normal;
  ASSERT_TRUE(normal.Start(0, 0));
  std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n\n" << normal.SiteSection("");
  // A normal site now yields 30 areas, far under the 61 held, so the refresh is still refused with
  // status 5.
  const test::TChildRun few = Cli({"--refresh-areas"});
  EXPECT_EQ(few.exitCode, 5) << few.errorOutput;
  EXPECT_NE(few.errorOutput.find("(読み取れた詳細エリア: 30件、現在: 61件)"), std::string::npos) << few.errorOutput;
  EXPECT_EQ(Names(1).size(), 2u) << "the table is kept";
}

TEST_F(AreaRefreshCliTest, SetupAndUsageErrors) {
  // -o with --refresh-areas is a usage error, status 2.
  const test::TChildRun withTargets = Cli({"--refresh-areas", "-o", File("out.csv")});
  EXPECT_EQ(withTargets.exitCode, 2) << withTargets.errorOutput;
  const test::TChildRun noDb = Cli({"--refresh-areas", "--db", File("missing.db")});
  // A missing database is a setup error, status 4, and the run does not create it.
  EXPECT_EQ(noDb.exitCode, 4) << noDb.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(File("missing.db")));
  // The ini now has no site section, which is also a setup error; the table keeps its old row
  // through all three runs.
  std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n";
  const test::TChildRun noSite = Cli({"--refresh-areas"});
  EXPECT_EQ(noSite.exitCode, 4) << noSite.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

}  // namespace
}  // namespace stf
