#pragma once
#include <vector>

namespace mxre {

struct TRENFAState;

// One general loop or single-code repeat of the pattern. The counters of a
// running match live in the match engine, where they are saved and restored
// with the captures on every back-track.
struct TRELoopStateItem {
  TRENFAState* Transition = nullptr;
};

using TRELoopStateList = std::vector<TRELoopStateItem>;

}  // namespace mxre
