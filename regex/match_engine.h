#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "regex/groups.h"
#include "regex/match_state.h"
#include "regex/memo_table.h"
#include "regex/program.h"
#include "regex/search_plan.h"
#include "regex/straight_program.h"
#include "regex/straight_runner.h"

namespace mxre {

class TRECode;

// Back-tracks a run makes before its memo is switched on.
inline constexpr int MemoAfterBacktracks = 32;
// Growth steps between two measurements of the memory an attempt holds (a
// power of two).
inline constexpr unsigned MemoryCheckInterval = 1024;
// Each memo table may take this share (1/n) of the memory limit; a key
// costs about this many bytes at the table's highest load.
inline constexpr size_t MemoShareOfMemoryLimit = 8;
inline constexpr size_t MemoBytesPerKey = 64;

// Runs a compiled program over the subject of its match state as its
// search plan says: a backtracking interpreter over the transition graph
// with an explicit back-track stack, a trail of the captures and loop
// counters it changed, a call stack for sub-routine calls, and a
// per-position memo that keeps nested quantifiers from retrying the same
// (transition, position) pair. It holds only the state of searches; the
// program and plan are read, never changed.
//
// Like the plan's modes (search_plan.h), the class keeps the name it has
// always had.
class TREMatchEngine final : public TRECallStack {
 public:
  // The engine keeps all three references; the plan must be rebuilt
  // (OptimizeProgram) and the memo cleared whenever the program changes.
  TREMatchEngine(TREMatchState& state, const TREProgram& program, const TRESearchPlan& plan);
  ~TREMatchEngine();

  // The whole search from start; group 0 holds the match on success.
  bool Match(const char16_t* start);
  // One attempt at p.
  bool MatchEntry(const char16_t*& p);
  // Forgets the memo and what searches learnt about the subject (new
  // subject or plan, or a search from a chosen position).
  void ClearMemo();
  // Sub-routine calls active right now (0 = none) and the innermost one's group.
  int GoSubDepth() const override;
  int GoSubGroupIndex() const override;

 private:
  // --- run-time records ----------------------------------------------------
  struct TLoopRun {
    int Count = 0;
    const char16_t* IterationStart = nullptr;
    int StackBase = 0;  // stack size when the loop began (possessive cut)
  };
  // TEntryMode::RepeatEnds: the shorter ends of a repeat of a code that matches one
  // character at a time, from Position down to Low, in one entry.
  enum class TEntryMode : uint8_t { Resume, LoopExit, LoopBody, RepeatEnds };
  struct TEntry {
    const TRENFAState* Transition;
    const char16_t* Position;
    int CaptureMark;  // trail sizes when pushed: popping unwinds to them
    int LoopMark;
    int Frame;  // call frame in force when pushed
    TEntryMode Mode;
    const char16_t* Low = nullptr;
    uint64_t Serial = 0;  // unique per push
  };
  // A value as it was before a change, kept until the entries pushed
  // before the change are gone.
  struct TCaptureChange {
    int Index;
    uint64_t Stamp;
    TRECapture Old;
  };
  struct TLoopChange {
    int Index;
    uint64_t Stamp;
    TLoopRun Old;
  };
  struct TFrame {
    int Group;
    const TRENFAState* End;
    const TRENFAState* Resume;
    int Parent;
    int SavedCaptures;  // offset into savedCaptures_ of the caller's captures
    int SavedLoops;     // offset into savedLoops_ of the caller's loop counters
    const char16_t* CallPosition;
    int Depth;
  };
  enum class TRunResult { Fail, Stop, Accept };
  // Extent of the last run of a repeat: (transition, loop key) -> [start, end].
  struct TExtent {
    const char16_t* Start = nullptr;
    const char16_t* End = nullptr;
  };
  // One run of the program: the attempt itself, or the body of an atomic
  // group, look-around or condition met inside an enclosing run. Runs are
  // kept in runs_, not on the machine stack, so nesting is bounded only by
  // the memory limit.
  struct TRun {
    int Base = 0;  // stack entries below this belong to enclosing runs
    int Depth = 0;  // nesting depth of this run (0 = the attempt itself)
    bool Main = false;
    // Look-behind bodies must end exactly here; other ends are retried.
    const char16_t* RequiredEnd = nullptr;
    bool MemoAllowed = false;
    int Backtracks = 0;
    TREMemoTable<bool>* Memo = nullptr;
    TREMemoTable<TExtent>* Extents = nullptr;
    // The transition that began a nested run and the position it was met at.
    const TRENFAState* Owner = nullptr;
    const char16_t* OwnerPosition = nullptr;
    // Look-behind: where the next try starts and the tries left after this.
    const char16_t* NextStart = nullptr;
    int TriesLeft = 0;
  };

