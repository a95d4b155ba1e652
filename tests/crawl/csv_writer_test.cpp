// The CSV file: code page 932 bytes, CR LF, thirty quoted columns, doubled
// quotes, and every row on disk as soon as it is written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "crawl/csv_writer.h"
#include "tests/crawl/crawl_test_support.h"
#include "text/cp932.h"

namespace stf {
namespace {

// An empty record becomes thirty empty quoted fields. A quote inside a field is doubled, while
// commas and percent signs stay inside the quotes, so a field of one quote becomes four quote
// characters.
TEST(FormatCsvRow, QuotesEveryFieldAndDoublesInnerQuotes) {
  FacilityRecord record;
  EXPECT_EQ(FormatCsvRow(record), [] {
    std::string line = "\"\"";
    // Adds 29 fields after the first one.
    for (int k = 1; k < 30; ++k) line += ",\"\"";
    return line;
  }());
  record[0] = "1";
  record[1] = "宿 \"月見\", 100%";
  record[29] = "\"";
  const std::string line = FormatCsvRow(record);
  EXPECT_TRUE(line.starts_with("\"1\",\"宿 \"\"月見\"\", 100%\",\"\""));
  EXPECT_TRUE(line.ends_with(",\"\"\"\""));
}

TEST(CsvHeaderLine, IsTheThirtyFixedNames) {
  const std::string header = CsvHeaderLine();
  EXPECT_TRUE(header.starts_with("\"施設ID\",\"施設名\",\"紹介文\",\"分類エリア\",\"郵便番号\",\"住所\",\"TEL\""));
  EXPECT_TRUE(header.ends_with("\"お客様の声件数\",\"お客様の声ページURL\",\"詳細ページURL\""));
  // 29 commas means thirty columns, since no header name contains a comma.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 29);
}

// Open writes the header in code page 932 with CR LF, and each row reaches the file before Close.
TEST(TCsvWriter, WritesCp932RowsThroughToTheFile) {
  test::TTempDir dir;
  const std::string file = dir.File("out.csv");
  TCsvWriter writer;
  ASSERT_TRUE(writer.Open(file));
  EXPECT_EQ(test::ReadFileBytes(file), Utf8ToCp932(CsvHeaderLine()) + "\r\n");
  FacilityRecord record;
  record[1] = "髙島屋～";
  writer.WriteCsvRow(record);
  // Still open: the row is on disk already.
  std::string expectedRow = "\"\",\"" + Utf8ToCp932("髙島屋～") + "\"";
  for (int k = 2; k < 30; ++k) expectedRow += ",\"\"";
  // Checked while the writer is still open, so the row cannot be waiting in a buffer until Close.
  EXPECT_TRUE(test::ReadFileBytes(file).ends_with("\r\n" + expectedRow + "\r\n"));
  writer.Close();
  bool wellFormed = false;
  const auto records = test::ReadCsvFile(file, wellFormed);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][1], "髙島屋～");
}

// The broken bytes cost only one ? at the start of their field; the Id and DetailUrl fields around
// it come out unchanged.
TEST(TCsvWriter, BrokenUtf8CostsOneCharacterOfItsFieldOnly) {
  test::TTempDir dir;
  const std::string file = dir.File("out.csv");
  TCsvWriter writer;
  ASSERT_TRUE(writer.Open(file));
  FacilityRecord record;
  record[FacilityField::Id] = "123";
  record[FacilityField::ReviewUrl] = "\x82\xbchttps://h/review/123/";  // the tail of a character cut in two
  record[FacilityField::DetailUrl] = "https://h/123_std.html";
  EXPECT_TRUE(writer.WriteCsvRow(record));
  EXPECT_TRUE(writer.Close());
  bool wellFormed = false;
  const auto records = test::ReadCsvFile(file, wellFormed);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][FacilityField::Id], "123");
  EXPECT_EQ(records[1][FacilityField::ReviewUrl], "?https://h/review/123/");
  EXPECT_EQ(records[1][FacilityField::DetailUrl], "https://h/123_std.html");
}

// UTF-8 output starts with the byte-order mark and keeps characters that code page 932 lacks, but
// a broken sequence still becomes one ?.
TEST(TCsvWriter, Utf8OutputKeepsEveryCharacterBehindAByteOrderMark) {
  test::TTempDir dir;
  const std::string file = dir.File("out.csv");
  TCsvWriter writer;
  ASSERT_TRUE(writer.Open(file, TOutputEncoding::Utf8Bom));
  FacilityRecord record;
  record[FacilityField::Name] = "𠮷田屋 – 🌌 髙島屋～";
  record[FacilityField::ReviewUrl] = "\x82\xbchttps://h/review/123/";  // a broken sequence, as in code page 932 output
  EXPECT_TRUE(writer.WriteCsvRow(record));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(test::ReadFileBytes(file).substr(0, 3), "\xEF\xBB\xBF");
  bool wellFormed = false;
  const auto records = test::ReadUtf8BomCsvFile(file, wellFormed);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][0], "施設ID");
  EXPECT_EQ(records[1][FacilityField::Name], "𠮷田屋 – 🌌 髙島屋～");
  EXPECT_EQ(records[1][FacilityField::ReviewUrl], "?https://h/review/123/");
}

TEST(OutputEncoding, NamesReadBackAndOthersAreRefused) {
  for (const TOutputEncoding encoding : {TOutputEncoding::Cp932, TOutputEncoding::Utf8Bom}) {
    // Every name round-trips to its encoding.
    EXPECT_EQ(ParseOutputEncoding(OutputEncodingName(encoding)), encoding);
  }
  EXPECT_EQ(ParseOutputEncoding("UTF8-BOM"), TOutputEncoding::Utf8Bom);
  // Only the exact names are accepted; lower-case variants and a trailing space are refused.
  for (const char* other : {"", "utf8", "utf-8", "sjis", "cp932 "}) EXPECT_FALSE(ParseOutputEncoding(other)) << other;
}

TEST(TCsvWriter, AFullDiskIsReportedAndRefusesLaterRows) {
  // /dev/full accepts the open, but every write fails with ENOSPC, so the header write at Open
  // already records the error.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TCsvWriter writer;
  ASSERT_TRUE(writer.Open("/dev/full"));
  EXPECT_EQ(writer.WriteError(), ENOSPC);
  // Once a write has failed, later rows are refused and Close reports failure too.
  EXPECT_FALSE(writer.WriteCsvRow(FacilityRecord{}));
  EXPECT_FALSE(writer.Close());
}

TEST(TCsvWriter, OpenFailsForAMissingFolder) {
  test::TTempDir dir;
  TCsvWriter writer;
  // Open does not create a missing folder.
  EXPECT_FALSE(writer.Open(dir.File("missing/out.csv")));
}

}  // namespace
}  // namespace stf
