// The differential test's third peer: Oniguruma must read the patterns the
// way PCRE2 and this engine do (OnigurumaPattern and its options), so that
// its answer can tell a fault of PCRE2's from one of this engine's.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "regex/wide_text.h"
#include "tools/regex_differential/case_verdict.h"
#include "tools/regex_differential/oniguruma_pattern.h"
#include "tools/regex_differential/peer_outcomes.h"

namespace mxre {
namespace {

std::string Describe(const TPeerCase& c) {
  return WideToUtf8(c.Pattern) + " flags=" + c.Flags + " over \"" + WideToUtf8(c.Subject) + "\"";
}

// Every construct the random cases are made of, where the three peers give
// the same matches and groups.
TEST(OnigurumaAgreement, AllThreePeersReadTheConstructsAlike) {
  const TPeerCase cases[] = {
      // Named and numbered groups side by side, references by name and number.
      {u"(a)(?<n>b)\\k<n>\\1", u"xabbab", ""},
      {u"(?<n>[ab])(c)?\\k<n>+", u"aabbbcb", ""},
      {u"(a|)*b\\1", u"aab", ""},
      {u"\\x{3042}+\\x{1F600}", u"ああ😀", ""},
      // \h is horizontal space, not a hex digit.
      {u"\\h+", u"a \t　b\n f", ""},
      {u"\\H+", u"a \t　b\n f", ""},
      {u"[\\h,]+", u"1, 2", ""},
      // ^ and $ without m are whole-subject anchors ($ also before a last
      // line break); with m, line anchors; s lets . take a line break.
      {u"^\\w|\\w$", u"ab\ncd\n", ""},
      {u"^\\w|\\w$", u"ab\ncd\n", "m"},
      {u"^", u"a\nb\n", "m"},
      {u"$", u"a\nb\n", ""},
      {u"$", u"a\nb\n", "m"},
      {u"(?m)^b", u"a\nb", ""},
      {u"a.b", u"a\nb", "s"},
      {u"a.b", u"a\nb", ""},
      {u"(?s)a.b", u"a\nb", ""},
      {u"(?s-m:.)$", u"a\n", "m"},
      {u"\\Aa|a\\z|a\\Z", u"aba\n", ""},
      {u"\\Ga", u"aab", ""},
      {u"\\b\\w+\\B.", u"東京 ab1", ""},
      // Case-blind full-width letters.
      {u"ａB", u"Ａb", "i"},
      {u"(?i)[a-c]+", u"xAbC", ""},
      // Possessive, atomic, lazy and counted repeats, look-around.
      {u"a*+a|b++", u"aab", ""},
      {u"(?>a+)b|a{2,}?", u"aaaa", ""},
      {u"[ｦ-ﾟ]{1,3}?ﾞ|\\d{2}", u"ｶﾞｶﾞ12", ""},
      {u"(?<=東)京|(?<!a)b", u"東京ab b", ""},
      {u"a(?=b)|c(?!d)", u"abcdce", ""},
      {u"[^ぁ-ん]\\S*?ー", u"あアー か", ""},
  };
  for (const TPeerCase& c : cases) {
    const std::optional<std::string> pcre2 = Pcre2FindAll(c);
    ASSERT_TRUE(pcre2.has_value()) << Describe(c);
    EXPECT_EQ(OnigurumaFindAll(c), pcre2) << Describe(c) << " engine " << EngineFindAll(c, opNone).Matches;
    EXPECT_EQ(JudgeCase(c).Kind, TVerdictKind::Agree) << Describe(c);
  }
}

}  // namespace
}  // namespace mxre
