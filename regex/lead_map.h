#pragma once
#include "regex/char_map.h"
#include "regex/options.h"

namespace mxre {

// The characters a match can start with. Negated classes contribute to the
// negative map: a start is possible at a character not in it.
class TRELeadMap {
 public:
  TRELeadMap();
  void Add(char32_t c, TRECompareOptions options, bool positive);
  // Whether a match may start at p (p < end).
  bool IsExists(const char16_t* p, const char16_t* end) const;
  void Clear();
  bool IsEmpty() const { return !hasPositive_ && !hasNegative_; }

 private:
  TRECharMap positive_;
  TRECharMap negative_;
  bool hasPositive_ = false;
  bool hasNegative_ = false;
};

}  // namespace mxre
