#include "crawl/postal_code.h"

#include <array>
#include <optional>

#include "regex/mx_regexp.h"
#include "text/cp932.h"

namespace stf {

namespace {

// Strictest first: with a hyphen, seven digits, then two to six digits.
constexpr std::array<const char*, 3> PostalCodePatterns = {
    "〒[0-9]{3}-[0-9]{4}",
    "〒[0-9]{7}",
    "〒[0-9]{2,6}",
};

// One pattern on the address, with a fresh expression object: the matched
// text (mark included), or empty text.
std::string MatchPostalCode(const char* pattern, const std::u16string& address) {
  mxre::TMxRegExp regExp;
  regExp.SetExpression(*Utf8ToUtf16IfValid(pattern));
  regExp.SetOptions(0, true);
  if (!regExp.Exec(address)) return {};
  return Utf16ToUtf8(regExp.Groups()[0].GetStrings());
}

}  // namespace

std::string ExtractPostalCode(std::string_view address) {
  const std::optional<std::u16string> wide = Utf8ToUtf16IfValid(address);
  if (!wide) return {};
  std::string code;
  for (const char* pattern : PostalCodePatterns) {
    code = MatchPostalCode(pattern, *wide);
    if (!code.empty()) break;
  }
  return code;
}

}  // namespace stf