  bool MatchStart(const char16_t*& p);
  // One attempt at p. Defined here, so that every search loop calls the
  // straight runner directly: a straight attempt tests its first step
  // before it is set up, which does what the attempt tests would.
  bool TryAt(const char16_t* p) {
    if (plan_.Straight) return straightRunner_.Run(*this, plan_.StraightProgram, p, state_.WindowEnd);
    return TryGeneralAt(p);
  }
  // An attempt of the general run, after the plan's attempt tests; a call
  // of its own, so that a straight attempt sets up nothing it needs.
  [[gnu::noinline]] bool TryGeneralAt(const char16_t* p);
  // The searches of the plan's lead mode from start, and what every search
  // does when it ends.
  bool SearchStarts(const char16_t* start);
  bool EndSearch(bool matched);
  void KeepMemoOfThisWindow();
  // What every attempt sets up (the general run sets up more), and records
  // when it matched ending at p.
  void BeginAttempt(const char16_t* p);
  void BeginGeneralAttempt(const char16_t* p);
  void RecordWholeMatch(const char16_t* p);
  // What the straight runner asks of the engine (see straight_runner.h).
  friend class TREStraightRunner;
  TRECapture& ChangeCaptureUndoably(int group);
  int CaptureMark() const { return static_cast<int>(captureTrail_.size()); }
  void UndoCaptures(int mark) { Unwind(mark, static_cast<int>(loopTrail_.size())); }
  bool LookAroundHolds(const TRENFAState* t, TRECode* body, const char16_t* p) {
    return TestLookAround(t, body, p) != nullptr;
  }
  TRunResult MatchCore(const TRENFAState* current, const char16_t*& p);
  // Executes one transition; returns the next one or nullptr on failure.
  const TRENFAState* MatchPrim(const TRENFAState* t, const char16_t*& p, TRun& run, TRunResult& stop);
  const TRENFAState* Head(int state) const;
  const TRENFAState* MatchCharacter(const TRENFAState* t, const char16_t*& p, TRun& run);

  const TRENFAState* ExecRepeat(const TRENFAState* t, const char16_t*& p, TRun& run);
  // The repeat of `code` from p that `t` (a repeat transition, or a general
  // loop around that one code) stands for; goes on at target.
  const TRENFAState* RepeatCode(const TRENFAState* t, TRECode* code, int min, int max,
                                const TRENFAState* target, const char16_t*& p, TRun& run);
  const TRENFAState* ExecLoop(const TRENFAState* t, TRun& run);
  const TRENFAState* ExecLoopExit(const TRENFAState* exit, const char16_t*& p, TRun& run);
  const TRENFAState* LeaveLoop(const TRENFAState* exit, TRun& run);
  // A nested run begins: the run is pushed on runs_ and its first
  // transition returned (nullptr when a look-behind has no start to try).
  const TRENFAState* BeginNested(const TRENFAState* t, const char16_t*& p);
  int BehindReachNow(const TREBehindReach& reach) const;
  const TRENFAState* BeginBehind(const TRENFAState* t, const char16_t*& p);
  bool LookAheadFailsAtOnce(const TRENFAState* t, const char16_t* p) const;
  // The first test of the way on from a state head (see FirstTestOf in
  // optimize.cpp); null when unknown or when the search is not optimised.
  TRECode* FirstTest(const TRENFAState* head) const;
  const char16_t* LongestPassingEnd(const TRENFAState* resumed, const char16_t* from, const char16_t* low) const;
  // A look-around whose body is one code, decided by testing that code
  // here instead of in a nested run: returns where the owner goes on.
  const TRENFAState* TestLookAround(const TRENFAState* t, TRECode* body, const char16_t* p);
  void PushRun(const TRENFAState* owner, const char16_t* ownerPosition, const char16_t* requiredEnd);
  // The innermost nested run ended with result: returns where its owner
  // goes on (nullptr = fails); stop turns Accept when an atomic group's
  // body accepted, which ends the enclosing run too.
  const TRENFAState* EndNested(TRunResult result, const char16_t*& p, TRunResult& stop);
  const TRENFAState* ExecGoSub(const TRENFAState* t, const char16_t* p);
  const TRENFAState* ReturnFromCall();
  const TRENFAState* EnterGroup(const TRENFAState* begin, const char16_t* p);
  const TRENFAState* ExecAccept(const char16_t* p, TRun& run, TRunResult& stop);
  const TRENFAState* ExecThen(const TRENFAState* t, TRun& run);
  bool ExecCallout(const TRENFAState* t, const char16_t*& p);
  void PushAlternatives(const TRENFAState* t, const char16_t* p, TRun& run);

