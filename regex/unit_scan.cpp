// Vectorised unit scans for the search-start finders (literal first units,
// lead maps); covered by tests/regex/unit_scan_test.cpp.
#include "regex/unit_scan.h"

#include <algorithm>
#include <utility>

#include "regex/unit_scan_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mxre {

namespace {

constexpr int BlockUnits = 8;

// A scan for a set starts one block at a time: restarted just after a
// stop, it often stops again soon, where wide steps cost more than they
// save (an in-cache text with a stop every hundred units runs a fifth
// slower). Pairs stop far more rarely, so their scans start wide.
constexpr int LeadInUnits = 64;

// Where a scan from p leaves its lead-in.
const char16_t* LeadInEnd(const char16_t* p, const char16_t* end) {
  return end - p > LeadInUnits ? p + LeadInUnits : end;
}

#if defined(__SSE2__)
__m128i LoadBlock(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// movemask gives two bits per 16-bit lane; the lowest set bit's lane.
int FirstLane(int mask) { return __builtin_ctz(static_cast<unsigned>(mask)) / 2; }

// The first lane set among four blocks of 16-bit lane hits (all ones or
// zero), in unit order: packing keeps each lane's sign, one byte per unit.
int FirstOfFourBlocks(__m128i h0, __m128i h1, __m128i h2, __m128i h3) {
  const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(h0, h1)));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(h2, h3)));
  return __builtin_ctz(low | high << 16);
}

// The same for two blocks of byte lane hits, sixteen units each.
int FirstOfTwoByteBlocks(__m128i b0, __m128i b1) {
  const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(b0));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(b1));
  return __builtin_ctz(low | high << 16);
}
#endif

}  // namespace

TScanLevel BestScanLevel() {
  static const TScanLevel best = ProcessorHasAvx2() ? TScanLevel::Avx2 : TScanLevel::Basic;
  return best;
}

namespace {

// AVX2 is taken only where the processor has it, whatever was asked for.
bool UseAvx2(TScanLevel level) { return level == TScanLevel::Avx2 && BestScanLevel() == TScanLevel::Avx2; }

}  // namespace

// The scans below begin on a cache line each: where their loops fell moved
// searches by up to a tenth when unrelated code in this file changed.
[[gnu::aligned(64)]] const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit) {
#if defined(__SSE2__)
  // A rare unit (a literal's first, a postal mark) is searched through the
  // whole subject: thirty-two units a step, with one test of the four
  // blocks' hits together.
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; end - p >= 4 * BlockUnits; p += 4 * BlockUnits) {
    const __m128i first = _mm_packs_epi16(_mm_cmpeq_epi16(LoadBlock(p), wanted),
                                          _mm_cmpeq_epi16(LoadBlock(p + BlockUnits), wanted));
    const __m128i second = _mm_packs_epi16(_mm_cmpeq_epi16(LoadBlock(p + 2 * BlockUnits), wanted),
                                           _mm_cmpeq_epi16(LoadBlock(p + 3 * BlockUnits), wanted));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(first)) |
                          static_cast<unsigned>(_mm_movemask_epi8(second)) << 16;
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  for (; end - p >= BlockUnits; p += BlockUnits) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(LoadBlock(p), wanted));
    if (mask != 0) return p + FirstLane(mask);
  }
#endif
  for (; p < end; ++p) {
    if (*p == unit) return p;
  }
  return end;
}

