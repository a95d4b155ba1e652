/*
 * Maps facility ids to places (prefecture name, street, area name) and result-page stems to the
 * places they cover. Place numbers 0 to 46 are the prefectures in array order. Numbers from 47 on
 * are the detail areas taken from MapAreasOf, prefecture by prefecture in array order. PlaceOf
 * reduces an id to a place number, and PlacesOfStem lists the place numbers of a stem; both share
 * AreaPlaces, which is built once.
 */
#include "tools/sample_site/places.h"

#include <array>
#include <string_view>

#include "tools/sample_site/map_pages.h"

namespace stf::sample {
namespace {

struct TPrefecturePlace {
  std::string_view key;
  std::string_view name;
  std::string_view street;  // in the prefecture's main town
};

// An entry's index is its place number and is what TAreaPlace::prefecture stores, so reordering
// entries renumbers every place.
constexpr std::array<TPrefecturePlace, 47> Prefectures{{
    {"hokkaido", "北海道", "札幌市中央区北一条西"}, {"aomori", "青森県", "青森市本町"},
    {"iwate", "岩手県", "盛岡市中央通"},           {"miyagi", "宮城県", "仙台市青葉区一番町"},
    {"akita", "秋田県", "秋田市中通"},             {"yamagata", "山形県", "山形市七日町"},
    {"fukushima", "福島県", "福島市栄町"},         {"ibaraki", "茨城県", "水戸市宮町"},
    {"tochigi", "栃木県", "宇都宮市本町"},         {"gunma", "群馬県", "前橋市本町"},
    {"saitama", "埼玉県", "さいたま市浦和区高砂"}, {"chiba", "千葉県", "千葉市中央区富士見"},
    {"tokyo", "東京都", "千代田区丸の内"},         {"kanagawa", "神奈川県", "横浜市中区山下町"},
    {"niigata", "新潟県", "新潟市中央区万代"},     {"toyama", "富山県", "富山市桜町"},
    {"ishikawa", "石川県", "金沢市本町"},          {"fukui", "福井県", "福井市中央"},
    {"yamanashi", "山梨県", "甲府市丸の内"},       {"nagano", "長野県", "松本市安曇"},
    {"gifu", "岐阜県", "岐阜市橋本町"},            {"shizuoka", "静岡県", "静岡市葵区紺屋町"},
    {"aichi", "愛知県", "名古屋市中村区名駅"},     {"mie", "三重県", "津市羽所町"},
    {"shiga", "滋賀県", "大津市京町"},             {"kyoto", "京都府", "京都市東山区祇園町"},
    {"osaka", "大阪府", "大阪市北区梅田"},         {"hyogo", "兵庫県", "神戸市中央区三宮町"},
    {"nara", "奈良県", "奈良市三条町"},            {"wakayama", "和歌山県", "和歌山市美園町"},
    {"tottori", "鳥取県", "鳥取市栄町"},           {"shimane", "島根県", "松江市朝日町"},
    {"okayama", "岡山県", "岡山市北区駅前町"},     {"hiroshima", "広島県", "広島市中区紙屋町"},
    {"yamaguchi", "山口県", "山口市小郡黄金町"},   {"tokushima", "徳島県", "徳島市寺島本町"},
    {"kagawa", "香川県", "高松市浜ノ町"},          {"ehime", "愛媛県", "松山市大街道"},
    {"kochi", "高知県", "高知市本町"},             {"fukuoka", "福岡県", "福岡市博多区博多駅前"},
    {"saga", "佐賀県", "佐賀市駅前中央"},          {"nagasaki", "長崎県", "長崎市大黒町"},
    {"kumamoto", "熊本県", "熊本市中央区桜町"},    {"oita", "大分県", "大分市府内町"},
    {"miyazaki", "宮崎県", "宮崎市橘通東"},        {"kagoshima", "鹿児島県", "鹿児島市中央町"},
    {"okinawa", "沖縄県", "那覇市久茂地"},
}};

// A detail area of the map pages, after the 47 prefecture places.
struct TAreaPlace {
  std::uint32_t prefecture;  // index into Prefectures
  std::string pageName;      // "sapporo.html"
  std::string name;
};

// Built on first call; area i gets place number 47 + i. With the map data shown, hokkaido's five
// areas take 47 to 51 and tokyo's eight take 52 to 59.
const std::vector<TAreaPlace>& AreaPlaces() {
  static const std::vector<TAreaPlace> areas = [] {
    std::vector<TAreaPlace> all;
    for (std::uint32_t k = 0; k < Prefectures.size(); ++k) {
      for (const TMapArea& area : MapAreasOf(std::string(Prefectures[k].key))) {
        all.push_back({k, area.pageName, area.name});
      }
    }
    return all;
  }();
  return areas;
}

// With the map data shown this is 47 + 30 areas = 77.
std::uint32_t PlaceCount() { return static_cast<std::uint32_t>(Prefectures.size() + AreaPlaces().size()); }

// The detail areas of one prefecture, as place numbers.
std::vector<std::uint32_t> AreaPlacesOf(std::uint32_t prefecture) {
  // Scans every area, so the numbers come in ascending order, the order MapAreasOf gave them.
  std::vector<std::uint32_t> places;
  for (std::uint32_t k = 0; k < AreaPlaces().size(); ++k) {
    if (AreaPlaces()[k].prefecture == prefecture) places.push_back(static_cast<std::uint32_t>(Prefectures.size()) + k);
  }
  return places;
}

// "青森市本町" → "青森市".
std::string TownOf(std::string_view street) {
  // Cuts after the first 市 and keeps it. A street without 市, such as "千代田区丸の内", is returned whole.
  constexpr std::string_view City = "市";
  const std::size_t end = street.find(City);
  return std::string(end == std::string_view::npos ? street : street.substr(0, end + City.size()));
}

}  // namespace

TPlace PlaceOf(std::uint32_t id) {
  // Reduced modulo PlaceSlots before PlaceCount; id / PlaceSlots is used below to choose an area.
  // Ids that differ by a multiple of PlaceSlots therefore share a place slot but may land in
  // different areas.
  const std::uint32_t place = id % PlaceSlots % PlaceCount();
  if (place >= Prefectures.size()) {
    // An area place keeps its prefecture's name and street and takes the area's own name.
    const TAreaPlace& area = AreaPlaces()[place - Prefectures.size()];
    const TPrefecturePlace& prefecture = Prefectures[area.prefecture];
    return {std::string(prefecture.name), std::string(prefecture.street), area.name};
  }
  // A facility listed under the prefecture alone still lies in one of its
  // detail areas where it has any; otherwise the site names the town.
  const TPrefecturePlace& prefecture = Prefectures[place];
  const std::vector<std::uint32_t> areas = AreaPlacesOf(place);
  // Tokyo (place 12) has eight areas, so id / PlaceSlots % 8 picks one of them. Aomori has none,
  // so its area is "青森市".
  std::string area = areas.empty() ? TownOf(prefecture.street)
                                   : AreaPlaces()[areas[id / PlaceSlots % areas.size()] - Prefectures.size()].name;
  return {std::string(prefecture.name), std::string(prefecture.street), std::move(area)};
}

// resultStem is "<key>" or "<key>/<page>". If the page names a detail area, only that area is
// returned; otherwise the prefecture plus all its areas. An unknown key yields every place.
std::vector<std::uint32_t> PlacesOfStem(const std::string& resultStem) {
  const std::size_t slash = resultStem.find('/');
  const std::string key = resultStem.substr(0, slash);
  for (std::uint32_t k = 0; k < Prefectures.size(); ++k) {
    if (Prefectures[k].key != key) continue;
    // With no slash, page is empty. It matches no area's pageName, so the whole prefecture is
    // returned.
    std::string page = slash == std::string::npos ? std::string() : resultStem.substr(slash + 1);
    // "sapporo-p" names the detail page "sapporo.html"; a bare "p" the prefecture.
    if (page.ends_with("-p")) page = page.substr(0, page.size() - 2) + ".html";
    for (const std::uint32_t place : AreaPlacesOf(k)) {
      if (AreaPlaces()[place - Prefectures.size()].pageName == page) return {place};
    }
    std::vector<std::uint32_t> places = {k};
    const std::vector<std::uint32_t> areas = AreaPlacesOf(k);
    places.insert(places.end(), areas.begin(), areas.end());
    return places;
  }
  // Every place number from 0 to PlaceCount() − 1.
  std::vector<std::uint32_t> every(PlaceCount());
  for (std::uint32_t k = 0; k < every.size(); ++k) every[k] = k;
  return every;
}

}  // namespace stf::sample
