// A pattern in this engine's and PCRE2's syntax rewritten for Oniguruma's
// Perl syntax (ONIG_SYNTAX_PERL_NG), so that it means the same there.
#pragma once

#include <optional>
#include <string>

namespace mxre {

// Null when the pattern holds a construct Oniguruma would read differently
// and that has no plain rewrite (see README.md); such a case is not put to
// Oniguruma. Only the constructs listed there are let through.
std::optional<std::u16string> OnigurumaPattern(const std::u16string& pattern);

}  // namespace mxre
