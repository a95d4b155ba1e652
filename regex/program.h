#pragma once
#include "regex/loop_state.h"
#include "regex/nfa_state.h"
#include "regex/optimize_data.h"

namespace mxre {

class TRECode;

// A compiled pattern: what the NFA builder fills in, the search optimiser
// refines (possessive repeats) and the match engine reads as it is. The
// transitions point at leaves owned by the expression's match state.
struct TREProgram {
  TRENFAStateList StateList;
  TRELoopStateList LoopStates;
  TREOptimizeDataCollection OptimizeData;
  int EntryState = 0;
  int ExitState = 1;
  TRENFAState* ExitHead = nullptr;
  // Alternatives of the top-level union (0 = none); the optimiser's records
  // are per branch.
  int BranchCount = 0;
  // Length range of any match in characters; Max -1 = unbounded.
  int MinMatchLength = 0;
  int MaxMatchLength = 0;
  bool HasGoSub = false;
  bool HasEndAnchor = false;
  // Constructs whose outcome depends on more than the position and the
  // loop counters (captures, the call stack, verbs, callouts, \G): with any
  // of them the memo is off.
  bool MemoUnsafe = false;
  bool HasLookAhead = false;
  bool HasWidthFold = false;
  // The lead record made for a leading '.*' (a line-head or text-head code).
  TRECode* LeadingAnyHead = nullptr;

  void Clear();
};

}  // namespace mxre
