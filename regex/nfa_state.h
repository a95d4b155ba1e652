#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "regex/code_tree.h"

namespace mxre {

class TRECode;

// What one transition of the graph does; the match engine switches on it.
enum TRENFAKind : uint8_t {
  nkNormal,
  nkChar,
  nkEmpty,
  nkStar,
  nkPlus,
  nkBound,
  nkQuest,
  nkLoop,
  nkLoopExit,
  nkLoopEnd,
  nkGroupBegin,
  nkGroupEnd,
  nkKeepPattern,
  nkSuspend,
  nkMatchEnd,
  nkEnd,
  nkGoSub,
  nkAheadMatch,
  nkAheadNoMatch,
  nkBehindMatch,
  nkBehindNoMatch,
  nkIfMatch,
  nkIfThen,
  nkCallout,
  nkDefine,
  nkFail,
  nkPrune,
  nkSkip,
  nkMark,
  nkThen,
  nkCommit,
  nkAccept,
};

// One transition. The transitions leaving a state form a chain in the order
// the engine tries them.
struct TRENFAState {
  TRENFAKind Kind = nkEmpty;
  TRECode* Code = nullptr;
  int TransitTo = -1;
  TRENFAState* Next = nullptr;
  int GroupIndex = 0;
  int Min = 0;
  int Max = 0;
  TRELoopKind LoopKind = lkGreedy;
  int ExtendTo = -1;
  bool InBranch = false;
  int LoopIndex = -1;
  // Look-behind whose Max depends on back references: its entry in the
  // program's BehindReaches, else -1.
  int BehindReach = -1;
  // Dense number of this transition (0 .. transition count - 1), used as
  // the key of the engine's per-position memo.
  int Serial = 0;
  // Loop indexes of the general loops whose body holds this transition,
  // outermost first: their counters decide what the transition leads to.
  std::vector<int> EnclosingLoops;
};

// State number -> head of the chain of transitions leaving that state. The
// list owns every transition.
class TRENFAStateList {
 public:
  void Clear();
  int NewState();
  int Count() const { return static_cast<int>(heads_.size()); }
  int TransitionCount() const { return static_cast<int>(owned_.size()); }
  TRENFAState* Head(int state) const { return heads_[state]; }
  // Puts a new transition at the front of the chain of `from`.
  TRENFAState* AddFront(int from);

 private:
  std::vector<TRENFAState*> heads_;
  std::vector<std::unique_ptr<TRENFAState>> owned_;
};

}  // namespace mxre
