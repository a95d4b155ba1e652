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
      {u"[^a]+|[^ぁ-ん]", u"aAbBあｱ", "i"},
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

// Faults of PCRE2 10.42 where Oniguruma gives this engine's answer: the
// differential test counts them apart and does not fail on them.
TEST(OnigurumaAgreement, KnownPcre2FaultsComeOutAsPcre2Alone) {
  const TPeerCase cases[] = {
      {u"あ?([ァ-ヶ]|([ｦ-ﾟ]*+a)?+\\A)", u"あ😀ab1aー ", "ims"},
      {u"x?(?:a)?+\\A", u"xa", ""},
      {u"(?=a)\\S*a", u"cab", ""},
      {u"[ｦ-ﾟ]{1,3}(?:円a)?+ｱ", u"xｶｱy", ""},
  };
  for (const TPeerCase& c : cases) {
    const TVerdict verdict = JudgeCase(c);
    EXPECT_EQ(verdict.Kind, TVerdictKind::Pcre2Alone) << Describe(c);
    EXPECT_NE(verdict.Engine, verdict.Pcre2) << Describe(c);
  }
}

// Where Oniguruma agrees with PCRE2, or cannot be asked, a difference of
// this engine's from PCRE2 stays a disagreement. Two that the random cases
// leave out: '.' over a surrogate pair (this engine takes one unit of it)
// and \Z before two trailing line breaks (this engine stands before the
// whole run of them); the last pattern holds a POSIX class, which the
// rewrite leaves out.
TEST(OnigurumaAgreement, OtherDifferencesStayDisagreements) {
  const struct {
    TPeerCase Case;
    bool OnigurumaAsked;
  } cases[] = {
      {{u"a.", u"a😀", ""}, true},
      {{u"a\\Z", u"a\n\n", ""}, true},
      {{u"a\\Z|[[:digit:]]", u"a\n\n", ""}, false},
  };
  for (const auto& [c, asked] : cases) {
    const TVerdict verdict = JudgeCase(c);
    EXPECT_EQ(verdict.Kind, TVerdictKind::Disagree) << Describe(c);
    EXPECT_EQ(verdict.Mode, opNone) << Describe(c);
    EXPECT_EQ(verdict.OnigurumaAsked, asked) << Describe(c);
    if (asked) {
      EXPECT_EQ(verdict.Oniguruma, verdict.Pcre2) << Describe(c);
    }
  }
}

// The rewrite keeps what Oniguruma's Perl syntax reads alike, spells out
// \h, and leaves out (null) what it would read otherwise.
TEST(OnigurumaAgreement, PatternRewrite) {
  const std::u16string spaces = u"\\t\\x{20}\\x{a0}\\x{1680}\\x{180e}\\x{2000}-\\x{200a}\\x{202f}\\x{205f}\\x{3000}";
  const struct {
    std::u16string Pattern;
    std::optional<std::u16string> Rewritten;
  } cases[] = {
      {u"(?<g1>a|)\\k<g1>*+\\1{0,2}?(?>b)(?<=c)(?<!d)(?=e)(?!f)", u"(?<g1>a|)\\k<g1>*+\\1{0,2}?(?>b)(?<=c)(?<!d)(?=e)(?!f)"},
      {u"(?s)(?i)a(?:(?m)b|c)(?<=a)|d", u"(?s)(?i)a(?:(?m)b|c)(?<=a)|d"},
      {u"(?i)(?m-s:^\\x{3042}[\\d,ｦ-ﾟ\\]]$)\\/\\G\\z", u"(?i)(?m-s:^\\x{3042}[\\d,ｦ-ﾟ\\]]$)\\/\\G\\z"},
      {u"\\h\\H[a\\h]", u"[" + spaces + u"][^" + spaces + u"][a" + spaces + u"]"},
      {u"[^\\H]", std::nullopt},   // no member list for \H
      {u"(a)\\12", std::nullopt},  // reference or octal code, by PCRE2's rule
      {u"a{,2}", std::nullopt},      // a literal in PCRE2, a repeat in Oniguruma
      {u"[[:alpha:]]", std::nullopt},
      {u"[a&&b]", std::nullopt},
      {u"[]a]", std::nullopt},
      {u"(?x)a b", std::nullopt},
      {u"(?-i)a", std::nullopt},  // a relative group call in Oniguruma's Perl syntax
      {u"(*FAIL)|\\Ka|\\g1|\\p{L}|(?(1)a)|(?1)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnigurumaPattern(c.Pattern), c.Rewritten) << WideToUtf8(c.Pattern);
  }
}

}  // namespace
}  // namespace mxre
