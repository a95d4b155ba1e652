// Reads the input as a search-result page the way the crawl walks one: the
// facility total, then every entry an "<h2" line opens (its link and price).
// Any input is a possible page; a crash, a sanitizer report or a slow input
// is a fault of the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crawl/page_fetcher.h"
#include "crawl/search_page.h"
#include "crawl/stop_signal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const stf::TPageLines lines = stf::SplitPageLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const stf::TStopSignal stop;
  stf::ReadTargetTotal(lines, stop, stf::TLineCharacters::Cp932);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (stf::OpensFacilityEntry(lines[i])) stf::ReadFacilityEntry(lines, i, stop, stf::TLineCharacters::Cp932);
  }
  return 0;
}
