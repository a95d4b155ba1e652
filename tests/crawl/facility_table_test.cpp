// Reading a facility CSV file back: the form this program writes, and the
// same table saved again by a spreadsheet (bare values, LF line ends, a
// line break inside a quoted value); rows that cannot be ours are refused
// with their line.
#include <gtest/gtest.h>

#include <fstream>

#include "crawl/csv_writer.h"
#include "crawl/facility_table.h"
#include "tests/crawl/crawl_test_support.h"

namespace stf::test {
namespace {

std::string BareHeader() {
  std::string line;
  for (const std::string_view name : FacilityHeaderNames) (line += line.empty() ? "" : ",") += name;
  return line;
}

// A row of thirty values: `first`, then 28 empty ones, then `last`.
std::string Row(const std::string& first, const std::string& last) { return first + std::string(28, ',') + "," + last; }

class FacilityTableTest : public ::testing::Test {
 protected:
  TTableReadError Read(const std::string& utf8Text, std::string& errorText) {
    std::ofstream(dir_.File("t.csv"), std::ios::binary) << "\xEF\xBB\xBF" << utf8Text;
    return ReadFacilityTable(dir_.File("t.csv"), std::nullopt, table_, errorText);
  }

  TTempDir dir_;
  TFacilityTable table_;
};

TEST_F(FacilityTableTest, ReadsWhatASpreadsheetSavesAgain) {
  std::string errorText;
  ASSERT_EQ(Read(BareHeader() + "\n" + Row("1001", "\"a \"\"b\"\", c\r\nd\"") + "\n" + Row("", "x") + "\n\n",
                 errorText),
            TTableReadError::None)
      << errorText;
  ASSERT_EQ(table_.RowCount(), 2u);
  EXPECT_EQ(table_.Row(0)[FacilityField::Id], "1001");
  EXPECT_EQ(table_.Row(0)[FacilityField::DetailUrl], "a \"b\", c\r\nd");
  EXPECT_EQ(table_.Row(1)[FacilityField::Id], "");
  EXPECT_EQ(table_.Row(1)[FacilityField::DetailUrl], "x");
}

TEST_F(FacilityTableTest, RefusesRowsThatCannotBeOursWithTheirLine) {
  struct Case {
    std::string rows, problem;
  };
  for (const Case& c : {Case{Row("1", "x") + "\r\n" + Row("2", "\"x") + "\r\n", "3 行目"},
                        Case{Row("1", "x") + "\r\n" + Row("2", "\"x\"y") + "\r\n", "3 行目"},
                        Case{Row("1", "x") + "\r\n\r\n" + Row("2", "x,y") + "\r\n", "4 行目"}}) {
    std::string errorText;
    EXPECT_EQ(Read(CsvHeaderLine() + "\r\n" + c.rows, errorText), TTableReadError::Malformed) << c.rows;
    EXPECT_NE(errorText.find(c.problem), std::string::npos) << errorText;
  }
}

}  // namespace
}  // namespace stf::test
