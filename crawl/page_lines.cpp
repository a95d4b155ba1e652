#include "crawl/page_lines.h"

#include "text/cp932.h"
#include "text/strings.h"

namespace stf {

bool LineBeginsWith(std::string_view line, std::string_view prefix) {
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  std::size_t end = line.size();
  while (end > first && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(first, end - first).starts_with(prefix);
}

std::string ConvertedLine(std::string_view line) { return PageLineCharacters(TrimmedView(line)); }

}  // namespace stf
