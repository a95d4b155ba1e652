// Random patterns from the syntax both engines share (literals, classes,
// \w \d \b ^ $, groups, alternation, greedy, lazy and possessive repeats,
// atomic groups, look-ahead and look-behind) over random short subjects:
// this engine must find the same leftmost match as PCRE2. Captures are not
// compared: the two disagree on what an empty loop iteration leaves behind.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <gtest/gtest.h>
#include <pcre2.h>

#include <random>
#include <string>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/wide_text.h"
#include "tools/regex_differential/peer_outcomes.h"

namespace mxre {
namespace {

class TPatternMaker {
 public:
  explicit TPatternMaker(unsigned seed) : random_(seed) {}

  std::u16string Sequence(int depth) {
    std::u16string sequence = Item(depth);
    for (int i = Pick(3); i > 0; --i) sequence += Item(depth);
    return sequence;
  }

  std::u16string Subject() {
    std::u16string subject;
    for (int i = Pick(12); i > 0; --i) subject += u"aabbc1 "[Pick(7)];
    return subject;
  }

 private:
  int Pick(int count) { return static_cast<int>(random_() % count); }

  std::u16string Item(int depth) {
    static const char16_t* const leaves[] = {u"a",     u"b",      u"ab", u"[ab]", u"[^a]",      u"\\w", u"\\d",
                                             u"c",     u"(?<=a)", u"(?<!b)", u"(?<=ab|c)", u"^",   u"$",   u"\\b"};
    static const char16_t* const quantifiers[] = {u"*",  u"+",   u"?",   u"*?",    u"+?", u"??",
                                                  u"{2}", u"{1,3}", u"{0,2}?", u"*+", u"++"};
    const int kind = depth > 3 ? Pick(11) : Pick(17);
    std::u16string item;
    if (kind < 8) {
      item = leaves[kind];
    } else if (kind < 11) {
      return leaves[kind + 3 * Pick(2)];  // assertions take no quantifier
    } else if (kind < 13) {
      item = u"(" + Sequence(depth + 1) + u"|" + Sequence(depth + 1) + u")";
    } else if (kind < 15) {
      item = u"(?:" + Sequence(depth + 1) + u")";
    } else if (kind < 16) {
      return u"(?=" + Sequence(depth + 1) + u")";
    } else {
      item = u"(?>" + Sequence(depth + 1) + u")";
    }
    const int quantifier = Pick(14);
    if (quantifier < 11) item += quantifiers[quantifier];
    return item;
  }

  std::mt19937 random_;
};

TEST(Pcre2Agreement, SameLeftmostMatch) {
  TPatternMaker maker(2026);
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string pattern = maker.Sequence(0);
    const std::u16string subject = maker.Subject();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset,
                                     nullptr);
    if (code == nullptr) continue;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const int result =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    const int expectedIndex = result > 0 ? static_cast<int>(vector[0]) + 1 : 0;
    const int expectedLength = result > 0 ? static_cast<int>(vector[1] - vector[0]) : 0;
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    // PCRE2 gives up on some patterns (match limit); there is nothing to compare.
    if (result < 0 && result != PCRE2_ERROR_NOMATCH) continue;
    TMxRegExp regExp;
    regExp.SetExpression(pattern);
    bool matched = false;
    try {
      matched = regExp.Exec(subject);
    } catch (const EMxRegExpCompile&) {
      continue;  // this dialect refuses quantified assertions
    }
    ++compared;
    const std::string where = WideToUtf8(pattern) + " over \"" + WideToUtf8(subject) + "\"";
    ASSERT_EQ(matched, result > 0) << where;
    ASSERT_EQ(regExp.Groups()[0].GetIndex(), expectedIndex) << where;
    ASSERT_EQ(regExp.Groups()[0].GetLength(), expectedLength) << where;
  }
  EXPECT_GT(compared, 1500);
}

