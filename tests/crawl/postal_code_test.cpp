#include <gtest/gtest.h>

#include "crawl/facility_page.h"
#include "crawl/postal_code.h"
#include "crawl/stop_signal.h"

namespace stf {
namespace {

struct TPostalCase {
  const char* Address;
  const char* Code;
};

TEST(PostalCode, StrictestPatternFirst) {
  const TPostalCase cases[] = {
      {"〒100-0001 東京都千代田区1-1", "〒100-0001"},
      {"〒1000001 東京都", "〒1000001"},
      {"〒100 東京都", "〒100"},
      // Digits after a full code stay in the address.
      {"〒100-00012", "〒100-0001"},
      // Seven digits without a hyphen beat the shorter form.
      {"〒12345678", "〒1234567"},
      // Up to six digits, as many as there are.
      {"〒12-345", "〒12"},
      {"住所 〒060-0001 札幌市", "〒060-0001"},
  };
  for (const TPostalCase& c : cases) EXPECT_EQ(ExtractPostalCode(c.Address), c.Code) << c.Address;
}

TEST(PostalCode, NothingMatches) {
  EXPECT_EQ(ExtractPostalCode("〒 100-0001"), "");
  EXPECT_EQ(ExtractPostalCode("〒1"), "");
  EXPECT_EQ(ExtractPostalCode("東京都千代田区"), "");
  EXPECT_EQ(ExtractPostalCode(""), "");
}

// The facility page puts the code in its own column and removes it from the
// address; without a full code the address keeps the mark.
TEST(PostalCode, FacilityAddressColumns) {
  struct TAddressCase {
    const char* Value;
    const char* Code;
    const char* Address;
  };
  const TAddressCase cases[] = {
      {"〒100-0001 東京都千代田区1-1", "〒100-0001", "東京都千代田区1-1"},
      {"〒1000001 東京都", "〒1000001", "東京都"},
      {"〒100 東京都", "〒100", "東京都"},
      {"〒100-00012", "〒100-0001", "2"},
      {"〒 100-0001", "", "〒 100-0001"},
      {"東京都千代田区", "", "東京都千代田区"},
  };
  for (const TAddressCase& c : cases) {
    TStopSignal stop;
    const std::string value = std::string("<dd>") + c.Value + "</dd>";
    const FacilityRecord record =
        ReadFacilityPage({"<dt>住所</dt>", value, "</html>"}, "https://h/y/123/123_std.html", "1,000円", "example.jp", stop, TLineCharacters::Cp932);
    EXPECT_EQ(record[FacilityField::PostalCode], c.Code) << c.Value;
    EXPECT_EQ(record[FacilityField::Address], c.Address) << c.Value;
  }
}

}  // namespace
}  // namespace stf
