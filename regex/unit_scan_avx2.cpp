// The unit scans with AVX2 vectors, built for that instruction set alone
// and chosen at run time (unit_scan.cpp); covered by
// tests/regex/unit_scan_test.cpp.
#include "regex/unit_scan_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MXRE_AVX2_SCANS 1
#include <immintrin.h>
#endif

namespace mxre {

#if defined(MXRE_AVX2_SCANS)
// Everything below is compiled for AVX2; nothing here is reached unless
// the processor has it. Only functions of this file are called from here,
// so no inline function shared with other files is built with AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

constexpr int VectorUnits = 16;

__m256i LoadVector(const char16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

bool Contains(const TUnitSet& units, char16_t unit) {
  for (int i = 0; i < units.Count; ++i) {
    if ((unit | units.Or[i]) == units.Value[i]) return true;
  }
  return false;
}

// The tests of a TUnitSet on sixteen units a vector (N tests, unrolled);
// Exact when no test ORs in a bit, so each is one comparison.
template <int N, bool Exact = false>
class TWordLanes {
 public:
  explicit TWordLanes(const TUnitSet& units) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm256_set1_epi16(static_cast<short>(units.Or[i]));
      value_[i] = _mm256_set1_epi16(static_cast<short>(units.Value[i]));
    }
  }
  __m256i Hits(const char16_t* p) const {
    const __m256i block = LoadVector(p);
    __m256i hits = _mm256_cmpeq_epi16(Exact ? block : _mm256_or_si256(block, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) {
      hits = _mm256_or_si256(hits, _mm256_cmpeq_epi16(Exact ? block : _mm256_or_si256(block, or_[i]), value_[i]));
    }
    return hits;
  }

 private:
  __m256i or_[N];
  __m256i value_[N];
};

// The same on 32 units packed into bytes with unsigned saturation, for sets
// that fit them (TUnitSet::FitsBytes). Packing works within each 128-bit
// half, so the hits of units 8-15 and 16-23 change places; UnitOrder puts
// a mask of them back in unit order.
template <int N>
class TByteLanes {
 public:
  explicit TByteLanes(const TUnitSet& units) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm256_set1_epi8(static_cast<char>(units.Or[i]));
      value_[i] = _mm256_set1_epi8(static_cast<char>(units.Value[i]));
    }
  }
  __m256i Hits(const char16_t* p) const {
    const __m256i bytes = _mm256_packus_epi16(LoadVector(p), LoadVector(p + VectorUnits));
    __m256i hits = _mm256_cmpeq_epi8(_mm256_or_si256(bytes, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) {
      hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(_mm256_or_si256(bytes, or_[i]), value_[i]));
    }
    return hits;
  }

 private:
  __m256i or_[N];
  __m256i value_[N];
};

unsigned Mask(__m256i hits) { return static_cast<unsigned>(_mm256_movemask_epi8(hits)); }

// A scan for a set starts eight units a step, as unit_scan.cpp's do (a
// scan restarted just after a stop often stops again soon), with these
// lanes.
constexpr int LeadInUnits = 64;
constexpr int BlockUnits = 8;

template <int N, bool Exact = false>
class TBlockLanes {
 public:
  explicit TBlockLanes(const TUnitSet& units) {
    for (int i = 0; i < N; ++i) {
      or_[i] = _mm_set1_epi16(static_cast<short>(units.Or[i]));
      value_[i] = _mm_set1_epi16(static_cast<short>(units.Value[i]));
    }
  }
  __m128i Hits(const char16_t* p) const {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi16(Exact ? block : _mm_or_si128(block, or_[0]), value_[0]);
    for (int i = 1; i < N; ++i) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi16(Exact ? block : _mm_or_si128(block, or_[i]), value_[i]));
    }
    return hits;
  }

 private:
  __m128i or_[N];
  __m128i value_[N];
};

// Whole blocks of the first LeadInUnits units from p, within end: the
// first hit, or null with p moved past the blocks passed.
template <int N, bool Exact>
[[gnu::always_inline]] inline const char16_t* LeadIn(const TUnitSet& units, const char16_t*& p, const char16_t* end) {
  const TBlockLanes<N, Exact> lanes(units);
  const char16_t* const limit = end - p > LeadInUnits ? p + LeadInUnits : end;
  for (; limit - p >= BlockUnits; p += BlockUnits) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(lanes.Hits(p)));
    if (mask != 0) return p + __builtin_ctz(mask) / 2;
  }
  return nullptr;
}

unsigned UnitOrder(unsigned packedMask) {
  return (packedMask & 0xFF0000FFu) | ((packedMask >> 8) & 0x0000FF00u) | ((packedMask << 8) & 0x00FF0000u);
}

