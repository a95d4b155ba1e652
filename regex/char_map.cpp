// The bitmap-and-list character set behind character classes; covered by
// tests/regex/char_fold_test.cpp and tests/regex/leaf_codes_test.cpp.
#include "regex/char_map.h"

#include <algorithm>

#include "regex/unicode/char_fold.h"

namespace mxre {

TRECharMap::TRECharMap(int bucketCount) : bucketCount_(bucketCount < 1 ? 1 : bucketCount), buckets_(bucketCount_) {}

void TRECharMap::Add(char32_t c, TRECompareOptions options, uint32_t tag) {
  InternalAdd(c, tag);
  if (options.IsEmpty()) return;
  for (char32_t variant : FoldVariants(c, options)) InternalAdd(variant, tag);
}

void TRECharMap::InternalAdd(char32_t c, uint32_t tag) {
  if (c < smallest_) smallest_ = c;
  if (c > largest_) largest_ = c;
  if (c < 256) {
    if (bitmap_.test(c)) return;
    bitmap_.set(c);
    smallTags_[c] = tag;
  } else {
    // Buckets stay sorted, so a large range (added in ascending order) costs
    // an append per code point and a lookup a binary search, not a chain walk.
    auto& bucket = buckets_[c % bucketCount_];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), c,
                                     [](const TEntry& entry, char32_t value) { return entry.codePoint < value; });
    if (at != bucket.end() && at->codePoint == c) return;
    bucket.insert(at, {c, tag});
    hasWide_ = true;
  }
  ++count_;
}

const TRECharMap::TEntry* TRECharMap::FindEntry(char32_t c) const {
  const auto& bucket = buckets_[c % bucketCount_];
  const auto at = std::lower_bound(bucket.begin(), bucket.end(), c,
                                   [](const TEntry& entry, char32_t value) { return entry.codePoint < value; });
  return at != bucket.end() && at->codePoint == c ? &*at : nullptr;
}

bool TRECharMap::Contains(char32_t c) const {
  if (c < smallest_ || c > largest_) return false;
  if (c < 256) return bitmap_.test(c);
  return FindEntry(c) != nullptr;
}

bool TRECharMap::Contains(char32_t c, uint32_t tag) const {
  if (c < smallest_ || c > largest_) return false;
  if (c < 256) return bitmap_.test(c) && smallTags_[c] == tag;
  const TEntry* entry = FindEntry(c);
  return entry != nullptr && entry->tag == tag;
}

bool TRECharMap::IsExists(const char16_t* p, const char16_t* end) const {
  int units;
  return Contains(ReadCodePoint(p, end, units));
}

bool TRECharMap::IsExists(const char16_t* p, const char16_t* end, uint32_t tag) const {
  int units;
  return Contains(ReadCodePoint(p, end, units), tag);
}

void TRECharMap::Clear() {
  for (auto& bucket : buckets_) bucket.clear();
  bitmap_.reset();
  smallTags_.fill(0);
  smallest_ = 0x10FFFF;
  largest_ = 0;
  hasWide_ = false;
  count_ = 0;
}

void TRECharMap::Assign(const TRECharMap& other) {
  if (this == &other) return;
  *this = other;
}

std::vector<WideString> TRECharMap::MapToList() const {
  std::vector<WideString> list;
  list.reserve(count_);
  for (char32_t c = 0; c < 256; ++c) {
    if (bitmap_.test(c)) list.emplace_back(1, static_cast<char16_t>(c));
  }
  for (const auto& bucket : buckets_) {
    for (const TEntry& entry : bucket) {
      WideString text;
      AppendCodePoint(text, entry.codePoint);
      list.push_back(std::move(text));
    }
  }
  return list;
}

}  // namespace mxre
