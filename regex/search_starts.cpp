// The start-position searches of the match engine: the pre-match check and,
// for each lead mode of the search plan, where attempts begin and where the
// search goes on after a failed one; covered by
// tests/regex/optimize_test.cpp and optimize_modes_test.cpp.
#include <algorithm>

#include "regex/code.h"
#include "regex/leaf_codes.h"
#include "regex/match_engine.h"
#include "regex/messages.h"
#include "regex/unit_scan.h"

namespace mxre {

const char16_t* TREMatchEngine::AdvanceOne(const char16_t* p) const {
  if (p + 1 < state_.WindowEnd && IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) return p + 2;
  return p + 1;
}

// Where the next attempt starts after a failed one at `attempt`; nullptr
// ends the search. A skip position set by a verb is used only when it lies
// beyond the attempt, so the search always moves on.
const char16_t* TREMatchEngine::NextStart(const char16_t* attempt) const {
  if (attemptCommitted_) return nullptr;
  if (skipPosition_ != nullptr && skipPosition_ > attempt) return skipPosition_;
  const char16_t* next = AdvanceOne(attempt);
  if (plan_.LeadRepeat != nullptr && attempt < state_.WindowEnd) {
    // Every start inside the lead repeat's run, and its end, fails as the
    // attempt did (see FindLeadRepeat).
    const char16_t* runEnd = attempt;
    plan_.LeadRepeat->Code->ExecRepeat(runEnd, 0, UnboundedRepeat);
    if (runEnd > attempt) next = AdvanceOne(runEnd);
  }
  // The starts a straight program's first step rules out are passed over.
  if (plan_.Straight) next = TREStraightRunner::FirstPossibleStart(plan_.StraightProgram, next, state_.WindowEnd);
  return next;
}

// When what follows the lead repeat must begin with plan_.LeadRepeatFollower,
// an attempt at q can only succeed if that unit occurs at one of the
// repeat's ends, all of which lie in its run from q: the first occurrence f
// of the unit at or after p must then lie in that run, so the repeat's code
// matches every character from q up to f. Walking back from f over such
// characters gives the lowest such q; no attempt before it can succeed.
// Returns where the search goes on when that is beyond p (the end of the
// window when the unit no longer occurs), or nullptr when the attempt at p
// is worth making. The text between is passed by the vector scan for the
// unit, not character by character.
const char16_t* TREMatchEngine::PassLeadRepeatRun(const char16_t* p) {
  if (plan_.LeadRepeatFollower == 0 || p >= state_.WindowEnd) return nullptr;
  const char16_t* follower = NextFollower(p);
  if (follower == nullptr) return state_.WindowEnd;
  const char16_t* runStart = LeadRunStart(follower, p);
  return runStart == p ? nullptr : runStart;
}

// The first occurrence of the lead repeat's follower unit at or after p
// (null = none), remembered as NextOccurrence remembers literals.
const char16_t* TREMatchEngine::NextFollower(const char16_t* p) {
  KeepLiteralsOfThisSubject();
  TLiteralFound& found = followerFound_;
  const bool stillKnown = found.From != nullptr && p >= found.From && (found.At == nullptr || found.At >= p);
  if (!stillKnown) {
    found.From = p;
    const char16_t* at = FindUnit(p, state_.WindowEnd, plan_.LeadRepeatFollower);
    found.At = at == state_.WindowEnd ? nullptr : at;
  }
  return found.At;
}

// The lowest start q, not below limit, whose run of the lead repeat's code
// reaches end or beyond (end itself when there is none below it). A step of
// the run takes one unit or two (a surrogate pair, which some codes take as
// two characters), so a run from below x passes x or x + 1: once neither
// reaches end, nothing lower does.
const char16_t* TREMatchEngine::LeadRunStart(const char16_t* end, const char16_t* limit) const {
  TRECode* const code = plan_.LeadRepeat->Code;
  bool nextReaches = true;       // the run from x + 1
  bool afterNextReaches = true;  // the run from x + 2
  const char16_t* lowest = end;
  for (const char16_t* x = end; x > limit;) {
    --x;
    int length = 0;
    bool reaches = code->IsEqual(x, length);
    if (reaches && length > 0 && x + length < end) {
      reaches = length == 1 ? nextReaches : length == 2 ? afterNextReaches : true;
    }
    if (reaches && !InsidePair(x, limit)) lowest = x;
    if (!reaches && !nextReaches) break;
    afterNextReaches = nextReaches;
    nextReaches = reaches;
  }
  return lowest;
}

// A start the search's scan found: it is passed over when it fails the
// lead test, and the lead repeat's run from p when that cannot hold a
// match; else an attempt is made.
// Returns where the search goes on (nullptr ends it); matched tells that
// the attempt at p matched.
const char16_t* TREMatchEngine::TryCandidate(const char16_t* p, bool& matched) {
  matched = false;
  // Most plans have no lead repeat follower: a candidate then costs
  // no call before its attempt.
  if (FailsLeadTest(p)) return PastFailedLeadTest(p);
  if (plan_.LeadRepeatFollower != 0) {
    if (const char16_t* past = PassLeadRepeatRun(p)) return past;
  }
  if (TryAt(p)) {
    matched = true;
    return p;
  }
  return NextStart(p);
}

// Where the search goes on after the lead test failed at p. A word
// boundary that fails before a word character fails up to the end of that
// word, so the search goes on there.
const char16_t* TREMatchEngine::PastFailedLeadTest(const char16_t* p) const {
  if (plan_.LeadTest.Code->Kind() == TRECodeKind::Boundary && !plan_.LeadTest.Behind) {
    const auto* boundary = static_cast<const TREBoundaryCode*>(plan_.LeadTest.Code);
    if (!boundary->IsNegative()) {
      const char16_t* runEnd = boundary->WordRunEnd(p);
      if (runEnd > p) return runEnd;
    }
  }
  return AdvanceOne(p);
}

bool TREMatchEngine::SearchEveryPosition(const char16_t* p) {
  while (p != nullptr && p <= state_.WindowEnd) {
    if (state_.WindowEnd - p < program_.MinMatchLength) return false;
    bool matched = false;
    p = TryCandidate(p, matched);
    if (matched) return true;
  }
  return false;
}

bool TREMatchEngine::SearchLeadTest(const char16_t* p) {
  while (p != nullptr && p <= state_.WindowEnd) {
    if (plan_.LeadCharMode == lcmMap) {
      p = plan_.LeadMap.Find(p, state_.WindowEnd);
      if (p == state_.WindowEnd) return false;
      if (!plan_.LeadTrie.IsEmpty() && !plan_.LeadTrie.BeginsAt(p, state_.WindowEnd)) {
        p = AdvanceOne(p);
        continue;
      }
    }
    if (state_.WindowEnd - p < program_.MinMatchLength) return false;
    if (plan_.LeadCharMode != lcmMap && !IsLeadStrings(p)) {
      p = AdvanceOne(p);
      continue;
    }
    bool matched = false;
    p = TryCandidate(p, matched);
    if (matched) return true;
  }
  return false;
}

// p moved back by up to `characters` characters (a surrogate pair is one),
// not before limit.
const char16_t* TREMatchEngine::StepBack(const char16_t* p, int characters, const char16_t* limit) const {
  for (int step = 0; step < characters && p > limit; ++step) {
    --p;
    if (IsLowSurrogate(*p) && p > limit && IsHighSurrogate(p[-1])) --p;
  }
  return p;
}

// `untried` is the lowest start that may still be tried: it moves past every
// failed attempt and past a skip position a verb set.
bool TREMatchEngine::SearchFirstLiteral(const char16_t* p) {
  const char16_t* untried = p;
  const char16_t* from = p;
  const char16_t* found = nullptr;
  int units = 0;
  while (from <= state_.WindowEnd && (found = plan_.LeadLiteral.Find(from, state_.WindowEnd, units)) != nullptr) {
    const char16_t* attempt = plan_.LeadOffset > 0 ? StepBack(found, plan_.LeadOffset, untried) : found;
    if (InsidePair(attempt, p)) {
      from = found + 1;
      continue;
    }
    if (FailsLeadTest(attempt)) {
      untried = AdvanceOne(attempt);
    } else {
      if (TryAt(attempt)) return true;
      untried = NextStart(attempt);
      if (untried == nullptr) return false;
    }
    from = std::max(found + 1, untried);
  }
  return false;
}

bool TREMatchEngine::SearchSimple(const char16_t* p) {
  int units = 0;
  const char16_t* found = plan_.LeadLiteral.Find(p, state_.WindowEnd, units);
  while (found != nullptr && InsidePair(found, p)) found = plan_.LeadLiteral.Find(found + 1, state_.WindowEnd, units);
  if (found == nullptr) return false;
  state_.Groups.Reset();
  BindCaptures();
  TRECapture& whole = Capture(0);
  whole.Start = whole.PendingStart = found;
  whole.End = found + units;
  whole.Success = true;
  state_.AttemptStart = static_cast<int>(whole.Start - state_.SubjectStart) + 1;
  return true;
}

// Attempts where one of the lead literals occurs, nearest first.
bool TREMatchEngine::SearchLiteralSet(const char16_t* p) {
  const char16_t* const start = p;
  while (p != nullptr && p <= state_.WindowEnd) {
    const char16_t* nearest = nullptr;
    for (int i = 0; i < plan_.LeadLiterals.Count(); ++i) {
      const char16_t* at = NextOccurrence(plan_.LeadLiterals, leadLiteralFound_, i, p);
      if (at != nullptr && (nearest == nullptr || at < nearest)) nearest = at;
    }
    if (nearest == nullptr || state_.WindowEnd - nearest < program_.MinMatchLength) return false;
    p = nearest;
    if (InsidePair(p, start) || FailsLeadTest(p)) {
      p = AdvanceOne(p);
      continue;
    }
    if (TryAt(p)) return true;
    p = NextStart(p);
  }
  return false;
}

// Whether q lies between the halves of a surrogate pair, where a search
// from `start` stepping by characters never starts an attempt.
bool TREMatchEngine::InsidePair(const char16_t* q, const char16_t* start) const {
  return q > start && q < state_.WindowEnd && IsLowSurrogate(*q) && IsHighSurrogate(q[-1]);
}

// Attempts right after each occurrence of the lead look-behind's literal.
// The look-behind may see text before the search start, so occurrences that
// begin there count too; each spans the literal's length, so the attempts
// come in order.
bool TREMatchEngine::SearchBehindLiteral(const char16_t* p) {
  const long reach = static_cast<long>(plan_.LeadLiteral.FindText().size());
  const char16_t* from = p - state_.WindowStart > reach ? p - reach : state_.WindowStart;
  const char16_t* untried = p;
  const char16_t* found = nullptr;
  int units = 0;
  while (from <= state_.WindowEnd && (found = plan_.LeadLiteral.Find(from, state_.WindowEnd, units)) != nullptr) {
    const char16_t* attempt = found + units;
    if (attempt >= untried && !InsidePair(attempt, p)) {
      if (state_.WindowEnd - attempt < program_.MinMatchLength) return false;
      if (TryAt(attempt)) return true;
      untried = NextStart(attempt);
      if (untried == nullptr) return false;
    }
    from = found + 1;
  }
  return false;
}

// Whether the extra lead map rules out a start at q.
bool TREMatchEngine::LeadMissing(const char16_t* q) const {
  return plan_.ExtraLeadMap && (q == state_.WindowEnd || !plan_.LeadMap.IsExists(q, state_.WindowEnd));
}

// The first line break at or after p; with the extra lead map, the first
// one followed by a unit the map may take.
const char16_t* TREMatchEngine::NextLineTopBreak(const char16_t* p) const {
  return plan_.ExtraLeadMap ? plan_.LeadMap.FindLineBreakBeforeLead(p, state_.WindowEnd)
                            : FindLineBreak(p, state_.WindowEnd);
}

// Attempts at the search start and right after every line break (also on
// empty lines between two breaks, so a multi-line ^$ finds them), where the
// lead map allows a start.
bool TREMatchEngine::SearchLineTop(const char16_t* p) {
  const char16_t* untried = p;
  if (LeadMissing(p)) {
    if (p == state_.WindowEnd) return false;
    untried = AdvanceOne(p);
  } else {
    if (TryAt(p)) return true;
    untried = NextStart(p);
    if (untried == nullptr) return false;
  }
  // A line top at `untried` follows the unit before it; a skip position set
  // by a verb moves `untried` past the line tops it skips.
  for (const char16_t* q = NextLineTopBreak(untried - 1); q < state_.WindowEnd; q = NextLineTopBreak(q + 1)) {
    if (LeadMissing(q + 1)) continue;
    if (TryAt(q + 1)) return true;
    untried = NextStart(q + 1);
    if (untried == nullptr) return false;
    q = untried - 2;
  }
  return false;
}

// The anchor literal lies at most plan_.AnchorOffset characters after the match
// start: every start in that range before each occurrence is tried once.
bool TREMatchEngine::SearchAnchor(const char16_t* p) {
  const TREQuickSearch& anchor = plan_.PreMatchLiterals.GetItem(0);
  const int reach = program_.HasWidthFold ? plan_.AnchorOffset * 2 : plan_.AnchorOffset;
  const char16_t* untried = p;
  const char16_t* from = p;
  const char16_t* found = nullptr;
  int units = 0;
  while (from <= state_.WindowEnd && (found = anchor.Find(from, state_.WindowEnd, units)) != nullptr) {
    for (const char16_t* q = StepBack(found, reach, untried); q <= found; q = untried) {
      // A frequent anchor (a hyphen) has a lead within reach only now and
      // then: the starts before the next lead are passed over at once.
      if (plan_.ExtraLeadMap) {
        while (q <= found && q < state_.WindowEnd && !plan_.LeadMap.IsExists(q, state_.WindowEnd)) ++q;
        if (q > found) {
          untried = q;
          break;
        }
      }
      if (LeadMissing(q) || InsidePair(q, p) || FailsLeadTest(q)) {
        untried = AdvanceOne(q);
        continue;
      }
      if (TryAt(q)) return true;
      // A skip position set by a verb may lie beyond this occurrence.
      untried = NextStart(q);
      if (untried == nullptr) return false;
    }
    from = std::max(found + 1, untried);
  }
  return false;
}

namespace {

constexpr char16_t SurrogateLow = 0xD800;
constexpr char16_t SurrogateHigh = 0xDFFF;

}  // namespace

// One of the offset literals lies plan_.OffsetLiterals.Offset() characters
// after the start of every match: each occurrence leaves the starts that
// many characters before it. Those are one start, found - offset, unless
// surrogates lie between: a class takes a pair as one character, '.' or a
// literal of a lone surrogate takes one unit of it, so then every start
// from that many characters back (pairs as one) up to found - offset is
// tried.
bool TREMatchEngine::SearchOffsetLiterals(const char16_t* p) {
  const TREOffsetLiterals& literals = plan_.OffsetLiterals;
  const int offset = literals.Offset();
  const char16_t* untried = p;
  const char16_t* from = p;
  for (;;) {
    // An attempt at or after untried has its literal offset units on at least.
    if (state_.WindowEnd - untried < offset) return false;
    from = std::max(from, untried + offset);
    const char16_t* found = literals.Find(from, state_.WindowEnd);
    if (found == nullptr) return false;
    const char16_t* const last = found - offset;
    const char16_t* q = FindUnitInRanges(last, found, &SurrogateLow, &SurrogateHigh, 1) == found
                            ? last
                            : StepBack(found, offset, untried);
    for (; q <= last; q = untried) {
      if (LeadMissing(q) || FailsLeadTest(q) || (IsLowSurrogate(*q) && InsidePair(q, p))) {
        untried = AdvanceOne(q);
        continue;
      }
      if (TryAt(q)) return true;
      untried = NextStart(q);
      if (untried == nullptr) return false;
    }
    from = found + 1;
  }
}

bool TREMatchEngine::LeadTestFails(const char16_t* p) const {
  int length = 0;
  if (!plan_.LeadTest.Behind) return !plan_.LeadTest.Code->IsEqual(p, length);
  bool bodyMatches = false;
  if (p > state_.WindowStart) {
    const char16_t* start = StepBack(p, 1, state_.WindowStart);
    bodyMatches = plan_.LeadTest.Code->IsEqual(start, length) && start + length == p;
  }
  return bodyMatches == plan_.LeadTest.Negative;
}

bool TREMatchEngine::IsLeadStrings(const char16_t* p) const {
  for (const TRECode* code : plan_.LeadCodes) {
    int length = 0;
    if (const_cast<TRECode*>(code)->IsEqual(p, length)) return true;
  }
  return false;
}

// Occurrences found in another subject or up to another window end no
// longer hold.
void TREMatchEngine::KeepLiteralsOfThisSubject() {
  if (literalSubject_ == state_.SubjectStart && literalWindowEnd_ == state_.WindowEnd) return;
  preMatchFound_.assign(plan_.PreMatchLiterals.Count(), TLiteralFound{});
  leadLiteralFound_.assign(plan_.LeadLiterals.Count(), TLiteralFound{});
  followerFound_ = {};
  literalSubject_ = state_.SubjectStart;
  literalWindowEnd_ = state_.WindowEnd;
}

// The first occurrence of literal `index` of `searchers` at or after p
// (null = none). Searches of one subject (ExecNext) start further on each
// time: an occurrence found before still answers while it lies ahead, and
// none found from an earlier start means none from a later one.
const char16_t* TREMatchEngine::NextOccurrence(const TREQuickSearchCollection& searchers,
                                               std::vector<TLiteralFound>& known, int index, const char16_t* p) {
  KeepLiteralsOfThisSubject();
  TLiteralFound& found = known[index];
  const bool stillKnown = found.From != nullptr && p >= found.From && (found.At == nullptr || found.At >= p);
  if (!stillKnown) {
    int units = 0;
    found.From = p;
    found.At = searchers.GetItem(index).Find(p, state_.WindowEnd, units);
  }
  return found.At;
}

bool TREMatchEngine::LiteralFollows(int index, const char16_t* p) {
  return NextOccurrence(plan_.PreMatchLiterals, preMatchFound_, index, p) != nullptr;
}

bool TREMatchEngine::IsPreMatch(const char16_t* p) {
  switch (plan_.PreMatchMode) {
    case pmTail: {
      const TREQuickSearch& tail = plan_.PreMatchLiterals.GetItem(0);
      if (tailWindowEnd_ != state_.WindowEnd || tailLastStart_ == nullptr || p > tailLastStart_) {
        int units = 0;
        const char16_t* found = tail.Find(p, state_.WindowEnd, units);
        if (found == nullptr) return false;
        for (; found != nullptr; found = tail.Find(found + 1, state_.WindowEnd, units)) {
          tailLastStart_ = found;
          tailLastEnd_ = found + units;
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
      for (int i = 0; i < plan_.PreMatchLiterals.Count(); ++i) {
        if (LiteralFollows(i, p)) return true;
      }
      return false;
    case pmNone:
      break;
  }
  RaiseRuntimeError(sNoPreMatchMode);
}

}  // namespace mxre
