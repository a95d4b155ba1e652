#include "tools/sample_site/map_pages.h"

#include <algorithm>
#include <string_view>

namespace stf::sample {
namespace {

// The areas are split around the sub-map link so that MapPage can put the link between before and
// after, and MapAreasOf can join before, subMap and after into one sequence. Hokkaido's non-empty
// after puts the link mid-page; okinawa's empty after puts it at the end.
struct TPrefectureMap {
  std::string_view key;
  std::string_view name;
  std::vector<TMapArea> before;  // map-page areas before the sub-map link
  std::vector<TMapArea> subMap;  // areas of the sub-map page; empty: no sub-map
  std::vector<TMapArea> after;   // map-page areas after the sub-map link
};

// Built once on first use; Find returns pointers into this vector, and they stay valid for the
// rest of the process.
const std::vector<TPrefectureMap>& Prefectures() {
  static const std::vector<TPrefectureMap> prefectures = {
      {"hokkaido", "北海道",
       {{"札幌", "sapporo.html"}, {"小樽・積丹", "otaru.html"}},
       {{"函館・大沼", "hakodate.html"}, {"富良野・美瑛", "furano.html"}},
       {{"登別・洞爺", "noboribetsu.html"}}},
      {"tokyo", "東京都",
       {{"新宿・中野・杉並", "shinjuku.html"},
        {"渋谷・恵比寿・目黒", "shibuya.html"},
        {"銀座・日本橋・東京駅周辺", "ginza.html"},
        {"上野・浅草・両国", "ueno.html"},
        {"池袋・目白", "ikebukuro.html"},
        {"品川・大井町・蒲田", "shinagawa.html"},
        {"八王子・立川・町田", "hachioji.html"},
        {"伊豆諸島", "izushoto.html"}},
       {},
       {}},
      {"kanagawa", "神奈川県",
       {{"横浜", "yokohama.html"}, {"川崎", "kawasaki.html"}, {"箱根", "hakone.html"},
        {"鎌倉・逗子・葉山", "kamakura.html"}},
       {},
       {}},
      {"shizuoka", "静岡県", {{"熱海", "atami.html"}, {"伊東", "ito.html"}, {"浜松・浜名湖", "hamamatsu.html"}}, {}, {}},
      {"kyoto", "京都府",
       {{"京都駅周辺", "kyotoeki.html"}, {"嵐山・嵯峨野", "arashiyama.html"}, {"天橋立・宮津", "amanohashidate.html"}},
       {},
       {}},
      {"osaka", "大阪府",
       {{"梅田・大阪駅周辺", "umeda.html"}, {"難波・心斎橋", "namba.html"}, {"新大阪・江坂", "shinosaka.html"}},
       {},
       {}},
      {"okinawa", "沖縄県",
       {{"那覇", "naha.html"}, {"恩納・読谷", "onna.html"}},
       {{"石垣島", "ishigaki.html"}, {"宮古島", "miyako.html"}},
       {}},
  };
  return prefectures;
}

// Linear search by key. It returns null for an unlisted key such as "aomori", which still gets a
// MapPage but no sub-map page and no areas.
const TPrefectureMap* Find(const std::string& key) {
  const auto& prefectures = Prefectures();
  const auto found =
      std::find_if(prefectures.begin(), prefectures.end(), [&key](const TPrefectureMap& p) { return p.key == key; });
  return found == prefectures.end() ? nullptr : &*found;
}

// Needs at least one letter, all of them a to z: "tokyo" passes, while "Tokyo", "to-kyo" and ""
// fail and get no map page.
bool IsPrefectureWord(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// One entry: the link tag spread over five lines, its name on the last.
void AppendEntry(std::string& page, const std::string& href, std::string_view name) {
  // The <a> tag spans five lines: href, class, data-ga, title, and ">" + name + "</a>". The
  // refresh relies on this layout, so changing the line breaks changes what it reads.
  page += "<li class=\"map-list__item\">\n<a href=\"" + href + "\"\n class=\"map-list__link\"\n";
  page += " data-ga=\"map\"\n title=\"";
  page += name;
  page += "\"\n>";
  page += name;
  page += "</a>\n</li>\n";
}

void AppendAreas(std::string& page, const std::string& folder, const std::string& key,
                 const std::vector<TMapArea>& areas) {
  for (const TMapArea& area : areas) AppendEntry(page, folder + area.pageName + "?l-id=map_" + key, area.name);
}

// The top of every page; its skip link ends on the page's third line, where
// no link line stands four lines above it.
std::string PageHead(std::string_view title) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>";
  page += title;
  page += "</title></head><body><a class=\"skip-link\" href=\"#map?from=top\"\n>地図へ移動</a>\n";
  // The <ul> opened here is closed only by PageFoot, so every body built from PageHead must end
  // with PageFoot.
  page += "<header class=\"site-header\">宿泊予約</header>\n<main id=\"map\">\n<ul class=\"map-list\">\n";
  return page;
}

void AppendWholeArea(std::string& page, const std::string& folder, const std::string& key, std::string_view name) {
  std::string text(name);
  text += "　全域";
  AppendEntry(page, folder + "?l-id=map_" + key + "_all", text);
}

constexpr const char* PageFoot = "</ul>\n</main>\n</body>\n</html>\n";

}  // namespace

// A well-formed key missing from the table gets the name 県内 and only the whole-area and guide
// entries.
std::optional<std::string> MapPage(const std::string& key, const std::string& linkHost) {
  if (!IsPrefectureWord(key)) return std::nullopt;
  const TPrefectureMap* prefecture = Find(key);
  const std::string_view name = prefecture ? prefecture->name : std::string_view("県内");
  const std::string folder = "http://" + linkHost + "/yado/" + key + "/";

  std::string page = PageHead(std::string(name) + "の地図から探す");
  AppendWholeArea(page, folder, key, name);
  if (prefecture) {
    AppendAreas(page, folder, key, prefecture->before);
    // Okinawa's after list is empty, so for okinawa this link closes the area list.
    if (!prefecture->subMap.empty()) AppendEntry(page, folder + "map_s.html?l-id=map_sub", "離島・周辺の詳細地図");
    AppendAreas(page, folder, key, prefecture->after);
  }
  // The guide address carries no query, unlike the area entries.
  AppendEntry(page, folder + "guide.html", "エリアガイド");
  return page + PageFoot;
}

std::optional<std::string> SubMapPage(const std::string& key, const std::string& linkHost) {
  const TPrefectureMap* prefecture = Find(key);
  if (!prefecture || prefecture->subMap.empty()) return std::nullopt;
  const std::string folder = "http://" + linkHost + "/yado/" + key + "/";

  std::string page = PageHead(std::string(prefecture->name) + "の詳細地図");
  AppendWholeArea(page, folder, key, prefecture->name);
  AppendAreas(page, folder, key, {prefecture->subMap.begin(), prefecture->subMap.begin() + 1});
  AppendEntry(page, folder + "map_s.html?l-id=map_sub_self", "この地図を拡大");
  AppendAreas(page, folder, key, {prefecture->subMap.begin() + 1, prefecture->subMap.end()});
  AppendEntry(page, folder + "map.html", "地図に戻る");
  return page + PageFoot;
}

// Sub-map areas sit where MapPage puts the sub-map link. An unknown key gives an empty list.
std::vector<TMapArea> MapAreasOf(const std::string& key) {
  const TPrefectureMap* prefecture = Find(key);
  if (!prefecture) return {};
  std::vector<TMapArea> areas = prefecture->before;
  areas.insert(areas.end(), prefecture->subMap.begin(), prefecture->subMap.end());
  areas.insert(areas.end(), prefecture->after.begin(), prefecture->after.end());
  return areas;
}

}  // namespace stf::sample
