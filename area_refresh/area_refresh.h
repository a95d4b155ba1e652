#pragma once
// The area list refresh: rebuilds the detail-area table T01_LOCATION from the
// lodging site's prefecture map pages (plain HTTP on the main host,
// "/yado/<AreaAlpha>/map.html", and the sub-map pages "map_s.html" they link
// to). Used by the window's hidden button btnUpdateArea and by
// stayfetch-cli --refresh-areas; it knows nothing of either.
//
// Choices made for the maintainer who runs it:
// - The new rows are collected first and written only when every page has
//   been read, in one transaction that empties the table and inserts them.
//   A refresh that stops part-way (a page not downloaded, a database error)
//   leaves the table exactly as it was.
// - A page that cannot be downloaded stops the refresh instead of skipping
//   the prefecture: skipping would write a table without that prefecture's
//   areas, and a later run would lose the user's marks for them. The page
//   file is removed before every download, so a failed download can never
//   leave the previous prefecture's page to be read under this one.
// - Map pages that yield no detail area at all, or fewer than half of the
//   detail areas the table holds now, are taken for pages whose layout
//   changed (or a maintenance page answered as a normal one): the table is
//   kept, since writing it would empty the lists the users choose from.
// - An entry line among the first four lines of a page has no link line
//   above it and is skipped.
// - An area entry whose name is empty after conversion (its text was not
//   UTF-8, or only tags) is skipped: the detail list could not show it and
//   a target could not find it by name.
// - Other commands are held off by the caller while the refresh runs (the
//   window disables itself; the progress callback lets it repaint).
#include <functional>
#include <string>
#include <vector>

#include "areadb/area_db.h"
#include "crawl/page_lines.h"
#include "crawl/site_config.h"

namespace stf {

// Downloads `url` into `fileName`, replacing it; true only when the whole
// body was saved.
using TPageDownload = std::function<bool(const std::string& url, const std::string& fileName)>;

struct TAreaRefreshEnv {
  std::string mainHost;      // host[:port] of the map pages
  std::string pageFileName;  // normally a TPrivatePageFile of the refresh
  TPageDownload download;
  // After each prefecture with the count done so far (1 after the first);
  // the window shows RefreshStatusText and handles its pending events here.
  std::function<void(int done)> progress;
  // A sub-map page links to a sub-map page: the link is not followed and
  // the maintainer is told with SubMapSelfLinkText.
  std::function<void()> subMapSelfLink;
};

inline constexpr const char* RefreshCompletedText = "完了";
inline constexpr const char* MapLayoutChangedText =
    "地図ページの構成が変わった可能性があります。地域の一覧は変更していません。";
inline constexpr const char* SubMapSelfLinkText = "okok";

// "<done>/47 取得": the total is always the number of prefectures of Japan.
std::string RefreshStatusText(int done);

std::string MapPageUrl(const std::string& mainHost, const std::string& key);
std::string SubMapPageUrl(const std::string& mainHost, const std::string& key);

// A download through the crawl's downloader, with its fixed request values,
// from the main host over plain HTTP only (redirects elsewhere fail).
TPageDownload SiteDownload(const TSiteConfig& site);

enum class TEntryKind {
  None,        // not an entry, a whole-area entry, or no usable link line
  DetailArea,  // `name` and `pageName` make a row
  SubMapLink,  // the entry links to the prefecture's sub-map page
};

struct TMapEntry {
  TEntryKind kind = TEntryKind::None;
  std::string name;
  std::string pageName;
};

// What line `index` of a map or sub-map page holds. An entry line reads ">"
// + name + closing tag; its link is on the fourth line above it, and the
// last path segment before the link's "?" is the area's page name.
TMapEntry ReadMapEntry(const TPageLines& lines, std::size_t index);

enum class TAreaRefreshFailure {
  None,
  Site,    // a page could not be downloaded
  Local,   // the area database or the page file failed
  Layout,  // the pages yielded too few detail areas to be the site's lists
};

class TAreaRefresh {
 public:
  TAreaRefresh(TAreaDb& areaDb, TAreaRefreshEnv env);

  // The whole refresh: every prefecture in AreaID order, its map-page
  // entries in page order with the sub-map entries at the place of the
  // link. False when it stopped; ErrorText() says why and the table is
  // unchanged.
  bool Run();

  const std::string& ErrorText() const { return errorText_; }
  TAreaRefreshFailure Failure() const { return failure_; }
  // The rows read; written to the table when Run succeeded.
  const std::vector<TDetailArea>& Areas() const { return areas_; }

 private:
  bool RefreshMap(int index, const std::string& key);
  bool RefreshSubMap(int index, const std::string& key);
  bool LoadPage(const std::string& url, TPageLines& lines);
  bool ScanEntries(const TPageLines& lines, int index, const std::string& key, bool onSubMap);
  bool Fail(TAreaRefreshFailure failure, std::string errorText);

  TAreaDb& areaDb_;
  TAreaRefreshEnv env_;
  std::vector<TDetailArea> areas_;
  std::string errorText_;
  TAreaRefreshFailure failure_ = TAreaRefreshFailure::None;
};

}  // namespace stf
