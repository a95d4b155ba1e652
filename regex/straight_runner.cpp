// The straight runner: attempts of a straight program (straight_program.h)
// as a list of steps, over the match engine's capture records; covered by
// tests/regex/straight_program_test.cpp and the agreement tests.
#include "regex/straight_runner.h"

#include <algorithm>

#include "regex/code.h"
#include "regex/match_engine.h"

namespace mxre {

bool TREStraightRunner::DoubledCharacterAt(const char16_t* p) const {
  const char16_t* const end = engine_.state_.WindowEnd;
  const ptrdiff_t units = p + 1 < end && IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]) ? 2 : 1;
  return end - p >= 2 * units && std::equal(p, p + units, p + units);
}

// Captures and the whole match are written as the general run writes
// them, so both leave the same records behind. The steps are dispatched
// here in one loop: a straight attempt is short, and a call per step
// would cost about as much as the step.
bool TREStraightRunner::Run(const char16_t* p) {
  const TRESearchPlan& plan = engine_.plan_;
  // The straight program begins with a character and its reference: both
  // are checked before an attempt is set up.
  if (plan.StraightDoubled && !DoubledCharacterAt(p)) return false;
  const char16_t* const end = engine_.state_.WindowEnd;
  const char16_t* const start = p;
  // Most attempts that fail, fail at the first step: when it only tests,
  // it is taken before the attempt is set up.
  int i = 0;
  if (plan.StraightTestsFirst) {
    const TREStraightStep& first = plan.StraightSteps.front();
    int length = 0;
    switch (first.Kind) {
      case skUnit:
        if (p >= end || *p != first.Unit) return false;
        ++p;
        break;
      case skTest:
        if (!first.Code->IsEqual(p, length)) return false;
        p += length;
        break;
      default:
        if (engine_.TestLookAround(first.Transition, first.Code, p) == nullptr) return false;
        break;
    }
    i = 1;
  }
  engine_.BeginAttempt(start);
  openChoices_.clear();
  const int count = static_cast<int>(plan.StraightSteps.size());
  while (i < count) {
    const TREStraightStep& step = plan.StraightSteps[i];
    bool passed = true;
    switch (step.Kind) {
      case skUnit:
        passed = p < end && *p == step.Unit;
        if (passed) {
          if (step.Group >= 0) Capture(step.Group, p, p + 1);
          ++p;
        }
        break;
      case skUnitRepeat: {
        const char16_t* q = p;
        int taken = 0;
        while (q < end && *q == step.Unit && (step.Max >= UnboundedRepeat || taken < step.Max)) {
          ++q;
          ++taken;
        }
        passed = taken >= step.Min;
        if (passed) {
          if (step.Group >= 0) Capture(step.Group, p, q);
          p = q;
        }
        break;
      }
      case skTest: {
        int length = 0;
        passed = step.Code->IsEqual(p, length);
        if (passed) {
          if (step.Group >= 0) Capture(step.Group, p, p + length);
          p += length;
        }
        break;
      }
      case skRepeat: {
        const char16_t* from = p;
        passed = step.Code->ExecRepeat(p, step.Min, step.Max);
        if (passed && step.Group >= 0) Capture(step.Group, from, p);
        break;
      }
      case skLookAround:
        passed = engine_.TestLookAround(step.Transition, step.Code, p) != nullptr;
        break;
      case skGroupBegin:
        OpenCapture(ChangeCapture(step.Group), p);
        break;
      case skGroupEnd:
        CloseCapture(ChangeCapture(step.Group), p);
        break;
      case skOptionalBegin:
      case skAlternative:
        openChoices_.push_back({step.After, p, engine_.CaptureTrailSize()});
        break;
      case skAccept:
        engine_.RecordWholeMatch(p);
        return true;
      case skLookAheadBegin:
        openChoices_.push_back(
            {step.After, p, engine_.CaptureTrailSize(), step.Transition->Kind == nkAheadMatch});
        break;
      case skLookAheadEnd: {
        // The body matched: a positive look-ahead holds, a negative one
        // fails; either way the position is where it was met.
        const TOpenChoice open = openChoices_.back();
        openChoices_.pop_back();
        p = open.Start;
        passed = open.FailsOn;
        break;
      }
      case skOptionalEnd:
        // Its changes stay on the trail: an enclosing optional loop or
        // alternative that fails later undoes them too.
        openChoices_.pop_back();
        break;
    }
    if (passed) {
      ++i;
      continue;
    }
    // The innermost open choice takes the failure.
    for (;;) {
      if (openChoices_.empty()) return false;
      const TOpenChoice open = openChoices_.back();
      openChoices_.pop_back();
      engine_.Unwind(open.CaptureMark, 0);
      p = open.Start;
      if (!open.FailsOn) {
        i = open.After;
        break;
      }
    }
  }
  engine_.RecordWholeMatch(p);
  return true;
}

// The stack stays empty in a straight attempt, so the engine's
// ChangeCapture keeps no old values; inside an optional loop or alternative
// they are kept all the same.
TRECapture& TREStraightRunner::ChangeCapture(int group) {
  return openChoices_.empty() ? engine_.ChangeCapture(group) : engine_.ChangeCaptureUndoably(group);
}

// What the group's begin and end write around a step that matched
// [start, end); when the step fails the attempt or optional loop fails,
// which undoes the begin, so it is not written then.
void TREStraightRunner::Capture(int group, const char16_t* start, const char16_t* end) {
  TRECapture& capture = ChangeCapture(group);
  OpenCapture(capture, start);
  CloseCapture(capture, end);
}

}  // namespace mxre
