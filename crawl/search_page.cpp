/*
 * Reads a search-result page held as lines: the address of each result page, the facility total
 * the site reports, and each facility's detail link and lowest price. ReadFacilityEntries walks
 * the lines and hands each line that opens an entry to ReadFacilityEntry, which reads the link
 * from the next line and scans the lines after it for the price. Every reader checks the stop
 * signal and ends early when it is set.
 */
#include "crawl/search_page.h"

#include "crawl/page_lines.h"
#include "text/page_text.h"
#include "text/strings.h"

namespace stf {
namespace {

std::string DetailAddressOf(std::string_view linkLine, TLineCharacters characters) {
  const std::string line = ConvertedLine(linkLine, characters);
  // Takes the text from the first "http" up to the next double quote, drops any query and turns
  // ".html" into "_std.html": a link to ".../abc.html?x=1" becomes ".../abc_std.html". A line
  // lacking either "http" or the quote gives an empty address.
  const std::size_t http = line.find("http");
  if (http == std::string::npos) return {};
  std::string address = line.substr(http);
  const std::size_t quote = address.find('"');
  if (quote == std::string::npos) return {};
  address.resize(quote);
  if (const std::size_t query = address.find('?'); query != std::string::npos) address.resize(query);
  return Trim(StringReplace(address, ".html", "_std.html"));
}

// Characters code page 932 lacks (the site's wave dash among them) have
// become "?"; in a price that is the "from" sign "～".
std::string PriceOf(const std::string& convertedLine) {
  const std::string visible = Trim(StripTags(StringReplace(convertedLine, "</label>", " ")));
  return Trim(StringReplace(visible, "?", "～"));
}

}  // namespace

std::string SearchAddress(const std::string& searchHost, const std::string& sitePath, bool prefectureMode,
                          int pageNumber) {
  // Example: by prefecture, sitePath "a/b" and page 2 give "a/b/p2"; by detail area, "a/b.html"
  // gives "a/b-p2".
  const std::string resultPath = prefectureMode ? sitePath + "/p" : StringReplace(sitePath, ".html", "-p");
  return "https://" + searchHost + "/ds/yado/" + resultPath + std::to_string(pageNumber);
}

int ReadTargetTotal(const TPageLines& lines, const TStopSignal& stop, TLineCharacters characters) {
  for (const std::string_view line : lines) {
    if (LineBeginsWith(line, "<sp") && Contains(line, "pagination__info-text--total")) {
      const std::string text = LineText(line, characters);
      const std::size_t marker = text.find("件中");
      if (marker == std::string::npos) return 0;
      // Commas are removed before reading, so "1,234件中" gives 1234; a total line without "件中"
      // gives 0 without looking further.
      return StrToIntDef(Trim(StringReplace(text.substr(0, marker), ",", "")), 0);
    }
    if (stop.IsSet()) break;
  }
  return 0;
}

bool OpensFacilityEntry(std::string_view line) { return LineBeginsWith(line, "<h2"); }

TFacilityEntry ReadFacilityEntry(const TPageLines& lines, std::size_t index, const TStopSignal& stop,
                                 TLineCharacters characters) {
  TFacilityEntry entry;
  if (index + 1 < lines.size()) entry.detailAddress = DetailAddressOf(lines[index + 1], characters);
  // Scans offsets 3 to 39 after the opening line; the first price holding "円" ends the scan, while
  // a price without it is replaced by any later one.
  for (std::size_t offset = 3; offset < 40 && index + offset + 1 < lines.size() && !stop.IsSet(); ++offset) {
    // The marker is ASCII: a raw line without it cannot hold it converted.
    if (!Contains(lines[index + offset], "htlLowprice")) continue;
    const std::string line = ConvertedLine(lines[index + offset], characters);
    if (!LineBeginsWith(line, "<sp") || !Contains(line, "htlLowprice")) continue;
    entry.price = PriceOf(line);
    if (Contains(entry.price, "円")) break;
  }
  // A last price found without "円" is dropped, so an entry's price is either a yen amount or
  // empty.
  if (!Contains(entry.price, "円")) entry.price.clear();
  return entry;
}

std::vector<TFacilityEntry> ReadFacilityEntries(const TPageLines& lines, const TStopSignal& stop,
                                                TLineCharacters characters) {
  std::vector<TFacilityEntry> entries;
  for (std::size_t i = 0; i < lines.size() && !stop.IsSet(); ++i) {
    if (OpensFacilityEntry(lines[i])) entries.push_back(ReadFacilityEntry(lines, i, stop, characters));
  }
  return entries;
}

}  // namespace stf
