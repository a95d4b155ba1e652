// Assertion leaves: ^ $ \A \Z \z \b \B \G against the search window;
// covered by tests/regex/leaf_codes_test.cpp.
#include "regex/anchor_codes.h"

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/match_state.h"

namespace mxre {

// The window start matches even without roMultiLine. Otherwise a position matches only under
// roMultiLine, strictly inside the window and after a line-break unit: in "a\nb" it matches before
// 'b', but never after a final "\n".
bool TRELineHeadCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TREMatchState& state = State();
  if (p == state.WindowStart) return true;
  if (!options_.Contains(roMultiLine) || p >= state.WindowEnd) return false;
  // Also between CR and LF: each line-break unit ends a line of its own.
  return p > state.WindowStart && IsLineBreakUnit(p[-1]);
}

bool TRELineTailCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  // At or past the window end, only the exact end matches. A position beyond it fails.
  if (p >= end) return p == end;
  // Without roMultiLine a break matches only as the last unit. In "ab\n", $ matches before the
  // "\n" and again at the end.
  if (!IsLineBreakUnit(*p)) return false;
  return options_.Contains(roMultiLine) || p + 1 == end;
}

bool TRETextHeadCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == State().WindowStart;
}

bool TRETextTailCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  while (p < end && IsLineBreakUnit(*p)) ++p;
  return p == end;
}

bool TRETextEndCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == State().WindowEnd;
}

TREBoundaryCode::TREBoundaryCode(TREMatchState& state, TREOptions options, bool negative)
    : TREAssertionCode(state), options_(options), negative_(negative),
      wordBits_(PredefinedSetBits(TPredefinedSet::Word, options.Contains(roDefinedCharClassLegacy))) {}

// A unit outside the surrogates is looked up in the bit table; \b is
// tested at every start of many searches.
bool TREBoundaryCode::WordCharAt(const char16_t* q, const char16_t* end, int& units) const {
  // A surrogate is decoded as a whole code point, and units reports how far it reaches (2 for a
  // full pair).
  if (!IsSurrogate(*q)) {
    units = 1;
    return InBmpBits(wordBits_, *q);
  }
  return IsWordChar(ReadCodePoint(q, end, units), options_.Contains(roDefinedCharClassLegacy));
}

bool TREBoundaryCode::WordCharBefore(const char16_t* q, const char16_t* start) const {
  // The caller only calls this when q is past start, so q[-1] is readable. A trailing surrogate
  // there makes ReadPrevCodePoint read the pair that ends at q.
  if (!IsSurrogate(q[-1])) return InBmpBits(wordBits_, q[-1]);
  int units = 0;
  return IsWordChar(ReadPrevCodePoint(q, start, units), options_.Contains(roDefinedCharClassLegacy));
}

bool TREBoundaryCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TREMatchState& state = State();
  int units;
  // Outside the window a side counts as non-word. So \b matches at the start of "ab" and after its
  // 'b'.
  const bool wordBefore = p > state.WindowStart && WordCharBefore(p, state.WindowStart);
  const bool wordAfter = p < state.WindowEnd && WordCharAt(p, state.WindowEnd, units);
  // At p=1 in "a b", 'a' is a word character and ' ' is not, so the sides differ. \b holds there
  // and \B (negative_) fails.
  return (wordBefore != wordAfter) != negative_;
}

const char16_t* TREBoundaryCode::WordRunEnd(const char16_t* p) const {
  const char16_t* const end = State().WindowEnd;
  int units = 0;
  while (p < end && WordCharAt(p, end, units)) p += units;
  return p;
}

bool TREGlobalPosCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == State().GlobalPosition();
}

}  // namespace mxre
