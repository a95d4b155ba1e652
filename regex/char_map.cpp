// The bitmap-and-list character set behind character classes; covered by
// tests/regex/char_fold_test.cpp and tests/regex/leaf_codes_test.cpp.
#include "regex/char_map.h"

#include <algorithm>
#include <iterator>

#include "regex/unicode/char_fold.h"

namespace mxre {

// Adds the code point itself, then every fold variant under options, all with the same tag. With
// no options only c is added.
void TRECharMap::Add(char32_t c, TRECompareOptions options, uint32_t tag) {
  InternalAdd(c, tag);
  if (options.IsEmpty()) return;
  for (char32_t variant : FoldVariants(c, options)) InternalAdd(variant, tag);
}

// An inverted range adds nothing. Variants that fall inside first..last are already covered, so
// only outside ones are added. For 'a'..'c' with case folding, 'A', 'B' and 'C' join with the same
// tag.
void TRECharMap::AddRange(char32_t first, char32_t last, TRECompareOptions options, uint32_t tag) {
  if (last < first) return;
  InternalAddRange(first, last, tag);
  if (options.IsEmpty()) return;
  for (char32_t c : CodePointsWithVariants(first, last, options)) {
    for (char32_t variant : FoldVariants(c, options))
      if (variant < first || variant > last) InternalAdd(variant, tag);
  }
}

void TRECharMap::InternalAdd(char32_t c, uint32_t tag) { InternalAddRange(c, c, tag); }

// The bounds widen even when every code point is already present. Units below 256 go to the
// bitmap. A unit already set keeps its first tag and is not counted again. Anything from 256 up
// goes to the sorted wide ranges.
void TRECharMap::InternalAddRange(char32_t first, char32_t last, uint32_t tag) {
  if (last < first) return;
  smallest_ = std::min(smallest_, first);
  largest_ = std::max(largest_, last);
  for (char32_t c = first; c <= last && c < 256; ++c) {
    if (bitmap_.test(c)) continue;
    bitmap_.set(c);
    smallTags_[c] = tag;
    ++count_;
  }
  if (last >= 256) AddWideRange(std::max<char32_t>(first, 256), last, tag);
}

// Inserts the parts of first..last no range covers yet, then joins
// neighbours that touch and share a tag.
void TRECharMap::AddWideRange(char32_t first, char32_t last, uint32_t tag) {
  // Finds the first range whose Last reaches first. This is the first range that can overlap or
  // follow the new one.
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), first,
                             [](const TRange& range, char32_t value) { return range.Last < value; });
  if (at == ranges_.end() || at->First > last) {
    InsertDisjoint(at, {first, last, tag});
    return;
  }
  std::vector<TRange> gaps;
  char32_t next = first;
  // Covered parts keep their old tags, and only gaps are added. With ranges 300..310 and 320..330,
  // adding 305..325 walks as follows: 300..310 moves next to 311; 320 > 311 records gap 311..319;
  // 330 >= 325 ends the walk. count_ grows by 9.
  for (auto it = at; it != ranges_.end() && it->First <= last; ++it) {
    if (it->First > next) gaps.push_back({next, it->First - 1, tag});
    if (it->Last >= last) {
      next = last + 1;
      break;
    }
    next = std::max<char32_t>(next, it->Last + 1);
  }
  if (next <= last) gaps.push_back({next, last, tag});
  if (gaps.empty()) return;
  for (const TRange& gap : gaps) count_ += static_cast<int>(gap.Last - gap.First + 1);
  const size_t index = static_cast<size_t>(at - ranges_.begin());
  // Gaps come in order and each sorts before the next covered range, so
  // merging the two sorted runs keeps the vector sorted.
  std::vector<TRange> merged;
  merged.reserve(ranges_.size() + gaps.size());
  merged.insert(merged.end(), ranges_.begin(), ranges_.begin() + static_cast<std::ptrdiff_t>(index));
  std::merge(ranges_.begin() + static_cast<std::ptrdiff_t>(index), ranges_.end(), gaps.begin(), gaps.end(),
             std::back_inserter(merged), [](const TRange& a, const TRange& b) { return a.First < b.First; });
  ranges_.clear();
  // Rebuilds the vector, joining neighbours that touch and share a tag. The gap 311..319 merges
  // into 300..310 only if the tags agree.
  for (const TRange& range : merged) {
    if (!ranges_.empty() && ranges_.back().Tag == range.Tag && ranges_.back().Last + 1 == range.First) {
      ranges_.back().Last = range.Last;
    } else {
      ranges_.push_back(range);
    }
  }
}

