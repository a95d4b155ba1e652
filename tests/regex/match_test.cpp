#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/wide_text.h"
#include "tests/support/stack_thread.h"

namespace mxre {
namespace {

struct TMatchCase {
  const char16_t* Pattern;
  const char16_t* Subject;
  bool Matches;
  int Index;   // 1-based start of group 0
  int Length;  // units of group 0
  std::vector<std::u16string> Groups = {};  // texts of groups 1..n when given
};

std::string Describe(const TMatchCase& c) {
  return WideToUtf8(c.Pattern) + " over \"" + WideToUtf8(c.Subject) + "\"";
}

void ExpectCase(const TMatchCase& c, TREOptions options = {}) {
  TMxRegExp regExp;
  regExp.SetOptionSet(options);
  regExp.SetExpression(c.Pattern);
  const bool matched = regExp.Exec(c.Subject);
  ASSERT_EQ(matched, c.Matches) << Describe(c);
  if (!matched) {
    EXPECT_EQ(regExp.Groups()[0].GetIndex(), 0) << Describe(c);
    return;
  }
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), c.Index) << Describe(c);
  EXPECT_EQ(regExp.Groups()[0].GetLength(), c.Length) << Describe(c);
  for (size_t i = 0; i < c.Groups.size(); ++i) {
    EXPECT_EQ(WideToUtf8(regExp.Groups()[static_cast<int>(i) + 1].GetStrings()), WideToUtf8(c.Groups[i]))
        << Describe(c) << " group " << i + 1;
  }
}

