// Differential test of the regex engine against PCRE2: random cases from
// TPeerCaseMaker, every Optimize mode's find-all compared with PCRE2's.
//   regex_differential [--seed N] [--pairs N] [--seeds N]
// Prints each disagreement and a summary; exits 1 when any was found.
// Differences that come from an empty iteration of a counted repeat (see
// README.md) are printed and counted apart.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "regex/wide_text.h"
#include "tools/regex_differential/case_maker.h"
#include "tools/regex_differential/peer_outcomes.h"

namespace mxre {
namespace {

struct TTally {
  long Pairs = 0;          // pattern/subject pairs both engines accepted
  long PeerRefused = 0;    // PCRE2 refused the pattern or gave up
  long EngineRefused = 0;  // this engine refused a pattern PCRE2 took
  long Limits = 0;         // this engine reached a limit where PCRE2 answered
  // Differences where a counted repeat of what may be empty had an empty
  // iteration: this engine's loop ends there, PCRE2's goes on.
  long EmptyIterations = 0;
  long Disagreements = 0;
};

// label: DISAGREE or EMPTY-ITERATION; expected: PCRE2's answer, or the
// plain engine's after an empty-iteration difference.
void Report(const char* label, const TPeerCase& c, const std::string& mode, const std::string& engine,
            const std::string& expected) {
  std::printf("%s pattern=%s flags=%s subject=\"%s\" (%s)\n  engine:   %s\n  expected: %s\n", label,
              WideToUtf8(c.Pattern).c_str(), c.Flags.c_str(), WideToUtf8(c.Subject).c_str(), mode.c_str(),
              engine.c_str(), expected.c_str());
}

void Compare(const TPeerCase& c, TTally& tally) {
  const std::optional<std::string> peer = Pcre2FindAll(c);
  if (!peer) {
    ++tally.PeerRefused;
    return;
  }
  const TEngineOutcome plain = EngineFindAll(c, opNone);
  if (!plain.Compiled) {
    ++tally.EngineRefused;
    return;
  }
  ++tally.Pairs;
  std::string expected = *peer;
  for (TOptimizeKind optimize : {opNone, opCompileOnly, opRuntimeOnly, opBoth}) {
    const TEngineOutcome outcome = optimize == opNone ? plain : EngineFindAll(c, optimize);
    if (outcome.LimitReached) {
      std::printf("LIMIT pattern=%s flags=%s subject length %zu (optimize %d)\n", WideToUtf8(c.Pattern).c_str(),
                  c.Flags.c_str(), c.Subject.size(), static_cast<int>(optimize));
      ++tally.Limits;
      return;
    }
    if (outcome.Matches == expected) continue;
    if (optimize == opNone && c.WholeMatchOnly) {
      // The optimised modes must still give the plain engine's answer.
      Report("EMPTY-ITERATION", c, "optimize 0", outcome.Matches, expected);
      ++tally.EmptyIterations;
      expected = outcome.Matches;
      continue;
    }
    Report("DISAGREE", c, "optimize " + std::to_string(optimize), outcome.Matches, expected);
    ++tally.Disagreements;
    return;
  }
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
              "%ld limits reached, %ld empty-iteration differences, %ld disagreements\n",
              seed, seed + static_cast<unsigned>(seeds - 1), tally.Pairs, tally.PeerRefused, tally.EngineRefused,
              tally.Limits, tally.EmptyIterations, tally.Disagreements);
  return tally.Disagreements == 0 ? 0 : 1;
}
