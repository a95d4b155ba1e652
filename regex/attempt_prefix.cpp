// The units an attempt's first steps take at fixed offsets, for the search
// optimiser; covered by tests/regex/optimize_test.cpp and
// optimize_modes_test.cpp.
#include "regex/attempt_prefix.h"

#include <algorithm>

#include "regex/char_codes.h"
#include "regex/class_codes.h"
#include "regex/lead_map.h"

namespace mxre {

namespace {

// Offsets looked at: enough for a time stamp and the word after it.
constexpr size_t MaxOffsets = 32;

bool IsPlainText(const TRECode* code) {
  return (code->Kind() == TRECodeKind::Char || code->Kind() == TRECodeKind::Literal) &&
         static_cast<const TRETextCode*>(code)->ComparesPlainly();
}

}  // namespace

void TREAttemptPrefix::Build(const TREProgram& program) {
  small_.clear();
  wide_.clear();
  const TRENFAState* t = program.EntryState >= 0 ? program.StateList.Head(program.EntryState) : nullptr;
  for (int steps = 0; t != nullptr && steps < program.StateList.TransitionCount() && small_.size() < MaxOffsets;
       ++steps) {
    if (t->Next != nullptr) {
      AddAlternatives(t);
      break;
    }
    bool goesOn = false;
    switch (t->Kind) {
      case nkEmpty:
      case nkGroupBegin:
      case nkGroupEnd:
        goesOn = true;
        break;
      case nkNormal:
      case nkChar:
        if (IsAssertionKind(t->Code->Kind())) {
          goesOn = true;
        } else if (IsPlainText(t->Code)) {
          AddText(static_cast<const TRETextCode*>(t->Code)->GetText());
          goesOn = true;
        } else {
          goesOn = AddCode(t->Code);
        }
        break;
      case nkBound:
      case nkPlus: {
        const int times = t->Kind == nkPlus ? 1 : t->Min;
        bool added = true;
        for (int i = 0; i < times && added && small_.size() < MaxOffsets; ++i) added = AddCode(t->Code);
        // After a count that may vary the offsets are lost.
        goesOn = added && t->Kind == nkBound && t->Min == t->Max;
        break;
      }
      default:
        break;
    }
    if (!goesOn) break;
    t = program.StateList.Head(t->TransitTo);
  }
  Trim();
}

// A code that takes one character, a single unit outside surrogate pairs:
// its units below 256 as the lead map tells them, any wide unit allowed.
bool TREAttemptPrefix::AddCode(const TRECode* code) {
  std::bitset<256> units;
  if (code->Kind() == TRECodeKind::AnyChar) {
    units.set();
  } else if (IsPlainText(code) && code->GetLength() == 1) {
    AddText(static_cast<const TRETextCode*>(code)->GetText());
    return true;
  } else if (IsSetCodeKind(code->Kind()) ||
             (code->Kind() == TRECodeKind::CharClass && IsExactLeadClass(*static_cast<const TRECharClassCode*>(code)))) {
    for (char16_t unit = 0; unit < 256; ++unit) units[unit] = AcceptsUnit(*code, unit);
  } else {
    return false;
  }
  small_.push_back(units);
  wide_.push_back(true);
  return true;
}

void TREAttemptPrefix::AddText(const WideString& text) {
  for (char16_t unit : text) {
    if (small_.size() == MaxOffsets) break;
    std::bitset<256> units;
    if (unit < 256) units[unit] = true;
    small_.push_back(units);
    wide_.push_back(unit >= 256);
  }
}

// Alternatives that are all plain literals: each offset takes the units of
// every literal long enough to reach it. Nothing is added for others.
void TREAttemptPrefix::AddAlternatives(const TRENFAState* t) {
  size_t shortest = MaxOffsets;
  for (const TRENFAState* a = t; a != nullptr; a = a->Next) {
    if ((a->Kind != nkNormal && a->Kind != nkChar) || !IsPlainText(a->Code)) return;
    shortest = std::min(shortest, static_cast<const TRETextCode*>(a->Code)->GetText().size());
  }
  const size_t first = small_.size();
  const size_t count = std::min(shortest, MaxOffsets - first);
  small_.resize(first + count);
  wide_.resize(first + count, false);
  for (const TRENFAState* a = t; a != nullptr; a = a->Next) {
    const WideString& text = static_cast<const TRETextCode*>(a->Code)->GetText();
    for (size_t i = 0; i < count; ++i) {
      if (text[i] < 256) {
        small_[first + i][text[i]] = true;
      } else {
        wide_[first + i] = true;
      }
    }
  }
}

// Offsets that allow every unit tell nothing; the filter ends after the last
// one that does. A single offset is left to the lead map, which the search
// asks before any attempt anyway.
void TREAttemptPrefix::Trim() {
  while (!small_.empty() && small_.back().all() && wide_.back()) {
    small_.pop_back();
    wide_.pop_back();
  }
  if (small_.size() < 2) {
    small_.clear();
    wide_.clear();
  }
}

}  // namespace mxre
