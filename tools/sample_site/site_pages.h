#pragma once
// The pages of the sample lodging site, generated deterministically from the
// request path so that any target (any prefecture key, any detail area page
// name) has results, with the line structure the crawl reads.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stf::sample {

// What the pages link to: `linkHost` serves the facility pages (host[:port]),
// `domain` is the site's domain name that the facility name links carry.
struct TSiteNames {
  std::string linkHost;
  std::string domain;
};

constexpr int EntriesPerPage = 10;

// Ways the site can misbehave as real sites do; all off by default.
struct TSiteFaults {
  // The total line counts this many facilities more than the pages list, so
  // a crawl that trusts it asks for pages past the last one.
  int overstatedTotal = 0;
  // The total line counts this many facilities fewer than the pages list, as
  // on a site whose listing grew after its count: a crawl that trusts the
  // total stops short of the listing's end.
  int understatedTotal = 0;
  // A page number past the last page answers with the last page again.
  bool clampedPageNumbers = false;
  // A page number past the last page answers 404 with an error page that
  // has a heading and a link (ErrorPage), where the crawl looks for entries.
  bool errorPagesPastLastPage = false;
  // Facility pages whose id is a multiple of this answer 503 (0: none).
  std::uint32_t unavailableFacilityModulus = 0;
  // The review link line has a full-width quotation mark after its "=".
  bool multiByteReviewQuote = false;
  // Each infection-measures script answers only after this pause.
  std::chrono::milliseconds slowScripts{0};
  // Result paths ("<stem><page number>", e.g. "hokkaido/p2") that answer 503.
  std::vector<std::string> unavailableResultPaths{};
  // Every page number answers with page 1, as a site that ignores it.
  bool ignoredPageNumbers = false;
  // The entry headings are "<h3" where the crawl looks for "<h2".
  bool renamedEntryHeadings = false;
  // The map pages answer 200 with a maintenance notice instead of the map.
  bool maintenanceMapPages = false;
  // Every request is answered only after this pause, as by a site far away.
  std::chrono::milliseconds latency{0};
};

// The notice a site under maintenance answers every page with.
std::string MaintenancePage();

// One target's listing: the result path without its page number (e.g.
// "hokkaido/p" or "hokkaido/sapporo-p") decides the total and the ids.
struct TListing {
  int total = 0;
  std::vector<std::uint32_t> ids;  // in listing order, `total` of them
};
TListing ListingOf(const std::string& resultStem);

// Body of "/ds/yado/<resultPath>" ("<stem><page number>"), or nullopt when
// the path does not end in a page number after "/p" or "-p".
std::optional<std::string> SearchResultPage(const std::string& resultPath, const TSiteNames& names,
                                            const TSiteFaults& faults = {});

// The result path asks for a page number beyond the listing's last page.
bool IsPastLastPage(const std::string& resultPath);

// The site's error page: a heading holding a link to the site's top page,
// in the place where a result page has a facility's heading and link.
std::string ErrorPage(int status, const TSiteNames& names);

// Body of "/hotel/<id>/<id>_std.html".
std::string FacilityPage(std::uint32_t id, const TSiteNames& names, const TSiteFaults& faults = {});

// Body of "/share/actionvirus/<folder>/<id>.js", or nullopt when the folder
// is not the one the id belongs in.
std::optional<std::string> MeasuresScript(int folder, std::uint32_t id);
bool HasMeasures(std::uint32_t id);

// The prefecture map pages of the main host are in map_pages.h.

}  // namespace stf::sample
