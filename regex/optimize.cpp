// The search optimiser: after compiling, makes repeats possessive where
// that loses no match, then builds the search plan (lead strings, lead
// tests, pre-match checks, literals at a fixed offset, attempt tests, leaf
// loops, memo keys, straight steps) that the match engine reads; the searches that use it are in
// search_starts.cpp. Covered by tests/regex/optimize_test.cpp.
#include <algorithm>
#include <utility>

#include "regex/leaf_codes.h"
#include "regex/search_plan.h"
#include "regex/straight_program.h"
#include "regex/unicode/char_fold.h"

namespace mxre {

namespace {

// Run-time optimisation (opRuntimeOnly, opBoth) refines the program and
// plans the attempts; the search-start plan is made under every kind.
bool OptimizesRunTime(TOptimizeKind kind) { return kind == opRuntimeOnly || kind == opBoth; }

const TRENFAState* Head(const TREProgram& program, int state) { return program.StateList.Head(state); }

bool CollectEntryLiterals(const TREProgram& program, const TRENFAState* t, int depth, int limit,
                          std::vector<const TRECode*>& literals);
bool CollectEntryCodes(const TREProgram& program, TRESearchPlan& plan, const TRENFAState* t, int depth);
void CollectAttemptTests(const TREProgram& program, TRESearchPlan& plan);

bool IsTextCode(const TRECode* code) { return code->Kind() == TRECodeKind::Char || code->Kind() == TRECodeKind::Literal; }

void LoadSearcher(TREQuickSearch& searcher, const TRECode* code) {
  const auto* text = static_cast<const TRETextCode*>(code);
  searcher.SetFindText(text->GetText());
  searcher.SetOptions(text->GetCompareOptions());
  // Searches read the plan through const: compiled here, once.
  searcher.Compile();
}

// Depth limit of the lead-character walk: deeper structure gives up.
constexpr int MaxLeadWalkDepth = 64;
// Most literals searched for one by one (lcmLiteralSet).
constexpr int MaxLeadLiterals = 16;
// Most literals held in the lead tree (TRESearchPlan::LeadTrie).
constexpr int MaxTrieLiterals = 8192;
// Most literals at a fixed offset searched for together, and the furthest
// offset (in characters) a search steps back from each occurrence.
constexpr int MaxOffsetLiterals = 8;
constexpr int MaxLiteralOffset = 256;
// The fewest units of each literal searched for in place of line tops.
constexpr int MinLiteralOverLineTops = 3;

void MakeRepeatsPossessive(TREProgram& program, const std::vector<TRECode*>& oneCodeLookArounds);

// Whether any transition of the program answers true.
template <class TTest>
bool AnyTransition(const TREProgram& program, const TTest& test) {
  for (int state = 0; state < program.StateList.Count(); ++state) {
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      if (test(*t)) return true;
    }
  }
  return false;
}

// Whether searches may rely on the leaf offsets the NFA builder recorded and
// may skip attempts that begin with more than a character test. Neither
// holds with a callout (its handler may consume characters, the offsets
// count it as zero-width) or with (*COMMIT) or (*SKIP): an attempt the
// search leaves out could reach the verb before failing and so end the
// search or move its next start.
bool OffsetSearchIsSafe(const TREProgram& program) {
  return !AnyTransition(program, [](const TRENFAState& t) {
    return t.Kind == nkCallout || t.Kind == nkCommit || t.Kind == nkSkip;
  });
}

bool IsSearchVerb(TRENFAKind kind) {
  return kind == nkCallout || kind == nkCommit || kind == nkSkip || kind == nkGoSub;
}

// Whether a search verb lies anywhere in the body of a look-around: what
// the body takes is given back when it ends, so even a verb after
// characters it took is reached before the attempt takes any.
bool VerbInLookAroundBody(const TREProgram& program, const TRENFAState* lookAround) {
  std::vector<bool> seen(program.StateList.Count(), false);
  std::vector<int> states{lookAround->TransitTo};
  while (!states.empty()) {
    const int state = states.back();
    states.pop_back();
    if (state < 0 || state == lookAround->ExtendTo || seen[state]) continue;
    seen[state] = true;
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      if (IsSearchVerb(t->Kind)) return true;
      states.push_back(t->TransitTo);
      states.push_back(t->ExtendTo);
    }
  }
  return false;
}

// Whether a callout, (*COMMIT) or (*SKIP) may be reached from the entry
// before any character is consumed. Then an attempt a search passes over
// for its first character could have reached it before failing (and so
// ended the search, moved its next start or consumed characters), so every
// position must be tried. Zero-width steps, look-around bodies and what
// follows them are all followed; a call counts as reaching one.
bool VerbBeforeFirstCharacter(const TREProgram& program) {
  std::vector<bool> seen(program.StateList.Count(), false);
  std::vector<int> states{program.EntryState};
  auto follow = [&states](int state) {
    if (state >= 0) states.push_back(state);
  };
  while (!states.empty()) {
    const int state = states.back();
    states.pop_back();
    if (seen[state]) continue;
    seen[state] = true;
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      if (IsSearchVerb(t->Kind)) return true;
      switch (t->Kind) {
        case nkAheadMatch:
        case nkAheadNoMatch:
        case nkBehindMatch:
        case nkBehindNoMatch:
        case nkIfMatch:
          if (VerbInLookAroundBody(program, t)) return true;
          follow(t->ExtendTo);
          break;
        case nkChar:
        case nkPlus:
          break;
        case nkNormal:
          // Anchors take no character; a back reference may take none.
          if (t->Code->GetCharLength() <= 0) follow(t->TransitTo);
          break;
        case nkBound:
          if (t->Min == 0) follow(t->TransitTo);
          break;
        default:
          follow(t->TransitTo);
          follow(t->ExtendTo);
          break;
      }
    }
  }
  return false;
}

// Whether a search may end its window after the last occurrence of the
// tail literal. Every match ends there, and a backtracking search finds the
// same first match in the shorter window, unless some path that runs past
// the cut changes what is tried: an atomic group or possessive repeat that
// would have taken the text beyond it (and so gives up what it takes in
// the shorter window), a verb or callout reached beyond it, or (*ACCEPT),
// which ends a match anywhere.
bool WindowCutIsSafe(const TREProgram& program) {
  return !AnyTransition(program, [](const TRENFAState& t) {
    switch (t.Kind) {
      case nkSuspend:
      case nkPrune:
      case nkSkip:
      case nkThen:
      case nkCommit:
      case nkAccept:
      case nkCallout:
        return true;
      case nkStar:
      case nkPlus:
      case nkBound:
      case nkLoop:
        return t.LoopKind == lkPossessive;
      default:
        return false;
    }
  });
}

