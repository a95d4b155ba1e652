#pragma once
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

// Literal substring search with the engine's case, width and kana folds:
// Sunday's algorithm on UTF-16 units for folded texts, a vector scan for the
// first unit for plain ones. The skip table is indexed by the low
// 8 bits of a unit, so unrelated characters may share a (smaller, still safe)
// shift.
class TREQuickSearch {
 public:
  // A different text or option set clears the compiled table.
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
  bool ScanPlain(const char16_t* p);
  bool ScanFolded(const char16_t* p);
  bool ScanSunday(const char16_t* p);
  char16_t FoldedUnitAt(const char16_t* x) const;
  bool EqualAt(const char16_t* p, int& units) const;
  void BuildStartUnits();

  WideString findText_;
  WideString folded_;
  char32_t firstFolded_ = 0;  // fold of the text's first character (folded search without width)
  TRECompareOptions options_;
  TRECompareOptions scanOptions_;  // the folds a scan must apply (none when they change nothing)
  std::array<int, 256> skip_{};
  // Units an occurrence may begin with under the scan's folds; built for the
  // first long folded scan, so short searches never pay for it.
  std::unique_ptr<std::bitset<0x10000>> startUnits_;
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
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TREQuickSearch>> items_;
};

}  // namespace mxre
