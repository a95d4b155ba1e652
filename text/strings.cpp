/*
 * Implements the header's 1-based, forgiving string helpers over std::string_view, holding no
 * state. Trim builds on TrimmedView, and StringReplace finds matches in UpperCaseLatin copies but
 * copies bytes from the original text.
 */
#include "text/strings.h"

#include <algorithm>
#include <charconv>

namespace stf {

std::string_view TrimmedView(std::string_view text) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string Trim(std::string_view text) { return std::string(TrimmedView(text)); }

std::size_t Pos(std::string_view needle, std::string_view text) {
  if (needle.empty()) return 0;
  std::size_t at = text.find(needle);
  // Adds one to the 0-based find result so that 0 can mean absent: "b" in "abc" gives 2.
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string Copy(std::string_view text, long long start, long long count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > static_cast<long long>(text.size())) return {};
  std::size_t from = static_cast<std::size_t>(start - 1);
  // Clamps the length to the bytes left: Copy("abcdef", 5, 10) starts at index 4 and takes 6 - 4 =
  // 2 bytes, "ef".
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(count), text.size() - from);
  return std::string(text.substr(from, length));
}

std::string UpperCaseLatin(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string StringReplace(std::string_view text, std::string_view oldText, std::string_view newText) {
  if (oldText.empty()) return std::string(text);
  const std::string upperText = UpperCaseLatin(text);
  const std::string upperOld = UpperCaseLatin(oldText);
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  // Upper-casing keeps every byte in place, so a position in upperText is the same position in
  // text. Stepping past oldText skips overlaps: "aaa" with "aa" becomes "ba".
  for (std::size_t at; (at = upperText.find(upperOld, from)) != std::string::npos; from = at + oldText.size()) {
    result.append(text.substr(from, at - from));
    result.append(newText);
  }
  result.append(text.substr(from));
  return result;
}

int StrToIntDef(std::string_view text, int fallback) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return fallback;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A trailing byte or an out-of-range value gives fallback, as for "12x".
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

}  // namespace stf
