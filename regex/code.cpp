// Default behaviour of a leaf (repeat, find, compare); covered by
// tests/regex/leaf_codes_test.cpp.
#include "regex/code.h"

#include "regex/unicode/char_fold.h"
#include "regex/match_state.h"

namespace mxre {

// Only leaves with a text of their own order against the subject.
int TRECode::Compare(const char16_t*) const { return 1; }

int TRECode::CompareCode(const TRECode& other) const {
  if (Kind() != other.Kind()) return Kind() < other.Kind() ? -1 : 1;
  return 0;
}

bool TRECode::ExecRepeat(const char16_t*& p, bool zeroAllowed) {
  bool matched = false;
  int length;
  // A zero-width match would repeat for ever; one is enough.
  while (IsEqual(p, length)) {
    matched = true;
    if (length == 0) break;
    p += length;
  }
  return matched || zeroAllowed;
}

bool TRECode::ExecRepeat(const char16_t*& p, int min, int max) {
  const char16_t* q = p;
  int length;
  for (int count = 0; count < min; ++count) {
    if (!IsEqual(q, length)) return false;
    q += length;
  }
  for (int count = min; max >= UnboundedRepeat || count < max; ++count) {
    if (!IsEqual(q, length) || length == 0) break;
    q += length;
  }
  p = q;
  return true;
}

const char16_t* TRECode::Find(const char16_t* p) {
  const char16_t* const end = State().WindowEnd;
  int length;
  while (true) {
    if (IsEqual(p, length)) return p;
    if (p >= end) return nullptr;
    int units;
    ReadCodePoint(p, end, units);
    p += units;
  }
}

bool TRECode::IsEqual(const char16_t*, int& length) {
  length = 0;
  return false;
}

bool TRECode::IsInclude(const TRECode&) const { return false; }

bool TRECode::IsOverlap(const TRECode&) const { return true; }

}  // namespace mxre