// Groups entered on the way from the entry to the leading '.*'; a back
// reference to any of them makes the text the '.*' takes matter, so a later
// start may match where the line start does not.
bool LeadingAnyIsReferenced(const TREProgram& program, const TGroupCollection& groups) {
  for (const TRENFAState* t = program.StateList.Head(program.EntryState); t != nullptr;) {
    if (t->Kind != nkGroupBegin) return false;
    if (t->GroupIndex > 0 && t->GroupIndex < groups.GetCount() && groups.GetItems(t->GroupIndex).IsBackReferenced()) {
      return true;
    }
    t = program.StateList.Head(t->TransitTo);
  }
  return false;
}

// An unbounded repeat of one character code that every attempt begins with,
// when what follows it depends on nothing but the position (no back
// references, calls, verbs or callouts: the memo's condition; \G stays put
// during a search). An attempt that failed at p tried the continuation at
// every end of the run from p; an attempt inside that run could only end
// the repeat at some of those same places, so it fails too and the search
// may jump the run.
const TRENFAState* FindLeadRepeat(const TREProgram& program) {
  if (program.MemoUnsafe) return nullptr;
  const TRENFAState* t = program.StateList.Head(program.EntryState);
  if (t == nullptr || t->Next != nullptr) return nullptr;
  const bool unbounded = t->Kind == nkStar || t->Kind == nkPlus || (t->Kind == nkBound && t->Max >= UnboundedRepeat);
  if (!unbounded) return nullptr;
  const TRECode* code = t->Code;
  const bool oneCharacter =
      IsSetCodeKind(code->Kind()) || code->Kind() == TRECodeKind::AnyChar ||
      (code->Kind() == TRECodeKind::Char && code->GetLength() == 1 &&
       !static_cast<const TRETextCode*>(code)->GetOptions().Contains(roIgnoreWidth)) ||
      (code->Kind() == TRECodeKind::CharClass && !static_cast<const TRECharClassCode*>(code)->GetOptions().Contains(roIgnoreWidth));
  return oneCharacter ? t : nullptr;
}

// Codes that test the character at a position by looking at it alone.
bool IsOneCharacterTest(const TRECode* code) {
  const TRECodeKind kind = code->Kind();
  if (IsSetCodeKind(kind) || kind == TRECodeKind::AnyChar || kind == TRECodeKind::CharClass) return true;
  return kind == TRECodeKind::Char && static_cast<const TRETextCode*>(code)->GetLength() == 1;
}

// The first transition of every attempt (through group begins), when there
// is only one.
const TRENFAState* SingleEntry(const TREProgram& program) {
  const TRENFAState* t = program.StateList.Head(program.EntryState);
  while (t != nullptr && t->Next == nullptr && t->Kind == nkGroupBegin) t = program.StateList.Head(t->TransitTo);
  return t != nullptr && t->Next == nullptr ? t : nullptr;
}

// A test of the position alone that every attempt begins with: a word
// boundary, or a look-behind on one character (without the width fold,
// which may join two units into one character). The search asks it itself
// and starts no attempt where it fails.
TRELeadTest FindLeadTest(const TREProgram& program) {
  const TRENFAState* t = SingleEntry(program);
  if (t == nullptr) return {};
  if ((t->Kind == nkNormal || t->Kind == nkChar) && t->Code->Kind() == TRECodeKind::Boundary) return {t->Code, false, false};
  const bool behind = t->Kind == nkBehindMatch || t->Kind == nkBehindNoMatch;
  if (!behind || program.HasWidthFold || t->Min != 1 || t->Max != 1) return {};
  const TRENFAState* body = program.StateList.Head(t->TransitTo);
  if (body == nullptr || body->Next != nullptr || (body->Kind != nkChar && body->Kind != nkNormal)) return {};
  if (body->TransitTo != t->ExtendTo || !IsOneCharacterTest(body->Code)) return {};
  return {body->Code, true, t->Kind == nkBehindNoMatch};
}
// The literal of a positive look-behind that every attempt begins with,
// when the literal alone is the look-behind's body and spans as many subject
// units as it has (no width fold): an attempt can then only succeed right
// after an occurrence of it.
const TRECode* FindLeadBehindLiteral(const TREProgram& program) {
  const TRENFAState* t = program.StateList.Head(program.EntryState);
  if (t == nullptr || t->Next != nullptr || t->Kind != nkBehindMatch) return nullptr;
  const TRENFAState* body = program.StateList.Head(t->TransitTo);
  if (body == nullptr || body->Next != nullptr || (body->Kind != nkChar && body->Kind != nkNormal)) return nullptr;
  if (body->TransitTo != t->ExtendTo || !IsTextCode(body->Code)) return nullptr;
  const auto* text = static_cast<const TRETextCode*>(body->Code);
  if (text->GetText().empty() || text->GetCompareOptions().Contains(coIgnoreWidth)) return nullptr;
  return body->Code;
}

// The unit that what follows the lead repeat must find at the repeat's end:
// the first unit of a literal without folds, met directly or as the first
// test of a look-ahead with no alternative. 0 when there is none.
char16_t FindRepeatFollower(const TREProgram& program, const TRENFAState* repeat) {
  if (repeat == nullptr) return 0;
  const TRENFAState* t = program.StateList.Head(repeat->TransitTo);
  if (t != nullptr && t->Next == nullptr && t->Kind == nkAheadMatch) t = program.StateList.Head(t->TransitTo);
  if (t == nullptr || t->Next != nullptr || (t->Kind != nkChar && t->Kind != nkNormal) || !IsTextCode(t->Code)) {
    return 0;
  }
  const auto* text = static_cast<const TRETextCode*>(t->Code);
  if (!text->GetCompareOptions().IsEmpty() || text->GetText().empty()) return 0;
  return text->GetText()[0];
}

