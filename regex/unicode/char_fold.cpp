// Case, width and kana folding and folded comparison; covered by
// tests/regex/char_fold_test.cpp.
#include "regex/unicode/char_fold.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "regex/unicode/unicode_prop.h"

namespace mxre {

namespace {

constexpr char32_t HalfWidthKatakanaFirst = 0xFF61;
constexpr char32_t HalfWidthKatakanaLast = 0xFF9F;
constexpr char16_t HalfWidthVoicedMark = 0xFF9E;
constexpr char16_t HalfWidthSemiVoicedMark = 0xFF9F;

// Full-width forms of U+FF61..U+FF9F (JIS X 0201 to JIS X 0208).
constexpr std::array<char16_t, HalfWidthKatakanaLast - HalfWidthKatakanaFirst + 1> FullWidthOfHalfKatakana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A,
};

bool IsHalfWidthKatakana(char32_t c) { return c >= HalfWidthKatakanaFirst && c <= HalfWidthKatakanaLast; }

// A half-width letter that a following sound mark belongs to (ｦ..ﾝ without ｰ).
bool TakesSoundMark(char32_t c) { return c >= 0xFF66 && c <= 0xFF9D && c != 0xFF70; }

// The voiced (semiVoiced = false) or semi-voiced form of a full-width
// katakana letter, or 0 when it has none.
char32_t SoundMarkedKatakana(char32_t letter, bool semiVoiced) {
  const bool kaToChi = letter >= 0x30AB && letter <= 0x30C1 && (letter - 0x30AB) % 2 == 0;
  const bool tsuTeTo = letter == 0x30C4 || letter == 0x30C6 || letter == 0x30C8;
  const bool haRow = letter >= 0x30CF && letter <= 0x30DB && (letter - 0x30CF) % 3 == 0;
  if (semiVoiced) return haRow ? letter + 2 : 0;
  if (kaToChi || tsuTeTo || haRow) return letter + 1;
  switch (letter) {
    case 0x30A6: return 0x30F4;  // ウ -> ヴ
    case 0x30EF: return 0x30F7;  // ワ -> ヷ
    case 0x30F2: return 0x30FA;  // ヲ -> ヺ
    default: return 0;
  }
}

// Half-width form of a full-width katakana (voiced letters give their base
// letter), of the sound marks and of the Japanese punctuation; 0 when none.
char32_t HalfWidthOfKatakana(char32_t c) {
  for (size_t i = 0; i < FullWidthOfHalfKatakana.size(); ++i) {
    if (FullWidthOfHalfKatakana[i] == c) return HalfWidthKatakanaFirst + static_cast<char32_t>(i);
  }
  if (c == 0x309B) return HalfWidthVoicedMark;
  if (c == 0x309C) return HalfWidthSemiVoicedMark;
  for (size_t i = 0; i < FullWidthOfHalfKatakana.size(); ++i) {
    const char32_t base = FullWidthOfHalfKatakana[i];
    if (SoundMarkedKatakana(base, false) == c || SoundMarkedKatakana(base, true) == c) {
      return HalfWidthKatakanaFirst + static_cast<char32_t>(i);
    }
  }
  return 0;
}

char32_t FoldWidth(char32_t c) { return ToFullWidth(c); }

}  // namespace

bool IsHalfWidthSoundMark(char16_t unit) { return unit == HalfWidthVoicedMark || unit == HalfWidthSemiVoicedMark; }

char32_t ToFullWidth(char32_t c) {
  if (c >= 0x21 && c <= 0x7E && c != U'\\') return c + 0xFEE0;
  if (c == 0x20) return 0x3000;
  if (IsHalfWidthKatakana(c)) return FullWidthOfHalfKatakana[c - HalfWidthKatakanaFirst];
  return c;
}

char32_t ToHalfWidth(char32_t c) {
  if (c == 0x3000) return 0x20;
  if (c == 0xFFE5) return U'\\';
  if (c >= 0xFF01 && c <= 0xFF5E && c != 0xFF3C) return c - 0xFEE0;
  const char32_t katakana = HalfWidthOfKatakana(c);
  return katakana != 0 ? katakana : c;
}

char32_t HiraganaToKatakana(char32_t c) {
  if (c >= 0x3041 && c <= 0x309F && !(c >= 0x3097 && c <= 0x309C) && c != 0x309F) return c + 0x60;
  return c;
}

char32_t KatakanaToHiragana(char32_t c) {
  if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) return c - 0x60;
  return c;
}

