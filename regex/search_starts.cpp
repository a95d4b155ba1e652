// The start-position searches, the other half of the search optimiser: for
// each lead mode, where attempts begin and where the search goes on after
// a failed one; covered by tests/regex/optimize_test.cpp and
// optimize_modes_test.cpp.
#include <algorithm>

#include "regex/code.h"
#include "regex/leaf_codes.h"
#include "regex/match_engine.h"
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
  if (leadRepeat_ != nullptr && attempt < state_.WindowEnd) {
    // Every start inside the lead repeat's run, and its end, fails as the
    // attempt did (see FindLeadRepeat).
    const char16_t* runEnd = attempt;
    leadRepeat_->Code->ExecRepeat(runEnd, 0, UnboundedRepeat);
    if (runEnd > attempt) return AdvanceOne(runEnd);
  }
  return AdvanceOne(attempt);
}

// When what follows the lead repeat must begin with leadRepeatFollower_,
// an attempt at p can only succeed if that unit occurs at one of the
// repeat's ends, all of which lie in its run from p. Returns where the
// search goes on when it does not (jumping the run as NextStart does), or
// nullptr when the attempt is worth making.
const char16_t* TREMatchEngine::PassLeadRepeatRun(const char16_t* p) const {
  if (leadRepeatFollower_ == 0 || p >= state_.WindowEnd) return nullptr;
  const char16_t* runEnd = p;
  leadRepeat_->Code->ExecRepeat(runEnd, 0, UnboundedRepeat);
  const char16_t* scanEnd = runEnd < state_.WindowEnd ? runEnd + 1 : state_.WindowEnd;
  if (FindUnit(p, scanEnd, leadRepeatFollower_) != scanEnd) return nullptr;
  return AdvanceOne(runEnd > p ? runEnd : p);
}

// A start the search's scan found: it is passed over when it fails the
// lead test, and the lead repeat's run from p when that cannot hold a
// match; else an attempt is made.
// Returns where the search goes on (nullptr ends it); matched tells that
// the attempt at p matched.
const char16_t* TREMatchEngine::TryCandidate(const char16_t* p, bool& matched) {
  matched = false;
  if (FailsLeadTest(p)) return PastFailedLeadTest(p);
  if (const char16_t* past = PassLeadRepeatRun(p)) return past;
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
  if (leadTest_.Code->Kind() == rckBoundary && !leadTest_.Behind) {
    const auto* boundary = static_cast<const TREBoundaryCode*>(leadTest_.Code);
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
    if (leadCharMode_ == lcmMap) {
      p = leadMap_.Find(p, state_.WindowEnd);
      if (p == state_.WindowEnd) return false;
    }
    if (state_.WindowEnd - p < program_.MinMatchLength) return false;
    if (leadCharMode_ != lcmMap && !IsLeadStrings(p)) {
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
  while (from <= state_.WindowEnd && quickSearch_.Exec(from, static_cast<int>(state_.WindowEnd - from))) {
    const char16_t* found = quickSearch_.MatchP();
    const char16_t* attempt = leadOffset_ > 0 ? StepBack(found, leadOffset_, untried) : found;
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
  bool found = quickSearch_.Exec(p, static_cast<int>(state_.WindowEnd - p));
  while (found && InsidePair(quickSearch_.MatchP(), p)) found = quickSearch_.ExecNext();
  if (!found) return false;
  state_.Groups.Reset();
  BindCaptures();
  TRECapture& whole = Capture(0);
  whole.Start = whole.PendingStart = quickSearch_.MatchP();
  whole.End = quickSearch_.MatchP() + quickSearch_.MatchLength();
  whole.Success = true;
  state_.AttemptStart = static_cast<int>(whole.Start - state_.SubjectStart) + 1;
  return true;
}

// Attempts where one of the lead literals occurs, nearest first.
bool TREMatchEngine::SearchLiteralSet(const char16_t* p) {
  const char16_t* const start = p;
  while (p != nullptr && p <= state_.WindowEnd) {
    const char16_t* nearest = nullptr;
    for (int i = 0; i < leadLiterals_.Count(); ++i) {
      const char16_t* at = NextOccurrence(leadLiterals_, leadLiteralFound_, i, p);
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
  const long reach = static_cast<long>(quickSearch_.FindText().size());
  const char16_t* from = p - state_.WindowStart > reach ? p - reach : state_.WindowStart;
  const char16_t* untried = p;
  while (from <= state_.WindowEnd && quickSearch_.Exec(from, static_cast<int>(state_.WindowEnd - from))) {
    const char16_t* found = quickSearch_.MatchP();
    const char16_t* attempt = found + quickSearch_.MatchLength();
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
  return extraLeadMap_ && (q == state_.WindowEnd || !leadMap_.IsExists(q, state_.WindowEnd));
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
  for (const char16_t* q = FindLineBreak(untried - 1, state_.WindowEnd); q < state_.WindowEnd;
       q = FindLineBreak(q + 1, state_.WindowEnd)) {
    if (LeadMissing(q + 1)) continue;
    if (TryAt(q + 1)) return true;
    untried = NextStart(q + 1);
    if (untried == nullptr) return false;
    q = untried - 2;
  }
  return false;
}

// The anchor literal lies at most anchorOffset_ characters after the match
// start: every start in that range before each occurrence is tried once.
bool TREMatchEngine::SearchAnchor(const char16_t* p) {
  TREQuickSearch& anchor = quickSearchCollection_.GetItem(0);
  const int reach = program_.HasWidthFold ? anchorOffset_ * 2 : anchorOffset_;
  const char16_t* untried = p;
  const char16_t* from = p;
  while (from <= state_.WindowEnd && anchor.Exec(from, static_cast<int>(state_.WindowEnd - from))) {
    const char16_t* found = anchor.MatchP();
    for (const char16_t* q = StepBack(found, reach, untried); q <= found; q = untried) {
      if (LeadMissing(q) || FailsLeadTest(q)) {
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

}  // namespace mxre
