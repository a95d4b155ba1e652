#pragma once
#include <optional>

#include "regex/code_tree.h"
#include "regex/groups.h"
#include "regex/program.h"

namespace mxre {

// How far back a look-behind body holding back references may have to
// start, when that is bounded: its other items give a fixed bound, and each
// reference can be no longer than the capture it compares with. Without
// this the engine would try every start back to the window start, which
// makes a search over a long subject quadratic. No value when some item
// other than a reference (an unbounded repeat, a call) has no bound.
std::optional<TREBehindReach> BehindReachOf(const TRECode* body, const TGroupCollection& groups);

}  // namespace mxre
