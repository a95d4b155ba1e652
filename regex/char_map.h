#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

// Set of code points behind a bracket class. Code points below 256 are one
// bit each, so testing them is a single bitmap read; larger ones are kept in
// sorted buckets (code point mod bucket count) with a tag per entry. Folded variants
// are stored when a code point is added, so lookups never fold the subject.
class TRECharMap {
 public:
  explicit TRECharMap(int bucketCount = 255);

  // Adds c and, per options, every folded form of it, all with the same tag.
  void Add(char32_t c, TRECompareOptions options, uint32_t tag = 0);
  // Adds c alone.
  void InternalAdd(char32_t c, uint32_t tag = 0);

  bool Contains(char32_t c) const;
  bool Contains(char32_t c, uint32_t tag) const;
  // Looks up the code point at p (p < end).
  bool IsExists(const char16_t* p, const char16_t* end) const;
  bool IsExists(const char16_t* p, const char16_t* end, uint32_t tag) const;

  int Count() const { return count_; }
  char32_t Smallest() const { return smallest_; }
  char32_t Largest() const { return largest_; }
  bool HasWide() const { return hasWide_; }
  void Clear();
  void Assign(const TRECharMap& other);
  // All members as one-code-point strings: first those below 256 in
  // ascending order, then bucket by bucket (each bucket in ascending order).
  std::vector<WideString> MapToList() const;

 private:
  struct TEntry {
    char32_t codePoint;
    uint32_t tag;
  };
  const TEntry* FindEntry(char32_t c) const;

  int bucketCount_;
  std::vector<std::vector<TEntry>> buckets_;
  std::bitset<256> bitmap_;
  std::array<uint32_t, 256> smallTags_{};
  char32_t smallest_ = 0x10FFFF;
  char32_t largest_ = 0;
  bool hasWide_ = false;
  int count_ = 0;
};

}  // namespace mxre
