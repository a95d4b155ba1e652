// The search optimiser, the search-start half of the match engine:
// possessive repeats, lead strings, lead tests and pre-match checks (the
// searches that use them are in search_starts.cpp); covered by
// tests/regex/optimize_test.cpp.
#include "regex/unicode/char_fold.h"
#include "regex/unit_scan.h"
#include "regex/leaf_codes.h"
#include "regex/match_engine.h"
#include "regex/messages.h"
#include "regex/straight_program.h"

#include <algorithm>

namespace mxre {

namespace {

bool IsTextCode(const TRECode* code) { return code->Kind() == rckChar || code->Kind() == rckLiteral; }


// Zero-width tests: the character at the same position still starts what
// follows them.
bool IsAssertionCode(const TRECode* code) {
  switch (code->Kind()) {
    case rckBoundary:
    case rckLineHead:
    case rckLineTail:
    case rckTextHead:
    case rckTextTail:
    case rckTextEnd:
    case rckGlobalPos:
      return true;
    default:
      return false;
  }
}

void LoadSearcher(TREQuickSearch& searcher, const TRECode* code) {
  const auto* text = static_cast<const TRETextCode*>(code);
  searcher.SetFindText(text->GetText());
  searcher.SetOptions(text->GetCompareOptions());
}

// Depth limit of the lead-character walk: deeper structure gives up.
constexpr int MaxLeadWalkDepth = 64;
// Most literals searched for one by one (lcmLiteralSet).
constexpr int MaxLeadLiterals = 16;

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
      IsSetCodeKind(code->Kind()) || code->Kind() == rckAnyChar ||
      (code->Kind() == rckChar && code->GetLength() == 1 &&
       !static_cast<const TRETextCode*>(code)->GetOptions().Contains(roIgnoreWidth)) ||
      (code->Kind() == rckCharClass && !static_cast<const TRECharClassCode*>(code)->GetOptions().Contains(roIgnoreWidth));
  return oneCharacter ? t : nullptr;
}

// Codes that test the character at a position by looking at it alone.
bool IsOneCharacterTest(const TRECode* code) {
  const TRECodeKind kind = code->Kind();
  if (IsSetCodeKind(kind) || kind == rckAnyChar || kind == rckCharClass) return true;
  return kind == rckChar && static_cast<const TRETextCode*>(code)->GetLength() == 1;
}

// The first transition of every attempt (through group begins), when there
// is only one.
const TRENFAState* SingleEntry(const TREProgram& program) {
  const TRENFAState* t = program.StateList.Head(program.EntryState);
  while (t != nullptr && t->Next == nullptr && t->Kind == nkGroupBegin) t = program.StateList.Head(t->TransitTo);
  return t != nullptr && t->Next == nullptr ? t : nullptr;
}

}  // namespace

// A test of the position alone that every attempt begins with: a word
// boundary, or a look-behind on one character (without the width fold,
// which may join two units into one character). The search asks it itself
// and starts no attempt where it fails.
TREMatchEngine::TLeadTest TREMatchEngine::FindLeadTest(const TREProgram& program) {
  const TRENFAState* t = SingleEntry(program);
  if (t == nullptr) return {};
  if ((t->Kind == nkNormal || t->Kind == nkChar) && t->Code->Kind() == rckBoundary) return {t->Code, false, false};
  const bool behind = t->Kind == nkBehindMatch || t->Kind == nkBehindNoMatch;
  if (!behind || program.HasWidthFold || t->Min != 1 || t->Max != 1) return {};
  const TRENFAState* body = program.StateList.Head(t->TransitTo);
  if (body == nullptr || body->Next != nullptr || (body->Kind != nkChar && body->Kind != nkNormal)) return {};
  if (body->TransitTo != t->ExtendTo || !IsOneCharacterTest(body->Code)) return {};
  return {body->Code, true, t->Kind == nkBehindNoMatch};
}