namespace {

bool IsLineBreak(char16_t unit) {
  return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

}  // namespace

#if defined(__SSE2__)
namespace {

// Line breaks among sixteen units, packed into bytes with unsigned
// saturation: units up to 0xFF keep their value and no wider one becomes
// 0x0A..0x0D or 0x85, so those breaks are found among the bytes; U+2028 and
// U+2029 are looked for in the units themselves. Bit i of the mask stands
// for unit i.
class TPackedLineBreaks {
 public:
  int Mask(const char16_t* p) const {
    const __m128i first = LoadBlock(p);
    const __m128i second = LoadBlock(p + BlockUnits);
    const __m128i bytes = _mm_packus_epi16(first, second);
    const __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(bytes, controlLow_), three_), zero_);
    const __m128i separators = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_or_si128(first, one_), paragraphSeparator_),
                                               _mm_cmpeq_epi16(_mm_or_si128(second, one_), paragraphSeparator_));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(bytes, nextLine_)), separators));
  }

 private:
  __m128i zero_ = _mm_setzero_si128();
  __m128i controlLow_ = _mm_set1_epi8(0x0A);
  __m128i three_ = _mm_set1_epi8(3);
  __m128i nextLine_ = _mm_set1_epi8(static_cast<char>(0x85));
  __m128i one_ = _mm_set1_epi16(1);
  __m128i paragraphSeparator_ = _mm_set1_epi16(0x2029);
};

}  // namespace
#endif

[[gnu::aligned(64)]] const char16_t* FindLineBreak(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  const TPackedLineBreaks breaks;
  for (; end - p >= 2 * BlockUnits; p += 2 * BlockUnits) {
    const int mask = breaks.Mask(p);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p) {
    if (IsLineBreak(*p)) return p;
  }
  return end;
}

TUnitSet::TUnitSet(const char16_t* members, int count) {
  if (count == 0) {
    // No unit is all ones with its low bit clear.
    Or[0] = 0xFFFF;
    Count = 1;
    return;
  }
  bool paired[MaxScanMembers] = {};
  for (int i = 0; i < count; ++i) {
    if (paired[i]) continue;
    char16_t bit = 0;
    for (int j = i + 1; j < count && bit == 0; ++j) {
      const auto difference = static_cast<char16_t>(members[i] ^ members[j]);
      if (!paired[j] && difference != 0 && (difference & (difference - 1)) == 0) {
        paired[j] = true;
        bit = difference;
      }
    }
    Or[Count] = bit;
    Value[Count++] = static_cast<char16_t>(members[i] | bit);
  }
}

bool TUnitSet::IsExact() const {
  for (int i = 0; i < Count; ++i) {
    if (Or[i] != 0) return false;
  }
  return true;
}

// Every value below 0xFF, which a wide unit turned 0xFF never meets, and
// not met by 0, which units from 0x8000 up turn into.
bool TUnitSet::FitsBytes() const {
  for (int i = 0; i < Count; ++i) {
    if (Value[i] >= 0xFF || (Value[i] & ~Or[i]) == 0) return false;
  }
  return true;
}

namespace {

#if defined(__SSE2__)
// The tests of a TUnitSet in vector lanes, N of them, unrolled; Exact when
// no test ORs in a bit, so each is one comparison.
template <int N, bool Exact = false>
class TMemberLanes {
 public:
  explicit TMemberLanes(const TUnitSet& tests) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm_set1_epi16(static_cast<short>(tests.Or[i]));
      value_[i] = _mm_set1_epi16(static_cast<short>(tests.Value[i]));
    }
  }
  __m128i Hits(__m128i block) const {
    __m128i hits = _mm_cmpeq_epi16(Exact ? block : _mm_or_si128(block, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi16(Exact ? block : _mm_or_si128(block, or_[i]), value_[i]));
    }
    return hits;
  }
  __m128i HitsAt(const char16_t* p) const { return Hits(LoadBlock(p)); }

 private:
  __m128i or_[N];
  __m128i value_[N];
};

// The same tests on sixteen units packed into bytes, for tests that fit
// them (TUnitSet::FitsBytes): each byte lane stands for one unit.
template <int N>
class TByteLanes {
 public:
  explicit TByteLanes(const TUnitSet& tests) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm_set1_epi8(static_cast<char>(tests.Or[i]));
      value_[i] = _mm_set1_epi8(static_cast<char>(tests.Value[i]));
    }
  }
  __m128i Hits(const char16_t* p) const {
    const __m128i bytes = _mm_packus_epi16(LoadBlock(p), LoadBlock(p + BlockUnits));
    __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(bytes, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(bytes, or_[i]), value_[i]));
    return hits;
  }

 private:
  __m128i or_[N];
  __m128i value_[N];
};