// The test of one character (a literal, class or set) that the way on from
// state head t must pass where it is taken, when there is one: t has no
// alternative and begins with that test, or is a group begin or positive
// look-ahead whose way in does. Null otherwise.
TRECode* FirstTestOf(const TREProgram& program, const TRENFAState* t, int depth) {
  if (t == nullptr || t->Next != nullptr || depth > MaxLeadWalkDepth) return nullptr;
  if (t->Kind == nkGroupBegin || t->Kind == nkAheadMatch) {
    return FirstTestOf(program, program.StateList.Head(t->TransitTo), depth + 1);
  }
  const bool testsFirst =
      t->Kind == nkChar || t->Kind == nkNormal || t->Kind == nkPlus || (t->Kind == nkBound && t->Min > 0);
  if (!testsFirst) return nullptr;
  const TRECodeKind kind = t->Code->Kind();
  const bool pureTest = IsSetCodeKind(kind) || kind == TRECodeKind::Char || kind == TRECodeKind::Literal || kind == TRECodeKind::CharClass ||
                        kind == TRECodeKind::AnyChar;
  return pureTest ? t->Code : nullptr;
}

// Where the end of a general loop's body leads: back to the body start,
// whose chain holds the way out and the body; a loop of at most one
// iteration can only leave, so then just what follows the loop.
const TRENFAState* AfterLoopEnd(const TREProgram& program, const TRENFAState* loopEnd) {
  const TRENFAState* bodyStart = program.StateList.Head(loopEnd->TransitTo);
  if (loopEnd->Max != 1) return bodyStart;
  for (const TRENFAState* t = bodyStart; t != nullptr; t = t->Next) {
    if (t->Kind == nkLoopExit && t->LoopIndex == loopEnd->LoopIndex) return program.StateList.Head(t->TransitTo);
  }
  return bodyStart;
}

// Where the owner of a look-around goes on after it.
const TRENFAState* LookAroundExit(const TREProgram& program, const TRENFAState* lookAround) {
  return program.StateList.Head(program.StateList.Head(lookAround->ExtendTo)->TransitTo);
}

// Whether everything that may follow a repeat of `repeated` is certain not
// to match a character the repeat could also take. Anything not understood
// counts as overlapping.
class TContinuationCheck {
 public:
  TContinuationCheck(const TREProgram& program, const TRECode& repeated)
      : program_(program), repeated_(repeated), openLookArounds_(program.StateList.TransitionCount(), false) {}

  // From transition t on; reaching the end of the pattern counts as
  // disjoint, since the repeat's longest run then matches already.
  bool Disjoint(const TRENFAState* t) {
    std::vector<bool> seen(program_.StateList.TransitionCount(), false);
    return Walk(t, seen, true);
  }

 private:
  // Fresh looks behind look-arounds are limited, so that many look-arounds
  // in loops cannot make the check costly; past the limit it answers no.
  static constexpr int MaxFreshLooks = 64;

  // From t on, what follows must take a character first, and one the
  // repeat never matches. Looked at with marks of its own: marks left by a
  // walk in which the end counted as disjoint would not hold here.
  bool TakesOnlyOtherCharacters(const TRENFAState* t, const TRENFAState* lookAround) {
    if (openLookArounds_[lookAround->Serial] || ++freshLooks_ > MaxFreshLooks) return false;
    openLookArounds_[lookAround->Serial] = true;
    std::vector<bool> seen(program_.StateList.TransitionCount(), false);
    const bool disjoint = Walk(t, seen, false);
    openLookArounds_[lookAround->Serial] = false;
    return disjoint;
  }

  bool Walk(const TRENFAState* t, std::vector<bool>& seen, bool endMatches) {
    for (; t != nullptr; t = t->Next) {
      if (seen[t->Serial]) continue;
      seen[t->Serial] = true;
      if (!StepIsDisjoint(t, seen, endMatches)) return false;
    }
    return true;
  }

  bool StepIsDisjoint(const TRENFAState* t, std::vector<bool>& seen, bool endMatches) {
    const TRENFAStateList& states = program_.StateList;
    switch (t->Kind) {
      case nkEnd:
        return endMatches;
      case nkGroupBegin:
      case nkGroupEnd:
      case nkEmpty:
      case nkLoop:
        // A general loop's body start holds its way out as well as its body.
        return Walk(states.Head(t->TransitTo), seen, endMatches);
      case nkLoopEnd:
        return Walk(AfterLoopEnd(program_, t), seen, endMatches);
      case nkLoopExit:
        // Leaving the enclosing loop or iterating it again: both follow.
        return Walk(states.Head(t->TransitTo), seen, endMatches);
      case nkChar:
      case nkNormal:
      case nkPlus:
        return !t->Code->IsOverlap(repeated_);
      case nkBound:
      case nkStar:
        if (t->Code->IsOverlap(repeated_)) return false;
        return (t->Kind != nkStar && t->Min > 0) || Walk(states.Head(t->TransitTo), seen, endMatches);
      case nkAheadMatch:
        // The body must match from the same character as what follows the
        // look-ahead, so a body that cannot is enough.
        if (TakesOnlyOtherCharacters(states.Head(t->TransitTo), t)) return true;
        [[fallthrough]];
      case nkAheadNoMatch:
      case nkBehindMatch:
      case nkBehindNoMatch:
        // A look-around may fail at the longest end and hold at a shorter
        // one, so reaching the end of the pattern behind it proves nothing:
        // what follows must be unable to start with such a character.
        return TakesOnlyOtherCharacters(LookAroundExit(program_, t), t);
      default:
        return false;
    }
  }

  const TREProgram& program_;
  const TRECode& repeated_;
  std::vector<bool> openLookArounds_;
  int freshLooks_ = 0;
};

// The code a straight loop body must begin with, taking a character (null
// when it may begin otherwise).
const TRECode* FirstCodeTaken(const TREStraightSteps& body) {
  for (const TREStraightStep& step : body) {
    if (step.Kind == TREStraightStepKind::GroupBegin) continue;
    const bool takes = (step.Kind == TREStraightStepKind::Test && !IsAssertionKind(step.Code->Kind())) ||
                       (step.Kind == TREStraightStepKind::Repeat && step.Min >= 1);
    if (!takes) return nullptr;
    return MatchesCharacterAlone(step.Code) || IsTextCode(step.Code) ? step.Code : nullptr;
  }
  return nullptr;
}

