#pragma once
#include <string>
#include <string_view>

namespace mxre {

// Text of the engine: UTF-16 code units, as the expression object sees them.
using WideString = std::u16string;

// UTF-8 <-> UTF-16 for messages and callers at the boundary. Unpaired
// surrogates and malformed UTF-8 become U+FFFD instead of being dropped, so a
// message never loses the position of the character it points at.
std::string WideToUtf8(std::u16string_view text);
WideString Utf8ToWide(std::string_view text);

}  // namespace mxre
