// The compiled program's reset between compilations; covered through
// tests/regex/nfa_test.cpp.
#include "regex/program.h"

namespace mxre {

void TREProgram::Clear() {
  StateList.Clear();
  LoopStates.clear();
  OptimizeData.Clear();
  EntryState = 0;
  ExitState = 1;
  ExitHead = nullptr;
  BranchCount = MinMatchLength = MaxMatchLength = 0;
  HasGoSub = HasEndAnchor = MemoUnsafe = HasGlobalPos = HasLookAhead = HasWidthFold = false;
  LeadingAnyHead = nullptr;
  BehindReaches.clear();
}

}  // namespace mxre
