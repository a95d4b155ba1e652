/*
 * Builds a repeatable UTF-16 benchmark text from the fixed tables. TCorpusWriter alternates one
 * HTML listing page with a block of 10 to 39 English log lines until the text holds at least
 * minUnits units. Every choice, from the place down to each digit of a phone number, is drawn from
 * one std::mt19937 in a fixed order, so one seed always yields the same text. All Put overloads
 * append to one shared buffer: ASCII fragments are widened unit by unit, and UTF-16 table entries
 * are appended as they are.
 */
#include "scraping_corpus.h"

#include <random>
#include <string_view>

namespace {

// A name part in its full-width form and the half-width katakana reading
// that listing pages print beside it.
struct TNamePart {
  std::u16string_view Full;
  std::u16string_view HalfWidthReading;
};

constexpr TNamePart LodgingKinds[] = {
    {u"ホテル", u"ﾎﾃﾙ"},
    {u"旅館", u"ﾘｮｶﾝ"},
    {u"民宿", u"ﾐﾝｼｭｸ"},
    {u"ペンション", u"ﾍﾟﾝｼｮﾝ"},
    {u"ゲストハウス", u"ｹﾞｽﾄﾊｳｽ"},
    {u"温泉旅館", u"ｵﾝｾﾝﾘｮｶﾝ"},
    {u"リゾートホテル", u"ﾘｿﾞｰﾄﾎﾃﾙ"},
};

constexpr TNamePart LodgingNames[] = {
    {u"さくら", u"ｻｸﾗ"},        {u"やまびこ", u"ﾔﾏﾋﾞｺ"},      {u"グランド", u"ｸﾞﾗﾝﾄﾞ"},
    {u"シーサイド", u"ｼｰｻｲﾄﾞ"}, {u"丸の内", u"ﾏﾙﾉｳﾁ"},        {u"つばき", u"ﾂﾊﾞｷ"},
    {u"みどり", u"ﾐﾄﾞﾘ"},       {u"ステーション", u"ｽﾃｰｼｮﾝ"}, {u"はなみずき", u"ﾊﾅﾐｽﾞｷ"},
};

constexpr std::string_view RomanNames[] = {"Sakura",  "Yamabiko", "Grand",   "Seaside",   "Marunouchi",
                                           "Tsubaki", "Midori",   "Station", "Hanamizuki"};

// AreaCode sets the phone number layout in PutPhone. Station appears only in DEBUG log lines,
// taken from a place drawn separately from the page's place.
struct TPlace {
  std::u16string_view Prefecture;
  std::u16string_view Town;
  std::string_view AreaCode;
  std::string_view Station;
};

constexpr TPlace Places[] = {
    {u"東京都", u"千代田区丸の内", "03", "Tokyo"},
    {u"北海道", u"札幌市中央区北一条西", "011", "Sapporo"},
    {u"京都府", u"京都市東山区祇園町北側", "075", "Gion-Shijo"},
    {u"大阪府", u"大阪市北区梅田", "06", "Umeda"},
    {u"沖縄県", u"那覇市久茂地", "098", "Kencho-mae"},
    {u"神奈川県", u"足柄下郡箱根町湯本", "0460", "Hakone-Yumoto"},
    {u"静岡県", u"熱海市銀座町", "0557", "Atami"},
    {u"長野県", u"北佐久郡軽井沢町", "0267", "Karuizawa"},
    {u"石川県", u"金沢市広坂", "076", "Kanazawa"},
    {u"大分県", u"別府市北浜", "0977", "Beppu"},
    {u"群馬県", u"吾妻郡草津町", "0279", "Kusatsu"},
};

constexpr std::u16string_view Descriptions[] = {
    u"露天風呂付きの客室があり、夕食は地元の食材を使った会席料理です。",
    u"駅から徒歩5分、観光にも便利な立地です。",
    u"ゆったりとした　おへやで　のんびり　おすごしください。",
    u"全室禁煙、無料Wi-Fiをご利用いただけます。",
    u"チェックインは15:00、チェックアウトは10:00です。",
    u"お子さま連れのご家族にも人気のお宿です。",
    u"源泉かけ流しの大浴場と貸切風呂をどうぞ。",
    u"朝食はバイキング形式、夕食なしのプランもございます。",
    u"駐車場あり（先着１０台、１泊５００円）。",
    u"えきから　あるいて　すぐの　しずかな　やどです。",
};

constexpr std::string_view MailUsers[] = {"info", "reserve", "yoyaku+web", "front.desk", "contact"};
constexpr std::string_view MailDomains[] = {"example.jp", "example.co.jp", "mail.example.com", "yado.example.ne.jp"};
constexpr std::string_view ProblemWords[] = {"Hotel", "hotel", "HOTEL", "Ryokan", "ryokan", "onsen", "Onsen"};
constexpr std::string_view YesNo[] = {"yes", "no"};

class TCorpusWriter {
 public:
  TCorpusWriter(size_t minUnits, unsigned seed) : minUnits_(minUnits), random_(seed) {
    // A page and its log block are always written whole, so the text goes past minUnits; the
    // reserve adds 64 Ki units of room for that overshoot.
    text_.reserve(minUnits + 64 * 1024);
  }