bool TREMatchEngine::FailsLeadTest(const char16_t* p) const {
  if (leadTest_.Code == nullptr) return false;
  int length = 0;
  if (!leadTest_.Behind) return !leadTest_.Code->IsEqual(p, length);
  bool bodyMatches = false;
  if (p > state_.WindowStart) {
    const char16_t* start = StepBack(p, 1, state_.WindowStart);
    bodyMatches = leadTest_.Code->IsEqual(start, length) && start + length == p;
  }
  return bodyMatches == leadTest_.Negative;
}

namespace {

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
  const bool pureTest = IsSetCodeKind(kind) || kind == rckChar || kind == rckLiteral || kind == rckCharClass ||
                        kind == rckAnyChar;
  return pureTest ? t->Code : nullptr;
}

}  // namespace

void TREMatchEngine::Optimize(TREProgram& program, TOptimizeKind kind) {
  leadCharMode_ = lcmNone;
  preMatchMode_ = pmNone;
  leadList_.clear();
  quickSearch_.Clear();
  quickSearchCollection_.Clear();
  leadLiterals_.Clear();
  leadMap_.Clear();
  leadCodes_.clear();
  leadOffset_ = 0;
  anchorOffset_ = 0;
  offsetSearchSafe_ = OffsetSearchIsSafe(program);
  // Taken before the optimiser makes repeats possessive on its own: those
  // never give back a character that could have helped.
  windowCutSafe_ = WindowCutIsSafe(program);
  leadRepeat_ = nullptr;
  leadRepeatFollower_ = 0;
  firstTests_.clear();
  leadTest_ = {};
  extraLeadMap_ = false;
  PrepareMemoKeys();
  leafLoopExits_.assign(program.LoopStates.size(), nullptr);
  oneCodeLookArounds_.assign(program.StateList.TransitionCount(), nullptr);
  attemptTests_.clear();
  straight_ = false;
  straightDoubled_ = false;
  straightTestsFirst_ = false;
  straightSteps_.clear();
  ClearMemo();
  if (kind != opRuntimeOnly && kind != opBoth) return;
  PrepareLookAroundTests();
  MakeRepeatsPossessive(program, oneCodeLookArounds_);
  // Transitions inside the loops just made possessive may not be memoised.
  PrepareMemoKeys();
  PrepareLeafLoops();
  straight_ = BuildStraightProgram(program, &oneCodeLookArounds_, straightSteps_);
  // A straight attempt tests its first step itself (see RunStraight).
  if (!straight_) PrepareAttemptTests();
  straightDoubled_ = straight_ && BeginsWithDoubledCharacter(straightSteps_);
  straightTestsFirst_ = !straightSteps_.empty() && straightSteps_.front().Group < 0 &&
                        (straightSteps_.front().Kind == skUnit || straightSteps_.front().Kind == skTest ||
                         straightSteps_.front().Kind == skLookAround);
  leadRepeat_ = FindLeadRepeat(program);
  firstTests_.assign(program.StateList.TransitionCount(), nullptr);
  for (int state = 0; state < program.StateList.Count(); ++state) {
    const TRENFAState* head = program.StateList.Head(state);
    if (head != nullptr) firstTests_[head->Serial] = FirstTestOf(program, head, 0);
  }
  if (VerbBeforeFirstCharacter(program)) return;
  leadRepeatFollower_ = FindRepeatFollower(program, leadRepeat_);
  leadTest_ = FindLeadTest(program);
  SetupLeadStrings();
  if (leadCharMode_ == lcmNone || leadCharMode_ == lcmHasLead || leadCharMode_ == lcmMap) SetupPreMatchStrings();
  // An anchor literal chosen over the lead map leaves the map built: it
  // still tells which of the starts before each occurrence can begin a match.
  // Line tops keep theirs likewise (see SetupLeadStrings).
  extraLeadMap_ = (leadCharMode_ == lcmAnchor || leadCharMode_ == lcmLineTop) && !leadMap_.IsEmpty();
}

