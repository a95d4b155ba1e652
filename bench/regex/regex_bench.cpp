// Compares this engine with Oniguruma and the PCRE2 interpreter: every case
// runs the same pattern over the same subject in each engine (all matches,
// as ExecNext does), and the table shows the time per search and this
// engine's time divided by each peer's (below 1 = faster), then the
// geometric means. A second table shows how this engine's time grows with
// the subject length on nested quantifiers, where backtracking engines
// without a memo take exponential time.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <oniguruma.h>
#include <pcre2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "regex/mx_regexp.h"
#include "regex/wide_text.h"

namespace {

using mxre::TMxRegExp;
using mxre::TREOptions;

struct TBenchCase {
  const char* Name;
  std::u16string Pattern;
  std::u16string Subject;
  bool IgnoreCase = false;
  // Exponential for the peers: kept out of the second geometric mean.
  bool Pathological = false;
};

using TClock = std::chrono::steady_clock;

// Seconds per call of run, repeated until at least 0.2 s have passed.
double TimePerRun(const std::function<int()>& run, int& matches) {
  matches = run();
  int repeats = 0;
  const auto start = TClock::now();
  double elapsed = 0;
  do {
    run();
    ++repeats;
    elapsed = std::chrono::duration<double>(TClock::now() - start).count();
  } while (elapsed < 0.2);
  return elapsed / repeats;
}

int CountOwn(TMxRegExp& regExp, const std::u16string& subject) {
  int count = 0;
  for (bool ok = regExp.Exec(subject); ok; ok = regExp.ExecNext()) ++count;
  return count;
}

struct TOniguruma {
  regex_t* Regex = nullptr;
  OnigRegion* Region = onig_region_new();
  TOniguruma(const std::u16string& pattern, bool ignoreCase) {
    OnigErrorInfo info;
    const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
    onig_new(&Regex, begin, begin + pattern.size() * 2, ignoreCase ? ONIG_OPTION_IGNORECASE : ONIG_OPTION_NONE,
             ONIG_ENCODING_UTF16_LE, ONIG_SYNTAX_PERL_NG, &info);
  }
  ~TOniguruma() {
    onig_region_free(Region, 1);
    if (Regex != nullptr) onig_free(Regex);
  }
  int Count(const std::u16string& subject) {
    const auto* begin = reinterpret_cast<const OnigUChar*>(subject.data());
    const auto* end = begin + subject.size() * 2;
    const OnigUChar* at = begin;
    int count = 0;
    while (at <= end) {
      const int found = onig_search(Regex, begin, end, at, end, Region, ONIG_OPTION_NONE);
      if (found < 0) break;
      ++count;
      const OnigUChar* matchEnd = begin + Region->end[0];
      at = matchEnd > begin + found ? matchEnd : matchEnd + 2;
    }
    return count;
  }
};

struct TPcre2 {
  pcre2_code* Code = nullptr;
  pcre2_match_data* Data = nullptr;
  TPcre2(const std::u16string& pattern, bool ignoreCase) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                         PCRE2_UTF | (ignoreCase ? PCRE2_CASELESS : 0), &error, &offset, nullptr);
    Data = pcre2_match_data_create_from_pattern(Code, nullptr);
  }
  ~TPcre2() {
    pcre2_match_data_free(Data);
    pcre2_code_free(Code);
  }
  int Count(const std::u16string& subject) {
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    PCRE2_SIZE at = 0;
    int count = 0;
    while (at <= subject.size()) {
      if (pcre2_match(Code, text, subject.size(), at, at == 0 ? 0 : PCRE2_NO_UTF_CHECK, Data, nullptr) < 0) break;
      ++count;
      const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(Data);
      at = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
    }
    return count;
  }
};

