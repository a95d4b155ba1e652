#include "crawl/postal_code.h"

namespace stf {

// The regular-expression engine (regex/) finds the code with the three
// patterns; until that engine is built the postal-code column stays empty
// and the address keeps its code.
std::string ExtractPostalCode(std::string_view) { return {}; }

}  // namespace stf
