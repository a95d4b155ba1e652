// The search-result page rules and the page-file line split.
#include <gtest/gtest.h>

#include "crawl/page_lines.h"
#include "crawl/search_page.h"

namespace stf {
namespace {

// Each of CR LF, lone LF and lone CR ends one line. A line end at the very end adds no empty line,
// but two ends in a row do: "a\n\n" gives "a" and "". A NUL byte inside a line is kept, because
// the case strings are built with explicit lengths.
TEST(SplitPageLines, SplitsAtEveryLineEndAndKeepsTheLastUnendedLine) {
  const std::vector<std::pair<std::string, TPageLines>> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n\r\nx", {"", "", "x"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& [bytes, lines] : cases) EXPECT_EQ(SplitPageLines(bytes), lines) << bytes;
}

// With true the name is used as a prefecture path plus "/p<n>". With false a trailing ".html" is
// dropped whatever its case ("A.HTML" gives "A") and "-p<n>" is appended. The host keeps any port.
TEST(SearchAddress, PrefectureAndDetailAreaPaths) {
  EXPECT_EQ(SearchAddress("s.example:8443", "hokkaido", true, 1), "https://s.example:8443/ds/yado/hokkaido/p1");
  EXPECT_EQ(SearchAddress("s", "hokkaido/sapporo.html", false, 1), "https://s/ds/yado/hokkaido/sapporo-p1");
  EXPECT_EQ(SearchAddress("s", "k/A.HTML", false, 12), "https://s/ds/yado/k/A-p12");
}

// Only a span with that class counts, and the digits must come right before "件中". Commas are
// dropped, so "1,234" gives 1234. No digits before the marker, a div with the class, or no such
// line at all each give 0.
TEST(ReadTargetTotal, ReadsTheNumberBeforeTheMarker) {
  const TStopSignal stop;
  const std::vector<std::pair<std::string, int>> cases = {
      {"  <span class=\"pagination__info-text--total\"><b>1,234</b>件中 1～30件表示</span>", 1234},
      {"<span class=\"pagination__info-text--total\">全 12 件</span>", 0},
      {"<span class=\"pagination__info-text--total\">多数件中</span>", 0},
      {"<div class=\"pagination__info-text--total\">12件中</div>", 0},
  };
  for (const auto& [line, total] : cases) EXPECT_EQ(ReadTargetTotal({"<html>", line, "</html>"}, stop, TLineCharacters::Cp932), total) << line;
  EXPECT_EQ(ReadTargetTotal({"<html>"}, stop, TLineCharacters::Cp932), 0);
}

TEST(ReadFacilityEntry, TakesTheLinkAndTheFirstPriceWithYen) {
  const TStopSignal stop;
  const TPageLines lines = {
      "<h2 class=\"name\">",
      "  <a href=\"https://host/x/123/123.html?q=1\" class=\"l\">名前</a>",
      "</h2>",
      "<span class=\"htlLowprice\">お問い合わせ</span>",
      "<span class=\"htlLowprice\"><label>1名</label>12,000円〜</span>",
      "<span class=\"htlLowprice\">9,000円</span>",
      "</li>",
  };
  // The query is cut off and ".html" becomes "_std.html". The "お問い合わせ" price line has no 円 and is
  // passed over. The label text is prefixed with a space and "〜" turns into "～". The later 9,000円
  // line is ignored.
  const TFacilityEntry entry = ReadFacilityEntry(lines, 0, stop, TLineCharacters::Cp932);
  EXPECT_EQ(entry.detailAddress, "https://host/x/123/123_std.html");
  EXPECT_EQ(entry.price, "1名 12,000円～");
}

TEST(ReadFacilityEntry, LinksWithoutAClosingQuoteAndPricesOutOfReachAreEmpty) {
  const TStopSignal stop;
  std::string filler;
  for (int line = 0; line < 37; ++line) filler += "<p>\n";
  const std::string head = "<h2>\n<a href=https://host/1/1.html>x</a>\n</h2>\n";
  const std::string tail = "<span class=\"htlLowprice\">1,000円</span>\n</html>\n";
  const TFacilityEntry entry = ReadFacilityEntry(SplitPageLines(head + filler + tail), 0, stop, TLineCharacters::Cp932);  // price on line 40: out of reach
  EXPECT_EQ(entry.detailAddress, "");
  EXPECT_EQ(entry.price, "");

  filler.erase(0, 4);  // now line 39: the last one looked at
  EXPECT_EQ(ReadFacilityEntry(SplitPageLines(head + filler + tail), 0, stop, TLineCharacters::Cp932).price, "1,000円");
}

TEST(ReadFacilityEntry, NeverLooksAtThePagesLastLine) {
  const TStopSignal stop;
  // The price sits on index 3, the last line, so it is not read. The single-line page below yields
  // no address.
  const TPageLines lines = {"<h2>", "<a href=\"https://h/1/1.html\">", "</h2>", "<span class=\"htlLowprice\">1,000円</span>"};
  EXPECT_EQ(ReadFacilityEntry(lines, 0, stop, TLineCharacters::Cp932).price, "");
  EXPECT_EQ(ReadFacilityEntry({"<h2>"}, 0, stop, TLineCharacters::Cp932).detailAddress, "");
}

}  // namespace
}  // namespace stf
