// Straight programs: the choice-free form an attempt can run without a
// back-track stack; covered by tests/regex/straight_program_test.cpp.
#include "regex/straight_program.h"

#include "regex/leaf_codes.h"

namespace mxre {

namespace {

// A general loop's first body transition, after the way out that heads the
// chain of the body start (null when the loop is not laid out that way).
const TRENFAState* FirstBodyTransition(const TREProgram& program, const TRENFAState* loop) {
  const TRENFAState* exit = program.StateList.Head(loop->TransitTo);
  if (exit == nullptr || exit->Kind != nkLoopExit || exit->LoopIndex != loop->LoopIndex) return nullptr;
  const TRENFAState* end = program.StateList.Head(loop->ExtendTo);
  if (end == nullptr || end->Kind != nkLoopEnd || end->Next != nullptr || end->TransitTo != loop->TransitTo) {
    return nullptr;
  }
  return exit->Next;
}

// Walks a chain of single transitions and appends their steps. Every state
// is visited at most once on a straight path, so the walk is bounded by
// the transition count even in a graph it does not understand.
class TStraightWalker {
 public:
  TStraightWalker(const TREProgram& program, const std::vector<TRECode*>* oneCodeLookArounds,
                  TREStraightSteps& steps)
      : program_(program), lookArounds_(oneCodeLookArounds), steps_(steps),
        budget_(program.StateList.TransitionCount() + 1) {}

  // From `state` up to `endState` (not included).
  bool WalkTo(int state, int endState) {
    while (state != endState) {
      if (--budget_ < 0 || state < 0) return false;
      const TRENFAState* t = program_.StateList.Head(state);
      if (t == nullptr) return false;
      state = t->Next != nullptr ? OneOf(t) : Step(t);
    }
    return true;
  }

  // From transition t up to `endState` (not included).
  bool WalkFrom(const TRENFAState* t, int endState) { return WalkTo(Step(t), endState); }

  // The body of a general loop from its first transition to the loop end.
  bool WalkBody(const TRENFAState* loop) {
    const TRENFAState* first = FirstBodyTransition(program_, loop);
    if (first == nullptr || first->Next != nullptr) return false;
    return WalkTo(Step(first), loop->ExtendTo);
  }

 private:
  // Appends the step of t; returns the state it leads to (-1 when t does
  // not keep the program straight).
  int Step(const TRENFAState* t) {
    switch (t->Kind) {
      case nkNormal:
      case nkChar:
        steps_.push_back({TREStraightStepKind::Test, t->Code});
        return t->TransitTo;
      case nkEmpty:
        return t->TransitTo;
      case nkStar:
      case nkPlus:
      case nkBound:
        if (t->LoopKind != lkPossessive) return -1;
        steps_.push_back({TREStraightStepKind::Repeat, t->Code, t->Kind == nkBound ? t->Min : t->Kind == nkPlus ? 1 : 0,
                          t->Kind == nkBound ? t->Max : UnboundedRepeat});
        return t->TransitTo;
      case nkGroupBegin:
        steps_.push_back({TREStraightStepKind::GroupBegin, nullptr, 0, 0, t->GroupIndex});
        return t->TransitTo;
      case nkGroupEnd:
        if (!CaptureLastStep(t->GroupIndex)) steps_.push_back({TREStraightStepKind::GroupEnd, nullptr, 0, 0, t->GroupIndex});
        return t->TransitTo;
      case nkAheadMatch:
      case nkAheadNoMatch:
      case nkBehindMatch:
      case nkBehindNoMatch: {
        TRECode* body = lookArounds_ == nullptr ? nullptr : (*lookArounds_)[t->Serial];
        if (body == nullptr) return LookAhead(t);
        steps_.push_back({TREStraightStepKind::LookAround, body, 0, 0, 0, t});
        return program_.StateList.Head(t->ExtendTo)->TransitTo;
      }
      case nkLoop:
        return Loop(t);
      default:
        return -1;
    }
  }

