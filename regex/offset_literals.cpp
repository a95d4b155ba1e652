// The literals at a fixed offset from every match start, for the search
// optimiser (lcmOffsetLiterals); covered by tests/regex/optimize_test.cpp
// and optimize_modes_test.cpp.
#include "regex/offset_literals.h"

#include <algorithm>
#include <array>

namespace mxre {

namespace {

// Offsets inside the texts looked at when choosing the pair to scan for.
constexpr int MaxPairOffsets = 16;

// The different units of the texts at offset `at`, at most MaxScanMembers
// of them; false when there are more.
bool UnitsAt(const std::vector<WideString>& texts, int at, std::array<char16_t, MaxScanMembers>& units, int& count) {
  count = 0;
  for (const WideString& text : texts) {
    const char16_t unit = text[at];
    if (std::find(units.begin(), units.begin() + count, unit) != units.begin() + count) continue;
    if (count == MaxScanMembers) return false;
    units[count++] = unit;
  }
  return true;
}

}  // namespace

bool TREOffsetLiterals::Set(const std::vector<WideString>& texts, int offset) {
  Clear();
  if (texts.empty()) return false;
  int shortest = static_cast<int>(texts.front().size());
  for (const WideString& text : texts) shortest = std::min(shortest, static_cast<int>(text.size()));
  if (shortest < 2) return false;
  // Fewer tests per block make the scan faster, and fewer different units
  // fewer places to compare; of equally cheap pairs the first is taken. An
  // offset with too many different units costs 0: it cannot be scanned.
  const int offsets = std::min(shortest, MaxPairOffsets);
  std::array<int, MaxPairOffsets> costs{};
  std::array<char16_t, MaxScanMembers> units{};
  for (int at = 0; at < offsets; ++at) {
    int count = 0;
    costs[at] = UnitsAt(texts, at, units, count) ? ScanTestCount(units.data(), count) * MaxScanMembers + count : 0;
  }
  int best = 0;
  int distance = 0;
  for (int i = 0; i < offsets; ++i) {
    for (int j = i + 1; j < offsets; ++j) {
      if (costs[i] == 0 || costs[j] == 0) continue;
      if (best == 0 || costs[i] + costs[j] < best) {
        best = costs[i] + costs[j];
        firstAt_ = i;
        distance = j - i;
      }
    }
  }
  if (best == 0) return false;
  std::array<char16_t, MaxScanMembers> first{};
  std::array<char16_t, MaxScanMembers> second{};
  int firstCount = 0;
  int secondCount = 0;
  UnitsAt(texts, firstAt_, first, firstCount);
  UnitsAt(texts, firstAt_ + distance, second, secondCount);
  pairs_ = TUnitPairScan(TUnitSet(first.data(), firstCount), TUnitSet(second.data(), secondCount), distance);
  texts_ = texts;
  offset_ = offset;
  shortest_ = shortest;
  return true;
}

void TREOffsetLiterals::Clear() {
  texts_.clear();
  offset_ = shortest_ = firstAt_ = 0;
  pairs_ = TUnitPairScan();
}

const char16_t* TREOffsetLiterals::Find(const char16_t* p, const char16_t* end) const {
  while (end - p >= shortest_) {
    const char16_t* pair = pairs_.Find(p + firstAt_, end);
    if (pair == end) return nullptr;
    const char16_t* at = pair - firstAt_;
    for (const WideString& text : texts_) {
      if (end - at >= static_cast<long>(text.size()) && std::equal(text.begin(), text.end(), at)) return at;
    }
    p = at + 1;
  }
  return nullptr;
}

}  // namespace mxre