// The common case: a range that overlaps nothing, placed before at and
// joined to a neighbour it touches when the tags agree.
void TRECharMap::InsertDisjoint(std::vector<TRange>::iterator at, TRange range) {
  // With 300..304 and 310..320 under the same tag, inserting 305..309 joins both sides. The result
  // is one range, 300..320, and the later range is erased.
  count_ += static_cast<int>(range.Last - range.First + 1);
  const bool joinsPrevious =
      at != ranges_.begin() && std::prev(at)->Tag == range.Tag && std::prev(at)->Last + 1 == range.First;
  const bool joinsNext = at != ranges_.end() && at->Tag == range.Tag && range.Last + 1 == at->First;
  if (joinsPrevious && joinsNext) {
    std::prev(at)->Last = at->Last;
    ranges_.erase(at);
  } else if (joinsPrevious) {
    std::prev(at)->Last = range.Last;
  } else if (joinsNext) {
    at->First = range.First;
  } else {
    ranges_.insert(at, range);
  }
}

const TRECharMap::TRange* TRECharMap::FindRange(char32_t c) const {
  const auto at = std::lower_bound(ranges_.begin(), ranges_.end(), c,
                                   [](const TRange& range, char32_t value) { return range.Last < value; });
  // The found range may start after c, when c falls in a gap. The result is then null.
  return at != ranges_.end() && at->First <= c ? &*at : nullptr;
}

bool TRECharMap::Contains(char32_t c) const {
  // A quick reject by bounds. After Clear, smallest_ is 0x10FFFF and largest_ is 0, so an empty
  // map rejects every code point.
  if (c < smallest_ || c > largest_) return false;
  if (c < 256) return bitmap_.test(c);
  return FindRange(c) != nullptr;
}

bool TRECharMap::Contains(char32_t c, uint32_t tag) const {
  if (c < smallest_ || c > largest_) return false;
  // The tag must equal the one recorded when the code point was first added.
  if (c < 256) return bitmap_.test(c) && smallTags_[c] == tag;
  const TRange* range = FindRange(c);
  return range != nullptr && range->Tag == tag;
}

bool TRECharMap::IsExists(const char16_t* p, const char16_t* end) const {
  int units;
  return Contains(ReadCodePoint(p, end, units));
}

bool TRECharMap::IsExists(const char16_t* p, const char16_t* end, uint32_t tag) const {
  int units;
  return Contains(ReadCodePoint(p, end, units), tag);
}

// The bounds are reset to inverted sentinels so the first add sets both.
void TRECharMap::Clear() {
  ranges_.clear();
  bitmap_.reset();
  smallTags_.fill(0);
  smallest_ = 0x10FFFF;
  largest_ = 0;
  count_ = 0;
}

void TRECharMap::Assign(const TRECharMap& other) {
  if (this == &other) return;
  *this = other;
}

// Collects members as runs of consecutive code points in ascending order. It returns false as soon
// as more than maxRuns are needed, leaving runs partly filled. A range starting at 256 extends a
// bitmap run ending at 255. Members 'a'..'c' plus 'x' need two runs, so maxRuns 1 fails.
bool TRECharMap::MemberRuns(int maxRuns, std::vector<std::pair<char32_t, char32_t>>& runs) const {
  runs.clear();
  const auto addRun = [&runs, maxRuns](char32_t first, char32_t last) {
    if (!runs.empty() && runs.back().second + 1 == first) {
      runs.back().second = last;
      return true;
    }
    if (static_cast<int>(runs.size()) == maxRuns) return false;
    runs.emplace_back(first, last);
    return true;
  };
  for (char32_t c = 0; c < 256; ++c) {
    if (bitmap_[c] && !addRun(c, c)) return false;
  }
  for (const TRange& range : ranges_) {
    if (!addRun(range.First, range.Last)) return false;
  }
  return true;
}

// Yields one string per member in ascending order. Members from 0x10000 up become two-unit
// surrogate pairs.
std::vector<WideString> TRECharMap::MapToList() const {
  std::vector<WideString> list;
  list.reserve(count_);
  for (char32_t c = 0; c < 256; ++c) {
    if (bitmap_.test(c)) list.emplace_back(1, static_cast<char16_t>(c));
  }
  for (const TRange& range : ranges_) {
    for (char32_t c = range.First; c <= range.Last; ++c) {
      WideString text;
      AppendCodePoint(text, c);
      list.push_back(std::move(text));
    }
  }
  return list;
}

}  // namespace mxre
