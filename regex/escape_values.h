#pragma once
#include <cstddef>
#include <string_view>

namespace mxre {

constexpr bool IsOctalDigit(char16_t unit) { return unit >= u'0' && unit <= u'7'; }
// The value of a hexadecimal digit; -1 for any other unit.
int HexDigitValue(char16_t unit);

// The character \cX stands for: X xor 0x40, where X is '@', 'A'..'Z', '[',
// ']', '^', '_' or a lower-case letter (read as upper case); -1 for any other
// X. "\c\\" (a doubled backslash) is left to the caller.
int ControlEscapeValue(char16_t letter);

// What may be wrong with a \x escape; the lexer and DecodeEscape each report
// these with their own messages.
enum class THexEscapeFault { None, MissingDigit, TooManyDigits, Unterminated, OutOfRange };

struct THexEscape {
  char32_t Value = 0;
  // Units read from the start given, braces included.
  size_t Units = 0;
  THexEscapeFault Fault = THexEscapeFault::None;
  // Index in the text of the unit at fault (the text's size when it ended).
  size_t FaultAt = 0;
};

// Reads what follows "\x" at text[at]: two hexadecimal digits, or "{" up to
// six digits "}" naming a code point no higher than U+10FFFF.
THexEscape ReadHexEscape(std::u16string_view text, size_t at);

}  // namespace mxre
