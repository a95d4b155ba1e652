// Assertion leaves: ^ $ \A \Z \z \b \B \G against the search window;
// covered by tests/regex/leaf_codes_test.cpp.
#include "regex/anchor_codes.h"

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/match_state.h"

namespace mxre {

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
  if (p >= end) return p == end;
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

bool TREBoundaryCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TREMatchState& state = State();
  const bool legacy = options_.Contains(roDefinedCharClassLegacy);
  int units;
  const bool wordBefore = p > state.WindowStart && IsWordChar(ReadPrevCodePoint(p, state.WindowStart, units), legacy);
  const bool wordAfter = p < state.WindowEnd && IsWordChar(ReadCodePoint(p, state.WindowEnd, units), legacy);
  return (wordBefore != wordAfter) != negative_;
}

const char16_t* TREBoundaryCode::WordRunEnd(const char16_t* p) const {
  const char16_t* const end = State().WindowEnd;
  const bool legacy = options_.Contains(roDefinedCharClassLegacy);
  int units = 0;
  while (p < end && IsWordChar(ReadCodePoint(p, end, units), legacy)) p += units;
  return p;
}

bool TREGlobalPosCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == State().GlobalPosition();
}

}  // namespace mxre
