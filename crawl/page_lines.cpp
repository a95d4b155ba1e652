/*
 * Builds TPageLines: the page's bytes stay in one string, and starts_ holds the offset where each
 * line begins plus one entry at the end, so operator[] cuts a line out as a view without copying.
 * The constructor scans the bytes once after sizing starts_ from CountLineEnds. The free functions
 * test or convert single lines.
 */
#include "crawl/page_lines.h"

#include <algorithm>
#include <limits>

#include "text/cp932.h"
#include "text/strings.h"

namespace stf {
namespace {

// Counts an LF or a lone CR once each, and a CR LF once (by its LF), matching how the constructor
// splits.
std::size_t CountLineEnds(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++count;
  }
  return count;
}

std::string JoinedLines(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (const std::string_view line : lines) {
    bytes += line;
    bytes += '\n';
  }
  return bytes;
}

}  // namespace

TPageLines::TPageLines(std::string bytes) : bytes_(std::move(bytes)) {
  // Offsets are 32-bit, so bytes beyond UINT32_MAX are dropped to keep every start representable.
  if (bytes_.size() > std::numeric_limits<std::uint32_t>::max()) bytes_.resize(std::numeric_limits<std::uint32_t>::max());
  if (bytes_.empty()) return;
  // Two extra entries: the leading 0, and the end entry for a last line that has no line end.
  starts_.reserve(CountLineEnds(bytes_) + 2);
  starts_.push_back(0);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    const char c = bytes_[i];
    if (c != '\n' && c != '\r') continue;
    if (c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') ++i;
    // Example: "a\r\nb" gives starts 0 and 3, then 4 from the end check below, so size() is 2;
    // "a\n" gives only 0 and 2, since a final line end opens no line.
    starts_.push_back(static_cast<std::uint32_t>(i + 1));
  }
  // A last line without a line end ends at the page's end.
  if (starts_.back() != bytes_.size()) starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

TPageLines::TPageLines(std::initializer_list<std::string_view> lines) : TPageLines(JoinedLines(lines)) {}

// A CR directly before the LF that ends a line belongs to the line end: CR
// LF is always one line end.
std::string_view TPageLines::operator[](std::size_t index) const {
  const std::size_t start = starts_[index];
  std::size_t end = starts_[index + 1];
  if (end > start && (bytes_[end - 1] == '\n' || bytes_[end - 1] == '\r')) {
    --end;
    if (bytes_[end] == '\n' && end > start && bytes_[end - 1] == '\r') --end;
  }
  return std::string_view(bytes_).substr(start, end - start);
}

void TPageLines::clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
}

bool operator==(const TPageLines& a, const TPageLines& b) {
  // Compares the lines with their ends stripped, so "a\r\nb" and "a\nb" compare equal, as do "a\n"
  // and "a".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

TPageLines SplitPageLines(std::string_view bytes) { return TPageLines(std::string(bytes)); }

// Bytes up to and including space, control characters among them, are trimmed from both ends
// before the prefix test.
bool LineBeginsWith(std::string_view line, std::string_view prefix) {
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  std::size_t end = line.size();
  while (end > first && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(first, end - first).starts_with(prefix);
}

std::string ConvertedLine(std::string_view line, TLineCharacters characters) {
  return PageLineCharacters(TrimmedView(line), characters);
}

}  // namespace stf
