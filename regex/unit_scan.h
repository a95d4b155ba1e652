#pragma once
#include <vector>

namespace mxre {

// Scans over UTF-16 units for the next place worth a closer look, blocks of
// eight units where SSE2 is there (FindUnit takes four blocks a step,
// FindUnitInRanges two, as what they look for is often far apart); the
// plain loops below stand in elsewhere and handle the short ends. The set
// and pair scans are prepared once (TUnitSetScan, TUnitPairScan) and take
// 32 units a step, on AVX2 vectors over long windows where the processor
// has them.

// Most members (or ranges) a multi-unit scan compares each block with.
constexpr int MaxScanMembers = 4;
constexpr int MaxScanRanges = 6;

// The widest vectors a scan uses: SSE2 (plain loops where the compiler has
// no SSE2), or AVX2 where the processor has it. Scans take the best level
// unless told otherwise (the tests try every level).
enum class TScanLevel { Basic, Avx2 };
TScanLevel BestScanLevel();

// The shortest window scanned with AVX2: a processor runs the first AVX2
// instructions after a pause slowly, which costs short scans more than the
// wider vectors save (a find-all over 36,000 units ran a tenth slower).
constexpr long LongScanUnits = 1 << 16;

// Calls compiled.template operator()<N>() with N = count (1 to
// MaxScanMembers): each scan loop is compiled for its number of tests.
template <class TCompiled>
decltype(auto) WithTestCount(int count, const TCompiled& compiled) {
  switch (count) {
    case 1:
      return compiled.template operator()<1>();
    case 2:
      return compiled.template operator()<2>();
    case 3:
      return compiled.template operator()<3>();
    default:
      return compiled.template operator()<4>();
  }
}

// A set of at most MaxScanMembers units as tests (unit | Or[i]) == Value[i]:
// two members that differ in one bit, such as the cases of an ASCII letter,
// share one test. An empty set holds one test no unit passes.
struct TUnitSet {
  int Count = 0;
  char16_t Or[MaxScanMembers] = {};
  char16_t Value[MaxScanMembers] = {};

  TUnitSet() : TUnitSet(nullptr, 0) {}
  TUnitSet(const char16_t* members, int count);
  bool Contains(char16_t unit) const {
    for (int i = 0; i < Count; ++i) {
      if ((unit | Or[i]) == Value[i]) return true;
    }
    return false;
  }
  // Whether the tests hold the same for units packed into bytes with
  // unsigned saturation (units up to 0xFF keep their value, wider ones
  // become 0xFF, and from 0x8000 up 0).
  bool FitsBytes() const;
  // Whether every test is plain equality (no member paired with another).
  bool IsExact() const;
};

// A scan for the units of one set, prepared once for many searches: Find
// costs no set-up, which matters where a literal is found thousands of
// times in one subject.
class TUnitSetScan {
 public:
  using TKernel = const char16_t* (*)(const TUnitSet& units, const char16_t* p, const char16_t* end);

  TUnitSetScan() : TUnitSetScan(TUnitSet()) {}
  // `level` applies to windows of at least `wideFrom` units.
  explicit TUnitSetScan(const TUnitSet& units, TScanLevel level = BestScanLevel(), long wideFrom = LongScanUnits);
  // The first unit at or after p in the set; end when there is none.
  const char16_t* Find(const char16_t* p, const char16_t* end) const {
    return (end - p >= wideFrom_ ? wideKernel_ : kernel_)(units_, p, end);
  }

 private:
  TUnitSet units_;
  TKernel kernel_;
  TKernel wideKernel_;
  long wideFrom_;
};

// A scan for places q where q[0] is in the first set and q[distance] in the
// second (distance at least 1), prepared once for many searches.
class TUnitPairScan {
 public:
  using TKernel = const char16_t* (*)(const TUnitSet& first, const TUnitSet& second, int distance,
                                      const char16_t* p, const char16_t* end);

  TUnitPairScan() : TUnitPairScan(TUnitSet(), TUnitSet(), 1) {}
  // `level` applies to windows of at least `wideFrom` units.
  TUnitPairScan(const TUnitSet& first, const TUnitSet& second, int distance, TScanLevel level = BestScanLevel(),
                long wideFrom = LongScanUnits);
  // The first such place at or after p, with q + distance before end; end
  // when there is none.
  const char16_t* Find(const char16_t* p, const char16_t* end) const {
    return (end - p >= wideFrom_ ? wideKernel_ : kernel_)(first_, second_, distance_, p, end);
  }

 private:
  TUnitSet first_;
  TUnitSet second_;
  int distance_;
  TKernel kernel_;
  TKernel wideKernel_;
  long wideFrom_;
};

// A row of consecutive positions, each allowing the units of one set:
// Matches compares eight positions with one vector step where the subject
// has the units for it.
class TUnitRow {
 public:
  TUnitRow() = default;
  explicit TUnitRow(std::vector<TUnitSet> positions);
  int Length() const { return static_cast<int>(positions_.size()); }
  // Whether p[i] is in set i for every position i; end - p is at least
  // Length().
  bool Matches(const char16_t* p, const char16_t* end) const;

 private:
  // Eight positions' tests in lane order; lanes past the row pass every
  // unit, and a position with fewer tests than the block repeats its first.
  struct TBlock {
    int Tests = 1;
    alignas(16) char16_t Or[MaxScanMembers][8] = {};
    alignas(16) char16_t Value[MaxScanMembers][8] = {};
  };
  std::vector<TUnitSet> positions_;
  std::vector<TBlock> blocks_;
};

// The first unit at or after p equal to unit; end when there is none.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit);

// The tests a scan for the count members (at most MaxScanMembers) makes on
// each block: members that differ in one bit (the cases of an ASCII letter)
// share one.
int ScanTestCount(const char16_t* members, int count);

// The first unit at or after p that is either one of the count members
// (all below 256, count at most MaxScanMembers) or a unit of 256 and above;
// end when there is none. Units skipped are all below 256, so the result
// never lies inside a surrogate pair that p did not.
const char16_t* SkipSmallNonMembers(const char16_t* p, const char16_t* end, const char16_t* members, int count);

// The first unit at or after p that is either inside one of the count
// ranges lows[i]..highs[i] (all below 256, count at most MaxScanRanges) or a
// unit of 256 and above; end when there is none. Units skipped are all below
// 256, as with SkipSmallNonMembers.
const char16_t* SkipSmallOutsideRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                       const char16_t* highs, int count);

// The first unit at or after p inside one of the count ranges
// lows[i]..highs[i] (count at most MaxScanRanges); end when there is none.
const char16_t* FindUnitInRanges(const char16_t* p, const char16_t* end, const char16_t* lows, const char16_t* highs,
                                 int count);

// The first unit at or after p outside all the count ranges
// lows[i]..highs[i] (count at most MaxScanRanges); end when there is none.
const char16_t* SkipUnitsInRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                  const char16_t* highs, int count);

// The first line-break unit q at or after p whose next unit, before end, is
// inside one of the count ranges lows[i]..highs[i] (all below 256, count at
// most MaxScanRanges) or a unit of 256 and above; end when there is none.
const char16_t* FindLineBreakBeforeRanges(const char16_t* p, const char16_t* end, const char16_t* lows,
                                          const char16_t* highs, int count);

// The first line-break unit at or after p (U+000A..U+000D, U+0085, U+2028,
// U+2029: IsLineBreakUnit's set); end when there is none.
const char16_t* FindLineBreak(const char16_t* p, const char16_t* end);

}  // namespace mxre
