#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

// Small limits keep every case short also under the sanitizers; the
// defaults are far higher.
constexpr uint64_t SmallMatchLimit = 100'000;
constexpr size_t SmallMemoryLimit = size_t{1} << 20;

enum class TOutcome { NoMatch, Match, Limit };

struct TLimitCase {
  std::u16string Pattern;
  std::u16string Subject;
  TOutcome Outcome;
  TREOptions Options = {};
};

// Runs Exec with small limits; a limit must surface as EMxRegExpRuntime
// that names it.
TOutcome RunWithSmallLimits(const TLimitCase& c) {
  TMxRegExp regExp;
  regExp.SetOptionSet(c.Options);
  regExp.SetExpression(c.Pattern);
  regExp.SetMatchLimit(SmallMatchLimit);
  regExp.SetMemoryLimit(SmallMemoryLimit);
  try {
    return regExp.Exec(c.Subject) ? TOutcome::Match : TOutcome::NoMatch;
  } catch (const EMxRegExpRuntime& error) {
    const std::string text = error.what();
    EXPECT_TRUE(text.find("MatchLimit") != std::string::npos || text.find("MemoryLimit") != std::string::npos)
        << text;
    return TOutcome::Limit;
  }
}

TEST(MatchLimits, DefaultsAndProperties) {
  TMxRegExp regExp;
  EXPECT_EQ(regExp.GetMatchLimit(), 5'000'000u);
  EXPECT_EQ(regExp.GetMemoryLimit(), size_t{256} << 20);
  regExp.SetMatchLimit(5);
  regExp.SetMemoryLimit(4096);
  EXPECT_EQ(regExp.GetMatchLimit(), 5u);
  EXPECT_EQ(regExp.GetMemoryLimit(), 4096u);
}

// Patterns that switch the memo off, or whose loop counters are too wide to
// key, with nested quantifiers: each ends with its answer or the limit.
TEST(MatchLimits, RunawaySearchesEnd) {
  const std::u16string as(30, u'a');
  const TLimitCase cases[] = {
      {u"(a+)+b\\1", as + u"cb", TOutcome::Limit},
      {u"(?:a|a){1,3000}[bc]", std::u16string(3000, u'a') + u"d", TOutcome::Limit},
      {u"(?:a|a){1,3000}b", std::u16string(300, u'a') + u"b", TOutcome::Match},
      {u"(a+)+\\Gc", as + u"b", TOutcome::NoMatch},
      {u"(a+)+(?1)[cd]", as + u"b", TOutcome::Limit},
      {u"(a+)+(*MARK:m)[cd]", as + u"b", TOutcome::Limit},
      {u"(a+)+(?C1)[cd]", as + u"b", TOutcome::Limit},
      {u"(a+)+[cd]", as + u"b", TOutcome::Limit, {roAutoCallout}},
      {u"(a+)+b\\1", as + u"baaa", TOutcome::Match},
  };
  for (const TLimitCase& c : cases) {
    EXPECT_EQ(RunWithSmallLimits(c), c.Outcome) << WideToUtf8(c.Pattern);
  }
}

TEST(MatchLimits, MemoryLimitStopsADeepRecursion) {
  const TLimitCase deep{u"(a(?1)?b)", std::u16string(100'000, u'a') + std::u16string(100'000, u'b'),
                        TOutcome::Limit};
  EXPECT_EQ(RunWithSmallLimits(deep), TOutcome::Limit);
}

// Repeats over a long subject keep no back-track entry per character: a
// subject of 200,000 characters (8 MB of entries at one each) matches
// within a 1 MB limit.
TEST(MatchLimits, LongRepeatsNeedLittleMemory) {
  constexpr size_t Units = 200'000;
  std::u16string ab(Units, u'a');
  std::u16string digits(Units, u'0');
  for (size_t i = 0; i < Units; ++i) {
    if (i % 3 == 0) ab[i] = u'b';
    digits[i] = static_cast<char16_t>(u'0' + i % 10);
  }
  std::u16string anyThenX(Units, u'y');
  anyThenX.back() = u'x';
  const TLimitCase cases[] = {
      {u"(?:a|b)*", ab, TOutcome::Match},      {u"((?:a|b))*", ab, TOutcome::Match},
      {u"(?:a|b)*+", ab, TOutcome::Match},     {u"\\d+$", digits, TOutcome::Match},
      {u"\\d+5", digits, TOutcome::Match},    {u".*x", anyThenX, TOutcome::Match},
      {u"(?:\\w)*+$", digits, TOutcome::Match},
  };
  for (const TLimitCase& c : cases) {
    EXPECT_EQ(RunWithSmallLimits(c), c.Outcome) << WideToUtf8(c.Pattern);
  }
}

