// Reads the input as a prefecture map page (or sub-map page) the way the
// area refresh scans one: every line asked what entry it holds. Any input is
// a possible page; a crash, a sanitizer report or a slow input is a fault of
// the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "area_refresh/area_refresh.h"
#include "crawl/page_fetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const stf::TPageLines lines = stf::SplitPageLines(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i < lines.size(); ++i) stf::ReadMapEntry(lines, i);
  return 0;
}
