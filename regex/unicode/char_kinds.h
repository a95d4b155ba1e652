#pragma once
#include <cstdint>

#include "regex/unicode/posix_class_kind.h"

namespace mxre {

// Line-break units of the whole engine (^, $, ., line-top search):
// U+000A..U+000D, U+0085, U+2028, U+2029.
constexpr bool IsLineBreakUnit(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Word character: Unicode form = general category L or M, Nd or Pc; legacy
// form = ASCII letters, digits and '_'.
bool IsWordChar(char32_t c, bool legacy);
// Decimal digit: Unicode form = Nd; legacy form = '0'..'9'.
bool IsDigitChar(char32_t c, bool legacy);
// White space: Unicode form = U+0009..U+000D, U+0085 or major category Z;
// legacy form = TAB, LF, FF, CR and space.
bool IsSpaceChar(char32_t c, bool legacy);
// \w, \d and \s over the BMP as bit tables, for callers that test a
// unit at a time: bit c of word c / 64 is set when c belongs to the set.
enum class TPredefinedSet : uint8_t { Word, Digit, Space };
const uint64_t* PredefinedSetBits(TPredefinedSet set, bool legacy);
inline bool InBmpBits(const uint64_t* bits, char16_t c) { return (bits[c >> 6] >> (c & 63)) & 1; }
// \h and \v sets.
bool IsHorizontalSpaceChar(char32_t c);
bool IsVerticalSpaceChar(char32_t c);
// Membership in a POSIX class ([:alpha:] ...); case options never widen it.
bool IsPosixClassChar(TREPosixClassKind kind, char32_t c);
// Printable in the sense of [:print:]: anything but Cc, Cn and Cs (spaces are
// printable). EncodeEscape writes the others as \x{..}.
bool IsPrintableChar(char32_t c);

}  // namespace mxre
