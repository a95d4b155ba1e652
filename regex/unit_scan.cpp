// Vectorised unit scans for the search-start finders (literal first units,
// lead maps); covered by tests/regex/unit_scan_test.cpp.
#include "regex/unit_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mxre {

namespace {

constexpr int BlockUnits = 8;

#if defined(__SSE2__)
__m128i LoadBlock(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// movemask gives two bits per 16-bit lane; the lowest set bit's lane.
int FirstLane(int mask) { return __builtin_ctz(static_cast<unsigned>(mask)) / 2; }
#endif

}  // namespace

const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit) {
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

const char16_t* FindLineBreak(const char16_t* p, const char16_t* end) {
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

namespace {

// A set of at most MaxScanMembers units as tests (unit | Or[i]) == Value[i]:
// two members that differ in one bit, such as the cases of an ASCII letter,
// share one test.
struct TUnitTests {
  int Count = 0;
  char16_t Or[MaxScanMembers] = {};
  char16_t Value[MaxScanMembers] = {};

  TUnitTests(const char16_t* members, int count) {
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
  // Whether the tests hold the same for units packed into bytes with
  // unsigned saturation (see TByteLanes): every value below 0xFF, which a
  // wide unit turned 0xFF never meets, and not met by 0, which units from
  // 0x8000 up turn into.
  bool FitBytes() const {
    for (int i = 0; i < Count; ++i) {
      if (Value[i] >= 0xFF || (Value[i] & ~Or[i]) == 0) return false;
    }
    return true;
  }
  bool Accepts(char16_t unit) const {
    for (int i = 0; i < Count; ++i) {
      if ((unit | Or[i]) == Value[i]) return true;
    }
    return false;
  }
};

#if defined(__SSE2__)
// The tests of a TUnitTests in vector lanes, N of them, unrolled.
template <int N>
class TMemberLanes {
 public:
  explicit TMemberLanes(const TUnitTests& tests) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm_set1_epi16(static_cast<short>(tests.Or[i]));
      value_[i] = _mm_set1_epi16(static_cast<short>(tests.Value[i]));
    }
  }
  __m128i Hits(__m128i block) const {
    __m128i hits = _mm_cmpeq_epi16(_mm_or_si128(block, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(block, or_[i]), value_[i]));
    return hits;
  }

 private:
  __m128i or_[N];
  __m128i value_[N];
};

// The same tests on sixteen units packed into bytes, for tests that fit
// them (TUnitTests::FitBytes): each byte lane stands for one unit.
template <int N>
class TByteLanes {
 public:
  explicit TByteLanes(const TUnitTests& tests) {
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

// Calls scan.template operator()<N>() with N = tests.Count (1 to
// MaxScanMembers), so each scan loop is compiled for its number of tests.
template <class TScan>
const char16_t* WithLaneCount(const TUnitTests& tests, const TScan& scan) {
  switch (tests.Count) {
    case 1:
      return scan.template operator()<1>();
    case 2:
      return scan.template operator()<2>();
    case 3:
      return scan.template operator()<3>();
    default:
      return scan.template operator()<4>();
  }
}
#endif

}  // namespace

const char16_t* FindAnyUnit(const char16_t* p, const char16_t* end, const char16_t* members, int count) {
  const TUnitTests tests(members, count);
#if defined(__SSE2__)
  p = WithLaneCount(tests, [&]<int N>() {
    const TMemberLanes<N> lanes(tests);
    const char16_t* q = p;
    for (; end - q >= BlockUnits; q += BlockUnits) {
      const int mask = _mm_movemask_epi8(lanes.Hits(LoadBlock(q)));
      if (mask != 0) return q + FirstLane(mask);
    }
    return q;
  });
  if (end - p >= BlockUnits) return p;
#endif
  for (; p < end; ++p) {
    if (tests.Accepts(*p)) return p;
  }
  return end;
}

const char16_t* FindUnitPair(const char16_t* p, const char16_t* end, const char16_t* first, int firstCount,
                             const char16_t* second, int secondCount, int distance) {
  const TUnitTests firstTests(first, firstCount);
  const TUnitTests secondTests(second, secondCount);
#if defined(__SSE2__)
  // The second block starts `distance` units later and must end by end too.
  // Tests of units below 0xFF (letters of either case) take sixteen units a
  // step as bytes.
  const bool bytes = firstTests.FitBytes() && secondTests.FitBytes();
  p = WithLaneCount(firstTests, [&]<int N>() {
    return WithLaneCount(secondTests, [&]<int M>() {
      const char16_t* q = p;
      if (bytes) {
        const TByteLanes<N> firstLanes(firstTests);
        const TByteLanes<M> secondLanes(secondTests);
        for (; end - q >= 2 * BlockUnits + distance; q += 2 * BlockUnits) {
          const int mask = _mm_movemask_epi8(_mm_and_si128(firstLanes.Hits(q), secondLanes.Hits(q + distance)));
          if (mask != 0) return q + __builtin_ctz(static_cast<unsigned>(mask));
        }
      }
      const TMemberLanes<N> firstLanes(firstTests);
      const TMemberLanes<M> secondLanes(secondTests);
      for (; end - q >= BlockUnits + distance; q += BlockUnits) {
        const __m128i hits = _mm_and_si128(firstLanes.Hits(LoadBlock(q)), secondLanes.Hits(LoadBlock(q + distance)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return q + FirstLane(mask);
      }
      return q;
    });
  });
  if (end - p >= BlockUnits + distance) return p;
#endif
  for (; end - p > distance; ++p) {
    if (firstTests.Accepts(p[0]) && secondTests.Accepts(p[distance])) return p;
  }
  return end;
}

const char16_t* SkipSmallNonMembers(const char16_t* p, const char16_t* end, const char16_t* members, int count) {
  const TUnitTests tests(members, count);
#if defined(__SSE2__)
  p = WithLaneCount(tests, [&]<int N>() {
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
    if (*p >= 256 || tests.Accepts(*p)) return p;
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

const char16_t* FindUnitInRanges(const char16_t* p, const char16_t* end, const char16_t* lows, const char16_t* highs,
                                 int count) {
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

const char16_t* SkipUnitsInRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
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

const char16_t* FindLineBreakBeforeRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                          const char16_t* highs, int count) {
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

const char16_t* SkipSmallOutsideRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                       const char16_t* highs, int count) {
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

}  // namespace mxre