// Whole blocks from p within limit: the first hit, or null with p moved
// past the blocks passed.
template <class TLanes>
[[gnu::always_inline]] inline const char16_t* SetBlocks(const TLanes& lanes, const char16_t*& p,
                                                        const char16_t* limit) {
  for (; limit - p >= BlockUnits; p += BlockUnits) {
    const int mask = _mm_movemask_epi8(lanes.HitsAt(p));
    if (mask != 0) return p + FirstLane(mask);
  }
  return nullptr;
}

template <class TFirst, class TSecond>
[[gnu::always_inline]] inline const char16_t* PairBlocks(const TFirst& first, const TSecond& second, int distance,
                                                         const char16_t*& p, const char16_t* end) {
  // The second block starts `distance` units later and must end by end too.
  for (; end - p >= BlockUnits + distance; p += BlockUnits) {
    const int mask = _mm_movemask_epi8(_mm_and_si128(first.HitsAt(p), second.HitsAt(p + distance)));
    if (mask != 0) return p + FirstLane(mask);
  }
  return nullptr;
}

// The last units: whole blocks, then one unit at a time.
template <class TLanes>
const char16_t* SetTail(const TLanes& lanes, const TUnitSet& units, const char16_t* p, const char16_t* end) {
  if (const char16_t* hit = SetBlocks(lanes, p, end)) return hit;
  for (; p < end; ++p) {
    if (units.Contains(*p)) return p;
  }
  return end;
}

template <class TFirst, class TSecond>
const char16_t* PairTail(const TFirst& firstLanes, const TSecond& secondLanes, const TUnitSet& first,
                         const TUnitSet& second, int distance, const char16_t* p, const char16_t* end) {
  if (const char16_t* hit = PairBlocks(firstLanes, secondLanes, distance, p, end)) return hit;
  for (; end - p > distance; ++p) {
    if (first.Contains(p[0]) && second.Contains(p[distance])) return p;
  }
  return end;
}

// After the lead-in the scans take 32 units a step with one branch, as four
// blocks of eight units or two of sixteen packed ones, and find the lane
// after a hit.
template <int N, bool Exact = false>
const char16_t* ScanSetWords(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  const TMemberLanes<N, Exact> lanes(units);
  if (const char16_t* hit = SetBlocks(lanes, p, LeadInEnd(p, end))) return hit;
  for (; end - p >= 4 * BlockUnits; p += 4 * BlockUnits) {
    const __m128i h0 = lanes.HitsAt(p);
    const __m128i h1 = lanes.HitsAt(p + BlockUnits);
    const __m128i h2 = lanes.HitsAt(p + 2 * BlockUnits);
    const __m128i h3 = lanes.HitsAt(p + 3 * BlockUnits);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
      return p + FirstOfFourBlocks(h0, h1, h2, h3);
    }
  }
  return SetTail(lanes, units, p, end);
}

template <int N>
const char16_t* ScanSetBytes(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  const TMemberLanes<N> words(units);
  if (const char16_t* hit = SetBlocks(words, p, LeadInEnd(p, end))) return hit;
  const TByteLanes<N> lanes(units);
  for (; end - p >= 4 * BlockUnits; p += 4 * BlockUnits) {
    const __m128i b0 = lanes.Hits(p);
    const __m128i b1 = lanes.Hits(p + 2 * BlockUnits);
    if (_mm_movemask_epi8(_mm_or_si128(b0, b1)) != 0) return p + FirstOfTwoByteBlocks(b0, b1);
  }
  return SetTail(words, units, p, end);
}

template <int N, int M>
const char16_t* ScanPairWords(const TUnitSet& first, const TUnitSet& second, int distance, const char16_t* p,
                              const char16_t* end) {
  const TMemberLanes<N> firstLanes(first);
  const TMemberLanes<M> secondLanes(second);
  for (; end - p >= 2 * BlockUnits + distance; p += 2 * BlockUnits) {
    const __m128i h0 = _mm_and_si128(firstLanes.HitsAt(p), secondLanes.HitsAt(p + distance));
    const __m128i h1 =
        _mm_and_si128(firstLanes.HitsAt(p + BlockUnits), secondLanes.HitsAt(p + BlockUnits + distance));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(h0, h1)));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  return PairTail(firstLanes, secondLanes, first, second, distance, p, end);
}