std::u16string Repeat(const std::u16string& text, int times) {
  std::u16string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::u16string Addresses() {
  const std::u16string lines[] = {
      u"〒100-0001 東京都千代田区千代田1-1 ホテル丸の内 TEL 03-1234-5678\n",
      u"〒0600001 北海道札幌市中央区北一条西2丁目 札幌グランドイン\n",
      u"〒905 沖縄県名護市字名護 やんばる荘 FAX 0980-00-0000\n",
      u"京都府京都市東山区祇園町北側 旅館ぎおん (郵便番号なし)\n",
      u"〒 460-0008 愛知県名古屋市中区栄3-4-5 栄ステーションホテル\n",
  };
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += lines[i % 5];
  return text;
}

std::vector<TBenchCase> Cases() {
  const std::u16string english = Repeat(
      u"The quick brown fox jumps over the lazy dog; Sherlock Holmes and Dr. Watson walked to Baker Street "
      u"on 12 May 1891, paying 3 shillings. Contact: holmes@baker.example or watson@clinic.example\n",
      200);
  const std::u16string japanese = Repeat(
      u"宿泊施設の情報を収集します。温泉旅館「山のやど」は露天風呂と会席料理が人気で、1泊2食付き12800円から。"
      u"アクセスは駅から送迎バスで15分。チェックイン15:00、チェックアウト10:00。\n",
      200);
  const std::u16string addresses = Addresses();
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
      {"nested quantifier (a|aa)+$ on 24 a + b", u"(a|aa)+$", std::u16string(24, u'a') + u"b", false, true},
  };
}

void PrintCurve() {
  std::printf("\nNested quantifiers, this engine only: time per search by subject length\n");
  std::printf("%-14s %8s %12s %14s\n", "pattern", "length", "time (ms)", "ns per char");
  struct TCurve {
    const char* Name;
    const char16_t* Pattern;
    char16_t Tail;
  };
  const TCurve curves[] = {{"(a*)*b", u"(a*)*b", 0}, {"(a|aa)+$", u"(a|aa)+$", u'b'}, {"(\\w+\\s?)+$", u"(\\w+\\s?)+$", u'!'}};
  for (const TCurve& curve : curves) {
    for (int length : {30, 100, 300, 1000, 3000, 10000}) {
      std::u16string subject(length, u'a');
      if (curve.Tail != 0) subject += curve.Tail;
      TMxRegExp regExp;
      regExp.SetExpression(curve.Pattern);
      int matches = 0;
      const double seconds = TimePerRun([&] { return CountOwn(regExp, subject); }, matches);
      std::printf("%-14s %8d %12.3f %14.1f\n", curve.Name, length, seconds * 1e3, seconds * 1e9 / length);
    }
  }
}

}  // namespace

int main() {
  OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
  onig_initialize(encodings, 1);
  std::printf("%-40s %8s %12s %12s %12s %9s %9s\n", "case", "matches", "own (us)", "onig (us)", "pcre2 (us)",
              "own/onig", "own/pcre2");
  double logOnig = 0;
  double logPcre = 0;
  int counted = 0;
  double ordinaryLogOnig = 0;
  double ordinaryLogPcre = 0;
  int ordinary = 0;
  for (const TBenchCase& c : Cases()) {
    TMxRegExp regExp;
    regExp.SetExpression(c.Pattern);
    regExp.SetIgnoreCase(c.IgnoreCase);
    TOniguruma onig(c.Pattern, c.IgnoreCase);
    TPcre2 pcre(c.Pattern, c.IgnoreCase);
    int ownMatches = 0;
    int onigMatches = 0;
    int pcreMatches = 0;
    const double own = TimePerRun([&] { return CountOwn(regExp, c.Subject); }, ownMatches);
    const double onigTime = TimePerRun([&] { return onig.Count(c.Subject); }, onigMatches);
    const double pcreTime = TimePerRun([&] { return pcre.Count(c.Subject); }, pcreMatches);
    std::printf("%-40s %8d %12.1f %12.1f %12.1f %9.2f %9.2f%s\n", c.Name, ownMatches, own * 1e6, onigTime * 1e6,
                pcreTime * 1e6, own / onigTime, own / pcreTime,
                (ownMatches != onigMatches || ownMatches != pcreMatches) ? "  (match counts differ)" : "");
    logOnig += std::log(own / onigTime);
    logPcre += std::log(own / pcreTime);
    ++counted;
    if (!c.Pathological) {
      ordinaryLogOnig += std::log(own / onigTime);
      ordinaryLogPcre += std::log(own / pcreTime);
      ++ordinary;
    }
  }
  std::printf("%-40s %8s %12s %12s %12s %9.2f %9.2f\n", "geometric mean", "", "", "", "",
              std::exp(logOnig / counted), std::exp(logPcre / counted));
  std::printf("%-40s %8s %12s %12s %12s %9.2f %9.2f\n", "geometric mean without the pathological case", "", "", "",
              "", std::exp(ordinaryLogOnig / ordinary), std::exp(ordinaryLogPcre / ordinary));
  PrintCurve();
  onig_end();
  return 0;
}
