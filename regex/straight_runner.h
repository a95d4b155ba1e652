#pragma once
#include <algorithm>
#include <vector>

#include "regex/code.h"
#include "regex/groups.h"
#include "regex/nfa_state.h"
#include "regex/repeat_count.h"
#include "regex/straight_program.h"
#include "regex/wide_text.h"

namespace mxre {

// Runs the attempts of a straight program (straight_program.h) as its list
// of steps, without the back-track stack, trail of choices or nested runs
// the general run of the match engine sets up. The captures stay the
// engine's: the runner writes them through the engine, as the general run
// would, so both leave the same records. What the runner keeps of its own
// is the optional loops, look-aheads and alternative an attempt is inside.
//
// Run is a template over the engine and defined here: a straight attempt
// is short, and a call between the engine and the runner per attempt or
// per step would cost about as much as the attempt. The engine gives it
//   void BeginAttempt(const char16_t* p)         what every attempt sets up
//   void RecordWholeMatch(const char16_t* p)     group 0 ends at p
//   TRECapture& ChangeCapture(int group)         the record about to change
//   TRECapture& ChangeCaptureUndoably(int group) the same, its old value kept
//   int CaptureMark() const                      the kept old values so far
//   void UndoCaptures(int mark)                  back to the values at mark
//   bool LookAroundHolds(const TRENFAState* t, TRECode* body, const char16_t* p)
class TREStraightRunner {
 public:
  // One attempt of `straight` at p, in a window ending at end; group 0
  // holds the match on success. The check of a doubled first character is
  // made in the caller, where it costs a few instructions; the steps run
  // in a call of their own, whose set-up only attempts that pass pay.
  template <class TEngine>
  [[gnu::always_inline]] inline bool Run(TEngine& engine, const TREStraightProgram& straight, const char16_t* p,
                                         const char16_t* end) {
    if (straight.BeginsDoubled && !DoubledCharacterAt(p, end)) return false;
    return RunSteps(engine, straight, p, end);
  }

  // The first start from `from` on where an attempt of `straight` may
  // match, as far as its first step shows: end when there is none, from
  // itself when it lies past end, so the search still moves on.
  static const char16_t* FirstPossibleStart(const TREStraightProgram& straight, const char16_t* from,
                                            const char16_t* end) {
    if (!straight.BeginsDoubled) return from;
    // A character twice in a row: two equal units, or a pair whose
    // repetition the attempt compares.
    for (const char16_t* q = from; q + 1 < end; ++q) {
      if (q[0] == q[1] || IsHighSurrogate(q[0])) return q;
    }
    return std::max(from, end);
  }

 private:
  // The optional loops, look-aheads and the alternative an attempt is
  // inside: where to go on when one fails, from where, and the capture mark
  // to undo its captures to. When the body of a positive look-ahead fails,
  // so does the step that holds it (FailsOn).
  struct TOpenChoice {
    int After;
    const char16_t* Start;
    int CaptureMark;
    bool FailsOn;
  };

  // The literal of a OneOf step that matches at p, passed (false when none
  // does). Kept out of RunSteps so the steps most programs use stay as
  // compact there as they were.
  [[gnu::noinline]] static bool PassOneOf(const TREStraightStep* literals, int count, const char16_t*& p,
                                          const char16_t* end) {
    for (int k = 0; k < count; ++k) {
      const TREStraightStep& literal = literals[k];
      int length = 1;
      const bool matches = literal.Kind == TREStraightStepKind::Unit ? p < end && *p == literal.Unit
                                                                     : literal.Code->IsEqual(p, length);
      if (matches) {
        p += length;
        return true;
      }
    }
    return false;
  }

  // A Test step passed at p, p moved past what it matched.
  static bool PassTest(const TREStraightStep& step, const char16_t*& p, const char16_t* end) {
    if (step.AsciiKnown && p < end && *p < 0x80) {
      if (!step.TakesAscii(*p)) return false;
      ++p;
      return true;
    }
    int length = 0;
    if (!step.Code->IsEqual(p, length)) return false;
    p += length;
    return true;
  }

