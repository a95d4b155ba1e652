#pragma once
#include <cstdint>
#include <vector>

#include "regex/program.h"

namespace mxre {

class TRECode;

// A program without choices: each state has one way on, every repeat and
// every general loop is possessive, and the only loops with more than one
// code in their body are optional (at most one iteration). An attempt of
// such a program passes its steps in order; a failing step fails the
// attempt, or, inside an optional loop, undoes what that loop did and goes
// on after it. No back-track entry, trail of a choice or nested run is
// needed.
//
// Alternatives of the whole pattern may each be such a program: the first
// that reaches the end is the match, and one that fails is undone and the
// next tried from the same start.
enum class TREStraightStepKind : uint8_t {
  Test,           // Code must match here (a zero-width test included)
  Repeat,         // Code repeated from Min to Max times, as often as it matches
  Unit,           // Test of a code that matches Unit and nothing else
  UnitRepeat,     // Repeat of such a code
  LookAround,     // Transition, a look-around of the one code Code, decided in place
  GroupBegin,     // Group starts here
  GroupEnd,       // Group ends here (a group around one test or repeat,
                  // of a code or a unit, is that step with its Group set)
  OptionalBegin,  // an optional loop's body follows; After is the step after its end
  OptionalEnd,
  Alternative,    // an alternative of the whole pattern follows; After is the next one's first step
  Accept,         // the alternative before reached the end: the attempt matched
  LookAheadBegin,  // the body of the look-ahead Transition follows, capturing nothing;
                   // After is the step after its end
  LookAheadEnd,
  OneOf,          // Max literals follow as Test or Unit steps, of a group of
                  // alternatives whose first units all differ: at most one
                  // matches, so the first that does is taken and the run goes
                  // on after them
};

struct TREStraightStep {
  TREStraightStepKind Kind = TREStraightStepKind::Test;
  TRECode* Code = nullptr;
  int Min = 0;
  int Max = 0;
  int Group = -1;  // the group a test or repeat captures (-1 = none)
  const TRENFAState* Transition = nullptr;
  int After = 0;
  char16_t Unit = 0;
  // For a Test or Repeat of a code that answers an ASCII unit by that unit
  // alone (a set code, or a class without width folds): the ASCII units it
  // takes, so that the runner answers them without a call.
  // A byte per unit: a run over them costs one load a unit.
  bool AsciiKnown = false;
  bool AsciiTakes[0x80] = {};

  bool TakesAscii(char16_t unit) const { return AsciiTakes[unit]; }
};

using TREStraightSteps = std::vector<TREStraightStep>;

// A straight program as its attempts run it (straight_runner.h): its steps
// and what an attempt checks before it is set up.
struct TREStraightProgram {
  TREStraightSteps Steps;
  // The steps begin with a character and its reference (see
  // BeginsWithDoubledCharacter).
  bool BeginsDoubled = false;
  // How many steps the program begins with that only test: tests, repeats
  // and look-arounds that capture nothing, before any group, optional loop
  // or alternative. They change nothing an attempt must set up or undo.
  int LeadingTests = 0;
};

// oneCodeLookArounds: per transition serial, the body code of a
// look-around that can be decided in place (null for any other
// transition); without the table no look-around is straight.
//
// The steps of the whole program, one-unit codes compared in place (TREStraightStepKind::Unit,
// TREStraightStepKind::UnitRepeat); false when it is not straight.
bool BuildStraightProgram(const TREProgram& program, const std::vector<TRECode*>* oneCodeLookArounds,
                          TREStraightSteps& steps);
// The steps of the body of the general loop `loop`, up to the loop's end,
// with codes kept as codes; false when the body is not straight.
bool BuildStraightLoopBody(const TREProgram& program, const TRENFAState* loop,
                           const std::vector<TRECode*>* oneCodeLookArounds, TREStraightSteps& steps);
// The number of steps the steps begin with that only test (see
// TREStraightProgram::LeadingTests).
int CountLeadingTests(const TREStraightSteps& steps);
// Whether the steps begin with a group around one character followed by a
// reference to that group comparing units as they are ('(\w)\1'): an
// attempt then needs that character twice in a row.
bool BeginsWithDoubledCharacter(const TREStraightSteps& steps);
// The code a general loop repeats when its body is that one code, taking
// one character at a time (null otherwise): such a loop acts as a repeat
// of the code.
TRECode* LeafLoopCode(const TREProgram& program, const TRENFAState* loop);

}  // namespace mxre
