// Folded substring search (Sunday's quick search) for literal leaves and
// the optimiser; covered by tests/regex/optimize_test.cpp.
#include "regex/quick_search.h"

#include <algorithm>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/unicode_prop.h"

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
  CollectPlainUnits();
  CollectStartUnits();
  CollectRow();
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
  match_ = Find(p, end_, matchLength_);
  return match_ != nullptr;
}

const char16_t* TREQuickSearch::Find(const char16_t* p, const char16_t* end, int& units) const {
  units = 0;
  if (p == nullptr || p > end || findText_.empty()) return nullptr;
  // The width fold may join a half-width letter and its sound mark, so a
  // match can span more or fewer subject units than the text.
  if (!scanOptions_.Contains(coIgnoreWidth) && end - p < static_cast<int>(folded_.size())) return nullptr;
  return scanOptions_.IsEmpty() ? ScanPlain(p, end, units) : ScanFolded(p, end, units);
}

// Without folds the vector scan for the first unit outruns skip tables: it
// passes eight units per step, and each place it stops at costs one unit
// comparison loop. Where the first unit is common (a 'c' in HTML) the
// places that are no occurrence add up; once they come densely the scan
// takes the first and the last unit together, which stops far less often
// but passes text more slowly.
const char16_t* TREQuickSearch::ScanPlain(const char16_t* p, const char16_t* end, int& units) const {
  constexpr int DenseMisses = 4;
  constexpr long DenseSpan = 256;
  const int m = static_cast<int>(folded_.size());
  const char16_t* text = folded_.data();
  // The first unit may sit in the last place only when it is the whole text.
  const char16_t* scanEnd = end - m + 1;
  int misses = 0;
  const char16_t* missesFrom = p;
  for (p = FindUnit(p, scanEnd, text[0]); p < scanEnd; p = FindUnit(p + 1, scanEnd, text[0])) {
    if (std::equal(text + 1, text + m, p + 1)) {
      units = m;
      return p;
    }
    if (m < 2 || ++misses < DenseMisses) continue;
    if (p - missesFrom < DenseSpan) return ScanPlainPairs(p + 1, end, units);
    misses = 0;
    missesFrom = p;
  }
  return nullptr;
}

const char16_t* TREQuickSearch::ScanPlainPairs(const char16_t* p, const char16_t* end, int& units) const {
  const int m = static_cast<int>(folded_.size());
  const char16_t* text = folded_.data();
  for (p = plainPairs_.Find(p, end); p < end; p = plainPairs_.Find(p + 1, end)) {
    if (std::equal(text + 1, text + m - 1, p + 1)) {
      units = m;
      return p;
    }
  }
  return nullptr;
}

void TREQuickSearch::CollectPlainUnits() {
  plainPairs_ = TUnitPairScan();
  const int m = static_cast<int>(folded_.size());
  if (scanOptions_.IsEmpty() && m >= 2) {
    plainPairs_ = TUnitPairScan(TUnitSet(folded_.data(), 1), TUnitSet(folded_.data() + m - 1, 1), m - 1);
  }
}

// The subject's fold at p is its own unit's fold, or that of a surrogate
// pair, or (width fold) that of a half-width letter and its sound mark:
// FoldStartUnits lists every unit that can give the text's first folded
// character. A supplementary first character can begin at any high
// surrogate.
void TREQuickSearch::CollectStartUnits() {
  startScanKind_ = TStartScan::Units;
  startUnits_.reset();
  if (scanOptions_.IsEmpty() || folded_.empty()) return;
  int used = 1;
  const char32_t first = ReadCodePoint(folded_.data(), folded_.data() + folded_.size(), used);
  const std::vector<char16_t> units = FoldStartUnits(first, scanOptions_);
  if (first < 0x10000 && static_cast<int>(units.size()) <= MaxScanMembers) {
    const TUnitSet start(units.data(), static_cast<int>(units.size()));
    startScan_ = TUnitSetScan(start);
    CollectLastUnits(start);
    return;
  }
  startScanKind_ = TStartScan::Table;
  startUnits_ = std::make_unique<std::bitset<0x10000>>();
  for (char16_t unit : units) startUnits_->set(unit);
  if (first >= 0x10000) {
    for (char32_t unit = 0xD800; unit < 0xDC00; ++unit) startUnits_->set(unit);
  }
}

