#pragma once
// The main host's prefecture map pages ("/yado/<key>/map.html") and sub-map
// pages ("/yado/<key>/map_s.html"), served over plain HTTP. Their detail
// areas are those of db/seed.sql, in its order, so a refresh against this
// site rebuilds the shipped table. Every prefecture has a map page; the
// prefectures without detail areas list only their whole-area entry.
//
// Each area entry spreads its link tag over five lines, the address (with a
// query) on the first and ">" + name + "</a>" on the fifth, as the site
// writes them. Besides plain entries the pages carry what the refresh must
// pass over or follow:
// - whole-area entries (">北海道　全域</a>"), on every map page;
// - a guide link whose address has no "?";
// - an entry among the first four lines of the page (the skip link);
// - hokkaido and okinawa: a link to the sub-map page, in the middle of the
//   hokkaido page and at the end of the okinawa page; each sub-map page
//   links to itself once.
#include <optional>
#include <string>
#include <vector>

namespace stf::sample {

struct TMapArea {
  std::string name;
  std::string pageName;  // e.g. "sapporo.html"
};

// Body of "/yado/<key>/map.html"; `linkHost` (host[:port]) is the host the
// links name. Nullopt when `key` is not a prefecture word of lower-case
// letters.
std::optional<std::string> MapPage(const std::string& key, const std::string& linkHost);

// Body of "/yado/<key>/map_s.html", nullopt when the prefecture has none.
std::optional<std::string> SubMapPage(const std::string& key, const std::string& linkHost);

// The detail areas a refresh reads for `key`, in table order (the sub-map
// areas at the place of the link).
std::vector<TMapArea> MapAreasOf(const std::string& key);

}  // namespace stf::sample
