#pragma once
// The postal code shown in front of a facility's address ("〒100-0001").
#include <string>
#include <string_view>

namespace stf {

// The postal code found in a normalised address (UTF-8 in and out), mark
// included, or empty text when there is none. Tried strictest first:
// "〒[0-9]{3}-[0-9]{4}", "〒[0-9]{7}", "〒[0-9]{2,6}".
std::string ExtractPostalCode(std::string_view address);

}  // namespace stf
