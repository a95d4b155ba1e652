#pragma once
// The character encoding of the output CSV file.
#include <optional>
#include <string>
#include <string_view>

namespace stf {

enum class TOutputEncoding {
  Cp932,    // code page 932; characters it lacks become "?" (the default)
  Utf8Bom,  // UTF-8 behind a byte-order mark; every character is kept
};

// "cp932" or "utf8-bom", the names the settings file and the command line use.
std::string_view OutputEncodingName(TOutputEncoding encoding);
// The encoding of such a name (ASCII case ignored); nullopt for any other text.
std::optional<TOutputEncoding> ParseOutputEncoding(std::string_view name);

}  // namespace stf
