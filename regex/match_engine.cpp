// The match engine: the backtracking interpreter over the compiled program,
// with its back-track stack, captures, calls and memo; covered by
// tests/regex/match_test.cpp and tests/regex/pcre2_agreement_test.cpp.
#include "regex/match_engine.h"

#include <algorithm>
#include <string>

#include "regex/code.h"
#include "regex/leaf_codes.h"
#include "regex/messages.h"
#include "regex/straight_program.h"

namespace mxre {

namespace {

// The memo key's bit that tells a transition reached by straight execution
// (see SerialBits in search_plan.h).
constexpr uint64_t ReachedBit = uint64_t{1} << (SerialBits + LoopKeyBits);

}  // namespace

TREMatchEngine::TREMatchEngine(TREMatchState& state, const TREProgram& program, const TRESearchPlan& plan)
    : state_(state), program_(program), plan_(plan) {
  state_.CallStack = this;
}

TREMatchEngine::~TREMatchEngine() { state_.CallStack = nullptr; }

const TRENFAState* TREMatchEngine::Head(int state) const { return program_.StateList.Head(state); }

int TREMatchEngine::GoSubDepth() const { return goSubDepth_; }

int TREMatchEngine::GoSubGroupIndex() const { return frame_ < 0 ? 0 : frames_[frame_].Group; }

void TREMatchEngine::ForgetMainMemo() {
  mainMemo_.Clear();
  mainExtents_.Clear();
  mainMemoActive_ = false;
  mainBacktracks_ = 0;
}

void TREMatchEngine::ClearMemo() {
  ForgetMainMemo();
  recordsPrepared_ = false;
  tailWindowEnd_ = tailLastStart_ = tailLastEnd_ = nullptr;
  literalSubject_ = literalWindowEnd_ = nullptr;
  memoSubject_ = nullptr;
  memoWindowStart_ = nullptr;
  memoWindowEnd_ = nullptr;
  memoGlobalPos_ = nullptr;
}

void TREMatchEngine::BindCaptures() {
  state_.Groups.BindTopCaptures(captures_);
  groupCount_ = static_cast<int>(captures_.size());
}

// ---------------------------------------------------------------------------
// Back-track stack and trail

// The first change of a record in an attempt always finds an older stamp,
// so the touched lists are kept up to date here, off the common path.
TRECapture& TREMatchEngine::ChangeCapture(int group) {
  if (captureStamps_[group] != topSerial_) {
    // With the stack empty no entry can be popped back to the old value.
    if (!stack_.empty()) captureTrail_.push_back(TCaptureChange{group, captureStamps_[group], *captures_[group]});
    captureStamps_[group] = topSerial_;
    if (!captureTouched_[group]) {
      captureTouched_[group] = true;
      touchedCaptures_.push_back(group);
    }
    TickMemory();
  }
  return *captures_[group];
}

// The stack stays empty in a straight attempt, so ChangeCapture keeps no
// old values; inside an optional loop or alternative the straight runner
// must be able to undo a change, and the old value is kept here.
TRECapture& TREMatchEngine::ChangeCaptureUndoably(int group) {
  captureTrail_.push_back(TCaptureChange{group, captureStamps_[group], *captures_[group]});
  TickMemory();
  return ChangeCapture(group);
}

TREMatchEngine::TLoopRun& TREMatchEngine::ChangeLoop(int loop) {
  if (loopStamps_[loop] != topSerial_) {
    // With the stack empty no entry can be popped back to the old value.
    if (!stack_.empty()) loopTrail_.push_back(TLoopChange{loop, loopStamps_[loop], loops_[loop]});
    loopStamps_[loop] = topSerial_;
    if (!loopTouched_[loop]) {
      loopTouched_[loop] = true;
      touchedLoops_.push_back(loop);
    }
    TickMemory();
  }
  return loops_[loop];
}

void TREMatchEngine::PrepareRecords() {
  if (recordsPrepared_) return;
  recordsPrepared_ = true;
  BindCaptures();
  const size_t loopCount = program_.LoopStates.size();
  if (captureTouched_.size() == static_cast<size_t>(groupCount_) && loops_.size() == loopCount) return;
  state_.Groups.Reset();
  loops_.assign(loopCount, TLoopRun{});
  captureStamps_.assign(groupCount_, 0);
  loopStamps_.assign(loopCount, 0);
  captureSeen_.assign(groupCount_, 0);
  loopSeen_.assign(loopCount, 0);
  captureTouched_.assign(groupCount_, false);
  loopTouched_.assign(loopCount, false);
  touchedCaptures_.clear();
  touchedLoops_.clear();
}

void TREMatchEngine::ResetTouchedRecords() {
  for (int group : touchedCaptures_) {
    *captures_[group] = TRECapture{};
    captureTouched_[group] = false;
  }
  touchedCaptures_.clear();
  for (int loop : touchedLoops_) {
    loops_[loop] = TLoopRun{};
    loopTouched_[loop] = false;
  }
  touchedLoops_.clear();
  // Group 0 is written without the trail.
  Capture(0) = TRECapture{};
}

void TREMatchEngine::Unwind(int captureMark, int loopMark) {
  while (static_cast<int>(captureTrail_.size()) > captureMark) {
    const TCaptureChange& change = captureTrail_.back();
    *captures_[change.Index] = change.Old;
    captureStamps_[change.Index] = change.Stamp;
    captureTrail_.pop_back();
  }
  while (static_cast<int>(loopTrail_.size()) > loopMark) {
    const TLoopChange& change = loopTrail_.back();
    loops_[change.Index] = change.Old;
    loopStamps_[change.Index] = change.Stamp;
    loopTrail_.pop_back();
  }
}

namespace {

// Above `mark` only the oldest change of each index is needed to restore the
// state at the top entry; `seen` remembers, by `stamp`, the indexes kept.
template <typename TChange>
void KeepFirstChangePerIndex(std::vector<TChange>& trail, std::vector<uint64_t>& seen, size_t mark,
                             uint64_t stamp) {
  size_t kept = mark;
  for (size_t i = mark; i < trail.size(); ++i) {
    const int index = trail[i].Index;
    if (seen[index] == stamp) continue;
    seen[index] = stamp;
    trail[kept++] = trail[i];
  }
  trail.resize(kept);
}

}  // namespace

void TREMatchEngine::CompactTrail() {
  if (stack_.empty()) {
    // Nothing can be popped any more: no old value is needed.
    captureTrail_.clear();
    loopTrail_.clear();
    return;
  }
  ++compaction_;
  const TEntry& top = stack_.back();
  KeepFirstChangePerIndex(captureTrail_, captureSeen_, top.CaptureMark, compaction_);
  KeepFirstChangePerIndex(loopTrail_, loopSeen_, top.LoopMark, compaction_);
}

void TREMatchEngine::PushEntry(TEntry entry) {
  entry.CaptureMark = static_cast<int>(captureTrail_.size());
  entry.LoopMark = static_cast<int>(loopTrail_.size());
  entry.Frame = frame_;
  entry.Serial = ++pushSerial_;
  topSerial_ = entry.Serial;
  stack_.push_back(entry);
  TickMemory();
}

void TREMatchEngine::Push(const TRENFAState* t, const char16_t* p, TRun& run, TEntryMode mode) {
  if (run.Memo != nullptr && !(mode == TEntryMode::LoopExit && t->LoopKind == lkPossessive)) {
    const TRENFAState* resumed = mode == TEntryMode::LoopExit ? Head(t->TransitTo) : mode == TEntryMode::LoopBody ? t->Next : t;
    if (WasVisited(run, resumed, p)) return;
  }
  PushEntry(TEntry{t, p, 0, 0, 0, mode});
}

void TREMatchEngine::PushRepeatEnds(const TRENFAState* target, const char16_t* longest, const char16_t* shortest) {
  PushEntry(TEntry{target, longest, 0, 0, 0, TEntryMode::RepeatEnds, shortest});
}

// ---------------------------------------------------------------------------
// Limits

void TREMatchEngine::CountAgainstMatchLimit() {
  if (++backtracks_ > state_.MatchLimit) {
    RaiseRuntimeError(FormatMessage(sMatchLimitExceeded, std::to_string(state_.MatchLimit)));
  }
}

size_t TREMatchEngine::HeldBytes() const {
  size_t bytes = stack_.capacity() * sizeof(TEntry) + captureTrail_.capacity() * sizeof(TCaptureChange) +
                 loopTrail_.capacity() * sizeof(TLoopChange) +
                 frames_.capacity() * sizeof(TFrame) + savedCaptures_.capacity() * sizeof(TRECapture) +
                 savedLoops_.capacity() * sizeof(TLoopRun) + repeatEnds_.capacity() * sizeof(const char16_t*) +
                 mainMemo_.Bytes() + mainExtents_.Bytes() + runs_.size() * sizeof(TRun) +
                 nestedSaves_.size() * (sizeof(TNestedSave) + groupCount_ * sizeof(TRECapture) +
                                        loops_.size() * sizeof(TLoopRun));
  for (const TNestedMemo& memo : nestedMemos_) bytes += memo.Visited.Bytes() + memo.Extents.Bytes();
  return bytes;
}

void TREMatchEngine::CheckMemory() const {
  if (HeldBytes() > state_.MemoryLimit) {
    RaiseRuntimeError(FormatMessage(sMemoryLimitExceeded, std::to_string(state_.MemoryLimit)));
  }
}

void TREMatchEngine::CutTo(int size) {
  if (static_cast<int>(stack_.size()) <= size) return;
  stack_.resize(size);
  topSerial_ = stack_.empty() ? attemptSerial_ : stack_.back().Serial;
  CompactTrail();
  // Entries a loop pushes from now on lie above `size`: a possessive loop
  // that began above it must cut to here, or a verb's cut inside its body
  // would leave them for back-tracking.
  for (int loop : touchedLoops_) {
    if (loops_[loop].StackBase > size) ChangeLoop(loop).StackBase = size;
  }
}

bool TREMatchEngine::Pop(TRun& run, const TRENFAState*& t, const char16_t*& p) {
  while (static_cast<int>(stack_.size()) > run.Base) {
    TEntry& top = stack_.back();
    if (top.Mode == TEntryMode::RepeatEnds && top.Position > top.Low) {
      // The next shorter end stays on the stack: the entry is moved in
      // place. These ends are all new to the memo (the repeat's extent
      // covers them), so it is not asked.
      CountAgainstMatchLimit();
      CountBacktrack(run);
      Unwind(top.CaptureMark, top.LoopMark);
      frame_ = top.Frame;
      goSubDepth_ = frame_ < 0 ? 0 : frames_[frame_].Depth;
      const char16_t* end = LongestPassingEnd(top.Transition, top.Position, top.Low);
      if (end == nullptr || end == top.Low) {
        const TEntry entry = top;
        stack_.pop_back();
        topSerial_ = stack_.empty() ? attemptSerial_ : stack_.back().Serial;
        if (end == nullptr) continue;
        p = end;
        t = entry.Transition;
        return true;
      }
      topSerial_ = top.Serial;
      p = end;
      top.Position = StepBack(end, 1, top.Low);
      t = top.Transition;
      return true;
    }
    const TEntry entry = top;
    stack_.pop_back();
    CountAgainstMatchLimit();
    CountBacktrack(run);
    Unwind(entry.CaptureMark, entry.LoopMark);
    topSerial_ = stack_.empty() ? attemptSerial_ : stack_.back().Serial;
    frame_ = entry.Frame;
    goSubDepth_ = frame_ < 0 ? 0 : frames_[frame_].Depth;
    p = entry.Position;
    const TRENFAState* resumed = entry.Transition;
    if (entry.Mode == TEntryMode::RepeatEnds) {
      // The shortest end: the entry is gone.
      if (LongestPassingEnd(resumed, p, p) == nullptr) continue;
      t = resumed;
      return true;
    }
    if (entry.Mode == TEntryMode::LoopExit) resumed = Head(entry.Transition->TransitTo);
    if (entry.Mode == TEntryMode::LoopBody) resumed = entry.Transition->Next;
    // The way out of a possessive loop is taken even when what follows is
    // known to fail: skipping it would let an earlier exit be tried.
    const bool possessiveExit = entry.Mode == TEntryMode::LoopExit && entry.Transition->LoopKind == lkPossessive;
    if (!possessiveExit && Visited(run, resumed, p, false)) continue;
    if (entry.Mode == TEntryMode::LoopExit) {
      t = LeaveLoop(entry.Transition, run);
    } else {
      if (entry.Mode == TEntryMode::LoopBody) {
        ChangeLoop(entry.Transition->LoopIndex).IterationStart = p;
      }
      t = resumed;
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Memo

bool TREMatchEngine::MemoKey(const TRENFAState* t, const char16_t* p, uint64_t& key) const {
  if (t == nullptr || t->Serial >= static_cast<int>(plan_.MemoLayout.size())) return false;
  const TREMemoLayout& layout = plan_.MemoLayout[t->Serial];
  if (!layout.Usable) return false;
  uint64_t loopKey = 0;
  for (size_t i = 0; i < t->EnclosingLoops.size(); ++i) {
    const TLoopRun& loop = loops_[t->EnclosingLoops[i]];
    const int clamp = layout.ClampMax[i];
    const int count = std::min(loop.Count, clamp);
    loopKey = loopKey * (2 * (clamp + 1)) + count * 2 + (loop.IterationStart == p ? 1 : 0);
  }
  key = (static_cast<uint64_t>(p - state_.SubjectStart) << (SerialBits + LoopKeyBits + 1)) |
        (loopKey << SerialBits) | static_cast<uint64_t>(t->Serial);
  return true;
}

// The memo pays off only where a run backtracks a lot; until then its
// bookkeeping would cost more than it saves. Switching it on late is safe:
// it only ever skips what it recorded.
void TREMatchEngine::CountBacktrack(TRun& run) {
  if (run.Memo != nullptr || !run.MemoAllowed) return;
  if (run.Main) {
    if (++mainBacktracks_ < MemoAfterBacktracks) return;
    run.Memo = &mainMemo_;
    run.Extents = &mainExtents_;
    mainMemoActive_ = true;
    return;
  }
  if (++run.Backtracks < MemoAfterBacktracks) return;
  if (static_cast<int>(nestedMemos_.size()) <= run.Depth) nestedMemos_.resize(run.Depth + 1);
  TNestedMemo& memo = nestedMemos_[run.Depth];
  memo.Visited.Clear();
  memo.Extents.Clear();
  run.Memo = &memo.Visited;
  run.Extents = &memo.Extents;
}

bool TREMatchEngine::Visited(TRun& run, const TRENFAState* t, const char16_t* p, bool reached) {
  if (run.Memo == nullptr) return false;
  uint64_t key = 0;
  if (!MemoKey(t, p, key)) return false;
  if (reached) key |= ReachedBit;
  KeepInMemoBudget(*run.Memo);
  return !run.Memo->Insert(key);
}

bool TREMatchEngine::WasVisited(TRun& run, const TRENFAState* t, const char16_t* p) const {
  if (run.Memo == nullptr) return false;
  uint64_t key = 0;
  if (!MemoKey(t, p, key)) return false;
  return run.Memo->Contains(key);
}

// Memo of one repeat of a single character code. Runs of the same repeat
// with the same loop counters are only ever started at a lower position
// after the runs at higher positions were tried (positions never move back
// along a path), and a run from inside an earlier run ends where that one
// ended. So a start inside an earlier run offers nothing new (true), and a
// start before one needs to scan only up to that run's start (KnownStart).
// Also records (t, p) in the memo.
bool TREMatchEngine::RepeatAlreadyCovered(TRun& run, const TRENFAState* t, const TRECode* code, bool extentsUsable,
                                          const char16_t* p, TRepeatMemo& memo) {
  if (run.Memo == nullptr) return false;
  uint64_t key = 0;
  if (!MemoKey(t, p, key)) return false;
  KeepInMemoBudget(*run.Memo);
  if (!run.Memo->Insert(key | ReachedBit)) return true;
  if (!extentsUsable || !MatchesCharacterAlone(code)) return false;
  const bool midPair = code->Kind() != TRECodeKind::AnyChar && p > state_.WindowStart && p < state_.WindowEnd &&
                       IsLowSurrogate(*p) && IsHighSurrogate(p[-1]);
  if (midPair) return false;
  memo.Cacheable = true;
  memo.Key = key & ((uint64_t{1} << (SerialBits + LoopKeyBits)) - 1);
  KeepInMemoBudget(*run.Extents);
  const TExtent* found = run.Extents->Find(memo.Key);
  if (found == nullptr) return false;
  const char16_t* start = found->Start;
  const char16_t* end = found->End;
  if (start < p && p <= end) return true;
  if (p < start) {
    memo.KnownStart = start;
    memo.KnownEnd = end;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Search and attempts

bool TREMatchEngine::Match(const char16_t* start) {
  state_.MarkIndex = -1;
  state_.ErrorIndex = -1;
  PrepareRecords();
  if (state_.WindowEnd - start < program_.MinMatchLength) {
    state_.Groups.Reset();
    return false;
  }
  savedWindowEnd_ = nullptr;
  // The match limit counts the back-tracks of the whole search, so that a
  // search over many starts is bounded too.
  backtracks_ = 0;
  // A straight attempt sets up only what straight attempts use; what the
  // general run's last attempt left (a search of the program compiled
  // before, or one that ended by an exception) must not mislead it.
  stack_.clear();
  skipPosition_ = nullptr;
  attemptCommitted_ = false;
  bool matched = false;
  if (plan_.PreMatchMode == pmNone || IsPreMatch(start)) {
    // Straight attempts never consult the memo.
    if (plan_.Straight) return EndSearch(SearchStarts(start));
    KeepMemoOfThisWindow();
    memoSettled_ = false;
    matched = SearchStarts(start);
    memoSettled_ = true;
    // The memo holds only pairs proven to fail; the path of a success is
    // in it too, so it cannot serve the next search.
    if (matched) ForgetMainMemo();
  }
  return EndSearch(matched);
}

// The main memo serves searches of one subject, window and \G position
// only. A search that ended by an exception left the pairs of the path it
// was on in the memo: they are not proven to fail.
void TREMatchEngine::KeepMemoOfThisWindow() {
  const char16_t* globalPos = program_.HasGlobalPos ? state_.GlobalPosition() : nullptr;
  if (memoSettled_ && memoSubject_ == state_.SubjectStart && memoWindowStart_ == state_.WindowStart &&
      memoWindowEnd_ == state_.WindowEnd && memoGlobalPos_ == globalPos) {
    return;
  }
  ForgetMainMemo();
  memoSubject_ = state_.SubjectStart;
  memoWindowStart_ = state_.WindowStart;
  memoWindowEnd_ = state_.WindowEnd;
  memoGlobalPos_ = globalPos;
}

bool TREMatchEngine::SearchStarts(const char16_t* start) {
  switch (plan_.LeadCharMode) {
    case lcmFirstLiteral:
      return SearchFirstLiteral(start);
    case lcmSimple:
      return SearchSimple(start);
    case lcmTextTop:
      return TryAt(start);
    case lcmLineTop:
      return SearchLineTop(start);
    case lcmHasLead:
    case lcmMap:
      return SearchLeadTest(start);
    case lcmAnchor:
      return SearchAnchor(start);
    case lcmBehindLiteral:
      return SearchBehindLiteral(start);
    case lcmLiteralSet:
      return SearchLiteralSet(start);
    case lcmOffsetLiterals:
      return SearchOffsetLiterals(start);
    case lcmNone:
      return SearchEveryPosition(start);
  }
  return false;
}

// The window a pmTail check cut short is whole again; a failed search
// leaves no capture.
bool TREMatchEngine::EndSearch(bool matched) {
  if (savedWindowEnd_ != nullptr) {
    state_.WindowEnd = savedWindowEnd_;
    savedWindowEnd_ = nullptr;
  }
  if (!matched) state_.Groups.Reset();
  return matched;
}

bool TREMatchEngine::TryGeneralAt(const char16_t* p) {
  if (!plan_.AttemptPrefix.IsEmpty() && !plan_.AttemptPrefix.Admits(p, state_.WindowEnd)) return false;
  for (const TREAttemptTest& test : plan_.AttemptTests) {
    int length = 0;
    const bool passed = test.LookAround != nullptr ? TestLookAround(test.LookAround, test.Code, p) != nullptr
                                                   : test.Code->IsEqual(p, length);
    if (!passed) return false;
  }
  const char16_t* position = p;
  return MatchEntry(position);
}

bool TREMatchEngine::MatchEntry(const char16_t*& p) {
  const char16_t* start = p;
  if (MatchStart(p)) return true;
  p = start;
  return false;
}

// A straight attempt changes captures only, without the back-track stack
// (empty from Match on), so this is all it needs.
void TREMatchEngine::BeginAttempt(const char16_t* p) {
  ResetTouchedRecords();
  captureTrail_.clear();
  attemptSerial_ = ++pushSerial_;
  topSerial_ = attemptSerial_;
  TRECapture& whole = Capture(0);
  whole.PendingStart = p;
  if (whole.Start == nullptr) whole.Start = p;
  state_.AttemptStart = static_cast<int>(p - state_.SubjectStart) + 1;
}

void TREMatchEngine::RecordWholeMatch(const char16_t* p) {
  TRECapture& whole = Capture(0);
  // \K inside a look-ahead may have moved the start past the end; a match
  // never ends before it starts.
  whole.PendingStart = std::min(whole.PendingStart, p);
  whole.Start = whole.PendingStart;
  whole.End = p;
  whole.Success = true;
}

// The general run's own records, left by the attempt before.
void TREMatchEngine::BeginGeneralAttempt(const char16_t* p) {
  BeginAttempt(p);
  stack_.clear();
  loopTrail_.clear();
  frames_.clear();
  savedCaptures_.clear();
  savedLoops_.clear();
  frame_ = -1;
  goSubDepth_ = 0;
  nestDepth_ = 0;
  skipPosition_ = nullptr;
  pendingSkipName_ = -1;
  attemptCommitted_ = false;
}

bool TREMatchEngine::MatchStart(const char16_t*& p) {
  BeginGeneralAttempt(p);
  // The attempt's own run reuses the first slot.
  runs_.resize(1);
  TRun& run = runs_.front();
  run = TRun{};
  run.Main = true;
  run.MemoAllowed = !program_.MemoUnsafe;
  if (mainMemoActive_ && run.MemoAllowed) {
    run.Memo = &mainMemo_;
    run.Extents = &mainExtents_;
  }
  // Back-tracks are counted per attempt, as in nested runs: many attempts
  // that each give back a little are cheaper without the memo's bookkeeping.
  mainBacktracks_ = 0;
  const TRunResult result = MatchCore(Head(program_.EntryState), p);
  if (result == TRunResult::Fail) {
    state_.ErrorIndex = state_.MarkIndex;
    return false;
  }
  return true;
}

// The runs nest on runs_: a transition that begins a nested run pushes it
// and goes on with its body; when the innermost run ends (its stack is
// exhausted, or it reached its end) EndNested decides where its owner goes.
TREMatchEngine::TRunResult TREMatchEngine::MatchCore(const TRENFAState* current, const char16_t*& p) {
  for (;;) {
    TRun& run = runs_.back();
    TRunResult stop = TRunResult::Fail;
    if (current == nullptr) {
      if (Pop(run, current, p)) continue;
      if (run.Main) return TRunResult::Fail;
      current = EndNested(TRunResult::Fail, p, stop);
      continue;
    }
    current = MatchPrim(current, p, run, stop);
    while (stop != TRunResult::Fail) {
      const TRun& ending = runs_.back();
      if (stop == TRunResult::Stop && ending.RequiredEnd != nullptr && p != ending.RequiredEnd) {
        current = nullptr;
        break;
      }
      if (ending.Main) {
        RecordWholeMatch(p);
        return TRunResult::Stop;
      }
      const TRunResult result = stop;
      stop = TRunResult::Fail;
      current = EndNested(result, p, stop);
    }
  }
}

void TREMatchEngine::PushRun(const TRENFAState* owner, const char16_t* ownerPosition, const char16_t* requiredEnd) {
  ++nestDepth_;
  TRun& run = runs_.emplace_back();
  run.Depth = nestDepth_;
  run.Base = static_cast<int>(stack_.size());
  run.RequiredEnd = requiredEnd;
  // Most nested runs are short; their memo is made on first use.
  run.MemoAllowed = !program_.MemoUnsafe;
  run.Owner = owner;
  run.OwnerPosition = ownerPosition;
  TickMemory();
}

// ---------------------------------------------------------------------------
// Transitions

void TREMatchEngine::PushAlternatives(const TRENFAState* alternative, const char16_t* p, TRun& run) {
  // An alternative whose first character cannot match here is not worth a
  // back-track entry; the rest of the chain follows the one pushed.
  while (alternative != nullptr && (alternative->Kind == nkNormal || alternative->Kind == nkChar)) {
    int length = 0;
    if (alternative->Code->IsEqual(p, length)) break;
    alternative = alternative->Next;
  }
  if (alternative != nullptr) Push(alternative, p, run);
}

// A character test that fails hands over to the next alternative at once,
// as popping its entry would, without pushing and popping it.
const TRENFAState* TREMatchEngine::MatchCharacter(const TRENFAState* t, const char16_t*& p, TRun& run) {
  int length = 0;
  while (!t->Code->IsEqual(p, length)) {
    t = t->Next;
    if (t == nullptr || Visited(run, t, p, false)) return nullptr;
    if (t->Kind != nkNormal && t->Kind != nkChar) return t;
  }
  if (t->Next != nullptr) PushAlternatives(t->Next, p, run);
  p += length;
  return Head(t->TransitTo);
}

const TRENFAState* TREMatchEngine::MatchPrim(const TRENFAState* t, const char16_t*& p, TRun& run, TRunResult& stop) {
  if (t->Kind == nkNormal || t->Kind == nkChar) return MatchCharacter(t, p, run);
  // A (*THEN) that opens an alternative pushes the alternatives after it
  // too: they are the ones it hands over to.
  if (t->Next != nullptr && t->Kind != nkLoopExit) PushAlternatives(t->Next, p, run);
  switch (t->Kind) {
    case nkNormal:
    case nkChar:
      return nullptr;  // taken by MatchCharacter above
    case nkCallout:
      return ExecCallout(t, p) ? Head(t->TransitTo) : nullptr;
    case nkEmpty:
    case nkIfThen:
    case nkQuest:
      return Head(t->TransitTo);
    case nkStar:
    case nkPlus:
    case nkBound:
      return ExecRepeat(t, p, run);
    case nkLoop:
      if (const TRENFAState* exit = plan_.LeafLoopExits[t->LoopIndex]; exit != nullptr) {
        return RepeatCode(t, exit->Next->Code, t->Min, t->Max, Head(exit->TransitTo), p, run);
      }
      return ExecLoop(t, run);
    case nkLoopExit:
      return ExecLoopExit(t, p, run);
    case nkLoopEnd: {
      TLoopRun& loop = ChangeLoop(t->LoopIndex);
      const bool empty = loop.IterationStart == p;
      ++loop.Count;
      const TRENFAState* exit = Head(t->TransitTo);
      // An optional iteration that consumed nothing would repeat for ever:
      // the loop ends here. Mandatory iterations still run (they may take
      // characters on another way through the body).
      return empty && loop.Count >= t->Min ? LeaveLoop(exit, run) : exit;
    }
    case nkGroupBegin:
      return EnterGroup(t, p);
    case nkGroupEnd: {
      CloseCapture(ChangeCapture(t->GroupIndex), p);
      if (frame_ >= 0 && frames_[frame_].End == t) return ReturnFromCall();
      return Head(t->TransitTo);
    }
    case nkKeepPattern:
      // The reported start moves; the entries below stay, so an
      // alternative tried after a failure behind \K is not lost.
      ChangeCapture(0).PendingStart = p;
      return Head(t->TransitTo);
    case nkAheadMatch:
    case nkAheadNoMatch:
      if (TRECode* body = plan_.OneCodeLookArounds[t->Serial]; body != nullptr) return TestLookAround(t, body, p);
      return BeginNested(t, p);
    case nkSuspend:
    case nkIfMatch:
      return BeginNested(t, p);
    case nkBehindMatch:
    case nkBehindNoMatch:
      if (TRECode* body = plan_.OneCodeLookArounds[t->Serial]; body != nullptr) return TestLookAround(t, body, p);
      return BeginBehind(t, p);
    case nkDefine:
      return Head(t->ExtendTo);
    case nkGoSub:
      return ExecGoSub(t, p);
    case nkMatchEnd:
      stop = TRunResult::Stop;
      return t;
    case nkEnd:
      if (frame_ >= 0 && frames_[frame_].End == t) return ReturnFromCall();
      stop = TRunResult::Stop;
      return t;
    case nkFail:
      return nullptr;
    case nkPrune:
      CutTo(run.Base);
      if (t->GroupIndex >= 0) state_.MarkIndex = t->GroupIndex;
      return Head(t->TransitTo);
    case nkSkip:
      if (t->GroupIndex < 0) {
        CutTo(run.Base);
      } else {
        pendingSkipName_ = t->GroupIndex;
        state_.MarkIndex = t->GroupIndex;
      }
      skipPosition_ = p;
      return Head(t->TransitTo);
    case nkMark:
      if (t->GroupIndex >= 0 && t->GroupIndex == pendingSkipName_) {
        CutTo(run.Base);
        skipPosition_ = p;
      } else if (t->GroupIndex >= 0) {
        state_.MarkIndex = t->GroupIndex;
      }
      return Head(t->TransitTo);
    case nkThen:
      return ExecThen(t, run);
    case nkCommit:
      CutTo(run.Base);
      if (t->GroupIndex >= 0) state_.MarkIndex = t->GroupIndex;
      skipPosition_ = state_.WindowEnd;
      attemptCommitted_ = true;
      return Head(t->TransitTo);
    case nkAccept:
      return ExecAccept(p, run, stop);
  }
  return nullptr;
}

// One code repeated: every possible end is found by matching the code step
// by step (a width fold or a surrogate pair makes steps uneven), the ends
// short of the longest are pushed, and matching goes on from the longest.
const TRENFAState* TREMatchEngine::ExecRepeat(const TRENFAState* t, const char16_t*& p, TRun& run) {
  const int min = t->Kind == nkStar ? 0 : t->Kind == nkPlus ? 1 : t->Min;
  const int max = t->Kind == nkBound ? t->Max : UnboundedRepeat;
  return RepeatCode(t, t->Code, min, max, Head(t->TransitTo), p, run);
}

const TRENFAState* TREMatchEngine::RepeatCode(const TRENFAState* t, TRECode* code, int min, int max,
                                              const TRENFAState* target, const char16_t*& p, TRun& run) {
  TRepeatMemo memo;
  const bool extentsUsable = t->Kind != nkBound && min <= 1 && max >= UnboundedRepeat;
  if (RepeatAlreadyCovered(run, t, code, extentsUsable, p, memo)) return nullptr;
  if (t->LoopKind == lkPossessive) {
    const char16_t* q = p;
    if (!code->ExecRepeat(q, min, max)) return nullptr;
    if (memo.Cacheable) run.Extents->Set(memo.Key, {p, q});
    p = q;
    return target;
  }
  // Ends are kept one by one only where steps may be uneven; otherwise
  // every character boundary between the shortest and the longest end is
  // one, and a single entry walks them back.
  const bool stepsEven = MatchesCharacterAlone(code);
  if (stepsEven && memo.KnownStart == nullptr && min <= max) {
    // No earlier run to stop at: the code runs its own loop.
    const char16_t* shortest = p;
    if (min > 0 && !code->ExecRepeat(shortest, min, min)) return nullptr;
    const char16_t* longest = shortest;
    code->ExecRepeat(longest, 0, max >= UnboundedRepeat ? UnboundedRepeat : max - min);
    if (memo.Cacheable) run.Extents->Set(memo.Key, {p, longest});
    if (shortest < longest) PushRepeatEnds(target, StepBack(longest, 1, shortest), shortest);
    p = longest;
    return target;
  }
  const char16_t* q = p;
  const char16_t* shortest = min == 0 ? p : nullptr;
  std::vector<const char16_t*>& ends = repeatEnds_;
  ends.clear();
  if (!stepsEven) ends.push_back(q);
  int count = 0;
  const char16_t* reach = nullptr;
  while (max >= UnboundedRepeat || count < max) {
    // Beyond the start of an earlier run everything has been tried: the
    // ends from here on are that run's ends.
    if (q == memo.KnownStart && count >= min && q > p) {
      reach = memo.KnownEnd;
      break;
    }
    int length = 0;
    if (!code->IsEqual(q, length)) break;
    ++count;
    if (length == 0) {
      // A zero-width match repeats for ever: it fills every mandatory
      // repetition at once.
      count = std::max(count, min);
      break;
    }
    q += length;
    if (count == min) shortest = q;
    if (!stepsEven) {
      ends.push_back(q);
      TickMemory();
    }
  }
  if (count < min) return nullptr;
  if (memo.Cacheable) run.Extents->Set(memo.Key, {p, reach != nullptr ? reach : q});
  if (stepsEven) {
    // A zero-width step filled the mandatory count short of `min` steps.
    if (shortest == nullptr) shortest = q;
    if (shortest < q) PushRepeatEnds(target, StepBack(q, 1, shortest), shortest);
    p = q;
    return target;
  }
  const int last = static_cast<int>(ends.size()) - 1;
  // Pushed shortest first, so the longest is retried first.
  for (int i = std::min(min, last); i < last; ++i) Push(target, ends[i], run);
  p = ends[last];
  return target;
}

const TRENFAState* TREMatchEngine::ExecLoop(const TRENFAState* t, TRun& run) {
  TLoopRun& loop = ChangeLoop(t->LoopIndex);
  loop.Count = 0;
  loop.IterationStart = nullptr;
  loop.StackBase = std::max(run.Base, static_cast<int>(stack_.size()));
  return Head(t->TransitTo);
}

const TRENFAState* TREMatchEngine::ExecLoopExit(const TRENFAState* exit, const char16_t*& p, TRun& run) {
  // The decision at the loop's body start with these counters was taken
  // here before: everything that follows has been tried.
  if (Visited(run, exit, p, true)) return nullptr;
  const TLoopRun& loop = loops_[exit->LoopIndex];
  const TRENFAState* body = exit->Next;
  if (loop.Count < exit->Min) {
    ChangeLoop(exit->LoopIndex).IterationStart = p;
    return body;
  }
  if (exit->Max < UnboundedRepeat && loop.Count >= exit->Max) return LeaveLoop(exit, run);
  // A possessive loop that may stop here never backtracks into the
  // iterations done: the way out pushed now is taken first, and taking it
  // drops everything above the loop's base. So those entries go now, and
  // the stack does not grow with the iterations.
  // A greedy loop that ends the pattern acts alike: the latest way out
  // always leads to the match.
  const bool final = exit->LoopKind == lkGreedy && run.Main && frame_ < 0 && plan_.FinalLoops[exit->LoopIndex];
  if (exit->LoopKind == lkPossessive || final) CutTo(std::max(run.Base, loop.StackBase));
  if (exit->LoopKind == lkReluctant || exit->LoopKind == lkSimpleReluctant) {
    Push(exit, p, run, TEntryMode::LoopBody);
    return LeaveLoop(exit, run);
  }
  Push(exit, p, run, TEntryMode::LoopExit);
  ChangeLoop(exit->LoopIndex).IterationStart = p;
  return body;
}

// A possessive loop keeps only its first way out: the entries it pushed
// are dropped, those of its own transition's alternatives stay.
const TRENFAState* TREMatchEngine::LeaveLoop(const TRENFAState* exit, TRun& run) {
  if (exit->LoopKind == lkPossessive) CutTo(std::max(run.Base, loops_[exit->LoopIndex].StackBase));
  return Head(exit->TransitTo);
}

TRECode* TREMatchEngine::FirstTest(const TRENFAState* head) const {
  return head == nullptr || plan_.FirstTests.empty() ? nullptr : plan_.FirstTests[head->Serial];
}

// The longest end from `from` back to `low` (a character at a time) at
// which what follows passes its first test; nullptr when there is none.
const char16_t* TREMatchEngine::LongestPassingEnd(const TRENFAState* resumed, const char16_t* from,
                                                   const char16_t* low) const {
  TRECode* test = FirstTest(resumed);
  if (test == nullptr) return from;
  int length = 0;
  for (const char16_t* end = from;; end = StepBack(end, 1, low)) {
    if (test->IsEqual(end, length)) return end;
    if (end <= low) return nullptr;
  }
}

// A look-ahead whose body must begin with a test that fails at p fails with
// nothing to undo, so no nested run is needed to tell.
bool TREMatchEngine::LookAheadFailsAtOnce(const TRENFAState* t, const char16_t* p) const {
  TRECode* test = FirstTest(Head(t->TransitTo));
  int length = 0;
  return test != nullptr && !test->IsEqual(p, length);
}

const TRENFAState* TREMatchEngine::BeginNested(const TRENFAState* t, const char16_t*& p) {
  if ((t->Kind == nkAheadMatch || t->Kind == nkAheadNoMatch) && LookAheadFailsAtOnce(t, p)) {
    return t->Kind == nkAheadMatch ? nullptr : Head(Head(t->ExtendTo)->TransitTo);
  }
  SaveBeforeNested();
  PushRun(t, p, nullptr);
  return Head(t->TransitTo);
}

// References compare with captures in units; a unit count bounds the
// characters they span.
int TREMatchEngine::BehindReachNow(const TREBehindReach& reach) const {
  long long longest = reach.InnerLongest;
  for (int group : reach.Groups) {
    if (group < 0 || group >= state_.Groups.GetCount()) continue;
    const TRECapture& capture = state_.Groups[group].Captures().Top();
    if (capture.Success && capture.Start != nullptr && capture.End != nullptr) {
      longest = std::max<long long>(longest, capture.End - capture.Start);
    }
  }
  return static_cast<int>(std::min<long long>(LengthCap, reach.Fixed + reach.References * longest));
}

// Lengths are in characters; a width fold may spend two units (a letter and
// its sound mark) on one pattern character. The farthest start is tried
// first; each start must let the body end exactly at p.
const TRENFAState* TREMatchEngine::BeginBehind(const TRENFAState* t, const char16_t*& p) {
  int max = t->BehindReach >= 0 ? BehindReachNow(program_.BehindReaches[t->BehindReach]) : t->Max;
  const int min = program_.HasWidthFold ? 0 : t->Min;
  if (program_.HasWidthFold && max >= 0) max *= 2;
  const char16_t* farthest = p;
  int steps = 0;
  while (farthest > state_.WindowStart && (max < 0 || steps < max)) {
    --farthest;
    if (IsLowSurrogate(*farthest) && farthest > state_.WindowStart && IsHighSurrogate(farthest[-1])) --farthest;
    ++steps;
  }
  if (steps < min) return t->Kind == nkBehindNoMatch ? Head(Head(t->ExtendTo)->TransitTo) : nullptr;
  SaveBeforeNested();
  PushRun(t, p, p);
  TRun& run = runs_.back();
  run.NextStart = AdvanceOne(farthest);
  run.TriesLeft = steps - min;
  p = farthest;
  return Head(t->TransitTo);
}

// What the nested run would find: a look-ahead's body from p; a
// look-behind's body from its one possible start (its fixed length back
// from p, not before the window), ending exactly at p. Nothing is
// captured, so nothing needs saving or restoring.
const TRENFAState* TREMatchEngine::TestLookAround(const TRENFAState* t, TRECode* body, const char16_t* p) {
  const bool behind = t->Kind == nkBehindMatch || t->Kind == nkBehindNoMatch;
  bool bodyMatched = false;
  if (behind) {
    const char16_t* start = p;
    int steps = 0;
    for (; steps < t->Min && start > state_.WindowStart; ++steps) {
      --start;
      if (IsLowSurrogate(*start) && start > state_.WindowStart && IsHighSurrogate(start[-1])) --start;
    }
    int length = 0;
    bodyMatched = steps == t->Min && body->IsEqual(start, length) && start + length == p;
  } else {
    int length = 0;
    bodyMatched = body->IsEqual(p, length);
  }
  const bool positive = t->Kind == nkAheadMatch || t->Kind == nkBehindMatch;
  return bodyMatched == positive ? Head(Head(t->ExtendTo)->TransitTo) : nullptr;
}

const TRENFAState* TREMatchEngine::EndNested(TRunResult result, const char16_t*& p, TRunResult& stop) {
  const TRun finished = runs_.back();
  CutTo(finished.Base);
  runs_.pop_back();
  --nestDepth_;
  const TNestedSave& save = nestedSaves_[nestDepth_];
  const TRENFAState* t = finished.Owner;
  const bool bodyMatched = result != TRunResult::Fail;
  const TRENFAState* after = Head(Head(t->ExtendTo)->TransitTo);
  if (t->Kind != nkSuspend) p = finished.OwnerPosition;
  switch (t->Kind) {
    case nkSuspend:
      if (!bodyMatched) {
        RestoreNestedSave(save);
        return nullptr;
      }
      if (result == TRunResult::Accept) stop = TRunResult::Accept;
      return after;
    case nkAheadMatch:
    case nkBehindMatch:
      if (!bodyMatched) break;
      RestoreFrame(save.Frame);
      return after;
    case nkIfMatch: {
      if (bodyMatched) {
        RestoreFrame(save.Frame);
      } else {
        RestoreNestedSave(save);
      }
      // The end state's chain: the condition's end, then the "yes" branch,
      // then the "no" branch (an empty transition when there is none).
      const TRENFAState* conditionEnd = Head(t->ExtendTo);
      const TRENFAState* branch = bodyMatched ? conditionEnd->Next : conditionEnd->Next->Next;
      return branch == nullptr ? nullptr : Head(branch->TransitTo);
    }
    default:
      break;
  }
  RestoreNestedSave(save);
  const bool behind = t->Kind == nkBehindMatch || t->Kind == nkBehindNoMatch;
  if (behind && !bodyMatched && finished.TriesLeft > 0) {
    // The next start, one character nearer; the save stays in its slot.
    PushRun(t, finished.OwnerPosition, finished.OwnerPosition);
    TRun& run = runs_.back();
    run.NextStart = AdvanceOne(finished.NextStart);
    run.TriesLeft = finished.TriesLeft - 1;
    p = finished.NextStart;
    return Head(t->TransitTo);
  }
  const bool negative = t->Kind == nkAheadNoMatch || t->Kind == nkBehindNoMatch;
  return negative && !bodyMatched ? after : nullptr;
}

const TRENFAState* TREMatchEngine::ExecGoSub(const TRENFAState* t, const char16_t* p) {
  const int group = t->GroupIndex;
  const TRENFAState* begin = nullptr;
  const TRENFAState* end = nullptr;
  if (group > 0) {
    const TGroup& called = state_.Groups[group];
    begin = called.BeginState;
    end = called.EndState;
  } else {
    begin = Head(program_.EntryState);
    end = program_.ExitHead;
  }
  if (begin == nullptr || end == nullptr) return nullptr;
  // A call that reaches the same group again without consuming anything
  // would recurse for ever. Along the active calls positions only go back
  // inside a look-behind (whose depth is bounded anyway), so only the
  // innermost calls made at p need a look.
  for (int f = frame_; f >= 0 && frames_[f].CallPosition == p; f = frames_[f].Parent) {
    if (frames_[f].Group == group) RaiseRuntimeError(sRecursionLoop);
  }
  TFrame frame;
  frame.Group = group;
  frame.End = end;
  frame.Resume = Head(t->TransitTo);
  frame.Parent = frame_;
  frame.SavedCaptures = static_cast<int>(savedCaptures_.size());
  frame.SavedLoops = static_cast<int>(savedLoops_.size());
  frame.CallPosition = p;
  frame.Depth = goSubDepth_ + 1;
  for (int i = 0; i < groupCount_; ++i) savedCaptures_.push_back(*captures_[i]);
  savedLoops_.insert(savedLoops_.end(), loops_.begin(), loops_.end());
  frames_.push_back(frame);
  TickMemory();
  frame_ = static_cast<int>(frames_.size()) - 1;
  goSubDepth_ = frame.Depth;
  // A group's begin shares its chain with the alternatives around the
  // group, which are no alternatives of the call: the group is entered
  // here rather than through that chain.
  return group > 0 ? EnterGroup(begin, p) : begin;
}

const TRENFAState* TREMatchEngine::EnterGroup(const TRENFAState* begin, const char16_t* p) {
  OpenCapture(ChangeCapture(begin->GroupIndex), p);
  return Head(begin->TransitTo);
}

// Leaving a call: the captures and loop counters are those from before the
// call; what the called group captured is not kept.
const TRENFAState* TREMatchEngine::ReturnFromCall() {
  const TFrame frame = frames_[frame_];
  for (int i = 0; i < groupCount_; ++i) ChangeCapture(i) = savedCaptures_[frame.SavedCaptures + i];
  for (size_t i = 0; i < loops_.size(); ++i) ChangeLoop(static_cast<int>(i)) = savedLoops_[frame.SavedLoops + i];
  frame_ = frame.Parent;
  goSubDepth_ = frame_ < 0 ? 0 : frames_[frame_].Depth;
  return frame.Resume;
}

const TRENFAState* TREMatchEngine::ExecAccept(const char16_t* p, TRun& run, TRunResult& stop) {
  for (int i = 1; i < groupCount_; ++i) {
    const TRECapture& current = Capture(i);
    const bool open = current.PendingStart != nullptr && (!current.Success || current.Start != current.PendingStart);
    if (!open) continue;
    TRECapture& capture = ChangeCapture(i);
    capture.Start = capture.PendingStart;
    capture.End = p;
    capture.Success = true;
  }
  if (frame_ >= 0) return ReturnFromCall();
  CutTo(run.Base);
  stop = run.Main ? TRunResult::Stop : TRunResult::Accept;
  return program_.ExitHead;
}

const TRENFAState* TREMatchEngine::ExecThen(const TRENFAState* t, TRun& run) {
  if (t->GroupIndex >= 0) state_.MarkIndex = t->GroupIndex;
  if (t->ExtendTo < 0) {
    CutTo(run.Base);
  } else {
    const TRENFAState* chain = Head(t->ExtendTo);
    auto inChain = [chain](const TRENFAState* candidate) {
      for (const TRENFAState* c = chain; c != nullptr; c = c->Next) {
        if (c == candidate) return true;
      }
      return false;
    };
    int size = static_cast<int>(stack_.size());
    while (size > run.Base && !(stack_[size - 1].Mode == TEntryMode::Resume && inChain(stack_[size - 1].Transition))) --size;
    CutTo(size);
  }
  return Head(t->TransitTo);
}

// Without a handler a callout passes, so that automatic callouts do not make
// every match fail.
bool TREMatchEngine::ExecCallout(const TRENFAState* t, const char16_t*& p) {
  if (!(*state_.OnCallout)) return true;
  int length = 0;
  if (!t->Code->IsEqual(p, length)) return false;
  p += length;
  return true;
}

// Captures, loop counters and call frame before a nested run, kept per
// nesting depth so that no run allocates.
TREMatchEngine::TNestedSave& TREMatchEngine::SaveBeforeNested() {
  if (static_cast<int>(nestedSaves_.size()) <= nestDepth_) nestedSaves_.resize(nestDepth_ + 1);
  TNestedSave& save = nestedSaves_[nestDepth_];
  save.Captures.resize(groupCount_);
  for (int i = 0; i < groupCount_; ++i) save.Captures[i] = *captures_[i];
  save.Loops = loops_;
  save.Frame = frame_;
  return save;
}

void TREMatchEngine::RestoreFrame(int frame) {
  frame_ = frame;
  goSubDepth_ = frame_ < 0 ? 0 : frames_[frame_].Depth;
}

// Only records that differ from the save are changed: most nested runs
// leave every record as it was, and an unchanged one needs no trail entry.
void TREMatchEngine::RestoreNestedSave(const TNestedSave& save) {
  for (int i = 0; i < groupCount_; ++i) {
    const TRECapture& saved = save.Captures[i];
    const TRECapture& now = *captures_[i];
    if (now.Start != saved.Start || now.PendingStart != saved.PendingStart || now.End != saved.End ||
        now.Success != saved.Success) {
      ChangeCapture(i) = saved;
    }
  }
  for (size_t i = 0; i < loops_.size(); ++i) {
    const TLoopRun& saved = save.Loops[i];
    const TLoopRun& now = loops_[i];
    if (now.Count != saved.Count || now.IterationStart != saved.IterationStart || now.StackBase != saved.StackBase) {
      ChangeLoop(static_cast<int>(i)) = saved;
    }
  }
  RestoreFrame(save.Frame);
}

}  // namespace mxre
