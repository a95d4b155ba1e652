// UTF-16 code-point helpers and the UTF-8 boundary conversions; covered by
// tests/regex/mx_regexp_test.cpp and tests/regex/lexer_test.cpp.
#include "regex/wide_text.h"

#include "utf8/utf8_codec.h"

namespace mxre {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes one UTF-8 character at text[i] and advances i past it. A broken
// sequence becomes U+FFFD; a byte that can begin no character is a sequence
// of its own, so each stray continuation byte shows as one U+FFFD.
char32_t DecodeReplacingInvalid(std::string_view text, size_t& i) {
  char32_t c;
  size_t length;
  if (!utf8::DecodeUtf8Char(text, i, c, length)) {
    if (!utf8::BeginsUtf8Char(static_cast<unsigned char>(text[i]))) length = 1;
    c = ReplacementChar;
  }
  i += length;
  return c;
}

}  // namespace

void AppendCodePoint(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text += static_cast<char16_t>(c);
  } else {
    text += HighSurrogateOf(c);
    text += LowSurrogateOf(c);
  }
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    int units;
    char32_t c = ReadCodePoint(text.data() + i, text.data() + text.size(), units);
    if (IsSurrogate(c)) c = ReplacementChar;
    i += units - 1;
    utf8::AppendUtf8(out, c);
  }
  return out;
}

WideString Utf8ToWideReplacingInvalid(std::string_view text) {
  WideString out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) AppendCodePoint(out, DecodeReplacingInvalid(text, i));
  return out;
}

}  // namespace mxre
