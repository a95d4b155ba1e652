// Writes the sample site's pages as seed corpora of the page fuzz targets:
//   fuzz_seed_pages <folder>
// makes <folder>/search_page_fuzz, <folder>/facility_page_fuzz and
// <folder>/map_page_fuzz, a few pages each, chosen to show every kind of
// line the readers handle (prices and no price, missing FAX and review
// lines, whole-area entries and sub-map links).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/fuzz/seed_site_names.h"
#include "tools/sample_site/map_pages.h"
#include "tools/sample_site/site_pages.h"

namespace {

namespace fs = std::filesystem;

// The sample pages are padded to a realistic size with runs of plan blocks
// of five lines each. One block of a run is enough for a seed and keeps the
// fuzzer's inputs, and so its runs, short.
std::string ThinnedFiller(const std::string& page) {
  constexpr std::string_view BlockStart = "<div class=\"plan-item\" ";
  constexpr int BlockLines = 5;
  std::istringstream in(page);
  std::string thinned;
  bool afterBlock = false;
  for (std::string line; std::getline(in, line);) {
    const bool opensBlock = line.starts_with(BlockStart);
    const bool keep = !(opensBlock && afterBlock);
    if (keep) thinned += line + '\n';
    for (int k = 1; opensBlock && k < BlockLines && std::getline(in, line); ++k) {
      if (keep) thinned += line + '\n';
    }
    afterBlock = opensBlock;
  }
  return thinned;
}

bool WritePage(const fs::path& folder, const std::string& name, const std::optional<std::string>& page) {
  if (!page) {
    std::cerr << "no page for " << name << '\n';
    return false;
  }
  fs::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary);
  file << ThinnedFiller(*page);
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seed_pages <folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const stf::sample::TSiteNames names{stf::fuzz::SeedLinkHost, stf::fuzz::SeedDomain};
  bool ok = true;

  // The sapporo listing ends on its first page: page 2 lies past the last
  // page and lists no entry.
  const fs::path search = root / "search_page_fuzz";
  ok &= WritePage(search, "hokkaido_p1.html", stf::sample::SearchResultPage("hokkaido/p1", names));
  ok &= WritePage(search, "sapporo_p2.html", stf::sample::SearchResultPage("hokkaido/sapporo-p2", names));

  // 123456 has every label, 10014 no FAX and no review line, 1001 a
  // four-digit id without a special-offer line.
  const fs::path facility = root / "facility_page_fuzz";
  for (const std::uint32_t id : {123456u, 10014u, 1001u}) {
    ok &= WritePage(facility, std::to_string(id) + ".html", stf::sample::FacilityPage(id, names));
  }

  const fs::path map = root / "map_page_fuzz";
  ok &= WritePage(map, "hokkaido_map.html", stf::sample::MapPage("hokkaido", names.linkHost));
  ok &= WritePage(map, "hokkaido_map_s.html", stf::sample::SubMapPage("hokkaido", names.linkHost));
  ok &= WritePage(map, "okinawa_map.html", stf::sample::MapPage("okinawa", names.linkHost));
  return ok ? 0 : 1;
}
