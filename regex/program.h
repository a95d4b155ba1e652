#pragma once
#include <vector>

#include "regex/loop_state.h"
#include "regex/nfa_state.h"
#include "regex/optimize_data.h"

namespace mxre {

class TRECode;

// Lengths in characters are capped here, so that sums and products of them
// never overflow.
constexpr int LengthCap = 0x3FFFFFFF;

// The start bound of a look-behind whose body holds back references: at
// most Fixed characters plus References times the longest capture the
// references may compare with (the current captures of Groups, and
// InnerLongest for those the body itself captures).
struct TREBehindReach {
  int Fixed = 0;
  int References = 0;
  int InnerLongest = 0;
  std::vector<int> Groups;
};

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
  // loop counters (captures, the call stack, verbs, callouts): with any of
  // them the memo is off.
  bool MemoUnsafe = false;
  // \G: outcomes depend on where the search started too.
  bool HasGlobalPos = false;
  bool HasLookAhead = false;
  bool HasWidthFold = false;
  // The lead record made for a leading '.*' (a line-head or text-head code).
  TRECode* LeadingAnyHead = nullptr;
  // Indexed by the look-behind transitions' BehindReach.
  std::vector<TREBehindReach> BehindReaches;

  void Clear();
};

}  // namespace mxre