char32_t FoldChar(char32_t c, TRECompareOptions options) {
  const char32_t original = c;
  if (options.Contains(coIgnoreCase)) c = GetUnicodeUpperCase(c);
  if (options.Contains(coIgnoreWidth)) c = FoldWidth(c);
  // The kana fold looks at the code point as written, as hiragana is never
  // changed by the case or width folds.
  if (options.Contains(coIgnoreKana)) {
    const char32_t katakana = HiraganaToKatakana(original);
    if (katakana != original) c = katakana;
  }
  return c;
}

char32_t FoldCodePoint(const char16_t* p, const char16_t* end, TRECompareOptions options, int& unitsUsed) {
  const char32_t c = ReadCodePoint(p, end, unitsUsed);
  if (options.Contains(coIgnoreWidth) && TakesSoundMark(c) && end - p >= 2 && IsHalfWidthSoundMark(p[1])) {
    unitsUsed = 2;
    const char32_t letter = ToFullWidth(c);
    const char32_t marked = SoundMarkedKatakana(letter, p[1] == HalfWidthSemiVoicedMark);
    return marked != 0 ? marked : letter;
  }
  return FoldChar(c, options);
}

bool FoldedEqual(const char16_t* text, int textUnits, const char16_t* subject, const char16_t* subjectEnd,
                 TRECompareOptions options, int& subjectUnits) {
  subjectUnits = 0;
  if (options.IsEmpty()) {
    if (subjectEnd - subject < textUnits || !std::equal(text, text + textUnits, subject)) return false;
    subjectUnits = textUnits;
    return true;
  }
  const char16_t* const textEnd = text + textUnits;
  const char16_t* s = subject;
  const bool ignoreCase = options.Contains(coIgnoreCase);
  while (text < textEnd) {
    if (s >= subjectEnd) return false;
    // Two ASCII units fold alike exactly when their upper-case forms (under
    // the case fold) are equal: the width fold maps ASCII one to one and the
    // kana fold leaves it alone.
    if (*text < 0x80 && *s < 0x80) {
      const char16_t a = ignoreCase && *text >= u'a' && *text <= u'z' ? *text - 0x20 : *text;
      const char16_t b = ignoreCase && *s >= u'a' && *s <= u'z' ? *s - 0x20 : *s;
      if (a != b) return false;
      ++text;
      ++s;
      continue;
    }
    int textUsed;
    int subjectUsed;
    if (FoldCodePoint(text, textEnd, options, textUsed) != FoldCodePoint(s, subjectEnd, options, subjectUsed)) {
      return false;
    }
    text += textUsed;
    s += subjectUsed;
  }
  subjectUnits = static_cast<int>(s - subject);
  return true;
}

int FoldedCompare(const char16_t* text, int textUnits, const char16_t* subject, const char16_t* subjectEnd,
                  TRECompareOptions options) {
  const char16_t* const textEnd = text + textUnits;
  const char16_t* s = subject;
  while (text < textEnd) {
    if (s >= subjectEnd) return 1;
    int textUsed;
    int subjectUsed;
    const char32_t a = FoldCodePoint(text, textEnd, options, textUsed);
    const char32_t b = FoldCodePoint(s, subjectEnd, options, subjectUsed);
    if (a != b) return a < b ? -1 : 1;
    text += textUsed;
    s += subjectUsed;
  }
  return 0;
}

namespace {

// (fold, unit) for every BMP unit that its fold moves, sorted by fold: the
// inverse of FoldChar under one option set.
using TMovedUnits = std::vector<std::pair<char32_t, char16_t>>;

TMovedUnits CollectMovedUnits(TRECompareOptions options) {
  TMovedUnits moved;
  for (char32_t unit = 0; unit < 0x10000; ++unit) {
    const char32_t folded = FoldChar(unit, options);
    if (folded != unit) moved.emplace_back(folded, static_cast<char16_t>(unit));
  }
  std::sort(moved.begin(), moved.end());
  return moved;
}

// Built once per option set, on first use, and then only read.
const TMovedUnits& MovedUnits(TRECompareOptions options) {
  constexpr size_t OptionSets = 8;
  static std::array<std::once_flag, OptionSets> built;
  static std::array<TMovedUnits, OptionSets> moved;
  std::call_once(built[options.Bits()], [options] { moved[options.Bits()] = CollectMovedUnits(options); });
  return moved[options.Bits()];
}

}  // namespace