  static bool PassUnit(const TREStraightStep& step, const char16_t*& p, const char16_t* end) {
    if (p >= end || *p != step.Unit) return false;
    ++p;
    return true;
  }

  static bool PassUnitRepeat(const TREStraightStep& step, const char16_t*& p, const char16_t* end) {
    const char16_t* q = p;
    int taken = 0;
    while (q < end && *q == step.Unit && (step.Max >= UnboundedRepeat || taken < step.Max)) {
      ++q;
      ++taken;
    }
    if (taken < step.Min) return false;
    p = q;
    return true;
  }

  // A run that begins with a wider unit (kanji, kana) goes to the code's
  // repeat at once.
  static bool PassRepeat(const TREStraightStep& step, const char16_t*& p, const char16_t* end) {
    if (step.AsciiKnown && p < end && *p < 0x80) return PassAsciiThenRepeat(step, p, end);
    return step.Code->ExecRepeat(p, step.Min, step.Max);
  }

  // One of the steps an attempt begins with that only test (see
  // TREStraightProgram::LeadingTests).
  template <class TEngine>
  static bool PassLeadingTest(TEngine& engine, const TREStraightStep& step, const char16_t*& p,
                              const char16_t* end) {
    switch (step.Kind) {
      case TREStraightStepKind::Unit:
        return PassUnit(step, p, end);
      case TREStraightStepKind::UnitRepeat:
        return PassUnitRepeat(step, p, end);
      case TREStraightStepKind::Test:
        return PassTest(step, p, end);
      case TREStraightStepKind::Repeat:
        return PassRepeat(step, p, end);
      default:
        return engine.LookAroundHolds(step.Transition, step.Code, p);
    }
  }

  // A Repeat step whose ASCII answers are known: the first units of the
  // run are taken here, as most runs in tags and attributes are a few ASCII
  // units; a longer run, or one that reaches other units, is handed on to
  // the code's own repeat (a vector scan for some), which takes a
  // character at a time just the same.
  static bool PassAsciiThenRepeat(const TREStraightStep& step, const char16_t*& p, const char16_t* end) {
    constexpr int ShortRun = 8;
    const int reach = std::min(ShortRun, step.Max);
    const char16_t* const limit = end - p > reach ? p + reach : end;
    const char16_t* q = p;
    while (q < limit && *q < 0x80 && step.TakesAscii(*q)) ++q;
    const int taken = static_cast<int>(q - p);
    const bool runEnded = (q < limit && *q < 0x80) || q == end || taken == step.Max;
    if (!runEnded) {
      const int max = step.Max >= UnboundedRepeat ? UnboundedRepeat : step.Max - taken;
      if (!step.Code->ExecRepeat(q, std::max(step.Min - taken, 0), max)) return false;
    } else if (taken < step.Min) {
      return false;
    }
    p = q;
    return true;
  }

  static bool DoubledCharacterAt(const char16_t* p, const char16_t* end) {
    if (end - p < 2) return false;
    if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) return end - p >= 4 && p[2] == p[0] && p[3] == p[1];
    return p[0] == p[1];
  }

  template <class TEngine>
  [[gnu::noinline]] bool RunSteps(TEngine& engine, const TREStraightProgram& straight, const char16_t* p,
                                  const char16_t* end);

  // Outside every open choice nothing can fail back over a change, so no
  // old value is kept.
  template <class TEngine>
  static TRECapture& ChangeCapture(TEngine& engine, int group, bool choicesOpen) {
    return choicesOpen ? engine.ChangeCaptureUndoably(group) : engine.ChangeCapture(group);
  }

  // What the group's begin and end write around a step that matched
  // [start, end); when the step fails the attempt or optional loop fails,
  // which undoes the begin, so it is not written then.
  template <class TEngine>
  static void Capture(TEngine& engine, int group, bool choicesOpen, const char16_t* start, const char16_t* end) {
    TRECapture& capture = ChangeCapture(engine, group, choicesOpen);
    OpenCapture(capture, start);
    CloseCapture(capture, end);
  }

