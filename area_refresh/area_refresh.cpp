/*
 * Rebuilds the detail-area list by walking each prefecture's map page and, through it, the linked
 * sub-map page, collecting rows in memory and handing them to the area database in one replace
 * only after every page was read and the count passed a sanity check. TAreaRefresh::Run drives
 * RefreshMap, which loads a page and scans it with ScanEntries; ScanEntries classifies each line
 * with ReadMapEntry and, on a sub-map link, descends once into RefreshSubMap. Fail records the
 * failure kind and text for every stop and returns false so callers can return it directly. The
 * download is injected through the env, with SiteDownload as the site-bound one.
 */
#include "area_refresh/area_refresh.h"

#include <cstdio>

#include "crawl/page_downloader.h"
#include "crawl/page_fetcher.h"
#include "text/cp932.h"
#include "text/page_text.h"
#include "text/strings.h"

namespace stf {
namespace {

constexpr int PrefectureCount = 47;
// The link of an entry stands this many lines above the entry's name.
constexpr std::size_t LinkLineDistance = 4;
constexpr const char* WholeAreaMark = "　全域";
constexpr const char* SubMapPageName = "map_s.html";

}  // namespace

// For done = 3 this yields "3/47" followed by the status word.
std::string RefreshStatusText(int done) { return std::to_string(done) + "/" + std::to_string(PrefectureCount) + " 取得"; }

std::string MapPageUrl(const std::string& mainHost, const std::string& key) {
  return "http://" + mainHost + "/yado/" + key + "/map.html";
}

std::string SubMapPageUrl(const std::string& mainHost, const std::string& key) {
  return "http://" + mainHost + "/yado/" + key + "/" + SubMapPageName;
}

// Each page on a connection of its own: the refresh reads about fifty small
// pages, and a kept-alive connection made each of them slower, not faster.
TPageDownload SiteDownload(const TSiteConfig& site) {
  TDownloadOptions options;
  options.requestTimeout = site.requestTimeout;
  options.allowedOrigins = {OriginOf("http://" + site.mainHost + "/")};
  // The options are captured by value, so the returned function stays usable after `site` is gone.
  return [options](const std::string& url, const std::string& fileName) {
    return DownloadToFile(url, fileName, options) == TDownloadResult::Saved;
  };
}

TMapEntry ReadMapEntry(const TPageLines& lines, std::size_t index) {
  const std::string entryLine = Trim(lines[index]);
  // Checked on the trimmed text before conversion; any line not starting with '>' is not an entry.
  if (entryLine.empty() || entryLine.front() != '>') return {};
  const std::string converted = Utf8ToAnsi(entryLine);
  if (Pos(WholeAreaMark, converted) > 0) return {};
  // Guards the subtraction below: with an unsigned index, 3 - 4 would wrap to a huge index.
  if (index < LinkLineDistance) return {};

  const std::string linkLine = Trim(Utf8ToAnsi(Trim(lines[index - LinkLineDistance])));
  // Pos is used as 1-based with 0 for absent, so Copy from 1 for question - 1 characters takes
  // exactly the text before the '?'.
  const std::size_t question = Pos("?", linkLine);
  if (question == 0) return {};
  std::vector<std::string> parts;
  // For `<a href="/yado/k/p.html?x=1">` the text before '?' splits on '/' and its last piece is
  // "p.html".
  SplitText(Copy(linkLine, 1, static_cast<long long>(question) - 1), "/", parts);
  if (parts.empty()) return {};
  if (parts.back() == SubMapPageName) return {TEntryKind::SubMapLink, {}, parts.back()};
  // Position 2 drops the leading '>'; for ">Name</a>" the tags are stripped, leaving "Name".
  std::string name = Trim(StripTags(Copy(converted, 2, static_cast<long long>(converted.size()))));
  if (name.empty()) return {};
  return {TEntryKind::DetailArea, std::move(name), parts.back()};
}

TAreaRefresh::TAreaRefresh(TAreaDb& areaDb, TAreaRefreshEnv env) : areaDb_(areaDb), env_(std::move(env)) {}

bool TAreaRefresh::Run() {
  // Cleared so that a second Run on the same object starts from nothing.
  areas_.clear();
  errorText_.clear();
  failure_ = TAreaRefreshFailure::None;
  std::vector<std::string> keys;
  if (!areaDb_.PrefectureKeys(keys)) {
    return Fail(TAreaRefreshFailure::Local, "地域データベースを読み込めませんでした。\n" + areaDb_.LastError());
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (!RefreshMap(static_cast<int>(k), keys[k])) return false;
    if (env_.progress) env_.progress(static_cast<int>(k) + 1);
  }
  int current = 0;
  if (!areaDb_.DetailAreaCount(current)) {
    return Fail(TAreaRefreshFailure::Local, "地域データベースを読み込めませんでした。\n" + areaDb_.LastError());
  }
  // With 600 rows now, 299 read gives 598 < 600 and stops, while 300 passes; the empty check also
  // covers a table that is empty now.
  if (areas_.empty() || areas_.size() * 2 < static_cast<std::size_t>(current)) {
    return Fail(TAreaRefreshFailure::Layout, std::string(MapLayoutChangedText) + " (読み取れた詳細エリア: " +
                                                 std::to_string(areas_.size()) + "件、現在: " +
                                                 std::to_string(current) + "件)");
  }
  if (!areaDb_.ReplaceDetailAreas(areas_)) {
    return Fail(TAreaRefreshFailure::Local,
                "地域データベースを更新できませんでした。地域の一覧は変更していません。\n" + areaDb_.LastError());
  }
  return true;
}

bool TAreaRefresh::Fail(TAreaRefreshFailure failure, std::string errorText) {
  failure_ = failure;
  errorText_ = std::move(errorText);
  return false;
}

bool TAreaRefresh::RefreshMap(int index, const std::string& key) {
  TPageLines lines;
  // The lines are local, so each page's text is freed once its scan ends.
  return LoadPage(MapPageUrl(env_.mainHost, key), lines) && ScanEntries(lines, index, key, false);
}

// The map page's lines stay with the caller, whose scan resumes after the
// entry that held the sub-map link.
bool TAreaRefresh::RefreshSubMap(int index, const std::string& key) {
  TPageLines lines;
  return LoadPage(SubMapPageUrl(env_.mainHost, key), lines) && ScanEntries(lines, index, key, true);
}

bool TAreaRefresh::LoadPage(const std::string& url, TPageLines& lines) {
  std::remove(env_.pageFileName.c_str());
  if (!env_.download(url, env_.pageFileName)) {
    return Fail(TAreaRefreshFailure::Site, "地図ページ " + url + " を取得できませんでした。地域の一覧は変更していません。");
  }
  if (!LoadPageFile(env_.pageFileName, lines)) {
    return Fail(TAreaRefreshFailure::Local,
                "ページファイル " + env_.pageFileName + " を読み込めませんでした。地域の一覧は変更していません。");
  }
  return true;
}

bool TAreaRefresh::ScanEntries(const TPageLines& lines, int index, const std::string& key,
                               bool onSubMap) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TMapEntry entry = ReadMapEntry(lines, i);
    switch (entry.kind) {
      case TEntryKind::None:
        break;
      case TEntryKind::SubMapLink:
        // Only a map page follows the link; a sub-map scan never descends again, so the depth is
        // at most one.
        if (!onSubMap) {
          if (!RefreshSubMap(index, key)) return false;
        } else if (env_.subMapSelfLink) {
          env_.subMapSelfLink();
        }
        break;
      case TEntryKind::DetailArea:
        // The AreaID is the prefecture's position in the key list plus one, so the first key in
        // AreaID order gets 1.
        areas_.push_back({index + 1, std::move(entry.name), std::move(entry.pageName)});
        break;
    }
  }
  return true;
}

}  // namespace stf
