// Reads the input as a facility's detail page into a record: the marked
// lines and the facility-data table, each "<dt" label looked up in the label
// table and its value lines gathered. The same lines are also read as the
// facility's infection-measures script. Any input is a possible page; a
// crash, a sanitizer report or a slow input is a fault of the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crawl/facility_page.h"
#include "crawl/page_fetcher.h"
#include "crawl/stop_signal.h"
#include "tools/fuzz/seed_site_names.h"

namespace {

constexpr const char* DetailAddress = "https://127.0.0.1:8443/hotel/123456/123456_std.html";
constexpr const char* LowestPrice = "5,000円～";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const stf::TPageLines lines = stf::SplitPageLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const stf::TStopSignal stop;
  stf::ReadFacilityPage(lines, DetailAddress, LowestPrice, stf::fuzz::SeedDomain, stop, stf::TLineCharacters::Cp932);
  stf::ListsInfectionMeasures(lines);
  return 0;
}