// A greedy general loop gives something back only by ending before an
// iteration that began with its body's first character. When the body is
// one code taking one character, or the loop has at most one iteration of
// a body without choices, and what follows the loop can never start with
// that first character, giving back cannot help: the loop may be
// possessive. A body without choices loses nothing to the cut a possessive
// loop makes when it ends.
bool LoopGivesNothingBack(const TREProgram& program, const TRENFAState* loop,
                          const std::vector<TRECode*>& oneCodeLookArounds) {
  const TRECode* first = LeafLoopCode(program, loop);
  if (first == nullptr && loop->Min == 0 && loop->Max == 1) {
    TREStraightSteps body;
    if (BuildStraightLoopBody(program, loop, &oneCodeLookArounds, body)) first = FirstCodeTaken(body);
  }
  if (first == nullptr) return false;
  const TRENFAState* exit = program.StateList.Head(loop->TransitTo);
  return TContinuationCheck(program, *first).Disjoint(program.StateList.Head(exit->TransitTo));
}

// A repeat of one code whose continuation can never start with a character
// the code matches gives nothing back on failure, so it may drop its
// back-track entries. The whole continuation is examined (every
// alternative, through groups and enclosing loops), so no match is lost.
// General loops follow (see LoopGivesNothingBack); an inner loop made
// possessive can make the body of an outer one free of choices, so they are
// looked at until none changes.
void MakeRepeatsPossessive(TREProgram& program, const std::vector<TRECode*>& oneCodeLookArounds) {
  // A group reached by a call returns to a continuation chosen at run time.
  if (program.HasGoSub) return;
  for (TRELoopStateItem& item : program.LoopStates) {
    TRENFAState* t = item.Transition;
    if (t->Kind != nkStar && t->Kind != nkPlus && t->Kind != nkBound) continue;
    if (t->LoopKind != lkGreedy && t->LoopKind != lkAny && t->LoopKind != lkCombiningSequence) continue;
    // A count fixed at one number ('\d{3}') leaves no choice to give back,
    // whatever follows.
    const bool fixedCount = t->Kind == nkBound && t->Min == t->Max && t->LoopKind == lkGreedy;
    if (fixedCount || TContinuationCheck(program, *t->Code).Disjoint(program.StateList.Head(t->TransitTo))) {
      t->LoopKind = lkPossessive;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (TRELoopStateItem& item : program.LoopStates) {
      TRENFAState* t = item.Transition;
      if (t->Kind != nkLoop || t->LoopKind != lkGreedy) continue;
      if (LoopGivesNothingBack(program, t, oneCodeLookArounds)) {
        // The loop's way out and body end carry its kind as well.
        t->LoopKind = lkPossessive;
        program.StateList.Head(t->TransitTo)->LoopKind = lkPossessive;
        program.StateList.Head(t->ExtendTo)->LoopKind = lkPossessive;
        changed = true;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Lead strings

bool AddLeadCode(TRESearchPlan& plan, const TRECode* code) {
  if (IsSetCodeKind(code->Kind())) {
    plan.LeadMap.AddExact(const_cast<TRECode*>(code));
    return true;
  }
  switch (code->Kind()) {
    case TRECodeKind::Char:
    case TRECodeKind::Literal: {
      const auto* text = static_cast<const TRETextCode*>(code);
      const char32_t first = text->FirstCodePoint();
      const TRECompareOptions options = text->GetCompareOptions();
      plan.LeadMap.Add(first, options);
      // A subject character whose own fold is this one starts a match too,
      // though the variants of the folded form may not reach it (µ folds to
      // U+039C under the case fold, whose lower case is U+03BC).
      if (!options.IsEmpty() && first < 0x10000) {
        for (char16_t unit : FoldStartUnits(FoldChar(first, options), options)) plan.LeadMap.Add(unit, {});
      }
      return true;
    }
    case TRECodeKind::CharClass: {
      const auto* charClass = static_cast<const TRECharClassCode*>(code);
      if (IsExactLeadClass(*charClass)) {
        plan.LeadMap.AddExact(const_cast<TRECode*>(code));
        return true;
      }
      // Under the width fold the class looks a half-width letter up together
      // with a following sound mark (a bare ｶ is カ, not ガ), so a negated
      // class cannot be told by single characters; a positive one holds
      // every folded form, so its members are a safe superset.
      if (charClass->IsNegative() || charClass->HasSubCodes()) return false;
      for (const WideString& member : charClass->GetMap().MapToList()) {
        int units = 1;
        plan.LeadMap.Add(ReadCodePoint(member.data(), member.data() + member.size(), units), {});
      }
      return true;
    }
    default:
      return false;
  }
}

bool WalkLeads(const TREProgram& program, TRESearchPlan& plan, const TRENFAState* t, int depth) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    switch (t->Kind) {
      case nkGroupBegin:
      case nkEmpty:
      case nkAheadMatch:
      case nkDefine:
        if (!WalkLeads(program, plan, Head(program, t->Kind == nkDefine ? t->ExtendTo : t->TransitTo), depth + 1)) {
          return false;
        }
        break;
      case nkBehindMatch:
      case nkBehindNoMatch:
      case nkAheadNoMatch:
        // Zero-width: what follows the assertion starts at the same place.
        if (!WalkLeads(program, plan, Head(program, Head(program, t->ExtendTo)->TransitTo), depth + 1)) return false;
        break;
      case nkNormal:
      case nkChar:
      case nkPlus:
        if (IsAssertionKind(t->Code->Kind())) {
          if (!WalkLeads(program, plan, Head(program, t->TransitTo), depth + 1)) return false;
          break;
        }
        if (!AddLeadCode(plan, t->Code)) return false;
        break;
      case nkStar:
        if (!AddLeadCode(plan, t->Code)) return false;
        if (!WalkLeads(program, plan, Head(program, t->TransitTo), depth + 1)) return false;
        break;
      case nkBound:
        if (!AddLeadCode(plan, t->Code)) return false;
        if (t->Min == 0 && !WalkLeads(program, plan, Head(program, t->TransitTo), depth + 1)) return false;
        break;
      case nkLoop: {
        if (t->Min != 0) {
          if (!WalkLeads(program, plan, Head(program, t->TransitTo)->Next, depth + 1)) return false;
          break;
        }
        const TRENFAState* exit = Head(program, t->TransitTo);
        if (!WalkLeads(program, plan, exit->Next, depth + 1)) return false;
        if (!WalkLeads(program, plan, Head(program, exit->TransitTo), depth + 1)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

void SetupLeadStrings(const TREProgram& program, const TGroupCollection& groups, bool offsetSearchSafe,
                      TRESearchPlan& plan) {
  const TRENFAState* entry = Head(program, program.EntryState);
  TREOptimizeDataList leads;
  program.OptimizeData.GetLeadCode(program.BranchCount, leads);
  if (program.LeadingAnyHead != nullptr && LeadingAnyIsReferenced(program, groups)) {
    std::erase_if(leads, [&program](const TREOptimizeData* lead) { return lead->Code == program.LeadingAnyHead; });
  }
  bool decided = false;
  if (leads.size() == 1 && (offsetSearchSafe || leads[0]->Offset <= 0)) {
    const TREOptimizeData& lead = *leads[0];
    plan.LeadOffset = lead.Offset;
    const TRECode* code = lead.Code;
    if (IsTextCode(code)) {
      LoadSearcher(plan.LeadLiteral, code);
      const TRENFAState* after = entry != nullptr ? Head(program, entry->TransitTo) : nullptr;
      const bool wholePattern = entry != nullptr && entry->Next == nullptr && entry->Kind == nkChar &&
                                after != nullptr && after->Kind == nkEnd;
      plan.LeadCharMode = wholePattern ? lcmSimple : lcmFirstLiteral;
      decided = true;
    } else if (code->Kind() == TRECodeKind::LineHead) {
      plan.LeadCharMode = static_cast<const TRELineHeadCode*>(code)->GetOptions().Contains(roMultiLine) ? lcmLineTop
                                                                                                    : lcmTextTop;
      decided = true;
    } else if (code->Kind() == TRECodeKind::TextHead) {
      plan.LeadCharMode = lcmTextTop;
      decided = true;
    }
  } else if (leads.size() > 1) {
    bool allHeads = true;
    bool anyLineHead = false;
    for (const TREOptimizeData* lead : leads) {
      const TRECodeKind kind = lead->Code->Kind();
      allHeads = allHeads && (kind == TRECodeKind::LineHead || kind == TRECodeKind::TextHead);
      if (kind == TRECodeKind::LineHead && static_cast<const TRELineHeadCode*>(lead->Code)->GetOptions().Contains(roMultiLine)) {
        anyLineHead = true;
      }
    }
    if (allHeads) {
      plan.LeadCharMode = anyLineHead ? lcmLineTop : lcmTextTop;
      decided = true;
    }
  }
  if (decided) {
    if (plan.LeadCharMode == lcmLineTop && WalkLeads(program, plan, entry, 0) && !plan.LeadMap.IsEmpty()) {
      plan.LeadMap.Seal();
    } else {
      plan.LeadMap.Clear();
    }
    return;
  }
  if (const TRECode* behind = FindLeadBehindLiteral(program)) {
    LoadSearcher(plan.LeadLiteral, behind);
    plan.LeadCharMode = lcmBehindLiteral;
    return;
  }
  if (WalkLeads(program, plan, entry, 0) && !plan.LeadMap.IsEmpty()) {
    plan.LeadMap.Seal();
    plan.LeadCharMode = lcmMap;
    // A map of many characters stops often; the few literals behind it are
    // found by vector scans instead, and attempts start only where one lies.
    std::vector<const TRECode*> literals;
    if (!plan.LeadMap.ScansAllUnits() && CollectEntryLiterals(program, entry, 0, MaxLeadLiterals, literals) &&
        literals.size() >= 2) {
      for (const TRECode* literal : literals) LoadSearcher(plan.LeadLiterals.Add(), literal);
      plan.LeadMap.Clear();
      plan.LeadCharMode = lcmLiteralSet;
      return;
    }
    // More literals than that: the map finds where one may begin and the
    // tree of them tells at once whether one does.
    literals.clear();
    if (CollectEntryLiterals(program, entry, 0, MaxTrieLiterals, literals) && literals.size() > MaxLeadLiterals &&
        std::all_of(literals.begin(), literals.end(), [](const TRECode* literal) {
          return static_cast<const TRETextCode*>(literal)->ComparesPlainly();
        })) {
      for (const TRECode* literal : literals) plan.LeadTrie.Add(static_cast<const TRETextCode*>(literal)->GetText());
      plan.LeadTrie.Seal();
    }
    return;
  }
  plan.LeadMap.Clear();
  plan.LeadCodes.clear();
  if (leads.size() >= 2) {
    for (const TREOptimizeData* lead : leads) plan.LeadCodes.push_back(lead->Code);
    plan.LeadCharMode = lcmHasLead;
    return;
  }
  // Without a usable lead record the first transitions themselves still
  // tell where an attempt can start: one of their codes must match there.
  const bool entryCodes = CollectEntryCodes(program, plan, entry, 0) && !plan.LeadCodes.empty();
  plan.LeadCharMode = entryCodes ? lcmHasLead : lcmNone;
  if (plan.LeadCharMode == lcmNone) plan.LeadCodes.clear();
}

// The literals of which one begins every attempt, through group begins and
// word boundaries; false when some way in does not begin with a literal.
bool CollectEntryLiterals(const TREProgram& program, const TRENFAState* t, int depth, int limit,
                          std::vector<const TRECode*>& literals) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    const bool boundary = (t->Kind == nkNormal || t->Kind == nkChar) && t->Code->Kind() == TRECodeKind::Boundary;
    if (t->Kind == nkGroupBegin || t->Kind == nkEmpty || boundary) {
      if (!CollectEntryLiterals(program, Head(program, t->TransitTo), depth + 1, limit, literals)) return false;
    } else if ((t->Kind == nkNormal || t->Kind == nkChar) && IsTextCode(t->Code)) {
      literals.push_back(t->Code);
    } else {
      return false;
    }
    if (static_cast<int>(literals.size()) > limit) return false;
  }
  return true;
}

// The codes of the transitions an attempt begins with, through group
// begins; false when some way in does not start with a code.
bool CollectEntryCodes(const TREProgram& program, TRESearchPlan& plan, const TRENFAState* t, int depth) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    switch (t->Kind) {
      case nkGroupBegin:
        if (!CollectEntryCodes(program, plan, Head(program, t->TransitTo), depth + 1)) return false;
        break;
      case nkNormal:
      case nkChar:
      case nkPlus:
        plan.LeadCodes.push_back(t->Code);
        break;
      case nkBound:
        if (t->Min == 0) return false;
        plan.LeadCodes.push_back(t->Code);
        break;
      default:
        return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Pre-match strings

void SetupPreMatchStrings(const TREProgram& program, bool offsetSearchSafe, bool windowCutSafe,
                          TRESearchPlan& plan) {
  plan.PreMatchMode = pmNone;
  plan.PreMatchLiterals.Clear();
  // Cutting the window after the last tail literal would hide text that a
  // look-ahead or an end anchor must see.
  const bool mayCutWindow = !program.HasLookAhead && !program.HasEndAnchor && offsetSearchSafe && windowCutSafe;
  const TREOptimizeData* tail = program.OptimizeData.GetTailCode();
  if (tail != nullptr && !IsTextCode(tail->Code)) tail = nullptr;
  if (tail != nullptr) {
    if (tail->Offset >= 0 && offsetSearchSafe) {
      LoadSearcher(plan.PreMatchLiterals.Add(), tail->Code);
      plan.AnchorOffset = tail->Offset;
      plan.LeadCharMode = lcmAnchor;
      return;
    }
    if (mayCutWindow) {
      LoadSearcher(plan.PreMatchLiterals.Add(), tail->Code);
      plan.PreMatchMode = pmTail;
    }
  }
  TREOptimizeDataList anchors;
  program.OptimizeData.GetAnchorCode(program.BranchCount, anchors);
  if (anchors.empty()) {
    // Every match ends with the tail literal: where it no longer occurs,
    // no attempt can match, however the run would get there (a search
    // without verbs or callouts may skip those attempts).
    if (plan.PreMatchMode == pmNone && tail != nullptr && offsetSearchSafe) {
      LoadSearcher(plan.PreMatchLiterals.Add(), tail->Code);
      plan.PreMatchMode = pmExitst;
    }
    return;
  }
  if (anchors.size() != 1) {
    if (plan.PreMatchMode == pmTail) return;
    for (const TREOptimizeData* anchor : anchors) {
      if (!IsTextCode(anchor->Code)) {
        plan.PreMatchLiterals.Clear();
        plan.PreMatchMode = pmNone;
        return;
      }
    }
    for (const TREOptimizeData* anchor : anchors) {
      LoadSearcher(plan.PreMatchLiterals.Add(), anchor->Code);
      if (anchor->Branch > 0) plan.PreMatchMode = pmBranch;
    }
    if (plan.PreMatchMode != pmBranch) plan.PreMatchMode = pmExitst;
    return;
  }
  const TREOptimizeData& anchor = *anchors[0];
  if (!IsTextCode(anchor.Code)) return;
  const int offset = offsetSearchSafe ? anchor.Offset : -1;
  if (plan.PreMatchMode == pmTail && offset < 0) return;
  plan.PreMatchLiterals.Clear();
  LoadSearcher(plan.PreMatchLiterals.Add(), anchor.Code);
  if (offset < 0) {
    plan.PreMatchMode = pmExitst;
  } else {
    plan.PreMatchMode = pmNone;
    plan.AnchorOffset = offset;
    plan.LeadCharMode = lcmAnchor;
  }
}

// ---------------------------------------------------------------------------
// Literals at a fixed offset

// Characters a leaf takes wherever it matches: none for an assertion, one
// for a set, class or '.', the literal's for a literal; -1 for any other
// leaf (\X, \R, back references) and where a width fold may join a sound
// mark to its letter.
int FixedCharLength(const TRECode* code) {
  const TRECodeKind kind = code->Kind();
  if (IsAssertionKind(kind)) return 0;
  if (IsSetCodeKind(kind) || kind == TRECodeKind::AnyChar) return code->GetCharLength();
  if (kind == TRECodeKind::Char || kind == TRECodeKind::Literal) {
    return static_cast<const TRETextCode*>(code)->GetOptions().Contains(roIgnoreWidth) ? -1 : code->GetCharLength();
  }
  if (kind == TRECodeKind::CharClass) {
    return static_cast<const TRECharClassCode*>(code)->GetOptions().Contains(roIgnoreWidth) ? -1 : code->GetCharLength();
  }
  return -1;
}

// The texts of the plain literals one of which begins every way in from t;
// empty when some way in begins otherwise or with a folded literal.
std::vector<WideString> PlainEntryTexts(const TREProgram& program, const TRENFAState* t) {
  std::vector<const TRECode*> literals;
  std::vector<WideString> texts;
  if (!CollectEntryLiterals(program, t, 0, MaxOffsetLiterals, literals)) return texts;
  for (const TRECode* literal : literals) {
    const auto* text = static_cast<const TRETextCode*>(literal);
    if (!text->ComparesPlainly()) return {};
    texts.push_back(text->GetText());
  }
  return texts;
}

// The steps every attempt begins with, one after another, all taking a
// fixed number of characters (group begins and ends, leaves and counted
// repeats of them, zero-width tests, look-arounds): before each, one of the
// literals that begin every way on from there lies at a known offset from
// the attempt start. Of those sets past the start, the one with the longest
// shortest literal is searched for (lcmOffsetLiterals); its occurrences are
// rarer than the starts any other lead mode finds. Not with (*ACCEPT),
// which ends a match before the literal, or calls, which run other ways.
void SetupOffsetLiterals(const TREProgram& program, TRESearchPlan& plan) {
  if (AnyTransition(program, [](const TRENFAState& t) { return t.Kind == nkAccept || t.Kind == nkGoSub; })) return;
  TREOffsetLiterals best;
  TREOffsetLiterals candidate;
  long offset = 0;
  const TRENFAState* t = Head(program, program.EntryState);
  for (int steps = 0; t != nullptr && steps < program.StateList.TransitionCount() && offset <= MaxLiteralOffset;
       ++steps) {
    if (offset > 0 && candidate.Set(PlainEntryTexts(program, t), static_cast<int>(offset)) &&
        candidate.ShortestLength() > best.ShortestLength()) {
      best = candidate;
    }
    if (t->Next != nullptr) break;
    bool goesOn = true;
    switch (t->Kind) {
      case nkEmpty:
      case nkGroupBegin:
      case nkGroupEnd:
        break;
      case nkNormal:
      case nkChar:
      case nkBound: {
        const int length = FixedCharLength(t->Code);
        const int times = t->Kind == nkBound ? t->Min : 1;
        goesOn = length >= 0 && (t->Kind != nkBound || t->Min == t->Max);
        if (goesOn) offset += static_cast<long>(std::min(times, MaxLiteralOffset + 1)) * length;
        break;
      }
      case nkAheadMatch:
      case nkAheadNoMatch:
      case nkBehindMatch:
      case nkBehindNoMatch:
        t = LookAroundExit(program, t);
        continue;
      default:
        goesOn = false;
        break;
    }
    if (!goesOn) break;
    t = Head(program, t->TransitTo);
  }
  if (best.IsEmpty()) return;
  // Line tops are few: a literal of two units may be met more often.
  if (plan.LeadCharMode == lcmLineTop && best.ShortestLength() < MinLiteralOverLineTops) return;
  // An anchor literal is given up only for literals as long.
  if (plan.LeadCharMode == lcmAnchor) {
    if (best.ShortestLength() < static_cast<int>(plan.PreMatchLiterals.GetItem(0).FindText().size())) return;
    plan.PreMatchLiterals.Clear();
  }
  plan.OffsetLiterals = std::move(best);
  plan.LeadCharMode = lcmOffsetLiterals;
}

// ---------------------------------------------------------------------------
// Attempt tests, leaf loops and memo keys

// True when what follows the way out of a loop is only group ends and
// empty steps up to the end of the pattern: once the loop is left in the
// attempt's own run (outside any call), the match is found.
bool NothingCanFailAfter(const TREProgram& program, const TRENFAState* exit) {
  const TRENFAState* t = Head(program, exit->TransitTo);
  for (int steps = 0; t != nullptr && steps < program.StateList.Count(); ++steps) {
    if (t->Next != nullptr) return false;
    if (t->Kind == nkEnd) return true;
    if (t->Kind != nkGroupEnd && t->Kind != nkEmpty) return false;
    t = Head(program, t->TransitTo);
  }
  return false;
}

// A greedy loop tries the ends of its iterations from the last one down, a
// possessive one only the last: when each iteration is one character of one
// code, that is what a repeat of the code does, without the loop's
// per-iteration back-track entries and counter changes. The body's own
// transitions are then never run, so nothing reads the loop's counter.
void PrepareLeafLoops(const TREProgram& program, TRESearchPlan& plan) {
  for (size_t index = 0; index < program.LoopStates.size(); ++index) {
    const TRENFAState* loop = program.LoopStates[index].Transition;
    if (loop == nullptr || loop->Kind != nkLoop) continue;
    if (loop->LoopKind != lkGreedy && loop->LoopKind != lkPossessive) continue;
    // Inside another loop the repeat's memo key would hold only the outer
    // counters, not the loop's own way out: the memo would then cut other
    // empty iterations of the outer loop and leave other captures.
    if (!loop->EnclosingLoops.empty()) continue;
    if (LeafLoopCode(program, loop) == nullptr) continue;
    plan.LeafLoopExits[index] = Head(program, loop->TransitTo);
  }
}

// Zero-width steps (group begins, look-arounds, assertions) lead from the
// entry to the first code that takes characters, on the one way in; an
// attempt where that code, an assertion or a one-code look-around before it
// fails, fails. Without verbs, callouts or calls (the memo's condition)
// such an attempt leaves nothing behind either, so it need not be set up.
void PrepareAttemptTests(const TREProgram& program, TRESearchPlan& plan) {
  plan.AttemptTests.clear();
  if (program.MemoUnsafe) return;
  CollectAttemptTests(program, plan);
  // All must pass, so the cheap code tests go first.
  std::stable_partition(plan.AttemptTests.begin(), plan.AttemptTests.end(),
                        [](const TREAttemptTest& test) { return test.LookAround == nullptr; });
}

void CollectAttemptTests(const TREProgram& program, TRESearchPlan& plan) {
  const TRENFAState* t = Head(program, program.EntryState);
  for (int steps = 0; t != nullptr && t->Next == nullptr && steps < program.StateList.Count(); ++steps) {
    switch (t->Kind) {
      case nkNormal:
      case nkChar:
        plan.AttemptTests.push_back({t->Code, nullptr});
        if (dynamic_cast<const TREAssertionCode*>(t->Code) == nullptr) return;
        t = Head(program, t->TransitTo);
        break;
      case nkPlus:
        plan.AttemptTests.push_back({t->Code, nullptr});
        return;
      case nkBound:
        if (t->Min > 0) plan.AttemptTests.push_back({t->Code, nullptr});
        return;
      case nkEmpty:
      case nkGroupBegin:
        t = Head(program, t->TransitTo);
        break;
      case nkAheadMatch:
      case nkAheadNoMatch:
      case nkBehindMatch:
      case nkBehindNoMatch:
        if (plan.OneCodeLookArounds[t->Serial] != nullptr) {
          plan.AttemptTests.push_back({plan.OneCodeLookArounds[t->Serial], t});
        }
        t = Head(program, Head(program, t->ExtendTo)->TransitTo);
        break;
      default:
        return;
    }
  }
}

void PrepareLookAroundTests(const TREProgram& program, std::vector<TRECode*>& oneCodeLookArounds) {
  for (int state = 0; state < program.StateList.Count(); ++state) {
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      const bool ahead = t->Kind == nkAheadMatch || t->Kind == nkAheadNoMatch;
      const bool behind = t->Kind == nkBehindMatch || t->Kind == nkBehindNoMatch;
      if (!ahead && !behind) continue;
      if (behind && (program.HasWidthFold || t->Min != t->Max || t->Min < 0)) continue;
      const TRENFAState* body = Head(program, t->TransitTo);
      if (body == nullptr || body->Next != nullptr) continue;
      if (body->Kind != nkNormal && body->Kind != nkChar) continue;
      if (body->TransitTo != t->ExtendTo) continue;
      const TRENFAState* end = Head(program, t->ExtendTo);
      if (end == nullptr || end->Next != nullptr || end->Kind != nkMatchEnd) continue;
      oneCodeLookArounds[t->Serial] = body->Code;
    }
  }
}

// The memo may only skip a (transition, position) pair whose outcome depends
// on nothing else. Counters of enclosing loops are part of the key, clamped
// where higher counts behave alike; a transition whose key would not fit
// is simply not memoised.
void PrepareMemoKeys(const TREProgram& program, TRESearchPlan& plan) {
  plan.FinalLoops.assign(program.LoopStates.size(), false);
  for (int state = 0; state < program.StateList.Count(); ++state) {
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      if (t->Kind == nkLoopExit && t->LoopIndex >= 0) plan.FinalLoops[t->LoopIndex] = NothingCanFailAfter(program, t);
    }
  }
  const int count = program.StateList.TransitionCount();
  plan.MemoLayout.assign(count, TREMemoLayout{});
  if (program.MemoUnsafe || count >= (1 << SerialBits)) return;
  for (int state = 0; state < program.StateList.Count(); ++state) {
    for (const TRENFAState* t = program.StateList.Head(state); t != nullptr; t = t->Next) {
      TREMemoLayout& layout = plan.MemoLayout[t->Serial];
      uint64_t space = 1;
      bool insidePossessive = false;
      for (int loopIndex : t->EnclosingLoops) {
        const TRENFAState* loop = program.LoopStates[loopIndex].Transition;
        // Leaving a possessive loop drops entries pushed before this
        // transition was reached, so a failure here proves nothing.
        insidePossessive = insidePossessive || loop->LoopKind == lkPossessive;
        const int clamp = loop->Max >= UnboundedRepeat ? loop->Min : loop->Max;
        layout.ClampMax.push_back(clamp);
        space *= static_cast<uint64_t>(2 * (clamp + 1));
        if (space >= LoopKeyLimit) break;
      }
      layout.Usable = space < LoopKeyLimit && !insidePossessive;
    }
  }
}

// Tests and repeats of codes that answer each ASCII unit alone learn their
// answers: in tags, names and attributes most units a straight attempt
// tests are ASCII.
void LearnAsciiAnswers(TREStraightSteps& steps) {
  for (TREStraightStep& step : steps) {
    if (step.Kind != TREStraightStepKind::Test && step.Kind != TREStraightStepKind::Repeat) continue;
    const TRECode& code = *step.Code;
    const bool alone = IsSetCodeKind(code.Kind()) ||
                       (code.Kind() == TRECodeKind::CharClass && IsExactLeadClass(static_cast<const TRECharClassCode&>(code)));
    if (!alone) continue;
    step.AsciiKnown = true;
    for (char16_t unit = 0; unit < 0x80; ++unit) {
      step.AsciiTakes[unit] = AcceptsUnit(code, unit);
    }
  }
}

// The plan from the program as the optimiser left it. windowCutSafe was
// taken before the optimiser made repeats possessive on its own: those
// never give back a character that could have helped.
void BuildSearchPlan(const TREProgram& program, const TGroupCollection& groups, TOptimizeKind kind,
                     bool windowCutSafe, TRESearchPlan& plan) {
  plan = TRESearchPlan{};
  const bool offsetSearchSafe = OffsetSearchIsSafe(program);
  plan.LeafLoopExits.assign(program.LoopStates.size(), nullptr);
  plan.OneCodeLookArounds.assign(program.StateList.TransitionCount(), nullptr);
  PrepareMemoKeys(program, plan);
  if (!OptimizesRunTime(kind)) return;
  PrepareLookAroundTests(program, plan.OneCodeLookArounds);
  PrepareLeafLoops(program, plan);
  TREStraightProgram& straight = plan.StraightProgram;
  plan.Straight = BuildStraightProgram(program, &plan.OneCodeLookArounds, straight.Steps);
  // A straight attempt tests its first step itself (see TREStraightRunner).
  if (!plan.Straight) PrepareAttemptTests(program, plan);
  LearnAsciiAnswers(straight.Steps);
  const TREStraightSteps& steps = straight.Steps;
  straight.BeginsDoubled = plan.Straight && BeginsWithDoubledCharacter(steps);
  straight.LeadingTests = plan.Straight ? CountLeadingTests(steps) : 0;
  plan.LeadRepeat = FindLeadRepeat(program);
  plan.FirstTests.assign(program.StateList.TransitionCount(), nullptr);
  for (int state = 0; state < program.StateList.Count(); ++state) {
    const TRENFAState* head = program.StateList.Head(state);
    if (head != nullptr) plan.FirstTests[head->Serial] = FirstTestOf(program, head, 0);
  }
  if (VerbBeforeFirstCharacter(program)) return;
  plan.LeadRepeatFollower = FindRepeatFollower(program, plan.LeadRepeat);
  plan.LeadTest = FindLeadTest(program);
  // A straight attempt tests its first steps about as fast as the prefix.
  if (!plan.Straight) plan.AttemptPrefix.Build(program);
  SetupLeadStrings(program, groups, offsetSearchSafe, plan);
  if (plan.LeadCharMode == lcmNone || plan.LeadCharMode == lcmHasLead || plan.LeadCharMode == lcmMap) {
    SetupPreMatchStrings(program, offsetSearchSafe, windowCutSafe, plan);
  }
  // Attempts at line tops or at characters a map allows are still far more
  // than places where a literal lies at a fixed offset from them, and an
  // anchor literal leaves every start up to its offset before it. Modes
  // that begin attempts at a literal keep it.
  const TRELeadCharMode mode = plan.LeadCharMode;
  if (offsetSearchSafe &&
      (mode == lcmLineTop || mode == lcmMap || mode == lcmHasLead || mode == lcmNone || mode == lcmAnchor)) {
    SetupOffsetLiterals(program, plan);
  }
  // An anchor literal chosen over the lead map leaves the map built: it
  // still tells which of the starts before each occurrence can begin a match.
  // Line tops keep theirs likewise (see SetupLeadStrings), and so do
  // literals at a fixed offset found after either.
  plan.ExtraLeadMap = (plan.LeadCharMode == lcmAnchor || plan.LeadCharMode == lcmLineTop ||
                       plan.LeadCharMode == lcmOffsetLiterals) &&
                      !plan.LeadMap.IsEmpty();
}

}  // namespace

void OptimizeProgram(TREProgram& program, const TGroupCollection& groups, TOptimizeKind kind, TRESearchPlan& plan) {
  const bool windowCutSafe = WindowCutIsSafe(program);
  if (OptimizesRunTime(kind)) {
    std::vector<TRECode*> oneCodeLookArounds(program.StateList.TransitionCount(), nullptr);
    PrepareLookAroundTests(program, oneCodeLookArounds);
    MakeRepeatsPossessive(program, oneCodeLookArounds);
  }
  BuildSearchPlan(std::as_const(program), groups, kind, windowCutSafe, plan);
}

}  // namespace mxre
