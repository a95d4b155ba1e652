// The NFA builder: code tree to program (transitions, loops, length ranges,
// optimisation records); covered by tests/regex/nfa_test.cpp.
#include "regex/nfa.h"

#include <algorithm>

#include "regex/behind_reach.h"
#include "regex/leaf_codes.h"
#include "regex/messages.h"
#include "regex/match_state.h"
#include "regex/parser.h"

namespace mxre {

namespace {

// Tells whether a code may fold full-width and half-width forms. Compile calls it on every code in
// the state's code list and sets HasWidthFold if any one answers true. References answer true
// whatever their options, so any pattern with a back reference sets the flag.
bool HasWidthOption(const TRECode* code) {
  switch (code->Kind()) {
    case TRECodeKind::Char:
    case TRECodeKind::Literal:
      return static_cast<const TRETextCode*>(code)->GetOptions().Contains(roIgnoreWidth);
    case TRECodeKind::CharClass:
      return static_cast<const TRECharClassCode*>(code)->GetOptions().Contains(roIgnoreWidth);
    case TRECodeKind::Reference:
    case TRECodeKind::NamedReference:
      return true;  // compares with its own options, which may fold widths
    default:
      return false;
  }
}

// Codes whose outcome at a position depends on more than the position: the
// text a group holds. The memo, which takes a (transition, position) pair
// tried once as tried for good, cannot hold them. (\G depends on where the
// search started, which stays put during a search; the memo of one search
// serves the next only where that place is the same.)
bool DependsOnMoreThanPosition(const TRECode* code) { return ReadsCapturesKind(code->Kind()); }

}  // namespace

// The sum and the product are done in long long and then clamped to LengthCap, so two large
// lengths saturate at the cap instead of wrapping to a negative int. Callers keep -1, the unknown
// mark, away from these helpers.
int AddCapped(int a, int b) { return static_cast<int>(std::min<long long>(LengthCap, static_cast<long long>(a) + b)); }
int MulCapped(int a, int b) { return static_cast<int>(std::min<long long>(LengthCap, static_cast<long long>(a) * b)); }

// Length ranges use -1 for "unknown or unbounded" at either end, and the sum keeps -1 wherever
// either side has it. Example: {1,2} followed by {3,-1} gives {4,-1}.
TREMatchLenStateRec AddLengths(TREMatchLenStateRec a, TREMatchLenStateRec b) {
  TREMatchLenStateRec sum;
  sum.Min = (a.Min < 0 || b.Min < 0) ? -1 : AddCapped(a.Min, b.Min);
  sum.Max = (a.Max < 0 || b.Max < 0) ? -1 : AddCapped(a.Max, b.Max);
  return sum;
}

// Either alternative may be taken, so the result is the smaller minimum and the larger maximum,
// with -1 carried through. Example: {1,3} or {2,5} gives {1,5}.
TREMatchLenStateRec AlternateLengths(TREMatchLenStateRec a, TREMatchLenStateRec b) {
  TREMatchLenStateRec either;
  either.Min = (a.Min < 0 || b.Min < 0) ? -1 : std::min(a.Min, b.Min);
  either.Max = (a.Max < 0 || b.Max < 0) ? -1 : std::max(a.Max, b.Max);
  return either;
}

// The body's minimum times the lowest count, and its maximum times the highest count. A count at
// or above UnboundedRepeat makes the maximum -1. Example: a body of {2,2} repeated 1 to 3 times
// gives {2,6}.
TREMatchLenStateRec RepeatLengths(TREMatchLenStateRec body, int min, int max) {
  TREMatchLenStateRec repeated;
  repeated.Min = body.Min < 0 ? -1 : MulCapped(body.Min, min);
  repeated.Max = (body.Max < 0 || max >= UnboundedRepeat) ? -1 : MulCapped(body.Max, max);
  if (repeated.Max == 0 && body.Max < 0) repeated.Max = -1;
  return repeated;
}

// The builder keeps references to the shared match state and to the program it fills, so both must
// outlive it.
TRENFA::TRENFA(TREMatchState& state, TREProgram& program) : state_(state), program_(program) {}

// The program is cleared and every working stack is emptied before the two outer states are
// allocated. If the pattern calls subroutines, a first pass over the tree fills groupLengths_, so
// a call can use a group's length before that group's own transitions are built. Groups left
// unmeasured keep {0,-1}.
void TRENFA::Compile(TREParser& parser) {
  parser_ = &parser;
  TREProgram& program = program_;
  program.Clear();
  program.HasGoSub = parser.HasGoSub();
  program.HasEndAnchor = parser.HasEndAnchor();
  entry_ = GetNumber();
  exit_ = GetNumber();
  program_.EntryState = entry_;
  program_.ExitState = exit_;
  entryStack_.clear();
  exitStack_.clear();
  pushed_.clear();
  alternations_.clear();
  openLoops_.clear();
  branchCounter_ = 0;
  acceptSeen_ = false;
  groupLengths_.assign(state_.Groups.GetCount(), TREMatchLenStateRec{0, -1});
  if (program.HasGoSub) CalculateGroupLength(parser.Root());

  // The exit state gets the final nkEnd transition, which leads to no state (-1). ExitHead is read
  // only after generation, so it also sees any transition added in front of this one.
  AddTransition(nkEnd, exit_, -1, nullptr, 0, false);
  TContext context;
  GenerateStateList(parser.Root(), entry_, exit_, context);

  program_.BranchCount = branchCounter_;
  // A pattern that can accept early may match less than its full length.
  program_.MinMatchLength = (acceptSeen_ || context.Length.Min < 0) ? 0 : context.Length.Min;
  program_.MaxMatchLength = context.Length.Max;
  for (const auto& code : state_.CodeList()) {
    if (HasWidthOption(code.get())) program.HasWidthFold = true;
  }
  // This must run after generation: it walks the chains of the group-begin transitions that
  // generation stored in each group.
  state_.Groups.CheckSameGroupName();
  program.ExitHead = program.StateList.Head(exit_);
}

int TRENFA::GetNumber() { return program_.StateList.NewState(); }

// Each new transition goes to the front of the from state's chain, so the one added last from a
// state sits first in its chain. The list of loops open at this moment is copied into the
// transition, which is why openLoops_ must be pushed before a loop body is generated.
TRENFAState* TRENFA::AddTransition(TRENFAKind kind, int from, int to, TRECode* code, int groupIndex, bool inBranch,
                                   int min, int max) {
  TRENFAState* t = program_.StateList.AddFront(from);
  t->Kind = kind;
  t->Code = code;
  t->TransitTo = to;
  t->GroupIndex = groupIndex;
  t->InBranch = inBranch;
  t->Min = min;
  t->Max = max;
  t->EnclosingLoops = openLoops_;
  return t;
}

// If a construct starts at the current entry or ends at the current exit, its body's start or end
// becomes the new entry or exit. Lead and tail records inside the body are then judged against the
// body's edges. The flags remember what was swapped, and each call must be paired with one
// PopState.
void TRENFA::PushState(int from, int to, int newExit, int newEntry) {
  TPushed pushed{from == entry_, to == exit_};
  if (pushed.Entry) {
    entryStack_.push_back(entry_);
    entry_ = newEntry;
  }
  if (pushed.Exit) {
    exitStack_.push_back(exit_);
    exit_ = newExit;
  }
  pushed_.push_back(pushed);
}

void TRENFA::PopState() {
  TPushed pushed = pushed_.back();
  pushed_.pop_back();
  if (pushed.Entry) {
    entry_ = entryStack_.back();
    entryStack_.pop_back();
  }
  if (pushed.Exit) {
    exit_ = exitStack_.back();
    exitStack_.pop_back();
  }
}

// The returned index is shared by a loop's entry, exit and end transitions, so the engine can find
// all three through LoopStates.
int TRENFA::NewLoopItem(TRENFAState* transition) {
  program_.LoopStates.push_back(TRELoopStateItem{transition});
  return static_cast<int>(program_.LoopStates.size()) - 1;
}

// Once an accept has been generated, or inside an optional context, a code is no longer required
// for a match, so no optimisation record is kept. Each record carries the branch number and the
// fixed offset from the match start, or -1.
void TRENFA::AddRecord(TRECode* code, TREOptimizeDataKind kind, const TContext& context) {
  if (acceptSeen_ || context.Optional) return;
  program_.OptimizeData.Add(code, kind, context.Branch, context.Offset);
}

// Example: for two character codes in a row, the first starts at the entry and becomes a lead
// record, provided leads are allowed. The second ends at the exit and becomes a tail record. A
// code touching neither edge is a normal record.
void TRENFA::AddPositionalRecord(TRECode* code, int from, int to, const TContext& context) {
  TREOptimizeDataKind kind = odkNormal;
  if (from == entry_ && context.LeadAllowed) {
    kind = odkLead;
  } else if (to == exit_) {
    kind = odkTail;
  }
  AddRecord(code, kind, context);
}

TREMatchLenStateRec TRENFA::LeafLength(const TRECode* code) const {
  // \X is one base character with any number of marks after it; \R takes
  // CR LF as two characters.
  if (code->Kind() == TRECodeKind::CombiningSequence) return {1, -1};
  if (code->Kind() == TRECodeKind::LineBreakChar) return {1, 2};
  const int length = code->GetCharLength();
  // A leaf of varying width (a back reference) may be empty or long.
  if (length < 0) return {0, -1};
  return {length, length};
}

// A null code and the empty operator both become one empty transition. Any code that is not a
// binary node is a leaf. Every other operator is sent to its own generator, and each generator
// wires its part between from and to.
void TRENFA::GenerateStateList(TRECode* code, int from, int to, TContext& context) {
  TREBinCode* node = AsBinCode(code);
  if (code == nullptr || (node != nullptr && node->Operator == opEmply)) {
    AddTransition(nkEmpty, from, to, nullptr, context.Group, context.Branch != 0);
    return;
  }
  if (node == nullptr) {
    GenerateLeaf(code, from, to, context);
    return;
  }
  switch (node->Operator) {
    case opConcat: {
      // The middle state joins the two halves. The same context flows through both halves, so
      // length and offset build up from left to right.
      const int middle = GetNumber();
      GenerateStateList(node->Left, from, middle, context);
      GenerateStateList(node->Right, middle, to, context);
      break;
    }
    case opUnion:
      GenerateUnion(node, from, to, context);
      break;
    case opGroup:
      GenerateGroup(node, from, to, context);
      break;
    case opPlus:
    case opStar:
    case opBound:
      GenerateRepeat(node, from, to, context);
      break;
    case opLoop:
      GenerateLoop(node, from, to, context);
      break;
    case opNoBackTrack:
      GenerateNested(node, nkSuspend, from, to, context);
      break;
    case opAheadMatch:
      // Only look-aheads set HasLookAhead; look-behinds go through the same nested generator
      // without it.
      program_.HasLookAhead = true;
      GenerateNested(node, nkAheadMatch, from, to, context);
      break;
    case opAheadNoMatch:
      program_.HasLookAhead = true;
      GenerateNested(node, nkAheadNoMatch, from, to, context);
      break;
    case opBehindMatch:
      GenerateNested(node, nkBehindMatch, from, to, context);
      break;
    case opBehindNoMatch:
      GenerateNested(node, nkBehindNoMatch, from, to, context);
      break;
    case opKeepPattern: {
      const int middle = GetNumber();
      // The keep transition comes first, into a fresh middle state, and the kept body follows it
      // from there.
      AddTransition(nkKeepPattern, from, middle, nullptr, context.Group, context.Branch != 0);
      GenerateStateList(node->Left, middle, to, context);
      break;
    }
    case opGoSub:
      GenerateGoSub(node, from, to, context);
      break;
    case opIfMatch:
      GenerateIfMatch(node, from, to, context);
      break;
    case opIfThen:
      GenerateIfThen(node, from, to, context);
      break;
    case opDefine:
      GenerateDefine(node, from, to, context);
      break;
    case opFail:
      AddTransition(nkFail, from, to, nullptr, context.Group, context.Branch != 0);
      break;
    case opPrune:
      GenerateVerb(node, nkPrune, from, to, context);
      break;
    case opSkip:
      GenerateVerb(node, nkSkip, from, to, context);
      break;
    case opMark:
      GenerateVerb(node, nkMark, from, to, context);
      break;
    case opThen:
      GenerateVerb(node, nkThen, from, to, context);
      break;
    case opCommint:
      GenerateVerb(node, nkCommit, from, to, context);
      break;
    case opAccept:
      program_.MemoUnsafe = true;
      // The accept transition goes to the program's outer exit, not to the current to, so it ends
      // the whole match even from inside a group or a look-around. acceptSeen_ then stops all
      // further records and makes the minimum match length 0.
      AddTransition(nkAccept, from, program_.ExitState, nullptr, context.Group, context.Branch != 0);
      acceptSeen_ = true;
      break;
    // The remaining operators consume nothing and generate only an empty transition.
    case opEmply:
    case opLHead:
    case opLTail:
    case opQuest:
      AddTransition(nkEmpty, from, to, nullptr, context.Group, context.Branch != 0);
      break;
  }
}

// Character and literal codes get nkChar transitions and a positional record. Callouts make the
// memo unsafe, because they run caller code. Every other leaf is an nkNormal transition, and
// anchors among them may add lead or tail records.
void TRENFA::GenerateLeaf(TRECode* code, int from, int to, TContext& context) {
  const bool inBranch = context.Branch != 0;
  switch (code->Kind()) {
    case TRECodeKind::Char:
    case TRECodeKind::Literal:
      AddTransition(nkChar, from, to, code, context.Group, inBranch);
      AddPositionalRecord(code, from, to, context);
      break;
    case TRECodeKind::Callout:
      program_.MemoUnsafe = true;
      AddTransition(nkCallout, from, to, code, context.Group, inBranch);
      break;
    default:
      AddTransition(nkNormal, from, to, code, context.Group, inBranch);
      switch (code->Kind()) {
        case TRECodeKind::LineHead:
        case TRECodeKind::TextHead:
          // A line or text head counts as a lead only at the current entry. The other anchored
          // codes below are checked against the program's outer EntryState, so they count only at
          // the very start of the pattern.
          if (from == entry_ && context.LeadAllowed) AddRecord(code, odkLead, context);
          break;
        case TRECodeKind::LineTail:
          AddRecord(code, odkLineTail, context);
          break;
        case TRECodeKind::TextTail:
        case TRECodeKind::TextEnd:
          AddRecord(code, odkTextTail, context);
          break;
        default:
          if (code->IsAnchored() && from == program_.EntryState && context.LeadAllowed) {
            AddRecord(code, odkLead, context);
          }
          break;
      }
      if (DependsOnMoreThanPosition(code)) program_.MemoUnsafe = true;
      if (code->Kind() == TRECodeKind::GlobalPos) program_.HasGlobalPos = true;
      break;
  }
  // The offset keeps a fixed distance from the match start only while every leaf so far has had
  // one width. Example: offset 2 plus a one-unit character gives 3, while \R ({1,2}) turns the
  // offset to -1 for the rest of the sequence.
  const TREMatchLenStateRec length = LeafLength(code);
  context.Length = AddLengths(context.Length, length);
  if (context.Offset >= 0) context.Offset = length.Max >= 0 && length.Max == length.Min ? context.Offset + length.Max : -1;
}

// A union nested as the right side of another at the same from state does not push that state
// again. Because of this, a|b|c still gives each alternative its own branch number from
// branchCounter_. The caller's branch number is restored at the end.
void TRENFA::GenerateUnion(TREBinCode* node, int from, int to, TContext& context) {
  const bool newSource = alternations_.empty() || alternations_.back() != from;
  const int savedBranch = context.Branch;
  if (newSource) {
    alternations_.push_back(from);
    context.Branch = ++branchCounter_;
  }
  // Right first: transitions go to the front of the chain, so the left
  // alternative ends up first and is tried first.
  TContext right = context;
  GenerateStateList(node->Right, from, to, right);
  TContext left = context;
  left.Branch = ++branchCounter_;
  GenerateStateList(node->Left, from, to, left);

  // The offset survives only when both alternatives reach the same fixed offset.
  context.Length = AlternateLengths(left.Length, right.Length);
  context.Offset = (left.Offset >= 0 && left.Offset == right.Offset) ? left.Offset : -1;
  context.Branch = savedBranch;
  if (newSource) alternations_.pop_back();
}

// The group is a begin transition, the body, and an end transition. The body's length is measured
// from {0,0}, and the offset simply continues through it. The begin and end transitions are stored
// in the group for CheckSameGroupName. The measured length overwrites the one from the pre-pass,
// for calls generated later.
void TRENFA::GenerateGroup(TREBinCode* node, int from, int to, TContext& context) {
  const int group = node->GroupIndex;
  const int bodyStart = GetNumber();
  const int bodyEnd = GetNumber();
  TRENFAState* begin = AddTransition(nkGroupBegin, from, bodyStart, nullptr, group, context.Branch != 0);
  PushState(from, to, bodyEnd, bodyStart);
  TContext body = context;
  body.Group = group;
  body.Length = {0, 0};
  GenerateStateList(node->Left, bodyStart, bodyEnd, body);
  PopState();
  TRENFAState* end = AddTransition(nkGroupEnd, bodyEnd, to, nullptr, group, context.Branch != 0);
  if (group >= 0 && group < state_.Groups.GetCount()) {
    TGroup& target = state_.Groups[group];
    target.BeginState = begin;
    target.EndState = end;
    groupLengths_[group] = body.Length;
  }
  context.Length = AddLengths(context.Length, body.Length);
  context.Offset = body.Offset;
}

// A leading '.*' (any character, greedy, outside every alternation, in a
// group nobody refers back to) lets a match start only where the search
// starts or right after a line break, or only where the search starts in
// single-line mode: from any other start the same match exists one earlier.
// The graph keeps the '.*' as it is (a line-head transition in front would
// refuse mid-line search starts of ExecNext and ExecPos); the head code is
// only recorded so the optimiser picks those start positions.
bool TRENFA::RewriteLeadingAny(TREBinCode* node, int from, TContext& context) {
  // The rewrite is refused inside a lead-barred, optional or alternative context, or when the
  // pattern has an end anchor.
  if (node->Operator != opStar || node->LoopKind != lkAny || from != entry_ || !context.LeadAllowed ||
      context.Optional || context.Branch != 0 || parser_->HasEndAnchor()) {
    return false;
  }
  // A group that is referenced back must keep its real start, so it is excluded too.
  if (context.Group > 0 && state_.Groups[context.Group].IsBackReferenced()) return false;
  const auto* any = static_cast<const TREAnyCharCode*>(node->Left);
  TREOptions options = any->GetOptions();
  // Outside single-line mode the head code gets multi-line, so it accepts the start of any line
  // and not only the start of the text.
  if (!options.Contains(roSingleLine)) options.Include(roMultiLine);
  TRECode* head = state_.AddCode(std::make_unique<TRELineHeadCode>(state_, options));
  program_.LeadingAnyHead = head;
  AddRecord(head, odkLead, context);
  return true;
}

// The operand stays a single code on one counted transition, so its length is taken as a leaf's. A
// true return from the rewrite means a lead record already exists, so the anchor records below are
// skipped.
void TRENFA::GenerateRepeat(TREBinCode* node, int from, int to, TContext& context) {
  TRECode* operand = node->Left;
  const bool rewritten = RewriteLeadingAny(node, from, context);
  TRENFAKind kind = node->Operator == opPlus ? nkPlus : node->Operator == opStar ? nkStar : nkBound;
  TRENFAState* t = AddTransition(kind, from, to, operand, context.Group, context.Branch != 0, node->Min, node->Max);
  t->LoopKind = node->LoopKind;
  t->LoopIndex = NewLoopItem(t);
  // A repeated reference is memoised no more than a single one: each run
  // of the repeat depends on the text the group holds at the time.
  if (DependsOnMoreThanPosition(operand)) program_.MemoUnsafe = true;
  if (!rewritten && context.LeadAllowed && operand->IsAnchored()) {
    // A star may repeat zero times, so its operand is not a required lead.
    if (kind == nkPlus && from == program_.EntryState) AddRecord(operand, odkLead, context);
    if (kind == nkBound && node->Min > 0) AddPositionalRecord(operand, from, to, context);
  }
  const TREMatchLenStateRec one = LeafLength(operand);
  context.Length = AddLengths(context.Length, RepeatLengths(one, node->Min, node->Max));
  // Example: offset 1, a two-unit operand and a Max of 3 give 1 + 2*3 = 7. Star, plus, an
  // unbounded Max or an operand of varying width make the offset -1.
  if (kind != nkBound || context.Offset < 0 || one.Max < 0 || one.Max != one.Min || node->Max > UnboundedRepeat - 1) {
    context.Offset = -1;
  } else {
    context.Offset = AddCapped(context.Offset, MulCapped(one.Max, node->Max));
  }
}

// The loop is built from four parts. nkLoop leads into the body (from → bodyStart, with ExtendTo
// bodyEnd). nkLoopExit leaves from the body start to to. nkLoopEnd goes back from the body end to
// the body start. All three share one LoopIndex. A minimum of 0 makes the body optional, so
// nothing in it is recorded.
void TRENFA::GenerateLoop(TREBinCode* node, int from, int to, TContext& context) {
  const int bodyStart = GetNumber();
  const int bodyEnd = GetNumber();
  TRENFAState* loop = AddTransition(nkLoop, from, bodyStart, nullptr, context.Group, context.Branch != 0, node->Min,
                                    node->Max);
  loop->LoopKind = node->LoopKind;
  loop->ExtendTo = bodyEnd;
  loop->LoopIndex = NewLoopItem(loop);
  openLoops_.push_back(loop->LoopIndex);

  PushState(from, to, bodyEnd, bodyStart);
  TContext body = context;
  body.Optional = context.Optional || node->Min == 0;
  body.Length = {0, 0};
  GenerateStateList(node->Left, bodyStart, bodyEnd, body);
  PopState();

  // The exit is added after the body, so it sits at the front of the body start's chain, ahead of
  // the body's first transitions.
  TRENFAState* exit = AddTransition(nkLoopExit, bodyStart, to, nullptr, context.Group, context.Branch != 0,
                                    node->Min, node->Max);
  exit->LoopKind = node->LoopKind;
  exit->ExtendTo = from;
  exit->LoopIndex = loop->LoopIndex;
  TRENFAState* end = AddTransition(nkLoopEnd, bodyEnd, bodyStart, nullptr, context.Group, context.Branch != 0,
                                   node->Min, node->Max);
  end->LoopKind = node->LoopKind;
  end->LoopIndex = loop->LoopIndex;
  openLoops_.pop_back();

  context.Length = AddLengths(context.Length, RepeatLengths(body.Length, node->Min, node->Max));
  if (context.Offset < 0 || body.Length.Max < 0 || body.Length.Max != body.Length.Min ||
      node->Max > UnboundedRepeat - 1) {
    context.Offset = -1;
  } else {
    context.Offset = AddCapped(context.Offset, MulCapped(body.Length.Max, node->Max));
  }
}

// An atomic group (nkSuspend) consumes text like a group. Look-arounds consume nothing, so their
// body length never reaches the outer context, and their body may not lead and records nothing. A
// look-behind stores its body's minimum and maximum width in the transition.
void TRENFA::GenerateNested(TREBinCode* node, TRENFAKind kind, int from, int to, TContext& context) {
  const int bodyStart = GetNumber();
  const int bodyEnd = GetNumber();
  TRENFAState* t = AddTransition(kind, from, bodyStart, nullptr, context.Group, context.Branch != 0);
  t->ExtendTo = bodyEnd;
  const bool lookAround = kind != nkSuspend;
  PushState(from, to, bodyEnd, bodyStart);
  TContext body = context;
  body.Length = {0, 0};
  if (lookAround) {
    body.LeadAllowed = false;
    body.Optional = true;
  }
  GenerateStateList(node->Left, bodyStart, bodyEnd, body);
  PopState();
  AddTransition(nkMatchEnd, bodyEnd, to, nullptr, context.Group, context.Branch != 0);
  if (kind == nkBehindMatch || kind == nkBehindNoMatch) {
    t->Min = std::max(0, body.Length.Min);
    t->Max = body.Length.Max;  // -1: unbounded, the engine looks back to the window start
    if (t->Max < 0) {
      // For an unbounded look-behind, a reach is stored when BehindReachOf finds one, and
      // BehindReach becomes its index in BehindReaches.
      if (std::optional<TREBehindReach> reach = BehindReachOf(node->Left, state_.Groups)) {
        t->BehindReach = static_cast<int>(program_.BehindReaches.size());
        program_.BehindReaches.push_back(std::move(*reach));
      }
    }
  }
  if (!lookAround) {
    context.Length = AddLengths(context.Length, body.Length);
    context.Offset = body.Offset;
  }
}

// A numbered reference is used as it is. A name is looked up, and an unknown name raises a runtime
// error while the program is being built.
int TRENFA::ResolveGroup(const TREBinCode* node) const {
  if (node->GroupIndex >= 0) return node->GroupIndex;
  const int index = state_.Groups.IndexOfName(node->GroupName);
  if (index < 0) RaiseRuntimeError(sNotDefineGroupIndex);
  return index;
}

// The called group's length comes from groupLengths_. The whole pattern (group 0) or an index out
// of range counts as {0,-1}. The offset advances only when that length is fixed.
void TRENFA::GenerateGoSub(TREBinCode* node, int from, int to, TContext& context) {
  program_.MemoUnsafe = true;
  const int group = ResolveGroup(node);
  AddTransition(nkGoSub, from, to, nullptr, group, context.Branch != 0);
  TREMatchLenStateRec called{0, -1};
  if (group > 0 && group < static_cast<int>(groupLengths_.size())) called = groupLengths_[group];
  context.Length = AddLengths(context.Length, called);
  if (context.Offset >= 0) context.Offset = (called.Min >= 0 && called.Min == called.Max) ? context.Offset + called.Min : -1;
}

// The condition runs from conditionStart to conditionEnd, and the branches follow from
// conditionEnd to to. Only the branches' length is added to the outer context. Neither part may
// lead or record, because both are optional.
void TRENFA::GenerateIfMatch(TREBinCode* node, int from, int to, TContext& context) {
  const int conditionStart = GetNumber();
  const int conditionEnd = GetNumber();
  TRENFAState* t = AddTransition(nkIfMatch, from, conditionStart, nullptr, context.Group, context.Branch != 0);
  t->ExtendTo = conditionEnd;
  PushState(from, to, conditionEnd, conditionStart);
  TContext condition = context;
  condition.LeadAllowed = false;
  condition.Optional = true;
  GenerateStateList(node->Left, conditionStart, conditionEnd, condition);
  TContext branches = context;
  branches.Optional = true;
  branches.LeadAllowed = false;
  branches.Length = {0, 0};
  GenerateStateList(node->Right, conditionEnd, to, branches);
  PopState();
  AddTransition(nkMatchEnd, conditionEnd, to, nullptr, context.Group, context.Branch != 0);
  context.Length = AddLengths(context.Length, branches.Length);
  if (context.Offset >= 0) {
    context.Offset = branches.Length.Min >= 0 && branches.Length.Min == branches.Length.Max
                         ? context.Offset + branches.Length.Min
                         : -1;
  }
}

// The no branch is generated first and the yes branch second, so the yes transition ends up in
// front of the no transition in from's chain. A missing no branch becomes an empty transition.
void TRENFA::GenerateIfThen(TREBinCode* node, int from, int to, TContext& context) {
  const bool inBranch = context.Branch != 0;
  TContext no = context;
  no.Length = {0, 0};
  if (node->Right != nullptr) {
    const int noStart = GetNumber();
    AddTransition(nkIfThen, from, noStart, nullptr, context.Group, inBranch);
    GenerateStateList(node->Right, noStart, to, no);
  } else {
    AddTransition(nkEmpty, from, to, nullptr, context.Group, inBranch);
  }
  TContext yes = context;
  yes.Length = {0, 0};
  const int yesStart = GetNumber();
  AddTransition(nkIfThen, from, yesStart, nullptr, context.Group, inBranch);
  GenerateStateList(node->Left, yesStart, to, yes);
  context.Length = AddLengths(context.Length, AlternateLengths(yes.Length, no.Length));
}

// The defined body is generated so that calls can use it, but ExtendTo points at to. Its length
// never reaches the pattern's length.
void TRENFA::GenerateDefine(TREBinCode* node, int from, int to, TContext& context) {
  const int bodyStart = GetNumber();
  const int bodyEnd = GetNumber();
  TRENFAState* t = AddTransition(nkDefine, from, bodyStart, nullptr, context.Group, context.Branch != 0);
  t->ExtendTo = to;
  TContext body = context;
  body.LeadAllowed = false;
  body.Optional = true;
  body.Length = {0, 0};
  GenerateStateList(node->Left, bodyStart, bodyEnd, body);
  AddTransition(nkMatchEnd, bodyEnd, to, nullptr, context.Group, context.Branch != 0);
}

// Verbs make the memo unsafe. A THEN stores the source state of the innermost enclosing
// alternation, or -1 when it is outside every alternation.
void TRENFA::GenerateVerb(TREBinCode* node, TRENFAKind kind, int from, int to, TContext& context) {
  program_.MemoUnsafe = true;
  TRENFAState* t = AddTransition(kind, from, to, nullptr, node->GroupIndex, context.Branch != 0);
  if (kind == nkThen) t->ExtendTo = alternations_.empty() ? -1 : alternations_.back();
}

// The pre-pass follows the same length rules as generation without building anything, and it fills
// groupLengths_ for every group it meets. A condition contributes only its branches, look-arounds
// and DEFINE give {0,0}, and a nested call gives {0,-1}.
TREMatchLenStateRec TRENFA::CalculateGroupLength(const TRECode* code) {
  const TREBinCode* node = AsBinCode(code);
  if (code == nullptr) return {0, 0};
  if (node == nullptr) return LeafLength(code);
  switch (node->Operator) {
    case opConcat:
      return AddLengths(CalculateGroupLength(node->Left), CalculateGroupLength(node->Right));
    case opUnion:
      return AlternateLengths(CalculateGroupLength(node->Left), CalculateGroupLength(node->Right));
    case opGroup: {
      const TREMatchLenStateRec body = CalculateGroupLength(node->Left);
      if (node->GroupIndex >= 0 && node->GroupIndex < static_cast<int>(groupLengths_.size())) {
        groupLengths_[node->GroupIndex] = body;
      }
      return body;
    }
    case opStar:
    case opPlus:
    case opBound:
    case opLoop:
      return RepeatLengths(CalculateGroupLength(node->Left), node->Min, node->Max);
    case opNoBackTrack:
    case opKeepPattern:
      return CalculateGroupLength(node->Left);
    case opIfMatch:
      CalculateGroupLength(node->Left);
      return CalculateGroupLength(node->Right);
    case opIfThen:
      return AlternateLengths(CalculateGroupLength(node->Left),
                              node->Right != nullptr ? CalculateGroupLength(node->Right) : TREMatchLenStateRec{0, 0});
    case opDefine:
      CalculateGroupLength(node->Left);
      return {0, 0};
    case opAheadMatch:
    case opAheadNoMatch:
    case opBehindMatch:
    case opBehindNoMatch:
      CalculateGroupLength(node->Left);
      return {0, 0};
    case opGoSub:
      // A group called before its own length is known may be recursive.
      return {0, -1};
    default:
      return {0, 0};
  }
}

// This drops every owned transition and every chain, so any pointer to a transition becomes
// dangling.
void TRENFAStateList::Clear() {
  heads_.clear();
  owned_.clear();
}

// A new state is an empty chain, and its number is its index in heads_.
int TRENFAStateList::NewState() {
  heads_.push_back(nullptr);
  return static_cast<int>(heads_.size()) - 1;
}

// The list owns each transition, and Serial is its creation index. Example: adding t1 and then t2
// from state 3 leaves the chain t2 → t1.
TRENFAState* TRENFAStateList::AddFront(int from) {
  owned_.push_back(std::make_unique<TRENFAState>());
  TRENFAState* t = owned_.back().get();
  t->Serial = static_cast<int>(owned_.size()) - 1;
  t->Next = heads_[from];
  heads_[from] = t;
  return t;
}

// Two groups that start as alternatives at one position and bear the same
// name stand for one another: group i is linked to the next group whose
// begin transition follows its own in the chain.
void TGroupCollection::CheckSameGroupName() {
  // The links are reset on every call. Only the transitions after a group's own begin transition
  // are searched, and groups with no begin transition, or with no name, are never linked.
  for (int i = 1; i < GetCount(); ++i) {
    TGroup& group = GetItems(i);
    group.SetLink(0);
    if (group.BeginState == nullptr) continue;
    for (const TRENFAState* t = group.BeginState->Next; t != nullptr; t = t->Next) {
      if (t->Kind != nkGroupBegin || t->GroupIndex == i) continue;
      const int other = t->GroupIndex;
      if (other > 0 && other < GetCount() && !group.GetName().empty() && GetItems(other).GetName() == group.GetName()) {
        group.SetLink(other);
      }
      // The first begin transition of another group ends the search, whether or not the names
      // match.
      break;
    }
  }
}

}  // namespace mxre