// ---------------------------------------------------------------------------
// Automatic possessive repeats

namespace {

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
    if (step.Kind == skGroupBegin) continue;
    const bool takes = (step.Kind == skTest && !IsAssertionCode(step.Code)) || (step.Kind == skRepeat && step.Min >= 1);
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
    if (TContinuationCheck(program, *t->Code).Disjoint(program.StateList.Head(t->TransitTo))) {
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

}  // namespace

// ---------------------------------------------------------------------------
// Lead strings

namespace {

// A bracket class the lead map may ask directly: its members are looked up
// one character at a time (the width fold joins a letter and its sound mark).
bool IsExactClass(const TRECharClassCode& charClass) {
  if (charClass.GetOptions().Contains(roIgnoreWidth)) return false;
  for (const auto& subCode : charClass.SubCodes()) {
    if (!IsSetCodeKind(subCode->Kind())) return false;
  }
  return true;
}

}  // namespace

bool TREMatchEngine::AddLeadCode(const TRECode* code) {
  if (IsSetCodeKind(code->Kind())) {
    leadMap_.AddExact(const_cast<TRECode*>(code));
    return true;
  }
  switch (code->Kind()) {
    case rckChar:
    case rckLiteral: {
      const auto* text = static_cast<const TRETextCode*>(code);
      const char32_t first = text->FirstCodePoint();
      const TRECompareOptions options = text->GetCompareOptions();
      leadMap_.Add(first, options);
      // A subject character whose own fold is this one starts a match too,
      // though the variants of the folded form may not reach it (µ folds to
      // U+039C under the case fold, whose lower case is U+03BC).
      if (!options.IsEmpty() && first < 0x10000) {
        for (char16_t unit : FoldStartUnits(FoldChar(first, options), options)) leadMap_.Add(unit, {});
      }
      return true;
    }
    case rckCharClass: {
      const auto* charClass = static_cast<const TRECharClassCode*>(code);
      if (IsExactClass(*charClass)) {
        leadMap_.AddExact(const_cast<TRECode*>(code));
        return true;
      }
      // Under the width fold the class looks a half-width letter up together
      // with a following sound mark (a bare ｶ is カ, not ガ), so a negated
      // class cannot be told by single characters; a positive one holds
      // every folded form, so its members are a safe superset.
      if (charClass->IsNegative() || charClass->HasSubCodes()) return false;
      for (const WideString& member : charClass->GetMap().MapToList()) {
        int units = 1;
        leadMap_.Add(ReadCodePoint(member.data(), member.data() + member.size(), units), {});
      }
      return true;
    }
    default:
      return false;
  }
}

bool TREMatchEngine::WalkLeads(const TRENFAState* t, int depth) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    switch (t->Kind) {
      case nkGroupBegin:
      case nkEmpty:
      case nkAheadMatch:
      case nkDefine:
        if (!WalkLeads(Head(t->Kind == nkDefine ? t->ExtendTo : t->TransitTo), depth + 1)) return false;
        break;
      case nkBehindMatch:
      case nkBehindNoMatch:
      case nkAheadNoMatch:
        // Zero-width: what follows the assertion starts at the same place.
        if (!WalkLeads(Head(Head(t->ExtendTo)->TransitTo), depth + 1)) return false;
        break;
      case nkNormal:
      case nkChar:
      case nkPlus:
        if (IsAssertionCode(t->Code)) {
          if (!WalkLeads(Head(t->TransitTo), depth + 1)) return false;
          break;
        }
        if (!AddLeadCode(t->Code)) return false;
        break;
      case nkStar:
        if (!AddLeadCode(t->Code)) return false;
        if (!WalkLeads(Head(t->TransitTo), depth + 1)) return false;
        break;
      case nkBound:
        if (!AddLeadCode(t->Code)) return false;
        if (t->Min == 0 && !WalkLeads(Head(t->TransitTo), depth + 1)) return false;
        break;
      case nkLoop: {
        if (t->Min != 0) {
          if (!WalkLeads(Head(t->TransitTo)->Next, depth + 1)) return false;
          break;
        }
        const TRENFAState* exit = Head(t->TransitTo);
        if (!WalkLeads(exit->Next, depth + 1)) return false;
        if (!WalkLeads(Head(exit->TransitTo), depth + 1)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

void TREMatchEngine::SetupLeadStrings() {
  program_.OptimizeData.GetLeadCode(program_.BranchCount, leadList_);
  if (program_.LeadingAnyHead != nullptr && LeadingAnyIsReferenced(program_, state_.Groups)) {
    std::erase_if(leadList_, [this](const TREOptimizeData* lead) { return lead->Code == program_.LeadingAnyHead; });
  }
  bool decided = false;
  if (leadList_.size() == 1 && (offsetSearchSafe_ || leadList_[0]->Offset <= 0)) {
    const TREOptimizeData& lead = *leadList_[0];
    leadOffset_ = lead.Offset;
    const TRECode* code = lead.Code;
    if (IsTextCode(code)) {
      LoadSearcher(quickSearch_, code);
      const TRENFAState* entry = Head(program_.EntryState);
      const bool wholePattern = entry != nullptr && entry->Next == nullptr && entry->Kind == nkChar &&
                                Head(entry->TransitTo) != nullptr && Head(entry->TransitTo)->Kind == nkEnd;
      leadCharMode_ = wholePattern ? lcmSimple : lcmFirstLiteral;
      decided = true;
    } else if (code->Kind() == rckLineHead) {
      leadCharMode_ = static_cast<const TRELineHeadCode*>(code)->GetOptions().Contains(roMultiLine) ? lcmLineTop
                                                                                                    : lcmTextTop;
      decided = true;
    } else if (code->Kind() == rckTextHead) {
      leadCharMode_ = lcmTextTop;
      decided = true;
    }
  } else if (leadList_.size() > 1) {
    bool allHeads = true;
    bool anyLineHead = false;
    for (const TREOptimizeData* lead : leadList_) {
      const TRECodeKind kind = lead->Code->Kind();
      allHeads = allHeads && (kind == rckLineHead || kind == rckTextHead);
      if (kind == rckLineHead && static_cast<const TRELineHeadCode*>(lead->Code)->GetOptions().Contains(roMultiLine)) {
        anyLineHead = true;
      }
    }
    if (allHeads) {
      leadCharMode_ = anyLineHead ? lcmLineTop : lcmTextTop;
      decided = true;
    }
  }
  if (decided) {
    if (leadCharMode_ == lcmLineTop && WalkLeads(Head(program_.EntryState), 0) && !leadMap_.IsEmpty()) {
      leadMap_.Seal();
    } else {
      leadMap_.Clear();
    }
    return;
  }
  if (const TRECode* behind = FindLeadBehindLiteral(program_)) {
    LoadSearcher(quickSearch_, behind);
    leadCharMode_ = lcmBehindLiteral;
    return;
  }
  if (WalkLeads(Head(program_.EntryState), 0) && !leadMap_.IsEmpty()) {
    leadMap_.Seal();
    leadCharMode_ = lcmMap;
    // A map of many characters stops often; the few literals behind it are
    // found by vector scans instead, and attempts start only where one lies.
    std::vector<const TRECode*> literals;
    if (!leadMap_.ScansAllUnits() && CollectEntryLiterals(Head(program_.EntryState), 0, literals) &&
        literals.size() >= 2) {
      for (const TRECode* literal : literals) LoadSearcher(leadLiterals_.Add(), literal);
      leadMap_.Clear();
      leadCharMode_ = lcmLiteralSet;
    }
    return;
  }
  leadMap_.Clear();
  leadCodes_.clear();
  if (leadList_.size() >= 2) {
    for (const TREOptimizeData* lead : leadList_) leadCodes_.push_back(lead->Code);
    leadCharMode_ = lcmHasLead;
    return;
  }
  // Without a usable lead record the first transitions themselves still
  // tell where an attempt can start: one of their codes must match there.
  leadCharMode_ = CollectEntryCodes(Head(program_.EntryState), 0) && !leadCodes_.empty() ? lcmHasLead : lcmNone;
  if (leadCharMode_ == lcmNone) leadCodes_.clear();
}

// The literals of which one begins every attempt, through group begins and
// word boundaries; false when some way in does not begin with a literal.
bool TREMatchEngine::CollectEntryLiterals(const TRENFAState* t, int depth, std::vector<const TRECode*>& literals) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    const bool boundary = (t->Kind == nkNormal || t->Kind == nkChar) && t->Code->Kind() == rckBoundary;
    if (t->Kind == nkGroupBegin || t->Kind == nkEmpty || boundary) {
      if (!CollectEntryLiterals(Head(t->TransitTo), depth + 1, literals)) return false;
    } else if ((t->Kind == nkNormal || t->Kind == nkChar) && IsTextCode(t->Code)) {
      literals.push_back(t->Code);
    } else {
      return false;
    }
    if (static_cast<int>(literals.size()) > MaxLeadLiterals) return false;
  }
  return true;
}

// The codes of the transitions an attempt begins with, through group
// begins; false when some way in does not start with a code.
bool TREMatchEngine::CollectEntryCodes(const TRENFAState* t, int depth) {
  if (depth > MaxLeadWalkDepth) return false;
  for (; t != nullptr; t = t->Next) {
    switch (t->Kind) {
      case nkGroupBegin:
        if (!CollectEntryCodes(Head(t->TransitTo), depth + 1)) return false;
        break;
      case nkNormal:
      case nkChar:
      case nkPlus:
        leadCodes_.push_back(t->Code);
        break;
      case nkBound:
        if (t->Min == 0) return false;
        leadCodes_.push_back(t->Code);
        break;
      default:
        return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Pre-match strings

void TREMatchEngine::SetupPreMatchStrings() {
  preMatchMode_ = pmNone;
  quickSearchCollection_.Clear();
  // Cutting the window after the last tail literal would hide text that a
  // look-ahead or an end anchor must see.
  const bool mayCutWindow = !program_.HasLookAhead && !program_.HasEndAnchor && offsetSearchSafe_ && windowCutSafe_;
  const TREOptimizeData* tail = program_.OptimizeData.GetTailCode();
  if (tail != nullptr && !IsTextCode(tail->Code)) tail = nullptr;
  if (tail != nullptr) {
    if (tail->Offset >= 0 && offsetSearchSafe_) {
      LoadSearcher(quickSearchCollection_.Add(), tail->Code);
      anchorOffset_ = tail->Offset;
      leadCharMode_ = lcmAnchor;
      return;
    }
    if (mayCutWindow) {
      LoadSearcher(quickSearchCollection_.Add(), tail->Code);
      preMatchMode_ = pmTail;
    }
  }
  TREOptimizeDataList anchors;
  program_.OptimizeData.GetAnchorCode(program_.BranchCount, anchors);
  if (anchors.empty()) {
    // Every match ends with the tail literal: where it no longer occurs,
    // no attempt can match, however the run would get there (a search
    // without verbs or callouts may skip those attempts).
    if (preMatchMode_ == pmNone && tail != nullptr && offsetSearchSafe_) {
      LoadSearcher(quickSearchCollection_.Add(), tail->Code);
      preMatchMode_ = pmExitst;
    }
    return;
  }
  if (anchors.size() != 1) {
    if (preMatchMode_ == pmTail) return;
    for (const TREOptimizeData* anchor : anchors) {
      if (!IsTextCode(anchor->Code)) {
        quickSearchCollection_.Clear();
        preMatchMode_ = pmNone;
        return;
      }
    }
    for (const TREOptimizeData* anchor : anchors) {
      LoadSearcher(quickSearchCollection_.Add(), anchor->Code);
      if (anchor->Branch > 0) preMatchMode_ = pmBranch;
    }
    if (preMatchMode_ != pmBranch) preMatchMode_ = pmExitst;
    return;
  }
  const TREOptimizeData& anchor = *anchors[0];
  if (!IsTextCode(anchor.Code)) return;
  const int offset = offsetSearchSafe_ ? anchor.Offset : -1;
  if (preMatchMode_ == pmTail && offset < 0) return;
  quickSearchCollection_.Clear();
  LoadSearcher(quickSearchCollection_.Add(), anchor.Code);
  if (offset < 0) {
    preMatchMode_ = pmExitst;
  } else {
    preMatchMode_ = pmNone;
    anchorOffset_ = offset;
    leadCharMode_ = lcmAnchor;
  }
}

bool TREMatchEngine::IsLeadStrings(const char16_t* p) {
  for (const TRECode* code : leadCodes_) {
    int length = 0;
    if (const_cast<TRECode*>(code)->IsEqual(p, length)) return true;
  }
  return false;
}

// The first occurrence of literal `index` of `searchers` at or after p
// (null = none). Searches of one subject (ExecNext) start further on each
// time: an occurrence found before still answers while it lies ahead, and
// none found from an earlier start means none from a later one.
const char16_t* TREMatchEngine::NextOccurrence(TREQuickSearchCollection& searchers, std::vector<TLiteralFound>& known,
                                               int index, const char16_t* p) {
  if (literalSubject_ != state_.SubjectStart || literalWindowEnd_ != state_.WindowEnd) {
    preMatchFound_.assign(quickSearchCollection_.Count(), TLiteralFound{});
    leadLiteralFound_.assign(leadLiterals_.Count(), TLiteralFound{});
    literalSubject_ = state_.SubjectStart;
    literalWindowEnd_ = state_.WindowEnd;
  }
  TLiteralFound& found = known[index];
  const bool stillKnown = found.From != nullptr && p >= found.From && (found.At == nullptr || found.At >= p);
  if (!stillKnown) {
    TREQuickSearch& searcher = searchers.GetItem(index);
    found.From = p;
    found.At = searcher.Exec(p, static_cast<int>(state_.WindowEnd - p)) ? searcher.MatchP() : nullptr;
  }
  return found.At;
}

bool TREMatchEngine::LiteralFollows(int index, const char16_t* p) {
  return NextOccurrence(quickSearchCollection_, preMatchFound_, index, p) != nullptr;
}

bool TREMatchEngine::IsPreMatch(const char16_t* p) {
  const int length = static_cast<int>(state_.WindowEnd - p);
  switch (preMatchMode_) {
    case pmTail: {
      TREQuickSearch& tail = quickSearchCollection_.GetItem(0);
      if (tailWindowEnd_ != state_.WindowEnd || tailLastStart_ == nullptr || p > tailLastStart_) {
        if (!tail.Exec(p, length)) return false;
        tailLastStart_ = tail.MatchP();
        tailLastEnd_ = tail.MatchP() + tail.MatchLength();
        while (tail.ExecNext()) {
          tailLastStart_ = tail.MatchP();
          tailLastEnd_ = tail.MatchP() + tail.MatchLength();
        }
        tailWindowEnd_ = state_.WindowEnd;
      }
      const char16_t* lastEnd = tailLastEnd_;
      if (lastEnd < state_.WindowEnd) {
        savedWindowEnd_ = state_.WindowEnd;
        state_.WindowEnd = lastEnd;
      }
      return true;
    }
    case pmExitst:
      return LiteralFollows(0, p);
    case pmBranch:
      for (int i = 0; i < quickSearchCollection_.Count(); ++i) {
        if (LiteralFollows(i, p)) return true;
      }
      return false;
    case pmNone:
      break;
  }
  RaiseRuntimeError(sNoPreMatchMode);
}

}  // namespace mxre
