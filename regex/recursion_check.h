#pragma once
#include <vector>

#include "regex/code.h"

namespace mxre {

// The body of one capture group of a parsed pattern (a number may have
// several bodies after a branch reset).
struct TGroupBody {
  int Number;
  const TRECode* Body;
};

// A pattern recurses without end when a group can call itself again, directly
// or through other groups, before it has consumed a character. Returns the
// first such group (0 = the whole pattern, whose body is root), or -1.
// Calls are followed through alternatives, groups, loops, look-aheads and
// whatever may match empty in front of them; conditionals are not followed,
// since their condition may be what ends the recursion.
int FindNeverEndingRecursion(const TRECode* root, const std::vector<TGroupBody>& groups, int groupCount);

}  // namespace mxre
