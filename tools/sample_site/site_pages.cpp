/*
 * Generates the sample site's pages as strings derived only from the path, the facility id and the
 * given names, so a request repeated on one host gets the same page. ListingOf hashes a result
 * stem into a total and a list of ids whose place fits the stem; SearchResultPage cuts one page of
 * ten entries from that listing, while FacilityPage and MeasuresScript derive everything from an
 * id. TSiteFaults changes what a page shows, never the listing behind it, and filler markup pads
 * each page.
 */
#include "tools/sample_site/site_pages.h"

#include <array>
#include <regex>
#include <string_view>

#include "tools/sample_site/places.h"

namespace stf::sample {
namespace {

// Hashes byte by byte (xor, then multiply), so equal text and salt always give equal values; the
// salt lets one stem yield a different value per listing entry.
std::uint32_t Hash(std::string_view text, std::uint32_t salt = 0) {
  std::uint32_t hash = 2166136261u ^ salt;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

template <typename T, std::size_t N>
const T& Pick(const std::array<T, N>& items, std::uint32_t seed) {
  return items[seed % N];
}

// Turns ASCII digits and '-' into full-width forms and copies every other byte, so multi-byte
// UTF-8 passes through whole: "100-1234" becomes "１００－１２３４".
std::string FullWidthDigits(const std::string& text) {
  static const std::array<std::string_view, 10> digits = {"０", "１", "２", "３", "４",
                                                          "５", "６", "７", "８", "９"};
  std::string result;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      result += digits[static_cast<std::size_t>(c - '0')];
    } else if (c == '-') {
      result += "－";
    } else {
      result += c;
    }
  }
  return result;
}

// Puts a comma where a multiple of three digits remains to the right: 1234567 gets one before "2"
// and one before "5", giving "1,234,567".
std::string WithCommas(int value) {
  const std::string digits = std::to_string(value);
  std::string result;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

// Markup the crawl does not read, in the amounts a real page carries, so
// that pages have a realistic size (100 to 300 KB).
void AppendFiller(std::string& page, std::uint32_t seed, int blocks) {
  for (int block = 0; block < blocks; ++block) {
    page += "<div class=\"plan-item\" data-plan=\"" + std::to_string(seed % 9973 + static_cast<std::uint32_t>(block)) +
            "\">\n<div class=\"plan-item__title\">【素泊まり】ゆったりステイプラン　Wi-Fi無料</div>\n"
            "<div class=\"plan-item__body\">チェックイン後はお部屋でごゆっくりお過ごしください。"
            "周辺には飲食店やコンビニエンスストアもございます。</div>\n"
            "<script type=\"text/javascript\">window.dataLayer = window.dataLayer || [];"
            " dataLayer.push({\"event\": \"plan_view\", \"plan\": " +
            std::to_string(block) + "});</script>\n</div>\n";
  }
}

// A facility's name is NameHeads[id % 8] then NameTails[id / 8 % 8], the same on the result list
// and the facility page; the tails include a character outside the Basic Multilingual Plane,
// double quotes and a comma.
constexpr std::array<std::string_view, 8> NameHeads = {"ホテル", "旅館", "民宿", "ペンション",
                                                       "ゲストハウス", "温泉宿", "ビジネスホテル", "リゾート"};
constexpr std::array<std::string_view, 8> NameTails = {"さくら", "富士見荘", "𠮷田屋", "髙島",
                                                       "海風", "山の湯", "\"月見\"亭", "はなれ、の宿"};

// Each label sits in a list of its own: the crawl reads a value until the
// "</dl>", "</ul>" or "</li>" line that closes it.
void AppendLabel(std::string& page, std::string_view label) {
  page += "<dl class=\"hotel-data\">\n<dt class=\"hotel-data__label\">";
  page += label;
  page += "</dt>\n";
}

void EndLabel(std::string& page) { page += "</dl>\n"; }

void AppendItem(std::string& page, std::string_view label, const std::vector<std::string>& values) {
  AppendLabel(page, label);
  for (const std::string& value : values) {
    page += "<dd class=\"hotel-data__value\">" + value + "</dd>\n";
  }
  EndLabel(page);
}

void AppendList(std::string& page, std::string_view label, const std::vector<std::string>& items) {
  AppendLabel(page, label);
  page += "<dd class=\"hotel-data__value\">\n<ul class=\"facility-list\">\n";
  for (const std::string& item : items) page += "<li>" + item + "</li>\n";
  page += "</ul>\n</dd>\n";
  EndLabel(page);
}

// Every sixth facility writes one more line under its single-line labels.
std::vector<std::string> More(std::uint32_t id, std::vector<std::string> lines, const std::string& extra) {
  if (id % 6 == 0) lines.push_back(extra);
  return lines;
}

// The code runs from 1000000 to 9999999 and id % 4 picks its form: id 1234 gives 1001234 and, as
// 1234 % 4 is 2, "〒100‐1234". Form 3 is empty, and the address then has no postal line.
std::string PostalCode(std::uint32_t id) {
  const std::uint32_t code = id % 9000000 + 1000000;
  const std::string digits = std::to_string(code);
  switch (id % 4) {
    case 0:
      return "〒" + FullWidthDigits(digits.substr(0, 3) + "-" + digits.substr(3));
    case 1:
      return "〒" + digits;
    case 2:
      return "〒" + digits.substr(0, 3) + "‐" + digits.substr(3);
    default:
      return {};
  }
}

}  // namespace

// The total runs from 3 to 25. One entry in ten takes a serial from 10 to 99, the others 100 to
// 9999, and the id adds a place drawn from PlacesOfStem, so id % PlaceSlots gives that place.
TListing ListingOf(const std::string& resultStem) {
  TListing listing;
  const std::uint32_t seed = Hash(resultStem);
  listing.total = 3 + static_cast<int>(seed % 23);
  // Facilities of the listing's own prefecture or detail area only.
  const std::vector<std::uint32_t> places = PlacesOfStem(resultStem);
  for (int index = 0; index < listing.total; ++index) {
    const std::uint32_t pick = Hash(resultStem, static_cast<std::uint32_t>(index + 1));
    const std::uint32_t serial = pick % 10 == 0 ? 10 + pick / 10 % 90 : 100 + pick / 10 % 9900;
    std::uint32_t id = serial * PlaceSlots + places[pick / 1000000 % places.size()];
    // Some listings show one facility twice, as the site does when a
    // facility belongs to two plans of the same area.
    if (seed % 3 == 0 && index == std::min(listing.total, EntriesPerPage) - 1) id = listing.ids.front();
    listing.ids.push_back(id);
  }
  return listing;
}

namespace {

struct TResultPath {
  std::string stem;
  int pageNumber = 0;
};

std::optional<TResultPath> ParseResultPath(const std::string& resultPath) {
  // "hokkaido/sapporo-p12" gives stem "hokkaido/sapporo-p" and page 12; the "p" must follow "/" or
  // "-", and page 0 is refused.
  static const std::regex pathForm(R"(^(.*[/-]p)([0-9]{1,6})$)");
  std::smatch match;
  if (!std::regex_match(resultPath, match, pathForm)) return std::nullopt;
  const int pageNumber = std::stoi(match[2]);
  if (pageNumber < 1) return std::nullopt;
  return TResultPath{match[1], pageNumber};
}

// Rounds up: a total of 23 gives (23 + 9) / 10 = 3 pages.
int LastPageOf(const TListing& listing) { return (listing.total + EntriesPerPage - 1) / EntriesPerPage; }

}  // namespace

// A path that does not parse is not past the end, so the caller goes on to SearchResultPage, which
// refuses it.
bool IsPastLastPage(const std::string& resultPath) {
  const auto path = ParseResultPath(resultPath);
  return path && path->pageNumber > LastPageOf(ListingOf(path->stem));
}

std::string ErrorPage(int status, const TSiteNames& names) {
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<body>\n<h2 class=\"error-title\">\n<a href=\"https://" +
         names.linkHost + "/index.html\">" + std::to_string(status) +
         " ページが見つかりません</a>\n</h2>\n<p>お探しのページは移動または削除された可能性があります。</p>\n"
         "</body>\n</html>\n";
}

std::optional<std::string> SearchResultPage(const std::string& resultPath, const TSiteNames& names,
                                            const TSiteFaults& faults) {
  const auto path = ParseResultPath(resultPath);
  if (!path) return std::nullopt;
  const std::string& stem = path->stem;
  const TListing listing = ListingOf(stem);
  // ignoredPageNumbers wins over clampedPageNumbers. With neither, a page past the last keeps its
  // number, first reaches past the total and the page lists no entries.
  const int pageNumber = faults.ignoredPageNumbers   ? 1
                         : faults.clampedPageNumbers ? std::min(path->pageNumber, LastPageOf(listing))
                                                     : path->pageNumber;
  const std::string heading = faults.renamedEntryHeadings ? "h3" : "h2";
  const int first = (pageNumber - 1) * EntriesPerPage;
  const int last = std::min(listing.total, first + EntriesPerPage);

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>宿泊施設一覧</title>\n</head>\n"
      "<body>\n";
  AppendFiller(page, Hash(stem), 100);
  // Only the shown total is shifted by the over- and understatement faults; the entries listed
  // come from the real total.
  page += "<div class=\"pagination\">\n<span class=\"pagination__info-text pagination__info-text--total\"><b>" +
          WithCommas(listing.total + faults.overstatedTotal - faults.understatedTotal) + "</b>件中 " + std::to_string(first + 1) + "～" + std::to_string(last) +
          "件表示</span>\n</div>\n<ul class=\"hotel-list\">\n";
  for (int index = first; index < last; ++index) {
    const std::uint32_t id = listing.ids[static_cast<std::size_t>(index)];
    page += "<li class=\"hotel-list__item\">\n<" + heading + " class=\"hotel-list__name\">\n";
    page += "<a href=\"https://" + names.linkHost + "/hotel/" + std::to_string(id) + "/" + std::to_string(id) +
            ".html?ref=list&amp;pos=" + std::to_string(index) + "\" class=\"hotel-link\">" +
            std::string(Pick(NameHeads, id)) + std::string(Pick(NameTails, id / 8)) + "</a>\n</" + heading + ">\n";
    page += "<p class=\"hotel-list__catch\">駅から徒歩5分、観光に便利な立地です。</p>\n";
    // Index 3 and every seventh after it show no vacancy, otherwise index 5 and every eleventh
    // after it a price on request; index 38 matches both and shows no vacancy. Other prices are
    // 3000 plus 500 per step of id % 40: id 1234 gives 20,000.
    if (index % 7 == 3) {
      page += "<div class=\"hotel-list__price\">\n<span class=\"hotel-list__noprice\">空室なし</span>\n</div>\n";
    } else if (index % 11 == 5) {
      page += "<div class=\"hotel-list__price\">\n<span class=\"htlLowprice\">料金はお問い合わせください</span>\n</div>\n";
    } else {
      page += "<div class=\"hotel-list__price\">\n<span class=\"htlLowprice\"><label>大人1名</label>" +
              WithCommas(static_cast<int>(3000 + id % 40 * 500)) + "円〜</span>\n</div>\n";
    }
    AppendFiller(page, id, 12);
    page += "</li>\n";
  }
  page += "</ul>\n</body>\n</html>\n";
  return page;
}

std::string MaintenancePage() {
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<body>\n<h1>ただいまメンテナンス中です</h1>\n"
         "<p>ご不便をおかけしますが、しばらくお待ちください。</p>\n</body>\n</html>\n";
}

std::string FacilityPage(std::uint32_t id, const TSiteNames& names, const TSiteFaults& faults) {
  const std::string idText = std::to_string(id);
  const std::string name = std::string(Pick(NameHeads, id)) + std::string(Pick(NameTails, id / 8));
  std::string page = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
                     "</title>\n</head>\n<body>\n";
  page += "<nav class=\"breadcrumb\">\n";
  page += "<a href=\"https://www." + names.domain + "/\" class=\"breadcrumb-top\">トップ</a>\n";
  const TPlace place = PlaceOf(id);
  page += "<a href=\"https://www." + names.domain + "/yado/\" class=\"breadcrumb-small\">" + place.prefecture +
          "</a>\n";
  page += "<a href=\"https://www." + names.domain + "/yado/area.html\" class=\"breadcrumb-detail\">" + place.area +
          "</a>\n</nav>\n";
  page += "<h2 class=\"section-title\">おすすめ情報</h2>\n";
  page += "<h2 class=\"hotel-name\"><a href=\"https://www." + names.domain + "/hotel/" + idText + "/\">" + name +
          "</a></h2>\n";
  page += "<p class=\"hotel-description\">" + name + "は、\"静かな\"時間を過ごせる宿です。露天風呂、サウナ、朝食付き。</p>\n";
  // 3 or 4 by the id's parity, then its tens and units digits: id 1234 gives 3.34.
  page += "<div class=\"rating\">\n<strong class=\"rating__label\">総合評価</strong>\n<span class=\"rating__score\">" +
          std::to_string(3 + id % 2) + "." + std::to_string(id % 100 / 10) + std::to_string(id % 10) + "</span>\n";
  // Ids with id % 5 == 4 have no review link; with multiByteReviewQuote only the opening quote is
  // full-width.
  if (id % 5 != 4) {
    const std::string openQuote = faults.multiByteReviewQuote ? "＂" : "\"";
    page += "<a href=" + openQuote + "//" + names.linkHost + "/review/" + idText + "/\" class=\"reviewCount\">(<span>" +
            std::to_string(id % 500) + "</span>件)</a>\n";
  }
  page += "</div>\n";
  AppendFiller(page, id, 200);

  page += "<div class=\"hotel-data-table\">\n";
  const std::string postal = PostalCode(id);
  std::vector<std::string> address;
  if (!postal.empty()) address.push_back(postal);
  // Id 1234 gives the number "２－１５−５" after the street.
  address.push_back(place.prefecture + place.street +
                    FullWidthDigits(std::to_string(id % 9 + 1) + "-" + std::to_string(id % 20 + 1)) + "−５");
  AppendItem(page, "住所", address);
  // Id 1234 gives "074-434-1234"; the FAX line, present only when id % 3 != 0, ends in 9999
  // instead.
  const std::string phone = "0" + std::to_string(id % 90 + 10) + "-" + std::to_string(id % 900 + 100) + "-";
  AppendItem(page, "TEL", More(id, {phone + idText.substr(0, 4)}, "（代表）"));
  if (id % 3 != 0) AppendItem(page, "FAX", More(id, {phone + "9999"}, "（24時間受付）"));
  AppendItem(page, "交通アクセス", {"JR線　中央駅より徒歩" + std::to_string(id % 15 + 1) + "分", "空港より車で約40分"});
  AppendItem(page, "駐車場", More(id, {id % 2 ? "有り　　30台（先着順）" : "無し"}, "大型車不可"));
  AppendItem(page, "チェックイン", More(id, {"15:00&nbsp;～&nbsp;24:00"}, "最終 24:00"));
  AppendItem(page, "チェックアウト", More(id, {"10:00"}, "連泊時は要相談"));
  AppendItem(page, "総部屋数", More(id, {std::to_string(id % 120 + 3) + "室"}, "和室10 洋室20"));
  AppendList(page, "館内設備", {"大浴場", "売店", "コインランドリー"});
  AppendList(page, "部屋設備・備品", {"テレビ", "冷蔵庫", "ドライヤー", "浴衣"});
  if (id % 4 != 1) AppendItem(page, "特典", More(id, {"ウェルカムドリンク"}, "駐車場無料"));
  AppendItem(page, "食事場所", {"朝食：レストラン", "夕食：お部屋"});
  AppendItem(page, "風呂", More(id, {"温泉　　かけ流し"}, "貸切風呂あり"));
  AppendList(page, "カード", {"VISA", "JCB", "AMEX"});
  AppendItem(page, "条件・注意事項", More(id, {"全館禁煙です。\"ペット\"同伴は不可、ご了承ください。"}, "未成年者のみの宿泊不可"));
  // This label holds dd, p and span lines and a bare text line, all before the </dl> that closes
  // it.
  AppendLabel(page, "キャンセルポリシー");
  page += "<dd class=\"hotel-data__value\">当日：100%</dd>\n<p>前日：50%</p>\n"
          "<span class=\"note\">※ 連絡なしの場合は100%</span>\n3日前まで：無料\n"
          "<span class=\"hotel-plan\">プランにより異なります</span>\n"
          "<dd class=\"hotel-data__value\">プランの詳細は各プランページへ</dd>\n";
  EndLabel(page);
  AppendItem(page, "連絡なしの不泊について", More(id, {"宿泊料金の100%"}, "（事前決済の場合）"));
  AppendList(page, "バリアフリー対応", {"車いす対応エレベーター", "スロープ"});
  // EN DASH and the emoji are characters code page 932 lacks.
  AppendItem(page, "その他", {"全室Wi-Fi完備", "チェックイン　　　　21時以降はご連絡ください", "星空観察会（20–22時）🌌"});
  page += "</div>\n";
  // After その他 the crawl reads nothing more: this rating is not the facility's.
  page += "<div class=\"related\">\n<strong class=\"rating\">関連施設の評価</strong>\n<span>1.00</span>\n</div>\n";
  page += "</body>\n</html>\n";
  return page;
}

bool HasMeasures(std::uint32_t id) { return id % 2 == 0; }

// The folder is one more than the id's first digit for five-digit ids, its first two digits for
// six-digit ids, and 1 for other lengths: 12345 belongs in folder 2, 123456 in 13. Even ids get an
// object carrying the id, odd ones an empty list.
std::optional<std::string> MeasuresScript(int folder, std::uint32_t id) {
  const std::string idText = std::to_string(id);
  const int bucket = idText.size() == 5 ? idText[0] - '0' : idText.size() == 6 ? std::stoi(idText.substr(0, 2)) : 0;
  if (folder != bucket + 1) return std::nullopt;
  return HasMeasures(id) ? "var antiCovid = {\"id\": " + idText + "};\n" : "var measures = [];\n";
}

}  // namespace stf::sample
