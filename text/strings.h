#pragma once
// The string conventions every extraction rule of the crawl engine is written
// in: 1-based positions (0 = not found), forgiving Copy, trimming of codes 32
// and below, replace-all ignore-case replacement.
#include <string>
#include <string_view>

namespace stf {

// Removes leading and trailing bytes whose code is 32 or less. The
// ideographic space is not such a byte and stays.
std::string Trim(std::string_view text);
// The same as Trim, as a view into `text`.
std::string_view TrimmedView(std::string_view text);

// 1-based position of the leftmost occurrence of `needle` in `text`, 0 when
// absent (also for an empty needle).
std::size_t Pos(std::string_view needle, std::string_view text);

// Part of `text` from 1-based `start`, at most `count` bytes. A start below 1
// counts as 1; a count past the end stops at the end; a start past the end
// gives empty text.
std::string Copy(std::string_view text, long long start, long long count);

// Replaces every non-overlapping occurrence of `oldText`, compared with ASCII
// letters upper-cased, scanning on behind each inserted text (no cascading).
// An empty `oldText` replaces nothing.
std::string StringReplace(std::string_view text, std::string_view oldText, std::string_view newText);

// Decimal text (optional sign, surrounding spaces not allowed) to an int,
// `fallback` when the text is not a number or out of range.
int StrToIntDef(std::string_view text, int fallback);

// ASCII letters upper-cased, every other byte unchanged.
std::string UpperCaseLatin(std::string_view text);

}  // namespace stf