std::vector<char16_t> FoldStartUnits(char32_t folded, TRECompareOptions options) {
  std::vector<char16_t> units;
  if (folded >= 0x10000) return units;
  if (FoldChar(folded, options) == folded) units.push_back(static_cast<char16_t>(folded));
  const TMovedUnits& moved = MovedUnits(options);
  const auto first = std::lower_bound(moved.begin(), moved.end(), std::pair<char32_t, char16_t>{folded, 0});
  for (auto it = first; it != moved.end() && it->first == folded; ++it) units.push_back(it->second);
  if (options.Contains(coIgnoreWidth)) {
    for (char32_t half = HalfWidthKatakanaFirst; half <= HalfWidthKatakanaLast; ++half) {
      if (!TakesSoundMark(half)) continue;
      const char32_t letter = ToFullWidth(half);
      if (SoundMarkedKatakana(letter, false) == folded || SoundMarkedKatakana(letter, true) == folded) {
        units.push_back(static_cast<char16_t>(half));
      }
    }
  }
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  return units;
}

std::vector<char32_t> FoldVariants(char32_t c, TRECompareOptions options) {
  // A handful of forms at most; repeat until no option adds a new one. A
  // half-width form that does not widen back to its source (ｶ, the first unit
  // of ｶﾞ for ガ) is kept for single-unit lookups but not folded further, or
  // ガ would wrongly reach カ through it.
  std::vector<char32_t> forms{c};
  std::vector<bool> expand{true};
  auto add = [&](char32_t form, bool expandable) {
    if (std::find(forms.begin(), forms.end(), form) != forms.end()) return;
    forms.push_back(form);
    expand.push_back(expandable);
  };
  for (size_t i = 0; i < forms.size(); ++i) {
    if (!expand[i]) continue;
    const char32_t form = forms[i];
    if (options.Contains(coIgnoreCase)) {
      add(GetUnicodeUpperCase(form), true);
      add(GetUnicodeLowerCase(form), true);
    }
    if (options.Contains(coIgnoreWidth)) {
      add(ToFullWidth(form), true);
      const char32_t half = ToHalfWidth(form);
      add(half, ToFullWidth(half) == form);
    }
    if (options.Contains(coIgnoreKana)) {
      add(HiraganaToKatakana(form), true);
      add(KatakanaToHiragana(form), true);
    }
  }
  forms.erase(forms.begin());
  return forms;
}

namespace {

constexpr char32_t FirstWithoutVariants = 0x20000;

// Width and kana forms are all in the Basic Multilingual Plane.
constexpr char32_t FirstWithoutWidthOrKanaForm = 0x10000;

template <typename HasOtherForm>
std::vector<char32_t> CollectCodePoints(char32_t end, HasOtherForm hasOtherForm) {
  std::vector<char32_t> found;
  for (char32_t c = 0; c < end; ++c) {
    if (hasOtherForm(c)) found.push_back(c);
  }
  return found;
}

// Each list is built on first use, once per process: a few thousand code
// points.
const std::vector<char32_t>& CodePointsWithVariantsUnder(TRECompareOption option) {
  switch (option) {
    case coIgnoreCase: {
      static const std::vector<char32_t> caseForms = CollectCodePoints(
          FirstWithoutVariants, [](char32_t c) { return GetUnicodeUpperCase(c) != c || GetUnicodeLowerCase(c) != c; });
      return caseForms;
    }
    case coIgnoreWidth: {
      static const std::vector<char32_t> widthForms = CollectCodePoints(
          FirstWithoutWidthOrKanaForm, [](char32_t c) { return ToFullWidth(c) != c || ToHalfWidth(c) != c; });
      return widthForms;
    }
    default: {
      static const std::vector<char32_t> kanaForms = CollectCodePoints(FirstWithoutWidthOrKanaForm, [](char32_t c) {
        return HiraganaToKatakana(c) != c || KatakanaToHiragana(c) != c;
      });
      return kanaForms;
    }
  }
}

}  // namespace

std::vector<char32_t> CodePointsWithVariants(char32_t first, char32_t last, TRECompareOptions options) {
  std::vector<char32_t> found;
  for (TRECompareOption option : {coIgnoreCase, coIgnoreWidth, coIgnoreKana}) {
    if (!options.Contains(option)) continue;
    const std::vector<char32_t>& all = CodePointsWithVariantsUnder(option);
    const auto from = std::lower_bound(all.begin(), all.end(), first);
    const auto to = std::upper_bound(from, all.end(), last);
    const size_t before = found.size();
    found.insert(found.end(), from, to);
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(before), found.end());
  }
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace mxre
