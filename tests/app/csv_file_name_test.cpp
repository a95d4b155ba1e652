/*
 * Checks the two CSV file-name helpers: WithCsvExtension appends ".csv" unless the chosen path
 * already ends in it in any letter case, even when the path has other dots, and ProposedFileName
 * adds the prefecture only in detail mode.
 */
#include <gtest/gtest.h>

#include "app/csv_file_name.h"

namespace stf {
namespace {

TEST(CsvFileName, ChosenNameEndsInCsv) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/list", "/home/u/list.csv"},
      {"/home/u/list.txt", "/home/u/list.txt.csv"},
      {"/home/u/LIST.CSV", "/home/u/LIST.CSV"},
      {"/home/u/list.Csv", "/home/u/list.Csv"},
      {"/home/u.old/list", "/home/u.old/list.csv"},
      {"/home/u/list.", "/home/u/list..csv"},
  };
  for (const auto& [chosen, expected] : cases) {
    EXPECT_EQ(WithCsvExtension(QString::fromUtf8(chosen)), QString::fromUtf8(expected)) << chosen;
  }
}

TEST(CsvFileName, ProposalNamesThePrefectureOnlyInDetailMode) {
  EXPECT_EQ(ProposedFileName(false, 13, QStringLiteral("東京都")), QStringLiteral("宿泊施設一覧.csv"));
  EXPECT_EQ(ProposedFileName(true, 13, QStringLiteral("東京都")), QStringLiteral("宿泊施設一覧_東京都.csv"));
  // Detail mode with prefecture 0 still proposes the plain name, so the prefecture text given is
  // not used there.
  EXPECT_EQ(ProposedFileName(true, 0, QStringLiteral("（指定なし）")), QStringLiteral("宿泊施設一覧.csv"));
}

}  // namespace
}  // namespace stf