  // One slot per step at most, as each choice opens at a step: an attempt
  // fills them without a check of the room left.
  std::vector<TOpenChoice> openChoices_;
};

// The steps are dispatched here in one loop: a call per step would cost
// about as much as the step.
template <class TEngine>
bool TREStraightRunner::RunSteps(TEngine& engine, const TREStraightProgram& straight, const char16_t* p,
                                 const char16_t* const end) {
  const TREStraightStep* const steps = straight.Steps.data();
  const char16_t* const start = p;
  // Most attempts that fail, fail among the steps that only test: those
  // are taken before the attempt is set up.
  int i = 0;
  for (; i < straight.LeadingTests; ++i) {
    if (!PassLeadingTest(engine, steps[i], p, end)) return false;
  }
  engine.BeginAttempt(start);
  const int count = static_cast<int>(straight.Steps.size());
  if (openChoices_.size() < straight.Steps.size()) openChoices_.resize(straight.Steps.size());
  TOpenChoice* const choices = openChoices_.data();
  int open = 0;
  while (i < count) {
    const TREStraightStep& step = steps[i];
    const char16_t* const from = p;
    bool passed = true;
    switch (step.Kind) {
      case TREStraightStepKind::Unit:
        passed = PassUnit(step, p, end);
        if (passed && step.Group >= 0) Capture(engine, step.Group, open > 0, from, p);
        break;
      case TREStraightStepKind::UnitRepeat:
        passed = PassUnitRepeat(step, p, end);
        if (passed && step.Group >= 0) Capture(engine, step.Group, open > 0, from, p);
        break;
      case TREStraightStepKind::Test:
        passed = PassTest(step, p, end);
        if (passed && step.Group >= 0) Capture(engine, step.Group, open > 0, from, p);
        break;
      case TREStraightStepKind::Repeat:
        passed = PassRepeat(step, p, end);
        if (passed && step.Group >= 0) Capture(engine, step.Group, open > 0, from, p);
        break;
      case TREStraightStepKind::LookAround:
        passed = engine.LookAroundHolds(step.Transition, step.Code, p);
        break;
      case TREStraightStepKind::GroupBegin:
        OpenCapture(ChangeCapture(engine, step.Group, open > 0), p);
        break;
      case TREStraightStepKind::GroupEnd:
        CloseCapture(ChangeCapture(engine, step.Group, open > 0), p);
        break;
      case TREStraightStepKind::OptionalBegin:
      case TREStraightStepKind::Alternative:
        choices[open++] = {step.After, p, engine.CaptureMark(), false};
        break;
      case TREStraightStepKind::Accept:
        engine.RecordWholeMatch(p);
        return true;
      case TREStraightStepKind::LookAheadBegin:
        choices[open++] = {step.After, p, engine.CaptureMark(), step.Transition->Kind == nkAheadMatch};
        break;
      case TREStraightStepKind::LookAheadEnd: {
        // The body matched: a positive look-ahead holds, a negative one
        // fails; either way the position is where it was met.
        const TOpenChoice& closed = choices[--open];
        p = closed.Start;
        passed = closed.FailsOn;
        break;
      }
      case TREStraightStepKind::OptionalEnd:
        // Its changes stay kept: an enclosing optional loop or alternative
        // that fails later undoes them too.
        --open;
        break;
      case TREStraightStepKind::OneOf:
        passed = PassOneOf(steps + i + 1, step.Max, p, end);
        if (passed) i += step.Max;
        break;
    }
    if (passed) {
      ++i;
      continue;
    }
    // The innermost open choice takes the failure.
    for (;;) {
      if (open == 0) return false;
      const TOpenChoice& failed = choices[--open];
      engine.UndoCaptures(failed.CaptureMark);
      p = failed.Start;
      if (!failed.FailsOn) {
        i = failed.After;
        break;
      }
    }
  }
  engine.RecordWholeMatch(p);
  return true;
}

}  // namespace mxre
