// The map of characters a match may start with, for the search optimiser;
// covered by tests/regex/optimize_test.cpp and optimize_modes_test.cpp.
#include "regex/lead_map.h"

#include <algorithm>

#include "regex/class_codes.h"

namespace mxre {

namespace {

// Lookups of units of 256 and above through the codes themselves, after
// which the table of all such units is built: about what building it costs.
constexpr unsigned WideLookupsBeforeTable = 32768;

}  // namespace

bool IsExactLeadClass(const TRECharClassCode& charClass) {
  if (charClass.GetOptions().Contains(roIgnoreWidth)) return false;
  for (const auto& subCode : charClass.SubCodes()) {
    if (!IsSetCodeKind(subCode->Kind())) return false;
  }
  return true;
}

bool AcceptsUnit(const TRECode& code, char16_t unit) {
  if (IsSetCodeKind(code.Kind())) {
    const auto& set = static_cast<const TRESetCode&>(code);
    return set.InSet(unit) != set.IsNegative();
  }
  const auto& charClass = static_cast<const TRECharClassCode&>(code);
  bool member = charClass.GetMap().Contains(unit);
  for (const auto& subCode : charClass.SubCodes()) {
    const auto& set = static_cast<const TRESetCode&>(*subCode);
    member = member || set.InSet(unit) != set.IsNegative();
  }
  return member != charClass.IsNegative();
}

TRELeadMap::TRELeadMap() = default;

void TRELeadMap::Add(char32_t c, TRECompareOptions options) {
  positive_.Add(c, options);
  hasPositive_ = true;
}

void TRELeadMap::AddExact(TRECode* code) { exact_.push_back(code); }

void TRELeadMap::Seal() {
  for (char16_t unit = 0; unit < 256; ++unit) {
    bool possible = hasPositive_ && positive_.Contains(unit);
    for (const TRECode* code : exact_) possible = possible || AcceptsUnit(*code, unit);
    small_[unit] = possible;
  }
  smallCount_ = 0;
  for (char16_t unit = 0; unit < 256 && smallCount_ >= 0; ++unit) {
    if (!small_[unit]) continue;
    if (smallCount_ == MaxScanMembers) {
      smallCount_ = -1;
    } else {
      smallMembers_[smallCount_++] = unit;
    }
  }
  narrowOnly_ = exact_.empty() && hasPositive_ && positive_.Largest() < 256;
  CollectAllMembers();
  CollectMemberRuns();
  rangeCount_ = 0;
  for (char16_t unit = 0; unit < 256 && rangeCount_ >= 0; ++unit) {
    if (!small_[unit] || (unit > 0 && small_[unit - 1])) continue;
    if (rangeCount_ == MaxScanRanges) {
      rangeCount_ = -1;
      break;
    }
    char16_t high = unit;
    while (high < 255 && small_[high + 1]) ++high;
    rangeLows_[rangeCount_] = unit;
    rangeHighs_[rangeCount_++] = high;
  }
}

// Long scans over text of wide characters (Japanese) ask the table; each
// lookup through the codes costs a table lookup or two and a virtual call.
// The members of the map and of its exact codes, when all are runs of
// single units (no set codes, negated classes or classes with sub-codes).
bool TRELeadMap::GatherMemberRuns(std::vector<std::pair<char32_t, char32_t>>& runs) const {
  runs.clear();
  std::vector<std::pair<char32_t, char32_t>> more;
  if (hasPositive_ && !positive_.MemberRuns(MaxScanRanges, runs)) return false;
  for (const TRECode* code : exact_) {
    if (code->Kind() != TRECodeKind::CharClass) return false;
    const auto& charClass = static_cast<const TRECharClassCode&>(*code);
    if (charClass.IsNegative() || charClass.HasSubCodes()) return false;
    if (!charClass.GetMap().MemberRuns(MaxScanRanges, more)) return false;
    runs.insert(runs.end(), more.begin(), more.end());
  }
  std::sort(runs.begin(), runs.end());
  more.clear();
  for (const auto& run : runs) {
    if (!more.empty() && run.first <= more.back().second + 1) {
      more.back().second = std::max(more.back().second, run.second);
    } else {
      more.push_back(run);
    }
  }
  runs.swap(more);
  return runs.size() <= MaxScanRanges;
}

void TRELeadMap::CollectMemberRuns() {
  runCount_ = 0;
  std::vector<std::pair<char32_t, char32_t>> runs;
  if (allCount_ > 0 || IsEmpty() || !GatherMemberRuns(runs)) return;
  for (const auto& [first, last] : runs) {
    const bool outsideUnits = last > 0xFFFF || (first <= 0xDFFF && last >= 0xD800);
    if (outsideUnits) return;
  }
  for (const auto& [first, last] : runs) {
    runLows_[runCount_] = static_cast<char16_t>(first);
    runHighs_[runCount_++] = static_cast<char16_t>(last);
  }
}

void TRELeadMap::CollectAllMembers() {
  allCount_ = 0;
  if (!exact_.empty() || !hasPositive_ || positive_.Count() > MaxScanMembers) return;
  const std::vector<WideString> members = positive_.MapToList();
  for (const WideString& member : members) {
    if (member.size() != 1 || IsSurrogate(member[0])) return;
  }
  std::array<char16_t, MaxScanMembers> units{};
  for (const WideString& member : members) units[allCount_++] = member[0];
  allScan_ = TUnitSetScan(TUnitSet(units.data(), allCount_));
}

bool TRELeadMap::IsExistsWide(const char16_t* p, const char16_t* end) const {
  if (!IsSurrogate(*p)) {
    if (wide_ != nullptr) return (*wide_)[*p];
    if (++wideLookups_ == WideLookupsBeforeTable) BuildWideTable();
  } else if (hasPositive_ && positive_.Contains(*p)) {
    // A plain literal of a lone surrogate matches half of a pair, which
    // the map reads as one character.
    return true;
  }
  if (hasPositive_ && positive_.IsExists(p, end)) return true;
  for (TRECode* code : exact_) {
    int length = 0;
    if (code->IsEqual(p, length)) return true;
  }
  return false;
}

void TRELeadMap::BuildWideTable() const {
  wide_ = std::make_unique<std::bitset<0x10000>>();
  for (char32_t unit = 256; unit < 0x10000; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    if (IsSurrogate(u)) continue;
    bool possible = hasPositive_ && positive_.Contains(unit);
    for (const TRECode* code : exact_) possible = possible || AcceptsUnit(*code, u);
    (*wide_)[unit] = possible;
  }
}

const char16_t* TRELeadMap::Find(const char16_t* p, const char16_t* end) const {
  if (allCount_ > 0) return allScan_.Find(p, end);
  if (runCount_ > 0) return FindUnitInRanges(p, end, runLows_.data(), runHighs_.data(), runCount_);
  while (p < end) {
    if (smallCount_ >= 0) {
      p = SkipSmallNonMembers(p, end, smallMembers_.data(), smallCount_);
      if (p == end) break;
    } else if (rangeCount_ >= 0) {
      p = SkipSmallOutsideRanges(p, end, rangeLows_.data(), rangeHighs_.data(), rangeCount_);
      if (p == end) break;
    }
    const char16_t unit = *p;
    if (unit < 256) {
      if (small_[unit]) return p;
      ++p;
      continue;
    }
    if (narrowOnly_) {
      constexpr char16_t NarrowLow = 0;
      constexpr char16_t NarrowHigh = 0xFF;
      p = FindUnitInRanges(p, end, &NarrowLow, &NarrowHigh, 1);
      continue;
    }
    if (wide_ != nullptr && !IsSurrogate(unit)) {
      // In Japanese text the table answers unit after unit until a small
      // unit or a surrogate comes back.
      for (; p < end && *p >= 256 && !IsSurrogate(*p); ++p) {
        if ((*wide_)[*p]) return p;
      }
      continue;
    }
    if (IsExistsWide(p, end)) return p;
    p += p + 1 < end && IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]) ? 2 : 1;
  }
  return end;
}

const char16_t* TRELeadMap::FindLineBreakBeforeLead(const char16_t* p, const char16_t* end) const {
  if (rangeCount_ >= 0) return FindLineBreakBeforeRanges(p, end, rangeLows_.data(), rangeHighs_.data(), rangeCount_);
  return FindLineBreak(p, end);
}

void TRELeadMap::Clear() {
  positive_.Clear();
  hasPositive_ = false;
  exact_.clear();
  small_.reset();
  smallCount_ = -1;
  rangeCount_ = -1;
  wide_.reset();
  wideLookups_ = 0;
  allCount_ = 0;
  runCount_ = 0;
}

}  // namespace mxre
