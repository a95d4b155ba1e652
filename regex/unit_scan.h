#pragma once

namespace mxre {

// Scans over UTF-16 units for the next place worth a closer look, blocks of
// eight units where SSE2 is there (FindUnit takes four blocks a step,
// FindUnitInRanges two, as what they look for is often far apart); the
// plain loops below stand in elsewhere and handle the short ends.

// Most members (or ranges) a multi-unit scan compares each block with.
constexpr int MaxScanMembers = 4;
constexpr int MaxScanRanges = 6;

// The first unit at or after p equal to unit; end when there is none.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit);

// The first unit at or after p equal to one of the count members (count at
// most MaxScanMembers); end when there is none.
const char16_t* FindAnyUnit(const char16_t* p, const char16_t* end, const char16_t* members, int count);

// The first place q at or after p where q[0] is one of the firstCount
// members `first` and q[distance] one of the secondCount members `second`
// (counts at most MaxScanMembers, distance at least 1), with q + distance
// before end; end when there is none.
const char16_t* FindUnitPair(const char16_t* p, const char16_t* end, const char16_t* first, int firstCount,
                             const char16_t* second, int secondCount, int distance);

// The first unit at or after p that is either one of the count members
// (all below 256, count at most MaxScanMembers) or a unit of 256 and above;
// end when there is none. Units skipped are all below 256, so the result
// never lies inside a surrogate pair that p did not.
const char16_t* SkipSmallNonMembers(const char16_t* p, const char16_t* end, const char16_t* members, int count);

// The first unit at or after p that is either inside one of the count
// ranges lows[i]..highs[i] (all below 256, count at most MaxScanRanges) or a
// unit of 256 and above; end when there is none. Units skipped are all below
// 256, as with SkipSmallNonMembers.
const char16_t* SkipSmallOutsideRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                       const char16_t* highs, int count);

// The first unit at or after p inside one of the count ranges
// lows[i]..highs[i] (count at most MaxScanRanges); end when there is none.
const char16_t* FindUnitInRanges(const char16_t* p, const char16_t* end, const char16_t* lows, const char16_t* highs,
                                 int count);

// The first unit at or after p outside all the count ranges
// lows[i]..highs[i] (count at most MaxScanRanges); end when there is none.
const char16_t* SkipUnitsInRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                  const char16_t* highs, int count);

// The first line-break unit q at or after p whose next unit, before end, is
// inside one of the count ranges lows[i]..highs[i] (all below 256, count at
// most MaxScanRanges) or a unit of 256 and above; end when there is none.
const char16_t* FindLineBreakBeforeRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                          const char16_t* highs, int count);

// The first line-break unit at or after p (U+000A..U+000D, U+0085, U+2028,
// U+2029: IsLineBreakUnit's set); end when there is none.
const char16_t* FindLineBreak(const char16_t* p, const char16_t* end);

}  // namespace mxre
