#pragma once
#include <vector>

#include "regex/unit_scan.h"
#include "regex/wide_text.h"

namespace mxre {

// A few plain literals of which one lies the same number of characters
// after the start of every match: WARN or ERROR 24 characters on in
// '(?m)^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} (?:WARN|ERROR)\b'. Their
// occurrences are found by one vector scan for two of their units at once
// (the two offsets inside the literals whose units need the fewest tests),
// each place found is then compared; the search steps back from each
// occurrence to the start it leaves (see SearchOffsetLiterals).
class TREOffsetLiterals {
 public:
  // Takes the texts (compared unit for unit) and their offset in
  // characters from the attempt start; false, leaving the set empty, when
  // a text is shorter than two units or the texts have too many different
  // units at every pair of offsets for the scan.
  bool Set(const std::vector<WideString>& texts, int offset);
  void Clear();
  bool IsEmpty() const { return texts_.empty(); }
  int Offset() const { return offset_; }
  // The units of the shortest text: literals of longer ones make a scan
  // stop less often.
  int ShortestLength() const { return shortest_; }
  // The first place at or after p where one of the texts lies wholly
  // before end; null when there is none.
  const char16_t* Find(const char16_t* p, const char16_t* end) const;

 private:
  std::vector<WideString> texts_;
  int offset_ = 0;
  int shortest_ = 0;
  // The scan for the units of every text at offsets firstAt_ and
  // firstAt_ + its distance, prepared once for every Find.
  int firstAt_ = 0;
  TUnitPairScan pairs_;
};

}  // namespace mxre