template <int N, int M>
const char16_t* ScanPairBytes(const TUnitSet& first, const TUnitSet& second, int distance, const char16_t* p,
                              const char16_t* end) {
  const TMemberLanes<N> firstWords(first);
  const TMemberLanes<M> secondWords(second);
  const TByteLanes<N> firstLanes(first);
  const TByteLanes<M> secondLanes(second);
  for (; end - p >= 4 * BlockUnits + distance; p += 4 * BlockUnits) {
    const __m128i b0 = _mm_and_si128(firstLanes.Hits(p), secondLanes.Hits(p + distance));
    const __m128i b1 =
        _mm_and_si128(firstLanes.Hits(p + 2 * BlockUnits), secondLanes.Hits(p + 2 * BlockUnits + distance));
    if (_mm_movemask_epi8(_mm_or_si128(b0, b1)) != 0) return p + FirstOfTwoByteBlocks(b0, b1);
  }
  return PairTail(firstWords, secondWords, first, second, distance, p, end);
}

template <int N>
TUnitSetScan::TKernel SetKernel(bool bytes, bool exact) {
  return bytes ? &ScanSetBytes<N> : exact ? &ScanSetWords<N, true> : &ScanSetWords<N>;
}

template <int N>
TUnitPairScan::TKernel PairKernel(int secondCount, bool bytes) {
  return WithTestCount(secondCount, [&]<int M>() -> TUnitPairScan::TKernel {
    return bytes ? &ScanPairBytes<N, M> : &ScanPairWords<N, M>;
  });
}
#else
const char16_t* ScanSetPlain(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  for (; p < end; ++p) {
    if (units.Contains(*p)) return p;
  }
  return end;
}

const char16_t* ScanPairPlain(const TUnitSet& first, const TUnitSet& second, int distance, const char16_t* p,
                              const char16_t* end) {
  for (; end - p > distance; ++p) {
    if (first.Contains(p[0]) && second.Contains(p[distance])) return p;
  }
  return end;
}
#endif

TUnitSetScan::TKernel ChooseSetKernel(const TUnitSet& units) {
#if defined(__SSE2__)
  const bool bytes = units.FitsBytes();
  const bool exact = units.IsExact();
  return WithTestCount(units.Count, [&]<int N>() { return SetKernel<N>(bytes, exact); });
#else
  return &ScanSetPlain;
#endif
}

TUnitPairScan::TKernel ChoosePairKernel(const TUnitSet& first, const TUnitSet& second) {
#if defined(__SSE2__)
  // Tests of units below 0xFF (letters of either case) take sixteen units
  // a block as bytes.
  const bool bytes = first.FitsBytes() && second.FitsBytes();
  return WithTestCount(first.Count, [&]<int N>() { return PairKernel<N>(second.Count, bytes); });
#else
  return &ScanPairPlain;
#endif
}

}  // namespace

TUnitSetScan::TUnitSetScan(const TUnitSet& units, TScanLevel level, long wideFrom)
    : units_(units),
      kernel_(ChooseSetKernel(units)),
      wideKernel_(UseAvx2(level) ? Avx2SetKernel(units) : kernel_),
      wideFrom_(wideFrom) {}

TUnitPairScan::TUnitPairScan(const TUnitSet& first, const TUnitSet& second, int distance, TScanLevel level,
                             long wideFrom)
    : first_(first),
      second_(second),
      distance_(distance),
      kernel_(ChoosePairKernel(first, second)),
      wideKernel_(UseAvx2(level) ? Avx2PairKernel(first, second) : kernel_),
      wideFrom_(wideFrom) {}

