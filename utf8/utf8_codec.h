#pragma once
// The program's one UTF-8 codec. The code page 932 conversions (text/) and
// the regular-expression engine's UTF-16 boundary (regex/wide_text.h) differ
// only in what they make of a broken sequence, so each decides that itself
// from what DecodeUtf8Char reports.
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Reads one UTF-8 character at text[i] strictly: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF. On a fault `length` covers the
// bad lead byte and the continuation bytes that follow it (at most three),
// so a caller can step over the whole broken sequence at once.
bool DecodeUtf8Char(std::string_view text, std::size_t i, char32_t& cp, std::size_t& length);

// True when `byte` can begin a UTF-8 character (ASCII or a lead byte of two
// to four bytes).
bool BeginsUtf8Char(unsigned char byte);

// Appends the UTF-8 form of `cp`, which must not be a surrogate.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace utf8
