#pragma once
#include <string>
#include <string_view>

namespace mxre {

// Text of the engine: UTF-16 code units, as the expression object sees them.
using WideString = std::u16string;

// --- UTF-16 units and code points --------------------------------------------

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
// The supplementary code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}
// The two surrogates of a supplementary code point (c >= U+10000).
constexpr char16_t HighSurrogateOf(char32_t c) { return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)); }
constexpr char16_t LowSurrogateOf(char32_t c) { return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)); }

// Reads the code point at p (p < end): a high surrogate followed by a low one
// gives the supplementary code point and units = 2; any other unit, including
// an unpaired surrogate, is one code point of one unit.
inline char32_t ReadCodePoint(const char16_t* p, const char16_t* end, int& units) {
  const char16_t unit = *p;
  if (IsHighSurrogate(unit) && end - p >= 2 && IsLowSurrogate(p[1])) {
    units = 2;
    return CombineSurrogates(unit, p[1]);
  }
  units = 1;
  return unit;
}
// Reads the code point that ends just before p (start < p), stepping over a
// whole surrogate pair.
inline char32_t ReadPrevCodePoint(const char16_t* p, const char16_t* start, int& units) {
  const char16_t unit = p[-1];
  if (IsLowSurrogate(unit) && p - start >= 2 && IsHighSurrogate(p[-2])) {
    units = 2;
    return CombineSurrogates(p[-2], unit);
  }
  units = 1;
  return unit;
}
// Appends c to text as one or two UTF-16 units.
void AppendCodePoint(std::u16string& text, char32_t c);

// --- UTF-8 <-> UTF-16 ----------------------------------------------------------

// For messages and callers at the boundary. Unpaired surrogates and malformed
// UTF-8 become U+FFFD instead of being dropped, so a message never loses the
// position of the character it points at. (text/cp932.h has the strict
// converter that refuses invalid UTF-8.)
std::string WideToUtf8(std::u16string_view text);
WideString Utf8ToWideReplacingInvalid(std::string_view text);

}  // namespace mxre
