// stayfetch-cli --compare on small files of two runs: one facility added
// first and one keyless one added last, one removed, one with two changed
// columns, one with one, a keyless one matched by its detail page address,
// one listed twice (with another area the second time), and a value holding
// a quote and a comma. A character code page 932 lacks (𠮷) is in the UTF-8
// files where the code page 932 files hold "?".
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/crawl/crawl_test_support.h"
#include "tests/support/child_process.h"
#include "text/cp932.h"

namespace stf::test {
namespace {

const std::string Fixtures = std::string(STF_SOURCE_DIR) + "/tests/cli/compare_fixtures/";
const std::string AllChanges = "追加 2 件、削除 1 件、変更 3 件";
const std::string NoChanges = "追加 0 件、削除 0 件、変更 0 件";

class CliCompareTest : public ::testing::Test {
 protected:
  TChildRun Compare(const std::string& oldName, const std::string& newName, const std::string& outFile) {
    return RunChild({STAYFETCH_CLI, "--compare", Fixtures + oldName, Fixtures + newName, "-o", outFile},
                    dir_.File("stderr.txt"));
  }

  TTempDir dir_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The changes file of old.csv and new.csv, decoded.
std::vector<std::vector<std::string>> ExpectedRecords() {
  bool wellFormed = false;
  auto records = ReadCsvFile(Fixtures + "expected_changes.csv", wellFormed);
  EXPECT_TRUE(wellFormed);
  return records;
}

TEST_F(CliCompareTest, ListsAddedRemovedAndChangedFacilitiesInTheNewFilesOrder) {
  const TChildRun run = Compare("old.csv", "new.csv", dir_.File("changes.csv"));
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  EXPECT_EQ(run.errorOutput, AllChanges + "\n");
  EXPECT_EQ(ReadFileBytes(dir_.File("changes.csv")), ReadFileBytes(Fixtures + "expected_changes.csv"));
}

// The changes file takes the new file's encoding; the "?" code page 932
// wrote for 𠮷 is no change.
TEST_F(CliCompareTest, MixedEncodingsCompareTheFacilitiesNotTheBytes) {
  const TChildRun toUtf8 = Compare("old.csv", "new_utf8.csv", dir_.File("to_utf8.csv"));
  EXPECT_EQ(toUtf8.exitCode, 0) << toUtf8.errorOutput;
  EXPECT_EQ(toUtf8.errorOutput, AllChanges + "\n");
  bool wellFormed = false;
  EXPECT_EQ(ReadUtf8BomCsvFile(dir_.File("to_utf8.csv"), wellFormed), ExpectedRecords());
  EXPECT_TRUE(wellFormed);

  const TChildRun toCp932 = Compare("old_utf8.csv", "new.csv", dir_.File("to_cp932.csv"));
  EXPECT_EQ(toCp932.exitCode, 0) << toCp932.errorOutput;
  EXPECT_EQ(toCp932.errorOutput, AllChanges + "\n");
  EXPECT_EQ(ReadFileBytes(dir_.File("to_cp932.csv")), ReadFileBytes(Fixtures + "expected_changes.csv"));
}

TEST_F(CliCompareTest, SameFacilitiesExitWithOneAndAHeaderOnlyFile) {
  for (const auto& [oldName, newName] : {std::pair{"old.csv", "old.csv"}, std::pair{"old.csv", "old_utf8.csv"},
                                         std::pair{"old_utf8.csv", "old.csv"}}) {
    SCOPED_TRACE(std::string(oldName) + " → " + newName);
    const TChildRun run = Compare(oldName, newName, dir_.File("same.csv"));
    EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, NoChanges + "\n");
    bool wellFormed = false;
    const std::string bytes = ReadFileBytes(dir_.File("same.csv"));
    const auto records = bytes.starts_with("\xEF\xBB\xBF") ? ReadUtf8BomCsvFile(dir_.File("same.csv"), wellFormed)
                                                           : ReadCsvFile(dir_.File("same.csv"), wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], ExpectedRecords()[0]);
  }
}

// Nothing is written for a file that is not ours, cut short or missing,
// and the message names the file.
TEST_F(CliCompareTest, RefusesFilesItDidNotWrite) {
  struct Case {
    std::string oldName, newName, message;
  };
  for (const Case& c : {Case{"not_ours.csv", "new.csv", "not_ours.csv は Stayfetch の施設一覧の CSV ファイルではありません"},
                        Case{"old.csv", "not_ours.csv", "not_ours.csv は Stayfetch の施設一覧の CSV ファイルではありません"},
                        Case{"short_row.csv", "new.csv", "short_row.csv の 4 行目が施設一覧の形式になっていません"},
                        Case{"old.csv", "missing.csv", "missing.csv を読み込めませんでした（ファイルがありません）"}}) {
    SCOPED_TRACE(c.oldName + " → " + c.newName);
    const TChildRun run = Compare(c.oldName, c.newName, dir_.File("refused.csv"));
    EXPECT_EQ(run.exitCode, 4) << run.errorOutput;
    EXPECT_TRUE(Has(run.errorOutput, c.message)) << run.errorOutput;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("refused.csv")));
  }
}

TEST_F(CliCompareTest, NeverWritesOverAFileItCompares) {
  std::filesystem::copy_file(Fixtures + "new.csv", dir_.File("new.csv"));
  const TChildRun run = RunChild(
      {STAYFETCH_CLI, "--compare", Fixtures + "old.csv", dir_.File("new.csv"), "-o", dir_.File("new.csv")},
      dir_.File("stderr.txt"));
  EXPECT_EQ(run.exitCode, 4) << run.errorOutput;
  EXPECT_EQ(ReadFileBytes(dir_.File("new.csv")), ReadFileBytes(Fixtures + "new.csv"));
}

TEST_F(CliCompareTest, UsageErrors) {
  for (const auto& args : {std::vector<std::string>{"--compare", Fixtures + "old.csv"},
                           std::vector<std::string>{"--compare", Fixtures + "old.csv", Fixtures + "new.csv"},
                           std::vector<std::string>{"--compare", Fixtures + "old.csv", Fixtures + "new.csv", "-o",
                                                    dir_.File("c.csv"), "--pref", "北海道"}}) {
    std::vector<std::string> argv{STAYFETCH_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    const TChildRun run = RunChild(argv, dir_.File("stderr.txt"));
    EXPECT_EQ(run.exitCode, 2) << run.errorOutput;
  }
}

}  // namespace
}  // namespace stf::test
