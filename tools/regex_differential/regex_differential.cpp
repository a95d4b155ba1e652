// Differential test of the regex engine against PCRE2: random cases from
// TPeerCaseMaker, every Optimize mode's find-all compared with PCRE2's.
//   regex_differential [--seed N] [--pairs N] [--seeds N]
// Prints each disagreement and a summary; exits 1 when any was found.
// Differences that come from an empty iteration of a counted repeat (see
// README.md) are printed and counted apart, and so are those where
// Oniguruma gives exactly this engine's answer: PCRE2 alone differs there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "regex/wide_text.h"
#include "tools/regex_differential/case_maker.h"
#include "tools/regex_differential/case_verdict.h"

namespace mxre {
namespace {

struct TTally {
  long Pairs = 0;          // pattern/subject pairs both engines accepted
  long PeerRefused = 0;    // PCRE2 refused the pattern or gave up
  long EngineRefused = 0;  // this engine refused a pattern PCRE2 took
  long Limits = 0;         // this engine reached a limit where PCRE2 answered
  long EmptyIterations = 0;
  long Pcre2Alone = 0;
  long Disagreements = 0;
};

void Report(const char* label, const TPeerCase& c, const TVerdict& verdict) {
  const std::string mode = verdict.Kind == TVerdictKind::Disagree ? "optimize " + std::to_string(verdict.Mode)
                                                                   : std::string("every mode");
  std::printf("%s pattern=%s flags=%s subject=\"%s\" (%s)\n  engine:    %s\n", label, WideToUtf8(c.Pattern).c_str(),
              c.Flags.c_str(), WideToUtf8(c.Subject).c_str(), mode.c_str(), verdict.Engine.c_str());
  if (verdict.AgainstPlain) std::printf("  optimize 0: %s\n", verdict.Expected.c_str());
  std::printf("  pcre2:     %s\n", verdict.Pcre2.c_str());
  if (verdict.Kind != TVerdictKind::Disagree || verdict.Mode != opNone) return;
  const char* missing =
      verdict.OnigurumaAsked ? "(refused or gave up)" : "(not asked: a construct it reads otherwise)";
  std::printf("  oniguruma: %s\n", verdict.Oniguruma ? verdict.Oniguruma->c_str() : missing);
}

void Compare(const TPeerCase& c, TTally& tally) {
  const TVerdict verdict = JudgeCase(c);
  switch (verdict.Kind) {
    case TVerdictKind::PeerRefused:
      ++tally.PeerRefused;
      return;
    case TVerdictKind::EngineRefused:
      ++tally.EngineRefused;
      return;
    case TVerdictKind::Limit:
      std::printf("LIMIT pattern=%s flags=%s subject length %zu (optimize %d)\n", WideToUtf8(c.Pattern).c_str(),
                  c.Flags.c_str(), c.Subject.size(), static_cast<int>(verdict.Mode));
      ++tally.Limits;
      break;
    case TVerdictKind::Agree:
      break;
    case TVerdictKind::EmptyIteration:
      Report("EMPTY-ITERATION", c, verdict);
      ++tally.EmptyIterations;
      break;
    case TVerdictKind::Pcre2Alone:
      Report("PCRE2-ALONE", c, verdict);
      ++tally.Pcre2Alone;
      break;
    case TVerdictKind::Disagree:
      Report("DISAGREE", c, verdict);
      ++tally.Disagreements;
      break;
  }
  ++tally.Pairs;
}

}  // namespace
}  // namespace mxre

int main(int argc, char** argv) {
  unsigned seed = 27;
  long pairs = 4000;
  long seeds = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::strtol(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--seeds") == 0) seeds = std::strtol(argv[i + 1], nullptr, 10);
  }
  mxre::TTally tally;
  for (long s = 0; s < seeds; ++s) {
    mxre::TPeerCaseMaker maker(seed + static_cast<unsigned>(s));
    for (long i = 0; i < pairs; ++i) mxre::Compare(maker.Next(), tally);
  }
  std::printf("seeds %u..%u: %ld pairs compared, %ld refused by PCRE2, %ld refused by the engine, "
              "%ld limits reached, %ld empty-iteration differences, %ld PCRE2 alone, %ld disagreements\n",
              seed, seed + static_cast<unsigned>(seeds - 1), tally.Pairs, tally.PeerRefused, tally.EngineRefused,
              tally.Limits, tally.EmptyIterations, tally.Pcre2Alone, tally.Disagreements);
  return tally.Disagreements == 0 ? 0 : 1;
}
