#pragma once
// The text operations the page parsers share: removing tags, splitting at a
// delimiter, making full-width address characters ASCII, and the line text of
// one raw page line.
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932.h"

namespace stf {

// Removes every "<" … ">" run, leftmost "<" that still has a ">" after it
// first. A "<" with no ">" behind it stays with everything after it.
std::string StripTags(std::string_view text);

// Appends the non-empty parts of `text` between occurrences of `delimiter` to
// `parts` (which is not cleared).
void SplitText(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts);

// Full-width space, dashes, brackets and digits made ASCII; every "?" (a
// character code page 932 lacked, in addresses a dash) becomes "-".
std::string NormalizeWidth(std::string_view text);

// The visible text of one raw page line: trim, PageLineCharacters under
// `characters`, StripTags, trim.
std::string LineText(std::string_view rawLine, TLineCharacters characters);

}  // namespace stf
