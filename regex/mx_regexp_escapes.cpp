// Escape-text conversion of the expression object: DecodeEscape,
// EncodeEscape and EscapeRegExChars.
#include <cstdio>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/escape_values.h"
#include "regex/messages.h"
#include "regex/mx_regexp.h"

namespace mxre {

namespace {

// The message argument: the text up to and including the offending unit
// (all of it when the text ended early), then " <-- ".
std::string Marked(const WideString& text, size_t offending) {
  const size_t length = offending < text.size() ? offending + 1 : text.size();
  return WideToUtf8(text.substr(0, length)) + sErrorMark;
}

template <class TException>
[[noreturn]] void Fail(const char* message, const WideString& text, size_t offending) {
  throw TException(FormatMessage(message, Marked(text, offending)));
}

// \cX: X is '@', 'A'..'Z', '[', ']', '^', '_' or a lower-case letter; "\c\"
// needs a second backslash. Anything else is an error rather than a guess.
char32_t DecodeControl(const WideString& text, size_t& i) {
  const size_t at = i + 2;  // the unit after "\c"
  if (at >= text.size()) Fail<EMxRegExp>(sInvalidEscapeCharacterSyntax, text, at);
  const char16_t unit = text[at];
  if (unit == u'\\') {
    if (at + 1 >= text.size() || text[at + 1] != u'\\') Fail<EMxRegExp>(sInvalidEscapeCharacterSyntax, text, at + 1);
    i = at + 1;
    return 0x1C;
  }
  const int value = ControlEscapeValue(unit);
  if (value < 0) Fail<EMxRegExp>(sInvalidEscapeCharacterSyntax, text, at);
  i = at;
  return static_cast<char32_t>(value);
}

// \xHH or \x{H..H}; i moves to the escape's last unit.
char32_t DecodeHex(const WideString& text, size_t& i) {
  const size_t at = i + 2;  // the unit after "\x"
  const bool braced = at < text.size() && text[at] == u'{';
  const THexEscape escape = ReadHexEscape(text, at);
  switch (escape.Fault) {
    case THexEscapeFault::None:
      i = at + escape.Units - 1;
      return escape.Value;
    case THexEscapeFault::TooManyDigits:
    case THexEscapeFault::Unterminated:
      Fail<EMxRegExp>(sUnmatchedCurlyBracket, text, escape.FaultAt);
    case THexEscapeFault::OutOfRange:
      Fail<EMxRegExp>(sCodePointRangeOver, text, escape.FaultAt);
    case THexEscapeFault::MissingDigit:
      break;
  }
  // A wrong digit inside braces is an EMxRegExp like the other \x{...}
  // faults; a short \xHH is an EMxRegExpCompile.
  if (braced) Fail<EMxRegExp>(sHexDigitIsRequired, text, escape.FaultAt);
  Fail<EMxRegExpCompile>(sHexDigitIsRequired, text, escape.FaultAt);
}

}  // namespace

WideString TMxRegExp::DecodeEscape(const WideString& text) {
  WideString result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    const char16_t code = text[i + 1];
    char32_t value;
    if (code >= u'0' && code <= u'3') {
      value = 0;
      size_t at = i + 1;
      for (int digits = 0; digits < 3 && at < text.size() && IsOctalDigit(text[at]); ++digits, ++at) {
        value = value * 8 + (text[at] - u'0');
      }
      i = at - 1;
    } else if (code == u'c') {
      value = DecodeControl(text, i);
    } else if (code == u'x') {
      value = DecodeHex(text, i);
    } else {
      switch (code) {
        case u'a': value = 0x07; break;
        case u'e': value = 0x1B; break;
        case u'f': value = 0x0C; break;
        case u'n': value = 0x0A; break;
        case u'r': value = 0x0D; break;
        case u't': value = 0x09; break;
        default: value = code; break;
      }
      ++i;
    }
    // Values above U+FFFF become a surrogate pair rather than being cut.
    AppendCodePoint(result, value);
  }
  return result;
}

WideString TMxRegExp::EncodeEscape(const WideString& text) {
  WideString result;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    int units;
    const char32_t c = ReadCodePoint(p, end, units);
    switch (c) {
      case 0x07: result += u"\\a"; break;
      case 0x09: result += u"\\t"; break;
      case 0x0A: result += u"\\n"; break;
      case 0x0C: result += u"\\f"; break;
      case 0x0D: result += u"\\r"; break;
      case 0x1B: result += u"\\e"; break;
      default:
        if (c == 0x0B || c == 0x85 || IsPrintableChar(c)) {
          result.append(p, p + units);
        } else {
          char hex[16];
          std::snprintf(hex, sizeof hex, "\\x{%x}", static_cast<unsigned>(c));
          result += Utf8ToWideReplacingInvalid(hex);
        }
    }
    p += units;
  }
  return result;
}

WideString TMxRegExp::EscapeRegExChars(const WideString& text) {
  static constexpr std::u16string_view Special = u"$()*+.?[\\]^{|}";
  WideString result;
  result.reserve(text.size() * 2);
  for (char16_t unit : text) {
    if (unit == 0) {
      result += u"\\0";
    } else {
      if (Special.find(unit) != std::u16string_view::npos) result += u'\\';
      result += unit;
    }
  }
  return result;
}

}  // namespace mxre
