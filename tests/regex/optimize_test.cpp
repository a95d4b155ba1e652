#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/testing/stage_access.h"
#include "regex/mx_regexp.h"
#include "regex/quick_search.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

struct TModeCase {
  const char16_t* Pattern;
  TREOptions Options;
  TRELeadCharMode Lead;
  TREPreMatchMode PreMatch;
};

TEST(Optimize, LeadAndPreMatchModes) {
  const TModeCase cases[] = {
      {u"abc", {}, lcmSimple, pmNone},
      {u"abc\\d", {}, lcmFirstLiteral, pmNone},
      {u"\\d+円", {}, lcmHasLead, pmTail},
      {u"^foo", {roMultiLine}, lcmLineTop, pmNone},
      {u"^foo", {}, lcmTextTop, pmNone},
      {u"\\Afoo|\\Abar", {}, lcmTextTop, pmNone},
      {u"[ab]x|cy", {}, lcmMap, pmNone},
      {u"\\d\\dx", {}, lcmAnchor, pmNone},
      {u"\\w+@example\\.jp", {}, lcmHasLead, pmTail},
      {u"x?y\\d", {}, lcmAnchor, pmNone},
      {u"x?[yz]\\d", {}, lcmMap, pmNone},
      // A tail literal may not cut the window a look-ahead must see.
      {u"\\w+(?=\\.)abc", {}, lcmHasLead, pmNone},
      {u"(?=\\w)\\w+x\\d+", {}, lcmNone, pmExitst},
      {u"\\d+a|\\d+b", {}, lcmHasLead, pmBranch},
  };
  for (const TModeCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(TREStageAccess::Engine(regExp).LeadCharMode(), c.Lead) << WideToUtf8(c.Pattern);
    EXPECT_EQ(TREStageAccess::Engine(regExp).PreMatchMode(), c.PreMatch) << WideToUtf8(c.Pattern);
  }
}

TEST(Optimize, NoOptimisationWhenSwitchedOff) {
  TMxRegExp regExp;
  regExp.Optimize = opCompileOnly;
  regExp.SetExpression(u"abc");
  regExp.Compile();
  EXPECT_EQ(TREStageAccess::Engine(regExp).LeadCharMode(), lcmNone);
  EXPECT_TRUE(regExp.Exec(u"xxabc"));
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 3);
}

struct TStartCase {
  const char16_t* Pattern;
  const char16_t* Subject;
  TREOptions Options;
  int Index;  // 0 = no match
  int Length;
};

// Each lead mode must find the same leftmost match the plain search finds.
TEST(Optimize, StartPositionsFindTheLeftmostMatch) {
  const TStartCase cases[] = {
      {u"abc", u"xxabcx", {}, 3, 3},
      {u"abc", u"xxABcx", {roIgnoreCase}, 3, 3},
      {u"abc\\d", u"abcx abc7", {}, 6, 4},
      {u"abc\\d", u"xyz", {}, 0, 0},
      {u"\\d+円", u"1234 ドル", {}, 0, 0},
      {u"\\d+円", u"x12円 34円", {}, 2, 3},
      {u"^foo", u"a\nfoo", {roMultiLine}, 3, 3},
      {u"^$", u"a\n\nb", {roMultiLine}, 3, 0},
      {u"^foo", u"a\nfoo", {}, 0, 0},
      {u"[ab]x|cy", u"zzcy", {}, 3, 2},
      {u"[ab]x|cy", u"zzBX", {roIgnoreCase}, 3, 2},
      // Two negated classes: a character one rejects may start the other.
      {u"[^a]x|[^b]y", u"ay", {}, 1, 2},
      {u"\\d\\dx", u"ab12x", {}, 3, 3},
      {u"\\d\\dx", u"x12", {}, 0, 0},
      {u"x?y\\d", u"zzxy1", {}, 3, 3},
      {u"x?y\\d", u"zy1", {}, 2, 2},
      {u".*abc", u"zz\nxabc", {}, 4, 4},
      {u"\\w+@example\\.jp", u"to: me@example.jp, you@example.jp", {}, 5, 13},
      {u"\\d+a|\\d+b", u"12c 34b", {}, 5, 3},
      {u"(?<=\\d)円", u"12円", {}, 3, 1},
  };
  for (const TStartCase& c : cases) {
    for (TOptimizeKind optimize : {opBoth, opNone}) {
      TMxRegExp regExp;
      regExp.Optimize = optimize;
      regExp.SetOptionSet(c.Options);
      regExp.SetExpression(c.Pattern);
      const bool matched = regExp.Exec(c.Subject);
      EXPECT_EQ(matched, c.Index != 0) << WideToUtf8(c.Pattern) << " optimize " << optimize;
      EXPECT_EQ(regExp.Groups()[0].GetIndex(), c.Index) << WideToUtf8(c.Pattern) << " optimize " << optimize;
      EXPECT_EQ(regExp.Groups()[0].GetLength(), c.Length) << WideToUtf8(c.Pattern) << " optimize " << optimize;
    }
  }
}

