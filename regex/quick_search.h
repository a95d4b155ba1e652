#pragma once
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "regex/options.h"
#include "regex/unit_scan.h"
#include "regex/wide_text.h"

namespace mxre {

// Literal substring search with the engine's case, width and kana folds. A
// vector scan finds the places where an occurrence may begin: the text's
// first unit for plain texts; for folded ones every unit that can fold to
// the text's first character (see FoldStartUnits), paired with the units
// that can fold to its last one where occurrences have a fixed span, and
// through a table when there are too many for the vector scan. Each place
// is then compared: against the units each character's fold comes from
// (several at once, see TUnitRow) where that decides, else fold by fold.
class TREQuickSearch {
 public:
  // A different text or option set clears the compiled search.
  void SetFindText(const WideString& text);
  void SetOptions(TRECompareOptions options);
  const WideString& FindText() const { return findText_; }
  TRECompareOptions Options() const { return options_; }

  void Compile();
  // Searches [start, start + length) from its beginning; compiles when needed.
  bool Exec(const char16_t* start, int length);
  // The next occurrence, starting one unit after the current one, so
  // overlapping occurrences are found.
  bool ExecNext();
  // Searches from p to the end of the range set by the last Exec.
  bool IsMatch(const char16_t* p);
  // The first occurrence in [p, end) and the subject units it spans (null
  // = none), leaving the searcher as it is; it must have been compiled
  // (Compile) since its text or options last changed.
  const char16_t* Find(const char16_t* p, const char16_t* end, int& units) const;
  void Clear();

  // 1-based index of the current occurrence relative to the search start;
  // 0 when there is none.
  int GetMatchPos() const;
  const char16_t* MatchP() const { return match_; }
  // Subject units the current occurrence spans; differs from the text's
  // length when a width fold joined or split a sound mark.
  int MatchLength() const { return matchLength_; }

 private:
  bool FoldingChangesNothing() const;
  const char16_t* ScanPlain(const char16_t* p, const char16_t* end, int& units) const;
  const char16_t* ScanPlainPairs(const char16_t* p, const char16_t* end, int& units) const;
  const char16_t* ScanFolded(const char16_t* p, const char16_t* end, int& units) const;
  const char16_t* NextPossibleStart(const char16_t* p, const char16_t* end) const;
  bool OccursAt(const char16_t* p, const char16_t* end, int& units) const;
  void CollectPlainUnits();
  void CollectStartUnits();
  void CollectLastUnits(const TUnitSet& start);
  void CollectRow();

  enum class TStartScan { Units, Pairs, Table };

  WideString findText_;
  WideString folded_;
  TRECompareOptions options_;
  TRECompareOptions scanOptions_;  // the folds a scan must apply (none when they change nothing)
  // Where a folded occurrence may begin: a unit that can begin it
  // (startScan_, or startUnits_ when there are too many for the vector
  // scan), or such a unit with one that can end it at a fixed distance
  // (pairScan_: every occurrence spans as many units as the folded text,
  // as without the width fold and surrogates).
  TStartScan startScanKind_ = TStartScan::Units;
  TUnitSetScan startScan_;
  TUnitPairScan pairScan_;
  std::unique_ptr<std::bitset<0x10000>> startUnits_;
  // The plain text's first and last units, for texts whose first unit comes
  // densely.
  TUnitPairScan plainPairs_;
  // Each folded character as the units that fold to it on their own
  // (empty when one has more than the row takes, or is a surrogate). It
  // decides alone without the width fold (rowDecides_); under it, sound
  // marks may join units and leave it to the fold by fold comparison.
  TUnitRow row_;
  bool rowDecides_ = false;
  bool compiled_ = false;
  const char16_t* start_ = nullptr;
  const char16_t* end_ = nullptr;
  const char16_t* match_ = nullptr;
  int matchLength_ = 0;
};

// Owns several searchers, addressed by index (the pre-match literals).
class TREQuickSearchCollection {
 public:
  TREQuickSearch& Add();
  TREQuickSearch& GetItem(int index) { return *items_[index]; }
  const TREQuickSearch& GetItem(int index) const { return *items_[index]; }
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TREQuickSearch>> items_;
};

}  // namespace mxre
