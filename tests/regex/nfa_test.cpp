/*
 * Structural tests of the compiled NFA. TCompiled compiles a pattern once and exposes the program,
 * its search plan and the state list, in which each state number heads a chain of alternative
 * transitions linked through Next. The tests walk those chains to count transition kinds and read
 * their fields. They check branch order and numbers, group markers, repeat limits, lead records
 * and the length ranges computed for patterns and look-behinds.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "regex/code.h"
#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"

namespace mxre {
namespace {

// Compiles a pattern and gives access to its graph.
class TCompiled {
 public:
  // The options are set before the expression so that Compile sees them.
  explicit TCompiled(const char16_t* pattern, TREOptions options = {}) {
    regExp_.SetOptionSet(options);
    regExp_.SetExpression(pattern);
    regExp_.Compile();
  }
  TMxRegExp& RegExp() { return regExp_; }
  const TREProgram& Program() { return TREStageAccess::Program(regExp_); }
  const TRESearchPlan& Plan() { return TREStageAccess::Plan(regExp_); }
  // Head gives a state's first transition, and Chain follows Next to list every alternative in
  // order.
  const TRENFAState* Head(int state) { return Program().StateList.Head(state); }
  std::vector<const TRENFAState*> Chain(int state) {
    std::vector<const TRENFAState*> chain;
    for (const TRENFAState* t = Head(state); t != nullptr; t = t->Next) chain.push_back(t);
    return chain;
  }
  // Scans every state's chain, so each transition of the kind counts once, even several in one
  // state.
  int CountKind(TRENFAKind kind) {
    int count = 0;
    for (int s = 0; s < Program().StateList.Count(); ++s) {
      for (const TRENFAState* t = Head(s); t != nullptr; t = t->Next) count += t->Kind == kind ? 1 : 0;
    }
    return count;
  }
  // Searches in state-number order, then chain order, and returns nullptr when no transition has
  // the kind.
  const TRENFAState* FirstOfKind(TRENFAKind kind) {
    for (int s = 0; s < Program().StateList.Count(); ++s) {
      for (const TRENFAState* t = Head(s); t != nullptr; t = t->Next) {
        if (t->Kind == kind) return t;
      }
    }
    return nullptr;
  }

 private:
  TMxRegExp regExp_;
};

// The entry state's chain holds one nkChar per alternative, in pattern order. Each optimize record
// is a lead with a nonzero branch number, and the three alternatives give three distinct numbers.
TEST(Nfa, AlternativesInPatternOrderWithOwnBranchNumbers) {
  TCompiled compiled(u"a|b|c");
  const auto chain = compiled.Chain(compiled.Program().EntryState);
  ASSERT_EQ(chain.size(), 3u);
  std::u16string order;
  for (const TRENFAState* t : chain) {
    ASSERT_EQ(t->Kind, nkChar);
    EXPECT_TRUE(t->InBranch);
    int length = 0;
    for (char16_t c : {u'a', u'b', u'c'}) {
      const char16_t text[] = {c, 0};
      // IsEqual reads from the subject pointer, so each letter is set as a one-unit subject before
      // comparing.
      compiled.RegExp().SetInputString(text);
      if (t->Code->IsEqual(TREStageAccess::State(compiled.RegExp()).SubjectStart, length)) order += c;
    }
  }
  EXPECT_EQ(order, u"abc");
  std::set<int> branches;
  const TREOptimizeDataCollection& records = compiled.Program().OptimizeData;
  for (int i = 0; i < records.GetCount(); ++i) {
    EXPECT_EQ(records.GetItem(i).Kind, odkLead);
    EXPECT_NE(records.GetItem(i).Branch, 0);
    branches.insert(records.GetItem(i).Branch);
  }
  EXPECT_EQ(branches.size(), 3u);
}

// A non-capturing group adds no markers, and group 1 keeps pointers to its own begin and end
// transitions.
TEST(Nfa, OnlyCapturingGroupsGetBeginAndEnd) {
  TCompiled compiled(u"(a)(?:b)");
  EXPECT_EQ(compiled.CountKind(nkGroupBegin), 1);
  EXPECT_EQ(compiled.CountKind(nkGroupEnd), 1);
  const TGroup& group = compiled.RegExp().Groups()[1];
  ASSERT_NE(group.BeginState, nullptr);
  EXPECT_EQ(group.BeginState->Kind, nkGroupBegin);
  EXPECT_EQ(group.EndState->Kind, nkGroupEnd);
}

// A repeated single item becomes one nkBound holding the limits. A repeated group needs nkLoop,
// nkLoopExit and nkLoopEnd, with the limits kept on the loop.
TEST(Nfa, BoundedRepeatsOfALeafAndOfAGroup) {
  TCompiled leaf(u"x{2,5}");
  ASSERT_EQ(leaf.CountKind(nkBound), 1);
  EXPECT_EQ(leaf.FirstOfKind(nkBound)->Min, 2);
  EXPECT_EQ(leaf.FirstOfKind(nkBound)->Max, 5);
  TCompiled group(u"(?:x|yz){2,5}");
  EXPECT_EQ(group.CountKind(nkLoop), 1);
  EXPECT_EQ(group.CountKind(nkLoopExit), 1);
  EXPECT_EQ(group.CountKind(nkLoopEnd), 1);
  const TRENFAState* loop = group.FirstOfKind(nkLoop);
  EXPECT_EQ(loop->Min, 2);
  EXPECT_EQ(loop->Max, 5);
  // The loop's body start holds the exit first, then the body.
  EXPECT_EQ(group.Head(loop->TransitTo)->Kind, nkLoopExit);
}

// A leading .* records a line-head lead, so the plan tries starts only at line tops. With
// roSingleLine the plan uses the text top instead, and a .* that is not leading sets no
// LeadingAnyHead.
TEST(Nfa, LeadingAnyRecordsALineHeadLead) {
  TCompiled leading(u".*abc");
  const TREOptimizeDataCollection& records = leading.Program().OptimizeData;
  bool lineHeadLead = false;
  for (int i = 0; i < records.GetCount(); ++i) {
    lineHeadLead = lineHeadLead || (records.GetItem(i).Kind == odkLead && records.GetItem(i).Code->Kind() == TRECodeKind::LineHead);
  }
  EXPECT_TRUE(lineHeadLead);
  EXPECT_EQ(leading.Plan().LeadCharMode, lcmLineTop);
  TCompiled trailing(u"a.*");
  EXPECT_EQ(trailing.Program().LeadingAnyHead, nullptr);
  TCompiled singleLine(u".*abc", {roSingleLine});
  EXPECT_EQ(singleLine.Plan().LeadCharMode, lcmTextTop);
}

// Lengths count units: ab(c|de)f? needs at least a, b, c = 3 and at most a, b, de, f = 5. A
// MaxMatchLength of -1 marks no upper bound.
TEST(Nfa, MatchLengthRanges) {
  TCompiled fixed(u"ab(c|de)f?");
  EXPECT_EQ(fixed.Program().MinMatchLength, 3);
  EXPECT_EQ(fixed.Program().MaxMatchLength, 5);
  TCompiled unbounded(u"a+");
  EXPECT_EQ(unbounded.Program().MinMatchLength, 1);
  EXPECT_EQ(unbounded.Program().MaxMatchLength, -1);
  // A back reference may be long: the maximum becomes unbounded.
  TCompiled reference(u"(a)\\1");
  EXPECT_EQ(reference.Program().MaxMatchLength, -1);
  // (*ACCEPT) may end a match early.
  TCompiled accept(u"a(*ACCEPT)bc");
  EXPECT_EQ(accept.Program().MinMatchLength, 0);
}

// Look-behind transitions carry the shortest and longest alternative lengths: 2 and 2 for ab|cd,
// and 1 and 3 for a|bcd.
TEST(Nfa, LookBehindRecordsItsLengthRange) {
  TCompiled same(u"(?<=ab|cd)x");
  const TRENFAState* behind = same.FirstOfKind(nkBehindMatch);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(behind->Min, 2);
  EXPECT_EQ(behind->Max, 2);
  TCompiled differing(u"(?<!a|bcd)x");
  behind = differing.FirstOfKind(nkBehindNoMatch);
  EXPECT_EQ(behind->Min, 1);
  EXPECT_EQ(behind->Max, 3);
}

// Same-named groups in different alternatives are linked from the first to the second, so GetNames
// returns the one that matched, group 2 for "b".
TEST(Nfa, SameNamedAlternativeGroupsAreLinked) {
  TCompiled compiled(u"(?<n>a)|(?<n>b)");
  EXPECT_EQ(compiled.RegExp().Groups()[1].GetLink(), 2);
  ASSERT_TRUE(compiled.RegExp().Exec(u"b"));
  EXPECT_EQ(compiled.RegExp().Groups().GetNames(u"n").GetStrings(), u"b");
}

}  // namespace
}  // namespace mxre
