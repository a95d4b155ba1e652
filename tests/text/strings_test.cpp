/*
 * Tests the string helpers at their edges: byte-based positions, forgiving ranges, non-cascading
 * replacement and strict integer parsing.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

namespace stf {
namespace {

TEST(Trim, RemovesCodesUpTo32ButKeepsIdeographicSpace) {
  // Every byte up to 32 is trimmed, including controls such as 0x01 and 0x1f.
  EXPECT_EQ(Trim(" \t\r\n abc \x01\x1f "), "abc");
  // U+3000 is three bytes above 32, so it stays.
  EXPECT_EQ(Trim("　北海道　"), "　北海道　");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(Pos, FindsLeftmostOneBased) {
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  // Positions count bytes: "1,234" is five bytes, so 件 starts at 6.
  EXPECT_EQ(Pos("件", "1,234件"), 6u);
}

TEST(Copy, IsForgivingAtBothEnds) {
  struct Case { long long start, count; const char* expected; };
  for (const Case& c : {Case{1, 3, "abc"}, Case{0, 2, "ab"}, Case{-5, 2, "ab"}, Case{4, 100, "def"},
                        Case{7, 1, ""}, Case{100, 1, ""}, Case{2, 0, ""}, Case{2, -1, ""}}) {
    // Start is one-based; a start of 0 or below reads from 1, a start past the end or a count of 0
    // or less gives "".
    EXPECT_EQ(Copy("abcdef", c.start, c.count), c.expected) << c.start << "," << c.count;
  }
}

TEST(StringReplace, ReplacesAllIgnoringLatinCaseWithoutCascading) {
  EXPECT_EQ(StringReplace("a&NBSP;b&nbsp;c", "&nbsp;", " "), "a b c");
  // Inserted text is not searched again, so each of the three "a" becomes "aa".
  EXPECT_EQ(StringReplace("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(StringReplace("　　　　", "　　", " "), "  ");
  EXPECT_EQ(StringReplace("abc", "", "x"), "abc");
  // Only ASCII letters match regardless of case.
  EXPECT_EQ(StringReplace("ａｂＡＢ", "ａ", "x"), "xｂＡＢ");  // full-width letters keep their case
}

TEST(StrToIntDef, ReadsDecimalOrFallsBack) {
  EXPECT_EQ(StrToIntDef("42", -1), 42);
  EXPECT_EQ(StrToIntDef("-7", 0), -7);
  EXPECT_EQ(StrToIntDef("+7", 0), 7);
  // Signs alone, spaces, full-width digits and values too large all fall back.
  for (const char* bad : {"", "1a", " 1", "１", "99999999999", "+", "+-1"}) {
    EXPECT_EQ(StrToIntDef(bad, -1), -1) << bad;
  }
}

}  // namespace
}  // namespace stf