  std::u16string Write() {
    // Checked only between blocks. With minUnits 0 the body never runs and the result is empty.
    while (text_.size() < minUnits_) {
      WritePage();
      const int lines = 10 + Pick(30);
      for (int i = 0; i < lines; ++i) WriteLogLine();
    }
    // Moves the buffer out, so a writer yields its text once; MakeScrapingCorpus uses a temporary
    // writer for each call.
    return std::move(text_);
  }

 private:
  // Returns a value in [0, count). count must be positive; every caller passes a constant, an
  // array size, or high - low + 1 with high >= low.
  int Pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }
  // Inclusive at both ends: Between(8, 16) is one of nine values.
  int Between(int low, int high) { return low + Pick(high - low + 1); }
  template <class T, size_t N>
  const T& PickOf(const T (&items)[N]) {
    return items[Pick(static_cast<int>(N))];
  }

  void Put(std::u16string_view text) { text_ += text; }
  // Each byte becomes one UTF-16 unit, so only ASCII text belongs in this overload.
  void Put(std::string_view ascii) { text_.append(ascii.begin(), ascii.end()); }
  void Put(int number) { Put(std::string_view(std::to_string(number))); }
  void PutPadded(int number, int digits) {
    std::string text = std::to_string(number);
    // Left-pads with zeros to the given width: PutPadded(7, 2) writes 07 and PutPadded(45, 3)
    // writes 045. A longer number is written whole.
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    Put(std::string_view(text));
  }
  // Full-width digits, as some pages write prices.
  void PutFullWidth(int number) {
    // Relies on U+FF10 to U+FF19 being consecutive, so the digit 4 becomes u'０' + 4. Only
    // non-negative numbers are passed.
    for (char digit : std::to_string(number)) text_ += static_cast<char16_t>(u'０' + (digit - '0'));
  }
  void PutWithSeparators(int number) {
    const std::string digits = std::to_string(number);
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma goes before a digit when the digits from it to the end number a multiple of three.
      // For 12345 (five digits) only i = 2 qualifies, giving 12,345.
      if (i > 0 && (digits.size() - i) % 3 == 0) text_ += u',';
      text_ += static_cast<char16_t>(digits[i]);
    }
  }
  void PutPhone(const TPlace& place) {
    Put(place.AreaCode);
    Put("-");
    // Two-digit area codes get a four-digit middle part and longer codes a three-digit one, giving
    // AA-NNNN-NNNN or AAA-NNN-NNNN.
    PutPadded(Between(0, place.AreaCode.size() == 2 ? 9999 : 999), place.AreaCode.size() == 2 ? 4 : 3);
    Put("-");
    PutPadded(Between(0, 9999), 4);
  }
  void PutMail(int id) {
    Put(PickOf(MailUsers));
    Put("@yado");
    Put(id);
    Put(".");
    Put(PickOf(MailDomains));
  }
  void PutIsoDate() {
    // The year is fixed and days stop at 28, so every generated date is valid in every month.
    Put("2026-");
    PutPadded(Between(1, 12), 2);
    Put("-");
    PutPadded(Between(1, 28), 2);
  }
  void PutTimeStamp() {
    PutIsoDate();
    Put(" ");
    PutPadded(Between(0, 23), 2);
    Put(":");
    PutPadded(Between(0, 59), 2);
    Put(":");
    PutPadded(Between(0, 59), 2);
    Put(".");
    PutPadded(Between(0, 999), 3);
  }
  void PutAddressIp() {
    Put("203.0.113.");
    Put(Between(1, 254));
  }

  void WritePage() {
    const TPlace& place = PickOf(Places);
    const int page = Between(1, 40);
    Put(u"<!DOCTYPE html>\n<html lang=\"ja\">\n<head><meta charset=\"utf-8\"><title>");
    Put(place.Prefecture);
    Put(u"の宿泊施設一覧（");
    Put(page);
    Put(u"ページ目）</title></head>\n<body>\n<ul class=\"hotel-list\">\n");
    const int items = Between(8, 16);
    for (int i = 0; i < items; ++i) WriteListing(place);
    Put(u"</ul>\n<a href=\"?page=");
    Put(page + 1);
    Put(u"\" rel=\"next\">次へ</a>\n</body>\n</html>\n");
  }

  void WriteListing(const TPlace& place) {
    // One id is shared by data-id, both links and the mail address of a listing. Ids of different
    // listings can repeat.
    const int id = Between(10000, 99999);
    const TNamePart& kind = PickOf(LodgingKinds);
    const TNamePart& name = PickOf(LodgingNames);
    // A single coin flip orders both the heading and the kana reading, so the two always list the
    // parts in the same order.
    const bool kindFirst = Pick(2) == 0;
    Put(u"<li class=\"hotel\" data-id=\"");
    Put(id);
    Put(u"\">\n<h2 class=\"hotel-name\"><a href=\"/yado/");
    Put(id);
    Put(u"/\">");
    Put(kindFirst ? kind.Full : name.Full);
    Put(kindFirst ? name.Full : kind.Full);
    Put(u"</a></h2>\n<p class=\"kana\">");
    Put(kindFirst ? kind.HalfWidthReading : name.HalfWidthReading);
    Put(u" ");
    Put(kindFirst ? name.HalfWidthReading : kind.HalfWidthReading);
    Put(u"</p>\n<p class=\"address\">〒");
    // Postal codes vary: a space follows 〒 one time in four, and the hyphen is left out one time
    // in five. This gives NNN-NNNN, a leading space, or seven digits run together.
    if (Pick(4) == 0) Put(u" ");
    PutPadded(Between(0, 999), 3);
    if (Pick(5) != 0) Put(u"-");
    PutPadded(Between(0, 9999), 4);
    Put(u" ");
    Put(place.Prefecture);
    Put(place.Town);
    Put(Between(1, 9));
    Put(u"-");
    Put(Between(1, 30));
    Put(u"-");
    Put(Between(1, 20));
    WritePrice();
    Put(u"<p class=\"tel\">TEL ");
    PutPhone(place);
    Put(u"　FAX ");
    PutPhone(place);
    Put(u"</p>\n<p class=\"mail\">メール：<a href=\"mailto:");
    PutMail(id);
    Put(u"\">");
    PutMail(id);
    Put(u"</a></p>\n<p class=\"desc\">");
    Put(PickOf(Descriptions));
    Put(PickOf(Descriptions));
    Put(u"</p>\n<p class=\"updated\"><time datetime=\"");
    // The ISO date is written once and then read back from the buffer, so the attribute and the
    // visible text always agree. A month of 03 becomes 3月, because stoi drops the leading zero.
    const size_t dateStart = text_.size();
    PutIsoDate();
    const std::u16string isoDate = text_.substr(dateStart);
    Put(u"\">");
    Put(std::u16string_view(isoDate).substr(0, 4));
    Put(u"年");
    Put(std::stoi(std::string(isoDate.begin() + 5, isoDate.begin() + 7)));
    Put(u"月");
    Put(std::stoi(std::string(isoDate.begin() + 8, isoDate.end())));
    Put(u"日</time> 更新</p>\n<a href=\"https://www.example.jp/yado/");
    Put(id);
    Put(u"/plan?ref=list&amp;sort=price\" class=\"more\">プランを見る</a>\n</li>\n");
  }

  void WritePrice() {
    // Prices run from 4000 to 40000 in steps of 100, so the amounts below divide exactly: 4500
    // gives 4950 with tax and 2700 for the room only.
    const int price = Between(40, 400) * 100;
    Put(u"</p>\n<p class=\"price\">1泊2食付き ￥");
    // The base price uses separators half the time. The taxed price uses full-width digits one
    // time in six and separators otherwise. The room-only price uses neither.
    if (Pick(2) == 0) {
      PutWithSeparators(price);
    } else {
      Put(price);
    }
    Put(u"〜（税込");
    if (Pick(6) == 0) {
      PutFullWidth(price * 11 / 10);
    } else {
      PutWithSeparators(price * 11 / 10);
    }
    Put(u"円）、素泊まり");
    Put(price * 6 / 10);
    Put(u"円</p>\n");
  }

  void WriteLogLine() {
    const int id = Between(10000, 99999);
    // Six line kinds with equal odds, cases 0 to 4 plus the default for 5. Only the access-log
    // line of case 4 has no leading timestamp.
    switch (Pick(6)) {
      case 0:
        PutTimeStamp();
        Put(" INFO  crawler: fetched https://www.example.jp/yado/");
        Put(id);
        Put("/ in ");
        Put(Between(40, 900));
        Put(" ms (status 200, ");
        Put(Between(20000, 90000));
        Put(" bytes)\n");
        break;
      case 1:
        PutTimeStamp();
        Put(" WARN  parser: no price found for ");
        Put(PickOf(ProblemWords));
        Put(" ");
        Put(PickOf(RomanNames));
        Put(" (id ");
        Put(id);
        Put("), using the listing price\n");
        break;
      case 2:
        PutTimeStamp();
        Put(" ERROR fetch: Timeout after 30000 ms connecting to ");
        PutAddressIp();
        Put(":443 (retry ");
        Put(Between(1, 5));
        Put(" of 5)\n");
        break;
      case 3:
        PutTimeStamp();
        Put(" DEBUG areadb: ryokan ");
        Put(id);
        Put(" near station ");
        Put(PickOf(Places).Station);
        Put("; parking=");
        Put(PickOf(YesNo));
        Put(" breakfast=");
        Put(PickOf(YesNo));
        Put(" dinner=");
        Put(PickOf(YesNo));
        Put("\n");
        break;
      case 4:
        PutAddressIp();
        Put(" - - [13/Dec/2026:04:");
        PutPadded(Between(0, 59), 2);
        Put(":");
        PutPadded(Between(0, 59), 2);
        Put(" +0900] \"GET /list?pref=");
        Put(Between(1, 47));
        Put("&page=");
        Put(Between(1, 40));
        Put(" HTTP/1.1\" 200 ");
        Put(Between(20000, 90000));
        Put(" \"-\" \"Mozilla/5.0 (X11; Linux x86_64)\"\n");
        break;
      default:
        PutTimeStamp();
        Put(" INFO  mailer: sent confirmation to ");
        PutMail(id);
        Put(" for the ONSEN plan, price ");
        Put(Between(40, 400) * 100);
        Put(" JPY, Error count 0\n");
        break;
    }
  }

  size_t minUnits_;
  std::mt19937 random_;
  std::u16string text_;
};

}  // namespace

std::u16string MakeScrapingCorpus(size_t minUnits, unsigned seed) { return TCorpusWriter(minUnits, seed).Write(); }
