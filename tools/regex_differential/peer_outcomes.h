// Find-all outcomes of one pattern over one subject, as comparable text:
// from this engine (in a chosen Optimize mode), from PCRE2 (16-bit, UTF and
// UCP), which stands as the reference where both read a construct alike, and
// from Oniguruma (UTF-16LE, Perl syntax), asked where those two differ.
#pragma once

#include <optional>
#include <string>

#include "regex/options.h"

namespace mxre {

// Options both engines share: i (case), m (multi-line ^ $), s (dot takes
// line breaks).
struct TPeerCase {
  std::u16string Pattern;
  std::u16string Subject;
  std::string Flags;
  // The matches of the find-all compared. One where the pattern holds \G:
  // this engine's \G stands at the end of the previous match, PCRE2's where
  // the search was started, which differs after an empty match.
  int MaxMatches = 12;
  // Whether only where each match lies is compared, not its groups.
  bool WholeMatchOnly = false;
};

// Every match as "start-end" per group ("-" where a group took no part),
// in UTF-16 units from 0, matches separated by "; ". A search that moves
// on from an empty match starts one character later.
struct TEngineOutcome {
  bool Compiled = false;
  bool LimitReached = false;  // MatchLimit or MemoryLimit ended the search
  std::string Matches;
};

TEngineOutcome EngineFindAll(const TPeerCase& c, TOptimizeKind optimize);

// Null when PCRE2 refuses the pattern or gives up on the search.
std::optional<std::string> Pcre2FindAll(const TPeerCase& c);

// Null when the pattern holds a construct Oniguruma reads differently
// (OnigurumaPattern), or when Oniguruma refuses it or gives up.
std::optional<std::string> OnigurumaFindAll(const TPeerCase& c);

}  // namespace mxre
