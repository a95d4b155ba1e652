#pragma once
// Every leaf class of the code tree.
#include "regex/anchor_codes.h"
#include "regex/char_codes.h"
#include "regex/class_codes.h"
#include "regex/code.h"
#include "regex/reference_codes.h"

namespace mxre {

// Codes that match one character at a time by looking at that character
// alone, so a run from any character boundary inside an earlier run ends
// where the earlier run ended.
inline bool MatchesCharacterAlone(const TRECode* code) {
  if (IsSetCodeKind(code->Kind())) return true;
  switch (code->Kind()) {
    case TRECodeKind::AnyChar:
      return true;
    case TRECodeKind::Char:
      return code->GetLength() == 1 && !static_cast<const TRETextCode*>(code)->GetOptions().Contains(roIgnoreWidth);
    case TRECodeKind::CharClass:
      return !static_cast<const TRECharClassCode*>(code)->GetOptions().Contains(roIgnoreWidth);
    default:
      return false;
  }
}

}  // namespace mxre
