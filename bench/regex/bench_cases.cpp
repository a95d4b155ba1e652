/*
 * Builds the benchmark cases as lists of TBenchCase, each pairing a name and a UTF-16 pattern with
 * a shared, immutable subject, so the cases in one list search the same string without copying it.
 * Subjects come from repeated fixed prose, a cycle of address lines, seeded random pieces or a
 * corpus passed in, and the seeds make every run build the same text. Pathological and
 * UnderIgnoreWidth take a case by value and return it with one field set, so they can wrap a
 * braced case inside a list.
 */
#include "bench_cases.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace {

// Appends `times` copies into one shared string; zero or a negative count gives an empty subject.
std::shared_ptr<const std::u16string> Repeat(const std::u16string& text, int times) {
  auto result = std::make_shared<std::u16string>();
  for (int i = 0; i < times; ++i) *result += text;
  return result;
}

std::shared_ptr<const std::u16string> Addresses() {
  const std::u16string lines[] = {
      u"〒100-0001 東京都千代田区千代田1-1 ホテル丸の内 TEL 03-1234-5678\n",
      u"〒0600001 北海道札幌市中央区北一条西2丁目 札幌グランドイン\n",
      u"〒905 沖縄県名護市字名護 やんばる荘 FAX 0980-00-0000\n",
      u"京都府京都市東山区祇園町北側 旅館ぎおん (郵便番号なし)\n",
      u"〒 460-0008 愛知県名古屋市中区栄3-4-5 栄ステーションホテル\n",
  };
  auto text = std::make_shared<std::u16string>();
  // i % 5 cycles the lines, so the 400 lines hold each of the five 80 times in the same order,
  // with hyphenated, unhyphenated, short, spaced and absent postal codes for the postal cases to
  // hit and miss.
  for (int i = 0; i < 400; ++i) *text += lines[i % 5];
  return text;
}

// The differential generator's subject pieces, drawn at random to `units`.
std::shared_ptr<const std::u16string> MixedPieces(size_t units, unsigned seed) {
  static const char16_t* const pieces[] = {u"a", u"b", u"ab", u"c", u"1",  u" ",  u"\n", u"x", u"あ", u"カ",
                                           u"東京", u"円", u"ｱ", u"ｯ", u"Ａ", u"１", u"aaaa", u"/", u","};
  // The seed fixes the draws, so one seed always yields one subject; the loop stops once the size
  // reaches `units`, so the longest piece, "aaaa", can overshoot by up to three units.
  std::mt19937 random(seed);
  auto text = std::make_shared<std::u16string>();
  while (text->size() < units) *text += pieces[random() % std::size(pieces)];
  return text;
}

TBenchCase Pathological(TBenchCase c) {
  // RunCaseTable keeps such a case out of the ordinary means and worst cases.
  c.Pathological = true;
  return c;
}

TBenchCase UnderIgnoreWidth(TBenchCase c, std::u16string widthFormsPattern) {
  // The peers count this alternation to check this engine's ignore-width count, while the case's
  // own pattern stays the plain literal they time.
  c.WidthFormsPattern = std::move(widthFormsPattern);
  return c;
}