  // Alternatives that are each a literal compared unit for unit, all
  // beginning with different units and meeting again, leave no choice: at
  // most one of them matches at any position, so back-tracking into the
  // group could never take another.
  int OneOf(const TRENFAState* first) {
    const size_t begin = steps_.size();
    steps_.push_back({TREStraightStepKind::OneOf});
    for (const TRENFAState* t = first; t != nullptr; t = t->Next) {
      if ((t->Kind != nkChar && t->Kind != nkNormal) || t->TransitTo != first->TransitTo) return -1;
      if (t->Code == nullptr || (t->Code->Kind() != TRECodeKind::Char && t->Code->Kind() != TRECodeKind::Literal)) return -1;
      const auto* text = static_cast<const TRETextCode*>(t->Code);
      if (!text->ComparesPlainly() || text->GetText().empty()) return -1;
      for (size_t i = begin + 1; i < steps_.size(); ++i) {
        if (static_cast<const TRETextCode*>(steps_[i].Code)->GetText()[0] == text->GetText()[0]) return -1;
      }
      steps_.push_back({TREStraightStepKind::Test, t->Code});
    }
    steps_[begin].Max = static_cast<int>(steps_.size() - begin - 1);
    return first->TransitTo;
  }

  // A group around one test or repeat becomes that step capturing it: one
  // step to run instead of three.
  bool CaptureLastStep(int group) {
    const size_t count = steps_.size();
    if (count < 2) return false;
    const TREStraightStep& begin = steps_[count - 2];
    TREStraightStep& inner = steps_[count - 1];
    if (begin.Kind != TREStraightStepKind::GroupBegin || begin.Group != group) return false;
    if ((inner.Kind != TREStraightStepKind::Test && inner.Kind != TREStraightStepKind::Repeat) || inner.Group >= 0) return false;
    inner.Group = group;
    steps_.erase(steps_.end() - 2);
    return true;
  }

  // A look-ahead whose body is straight and captures nothing runs in place;
  // a look-behind's body would have to end exactly where it is met.
  int LookAhead(const TRENFAState* t) {
    if (lookArounds_ == nullptr || (t->Kind != nkAheadMatch && t->Kind != nkAheadNoMatch)) return -1;
    const TRENFAState* end = program_.StateList.Head(t->ExtendTo);
    if (end == nullptr || end->Kind != nkMatchEnd || end->Next != nullptr) return -1;
    const size_t begin = steps_.size();
    steps_.push_back({TREStraightStepKind::LookAheadBegin, nullptr, 0, 0, -1, t});
    if (!WalkTo(t->TransitTo, t->ExtendTo)) return -1;
    for (size_t i = begin; i < steps_.size(); ++i) {
      if (steps_[i].Group >= 0 || steps_[i].Kind == TREStraightStepKind::GroupBegin || steps_[i].Kind == TREStraightStepKind::GroupEnd) return -1;
    }
    steps_.push_back({TREStraightStepKind::LookAheadEnd});
    steps_[begin].After = static_cast<int>(steps_.size());
    return end->TransitTo;
  }

  int Loop(const TRENFAState* loop) {
    if (loop->LoopKind != lkPossessive) return -1;
    const TRENFAState* exit = program_.StateList.Head(loop->TransitTo);
    if (TRECode* code = LeafLoopCode(program_, loop); code != nullptr) {
      steps_.push_back({TREStraightStepKind::Repeat, code, loop->Min, loop->Max});
      return exit->TransitTo;
    }
    if (loop->Min != 0 || loop->Max != 1) return -1;
    const size_t begin = steps_.size();
    steps_.push_back({TREStraightStepKind::OptionalBegin});
    if (!WalkBody(loop)) return -1;
    steps_.push_back({TREStraightStepKind::OptionalEnd});
    steps_[begin].After = static_cast<int>(steps_.size());
    return exit->TransitTo;
  }

