#pragma once
// The line tests every page rule is written in. The site puts each element
// of interest on a line of its own, so a field is recognised by what its
// trimmed line begins with and by a class name or word inside the raw line.
#include <string>
#include <string_view>

namespace stf {

// The trimmed line has `prefix` (three characters, e.g. "<h2", "<p ") as its
// first characters.
bool LineBeginsWith(std::string_view line, std::string_view prefix);

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The line trimmed and converted from UTF-8, tags kept.
std::string ConvertedLine(std::string_view line);

}  // namespace stf
