#pragma once
// Reading a search-result page: its address, the facility total the site
// reports, and the facility entries (detail-page address and lowest price).
#include <string>
#include <vector>

#include "crawl/page_lines.h"
#include "crawl/stop_signal.h"

namespace stf {

// "https://" + host + "/ds/yado/" + result path + page number. The result
// path is sitePath + "/p" by prefecture, and sitePath with every ".html"
// made "-p" by detail area.
std::string SearchAddress(const std::string& searchHost, const std::string& sitePath, bool prefectureMode,
                          int pageNumber);

// The page readers take the characters their text keeps (TLineCharacters,
// picked by the crawl from the output encoding) as their last argument.

// The number before "件中" on the page's total line, 0 when there is none.
int ReadTargetTotal(const TPageLines& lines, const TStopSignal& stop, TLineCharacters characters);

// A trimmed line that begins with "<h2" opens a facility entry.
bool OpensFacilityEntry(std::string_view line);

struct TFacilityEntry {
  std::string detailAddress;  // the "_std.html" form of the link, or empty
  std::string price;          // the lowest price text holding "円", or empty
};

// The entry opened at `lines[index]`: the link on the next line, the price
// within the 39 lines after it.
TFacilityEntry ReadFacilityEntry(const TPageLines& lines, std::size_t index, const TStopSignal& stop,
                                 TLineCharacters characters);

}  // namespace stf

namespace stf {

// Every entry of the page in page order: ReadFacilityEntry at each line that
// OpensFacilityEntry. Stops early on the stop request.
std::vector<TFacilityEntry> ReadFacilityEntries(const TPageLines& lines, const TStopSignal& stop,
                                                TLineCharacters characters);

}  // namespace stf