// A word list as scrapers match it against page text: 500 romanised place
// and lodging words made of two or three syllables (the corpus's own station
// and lodging names among them), as one alternation.
std::u16string FiveHundredWords() {
  static const char* const syllables[] = {"ka", "ki", "ku", "ke", "ko", "sa", "shi", "su", "se", "so", "ta",
                                          "chi", "tsu", "te", "to", "na", "ni", "nu", "ne", "no", "ha", "hi",
                                          "fu", "he", "ho", "ma", "mi", "mu", "me", "mo", "ya", "yu", "yo",
                                          "ra", "ri", "ru", "re", "ro", "wa", "ga", "go", "da", "ba", "zu"};
  static const char* const known[] = {"Sakura", "Yamabiko", "Grand", "Seaside", "Marunouchi", "Tsubaki",
                                      "Midori", "Station", "Hanamizuki", "Tokyo", "Sapporo", "Umeda",
                                      "Atami", "Karuizawa", "Kanazawa", "Beppu", "Kusatsu", "ryokan", "onsen"};
  std::vector<std::string> words(std::begin(known), std::end(known));
  // The fixed seed gives the same alternation on every run; each word takes three or four draws,
  // so a change to the syllable table shifts every later word.
  std::mt19937 random(500);
  const int count = static_cast<int>(std::size(syllables));
  while (words.size() < 500) {
    std::string word = syllables[random() % count];
    word += syllables[random() % count];
    if (random() % 2 == 0) word += syllables[random() % count];
    // Every syllable starts with a lowercase letter, so this shift capitalises the word: "ka" +
    // "mi" becomes "Kami".
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    // Duplicates are dropped and drawing goes on, so the list ends with 500 distinct words; 44
    // syllables give 1936 two-syllable words alone.
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  std::u16string pattern;
  for (const std::string& word : words) {
    if (!pattern.empty()) pattern += u'|';
    // Each ASCII byte widens to one UTF-16 unit, and '|' joins the words into one alternation of
    // 500 branches.
    pattern.append(word.begin(), word.end());
  }
  return pattern;
}

}  // namespace

std::vector<TBenchCase> SmallCases() {
  const auto english = Repeat(
      u"The quick brown fox jumps over the lazy dog; Sherlock Holmes and Dr. Watson walked to Baker Street "
      u"on 12 May 1891, paying 3 shillings. Contact: holmes@baker.example or watson@clinic.example\n",
      200);
  const auto japanese = Repeat(
      u"宿泊施設の情報を収集します。温泉旅館「山のやど」は露天風呂と会席料理が人気で、1泊2食付き12800円から。"
      u"アクセスは駅から送迎バスで15分。チェックイン15:00、チェックアウト10:00。\n",
      200);
  const auto addresses = Addresses();
  // A fourth value of true sets ignore case. The last row never matches, because the trailing b
  // stops $, and a backtracking engine tries every split of the a run into one- and two-letter
  // pieces: 75025 splits for 24 a's.
  return {
      {"literal", u"Sherlock Holmes", english},
      {"literal, rare", u"Moriarty", english},
      {"Japanese literal", u"露天風呂", japanese},
      {"ignore-case literal", u"sherlock", english, true},
      {"class run", u"[A-Z][a-z]+", english},
      {"digits then kanji", u"\\d+円", japanese},
      {"alternation", u"Sherlock|Watson|Baker|Street", english},
      {"Japanese alternation", u"温泉|旅館|料理", japanese},
      {"anchored repeat (multi-line)", u"(?m)^The\\s+\\w+", english},
      {"unanchored repeat", u"\\w+@\\w+\\.example", english},
      {"back reference", u"(\\w)\\1", english},
      {"look-ahead", u"\\b\\w+(?=\\s+Street)", english},
      {"look-behind", u"(?<=Dr\\. )\\w+", english},
      {"postal 1: 〒[0-9]{3}-[0-9]{4}", u"〒[0-9]{3}-[0-9]{4}", addresses, true},
      {"postal 2: 〒[0-9]{7}", u"〒[0-9]{7}", addresses, true},
      {"postal 3: 〒[0-9]{2,6}", u"〒[0-9]{2,6}", addresses, true},
      Pathological({"nested quantifier (a|aa)+$ on 24 a + b", u"(a|aa)+$",
                    std::make_shared<const std::u16string>(std::u16string(24, u'a') + u"b")}),
  };
}