// Without the width fold every character of an occurrence spans one unit
// when the folded text has no surrogates (folds stay within their plane):
// the last unit then lies a fixed distance from the first, and a scan for
// both together stops far less often than one for the first alone.
void TREQuickSearch::CollectLastUnits(const TUnitSet& start) {
  if (scanOptions_.Contains(coIgnoreWidth) || folded_.size() < 2) return;
  for (char16_t unit : folded_) {
    if (IsSurrogate(unit)) return;
  }
  const std::vector<char16_t> units = FoldStartUnits(folded_.back(), scanOptions_);
  if (units.empty() || static_cast<int>(units.size()) > MaxScanMembers) return;
  const int distance = static_cast<int>(folded_.size()) - 1;
  pairScan_ = TUnitPairScan(start, TUnitSet(units.data(), static_cast<int>(units.size())), distance);
  startScanKind_ = TStartScan::Pairs;
}

// The units whose own fold is each folded character: FoldStartUnits less
// the half-width letters that give it only joined with a sound mark.
void TREQuickSearch::CollectRow() {
  row_ = TUnitRow();
  rowDecides_ = false;
  if (scanOptions_.IsEmpty()) return;
  std::vector<TUnitSet> positions;
  for (const char16_t c : folded_) {
    if (IsSurrogate(c) || FoldChar(c, scanOptions_) != c) return;
    std::vector<char16_t> units;
    for (const char16_t unit : FoldStartUnits(c, scanOptions_)) {
      if (FoldChar(unit, scanOptions_) == c) units.push_back(unit);
    }
    if (static_cast<int>(units.size()) > MaxScanMembers) return;
    positions.emplace_back(units.data(), static_cast<int>(units.size()));
  }
  row_ = TUnitRow(std::move(positions));
  rowDecides_ = !scanOptions_.Contains(coIgnoreWidth);
}

const char16_t* TREQuickSearch::NextPossibleStart(const char16_t* p, const char16_t* end) const {
  switch (startScanKind_) {
    case TStartScan::Units:
      return startScan_.Find(p, end);
    case TStartScan::Pairs:
      return pairScan_.Find(p, end);
    case TStartScan::Table:
      break;
  }
  const std::bitset<0x10000>& startUnits = *startUnits_;
  while (p < end && !startUnits[*p]) ++p;
  return p;
}

// Without the width fold each unit of an occurrence folds on its own to
// the character at its place, so the row decides. Under it, a half-width
// letter followed by a sound mark folds as one with it (or takes it in
// without a change), so the row is trusted only where no sound mark follows
// a unit of the occurrence.
bool TREQuickSearch::OccursAt(const char16_t* p, const char16_t* end, int& units) const {
  const int length = row_.Length();
  if (length > 0 && end - p >= length && row_.Matches(p, end)) {
    const char16_t* const followers = std::min(p + length + 1, end);
    if (rowDecides_ || std::none_of(p + 1, followers, [](char16_t unit) { return IsHalfWidthSoundMark(unit); })) {
      units = length;
      return true;
    }
  }
  if (rowDecides_) return false;
  return FoldedEqual(folded_.data(), static_cast<int>(folded_.size()), p, end, scanOptions_, units);
}

const char16_t* TREQuickSearch::ScanFolded(const char16_t* p, const char16_t* end, int& units) const {
  for (p = NextPossibleStart(p, end); p < end; p = NextPossibleStart(p + 1, end)) {
    if (OccursAt(p, end, units)) return p;
  }
  units = 0;
  return nullptr;
}

TREQuickSearch& TREQuickSearchCollection::Add() {
  items_.push_back(std::make_unique<TREQuickSearch>());
  return *items_.back();
}

}  // namespace mxre