  // --- back-track stack ----------------------------------------------------
  void Push(const TRENFAState* t, const char16_t* p, TRun& run, TEntryMode mode = TEntryMode::Resume);
  // One entry for the ends of a repeat from longest down to shortest.
  void PushRepeatEnds(const TRENFAState* target, const char16_t* longest, const char16_t* shortest);
  bool Pop(TRun& run, const TRENFAState*& t, const char16_t*& p);
  void CutTo(int size);
  void PushEntry(TEntry entry);
  // The capture or loop record about to change: its value is put on the
  // trail once per back-track entry, so popping can put it back.
  TRECapture& ChangeCapture(int group);
  TLoopRun& ChangeLoop(int loop);
  void Unwind(int captureMark, int loopMark);
  // After a cut: keeps only the first change per record above the top
  // entry's marks, so repeated cuts do not make the trail grow.
  void CompactTrail();

  // --- limits ----------------------------------------------------------------
  void CountAgainstMatchLimit();
  // Called where the held memory grows; measures it now and then.
  void TickMemory() {
    if ((++memoryTicks_ & (MemoryCheckInterval - 1)) == 0) CheckMemory();
  }
  void CheckMemory() const;
  size_t HeldBytes() const;

  // --- memo ------------------------------------------------------------------
  bool MemoKey(const TRENFAState* t, const char16_t* p, uint64_t& key) const;
  void CountBacktrack(TRun& run);
  void ForgetMainMemo();
  // True when (t, p) was already tried in this run; records it otherwise.
  bool Visited(TRun& run, const TRENFAState* t, const char16_t* p, bool reached);
  bool WasVisited(TRun& run, const TRENFAState* t, const char16_t* p) const;
  struct TRepeatMemo {
    bool Cacheable = false;
    uint64_t Key = 0;
    const char16_t* KnownStart = nullptr;
    const char16_t* KnownEnd = nullptr;
  };
  // extentsUsable: the repeat may take any number of characters from its
  // start (at most one of them mandatory), so its runs' extents may be kept.
  bool RepeatAlreadyCovered(TRun& run, const TRENFAState* t, const TRECode* code, bool extentsUsable,
                            const char16_t* p, TRepeatMemo& memo);
  // The memo only skips work proven useless, so forgetting it never changes
  // an answer: a table that reached its share of the memory limit starts
  // over instead of growing (the match limit still bounds the time).
  template <class TValue>
  void KeepInMemoBudget(TREMemoTable<TValue>& memo) {
    if (memo.Size() * MemoBytesPerKey >= state_.MemoryLimit / MemoShareOfMemoryLimit) memo.Clear();
  }

  // --- captures --------------------------------------------------------------
  TRECapture& Capture(int group) { return *captures_[group]; }
  void BindCaptures();
  // Before a search: binds the captures and sizes the per-group and
  // per-loop records (all reset when the program changed). The groups and
  // their capture records stay where they are until the next compilation,
  // which clears the memo, so that is when they are bound again.
  void PrepareRecords();
  // Before an attempt: the captures and loop counters an earlier attempt
  // changed go back to their initial values; the others still have them.
  void ResetTouchedRecords();
  struct TNestedSave {
    std::vector<TRECapture> Captures;
    std::vector<TLoopRun> Loops;
    int Frame = -1;
  };
  TNestedSave& SaveBeforeNested();
  void RestoreNestedSave(const TNestedSave& save);
  void RestoreFrame(int frame);

  // --- start positions (search_starts.cpp) -----------------------------------
  // The pre-match check of the plan, before any attempt: false when no
  // attempt from p can match; pmTail may end the window early.
  bool IsPreMatch(const char16_t* p);
  bool LiteralFollows(int index, const char16_t* p);
  bool IsLeadStrings(const char16_t* p) const;
  const char16_t* TryCandidate(const char16_t* p, bool& matched);
  bool SearchEveryPosition(const char16_t* p);
  bool SearchFirstLiteral(const char16_t* p);
  bool SearchSimple(const char16_t* p);
  bool SearchLineTop(const char16_t* p);
  bool SearchLeadTest(const char16_t* p);
  bool SearchAnchor(const char16_t* p);
  bool SearchBehindLiteral(const char16_t* p);
  bool SearchLiteralSet(const char16_t* p);
  bool SearchOffsetLiterals(const char16_t* p);
  const char16_t* NextStart(const char16_t* attempt) const;
  const char16_t* AdvanceOne(const char16_t* p) const;
  // Most plans have no lead test: a start then costs no call here.
  bool FailsLeadTest(const char16_t* p) const { return plan_.LeadTest.Code != nullptr && LeadTestFails(p); }
  bool LeadTestFails(const char16_t* p) const;
  const char16_t* PastFailedLeadTest(const char16_t* p) const;
  const char16_t* PassLeadRepeatRun(const char16_t* p);
  const char16_t* NextFollower(const char16_t* p);
  const char16_t* LeadRunStart(const char16_t* end, const char16_t* limit) const;
  bool LeadMissing(const char16_t* q) const;
  const char16_t* NextLineTopBreak(const char16_t* p) const;
  bool InsidePair(const char16_t* q, const char16_t* start) const;
  const char16_t* StepBack(const char16_t* p, int characters, const char16_t* limit) const;

