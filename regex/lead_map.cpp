// The map of characters a match may start with, for the search optimiser;
// covered by tests/regex/optimize_test.cpp.
#include "regex/lead_map.h"

namespace mxre {

TRELeadMap::TRELeadMap() = default;

void TRELeadMap::Add(char32_t c, TRECompareOptions options, bool positive) {
  if (positive) {
    positive_.Add(c, options);
    hasPositive_ = true;
  } else {
    negative_.Add(c, options);
    hasNegative_ = true;
  }
}

bool TRELeadMap::IsExists(const char16_t* p, const char16_t* end) const {
  if (hasPositive_ && !hasNegative_) return positive_.IsExists(p, end);
  if (hasNegative_ && !hasPositive_) return !negative_.IsExists(p, end);
  return positive_.IsExists(p, end) || !negative_.IsExists(p, end);
}

void TRELeadMap::Clear() {
  positive_.Clear();
  negative_.Clear();
  hasPositive_ = hasNegative_ = false;
}

}  // namespace mxre
