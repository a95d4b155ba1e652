#pragma once
// Where the sample site's facilities lie. A facility's id carries its place
// (id % PlaceSlots): one of the 47 prefectures, or one of the detail areas of
// the map pages. A result page lists only facilities of its own prefecture,
// and a detail area's page only those of that area, so the address and the
// area a crawl reads always fit the target it asked for.
#include <cstdint>
#include <string>
#include <vector>

namespace stf::sample {

constexpr std::uint32_t PlaceSlots = 100;

struct TPlace {
  std::string prefecture;  // "北海道"
  std::string street;      // the address after the prefecture, before the block number
  std::string area;        // the detail area the facility page names
};

// The place of the facility `id`.
TPlace PlaceOf(std::uint32_t id);

// The places a listing of `resultStem` ("hokkaido/p", "hokkaido/sapporo-p")
// draws its facilities from: a prefecture's own place and those of its
// detail areas, or the one detail area. Every place for a stem the site does
// not know.
std::vector<std::uint32_t> PlacesOfStem(const std::string& resultStem);

}  // namespace stf::sample