  TREMatchState& state_;
  const TREProgram& program_;
  const TRESearchPlan& plan_;
  int groupCount_ = 0;
  bool recordsPrepared_ = false;

  // --- what searches of one subject learn about it ---------------------------
  // The window end a pmTail check cut off, put back when the search ends.
  const char16_t* savedWindowEnd_ = nullptr;
  // Last occurrence of the pmTail literal found for this subject and window
  // end: searches that start before it (ExecNext) need not look again.
  const char16_t* tailWindowEnd_ = nullptr;
  const char16_t* tailLastStart_ = nullptr;
  const char16_t* tailLastEnd_ = nullptr;
  // Per pre-match literal (pmExitst, pmBranch) and per lead literal: the
  // first occurrence at or after From (null = none), for this subject and
  // window end.
  struct TLiteralFound {
    const char16_t* From = nullptr;
    const char16_t* At = nullptr;
  };
  std::vector<TLiteralFound> preMatchFound_;
  std::vector<TLiteralFound> leadLiteralFound_;
  const char16_t* literalSubject_ = nullptr;
  const char16_t* literalWindowEnd_ = nullptr;
  void KeepLiteralsOfThisSubject();
  const char16_t* NextOccurrence(const TREQuickSearchCollection& searchers, std::vector<TLiteralFound>& known,
                                 int index, const char16_t* p);

  // Runs the attempts of straight programs; keeps its own open choices.
  TREStraightRunner straightRunner_;

  // Run state of one attempt.
  std::vector<TRECapture*> captures_;
  std::vector<TLoopRun> loops_;
  std::vector<TEntry> stack_;
  // deque: MatchPrim holds a reference to the current run while it pushes
  // a nested one.
  std::deque<TRun> runs_;
  std::vector<const char16_t*> repeatEnds_;
  std::vector<TCaptureChange> captureTrail_;
  std::vector<TLoopChange> loopTrail_;
  // Serial of the push after which each record was last put on the trail,
  // and of the entry on top of the stack (0 = none).
  std::vector<uint64_t> captureStamps_;
  std::vector<uint64_t> loopStamps_;
  uint64_t pushSerial_ = 0;
  uint64_t topSerial_ = 0;
  // topSerial_ while the stack is empty: a new serial per attempt, so that
  // the stamps left by earlier attempts never match it.
  uint64_t attemptSerial_ = 0;
  // Captures and loop counters changed since their last reset.
  std::vector<int> touchedCaptures_;
  std::vector<int> touchedLoops_;
  std::vector<bool> captureTouched_;
  std::vector<bool> loopTouched_;
  // Scratch marks of CompactTrail.
  std::vector<uint64_t> captureSeen_;
  std::vector<uint64_t> loopSeen_;
  uint64_t compaction_ = 0;
  // deque: SaveBeforeNested hands out references that stay valid as it grows.
  std::deque<TNestedSave> nestedSaves_;
  // Memo of the nested run at each depth, reused from run to run.
  struct TNestedMemo {
    TREMemoTable<bool> Visited;
    TREMemoTable<TExtent> Extents;
  };
  std::deque<TNestedMemo> nestedMemos_;
  std::vector<TFrame> frames_;
  std::vector<TRECapture> savedCaptures_;
  std::vector<TLoopRun> savedLoops_;
  int frame_ = -1;
  int goSubDepth_ = 0;
  int nestDepth_ = 0;
  const char16_t* skipPosition_ = nullptr;
  int pendingSkipName_ = -1;
  bool attemptCommitted_ = false;
  uint64_t backtracks_ = 0;  // of the current search
  unsigned memoryTicks_ = 0;

  TREMemoTable<bool> mainMemo_;
  bool mainMemoActive_ = false;
  int mainBacktracks_ = 0;  // in the current attempt, until the memo is on
  TREMemoTable<TExtent> mainExtents_;
  const char16_t* memoWindowStart_ = nullptr;
  const char16_t* memoWindowEnd_ = nullptr;
  const char16_t* memoSubject_ = nullptr;
  const char16_t* memoGlobalPos_ = nullptr;  // where \G held (programs with \G)
  // False while a search runs: one that ended by an exception left its
  // path in the main memo.
  bool memoSettled_ = true;
  // The lead repeat's follower unit (see PassLeadRepeatRun), for this
  // subject and window end as the literals above.
  TLiteralFound followerFound_;
};

}  // namespace mxre
