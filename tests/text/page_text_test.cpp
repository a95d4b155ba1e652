/*
 * Tests the shared page-text helpers through their edge cases: unpaired angle brackets, empty
 * parts, full-width digits and characters code page 932 lacks.
 */
#include "text/page_text.h"
#include "text/cp932.h"

#include <gtest/gtest.h>

namespace stf {
namespace {

TEST(StripTags, RemovesEveryTagLeftToRight) {
  EXPECT_EQ(StripTags("<b>1,234</b>件"), "1,234件");
  // The first "<" pairs with the ">" of "<c>", so "< b <c>" goes and both surrounding spaces stay.
  EXPECT_EQ(StripTags("a < b <c> d"), "a  d");
  EXPECT_EQ(StripTags("a > b"), "a > b");
  // The final "<" has no ">" after it, so it and the rest are kept.
  EXPECT_EQ(StripTags("x <b>y</b> < z"), "x y < z");
  // Entities are left as they are; only tags go.
  EXPECT_EQ(StripTags("&nbsp;<br>"), "&nbsp;");
  EXPECT_EQ(StripTags(""), "");
}

TEST(SplitText, AppendsOnlyNonEmptyParts) {
  std::vector<std::string> parts{"kept"};
  // parts is appended to, so "kept" stays first.
  SplitText("北海道,abc", ",", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"kept", "北海道", "abc"}));

  parts.clear();
  // The "//" gives an empty part, which is skipped.
  SplitText("scheme://host/a/b_std.html", "/", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"scheme:", "host", "a", "b_std.html"}));

  parts.clear();
  SplitText(",a,,b,", ",", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b"}));

  parts.clear();
  // Back-to-back two-byte delimiters also yield no empty part.
  SplitText("a<>b<><>c", "<>", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "c"}));

  parts.clear();
  SplitText("", ",", parts);
  EXPECT_TRUE(parts.empty());
}

TEST(NormalizeWidth, MakesAddressCharactersAscii) {
  // Characters outside the replacement table, such as 〒 and 札幌市, pass through unchanged.
  EXPECT_EQ(NormalizeWidth("〒０６０－０００１　札幌市（中央区）"), "〒060-0001 札幌市(中央区)");
  EXPECT_EQ(NormalizeWidth("１２３４５６７８９０‐"), "1234567890-");
  // A "?" stands for a dash code page 932 could not hold.
  EXPECT_EQ(NormalizeWidth("1?2?3"), "1-2-3");
}

TEST(LineText, TrimsConvertsStripsAndTrimsAgain) {
  const TLineCharacters cp932 = TLineCharacters::Cp932;
  EXPECT_EQ(LineText("  <dd> 札幌市<br> </dd>\r", cp932), "札幌市");
  // 𠮷 lies outside the BMP, so code page 932 lacks it.
  EXPECT_EQ(LineText("<p>吉野家 𠮷</p>", cp932), "吉野家 ?");
  // Invalid UTF-8 empties the whole line.
  EXPECT_EQ(LineText("<p>\xff</p>", cp932), "");
}

// Under TLineCharacters::All the characters code page 932 lacks stay, and
// every other one takes the form it takes under code page 932.
TEST(LineText, KeepsWhatCodePage932LacksWhenAskedForAll) {
  const TLineCharacters all = TLineCharacters::All;
  // 〜 takes its code page 932 form ～, while –, 𠮷 and 🌌 stay.
  EXPECT_EQ(LineText("<p>吉野家 𠮷 – 🌌 3,000円〜</p>", all), "吉野家 𠮷 – 🌌 3,000円～");
  // A "?" already in the page stays; − and － narrow to the same form.
  EXPECT_EQ(LineText("<p>1−5 ?</p>", all), LineText("<p>1－5 ?</p>", all)) << "the same folding as code page 932";
  EXPECT_EQ(LineText("<p>\xff</p>", all), "");
  EXPECT_EQ(LineText("<p>𠮷 – 🌌</p>", TLineCharacters::Cp932), "? ? ?");
}

}  // namespace
}  // namespace stf