TEST(Optimize, LiteralLeadSearchSkipsSubjectsWithoutIt) {
  TMxRegExp regExp;
  regExp.SetExpression(u"abc(?C1)\\d");
  int callouts = 0;
  regExp.OnCallout = [&](TMxRegExp&, PCalloutData, bool& isMatch, int&) {
    ++callouts;
    isMatch = true;
  };
  EXPECT_FALSE(regExp.Exec(u"xxxxxxxxxx ab c"));
  EXPECT_EQ(callouts, 0);
  EXPECT_TRUE(regExp.Exec(u"abcx abc1"));
  EXPECT_EQ(callouts, 2);
}

TEST(Optimize, RepeatBecomesPossessiveOnlyWhenNothingCanOverlap) {
  auto repeatKind = [](const char16_t* pattern) {
    TMxRegExp regExp;
    regExp.SetExpression(pattern);
    regExp.Compile();
    return TREStageAccess::Program(regExp).LoopStates.front().Transition->LoopKind;
  };
  EXPECT_EQ(repeatKind(u"a*b"), lkPossessive);
  EXPECT_EQ(repeatKind(u"a*a"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*"), lkPossessive);
  // Every alternative of the continuation counts, not only the first.
  EXPECT_EQ(repeatKind(u"a*(?:b|a)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"\\d+(?:x|\\d)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*c?a"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*$"), lkGreedy);
  EXPECT_EQ(repeatKind(u"\\d+円"), lkPossessive);
}

TEST(QuickSearch, FindsEveryOccurrenceWithFolding) {
  const std::u16string subject = u"aAaxABCabcＡＢＣ";
  TREQuickSearch search;
  search.SetFindText(u"ABC");
  search.SetOptions({coIgnoreCase});
  std::vector<int> found;
  for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
    found.push_back(search.GetMatchPos());
  }
  EXPECT_EQ(found, (std::vector<int>{5, 8}));

  search.SetOptions(TRECompareOptions{coIgnoreCase, coIgnoreWidth});
  found.clear();
  for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
    found.push_back(search.GetMatchPos());
  }
  EXPECT_EQ(found, (std::vector<int>{5, 8, 11}));
}

// Under ignore-case a text without cased letters is searched exactly; one
// with them still finds every case form.
TEST(QuickSearch, IgnoreCaseWithAndWithoutCasedLetters) {
  const std::u16string subject = u"〒100 k K ſ 〒";
  TREQuickSearch search;
  search.SetOptions({coIgnoreCase});
  auto positions = [&](const char16_t* text) {
    search.SetFindText(text);
    std::vector<int> found;
    for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
      found.push_back(search.GetMatchPos());
    }
    return found;
  };
  EXPECT_EQ(positions(u"〒"), (std::vector<int>{1, 12}));
  EXPECT_EQ(positions(u"k"), (std::vector<int>{6, 8}));
  EXPECT_EQ(positions(u"S"), (std::vector<int>{10}));
  EXPECT_EQ(search.Options(), TRECompareOptions{coIgnoreCase});
}

TEST(QuickSearch, OverlapsShortTextsAndSurrogates) {
  TREQuickSearch search;
  search.SetFindText(u"aa");
  const std::u16string as = u"aaaa";
  std::vector<int> found;
  for (bool ok = search.Exec(as.data(), 4); ok; ok = search.ExecNext()) found.push_back(search.GetMatchPos());
  EXPECT_EQ(found, (std::vector<int>{1, 2, 3}));

  const std::u16string subject = u"x\U00020BB7y\U00020BB7z";
  search.SetFindText(u"\U00020BB7z");
  ASSERT_TRUE(search.Exec(subject.data(), static_cast<int>(subject.size())));
  EXPECT_EQ(search.GetMatchPos(), 5);

  search.SetFindText(u"ガキ");
  search.SetOptions({coIgnoreWidth});
  const std::u16string halfWidth = u"xｶﾞｷ";
  ASSERT_TRUE(search.Exec(halfWidth.data(), static_cast<int>(halfWidth.size())));
  EXPECT_EQ(search.GetMatchPos(), 2);
  EXPECT_EQ(search.MatchLength(), 3);
}

TEST(QuickSearch, LongTextWithSkipTable) {
  std::u16string subject(500, u'x');
  subject += u"needle in hay";
  TREQuickSearch search;
  search.SetFindText(u"needle");
  ASSERT_TRUE(search.Exec(subject.data(), static_cast<int>(subject.size())));
  EXPECT_EQ(search.GetMatchPos(), 501);
  search.SetFindText(u"needles");
  EXPECT_FALSE(search.Exec(subject.data(), static_cast<int>(subject.size())));
}

}  // namespace
}  // namespace mxre
