// The facility page rules: labels and joins, value ends, the free text of
// the cancellation fields, the marked lines, the id and the script address.
#include <gtest/gtest.h>

#include "crawl/facility_page.h"

namespace stf {
namespace {

// Reads with a fixed lowest price and domain, a stop signal that is never requested and code page
// 932 line mode; the default address gives the id 123.
FacilityRecord Read(const TPageLines& lines, const std::string& address = "https://h/y/123/123_std.html") {
  const TStopSignal stop;
  return ReadFacilityPage(lines, address, "1,000円", "example.jp", stop, TLineCharacters::Cp932);
}

// Matching is exact: case, a trailing space or an empty label gives -1. The column indices are the
// CSV columns, for example 住所 → 5.
TEST(FindLabelColumn, MapsTheNineteenLabelsExactly) {
  EXPECT_EQ(FindLabelColumn("住所"), 5);
  EXPECT_EQ(FindLabelColumn("交通アクセス"), 8);
  EXPECT_EQ(FindLabelColumn("キャンセルポリシー"), 20);
  EXPECT_EQ(FindLabelColumn("その他"), 23);
  EXPECT_EQ(FindLabelColumn("tel"), -1);
  EXPECT_EQ(FindLabelColumn("住所 "), -1);
  EXPECT_EQ(FindLabelColumn(""), -1);
}

TEST(ReadFacilityPage, JoinsValueLinesByTheLabelsJoinText) {
  const FacilityRecord r = Read({
      "<dl>",
      "<dt>交通アクセス</dt>", "<dd>駅から徒歩5分</dd>", "<dd>バス停すぐ</dd>", "</dl>",
      "<dt>館内設備</dt>", "<dd>", "<ul>", "<li>売店</li>", "<li>大浴場</li>", "</ul>",
      "<dt>駐車場</dt>", "<dd>有り　　あり</dd>", "</li>", "<dd>読まれない</dd>",
      "<dt>未知の項目</dt>", "<dd>無視</dd>",
      "<dt>TEL</dt>", "<dd>03&nbsp;1234</dd>", "<dd>ＦＡＸ兼用</dd>",
      "</html>",
  });
  // Successive dd lines of 交通アクセス are joined with a space.
  EXPECT_EQ(r[8], "駅から徒歩5分 バス停すぐ");
  // List items of 館内設備 are joined with "、".
  EXPECT_EQ(r[13], "売店、大浴場");
  // Two full-width spaces become one ASCII space, and nothing after the </li> line reaches the
  // parking column.
  EXPECT_EQ(r[9], "有り あり");
  // &nbsp; becomes a space, while the full-width text stays as it is; the unknown label's value
  // goes nowhere.
  EXPECT_EQ(r[6], "03 1234 ＦＡＸ兼用");
}

TEST(ReadFacilityPage, CancellationFieldsCollectFreeTextUpToThePlanSpan) {
  const FacilityRecord r = Read({
      "<dt>キャンセルポリシー</dt>", "<dd>当日100%</dd>", "前日50%", "<div>", "<span class=\"note\">注</span>",
      "<p>3日前まで無料</p>", "<span class=\"hotel-plan\">x</span>", "<dd>読まれない</dd>",
      "<dt>風呂</dt>", "<dd>温泉</dd>", "自由な行", "</dl>",
      "</html>",
  });
  // The plain line and the paragraph text join the dd value; the div and the note span add
  // nothing, and the hotel-plan span ends the collection.
  EXPECT_EQ(r[20], "当日100% 前日50% 3日前まで無料");
  EXPECT_EQ(r[17], "温泉") << "only the cancellation fields take free text";
}

// The breadcrumb-detail link wins over the earlier one. The first h2 with a link gives the name
// with its entity left as it is. The span after the rating strong gives the rating, and the review
// link gains https:. The scan ends after the その他 value, so the later rating and h2 are never read.
TEST(ReadFacilityPage, MarkedLinesLastOneWinsAndOtherEndsTheScan) {
  const FacilityRecord r = Read({
      "<a href=\"/\" class=\"breadcrumb-small\">東京都</a>",
      "<a href=\"/x\" class=\"breadcrumb-detail\">丸の内</a>",
      "<h2>おすすめ</h2>",
      "<h2><a href=\"https://www.example.jp/h/\">宿&quot;A&quot;</a></h2>",
      "<p class=\"hotel-description\">静かな宿</p>",
      "<strong class=\"rating\">評価</strong>",
      "<span>4.50</span>",
      "<a href=\"//www.example.jp/review/123/\" class=\"reviewCount\">(<b>12</b>件)</a>",
      "<dt>その他</dt>", "<dd>最後</dd>", "</dl>",
      "<strong class=\"rating\">関連</strong>", "<span>1.00</span>",
      "<h2><a href=\"https://www.example.jp/other/\">別の宿</a></h2>",
      "</html>",
  });
  EXPECT_EQ(r[FacilityField::Area], "丸の内");
  EXPECT_EQ(r[FacilityField::Name], "宿&quot;A&quot;");
  EXPECT_EQ(r[FacilityField::Description], "静かな宿");
  EXPECT_EQ(r[FacilityField::Rating], "4.50");
  EXPECT_EQ(r[FacilityField::ReviewUrl], "https://www.example.jp/review/123/");
  EXPECT_EQ(r[FacilityField::ReviewCount], "12件");
  EXPECT_EQ(r[FacilityField::Other], "最後");
  EXPECT_EQ(r[FacilityField::Id], "123");
  EXPECT_EQ(r[FacilityField::LowestPrice], "1,000円");
  EXPECT_EQ(r[FacilityField::DetailUrl], "https://h/y/123/123_std.html");
}

TEST(ReadFacilityPage, AddressIsNormalisedAndKeepsAMarkWithoutCode) {
  const FacilityRecord r = Read({"<dt>住所</dt>", "<dd>〒 １００－０００１</dd>", "<dd>東京都千代田区（丸の内）１‐１</dd>", "</html>"});
  // Full-width digits, the dash forms and parentheses become ASCII. The 〒 followed by a space is
  // not taken as a postal code, so the mark stays in the address and PostalCode is empty.
  EXPECT_EQ(r[FacilityField::Address], "〒 100-0001 東京都千代田区(丸の内)1-1");
  EXPECT_EQ(r[FacilityField::PostalCode], "");
}

TEST(ReadFacilityPage, TheReviewLinkSkipsOneWholeCharacterAfterTheEqualsSign) {
  const struct {
    const char* line;
    const char* link;
  } cases[] = {
      {"<a href=\"//www.example.jp/review/1/\" class=\"reviewCount\">(3件)</a>", "https://www.example.jp/review/1/"},
      {"<a href=＂//www.example.jp/review/1/\" class=\"reviewCount\">(3件)</a>", "https://www.example.jp/review/1/"},
      {"<a href=「https://www.example.jp/review/1/\" class=\"reviewCount\">(3件)</a>", "https://www.example.jp/review/1/"},
      {"<a reviewCount=", ""},
  };
  // The character after href= is skipped whole, whether it is one byte or a multi-byte quote such
  // as ＂ or 「, and the link ends at the next ASCII quote. A protocol-relative link gains https:,
  // and a line with no link gives an empty field.
  for (const auto& c : cases) EXPECT_EQ(Read({c.line, "</html>"})[FacilityField::ReviewUrl], c.link) << c.line;
}

TEST(ReadFacilityPage, UnclosedValuesRunToThePageEndAndARepeatedLabelTakesItsLastValue) {
  const FacilityRecord r = Read({
      "<dt>TEL</dt>", "<dd>1</dd>",
      "<dt>FAX</dt>", "<dd>2</dd>",
      "<dt>TEL</dt>", "<dd>3</dd>",
      "<dt>住所</dt>", "<dd>〒100-0001 東京都</dd>", "</dl>",
      "<dt>住所</dt>", "<dd>大阪府</dd>", "</dl>",
      "</html>",
  });
  // A value with no </dl> keeps taking later value lines up to one. The second TEL replaces "1"
  // and then takes the address line.
  EXPECT_EQ(r[6], "3 〒100-0001 東京都");
  // FAX is not ended by the next label, so it collects 2, 3 and the first address line.
  EXPECT_EQ(r[7], "2 3 〒100-0001 東京都");
  EXPECT_EQ(r[FacilityField::Address], "大阪府");
  // The second 住所 replaces the address, and the postal code read with the first one is dropped
  // with it.
  EXPECT_EQ(r[FacilityField::PostalCode], "") << "the postal code belongs to the address it is read with";
}

TEST(ReadFacilityPage, AStopRequestEndsTheScanButKeepsWhatWasRead) {
  TStopSignal stop;
  stop.Request();
  const FacilityRecord r =
      ReadFacilityPage({"<p class=\"hotel-description\">a</p>", "<p class=\"hotel-description\">b</p>", "x"},
                       "https://h/1/1_std.html", "", "example.jp", stop, TLineCharacters::Cp932);
  // With the stop already requested, the first line's description is kept and the second line does
  // not replace it.
  EXPECT_EQ(r[FacilityField::Description], "a");
}

TEST(FacilityIdOf, TakesTheLastSegmentUpToTheUnderscore) {
  // The id is the last path segment up to its underscore; without an underscore, or with no slash
  // before the segment, the result is empty.
  EXPECT_EQ(FacilityIdOf("https://h/y/123/123_std.html"), "123");
  EXPECT_EQ(FacilityIdOf("https://h/y/123/123.html"), "");
  EXPECT_EQ(FacilityIdOf("123_std.html"), "");
  EXPECT_EQ(FacilityIdOf(""), "");
}

TEST(InfectionMeasuresAddress, FolderFollowsTheIdsLeadingDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"10000", "2"}, {"19999", "2"}, {"123456", "13"}, {"1234", "1"}, {"1234567", "1"}, {"05000", "1"},
  };
  for (const auto& [id, folder] : cases) {
    // The cases fit this rule: a five-digit id gives its first digit plus one (10000 → 2, 05000 →
    // 1), a six-digit id gives its first two digits plus one (123456 → 13), and any other length
    // gives 1.
    EXPECT_EQ(InfectionMeasuresAddress("s:1", id), "https://s:1/share/actionvirus/" + folder + "/" + id + ".js");
  }
  EXPECT_EQ(InfectionMeasuresAddress("s", "a2345"), "");
  // An id that is not all digits gives no address.
  EXPECT_EQ(InfectionMeasuresAddress("s", "1x3456"), "");
}

TEST(ListsInfectionMeasures, LooksAtTheFirstLineOnly) {
  // Only the first line is checked, and leading spaces are allowed there; an empty list gives
  // false.
  EXPECT_TRUE(ListsInfectionMeasures({"  var antiCovid = 1;"}));
  EXPECT_FALSE(ListsInfectionMeasures({"var x;", "antiCovid"}));
  EXPECT_FALSE(ListsInfectionMeasures({}));
}

}  // namespace
}  // namespace stf
