/*
 * Holds the text helpers the page parsers share. LineText trims a raw line, narrows it with
 * PageLineCharacters, strips tags and trims again. NormalizeWidth runs a fixed replacement table
 * through StringReplace.
 */
#include "text/page_text.h"

#include <array>
#include <utility>

#include "text/cp932.h"
#include "text/strings.h"

namespace stf {

std::string StripTags(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find('<', from);
    // The ">" is searched for only after the "<"; with no "<" left, close is npos too.
    const std::size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
    // A "<" with no later ">" ends the loop, so the final append keeps it and everything after it.
    if (close == std::string_view::npos) break;
    result.append(text.substr(from, open - from));
    from = close + 1;
  }
  result.append(text.substr(from));
  return result;
}

void SplitText(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts) {
  std::size_t cursor = 0;
  while (cursor < text.size()) {
    const std::string_view rest = text.substr(cursor);
    // An empty delimiter makes the whole rest one part, so the loop cannot stall at a zero-length
    // match.
    const std::size_t at = delimiter.empty() ? std::string_view::npos : rest.find(delimiter);
    if (at == std::string_view::npos) {
      parts.emplace_back(rest);
      return;
    }
    // at is 0 when a delimiter starts at cursor, which would make an empty part.
    if (at > 0) parts.emplace_back(rest.substr(0, at));
    cursor += at + delimiter.size();
  }
}

std::string NormalizeWidth(std::string_view text) {
  static const std::array<std::pair<std::string_view, std::string_view>, 16> replacements = {{
      {"　", " "}, {"－", "-"}, {"‐", "-"}, {"?", "-"}, {"（", "("}, {"）", ")"},
      {"１", "1"}, {"２", "2"}, {"３", "3"}, {"４", "4"}, {"５", "5"},
      {"６", "6"}, {"７", "7"}, {"８", "8"}, {"９", "9"}, {"０", "0"},
  }};
  std::string result(text);
  // No replacement yields text that a later entry searches for, so the table order does not change
  // the result.
  for (const auto& [from, to] : replacements) result = StringReplace(result, from, to);
  return result;
}

// The page readers call this for thousands of lines of a page, so the line
// is trimmed as a view and the stripped text trimmed in place.
std::string LineText(std::string_view rawLine, TLineCharacters characters) {
  // The second trim removes spaces that tags hid from the first: "<dd> 札幌市<br> </dd>" becomes "
  // 札幌市 " before it.
  std::string text = StripTags(PageLineCharacters(TrimmedView(rawLine), characters));
  const std::string_view trimmed = TrimmedView(text);
  // The trimmed view lies inside text, so its offset gives the leading cut; resize and erase then
  // trim text in place.
  const auto first = static_cast<std::size_t>(trimmed.data() - text.data());
  text.resize(first + trimmed.size());
  text.erase(0, first);
  return text;
}

}  // namespace stf
