/*
 * Tests TAreaDb on the fixture's freshly seeded database: prefecture keys and targets, detail
 * names and targets, names with quotes, duplicate names and a refilled table. Queries report
 * through a bool and an out-parameter, and LastError explains a false result. Tests without the
 * fixture check a missing file, a damaged file, and the database the build places beside the
 * executables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "area_db_fixture.h"
#include "areadb/area_db.h"
#include "areadb/prefectures.h"
#include "file_layout/program_folder.h"

namespace stf {
namespace {

using Names = std::vector<std::string>;

TEST_F(AreaDbFixture, SeedHoldsTheFortySevenPrefectureKeysInAreaIdOrder) {
  std::vector<std::string> keys;
  // Index 12 holds tokyo, so index 0 is areaId 1; each key must be lowercase ASCII letters only.
  ASSERT_TRUE(db_->PrefectureKeys(keys)) << db_->LastError();
  ASSERT_EQ(keys.size(), 47u);
  EXPECT_EQ(keys.front(), "hokkaido");
  EXPECT_EQ(keys[12], "tokyo");
  EXPECT_EQ(keys.back(), "okinawa");
  for (const std::string& key : keys) {
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << key;
  }
}

TEST_F(AreaDbFixture, EveryPrefectureRowCarriesTheWindowsPrefectureName) {
  for (int areaId = 1; areaId <= PrefectureCount; ++areaId) {
    std::optional<std::string> target;
    ASSERT_TRUE(db_->PrefectureTarget(areaId, target)) << db_->LastError();
    ASSERT_TRUE(target.has_value()) << areaId;
    // A target begins with the prefecture name up to its first comma. Area 48 lies past the 47:
    // the call succeeds but gives no value.
    EXPECT_EQ(target->substr(0, target->find(',')), PrefectureNames[areaId - 1]);
  }
  std::optional<std::string> none;
  ASSERT_TRUE(db_->PrefectureTarget(48, none));
  EXPECT_FALSE(none.has_value());
}

TEST_F(AreaDbFixture, DetailNamesComeInLocIdOrderAndOnlyForTheirPrefecture) {
  Names names;
  // Area 14 has four details. Area 2 has none in the seed and area 0 none at all; both calls
  // succeed with an empty list.
  ASSERT_TRUE(db_->DetailNames(14, names)) << db_->LastError();
  EXPECT_EQ(names, (Names{"横浜", "川崎", "箱根", "鎌倉・逗子・葉山"}));
  ASSERT_TRUE(db_->DetailNames(2, names));
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(db_->DetailNames(0, names));
  EXPECT_TRUE(names.empty());
}

TEST_F(AreaDbFixture, DetailTargetJoinsPrefectureKeyAndPageName) {
  std::optional<std::string> target;
  ASSERT_TRUE(db_->DetailTarget(13, "新宿・中野・杉並", target)) << db_->LastError();
  // The target is the detail name, a comma, the prefecture key, a slash and the page name.
  EXPECT_EQ(target, "新宿・中野・杉並,tokyo/shinjuku.html");
  ASSERT_TRUE(db_->DetailTarget(14, "新宿・中野・杉並", target));
  EXPECT_FALSE(target.has_value()) << "a name of another prefecture finds nothing";
}

TEST_F(AreaDbFixture, QuotesInNamesAreValuesNotSql) {
  // Quoted names are stored and matched exactly as written. A query name shaped to match
  // everything finds nothing, and the inserted text comes back unchanged among the names.
  ASSERT_TRUE(db_->InsertDetailArea(2, "O'Hara", "ohara.html")) << db_->LastError();
  ASSERT_TRUE(db_->InsertDetailArea(2, "x' OR '1'='1", "evil.html")) << db_->LastError();
  std::optional<std::string> target;
  ASSERT_TRUE(db_->DetailTarget(2, "O'Hara", target)) << db_->LastError();
  EXPECT_EQ(target, "O'Hara,aomori/ohara.html");
  ASSERT_TRUE(db_->DetailTarget(2, "' OR ''='", target));
  EXPECT_FALSE(target.has_value());
  Names names;
  ASSERT_TRUE(db_->DetailNames(2, names));
  EXPECT_EQ(names, (Names{"O'Hara", "x' OR '1'='1"}));
}

TEST_F(AreaDbFixture, TwoAreasOfOneNameBothGiveTheLowerLocId) {
  // With two rows of one name, the target uses the page of the row inserted first, which the test
  // name ties to the lower loc id.
  ASSERT_TRUE(db_->InsertDetailArea(3, "温泉", "first.html"));
  ASSERT_TRUE(db_->InsertDetailArea(3, "温泉", "second.html"));
  std::optional<std::string> target;
  ASSERT_TRUE(db_->DetailTarget(3, "温泉", target));
  EXPECT_EQ(target, "温泉,iwate/first.html");
}

TEST_F(AreaDbFixture, RefilledTableKeepsInsertionOrder) {
  ASSERT_TRUE(db_->DeleteDetailAreas()) << db_->LastError();
  Names names;
  ASSERT_TRUE(db_->DetailNames(13, names));
  EXPECT_TRUE(names.empty());
  // Names come back in insertion order, not sorted.
  for (const char* name : {"ゆ", "あ", "ん"}) ASSERT_TRUE(db_->InsertDetailArea(13, name, "p.html"));
  ASSERT_TRUE(db_->DetailNames(13, names));
  EXPECT_EQ(names, (Names{"ゆ", "あ", "ん"}));
}

TEST(AreaDbErrors, MissingFileIsAnErrorAndIsNotCreated) {
  // Using a missing path must fail and must not create the file.
  const auto path = std::filesystem::temp_directory_path() / "stf_areadb_missing" / "stf_data.db";
  TAreaDb db(path.string());
  Names names;
  EXPECT_FALSE(db.DetailNames(13, names));
  EXPECT_FALSE(db.LastError().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AreaDbErrors, DamagedFileReportsAnError) {
  const auto path = std::filesystem::temp_directory_path() / "stf_areadb_damaged.db";
  // 4096 bytes of 'x' are not a database, so the first query fails with an error text.
  std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
  TAreaDb db(path.string());
  std::optional<std::string> target;
  EXPECT_FALSE(db.PrefectureTarget(1, target));
  EXPECT_FALSE(db.LastError().empty());
  std::filesystem::remove(path);
}

TEST(AreaDbBuild, TheBuildPutsTheSeededDatabaseBesideTheExecutables) {
  // ProgramFolder() is joined with no separator, so it ends in one.
  TAreaDb db(ProgramFolder() + "db/stf_data.db");
  std::vector<std::string> keys;
  ASSERT_TRUE(db.PrefectureKeys(keys)) << db.LastError();
  EXPECT_EQ(keys.size(), 47u);
}

}  // namespace
}  // namespace stf
