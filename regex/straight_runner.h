#pragma once
#include <vector>

#include "regex/groups.h"

namespace mxre {

class TREMatchEngine;

// Runs the attempts of a straight program (straight_program.h) as its list
// of steps, without the back-track stack, trail of choices or nested runs
// the general run of the match engine sets up. It writes the engine's
// capture records as the general run would, so both leave the same
// captures; what a search learns stays in the engine.
class TREStraightRunner {
 public:
  explicit TREStraightRunner(TREMatchEngine& engine) : engine_(engine) {}

  // One attempt at p of the engine's plan's straight steps; group 0 holds
  // the match on success.
  bool Run(const char16_t* p);

 private:
  bool DoubledCharacterAt(const char16_t* p) const;
  // The engine's capture record about to change; inside an optional loop or
  // alternative its old value is kept, so that the failure can undo it.
  TRECapture& ChangeCapture(int group);
  void Capture(int group, const char16_t* start, const char16_t* end);

  TREMatchEngine& engine_;
  // The optional loops, look-aheads and the alternative an attempt is
  // inside: where to go on when one fails, from where, and the trail size
  // to undo its captures to. When the body of a positive look-ahead fails,
  // so does the step that holds it (FailsOn).
  struct TOpenChoice {
    int After;
    const char16_t* Start;
    int CaptureMark;
    bool FailsOn = false;
  };
  std::vector<TOpenChoice> openChoices_;
};

}  // namespace mxre
