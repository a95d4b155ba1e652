// The parser: tokens to code tree, group numbering and names, reference and
// call checks, compile-time rewrites; covered by tests/regex/parser_test.cpp.
#include "regex/parser.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "regex/unicode/char_fold.h"
#include "regex/errors.h"
#include "regex/leaf_codes.h"
#include "regex/messages.h"

namespace mxre {

namespace {

bool IsQuantifier(TREToken token) {
  return token == tkQuest || token == tkStar || token == tkPlus || token == tkBound;
}

bool EndsTerm(TREToken token) { return token == tkEnd || token == tkUnion || token == tkRPar; }

// Tokens after which the parser reads a body up to a ")" of its own.
bool OpensNesting(TREToken token) {
  switch (token) {
    case tkLPar:
    case tkLParWithOption:
    case tkGroupBegin:
    case tkNoBackTrack:
    case tkAheadMatch:
    case tkAheadNoMatch:
    case tkBehindMatch:
    case tkBehindNoMatch:
    case tkIfMatch:
    case tkIfMatchRef:
    case tkInSubRef:
    case tkDefine:
    case tkBranchReset:
      return true;
    default:
      return false;
  }
}

bool IsZeroWidthAnchor(const TRECode* code) {
  switch (code->Kind()) {
    case TRECodeKind::Boundary:
    case TRECodeKind::TextHead:
    case TRECodeKind::TextTail:
    case TRECodeKind::TextEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

TREParser::TREParser(TREMatchState& state, const WideString& pattern, TREOptions options, TOptimizeKind optimize)
    : state_(state), optimize_(optimize), lex_(pattern, options, [&state]() { return state.Groups.GetCount(); }) {}

void TREParser::Parse() {
  CheckNestingDepth();
  lex_.GetToken();
  root_ = RegExpr();
  if (lex_.Token() == tkRPar) lex_.Error(sUnmatchedSmallPar, "...");
  if (lex_.Token() != tkEnd) lex_.Error(sRegExpNotCompleted, "...");
  ResolvePending();
  CheckNeverEndingRecursion();
  state_.Root = root_;
}

// --- Grammar ---------------------------------------------------------------

// One expression (or, for termOnly, one alternative). An inline option
// "(?i)" opens a scope that runs to the end of the enclosing group, and "\K"
// one that runs to the end of its alternative; both are kept on a heap stack
// of scopes rather than by calling back into the parser, so a flat pattern
// of any length is read without deep recursion.
TRECode* TREParser::RegExpr(bool termOnly) {
  std::vector<TScope> scopes(1);
  scopes.front().Kind = termOnly ? TScopeKind::Term : TScopeKind::Expression;
  for (;;) {
    TScope& top = scopes.back();
    const TREToken token = lex_.Token();
    if (token == tkUnion && top.Kind != TScopeKind::Keep && top.Kind != TScopeKind::Term) {
      // Alternatives make the option scope a node of its own, one level
      // deeper; the factors it took along go back to the enclosing term.
      if (top.Kind == TScopeKind::Option && top.Alternatives.empty()) {
        EnterNesting();
        top.Nested = true;
        const auto own = top.Factors.begin() + static_cast<std::ptrdiff_t>(top.Inherited);
        scopes[scopes.size() - 2].Factors.assign(top.Factors.begin(), own);
        top.Factors.erase(top.Factors.begin(), own);
        top.Inherited = 0;
      }
      top.Alternatives.push_back(TermOf(top.Factors));
      top.Factors.clear();
      lex_.GetToken();
      continue;
    }
    if (EndsTerm(token)) {
      if (scopes.size() == 1) return CloseScope(top);
      CloseInto(scopes);
      continue;
    }
    if (token == tkOption || token == tkKeepPattern) {
      if (lex_.Options().Contains(roAutoCallout))
        top.Factors.push_back(NewCode<TRECalloutCode>(255, lex_.GetTokenStartPosition(), lex_.GetTokenLength()));
      if (token == tkOption) {
        lex_.UpdateOptions();
        lex_.GetToken();
        // The scope carries on the enclosing term; it takes that term's
        // factors along, so closing it hands them back in one move.
        TScope option;
        option.Kind = TScopeKind::Option;
        option.Factors = std::move(top.Factors);
        option.Inherited = option.Factors.size();
        top.Factors.clear();
        scopes.push_back(std::move(option));
        continue;
      }
      if (lookAroundDepth_ > 0) lex_.Error(FormatMessage(sKeepInLookAround, "\\K..."), TokenEndPosition());
      lex_.GetToken();
      // "\K...\K..." keeps from the last one either way, so a second keep
      // closes the first instead of nesting in it.
      if (top.Kind == TScopeKind::Keep) CloseInto(scopes);
      EnterNesting();
      TScope& keep = scopes.emplace_back();
      keep.Kind = TScopeKind::Keep;
      keep.Nested = true;
      continue;
    }
    top.Factors.push_back(Factor());
  }
}

// The scope's alternatives, or its one term; an empty term is an empty node.
TRECode* TREParser::CloseScope(TScope& scope) {
  if (scope.Nested) LeaveNesting();
  TRECode* term = TermOf(scope.Factors);
  if (scope.Alternatives.empty()) return term;
  scope.Alternatives.push_back(term);
  return Join(opUnion, scope.Alternatives);
}

// Ends the innermost scope and hands its tree to the scope around it. An
// option scope without alternatives adds no node of its own: its factors,
// those it took along included, are the enclosing term's again.
void TREParser::CloseInto(std::vector<TScope>& scopes) {
  TScope closed = std::move(scopes.back());
  scopes.pop_back();
  std::vector<TRECode*>& factors = scopes.back().Factors;
  if (closed.Kind == TScopeKind::Option && closed.Alternatives.empty()) {
    factors = std::move(closed.Factors);
    return;
  }
  TRECode* body = CloseScope(closed);
  factors.push_back(closed.Kind == TScopeKind::Keep ? NewBinCode(opKeepPattern, body, nullptr) : body);
}

TRECode* TREParser::TermOf(const std::vector<TRECode*>& factors) {
  return factors.empty() ? NewBinCode(opEmply, nullptr, nullptr) : Join(opConcat, factors);
}

// Items joined by op in order. A short run is chained from the left as
// written; a long one becomes a balanced tree of such chains, so the depth of
// the tree grows with the logarithm of the run, not with its length (every
// later pass walks the tree recursively). Both operators are associative.
TRECode* TREParser::Join(TREOperator op, const std::vector<TRECode*>& items) {
  return Join(op, items.data(), items.size());
}

TRECode* TREParser::Join(TREOperator op, TRECode* const* items, size_t count) {
  constexpr size_t ChainLength = 16;
  if (count > ChainLength) {
    const size_t half = count / 2;
    return NewBinCode(op, Join(op, items, half), Join(op, items + half, count - half));
  }
  TRECode* joined = items[0];
  for (size_t i = 1; i < count; ++i) joined = NewBinCode(op, joined, items[i]);
  return joined;
}

TRECode* TREParser::Factor() {
  const bool autoCallout = lex_.Options().Contains(roAutoCallout);
  const int itemPosition = lex_.GetTokenStartPosition();
  const int tokenLength = lex_.GetTokenLength();
  const bool literalRun = lex_.Token() == tkChar;
  TRECode* primary = Primay();
  // A literal run's callout covers the whole run; any other item's covers its
  // first token.
  const int itemLength = literalRun ? literalRunLength_ : tokenLength;
  if (!IsQuantifier(lex_.Token())) {
    if (primary == nullptr) lex_.Error(sNotRecognized, "...");
    if (!autoCallout) return primary;
    return NewAutoCallout(primary, itemPosition, itemLength);
  }
  if (primary == nullptr) lex_.Error(sNothingToRepeat, "...");
  if (const TREBinCode* node = AsBinCode(primary)) {
    if (node->Operator == opAheadMatch || node->Operator == opAheadNoMatch)
      lex_.Error(sLoopOfMatchAheadNotSpecified);
  } else if (IsZeroWidthAnchor(primary)) {
    lex_.Error(sLoopOfLengthZeroCannotSpecified, "...");
  }
  // A callout is no character test: repeated, it stays a general loop, so
  // that each repetition calls the handler as a callout step.
  const bool leafOperand = AsBinCode(primary) == nullptr && !autoCallout && primary->Kind() != TRECodeKind::Callout;
  TRECode* operand =
      autoCallout ? NewAutoCallout(primary, itemPosition, itemLength) : primary;
  return NewQuantifier(operand, leafOperand, autoCallout);
}

// The quantifier token is current. Fast forms (opStar, opPlus, opBound) are
// chosen only for a leaf operand while compile-time optimisation is on;
// everything else is the general opLoop.
TRECode* TREParser::NewQuantifier(TRECode* operand, bool leafOperand, bool autoCallout) {
  const int quantifierPosition = lex_.GetTokenStartPosition();
  const int quantifierLength = lex_.GetTokenLength();
  const TREToken quantifier = lex_.Token();
  int min = 0;
  int max = UnboundedRepeat;
  if (quantifier == tkQuest) max = 1;
  if (quantifier == tkPlus) min = 1;
  if (quantifier == tkBound) {
    min = lex_.Min();
    max = lex_.Max();
  }
  lex_.GetToken();
  TRELoopKind kind = lkGreedy;
  if (lex_.Token() == tkQuest) {
    kind = lkReluctant;
    lex_.GetToken();
  } else if (lex_.Token() == tkPlus) {
    kind = lkPossessive;
    lex_.GetToken();
  }

  const bool optimize = optimize_ == opCompileOnly || optimize_ == opBoth;
  const bool greedyOrPossessive = kind == lkGreedy || kind == lkPossessive;
  TREOperator op = opLoop;
  TRELoopKind nodeKind = kind;
  if (optimize && leafOperand) {
    switch (quantifier) {
      case tkStar:
        if (operand->Kind() == TRECodeKind::AnyChar && greedyOrPossessive) {
          op = opStar;
          // The fast loop of '.*' gives characters back; '.*+' must not.
          nodeKind = kind == lkGreedy ? lkAny : lkPossessive;
        } else if (operand->Kind() == TRECodeKind::CombiningSequence && kind == lkGreedy) {
          op = opStar;
          nodeKind = lkCombiningSequence;
        } else if (kind == lkGreedy && currentGroup_ == 0) {
          op = opStar;
        }
        break;
      case tkPlus:
        if (greedyOrPossessive) op = opPlus;
        break;
      case tkBound:
        if (greedyOrPossessive) op = opBound;
        break;
      default:
        break;
    }
  }
  TREBinCode* node = NewBinCode(op, operand, nullptr, min, max);
  node->LoopKind = nodeKind;
  if (!autoCallout) return node;
  return NewAutoCallout(node, quantifierPosition, quantifierLength);
}

TRECode* TREParser::NewAutoCallout(TRECode* item, int position, int length) {
  return NewBinCode(opConcat, NewCode<TRECalloutCode>(255, position, length), item);
}

TRECode* TREParser::Primay() {
  const TREOptions options = lex_.Options();
  const auto leaf = [this](TRECode* code) {
    lex_.GetToken();
    return code;
  };
  const auto node = [this](TREOperator op) {
    lex_.GetToken();
    return NewBinCode(op, nullptr, nullptr);
  };
  switch (lex_.Token()) {
    case tkChar:
      return NewLiteral();
    case tkDot:
      return leaf(NewCode<TREAnyCharCode>(options));
    case tkLHead:
      return leaf(NewCode<TRELineHeadCode>(options));
    case tkLTail:
      hasEndAnchor_ = true;
      return leaf(NewCode<TRELineTailCode>(options));
    case tkTHead:
      return leaf(NewCode<TRETextHeadCode>());
    case tkTTail:
      hasEndAnchor_ = true;
      return leaf(NewCode<TRETextTailCode>());
    case tkTTailEnd:
      hasEndAnchor_ = true;
      return leaf(NewCode<TRETextEndCode>());
    case tkWordBoundary:
    case tkNEWordBoundary:
      return leaf(NewCode<TREBoundaryCode>(options, lex_.Token() == tkNEWordBoundary));
    case tkWordChar:
    case tkNEWordChar:
    case tkDigitChar:
    case tkNEDigitChar:
    case tkSpaceChar:
    case tkNESpaceChar:
    case tkHorizontalSpaceChar:
    case tkNEHorizontalSpaceChar:
    case tkVerticalSpaceChar:
    case tkNEVerticalSpaceChar:
    case tkPosixBracket:
    case tkNEPosixBracket:
    case tkProperty:
    case tkNEProperty:
      return leaf(state_.AddCode(NewSetCode(options)));
    case tkLineBreak:
      return leaf(NewCode<TRELineBreakCharCode>());
    case tkCombiningSequence:
      return leaf(NewCode<TRECombiningSequence>());
    case tkGlobalPos:
      return leaf(NewCode<TREGlobalPosCode>());
    case tkCharClassFirst:
    case tkNegativeCharClassFirst:
      return NewCharClassCode(lex_.Token() == tkNegativeCharClassFirst);
    case tkEmpty:
      return node(opEmply);
    case tkLPar:
    case tkLParWithOption:
      return ParseNonCapture(lex_.Token() == tkLParWithOption);
    case tkGroupBegin:
      return ParseCapture();
    case tkNoBackTrack:
      return ParseLookAround(opNoBackTrack);
    case tkAheadMatch:
      return ParseLookAround(opAheadMatch);
    case tkAheadNoMatch:
      return ParseLookAround(opAheadNoMatch);
    case tkBehindMatch:
      return ParseLookAround(opBehindMatch);
    case tkBehindNoMatch:
      return ParseLookAround(opBehindNoMatch);
    case tkReference:
    case tkReferenceRelative:
    case tkNamedReference:
      return ParseReference();
    case tkGoSub:
    case tkGoSubRelative:
    case tkGoSubName:
      return ParseGoSub();
    case tkIfMatch:
    case tkIfMatchRef:
    case tkInSubRef:
      return ParseConditional();
    case tkDefine:
      return ParseDefine();
    case tkBranchReset:
      return ParseBranchReset();
    case tkCallout:
      return leaf(NewCode<TRECalloutCode>(lex_.Min(), lex_.GetTokenStartPosition(), 1));
    case tkFail:
      return node(opFail);
    case tkbcPrune:
      return ParseVerb(opPrune);
    case tkbcSkip:
      return ParseVerb(opSkip);
    case tkbcMark:
      return ParseVerb(opMark);
    case tkbcThen:
      return ParseVerb(opThen);
    case tkbcCommit:
      return ParseVerb(opCommint);
    case tkbcAccept:
      return node(opAccept);
    default:
      return nullptr;
  }
}

// --- Node construction -------------------------------------------------------

TREBinCode* TREParser::NewBinCode(TREOperator op, TRECode* left, TRECode* right, int min, int max) {
  return state_.AddNode(std::make_unique<TREBinCode>(state_, op, left, right, min, max));
}

template <class TLeaf, class... TArgs>
TLeaf* TREParser::NewCode(TArgs&&... args) {
  return state_.AddCode(std::make_unique<TLeaf>(state_, std::forward<TArgs>(args)...));
}

// The one-character set leaves (\w \d \s \h \v, POSIX brackets, properties)
// of the current token; used for primaries and for class members alike.
std::unique_ptr<TRECode> TREParser::NewSetCode(TREOptions options) {
  const TREToken token = lex_.Token();
  switch (token) {
    case tkWordChar:
    case tkNEWordChar:
      return std::make_unique<TREWordCharCode>(state_, options, token == tkNEWordChar);
    case tkDigitChar:
    case tkNEDigitChar:
      return std::make_unique<TREDigitCharCode>(state_, options, token == tkNEDigitChar);
    case tkSpaceChar:
    case tkNESpaceChar:
      return std::make_unique<TRESpaceCharCode>(state_, options, token == tkNESpaceChar);
    case tkHorizontalSpaceChar:
    case tkNEHorizontalSpaceChar:
      return std::make_unique<TREHorizontalSpaceCharCode>(state_, token == tkNEHorizontalSpaceChar);
    case tkVerticalSpaceChar:
    case tkNEVerticalSpaceChar:
      return std::make_unique<TREVerticalSpaceCharCode>(state_, token == tkNEVerticalSpaceChar);
    case tkPosixBracket:
    case tkNEPosixBracket:
      return std::make_unique<TREPosixCharClassCode>(state_, lex_.PosixClass(), token == tkNEPosixBracket);
    case tkProperty:
    case tkNEProperty:
      return std::make_unique<TREPropertyCode>(state_, lex_.Property(), token == tkNEProperty);
    default:
      return nullptr;
  }
}

// A run of literal characters read under one option set becomes one leaf.
// A character that a quantifier follows is left out of the run, so that
// "abc+" is "ab" followed by "c+".
TRECode* TREParser::NewLiteral() {
  const TREOptions options = lex_.Options();
  std::vector<char32_t> run{lex_.Char()};
  for (;;) {
    lex_.GetToken();
    if (lex_.Token() != tkChar || lex_.Options() != options) break;
    const char32_t next = lex_.Char();
    lex_.GetToken();
    const bool quantified = IsQuantifier(lex_.Token());
    lex_.PushToken();
    if (quantified) break;
    run.push_back(next);
  }
  literalRunLength_ = static_cast<int>(run.size());
  if (run.size() == 1) return NewCode<TRECharCode>(run.front(), options);
  return NewCode<TRELiteralCode>(run, options);
}

// "[" or "[^" is current. A class that holds one plain character and nothing
// else is replaced by that character's leaf.
TRECode* TREParser::NewCharClassCode(bool negative) {
  const TREOptions options = lex_.Options();
  auto charClass = std::make_unique<TRECharClassCode>(state_, negative, options);
  bool first = true;
  for (lex_.GetToken(); lex_.Token() != tkCharClassEnd; lex_.GetToken()) {
    switch (lex_.Token()) {
      case tkChar:
        charClass->Add(lex_.Char());
        break;
      case tkRangeChar:
        charClass->Add(lex_.StartChar(), lex_.EndChar());
        break;
      default: {
        std::unique_ptr<TRECode> member = NewSetCode(options);
        if (member == nullptr) lex_.Error(first ? sInvalidCharactorClass : sUnmatchedBigPar, "...");
        charClass->Add(std::move(member));
        break;
      }
    }
    first = false;
  }
  if (first) lex_.Error(sInvalidCharactorClass, "...");
  lex_.GetToken();
  char32_t single = 0;
  if (!negative && charClass->IsSingleChar(single))
    return NewCode<TRECharCode>(FoldChar(single, ToCompareOptions(options)), options);
  charClass->Rebuild();
  return state_.AddCode(std::move(charClass));
}

// --- Groups ------------------------------------------------------------------

void TREParser::ExpectRPar() {
  if (lex_.Token() != tkRPar) lex_.Error(sUnmatchedSmallPar, "...");
}

// "(?:" and "(?flags:": the body itself, under options that end at ")".
TRECode* TREParser::ParseNonCapture(bool withOptions) {
  EnterNesting();
  lex_.PushOptions();
  if (withOptions) lex_.UpdateOptions();
  lex_.GetToken();
  TRECode* body = RegExpr();
  ExpectRPar();
  lex_.PopOptions();
  lex_.GetToken();
  LeaveNesting();
  return body;
}

// Atomic groups and look-arounds keep an inline option inside them, like
// every other group, so "(?=(?i)a)b" still compares "b" exactly.
TRECode* TREParser::ParseLookAround(TREOperator op) {
  EnterNesting();
  const int lookAround = op == opNoBackTrack ? 0 : 1;
  lookAroundDepth_ += lookAround;
  lex_.PushOptions();
  lex_.GetToken();
  TRECode* body = RegExpr();
  ExpectRPar();
  if (op == opBehindMatch || op == opBehindNoMatch) CheckLookBehind(body);
  lex_.PopOptions();
  lex_.GetToken();
  lookAroundDepth_ -= lookAround;
  LeaveNesting();
  return NewBinCode(op, body, nullptr);
}

TRECode* TREParser::ParseCapture() {
  const WideString name = lex_.GroupName();
  EnterNesting();
  lex_.PushOptions();
  ++groupCounter_;
  groupStack_.push_back(currentGroup_);
  currentGroup_ = groupCounter_;
  const int number = groupCounter_;
  TGroupCollection& groups = state_.Groups;
  if (groups.GetCount() <= number) {
    groups.Add(name);
    groups.GetItems(number).SetSubExpressionStart(static_cast<size_t>(lex_.GetCurrentPosition() - 1));
  } else if (!name.empty() && groups.IndexOfName(name) < 0) {
    groups.AddName(number, name);
  }
  lex_.GetToken();
  TRECode* body = RegExpr();
  ExpectRPar();
  currentGroup_ = groupStack_.back();
  groupStack_.pop_back();
  TREBinCode* group = NewBinCode(opGroup, body, nullptr);
  group->GroupIndex = number;
  group->GroupName = name;
  groupBodies_.push_back({number, body});
  groupClosePositions_.push_back(lex_.GetCurrentPosition() - 1);
  lex_.PopOptions();
  lex_.GetToken();
  LeaveNesting();
  return group;
}

// "(?|...)": every alternative numbers its groups from the same start; after
// the group the counter resumes from the largest count any alternative
// reached, so a later group never shares a number with one inside.
TRECode* TREParser::ParseBranchReset() {
  EnterNesting();
  lex_.PushOptions();
  const int start = groupCounter_;
  lex_.GetToken();
  TRECode* left = RegExpr(true);
  int largest = groupCounter_;
  while (lex_.Token() == tkUnion) {
    groupCounter_ = start;
    lex_.GetToken();
    TRECode* right = RegExpr(true);
    largest = std::max(largest, groupCounter_);
    left = NewBinCode(opUnion, left, right);
  }
  ExpectRPar();
  groupCounter_ = largest;
  lex_.PopOptions();
  lex_.GetToken();
  LeaveNesting();
  return left;
}

// --- References and calls ----------------------------------------------------

// 1-based position of the last unit of the current token: where an error
// found later points.
int TREParser::TokenEndPosition() const { return lex_.GetCurrentPosition() - 1; }

TRECode* TREParser::ParseReference() {
  const TREOptions options = lex_.Options();
  const TREToken token = lex_.Token();
  if (token == tkNamedReference) {
    const WideString name = lex_.GroupName();
    const int index = state_.Groups.IndexOfName(name);
    TRENamedReferenceCode* code = NewCode<TRENamedReferenceCode>(name, index, options);
    if (index < 0)
      pendingReferences_.push_back({name, TokenEndPosition(), code, nullptr, 0});
    else
      MarkNamedGroupsReferenced(name);
    lex_.GetToken();
    return code;
  }
  if (options.Contains(roNamedGroupOnly)) lex_.Error(sUseNamedGroup, "...");
  int number = lex_.Min();
  if (token == tkReferenceRelative) {
    if (number == 0 || number > groupCounter_)
      lex_.Error(FormatMessage(sInvalidGroupNumber, -number), TokenEndPosition());
    number = groupCounter_ - number + 1;
  }
  // Group 0 is the match in progress; it has no text to compare yet.
  if (number == 0) lex_.Error(FormatMessage(sInvalidGroupNumber, 0), TokenEndPosition());
  if (number > groupCounter_) pendingReferences_.push_back({WideString(), TokenEndPosition(), nullptr, nullptr, number});
  AddJoinMatchGroup(number);
  lex_.GetToken();
  return NewCode<TREReferenceCode>(number, options);
}

TRECode* TREParser::ParseGoSub() {
  const TREToken token = lex_.Token();
  hasGoSub_ = true;
  TREBinCode* call = NewBinCode(opGoSub, nullptr, nullptr);
  if (token == tkGoSubName) {
    call->GroupName = lex_.GroupName();
    call->GroupIndex = state_.Groups.IndexOfName(call->GroupName);
    if (call->GroupIndex < 0) pendingCalls_.push_back({call->GroupName, TokenEndPosition(), nullptr, call, 0});
    lex_.GetToken();
    return call;
  }
  int target = lex_.Min();
  if (token == tkGoSub) {
    if (lex_.Options().Contains(roNamedGroupOnly)) lex_.Error(sUseNamedGroup, "...");
  } else {
    const int written = target;
    target = written < 0 ? groupCounter_ + written + 1 : groupCounter_ + written;
    if (target < 1) lex_.Error(FormatMessage(sRangeOverGroupNumber, written), TokenEndPosition());
  }
  call->GroupIndex = target;
  if (target > groupCounter_) pendingCalls_.push_back({WideString(), TokenEndPosition(), nullptr, call, target});
  lex_.GetToken();
  return call;
}

// --- Conditionals ------------------------------------------------------------

TRECode* TREParser::NewConditionCode() {
  const WideString& name = lex_.GroupName();
  if (lex_.Token() == tkIfMatchRef) {
    if (name.empty()) return NewCode<TREIfThenReferenceCode>(lex_.Min());
    return NewCode<TREIfThenNamedReferenceCode>(name);
  }
  if (name.empty()) return NewCode<TREInSubReferenceCode>(lex_.Min());
  return NewCode<TREInSubNameReferenceCode>(name);
}

// (?(condition)yes|no): the yes and no parts are terms, so a second "|"
// means a third branch.
TRECode* TREParser::ParseConditional() {
  EnterNesting();
  lex_.PushOptions();
  TRECode* condition = nullptr;
  if (lex_.Token() == tkIfMatch) {
    lex_.GetToken();
    const TREToken token = lex_.Token();
    if (token != tkAheadMatch && token != tkAheadNoMatch && token != tkBehindMatch && token != tkBehindNoMatch &&
        token != tkCallout)
      lex_.Error(sInvalideCondition, "...");
    condition = Primay();
  } else {
    condition = NewConditionCode();
    lex_.GetToken();
  }
  TRECode* yes = RegExpr(true);
  TRECode* no = nullptr;
  if (lex_.Token() == tkUnion) {
    lex_.GetToken();
    no = RegExpr(true);
    if (lex_.Token() == tkUnion) lex_.Error(sContainsTooManyBranches);
  }
  ExpectRPar();
  lex_.PopOptions();
  lex_.GetToken();
  LeaveNesting();
  return NewBinCode(opIfMatch, condition, NewBinCode(opIfThen, yes, no));
}

TRECode* TREParser::ParseDefine() {
  EnterNesting();
  lex_.PushOptions();
  lex_.GetToken();
  TRECode* body = RegExpr(true);
  if (lex_.Token() == tkUnion) lex_.Error(sContainsTooManyBranches);
  ExpectRPar();
  lex_.PopOptions();
  lex_.GetToken();
  LeaveNesting();
  return NewBinCode(opDefine, NewBinCode(opIfThen, body, nullptr), nullptr);
}

// --- Verbs -------------------------------------------------------------------

TRECode* TREParser::ParseVerb(TREOperator op) {
  const WideString& name = lex_.GroupName();
  TREBinCode* verb = NewBinCode(op, nullptr, nullptr);
  if (op == opMark || !name.empty()) verb->GroupIndex = RegisterVerbName(name);
  lex_.GetToken();
  return verb;
}

int TREParser::RegisterVerbName(const WideString& name) {
  std::vector<WideString>& names = state_.NameList;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found != names.end()) return static_cast<int>(found - names.begin());
  names.push_back(name);
  return static_cast<int>(names.size()) - 1;
}

// --- Checks ------------------------------------------------------------------

// A token pass ahead of the recursive descent: a pattern nested far beyond
// the limit is refused before the parser goes deep. It follows the option
// scopes as the parser does, so extended mode reads the same tokens; a
// malformed pattern is left to the parser, which reports errors in order.
void TREParser::CheckNestingDepth() const {
  int groups = 1;
  TRELex lex(lex_.Pattern(), lex_.Options(), [&groups]() { return groups; });
  int depth = 0;
  try {
    for (lex.GetToken(true); lex.Token() != tkEnd && depth <= MaxNestingDepth; lex.GetToken(true)) {
      const TREToken token = lex.Token();
      if (token == tkGroupBegin) ++groups;
      if (token == tkOption) lex.UpdateOptions();
      if (OpensNesting(token)) {
        ++depth;
        lex.PushOptions();
        if (token == tkLParWithOption) lex.UpdateOptions();
      } else if (token == tkRPar && depth > 0) {
        --depth;
        lex.PopOptions();
      }
    }
  } catch (const EMxRegExpCompile&) {
    return;
  }
  if (depth <= MaxNestingDepth) return;
  const std::string token = WideToUtf8(std::u16string_view(lex.Pattern()).substr(
      static_cast<size_t>(lex.GetTokenStartPosition() - 1), static_cast<size_t>(lex.GetTokenLength())));
  lex.Error(FormatMessage(FormatMessage(sNestingTooDeep, MaxNestingDepth), token + "..."), lex.GetCurrentPosition());
}

// Called on entering a group or a nested scope, with its first token current;
// the error marks that token.
void TREParser::EnterNesting() {
  if (++nesting_ > MaxNestingDepth) lex_.Error(FormatMessage(sNestingTooDeep, MaxNestingDepth), "...");
}

void TREParser::LeaveNesting() { --nesting_; }

// A look-behind is matched backwards over a fixed width, so no repeat may
// appear anywhere inside it; alternatives of different widths are fine.
void TREParser::CheckLookBehind(const TRECode* body) {
  const TREBinCode* node = AsBinCode(body);
  if (node == nullptr) return;
  switch (node->Operator) {
    case opPlus:
    case opStar:
    case opBound:
    case opLoop:
      lex_.Error(sBehindMatchNotVariableLength, "...");
    default:
      break;
  }
  CheckLookBehind(node->Left);
  CheckLookBehind(node->Right);
}

// Rejects a pattern in which a group (or the whole pattern) can call itself
// again before consuming a character, directly or through other groups; the
// error points at the group's ")" (the pattern end for the whole pattern).
void TREParser::CheckNeverEndingRecursion() {
  if (!hasGoSub_) return;
  const int group = FindNeverEndingRecursion(root_, groupBodies_, state_.Groups.GetCount());
  if (group < 0) return;
  int position = static_cast<int>(lex_.Pattern().size());
  for (size_t i = 0; i < groupBodies_.size(); ++i)
    if (groupBodies_[i].Number == group) {
      position = groupClosePositions_[i];
      break;
    }
  lex_.Error(FormatMessage(sNeverEndingRecursion, ""), position);
}

void TREParser::AddJoinMatchGroup(int group) {
  if (group < 0) return;
  const size_t index = static_cast<size_t>(group);
  if (index >= backReferenced_.size()) backReferenced_.resize(index + index / 4 + 1, false);
  backReferenced_[index] = true;
}

void TREParser::MarkNamedGroupsReferenced(const WideString& name) {
  for (int index : state_.Groups.EnumIndexOfName(name)) AddJoinMatchGroup(index);
}

// Checks of references and calls whose targets could only be known once the
// whole pattern was read; errors point at the reference itself.
void TREParser::ResolvePending() {
  TGroupCollection& groups = state_.Groups;
  const int groupCount = groups.GetCount() - 1;
  for (const TPendingEntry& entry : pendingReferences_) {
    if (entry.Name.empty()) {
      if (entry.Number > groupCount) lex_.Error(FormatMessage(sInvalidGroupNumber, entry.Number), entry.Position);
      continue;
    }
    const int index = groups.IndexOfName(entry.Name);
    if (index < 0) lex_.Error(FormatMessage(sInvalidGroupName, WideToUtf8(entry.Name)), entry.Position);
    entry.Reference->SetGroupIndex(index);
    MarkNamedGroupsReferenced(entry.Name);
  }
  for (const TPendingEntry& entry : pendingCalls_) {
    if (entry.Name.empty()) {
      if (entry.Number > groupCount) lex_.Error(FormatMessage(sInvalidGroupNumber, entry.Number), entry.Position);
      continue;
    }
    const int index = groups.IndexOfName(entry.Name);
    if (index < 0) lex_.Error(FormatMessage(sInvalidGroupName, WideToUtf8(entry.Name)), entry.Position);
    if (groups.IsDuplicateGroupName(entry.Name))
      lex_.Error(FormatMessage(sCannotCallMultipleDefineGroupName, WideToUtf8(entry.Name)), entry.Position);
    entry.Call->GroupIndex = index;
  }
  for (size_t group = 0; group < backReferenced_.size(); ++group)
    if (backReferenced_[group] && static_cast<int>(group) <= groupCount)
      groups.GetItems(static_cast<int>(group)).SetBackReferenced(true);
}

}  // namespace mxre
