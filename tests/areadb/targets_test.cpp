/*
 * Checks how chosen prefectures and detail areas become "name,target" lines read from the
 * fixture's database. Prefecture lines pair a name with its key, and detail lines pair a name with
 * key/page. Selections the table lacks are left out, a database error returns false with the
 * output cleared, and a prefecture's full name maps to its AreaID.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_db_fixture.h"
#include "areadb/prefectures.h"
#include "areadb/targets.h"

namespace stf {
namespace {

using Lines = std::vector<std::string>;

// Index 12 is AreaID 13 because the list starts at AreaID 1.
TEST_F(AreaDbFixture, AllFortySevenPrefecturesGiveTargetsFromHokkaidoToOkinawa) {
  std::vector<int> all;
  for (int areaId = 1; areaId <= PrefectureCount; ++areaId) all.push_back(areaId);
  Lines targets;
  ASSERT_TRUE(BuildPrefectureTargets(*db_, all, targets)) << db_->LastError();
  ASSERT_EQ(targets.size(), 47u);
  EXPECT_EQ(targets.front(), "北海道,hokkaido");
  EXPECT_EQ(targets[12], "東京都,tokyo");
  EXPECT_EQ(targets.back(), "沖縄県,okinawa");
}

TEST_F(AreaDbFixture, SelectionsWithoutRowsAreLeftOut) {
  Lines targets;
  // AreaID 99 has no row and 存在しない is no Osaka name, so each drops out while the rest keep the
  // order given.
  ASSERT_TRUE(BuildPrefectureTargets(*db_, {99, 26}, targets));
  EXPECT_EQ(targets, (Lines{"京都府,kyoto"}));
  ASSERT_TRUE(BuildDetailTargets(*db_, 27, {"難波・心斎橋", "存在しない", "梅田・大阪駅周辺"}, targets));
  EXPECT_EQ(targets, (Lines{"難波・心斎橋,osaka/namba.html", "梅田・大阪駅周辺,osaka/umeda.html"}));
}

TEST_F(AreaDbFixture, DatabaseErrorStopsTargetBuilding) {
  ASSERT_TRUE(db_->ExecuteScript("DROP TABLE T01_LOCATION;"));
  // Starts non-empty to show that a failed build clears the lines rather than leaving stale ones.
  Lines targets{"stale"};
  EXPECT_FALSE(BuildDetailTargets(*db_, 13, {"池袋・目白"}, targets));
  EXPECT_TRUE(targets.empty());
  EXPECT_NE(db_->LastError().find("T01_LOCATION"), std::string::npos) << db_->LastError();
}

TEST(Prefectures, NamesMapToAreaIds) {
  EXPECT_EQ(PrefectureIdOf("北海道"), 1);
  EXPECT_EQ(PrefectureIdOf("東京都"), 13);
  EXPECT_EQ(PrefectureIdOf("沖縄県"), 47);
  // Only the full name with its suffix matches; 東京 without 都 gives 0.
  EXPECT_EQ(PrefectureIdOf("東京"), 0);
}

}  // namespace
}  // namespace stf
