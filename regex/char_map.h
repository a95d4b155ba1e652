#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

// Set of code points behind a bracket class. Code points below 256 are one
// bit each, so testing them is a single bitmap read; larger ones are kept as
// sorted, disjoint ranges with a tag each, so a class over a wide range costs
// one entry, not one per code point. Folded variants are stored when a code
// point is added, so lookups never fold the subject.
class TRECharMap {
 public:
  // Adds c and, per options, every folded form of it, all with the same tag.
  void Add(char32_t c, TRECompareOptions options, uint32_t tag = 0);
  // Adds first..last (nothing when last < first) and, per options, the
  // folded forms of its members.
  void AddRange(char32_t first, char32_t last, TRECompareOptions options, uint32_t tag = 0);
  // Adds c alone.
  void InternalAdd(char32_t c, uint32_t tag = 0);
  // Adds first..last alone; code points already present keep their tag.
  void InternalAddRange(char32_t first, char32_t last, uint32_t tag = 0);

  bool Contains(char32_t c) const;
  bool Contains(char32_t c, uint32_t tag) const;
  // Looks up the code point at p (p < end).
  bool IsExists(const char16_t* p, const char16_t* end) const;
  bool IsExists(const char16_t* p, const char16_t* end, uint32_t tag) const;

  // Number of code points held.
  int Count() const { return count_; }
  char32_t Smallest() const { return smallest_; }
  char32_t Largest() const { return largest_; }
  bool HasWide() const { return !ranges_.empty(); }
  void Clear();
  void Assign(const TRECharMap& other);
  // All members as one-code-point strings in ascending order.
  std::vector<WideString> MapToList() const;
  // The members as ascending, disjoint runs first..last, joined where they
  // touch; false (runs incomplete) when there would be more than maxRuns.
  bool MemberRuns(int maxRuns, std::vector<std::pair<char32_t, char32_t>>& runs) const;

 private:
  struct TRange {
    char32_t First;
    char32_t Last;
    uint32_t Tag;
  };
  const TRange* FindRange(char32_t c) const;
  void AddWideRange(char32_t first, char32_t last, uint32_t tag);
  void InsertDisjoint(std::vector<TRange>::iterator at, TRange range);

  std::vector<TRange> ranges_;  // code points from 256 on, sorted and disjoint
  std::bitset<256> bitmap_;
  std::array<uint32_t, 256> smallTags_{};
  char32_t smallest_ = 0x10FFFF;
  char32_t largest_ = 0;
  int count_ = 0;
};

}  // namespace mxre
