// Hexadecimal digits, \cX and \x{...} as both the lexer and DecodeEscape
// read them; covered by tests/regex/lexer_test.cpp and
// tests/regex/mx_regexp_test.cpp.
#include "regex/escape_values.h"

namespace mxre {

int HexDigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

int ControlEscapeValue(char16_t letter) {
  // Lower-case letters are first folded by subtracting 0x20, and then only '@' to '_' (0x40 to
  // 0x5F) pass. For example, 'a' becomes 'A' (0x41), and 0x41 xor 0x40 gives 1.
  if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - 0x20);
  if (letter < 0x40 || letter > 0x5F) return -1;
  return letter ^ 0x40;
}

THexEscape ReadHexEscape(std::u16string_view text, size_t at) {
  THexEscape escape;
  const size_t start = at;
  auto fail = [&](THexEscapeFault fault, size_t where) {
    escape.Fault = fault;
    escape.FaultAt = where;
    return escape;
  };
  if (at < text.size() && text[at] == u'{') {
    int digits = 0;
    // The end of the text also enters the body, where the digit count is checked first. So "{12"
    // reports Unterminated at the text's size, and a seventh digit reports TooManyDigits.
    for (++at; at >= text.size() || text[at] != u'}'; ++at) {
      if (digits == 6) return fail(THexEscapeFault::TooManyDigits, at);
      if (at >= text.size()) return fail(THexEscapeFault::Unterminated, at);
      const int digit = HexDigitValue(text[at]);
      if (digit < 0) return fail(THexEscapeFault::MissingDigit, at);
      escape.Value = escape.Value * 16 + static_cast<char32_t>(digit);
      ++digits;
    }
    // Six digits can reach 0xFFFFFF, so the range is checked here: "{110000}" fails OutOfRange at
    // the '}'.
    if (escape.Value > 0x10FFFF) return fail(THexEscapeFault::OutOfRange, at);
    // The count runs from the start through the closing brace: for "{41}", at stops on '}' three
    // units in, so Units is 4.
    escape.Units = at + 1 - start;
    return escape;
  }
  // Without a brace, exactly two digits are needed: "4g" fails MissingDigit at the 'g'.
  for (int k = 0; k < 2; ++k, ++at) {
    const int digit = at < text.size() ? HexDigitValue(text[at]) : -1;
    if (digit < 0) return fail(THexEscapeFault::MissingDigit, at);
    escape.Value = escape.Value * 16 + static_cast<char32_t>(digit);
  }
  escape.Units = at - start;
  return escape;
}

}  // namespace mxre