TUnitRow::TUnitRow(std::vector<TUnitSet> positions) : positions_(std::move(positions)) {
  for (size_t at = 0; at < positions_.size(); at += BlockUnits) {
    TBlock& block = blocks_.emplace_back();
    for (int lane = 0; lane < BlockUnits; ++lane) {
      const size_t position = at + lane;
      if (position < positions_.size()) block.Tests = std::max(block.Tests, positions_[position].Count);
    }
    for (int lane = 0; lane < BlockUnits; ++lane) {
      const size_t position = at + lane;
      for (int test = 0; test < block.Tests; ++test) {
        if (position >= positions_.size()) {
          block.Or[test][lane] = block.Value[test][lane] = 0xFFFF;
          continue;
        }
        const TUnitSet& units = positions_[position];
        const int used = test < units.Count ? test : 0;
        block.Or[test][lane] = units.Or[used];
        block.Value[test][lane] = units.Value[used];
      }
    }
  }
}

bool TUnitRow::Matches(const char16_t* p, const char16_t* end) const {
#if defined(__SSE2__)
  if (end - p >= static_cast<long>(blocks_.size()) * BlockUnits) {
    for (const TBlock& block : blocks_) {
      const __m128i units = LoadBlock(p);
      __m128i hits = _mm_setzero_si128();
      for (int test = 0; test < block.Tests; ++test) {
        const __m128i orLanes = _mm_load_si128(reinterpret_cast<const __m128i*>(block.Or[test]));
        const __m128i valueLanes = _mm_load_si128(reinterpret_cast<const __m128i*>(block.Value[test]));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(units, orLanes), valueLanes));
      }
      if (_mm_movemask_epi8(hits) != 0xFFFF) return false;
      p += BlockUnits;
    }
    return true;
  }
#endif
  (void)end;
  for (const TUnitSet& units : positions_) {
    if (!units.Contains(*p++)) return false;
  }
  return true;
}

[[gnu::aligned(64)]] const char16_t* SkipSmallNonMembers(const char16_t* p, const char16_t* end,
                                                         const char16_t* members, int count) {
  const TUnitSet tests(members, count);
#if defined(__SSE2__)
  p = WithTestCount(tests.Count, [&]<int N>() {
    const TMemberLanes<N> lanes(tests);
    const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    const char16_t* q = p;
    for (; end - q >= BlockUnits; q += BlockUnits) {
      const __m128i block = LoadBlock(q);
      // A lane is of interest when its high byte is set or it is a member.
      const __m128i wide = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(block, highByte), zero), _mm_set1_epi16(-1));
      const int mask = _mm_movemask_epi8(_mm_or_si128(wide, lanes.Hits(block)));
      if (mask != 0) return q + FirstLane(mask);
    }
    return q;
  });
  if (end - p >= BlockUnits) return p;
#endif
  for (; p < end; ++p) {
    if (*p >= 256 || tests.Contains(*p)) return p;
  }
  return end;
}

namespace {

#if defined(__SSE2__)
// Up to MaxScanRanges ranges spread over the lanes of a block: a unit lies in
// a range exactly when unit - low, taken unsigned, is at most the span, where
// the saturating subtraction of the span leaves zero.
class TRangeLanes {
 public:
  TRangeLanes(const char16_t* lows, const char16_t* highs, int count) : count_(count) {
    for (int i = 0; i < count; ++i) {
      low_[i] = _mm_set1_epi16(static_cast<short>(lows[i]));
      span_[i] = _mm_set1_epi16(static_cast<short>(highs[i] - lows[i]));
    }
  }

  // Lanes of `block` inside any range set to all ones, added to `hits`.
  __m128i Hits(__m128i block, __m128i hits) const {
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count_; ++i) {
      const __m128i offset = _mm_sub_epi16(block, low_[i]);
      hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_subs_epu16(offset, span_[i]), zero));
    }
    return hits;
  }

  // Sixteen units from p, one byte per unit: all ones where the unit lies
  // inside a range. Both blocks share each range's loop step.
  __m128i PackedHits(const char16_t* p) const {
    const __m128i first = LoadBlock(p);
    const __m128i second = LoadBlock(p + BlockUnits);
    const __m128i zero = _mm_setzero_si128();
    __m128i firstHits = zero;
    __m128i secondHits = zero;
    for (int i = 0; i < count_; ++i) {
      firstHits = _mm_or_si128(firstHits, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(first, low_[i]), span_[i]), zero));
      secondHits =
          _mm_or_si128(secondHits, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(second, low_[i]), span_[i]), zero));
    }
    return _mm_packs_epi16(firstHits, secondHits);
  }

 private:
  __m128i low_[MaxScanRanges];
  __m128i span_[MaxScanRanges];
  int count_;
};
#endif

