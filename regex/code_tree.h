#pragma once
#include <cstdint>

#include "regex/code.h"
#include "regex/wide_text.h"

namespace mxre {

// What an inner node of the code tree does with its operands. opLHead,
// opLTail and opQuest belong to the vocabulary but the parser never makes them.
// The operators keep the names they have always had, misspellings included
// (opEmply is the empty node): other code and readers know them by these.
enum TREOperator : uint8_t {
  opEmply,
  opConcat,
  opUnion,
  opGroup,
  opLHead,
  opLTail,
  opQuest,
  opPlus,
  opStar,
  opBound,
  opLoop,
  opNoBackTrack,
  opKeepPattern,
  opAheadMatch,
  opAheadNoMatch,
  opBehindMatch,
  opBehindNoMatch,
  opGoSub,
  opIfMatch,
  opIfThen,
  opDefine,
  opFail,
  opPrune,
  opSkip,
  opMark,
  opThen,
  opCommint,
  opAccept,
};

// How a repeat gives characters back. lkAny and lkCombiningSequence mark the
// fast loops of '.*' and '\X*'; lkSimpleReluctant is left to the NFA builder.
enum TRELoopKind : uint8_t {
  lkGreedy,
  lkReluctant,
  lkSimpleReluctant,
  lkPossessive,
  lkAny,
  lkCombiningSequence,
};

// Inner node of the code tree. Shapes made by the parser:
//   opConcat / opUnion (left, right), both left-leaning;
//   opGroup (body) with GroupIndex and GroupName;
//   opStar / opPlus / opBound / opLoop (operand) with Min, Max, LoopKind;
//   opNoBackTrack, opAheadMatch, opAheadNoMatch, opBehindMatch,
//   opBehindNoMatch, opKeepPattern (body);
//   opIfMatch (condition, opIfThen (yes, no or nullptr));
//   opDefine (opIfThen (body, nullptr));
//   opGoSub: GroupIndex (0 = whole pattern), or -1 with GroupName when the
//   name was not yet defined where the call was read;
//   opPrune, opSkip, opMark, opThen, opCommint: GroupIndex = index of the
//   verb's name in the expression's name list, -1 without a name;
//   opEmply, opFail, opAccept: no operands.
// Nodes are owned by the expression's node list.
class TREBinCode : public TRECode {
 public:
  TREBinCode(TREMatchState& state, TREOperator op, TRECode* left, TRECode* right, int min = 0, int max = 0)
      : TRECode(state), Operator(op), Left(left), Right(right), Min(min), Max(max) {}

  TREOperator Operator;
  TRECode* Left;
  TRECode* Right;
  int GroupIndex = -1;
  int Min;
  int Max;
  TRELoopKind LoopKind = lkGreedy;
  WideString GroupName;
};

// Operator node or nullptr.
inline const TREBinCode* AsBinCode(const TRECode* code) {
  return code != nullptr && code->Kind() == TRECodeKind::BinCode ? static_cast<const TREBinCode*>(code) : nullptr;
}
inline TREBinCode* AsBinCode(TRECode* code) {
  return code != nullptr && code->Kind() == TRECodeKind::BinCode ? static_cast<TREBinCode*>(code) : nullptr;
}

}  // namespace mxre
