/*
 * Maps each output encoding to its settings name and back.
 */
#include "crawl/output_encoding.h"

#include <algorithm>
#include <cctype>

namespace stf {

std::string_view OutputEncodingName(TOutputEncoding encoding) {
  return encoding == TOutputEncoding::Utf8Bom ? "utf8-bom" : "cp932";
}

std::optional<TOutputEncoding> ParseOutputEncoding(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Matching against OutputEncodingName keeps both in step, e.g. "UTF8-BOM" gives Utf8Bom.
  for (const TOutputEncoding encoding : {TOutputEncoding::Cp932, TOutputEncoding::Utf8Bom}) {
    if (lower == OutputEncodingName(encoding)) return encoding;
  }
  return std::nullopt;
}

}  // namespace stf
