#pragma once
#include <string>

#include "regex/code.h"

namespace mxre {

// One-line text form of a code tree, for tests; not part of the engine
// library. Operator nodes
// print as name(operands) with their numbers, leaves by kind and data, e.g.
//   concat(lit"ab",star(char"c"))
// Characters outside printable ASCII appear as \x{hex}.
std::string DumpTree(const TRECode* root);

}  // namespace mxre