std::vector<TBenchCase> HardCases() {
  // All four hard cases share this one 5000-unit subject made with seed 5.
  const auto mixed = MixedPieces(5000, 5);
  return {
      // '.*' in a look-ahead under the single-line option, at every start.
      {"(?s) .* in a negative look-ahead", u"(?is)(?!\\d?.*(?<!1))\\D(?=a)", mixed},
      {"(?s) never-matching look-ahead of .*", u"(?s)b.|(?!.*).*", mixed},
      // A counted group with a few choices per attempt, failing at every start.
      {"counted group, failing at every start", u"(?s)([ぁ-ん]{0,2}円?\\S){2}[𠮷😀]1", mixed},
      // Back references to a group inside a look-ahead.
      {"back references in a look-ahead",
       u"(?i)\\S*c?" u"?(?=(?:(円\\S*)\\S*(?:(?<![a-c1])[^\\n]{0,2}?\\A|[^\\n]ab)\\b|(?!\\D+?)\\1++"
       u"(?>\\W\\1{0,2}?){0,2}?(?!\\w[a-c1][^\\n][ァ-ヶ]))[ぁ-ん]*)",
       mixed},
  };
}

std::vector<TBenchCase> ScrapingCases(const std::shared_ptr<const std::u16string>& corpus) {
  // Every row searches the same corpus.
  return {
      {"literal class=\"price\"", u"class=\"price\"", corpus},
      {"literal, absent", u"Moriarty", corpus},
      {"Japanese literal 露天風呂", u"露天風呂", corpus},
      {"literal ホテル", u"ホテル", corpus},
      UnderIgnoreWidth({"literal ホテル, ignore-width (peers: plain)", u"ホテル", corpus}, u"ホテル|ﾎﾃﾙ"),
      {"ignore-case literal hotel", u"hotel", corpus, true},
      {"ten words, ignore case, between \\b",
       u"\\b(?:hotel|ryokan|onsen|station|parking|breakfast|dinner|price|error|timeout)\\b", corpus, true},
      {"look-behind (?<=￥)\\d+", u"(?<=￥)\\d+", corpus},
      {"look-ahead \\w+(?=円)", u"\\w+(?=円)", corpus},
      {"phone numbers (?<!\\d)...(?!\\d)", u"(?<!\\d)0\\d{1,4}-\\d{1,4}-\\d{4}(?!\\d)", corpus},
      {"attribute href=\"([^\"]*)\"", u"href=\"([^\"]*)\"", corpus},
      {"e-mail addresses", u"[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+", corpus},
      {"postal codes 〒\\d{3}-\\d{4}", u"〒\\d{3}-\\d{4}", corpus},
      {"postal codes, loose 〒\\s?\\d{3}-?\\d{4}", u"〒\\s?\\d{3}-?\\d{4}", corpus},
      {"tags", u"</?[a-z][a-z0-9]*(?:\\s[^>]*)?>", corpus},
      {"ISO dates", u"\\d{4}-\\d{2}-\\d{2}", corpus},
      {"Japanese dates", u"\\d{4}年\\d{1,2}月\\d{1,2}日", corpus},
      {"digit runs \\d+", u"\\d+", corpus},
      {"hiragana runs", u"[ぁ-ん]+", corpus},
      {"katakana runs", u"[ァ-ヶー]+", corpus},
      {"half-width katakana runs", u"[ｦ-ﾟ]+", corpus},
      {"kanji runs", u"[一-龠]+", corpus},
      {"Japanese alternation", u"温泉|旅館|民宿|露天風呂", corpus},
      {"500-word alternation", FiveHundredWords(), corpus},
      {"log lines at WARN or ERROR (multi-line ^)",
       u"(?m)^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} (?:WARN|ERROR)\\b", corpus},
      {"IPv4 addresses", u"\\b\\d{1,3}(?:\\.\\d{1,3}){3}\\b", corpus},
      {"URLs", u"https?://[^\\s\"<>]+", corpus},
      {"prices with separators", u"\\d{1,3}(?:,\\d{3})+円", corpus},
      {"prices, loose [\\d,]+円", u"[\\d,]+円", corpus},
  };
}