bool InRanges(char16_t unit, const char16_t* lows, const char16_t* highs, int count) {
  for (int i = 0; i < count; ++i) {
    if (unit >= lows[i] && unit <= highs[i]) return true;
  }
  return false;
}

}  // namespace

[[gnu::aligned(64)]] const char16_t* FindUnitInRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                                      const char16_t* highs, int count) {
#if defined(__SSE2__)
  // Members are often dozens of units apart (kanji between kana), so the
  // scan takes sixteen units a step.
  const TRangeLanes ranges(lows, highs, count);
  for (; end - p >= 2 * BlockUnits; p += 2 * BlockUnits) {
    const int mask = _mm_movemask_epi8(ranges.PackedHits(p));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  if (end - p >= BlockUnits) {
    const int mask = _mm_movemask_epi8(ranges.Hits(LoadBlock(p), _mm_setzero_si128()));
    if (mask != 0) return p + FirstLane(mask);
    p += BlockUnits;
  }
#endif
  for (; p < end; ++p) {
    if (InRanges(*p, lows, highs, count)) return p;
  }
  return end;
}

[[gnu::aligned(64)]] const char16_t* SkipUnitsInRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                                       const char16_t* highs, int count) {
#if defined(__SSE2__)
  const TRangeLanes ranges(lows, highs, count);
  for (; end - p >= BlockUnits; p += BlockUnits) {
    const int mask = ~_mm_movemask_epi8(ranges.Hits(LoadBlock(p), _mm_setzero_si128())) & 0xFFFF;
    if (mask != 0) return p + FirstLane(mask);
  }
#endif
  for (; p < end; ++p) {
    if (!InRanges(*p, lows, highs, count)) return p;
  }
  return end;
}

[[gnu::aligned(64)]] const char16_t* FindLineBreakBeforeRanges(const char16_t* p, const char16_t* end,
                                                               const char16_t* lows, const char16_t* highs, int count) {
  if (end - p < 2) return end;
  // A break counts only with its next unit before end. Breaks are few, so
  // each one found has its next unit tested on its own, and the scan goes on
  // from the same block.
  const char16_t* const last = end - 1;
  const auto nextFits = [&](const char16_t* q) { return q[1] >= 256 || InRanges(q[1], lows, highs, count); };
#if defined(__SSE2__)
  const TPackedLineBreaks breaks;
  for (; last - p >= 2 * BlockUnits; p += 2 * BlockUnits) {
    for (unsigned mask = static_cast<unsigned>(breaks.Mask(p)); mask != 0; mask &= mask - 1) {
      const char16_t* q = p + __builtin_ctz(mask);
      if (nextFits(q)) return q;
    }
  }
#endif
  for (; p < last; ++p) {
    if (IsLineBreak(*p) && nextFits(p)) return p;
  }
  return end;
}

[[gnu::aligned(64)]] const char16_t* SkipSmallOutsideRanges(const char16_t* p, const char16_t* end,
                                                            const char16_t* lows, const char16_t* highs, int count) {
#if defined(__SSE2__)
  const TRangeLanes ranges(lows, highs, count);
  const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= BlockUnits; p += BlockUnits) {
    const __m128i block = LoadBlock(p);
    const __m128i wide = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(block, highByte), zero), _mm_set1_epi16(-1));
    const int mask = _mm_movemask_epi8(ranges.Hits(block, wide));
    if (mask != 0) return p + FirstLane(mask);
  }
#endif
  for (; p < end; ++p) {
    if (*p >= 256 || InRanges(*p, lows, highs, count)) return p;
  }
  return end;
}

int ScanTestCount(const char16_t* members, int count) { return TUnitSet(members, count).Count; }

}  // namespace mxre
