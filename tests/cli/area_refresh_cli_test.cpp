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
    std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n\n" << site_.SiteSection("");
    ASSERT_TRUE(db_->ReplaceDetailAreas({{1, "旧札幌", "oldsapporo.html"}}));
  }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  test::TChildRun Cli(std::vector<std::string> args) {
    const std::vector<std::string> fixed = {STAYFETCH_CLI, "--ini", File("stf.ini"), "--db", File("stf_data.db"),
                                            "--page-file", File("tmp.dat")};
    args.insert(args.begin(), fixed.begin(), fixed.end());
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
  expected += "詳細エリアを作り直しました: 30 件\n";
  EXPECT_EQ(run.errorOutput, expected);
  EXPECT_EQ(Names(1), (std::vector<std::string>{"札幌", "小樽・積丹", "函館・大沼", "富良野・美瑛", "登別・洞爺"}));
  EXPECT_EQ(Names(47).size(), 4u);
}

TEST_F(AreaRefreshCliTest, UnreachableSiteExitsWithThreeAndKeepsTheTable) {
  site_.Stop();
  const test::TChildRun run = Cli({"--refresh-areas"});
  EXPECT_EQ(run.exitCode, 3) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("/yado/hokkaido/map.html"), std::string::npos) << run.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

TEST_F(AreaRefreshCliTest, SetupAndUsageErrors) {
  const test::TChildRun withTargets = Cli({"--refresh-areas", "-o", File("out.csv")});
  EXPECT_EQ(withTargets.exitCode, 2) << withTargets.errorOutput;
  const test::TChildRun noDb = Cli({"--refresh-areas", "--db", File("missing.db")});
  EXPECT_EQ(noDb.exitCode, 4) << noDb.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(File("missing.db")));
  std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n";
  const test::TChildRun noSite = Cli({"--refresh-areas"});
  EXPECT_EQ(noSite.exitCode, 4) << noSite.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

}  // namespace
}  // namespace stf
