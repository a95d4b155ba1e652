// Which kind a character is (word, digit, space, POSIX classes, printable);
// covered by tests/regex/leaf_codes_test.cpp and tests/regex/unicode_prop_test.cpp.
#include "regex/unicode/char_kinds.h"

#include <array>
#include <cstdint>

#include "regex/unicode/unicode_prop.h"

namespace mxre {

namespace {

bool IsAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool IsLetterOrMark(TUnicodeProperty major) { return major == upL || major == upM; }

// Fine and major category from one type-record lookup (two table reads).
struct TCategories {
  TUnicodeProperty fine;
  TUnicodeProperty major;
};

// Reads the type record once and derives both the fine category (an offset from
// upFirstFineCategory) and the major category (through UnicodeGeneralCategoryTable). Callers that
// need both pay for one GetCharType instead of calling GetUnicodeCategory and
// GetUnicodeGeneralCategory separately.
TCategories CategoriesOf(char32_t c) {
  const uint8_t category = GetCharType(c).Category;
  return {static_cast<TUnicodeProperty>(upFirstFineCategory + category),
          static_cast<TUnicodeProperty>(UnicodeGeneralCategoryTable[category])};
}

// Unicode \w is any letter or mark of any fine kind, a decimal digit (Nd), or connector
// punctuation (Pc), which includes '_'.
bool IsUnicodeWordChar(char32_t c) {
  const TCategories categories = CategoriesOf(c);
  return IsLetterOrMark(categories.major) || categories.fine == upNd || categories.fine == upPc;
}

bool IsUnicodeDigitChar(char32_t c) { return GetUnicodeCategory(c) == upNd; }

// U+0009..U+000D and U+0085 are listed by value because they are Cc controls and would fail the
// major-category Z test.
bool IsUnicodeSpaceChar(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x85 || GetUnicodeGeneralCategory(c) == upZ;
}

// Membership of every BMP character, one bit each: \w, \d and \s are tested
// once per subject character in runs and lead scans, where the two category
// table reads per character showed.
class TBmpBits {
 public:
  // Scans all 65,536 BMP code points once at construction. Bit c goes to word c >> 6 at position c
  // & 63; for example U+0041 (65) sets bit 1 of word 1. Only set bits are written because the
  // array starts zeroed.
  explicit TBmpBits(bool (*member)(char32_t)) {
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (member(c)) words_[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  const uint64_t* Words() const { return words_.data(); }

 private:
  // 65,536 / 64 = 1024 words per table, 8 KiB each.
  std::array<uint64_t, 0x10000 / 64> words_{};
};

bool IsLegacyWordChar(char32_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == U'_'; }
bool IsLegacyDigitChar(char32_t c) { return IsAsciiDigit(c); }
bool IsLegacySpaceChar(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

}  // namespace

// The six tables are function-local statics, so the first call constructs all six in declaration
// order (six full BMP scans), whichever set is asked for. The returned pointers stay valid for the
// life of the program.
const uint64_t* PredefinedSetBits(TPredefinedSet set, bool legacy) {
  static const TBmpBits words(IsUnicodeWordChar);
  static const TBmpBits digits(IsUnicodeDigitChar);
  static const TBmpBits spaces(IsUnicodeSpaceChar);
  static const TBmpBits legacyWords(IsLegacyWordChar);
  static const TBmpBits legacyDigits(IsLegacyDigitChar);
  static const TBmpBits legacySpaces(IsLegacySpaceChar);
  switch (set) {
    case TPredefinedSet::Word:
      return (legacy ? legacyWords : words).Words();
    case TPredefinedSet::Digit:
      return (legacy ? legacyDigits : digits).Words();
    // Space breaks out of the switch so the function ends in a return on every path; a value
    // outside the enum also gets the space table.
    case TPredefinedSet::Space:
      break;
  }
  return (legacy ? legacySpaces : spaces).Words();
}

bool IsWordChar(char32_t c, bool legacy) {
  if (legacy) return IsLegacyWordChar(c);
  // The pointer is fetched once into a local static. Legacy callers never touch the table, and
  // code points above the BMP fall back to the two-read category test.
  static const uint64_t* const words = PredefinedSetBits(TPredefinedSet::Word, false);
  return c < 0x10000 ? InBmpBits(words, static_cast<char16_t>(c)) : IsUnicodeWordChar(c);
}

bool IsDigitChar(char32_t c, bool legacy) {
  if (legacy) return IsLegacyDigitChar(c);
  static const uint64_t* const digits = PredefinedSetBits(TPredefinedSet::Digit, false);
  return c < 0x10000 ? InBmpBits(digits, static_cast<char16_t>(c)) : IsUnicodeDigitChar(c);
}

bool IsSpaceChar(char32_t c, bool legacy) {
  if (legacy) return IsLegacySpaceChar(c);
  static const uint64_t* const spaces = PredefinedSetBits(TPredefinedSet::Space, false);
  return c < 0x10000 ? InBmpBits(spaces, static_cast<char16_t>(c)) : IsUnicodeSpaceChar(c);
}

// A fixed list of code points rather than a category lookup, so it does not move when the Unicode
// tables are regenerated.
bool IsHorizontalSpaceChar(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Same set as IsLineBreakUnit, but written out again.
bool IsVerticalSpaceChar(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool IsPrintableChar(char32_t c) {
  const TUnicodeProperty category = GetUnicodeCategory(c);
  return category != upCc && category != upCn && category != upCs;
}

bool IsPosixClassChar(TREPosixClassKind kind, char32_t c) {
  // One type-record lookup serves every kind, including pckAscii and pckXdigit, which use neither
  // category.
  const auto [category, major] = CategoriesOf(c);
  switch (kind) {
    case pckAlnum:
      return IsLetterOrMark(major) || category == upNd;
    case pckAlpha:
      return IsLetterOrMark(major);
    case pckAscii:
      return c < 128;
    case pckBlank:
      return c == 0x09 || category == upZs;
    case pckCntrl:
      return category == upCc;
    case pckDigit:
      return category == upNd;
    case pckGraph:
      // Graph removes every IsSpaceChar member and the non-printable categories, so Zs spaces are
      // excluded. Print adds white space back, so TAB and the other Cc whitespace count as
      // printable.
      return !IsSpaceChar(c, false) && category != upCc && category != upCn && category != upCs;
    case pckLower:
      return category == upLl;
    case pckPrint:
      return IsSpaceChar(c, false) || IsPrintableChar(c);
    case pckUpper:
      return category == upLu;
    case pckPunct:
      return major == upP;
    case pckSpace:
      return IsSpaceChar(c, false);
    case pckSpacePerl:
      // Differs from pckSpace only by leaving out U+000B (vertical tab).
      return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x85 || major == upZ;
    case pckXdigit:
      // ASCII only, unlike pckDigit, which accepts any Nd digit.
      return IsAsciiDigit(c) || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
    case pckWord:
      return IsWordChar(c, false);
    case pckAny:
      return true;
    case pckAssigned:
      return category != upCn;
    // pckNone, like any value outside the enum, matches nothing.
    case pckNone:
      break;
  }
  return false;
}

}  // namespace mxre