TEST(MatchEngine, RepeatsAlternationsAndCaptures) {
  const TMatchCase cases[] = {
      {u"a*b", u"aaac", false, 0, 0},
      {u"a*b", u"aaab", true, 1, 4},
      {u"(a|ab)(c|bcd)(d*)", u"abcd", true, 1, 4, {u"a", u"bcd", u""}},
      {u"a|b|c", u"xxc", true, 3, 1},
      {u"(?:a|ab)c", u"abc", true, 1, 3},
      {u"a+?", u"aaa", true, 1, 1},
      {u"a{2,3}", u"aaaa", true, 1, 3},
      {u"a{2,3}?", u"aaaa", true, 1, 2},
      {u"(?:ab){2,3}", u"abababab", true, 1, 6},
      {u"(?:ab){2,3}?", u"abababab", true, 1, 4},
      {u"(ab)*c", u"ababc", true, 1, 5, {u"ab"}},
      {u"(a|b)*?c", u"abc", true, 1, 3, {u"b"}},
      {u"(a?)*", u"", true, 1, 0},
      {u"(a*)+b", u"aab", true, 1, 3},
      {u"x(?:a|)*y", u"xaay", true, 1, 4},
      // Zero-width repeats fill their mandatory count; mandatory iterations
      // of a loop run even after an empty one.
      {u"(?:$){2}\\w?", u"ab", true, 3, 0},
      {u"(?:b|\\b){2}", u"b", true, 1, 1},
      {u"(a)|b", u"b", true, 1, 1, {u""}},
      {u"", u"", true, 1, 0},
      {u"^foo", u"xfoo", false, 0, 0},
      {u"foo$", u"a foo", true, 3, 3},
      {u"[a-c]+", u"xxbcay", true, 3, 3},
      {u"\\d+円", u"価格1500円です", true, 3, 5},
      {u"\\d+円", u"価格1500ドル", false, 0, 0},
      {u"(\\w+)\\s(\\w+)", u"hello world", true, 1, 11, {u"hello", u"world"}},
      {u"(a+)\\1", u"aaaa", true, 1, 4, {u"aa"}},
      {u"(?<n>x)\\k<n>", u"axxb", true, 2, 2},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

TEST(MatchEngine, AtomicAndPossessiveForms) {
  const TMatchCase cases[] = {
      {u"(?>a+)b", u"aaab", true, 1, 4},
      {u"(?>a+)ab", u"aaab", false, 0, 0},
      {u"a++b", u"aaab", true, 1, 4},
      {u"a++a", u"aaaa", false, 0, 0},
      {u"(?:ab)++ab", u"ababab", false, 0, 0},
      // The alternatives of a possessive repeat's own transition survive.
      {u"(?:a*x|b)", u"b", true, 1, 1},
      {u"(?:a*+x|b)", u"b", true, 1, 1},
      {u"(?:a*b|a*c)", u"aac", true, 1, 3},
      // A possessive loop gives nothing back, also when a later start
      // reaches states an earlier start already tried.
      {u"\\w*+a{1,3}", u"1a1", false, 0, 0},
      {u"\\d+\\w*+\\w", u"babc11", false, 0, 0},
      {u"b*+[^a]", u"bbabb", false, 0, 0},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

TEST(MatchEngine, LookAroundAndKeep) {
  const TMatchCase cases[] = {
      {u"(?<=ab)c", u"abc", true, 3, 1},
      {u"(?<!ab)c", u"abc", false, 0, 0},
      {u"(?<!ab)c", u"xbc", true, 3, 1},
      {u"(?<=ab|xyz)c", u"xyzc", true, 4, 1},
      {u"(?<=^)a", u"a", true, 1, 1},
      {u"a(?=b)", u"acab", true, 3, 1},
      {u"a(?!b)", u"abac", true, 3, 1},
      {u"(?=(a+))a*b\\1", u"baaabac", true, 4, 3, {u"a"}},
      // Bodies that begin with one test are decided there when it fails.
      {u"\\w+(?=円)", u"ab 1500円", true, 4, 4},
      {u"\\d+(?!\\d|円)", u"12円 34", true, 5, 2},
      {u"\\d(?!\\d)", u"123", true, 3, 1},
      {u"\\w+(?=\\s+St)", u"a b  St", true, 3, 1},
      {u"a(?=b{2,})", u"ab abb", true, 4, 1},
      {u"a(?=.)", u"a", false, 0, 0},
      {u"a(?!.)", u"ab a", true, 4, 1},
      {u"x(?=\U00020BB7)", u"x\U00020BB7", true, 1, 1},
      {u"x(?=[^a])", u"xa x\U00020BB7", true, 4, 1},
      {u"ab\\Kc", u"abc", true, 3, 1},
      {u"(?:a\\Kx|ay)", u"ay", true, 1, 2},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

// A run of a class that excludes one unit, such as [^>], ends at that
// unit's first occurrence or at the window end; a pair of surrogates inside
// it is one character.
TEST(MatchEngine, RunOfAClassExcludingOneUnit) {
  const TMatchCase cases[] = {
      {u"a[^>]*>", u"xa\U0001F600b>c", true, 2, 5},
      {u"a[^>]+>", u"a>", false, 0, 0},
      {u"a[^>]*", u"abc", true, 1, 3},
      {u"[^\u3042]*\u3042", u"xy\u3042", true, 1, 3},
      {u"([^>]*)b>", u"aab>", true, 1, 4, {u"aa"}},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

// A look-behind holding back references starts exactly as far back as its
// items and the captures compared with allow, and no nearer.
TEST(MatchEngine, LookBehindWithReferencesReachesFarEnough) {
  const TMatchCase cases[] = {
      {u"(ab|b)c(?<=\\1c)", u"xabc", true, 2, 3, {u"ab"}},
      {u"c(?<=(a|bb)\\1c)", u"bbbbc", true, 5, 1, {u"bb"}},
      {u"c(?<=(a|bb)\\1c)", u"abbc", false, 0, 0},
      {u"(\\w)(?<=\\1\\1)", u"x\U00020BB7\U00020BB7", true, 4, 2, {u"\U00020BB7"}},
      {u"(?<!\\1\\1)(\\w)", u"aab", true, 1, 1, {u"a"}},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

TEST(MatchEngine, ConditionsAndCalls) {
  const TMatchCase cases[] = {
      {u"(a)?(?(1)b|c)", u"ab", true, 1, 2},
      {u"(a)?(?(1)b|c)", u"c", true, 1, 1},
      {u"(?(?=\\d)\\d+|[a-z]+)", u"abc", true, 1, 3},
      {u"(?(?=\\d)\\d+|[a-z]+)", u"42x", true, 1, 2},
      {u"(\\((?:[^()]|(?1))*\\))", u"x(a(b)c)y", true, 2, 7},
      {u"(?<d>\\d)-(?&d)", u"1-2", true, 1, 3},
      {u"(?(DEFINE)(?<byte>\\d{1,3}))(?&byte)\\.(?&byte)", u"10.200", true, 1, 6},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

// After a call returns, the groups show what they held before the call.
TEST(MatchEngine, CallRestoresCaptures) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(a|b)(?1)");
  ASSERT_TRUE(regExp.Exec(u"ab"));
  EXPECT_EQ(regExp.Groups()[1].GetStrings(), u"a");
  EXPECT_EQ(regExp.Groups()[0].GetStrings(), u"ab");
}

TEST(MatchEngine, Verbs) {
  const TMatchCase cases[] = {
      {u"a(*COMMIT)b", u"acab", false, 0, 0},
      {u"a(*COMMIT)b", u"xab", true, 2, 2},
      {u"a+(*PRUNE)b|ac", u"aac", false, 0, 0},
      {u"(*FAIL)|x", u"x", true, 1, 1},
      {u"a(*ACCEPT)bc", u"ax", true, 1, 1},
      {u"(a(*ACCEPT)b)c", u"ax", true, 1, 1, {u"a"}},
      {u"a(*THEN)x|ab", u"ab", true, 1, 2},
      // A (*THEN) that opens an alternative still lets the later ones run.
      {u"(*THEN)a|b", u"b", true, 1, 1},
      {u"(?:(*THEN)a|b)c", u"bc", true, 1, 2},
      // A skip position at the attempt start moves the search on by one.
      {u"(*SKIP)a|b", u"b", false, 0, 0},
      {u"(*SKIP)a", u"xa", true, 2, 1},
      {u"a+(*SKIP)b", u"aaac ab", true, 6, 2},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

// One expression recompiled between searches of the same text: the
// captures are those of the new groups (as many as before), and the skip
// position the last attempt of a (*SKIP) search left behind does not move
// the next program's search past a match.
TEST(MatchEngine, RecompiledExpressionSearchesAfresh) {
  const std::u16string subject = u"aaaa";
  TMxRegExp regExp;
  regExp.SetExpression(u"(a)(a)");
  ASSERT_TRUE(regExp.ExecView(subject));
  regExp.SetExpression(u"(a)(a$)");
  ASSERT_TRUE(regExp.ExecView(subject));
  EXPECT_EQ(regExp.Groups()[2].GetIndex(), 4);

  regExp.SetExpression(u"a+(*SKIP)x");
  EXPECT_FALSE(regExp.ExecView(subject));
  regExp.SetExpression(u"a\\b");
  ASSERT_TRUE(regExp.ExecView(subject));
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 4);
}

// Expected values agree with PCRE2 on the same patterns and subjects.
TEST(MatchEngine, RecursiveGroupsWithBackReferences) {
  const TMatchCase cases[] = {
      {u"^((.)(?1)\\2|.)$", u"xabax", true, 1, 5, {u"xabax", u"x"}},
      {u"^((.)(?1)\\2|.)$", u"abcd", false, 0, 0},
      // The alternatives around a called group are not the call's own.
      {u"^(?:((.)(?1)\\2|)|b)$", u"ab", false, 0, 0},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"abcd", false, 0, 0},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"abab", false, 0, 0},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"abccba", true, 1, 6, {u"abccba", u"a", u"", u""}},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"racecar", true, 1, 7, {u"", u"", u"racecar", u"r"}},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
  const TMatchCase ignoringCase[] = {
      {u"^((.)(?1)\\2|.)$", u"RaceCar", true, 1, 7, {u"RaceCar", u"R"}},
      {u"^((.)(?1)\\2|.)$", u"Abba", false, 0, 0},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"Abba", true, 1, 4, {u"Abba", u"A", u"", u""}},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"abA", true, 1, 3, {u"", u"", u"abA", u"a"}},
      {u"^(?:((.)(?1)\\2|)|((.)(?3)\\4|.))$", u"abcd", false, 0, 0},
  };
  for (const TMatchCase& c : ignoringCase) ExpectCase(c, {roIgnoreCase});
}

// What a look-around or condition captured while failing is not kept.
TEST(MatchEngine, FailedLookAroundLeavesNoCaptures) {
  const TMatchCase cases[] = {
      {u"(?!(a)b)a(?(1)x|y)", u"ay", true, 1, 2, {u""}},
      {u"(?(?=(a)b)ab|a)(?(1)X|c)", u"ac", true, 1, 2, {u""}},
      {u"(?:(?=(a)b)|a)(?(1)X|c)", u"ac", true, 1, 2, {u""}},
      {u"(?<!(a)b)c\\1?", u"xbc", true, 3, 1, {u""}},
  };
  for (const TMatchCase& c : cases) ExpectCase(c);
}

TEST(MatchEngine, MarkNameIsReported) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(*MARK:one)x|(*MARK:two)y");
  ASSERT_TRUE(regExp.Exec(u"y"));
  EXPECT_EQ(regExp.GetRegMark(), u"two");
}

TEST(MatchEngine, OptionsReachTheLeaves) {
  ExpectCase({u"abc", u"xABC", true, 2, 3}, {roIgnoreCase});
  ExpectCase({u"^b", u"a\nb", true, 3, 1}, {roMultiLine});
  ExpectCase({u"a.b", u"a\nb", true, 1, 3}, {roSingleLine});
  ExpectCase({u"a.b", u"a\nb", false, 0, 0});
  ExpectCase({u"カナ", u"xかな", true, 2, 2}, {roIgnoreKana});
  ExpectCase({u"ABC", u"xＡＢＣ", true, 2, 3}, {roIgnoreWidth});
  ExpectCase({u"ガ", u"xｶﾞ", true, 2, 2}, {roIgnoreWidth});
}

TEST(MatchEngine, SurrogatePairsAreOneCharacter) {
  ExpectCase({u"(?<=\U00020BB7)x", u"\U00020BB7x", true, 3, 1});
  ExpectCase({u"\U00020BB7+y", u"a\U00020BB7\U00020BB7y", true, 2, 5});
  ExpectCase({u"[\U00020BB7]{2}", u"\U00020BB7\U00020BB7", true, 1, 4});
}

TEST(MatchEngine, NestedQuantifiersFinish) {
  const std::u16string as(1000, u'a');
  ExpectCase({u"(a*)*b", as.c_str(), false, 0, 0});
  ExpectCase({u"(a|aa)+$", (as + u"b").c_str(), false, 0, 0});
  ExpectCase({u"(\\w+\\s?)+$", (as + u"!").c_str(), false, 0, 0});
  ExpectCase({u"(a|aa)+$", as.c_str(), true, 1, 1000});
}

TEST(MatchEngine, NeverEndingRecursionIsAnError) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(?(?=x)x|(?R))");
  EXPECT_THROW(regExp.Exec(u"y"), EMxRegExpRuntime);
}

// Calls are bounded by the memory limit only, not by the machine stack or
// a depth: deep recursion that consumes characters still matches.
TEST(MatchEngine, DeepRecursionThatConsumesMatches) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(a(?1)?)b");
  const std::u16string subject = std::u16string(250000, u'a') + u"b";
  ASSERT_TRUE(regExp.Exec(subject));
  EXPECT_EQ(regExp.Groups()[0].GetLength(), 250001);
}

// Runs work on a thread with a 256 KB stack, the size an embedding
// application may give its worker threads.
void RunOnSmallStack(const std::function<void()>& work) { stf::test::RunOnStack(256 * 1024, work); }

// Atomic groups, look-around and conditions nest on the heap: a recursion
// through them as deep as the subject is long still matches.
TEST(MatchEngine, DeepNestedRunsMatchOnASmallStack) {
  RunOnSmallStack([] {
    const std::u16string as(3000, u'a');
    const std::u16string bs(3000, u'b');
    ExpectCase({u"(a(?>(?1))?)", as.c_str(), true, 1, 3000});
    ExpectCase({u"^(a(?=a|b)(?1)?b)$", (as + bs).c_str(), true, 1, 6000});
    ExpectCase({u"^(a(?(?=a)(?1))b)$", (as + bs).c_str(), true, 1, 6000});
    ExpectCase({u"^(a(?<=a)(?1)?b)$", (as + bs).c_str(), true, 1, 6000});
    ExpectCase({u"^(?:(?!x)(?>a))*$", as.c_str(), true, 1, 3000});
  });
}

TEST(MatchEngine, ExecNextAdvancesOverEmptyMatches) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a*");
  std::vector<std::pair<int, int>> found;
  for (bool ok = regExp.Exec(u"baac"); ok; ok = regExp.ExecNext()) {
    found.emplace_back(regExp.Groups()[0].GetIndex(), regExp.Groups()[0].GetLength());
  }
  const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 2}, {4, 0}, {5, 0}};
  EXPECT_EQ(found, expected);
}

TEST(MatchEngine, ExecNextFindsEveryOccurrenceMidLine) {
  TMxRegExp regExp;
  regExp.SetExpression(u".*");
  std::vector<std::pair<int, int>> found;
  for (bool ok = regExp.Exec(u"ab\ncd"); ok; ok = regExp.ExecNext()) {
    found.emplace_back(regExp.Groups()[0].GetIndex(), regExp.Groups()[0].GetLength());
  }
  const std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 0}, {4, 2}, {6, 0}};
  EXPECT_EQ(found, expected);
}

TEST(MatchEngine, AutoCalloutWithoutHandlerStillMatches) {
  ExpectCase({u"ab+c", u"xabbc", true, 2, 4}, {roAutoCallout});
}

TEST(MatchEngine, CalloutHandlerDecides) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a(?C7)b");
  std::vector<int> numbers;
  regExp.OnCallout = [&](TMxRegExp&, PCalloutData data, bool& isMatch, int& matchLength) {
    numbers.push_back(data->CalloutNumber);
    isMatch = data->StartMatch == 3;
    matchLength = 0;
  };
  ASSERT_TRUE(regExp.Exec(u"abab"));
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 3);
  EXPECT_EQ(numbers, (std::vector<int>{7, 7}));
}

}  // namespace
}  // namespace mxre
