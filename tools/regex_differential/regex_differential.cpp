// Differential test of the regex engine against PCRE2: random cases from
// TPeerCaseMaker, every Optimize mode's find-all compared with PCRE2's.
//   regex_differential [--seed N] [--pairs N] [--seeds N]
// Prints each disagreement and a summary; exits 1 when any was found.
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
  long Disagreements = 0;
};

void Report(const TPeerCase& c, const std::string& mode, const std::string& engine, const std::string& peer) {
  std::printf("DISAGREE pattern=%s flags=%s subject=\"%s\" (%s)\n  engine: %s\n  pcre2:  %s\n",
              WideToUtf8(c.Pattern).c_str(), c.Flags.c_str(), WideToUtf8(c.Subject).c_str(), mode.c_str(),
              engine.c_str(), peer.c_str());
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
  bool agrees = true;
  for (TOptimizeKind optimize : {opNone, opCompileOnly, opRuntimeOnly, opBoth}) {
    const TEngineOutcome outcome = optimize == opNone ? plain : EngineFindAll(c, optimize);
    if (outcome.LimitReached) {
      std::printf("LIMIT pattern=%s flags=%s subject length %zu (optimize %d)\n", WideToUtf8(c.Pattern).c_str(),
                  c.Flags.c_str(), c.Subject.size(), static_cast<int>(optimize));
      ++tally.Limits;
      return;
    }
    if (outcome.Matches != *peer) {
      Report(c, "optimize " + std::to_string(optimize), outcome.Matches, *peer);
      agrees = false;
      break;
    }
  }
  if (!agrees) ++tally.Disagreements;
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
              "%ld limits reached, %ld disagreements\n",
              seed, seed + static_cast<unsigned>(seeds - 1), tally.Pairs, tally.PeerRefused, tally.EngineRefused,
              tally.Limits, tally.Disagreements);
  return tally.Disagreements == 0 ? 0 : 1;
}