// Repeats of a back reference to a group that may have matched empty: a
// run of the repeat depends on the group's text, so no memo of an earlier
// run at the same position may stand for it. Every match with its groups,
// in every Optimize mode (found by the differential test of tools/).
TEST(Pcre2Agreement, RepeatedReferencesToGroupsThatMayBeEmpty) {
  const std::u16string longSubject = [] {
    std::u16string subject;
    for (int i = 0; i < 40; ++i) subject += u"/アアアアア円本京/ン京";
    return subject;
  }();
  const TPeerCase cases[] = {
      {u"(.*)\\1+x", u"abcdefgx", ""},
      {u"(.*)\\1+x", u"bcdefgx", ""},
      {u"(.*)\\1{2}x", u"abcdefgx", ""},
      {u"(.*)\\1{1,3}x", u"abcdefgx", ""},
      {u"(.*)\\1++x", u"abcdefgx", ""},
      {u"(.*)(?:\\1)+x", u"abcdefgx", ""},
      {u"(?<n>.*)\\k<n>+x", u"abcdefgx", ""},
      {u"(\\w*)\\1+x", u"abcdefgx", ""},
      {u"(.*?)\\1+x", u"abcdefgx", ""},
      {u"(.*)\\1+\\z", u"abcdefgh", ""},
      {u"(.*|)*x\\1*y", u"axay", ""},
      {u"(.*|)+x\\1*y", u"axay", ""},
      {u"(.*|){0,3}x\\1*y", u"axay", ""},
      {u"(.*|)*x\\1{0,2}y", u"axay", ""},
      {u"(.*|)*x(?:\\1)*y", u"axay", ""},
      {u"(?<n1>.*|)*東\\1*〒", u"　東　〒", ""},
      {u"(?<n1>||円)\\k<n1>+(?:|.{2}|)/ン", u"/アアアアア円本京/ン", ""},
      {u"(?<n1>||円)\\k<n1>+(?:|.{2}|)/ン", longSubject, ""},
      {u"((?<n2>).{0,1})\\1+.京[^ャ]/", longSubject, "is"},
  };
  for (const TPeerCase& c : cases) {
    const std::optional<std::string> expected = Pcre2FindAll(c);
    ASSERT_TRUE(expected.has_value()) << WideToUtf8(c.Pattern);
    for (TOptimizeKind optimize : {opNone, opCompileOnly, opRuntimeOnly, opBoth}) {
      EXPECT_EQ(EngineFindAll(c, optimize).Matches, *expected)
          << WideToUtf8(c.Pattern) << " over \"" << WideToUtf8(c.Subject) << "\" optimize " << optimize;
    }
  }
}

// Cases PCRE2 answers at once that once ran into MatchLimit: a subject
// without the literal every match ends with, and \G inside a repeat after a
// long run (quadratic while \G kept the memo off).
TEST(Pcre2Agreement, AnsweredWithoutReachingTheLimit) {
  const std::u16string run(3200, u'a');
  const TPeerCase cases[] = {
      {u"(?:(2{1,2}+|)\\H\\1?)*\\n", u"10101112202かかか90010", ""},
      {u"a*(?:\\G\\Z)*b", run, ""},
      {u"a*(?:\\G\\Z)*b", run + u"cb", ""},
      {u"\\Ga*(?:\\G\\Z)*b", run + u"cb", ""},
  };
  for (const TPeerCase& c : cases) {
    const std::optional<std::string> expected = Pcre2FindAll(c);
    ASSERT_TRUE(expected.has_value()) << WideToUtf8(c.Pattern);
    for (TOptimizeKind optimize : {opRuntimeOnly, opBoth}) {
      const TEngineOutcome outcome = EngineFindAll(c, optimize);
      EXPECT_FALSE(outcome.LimitReached) << WideToUtf8(c.Pattern) << " optimize " << optimize;
      EXPECT_EQ(outcome.Matches, *expected) << WideToUtf8(c.Pattern) << " optimize " << optimize;
    }
  }
}

}  // namespace
}  // namespace mxre
