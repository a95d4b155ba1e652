#include "regex/anchor_codes.h"

#include "regex/char_fold.h"
#include "regex/char_tests.h"
#include "regex/mx_regexp.h"

namespace mxre {

bool TRELineHeadCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  if (p == regExp.WindowStart) return true;
  if (!options_.Contains(roMultiLine) || p >= regExp.WindowEnd) return false;
  // Also between CR and LF: each line-break unit ends a line of its own.
  return p > regExp.WindowStart && IsLineBreakUnit(p[-1]);
}

bool TRELineTailCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = RegExp().WindowEnd;
  if (p >= end) return p == end;
  if (!IsLineBreakUnit(*p)) return false;
  return options_.Contains(roMultiLine) || p + 1 == end;
}

bool TRETextHeadCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == RegExp().WindowStart;
}

bool TRETextTailCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = RegExp().WindowEnd;
  while (p < end && IsLineBreakUnit(*p)) ++p;
  return p == end;
}

bool TRETextEndCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  return p == RegExp().WindowEnd;
}

bool TREBoundaryCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  const bool legacy = options_.Contains(roDefinedCharClassLegacy);
  int units;
  const bool wordBefore = p > regExp.WindowStart && IsWordChar(ReadPrevCodePoint(p, regExp.WindowStart, units), legacy);
  const bool wordAfter = p < regExp.WindowEnd && IsWordChar(ReadCodePoint(p, regExp.WindowEnd, units), legacy);
  return (wordBefore != wordAfter) != negative_;
}

bool TREGlobalPosCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  return p == (regExp.LastMatchEnd != nullptr ? regExp.LastMatchEnd : regExp.WindowStart);
}

}  // namespace mxre
