#pragma once

namespace mxre {

// Scans over UTF-16 units for the next place worth a closer look, eight
// units per step where SSE2 is there; the plain loops below stand in
// elsewhere and handle the short ends.

// The first unit at or after p equal to unit; end when there is none.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit);

// The first line-break unit at or after p (U+000A..U+000D, U+0085,
// U+2028, U+2029: the engine's line breaks); end when there is none.
const char16_t* FindLineBreak(const char16_t* p, const char16_t* end);

// The first unit at or after p that is either one of the count members
// (all below 256, count at most MaxScanMembers) or a unit of 256 and above;
// end when there is none. Units skipped are all below 256, so the result
// never lies inside a surrogate pair that p did not.
constexpr int MaxScanMembers = 4;
const char16_t* SkipSmallNonMembers(const char16_t* p, const char16_t* end, const char16_t* members, int count);

}  // namespace mxre
