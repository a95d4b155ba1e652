// JudgeCase: the comparison regex_differential makes of each case.
// Covered by tests/regex/oniguruma_agreement_test.cpp.
#include "tools/regex_differential/case_verdict.h"

#include "tools/regex_differential/oniguruma_pattern.h"

namespace mxre {

// PCRE2 runs first and the plain engine second, so a refusal by either ends the case before any
// mode is compared. Each mode is then held against an expected answer that starts as PCRE2's.
TVerdict JudgeCase(const TPeerCase& c) {
  TVerdict verdict;
  const std::optional<std::string> peer = Pcre2FindAll(c);
  if (!peer) {
    verdict.Kind = TVerdictKind::PeerRefused;
    return verdict;
  }
  const TEngineOutcome plain = EngineFindAll(c, opNone);
  if (!plain.Compiled) {
    verdict.Kind = TVerdictKind::EngineRefused;
    return verdict;
  }
  verdict.Pcre2 = *peer;
  std::string expected = *peer;
  // Set when the plain engine's answer differs from PCRE2's and is taken as
  // the one the optimised modes must give.
  std::optional<TVerdictKind> plainDifference;
  for (TOptimizeKind optimize : {opNone, opCompileOnly, opRuntimeOnly, opBoth}) {
    const TEngineOutcome outcome = optimize == opNone ? plain : EngineFindAll(c, optimize);
    verdict.Mode = optimize;
    if (outcome.LimitReached) {
      verdict.Kind = TVerdictKind::Limit;
      return verdict;
    }
    if (outcome.Matches == expected) continue;
    // Only the plain mode may replace the expected answer. It does so when the case is
    // WholeMatchOnly, or when Oniguruma gives exactly the plain answer. Later modes must then give
    // the plain answer.
    if (optimize == opNone) {
      if (c.WholeMatchOnly) {
        plainDifference = TVerdictKind::EmptyIteration;
      } else {
        verdict.OnigurumaAsked = OnigurumaPattern(c.Pattern).has_value();
        verdict.Oniguruma = OnigurumaFindAll(c);
        if (verdict.Oniguruma == outcome.Matches) plainDifference = TVerdictKind::Pcre2Alone;
      }
      if (plainDifference) {
        expected = outcome.Matches;
        continue;
      }
    }
    verdict.Kind = TVerdictKind::Disagree;
    verdict.Engine = outcome.Matches;
    verdict.Expected = expected;
    verdict.AgainstPlain = plainDifference.has_value();
    return verdict;
  }
  // Reached only when every mode gave the expected answer. The kind records why plain differed
  // from PCRE2.
  if (plainDifference) {
    verdict.Kind = *plainDifference;
    verdict.Engine = plain.Matches;
    verdict.Expected = *peer;
  }
  return verdict;
}

}  // namespace mxre