// A look-behind holding back references looks back no farther than its
// other items plus the captures those references compare with, not to the
// window start at every position (which made a long search quadratic).
TEST(MatchLimits, LookBehindWithReferencesReachesBackBoundedly) {
  std::u16string pairs;
  std::u16string triples;
  for (int i = 0; i < 100'000; ++i) pairs += u"ab";
  for (int i = 0; i < 60'000; ++i) triples += u"abx";
  const TLimitCase cases[] = {
      {u"(.)(?<=\\1\\1)", pairs + u"cc", TOutcome::Match},
      {u"x(?<=(\\w)\\1x)", triples + u"aax", TOutcome::Match},
      {u"(?<n>.)(?<=\\k<n>\\k<n>)", pairs + u"cc", TOutcome::Match},
      {u"(?i)(.)(?<=\\1\\1)", pairs + u"cC", TOutcome::Match},
  };
  for (const TLimitCase& c : cases) {
    EXPECT_EQ(RunWithSmallLimits(c), c.Outcome) << WideToUtf8(c.Pattern);
  }
}

// The limit ends the search; the object stays usable.
TEST(MatchLimits, ObjectWorksAfterALimit) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(a+)+b\\1");
  regExp.SetMatchLimit(SmallMatchLimit);
  EXPECT_THROW(regExp.Exec(std::u16string(30, u'a') + u"cb"), EMxRegExpRuntime);
  EXPECT_FALSE(regExp.ExecNext());
  ASSERT_TRUE(regExp.Exec(u"aabaa"));
  EXPECT_EQ(regExp.Groups()[0].GetLength(), 5);
}

TEST(MatchContract, StandardFailuresLeaveAsEngineErrors) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a(?C1)");
  regExp.OnCallout = [](TMxRegExp&, PCalloutData, bool&, int&) { throw std::bad_alloc(); };
  EXPECT_THROW(regExp.Exec(u"a"), EMxRegExpRuntime);
  regExp.OnCallout = [](TMxRegExp&, PCalloutData, bool&, int&) { throw std::length_error("x"); };
  EXPECT_THROW(regExp.Exec(u"a"), EMxRegExpRuntime);
}

// \K inside look-around moves the start; a match still never ends before
// it starts, and ExecNext, Replace and Split still move on.
// \K written inside a look-around is refused when the pattern compiles; a
// group called from inside one can still carry it there at match time.
TEST(MatchContract, KeepInsideLookAroundNeverReversesTheMatch) {
  struct TKeepCase {
    const char16_t* Pattern;
    const char16_t* Subject;
    std::vector<std::pair<int, int>> Matches;  // index, length
    const char16_t* Replaced;                 // Replace with "<$&>"
    std::vector<std::u16string> Pieces;       // Split
  };
  const TKeepCase cases[] = {
      {u"(?=ab(?1))(?(DEFINE)(\\K))", u"ab", {{1, 0}}, u"ab", {u"ab"}},
      {u"(?<=(?1)b)(?(DEFINE)(\\Ka))", u"ab", {{3, 0}}, u"ab", {u"ab"}},
      {u"(?<=(?1))(?(DEFINE)(\\K.))", u"xy", {{2, 0}, {3, 0}}, u"xy", {u"xy"}},
  };
  for (const TKeepCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetExpression(c.Pattern);
    std::vector<std::pair<int, int>> found;
    for (bool ok = regExp.Exec(c.Subject); ok && found.size() < 10; ok = regExp.ExecNext()) {
      ASSERT_GE(regExp.Groups()[0].GetLength(), 0) << WideToUtf8(c.Pattern);
      found.emplace_back(regExp.Groups()[0].GetIndex(), regExp.Groups()[0].GetLength());
      regExp.Groups()[0].GetStrings();
    }
    EXPECT_EQ(found, c.Matches) << WideToUtf8(c.Pattern);
    EXPECT_EQ(WideToUtf8(regExp.Replace(c.Subject, u"<$&>")), WideToUtf8(c.Replaced)) << WideToUtf8(c.Pattern);
    std::vector<WideString> pieces;
    regExp.Split(c.Subject, pieces);
    EXPECT_EQ(pieces, c.Pieces) << WideToUtf8(c.Pattern);
  }
}

}  // namespace
}  // namespace mxre
