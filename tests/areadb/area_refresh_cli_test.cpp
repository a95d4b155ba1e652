// stayfetch-cli --refresh-areas as a maintainer runs it against the sample
// site: progress on standard error, exit status, the table afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "area_db_fixture.h"
#include "tools/sample_site/sample_site.h"

// The test's own environment, handed on to the spawned CLI.
extern char** environ;

namespace stf {
namespace {

// exitCode stays -1 when the spawn fails or the process does not exit normally.
struct TCliRun {
  int exitCode = -1;
  std::string errorOutput;
};

class AreaRefreshCliTest : public AreaDbFixture {
 protected:
  void SetUp() override {
    AreaDbFixture::SetUp();
    ASSERT_TRUE(site_.Start(0, 0));
    // The ini selects Area=1 and appends the sample site's section with no CA file. The table
    // starts with one old row, so each test can see whether a run replaced it.
    std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n\n" << site_.SiteSection("");
    ASSERT_TRUE(db_->ReplaceDetailAreas({{1, "旧札幌", "oldsapporo.html"}}));
  }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  TCliRun Cli(std::vector<std::string> args) {
    // Every run gets the fixture's ini, database and a page file, placed ahead of the test's own
    // arguments.
    const std::vector<std::string> fixed = {STAYFETCH_CLI, "--ini", File("stf.ini"), "--db", File("stf_data.db"),
                                            "--page-file", File("tmp.dat")};
    args.insert(args.begin(), fixed.begin(), fixed.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must outlive the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to stderr.txt, truncated each run; standard output is discarded.
    posix_spawn_file_actions_addopen(&actions, 2, File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    TCliRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    // Polls up to 600 times at 50 ms, about 30 s, then kills the process and fails the test.
    for (int waited = 0; waited < 600 && waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "stayfetch-cli did not end";
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(File("stderr.txt"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.errorOutput = text.str();
    return run;
  }

  std::vector<std::string> Names(int areaId) {
    std::vector<std::string> names;
    EXPECT_TRUE(db_->DetailNames(areaId, names)) << db_->LastError();
    return names;
  }

  sample::TSampleSite site_;
};

TEST_F(AreaRefreshCliTest, RebuildsTheTableWithProgressOnStandardError) {
  const TCliRun run = Cli({"--refresh-areas"});
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  std::string expected;
  for (int done = 1; done <= 47; ++done) {
    expected += std::to_string(done) + "/47 取得\n";
    if (done == 1 || done == 47) expected.insert(expected.rfind(std::to_string(done) + "/47"), "okok\n");
  }
  expected += "完了 (30 件)\n";
  EXPECT_EQ(run.errorOutput, expected);
  EXPECT_EQ(Names(1), (std::vector<std::string>{"札幌", "小樽・積丹", "函館・大沼", "富良野・美瑛", "登別・洞爺"}));
  EXPECT_EQ(Names(47).size(), 4u);
}

TEST_F(AreaRefreshCliTest, UnreachableSiteExitsWithThreeAndKeepsTheTable) {
  // With the site stopped, the CLI exits with 3 and names the first map page it tried. The old row
  // stays in place.
  site_.Stop();
  const TCliRun run = Cli({"--refresh-areas"});
  EXPECT_EQ(run.exitCode, 3) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("/yado/hokkaido/map.html"), std::string::npos) << run.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

TEST_F(AreaRefreshCliTest, SetupAndUsageErrors) {
  // -o together with --refresh-areas is a usage error, 2. A missing database gives 4 and is not
  // created. An ini without a site section also gives 4, and the table is unchanged after all
  // three.
  const TCliRun withTargets = Cli({"--refresh-areas", "-o", File("out.csv")});
  EXPECT_EQ(withTargets.exitCode, 2) << withTargets.errorOutput;
  const TCliRun noDb = Cli({"--refresh-areas", "--db", File("missing.db")});
  EXPECT_EQ(noDb.exitCode, 4) << noDb.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(File("missing.db")));
  std::ofstream(File("stf.ini"), std::ios::binary) << "[Config]\nArea=1\n";
  const TCliRun noSite = Cli({"--refresh-areas"});
  EXPECT_EQ(noSite.exitCode, 4) << noSite.errorOutput;
  EXPECT_EQ(Names(1), std::vector<std::string>{"旧札幌"});
}

}  // namespace
}  // namespace stf
