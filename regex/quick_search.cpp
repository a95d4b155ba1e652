// Folded substring search (Sunday's quick search) for literal leaves and
// the optimiser; covered by tests/regex/optimize_test.cpp.
#include "regex/quick_search.h"

#include <algorithm>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/unicode_prop.h"
#include "regex/unit_scan.h"

namespace mxre {

void TREQuickSearch::SetFindText(const WideString& text) {
  if (text == findText_) return;
  findText_ = text;
  compiled_ = false;
}

void TREQuickSearch::SetOptions(TRECompareOptions options) {
  if (options == options_) return;
  options_ = options;
  compiled_ = false;
}

void TREQuickSearch::Clear() {
  findText_.clear();
  folded_.clear();
  options_ = {};
  compiled_ = false;
  start_ = end_ = match_ = nullptr;
  matchLength_ = 0;
}

// Under case folding alone, a text without upper-case letters and without
// letters that fold is found by plain unit comparison: nothing else in the
// subject folds to its characters (only upper-case letters are the image of
// the upper-case mapping).
bool TREQuickSearch::FoldingChangesNothing() const {
  if (!(options_ == TRECompareOptions{coIgnoreCase})) return false;
  const char16_t* text = findText_.data();
  const char16_t* textEnd = text + findText_.size();
  while (text < textEnd) {
    int units = 1;
    const char32_t c = ReadCodePoint(text, textEnd, units);
    if (FoldChar(c, options_) != c || GetUnicodeCategory(c) == upLu) return false;
    text += units;
  }
  return true;
}

void TREQuickSearch::Compile() {
  folded_.clear();
  scanOptions_ = FoldingChangesNothing() ? TRECompareOptions{} : options_;
  const char16_t* text = findText_.data();
  const char16_t* textEnd = text + findText_.size();
  while (text < textEnd) {
    int units = 1;
    AppendCodePoint(folded_, FoldCodePoint(text, textEnd, options_, units));
    text += units;
  }
  firstFolded_ = 0;
  if (!scanOptions_.IsEmpty() && !scanOptions_.Contains(coIgnoreWidth) && !findText_.empty()) {
    int units = 1;
    firstFolded_ = FoldChar(ReadCodePoint(findText_.data(), findText_.data() + findText_.size(), units), scanOptions_);
  }
  startUnits_.reset();
  const int m = static_cast<int>(folded_.size());
  skip_.fill(m);
  for (int i = 0; i < m; ++i) skip_[folded_[i] & 255] = m - i;
  compiled_ = true;
}

bool TREQuickSearch::Exec(const char16_t* start, int length) {
  if (!compiled_) Compile();
  start_ = start;
  end_ = start + length;
  return IsMatch(start);
}

bool TREQuickSearch::ExecNext() {
  if (match_ == nullptr) return false;
  return IsMatch(match_ + 1);
}

int TREQuickSearch::GetMatchPos() const {
  return match_ == nullptr ? 0 : static_cast<int>(match_ - start_) + 1;
}

bool TREQuickSearch::IsMatch(const char16_t* p) {
  if (!compiled_) Compile();
  match_ = nullptr;
  matchLength_ = 0;
  if (p == nullptr || p > end_ || findText_.empty()) return false;
  // The width fold may join a half-width letter and its sound mark, so a
  // match can span more or fewer subject units than the text: the Sunday
  // shift, which assumes equal spans, is only used when spans are equal.
  if (scanOptions_.Contains(coIgnoreWidth)) return ScanFolded(p);
  if (end_ - p < static_cast<int>(folded_.size())) return false;
  if (scanOptions_.IsEmpty()) return ScanPlain(p);
  if (folded_.size() <= 2) return ScanFolded(p);
  return ScanSunday(p);
}

bool TREQuickSearch::EqualAt(const char16_t* p, int& units) const {
  return FoldedEqual(folded_.data(), static_cast<int>(folded_.size()), p, end_, scanOptions_, units);
}

// Without folds the vector scan for the first unit outruns the Sunday
// shifts: it passes eight units per step, and each place it stops at costs
// one unit comparison loop.
bool TREQuickSearch::ScanPlain(const char16_t* p) {
  const int m = static_cast<int>(folded_.size());
  const char16_t* text = folded_.data();
  // The first unit may sit in the last place only when it is the whole text.
  const char16_t* scanEnd = end_ - m + 1;
  for (p = FindUnit(p, scanEnd, text[0]); p < scanEnd; p = FindUnit(p + 1, scanEnd, text[0])) {
    if (std::equal(text + 1, text + m, p + 1)) {
      match_ = p;
      matchLength_ = m;
      return true;
    }
  }
  return false;
}

namespace {

// Below this many units a folded scan tests each unit's fold; longer scans
// first build the table of possible start units.
constexpr long LongFoldedScan = 4096;

bool IsHalfWidthKatakanaUnit(char16_t unit) { return unit >= 0xFF61 && unit <= 0xFF9F; }

}  // namespace

// Every unit whose own fold is the text's first folded character, every
// half-width katakana unit (it may join a following sound mark) and every
// surrogate (the pair is folded as a whole).
void TREQuickSearch::BuildStartUnits() {
  auto units = std::make_unique<std::bitset<0x10000>>();
  int used = 1;
  const char32_t first = ReadCodePoint(folded_.data(), folded_.data() + folded_.size(), used);
  for (char32_t unit = 0; unit < 0x10000; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    (*units)[unit] = IsSurrogate(u) || IsHalfWidthKatakanaUnit(u) || FoldChar(unit, scanOptions_) == first;
  }
  startUnits_ = std::move(units);
}

bool TREQuickSearch::ScanFolded(const char16_t* p) {
  if (startUnits_ == nullptr && end_ - p > LongFoldedScan) BuildStartUnits();
  if (startUnits_ != nullptr) {
    const std::bitset<0x10000>& startUnits = *startUnits_;
    for (; p < end_; ++p) {
      if (!startUnits[*p]) continue;
      int units = 0;
      if (EqualAt(p, units)) {
        match_ = p;
        matchLength_ = units;
        return true;
      }
    }
    return false;
  }
  for (; p < end_; ++p) {
    // A unit whose own fold differs from the text's first character cannot
    // begin an occurrence (width folds may join units, so they compare all).
    if (firstFolded_ != 0 && !IsSurrogate(*p) && FoldChar(*p, scanOptions_) != firstFolded_) continue;
    int units = 0;
    if (EqualAt(p, units)) {
      match_ = p;
      matchLength_ = units;
      return true;
    }
  }
  return false;
}

// The folded unit at x, folding the whole code point that x belongs to so
// that both halves of a surrogate pair fold like the text's pair did.
char16_t TREQuickSearch::FoldedUnitAt(const char16_t* x) const {
  if (scanOptions_.IsEmpty()) return *x;
  bool lowHalf = false;
  const char16_t* cp = x;
  if (IsLowSurrogate(*x) && x > start_ && IsHighSurrogate(x[-1])) {
    cp = x - 1;
    lowHalf = true;
  }
  int units = 1;
  const char32_t folded = FoldCodePoint(cp, end_, scanOptions_, units);
  if (folded < 0x10000) return static_cast<char16_t>(folded);
  return lowHalf ? LowSurrogateOf(folded) : HighSurrogateOf(folded);
}

bool TREQuickSearch::ScanSunday(const char16_t* p) {
  const int m = static_cast<int>(folded_.size());
  const long remaining = end_ - p;
  long index = 0;
  while (index <= remaining - m) {
    int units = 0;
    if (EqualAt(p + index, units)) {
      match_ = p + index;
      matchLength_ = units;
      return true;
    }
    if (index + m >= remaining) break;
    index += skip_[FoldedUnitAt(p + index + m) & 255];
  }
  return false;
}

TREQuickSearch& TREQuickSearchCollection::Add() {
  items_.push_back(std::make_unique<TREQuickSearch>());
  return *items_.back();
}

}  // namespace mxre