  const TREProgram& program_;
  const std::vector<TRECode*>* lookArounds_;
  TREStraightSteps& steps_;
  int budget_;
};

// Tests and repeats of a code that matches one unit exactly compare that
// unit in place, without a call.
void CompareUnitsInPlace(TREStraightSteps& steps) {
  for (TREStraightStep& step : steps) {
    if ((step.Kind != TREStraightStepKind::Test && step.Kind != TREStraightStepKind::Repeat) || step.Code->Kind() != TRECodeKind::Char) continue;
    const auto* text = static_cast<const TRETextCode*>(step.Code);
    if (!text->ComparesPlainly() || text->GetText().size() != 1 || IsSurrogate(text->GetText()[0])) continue;
    step.Unit = text->GetText()[0];
    step.Kind = step.Kind == TREStraightStepKind::Test ? TREStraightStepKind::Unit : TREStraightStepKind::UnitRepeat;
  }
}

}  // namespace

bool BuildStraightProgram(const TREProgram& program, const std::vector<TRECode*>* oneCodeLookArounds,
                          TREStraightSteps& steps) {
  steps.clear();
  TStraightWalker walker(program, oneCodeLookArounds, steps);
  const TRENFAState* end = program.StateList.Head(program.ExitState);
  bool straight = end != nullptr && end->Kind == nkEnd && end->Next == nullptr;
  for (const TRENFAState* t = program.StateList.Head(program.EntryState); straight && t != nullptr; t = t->Next) {
    // Every alternative but the last may fail over to the next one.
    const size_t alternative = steps.size();
    if (t->Next != nullptr) steps.push_back({TREStraightStepKind::Alternative});
    straight = walker.WalkFrom(t, program.ExitState);
    if (straight && t->Next != nullptr) {
      steps.push_back({TREStraightStepKind::Accept});
      steps[alternative].After = static_cast<int>(steps.size());
    }
  }
  if (!straight) {
    steps.clear();
    return false;
  }
  CompareUnitsInPlace(steps);
  return true;
}

bool BuildStraightLoopBody(const TREProgram& program, const TRENFAState* loop,
                           const std::vector<TRECode*>* oneCodeLookArounds, TREStraightSteps& steps) {
  steps.clear();
  return loop->Kind == nkLoop && TStraightWalker(program, oneCodeLookArounds, steps).WalkBody(loop);
}

namespace {

// Codes that read the captures or the attempt (references, conditions on
// groups, callouts) must run after the attempt is set up.
bool ReadsTheAttempt(const TRECode* code) {
  return ReadsCapturesKind(code->Kind()) || code->Kind() == TRECodeKind::Callout;
}

bool OnlyTests(const TREStraightStep& step) {
  switch (step.Kind) {
    case TREStraightStepKind::Unit:
    case TREStraightStepKind::UnitRepeat:
      return step.Group < 0;
    case TREStraightStepKind::Test:
    case TREStraightStepKind::Repeat:
    case TREStraightStepKind::LookAround:
      return step.Group < 0 && !ReadsTheAttempt(step.Code);
    default:
      return false;
  }
}

}  // namespace

int CountLeadingTests(const TREStraightSteps& steps) {
  int count = 0;
  while (count < static_cast<int>(steps.size()) && OnlyTests(steps[count])) ++count;
  return count;
}

bool BeginsWithDoubledCharacter(const TREStraightSteps& steps) {
  if (steps.size() < 2) return false;
  const TREStraightStep& captured = steps[0];
  const TREStraightStep& reference = steps[1];
  if (captured.Kind != TREStraightStepKind::Test && captured.Kind != TREStraightStepKind::Unit) return false;
  if (captured.Group < 0 || !MatchesCharacterAlone(captured.Code)) return false;
  if (reference.Kind != TREStraightStepKind::Test || reference.Group >= 0 || reference.Code->Kind() != TRECodeKind::Reference) return false;
  const auto* code = static_cast<const TREReferenceCode*>(reference.Code);
  return code->GetGroupNumber() == captured.Group && ToCompareOptions(code->GetOptions()).IsEmpty();
}

TRECode* LeafLoopCode(const TREProgram& program, const TRENFAState* loop) {
  if (loop->Kind != nkLoop) return nullptr;
  const TRENFAState* body = FirstBodyTransition(program, loop);
  if (body == nullptr || body->Next != nullptr || (body->Kind != nkNormal && body->Kind != nkChar)) return nullptr;
  if (body->TransitTo != loop->ExtendTo || !MatchesCharacterAlone(body->Code)) return nullptr;
  return body->Code;
}

}  // namespace mxre
