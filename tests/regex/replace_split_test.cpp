/*
 * Tests of TMxRegExp's replacement, splitting, one-shot helpers and the Exec family. ReplaceAll
 * compiles a fresh expression for each call, so no case sees state left by another. Exec, ExecNext
 * and ExecPos share one current subject, and the groups reflect whichever call ran last. ExecView
 * searches the caller's string in place until a call that takes its own subject switches back to a
 * copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"

namespace mxre {
namespace {

using Strings = std::vector<std::u16string>;

// The tests show that count 0 replaces every match, and index is the 1-based position where the
// search starts.
std::u16string ReplaceAll(const std::u16string& pattern, const std::u16string& subject,
                          const std::u16string& replacement, int count = 0, int index = 1) {
  TMxRegExp regExp;
  regExp.SetExpression(pattern);
  return regExp.Replace(subject, replacement, count, index);
}

// The expected results show that $ takes only one digit and a missing group gives empty text. $
// before any other letter is dropped, $$ gives one dollar, and $+ is the last group that took
// part.
TEST(Replace, ExpandsTemplates) {
  struct Case_ {
    std::u16string pattern;
    std::u16string subject;
    std::u16string replacement;
    std::u16string result;
  } cases[] = {
      {u"(a)", u"xay", u"[$1]", u"x[a]y"},
      {u"(a)", u"xay", u"$12", u"xa2y"},  // one digit only
      {u"(a)", u"xay", u"<$9>", u"x<>y"},  // no such group
      {u"(a)", u"xay", u"$x", u"xxy"},
      {u"(a)", u"xay", u"$$", u"x$y"},
      {u"(a)", u"xay", u"a$", u"xa$y"},  // a final $ stays
      {u"b", u"abc", u"[$`|$'|$_|$&]", u"a[a|c|abc|b]c"},
      {u"(?<y>\\d+)-(?<m>\\d+)", u"on 2024-05.", u"${m}/${y}${zz}", u"on 05/2024."},
      {u"(?<y>\\d+)", u"on 2024.", u"<${y", u"on <2024."},  // a name runs to the template's end
      {u"(a)|(b)", u"b", u"[$+]", u"[b]"},
      {u"(a)|(b)", u"a", u"[$+]", u"[a]"},
      // Escapes are decoded first, so a backslash cannot protect a $.
      {u"a", u"xay", u"\\t\\x{41}\\$1", u"x\tAy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.pattern, c.subject, c.replacement), c.result) << WideToUtf8(c.replacement);
  }
}

TEST(Replace, CountIndexAndEmptyMatches) {
  // Count 2 stops after two replacements, so the third a stays: "aaa" becomes "bba".
  EXPECT_EQ(ReplaceAll(u"a", u"aaa", u"b", 2), u"bba");
  // Starting at position 2 leaves the first a alone: "aaa" becomes "abb".
  EXPECT_EQ(ReplaceAll(u"a", u"aaa", u"b", 0, 2), u"abb");
  // Of the matches of x*, only "xx" at position 2 is non-empty, so a single dash appears.
  EXPECT_EQ(ReplaceAll(u"x*", u"axxb", u"-"), u"a-b");  // empty matches are skipped
  EXPECT_EQ(ReplaceAll(u"z", u"abc", u"-"), u"abc");
  EXPECT_EQ(ReplaceAll(u"c", u"abc", u"-", 0, 9), u"abc");  // a start behind the subject
}

TEST(Replace, OnReplaceMayChangeEachReplacement) {
  TMxRegExp regExp;
  regExp.SetExpression(u"\\d");
  int calls = 0;
  // The handler gets the already expanded template by reference, so appending to it gives "<1>!"
  // rather than "<$&>!". It runs once for each replacement.
  regExp.OnReplace = [&](TMxRegExp&, std::u16string& replaceWith) {
    ++calls;
    replaceWith += u"!";
  };
  EXPECT_EQ(regExp.Replace(u"a1b2", u"<$&>"), u"a<1>!b<2>!");
  EXPECT_EQ(calls, 2);
}

// The function form uses OnReplace for the duration of the call and puts the caller's handler back
// afterwards. That holds whether the call returns normally or throws.
TEST(Replace, FunctionFormRestoresTheCallersHandler) {
  TMxRegExp regExp;
  regExp.SetExpression(u"\\d");
  bool ownHandlerCalled = false;
  regExp.OnReplace = [&](TMxRegExp&, std::u16string&) { ownHandlerCalled = true; };
  // Group 0 is the whole match, so each digit is written twice.
  const auto twice = [](TMxRegExp& match) { return match.Groups()[0].GetStrings() + match.Groups()[0].GetStrings(); };
  EXPECT_EQ(regExp.Replace(u"a1b2", twice), u"a11b22");
  EXPECT_FALSE(ownHandlerCalled);
  ASSERT_TRUE(regExp.OnReplace);
  regExp.Replace(u"3", u"x");
  EXPECT_TRUE(ownHandlerCalled);
  // Also when the function throws.
  const auto failing = [](TMxRegExp&) -> std::u16string { throw EMxRegExp(std::string("stop")); };
  // The exception from the function passes out of Replace unchanged.
  EXPECT_THROW(regExp.Replace(u"4", failing), EMxRegExp);
  ownHandlerCalled = false;
  regExp.Replace(u"5", u"x");
  EXPECT_TRUE(ownHandlerCalled);
}

TEST(Split, ItemsCountAndNoMatch) {
  TMxRegExp regExp;
  regExp.SetExpression(u",");
  Strings items;
  // Items are the texts between matches, so two adjacent commas give one empty item.
  regExp.Split(u"a,b,,c", items);
  EXPECT_EQ(items, (Strings{u"a", u"b", u"", u"c"}));
  // A limit of 2 gives at most two items, and the last one keeps the rest of the subject unsplit.
  regExp.Split(u"a,b,,c", items, 2);
  EXPECT_EQ(items, (Strings{u"a", u"b,,c"}));
  regExp.Split(u"a,b,,c", items, 1);
  EXPECT_EQ(items, (Strings{u"a,b,,c"}));
  // A subject without a match gives an empty list, not the whole subject as one item.
  regExp.Split(u"abc", items);
  EXPECT_TRUE(items.empty());
  // Separators at both ends give an empty first item and an empty last item.
  regExp.Split(u",a,", items);
  EXPECT_EQ(items, (Strings{u"", u"a", u""}));
}

TEST(OneShot, MatchReplaceSplitAndIsMatch) {
  // The list starts with stale content to show that RegMatch replaces it.
  Strings list{u"stale"};
  EXPECT_TRUE(RegMatch(u"(a)|(b)", u"xb", list));
  EXPECT_EQ(list, (Strings{u"b", u"", u"b"}));  // an empty line for group 1
  EXPECT_FALSE(RegMatch(u"z", u"xb", list));
  // A failed match clears the list.
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(RegIsMatch(u"(a)b", u"xab"));
  // With roIgnoreWidth, the two half-width units match the single full-width unit.
  EXPECT_TRUE(RegIsMatch(u"ｶﾞ", u"ガ", TREOptions{roIgnoreWidth}));
  EXPECT_FALSE(RegIsMatch(u"ｶﾞ", u"ガ"));
  EXPECT_EQ(RegReplace(u"A", u"bab", u"c", TREOptions{roIgnoreCase}), u"bcb");
  EXPECT_EQ(RegReplace(u"\\d", u"a1", [](TMxRegExp&) { return std::u16string(u"#"); }), u"a#");
  RegSplit(u"\\s+", u"a  b\tc", list);
  EXPECT_EQ(list, (Strings{u"a", u"b", u"c"}));
  EXPECT_THROW(RegIsMatch(u"a(", u"a"), EMxRegExpCompile);
}

TEST(Exec, ResultsAndGroupsAfterSuccessAndFailure) {
  TMxRegExp regExp;
  regExp.SetExpression(u"〒[0-9]{3}-[0-9]{4}");
  regExp.SetOptions(0, true);
  ASSERT_TRUE(regExp.Exec(u"東京都 〒123-4567 千代田区"));
  EXPECT_EQ(regExp.Groups()[0].GetStrings(), u"〒123-4567");
  // Indexes are 1-based: 東京都 and the space fill positions 1 to 4. The length is 9: 〒, three
  // digits, the dash and four digits.
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 5);
  EXPECT_EQ(regExp.Groups()[0].GetLength(), 9);
  EXPECT_FALSE(regExp.Exec(u"〒12"));  // shorter than the pattern's minimum
  // A failed Exec resets group 0 to index 0 with empty text.
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 0);
  EXPECT_EQ(regExp.Groups()[0].GetStrings(), u"");
  // After a failed Exec, ExecNext finds nothing either.
  EXPECT_FALSE(regExp.ExecNext());
}

TEST(Exec, OnMatchFiresAndExecNextWalksTheMatches) {
  TMxRegExp regExp;
  regExp.SetExpression(u"\\d+");
  int fired = 0;
  // OnMatch fires once per successful Exec or ExecNext, with the expression itself as the sender.
  regExp.OnMatch = [&](TMxRegExp& sender) {
    EXPECT_EQ(&sender, &regExp);
    ++fired;
  };
  std::vector<int> positions;
  for (bool found = regExp.Exec(u"a1b22c333"); found; found = regExp.ExecNext()) {
    positions.push_back(regExp.Groups()[0].GetIndex());
  }
  // The runs "1", "22" and "333" begin at 1-based positions 2, 4 and 7.
  EXPECT_EQ(positions, (std::vector<int>{2, 4, 7}));
  EXPECT_EQ(fired, 3);
}

TEST(Exec, ExecPosLimitsTheWindow) {
  TMxRegExp regExp;
  regExp.SetExpression(u"b$");
  regExp.SetInputString(u"abcb");
  // ExecPos takes a 1-based start and a window length, and $ holds at the window's end.
  EXPECT_TRUE(regExp.ExecPos(2, 1));  // window "b": $ at its end
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 2);
  EXPECT_TRUE(regExp.ExecPos(3, 10));  // window "cb", cut at the subject end
  EXPECT_EQ(regExp.GetMatchLength(), 2);
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 4);
  // A window of length 1 from position 3 holds only "c".
  EXPECT_FALSE(regExp.ExecPos(3, 1));
}

TEST(Exec, GroupNamesAfterAMatch) {
  TMxRegExp regExp;
  regExp.SetExpression(u"(?<n>a)|(?<n>b)");
  ASSERT_TRUE(regExp.Exec(u"b"));
  // With two groups named n and only the second taking part, the name resolves to group 2, and
  // GetNames yields its text.
  EXPECT_EQ(regExp.GetIndexFromGroupName(u"n"), 2);
  EXPECT_EQ(regExp.Groups().GetNames(u"n").GetStrings(), u"b");
  EXPECT_EQ(regExp.Groups()[1].GetSubExpression(), u"a");
}

// Every match of a find-all: start, length and each group's text.
std::vector<Strings> FindAll(TMxRegExp& regExp, bool found) {
  std::vector<Strings> matches;
  for (; found; found = regExp.ExecNext()) {
    // Start and length are packed as one unit each, so a whole find-all compares as a single
    // vector. The first found flag comes from the caller, so the same loop serves both Exec and
    // ExecView.
    Strings match{std::u16string(1, static_cast<char16_t>(regExp.Groups()[0].GetIndex())),
                  std::u16string(1, static_cast<char16_t>(regExp.Groups()[0].GetLength()))};
    for (int group = 0; group <= regExp.GetGroupCount(); ++group) match.push_back(regExp.Groups()[group].GetStrings());
    matches.push_back(match);
  }
  return matches;
}

TEST(ExecView, FindsWhatExecFinds) {
  const struct {
    const char16_t* Pattern;
    const char16_t* Subject;
  } cases[] = {
      {u"href=\"([^\"]*)\"", u"<a href=\"/a\">x</a><a href=\"\">y</a>"},
      {u"(?<!\\d)0\\d{1,4}-\\d{1,4}-\\d{4}(?!\\d)", u"TEL 03-1234-5678, 103-1234-5678, 0980-00-0000"},
      {u"\\w+(?=円)", u"1泊12800円から、送迎500円"},
      {u"(?m)^(\\w+)$", u"ab\ncd\n\nef"},
      {u"x*", u"axxb"},
      {u"(\\w)\\1", u"book keeper"},
      {u"\\d+", u""},
  };
  // Each case compiles the pattern twice, once for ExecView and once for Exec. The cases include
  // empty matches and an empty subject.
  for (const auto& c : cases) {
    const std::u16string subject = c.Subject;
    TMxRegExp copying;
    copying.SetExpression(c.Pattern);
    TMxRegExp viewing;
    viewing.SetExpression(c.Pattern);
    EXPECT_EQ(FindAll(viewing, viewing.ExecView(subject)), FindAll(copying, copying.Exec(subject)))
        << WideToUtf8(c.Pattern);
  }
}

TEST(ExecView, WorksOnTheCallersTextAndHandsOverToTheOtherCalls) {
  const std::u16string subject = u"a1b22c333";
  TMxRegExp regExp;
  regExp.SetExpression(u"\\d+");
  ASSERT_TRUE(regExp.ExecView(subject));
  // ExecView points the state at the caller's own buffer rather than a copy, so the subject must
  // stay alive while later calls read it.
  EXPECT_EQ(TREStageAccess::State(regExp).SubjectStart, subject.data());
  EXPECT_EQ(regExp.Groups()[0].GetStrings(), u"1");
  ASSERT_TRUE(regExp.ExecNext());
  // The second match is "22": $` is "a1b", $' is "c333" and $_ is the whole subject.
  EXPECT_EQ(regExp.Substitute(u"[$`|$&|$'|$_]"), u"[a1b|22|c333|a1b22c333]");
  EXPECT_EQ(regExp.GetInputString(), subject);
  ASSERT_TRUE(regExp.ExecPos(7, 0));
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 7);
  // The calls that take their own subject work on a copy again.
  EXPECT_EQ(regExp.Replace(u"x9y88", u"#"), u"x#y#");
  EXPECT_EQ(regExp.GetInputString(), u"x9y88");
  ASSERT_TRUE(regExp.ExecView(subject));
  ASSERT_TRUE(regExp.Exec(u"z4"));
  EXPECT_EQ(regExp.Groups()[0].GetStrings(), u"4");
  EXPECT_EQ(regExp.GetInputString(), u"z4");
}

}  // namespace
}  // namespace mxre
