#include <gtest/gtest.h>

#include "crawl/postal_code.h"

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

}  // namespace
}  // namespace stf