// The set scans' wide loops after the lead-in take two vectors of 16-bit
// lane hits a step with one branch (movemask gives two bits per lane); a
// scan that leaves the bytes loop goes on with the words loop.
template <int N, bool Exact = false>
const char16_t* ScanSetWordsAfterLeadIn(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  const TWordLanes<N, Exact> lanes(units);
  for (; end - p >= 2 * VectorUnits; p += 2 * VectorUnits) {
    const __m256i h0 = lanes.Hits(p);
    const __m256i h1 = lanes.Hits(p + VectorUnits);
    if (Mask(_mm256_or_si256(h0, h1)) != 0) {
      const unsigned low = Mask(h0);
      return low != 0 ? p + __builtin_ctz(low) / 2 : p + VectorUnits + __builtin_ctz(Mask(h1)) / 2;
    }
  }
  for (; end - p >= VectorUnits; p += VectorUnits) {
    const unsigned mask = Mask(lanes.Hits(p));
    if (mask != 0) return p + __builtin_ctz(mask) / 2;
  }
  for (; p < end; ++p) {
    if (Contains(units, *p)) return p;
  }
  return end;
}

template <int N, bool Exact = false>
const char16_t* ScanSetWords(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  if (const char16_t* hit = LeadIn<N, Exact>(units, p, end)) return hit;
  return ScanSetWordsAfterLeadIn<N, Exact>(units, p, end);
}

template <int N>
const char16_t* ScanSetBytes(const TUnitSet& units, const char16_t* p, const char16_t* end) {
  if (const char16_t* hit = LeadIn<N, false>(units, p, end)) return hit;
  const TByteLanes<N> lanes(units);
  for (; end - p >= 2 * VectorUnits; p += 2 * VectorUnits) {
    const unsigned mask = Mask(lanes.Hits(p));
    if (mask != 0) return p + __builtin_ctz(UnitOrder(mask));
  }
  return ScanSetWordsAfterLeadIn<N>(units, p, end);
}

template <int N, int M>
const char16_t* ScanPairWords(const TUnitSet& first, const TUnitSet& second, int distance, const char16_t* p,
                              const char16_t* end) {
  const TWordLanes<N> firstLanes(first);
  const TWordLanes<M> secondLanes(second);
  for (; end - p >= VectorUnits + distance; p += VectorUnits) {
    const unsigned mask = Mask(_mm256_and_si256(firstLanes.Hits(p), secondLanes.Hits(p + distance)));
    if (mask != 0) return p + __builtin_ctz(mask) / 2;
  }
  for (; end - p > distance; ++p) {
    if (Contains(first, p[0]) && Contains(second, p[distance])) return p;
  }
  return end;
}

template <int N, int M>
const char16_t* ScanPairBytes(const TUnitSet& first, const TUnitSet& second, int distance, const char16_t* p,
                              const char16_t* end) {
  const TByteLanes<N> firstLanes(first);
  const TByteLanes<M> secondLanes(second);
  for (; end - p >= 2 * VectorUnits + distance; p += 2 * VectorUnits) {
    const unsigned mask = Mask(_mm256_and_si256(firstLanes.Hits(p), secondLanes.Hits(p + distance)));
    if (mask != 0) return p + __builtin_ctz(UnitOrder(mask));
  }
  return ScanPairWords<N, M>(first, second, distance, p, end);
}

template <int N>
TUnitPairScan::TKernel PairKernel(int secondCount, bool bytes) {
  return WithTestCount(secondCount, [&]<int M>() -> TUnitPairScan::TKernel {
    return bytes ? &ScanPairBytes<N, M> : &ScanPairWords<N, M>;
  });
}

}  // namespace

TUnitSetScan::TKernel Avx2SetKernel(const TUnitSet& units) {
  const bool bytes = units.FitsBytes();
  const bool exact = units.IsExact();
  return WithTestCount(units.Count, [&]<int N>() -> TUnitSetScan::TKernel {
    return bytes ? &ScanSetBytes<N> : exact ? &ScanSetWords<N, true> : &ScanSetWords<N>;
  });
}

TUnitPairScan::TKernel Avx2PairKernel(const TUnitSet& first, const TUnitSet& second) {
  const bool bytes = first.FitsBytes() && second.FitsBytes();
  return WithTestCount(first.Count, [&]<int N>() { return PairKernel<N>(second.Count, bytes); });
}

#pragma GCC pop_options

bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2"); }
#else
TUnitSetScan::TKernel Avx2SetKernel(const TUnitSet&) { return nullptr; }
TUnitPairScan::TKernel Avx2PairKernel(const TUnitSet&, const TUnitSet&) { return nullptr; }
bool ProcessorHasAvx2() { return false; }
#endif

}  // namespace mxre
