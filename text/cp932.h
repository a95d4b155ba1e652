#pragma once
// Conversions between the program's UTF-8 text, code page 932 bytes and the
// UTF-16 text of the regular-expression engine. See README.md for why the
// program holds UTF-8 and where the code page 932 rules apply.
#include <optional>
#include <string>
#include <string_view>

namespace stf {

// Strictly decodes one page line as UTF-8 and narrows it to the characters
// code page 932 can hold: each character it lacks becomes "?". A line that is
// not valid UTF-8 becomes empty text. The result is UTF-8.
std::string Utf8ToAnsi(std::string_view line);

// Which characters the text taken from a page line keeps: those code page 932
// holds (the others become "?", as Utf8ToAnsi does), or also the ones it
// lacks, for output that can carry them. A crawl picks it from the output
// encoding and hands it to the page readers.
enum class TLineCharacters { Cp932, All };

// One page line under `characters`: Utf8ToAnsi, or under All the same
// narrowing except that a character code page 932 lacks stays itself instead
// of becoming "?".
std::string PageLineCharacters(std::string_view line, TLineCharacters characters);

// UTF-8 text with each broken sequence replaced by one "?", the same damage
// rule Utf8ToCp932 follows.
std::string RepairedUtf8(std::string_view text);

// The code page 932 bytes of UTF-8 text; characters without a code become
// "?", and so does each broken UTF-8 sequence (a bad lead byte with the
// continuation bytes behind it), so damage stays where it is.
std::string Utf8ToCp932(std::string_view text);

// UTF-8 text of code page 932 bytes; a byte sequence without a character
// becomes "?".
std::string Cp932ToUtf8(std::string_view bytes);

// UTF-8 ⇄ UTF-16 for the regular-expression boundary. Invalid UTF-8 gives
// nullopt (unlike mxre::Utf8ToWideReplacingInvalid, which puts U+FFFD in its
// place); a lone surrogate becomes U+FFFD in UTF-8.
std::optional<std::u16string> Utf8ToUtf16IfValid(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace stf
