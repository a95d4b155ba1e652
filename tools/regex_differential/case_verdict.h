// What one random case comes to: this engine's find-all in every Optimize
// mode against PCRE2's, with Oniguruma asked where the plain engine and
// PCRE2 differ.
#pragma once

#include <optional>
#include <string>

#include "regex/options.h"
#include "tools/regex_differential/peer_outcomes.h"

namespace mxre {

enum class TVerdictKind {
  PeerRefused,    // PCRE2 refused the pattern or gave up
  EngineRefused,  // this engine refused a pattern PCRE2 took
  Limit,          // this engine reached a limit where PCRE2 answered
  Agree,
  // Every mode gave the plain engine's answer, which differs from PCRE2's
  // after an empty iteration of a counted repeat (the case compares where
  // matches lie only): this engine's loop ends there, PCRE2's goes on.
  EmptyIteration,
  // Every mode gave the plain engine's answer, which differs from PCRE2's
  // and is exactly Oniguruma's.
  Pcre2Alone,
  Disagree,
};

struct TVerdict {
  TVerdictKind Kind = TVerdictKind::Agree;
  TOptimizeKind Mode = opNone;  // the mode that differed or reached the limit
  std::string Engine;           // the plain engine's answer, or that mode's
  std::string Expected;         // the answer it was held against
  std::string Pcre2;             // PCRE2's answer
  // Expected is the plain engine's answer, which differed from PCRE2's (an
  // empty iteration, or Oniguruma's answer) and which a later mode left.
  bool AgainstPlain = false;
  std::optional<std::string> Oniguruma;  // when asked and it answered
  bool OnigurumaAsked = false;
};

TVerdict JudgeCase(const TPeerCase& c);

}  // namespace mxre
