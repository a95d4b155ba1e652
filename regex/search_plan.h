#pragma once
#include <cstdint>
#include <vector>

#include "regex/attempt_prefix.h"
#include "regex/groups.h"
#include "regex/lead_map.h"
#include "regex/literal_trie.h"
#include "regex/offset_literals.h"
#include "regex/options.h"
#include "regex/program.h"
#include "regex/quick_search.h"
#include "regex/straight_program.h"

namespace mxre {

class TRECode;

// These modes keep the names they have always had, misspellings included
// (pmExitst is "a literal exists ahead"): other code and readers know them
// by these.

// Where match attempts may start (chosen after compilation).
enum TRELeadCharMode : uint8_t {
  lcmNone,
  lcmFirstLiteral,
  lcmSimple,
  lcmTextTop,
  lcmLineTop,
  lcmHasLead,
  lcmMap,
  lcmAnchor,
  lcmBehindLiteral,
  lcmLiteralSet,
  lcmOffsetLiterals,
};

// What a search checks before any attempt.
enum TREPreMatchMode : uint8_t { pmNone, pmTail, pmExitst, pmBranch };

// Key layout of the memo: transition serial in the low SerialBits bits, the
// loop counter part in the next LoopKeyBits, then one bit that tells a
// transition reached by straight execution from one resumed from the
// back-track stack (the two are recorded at different moments of the same
// visit), and the subject offset above.
inline constexpr int SerialBits = 20;
inline constexpr int LoopKeyBits = 12;
inline constexpr uint64_t LoopKeyLimit = uint64_t{1} << LoopKeyBits;

// A test of the position alone that every attempt begins with (see
// FindLeadTest in optimize.cpp); no code when there is none.
struct TRELeadTest {
  TRECode* Code = nullptr;
  bool Behind = false;    // Code tests the character before the position
  bool Negative = false;  // a negative look-behind: fails where Code matches
};

// Per transition: whether the memo may key it, and per enclosing loop the
// counter above which counts act alike (the radix of its part of the key).
struct TREMemoLayout {
  bool Usable = false;
  std::vector<int> ClampMax;
};

// A test an attempt must pass where it starts to succeed: a code that must
// match there, or a one-code look-around (with its body code) that must hold.
struct TREAttemptTest {
  TRECode* Code;
  const TRENFAState* LookAround;
};

// How searches with one compiled program go: chosen once after compiling
// (optimize.cpp) and only read while searching. The searchers are compiled
// when the plan is built, so their const Find serves every search.
struct TRESearchPlan {
  TRELeadCharMode LeadCharMode = lcmNone;
  TREPreMatchMode PreMatchMode = pmNone;
  // The literal of lcmFirstLiteral and lcmSimple, or of the lead
  // look-behind (lcmBehindLiteral).
  TREQuickSearch LeadLiteral;
  // The pre-match literals (pmTail, pmExitst, pmBranch), or the anchor
  // literal (lcmAnchor).
  TREQuickSearchCollection PreMatchLiterals;
  // The literals one of which begins every attempt (lcmLiteralSet).
  TREQuickSearchCollection LeadLiterals;
  TRELeadMap LeadMap;
  // lcmMap: when every attempt begins with one of more literals than
  // lcmLiteralSet searches for, all comparing plainly, the tree of them;
  // starts the map lets through where none begins are passed over.
  TRELiteralTrie LeadTrie;
  // lcmAnchor, lcmLineTop, lcmOffsetLiterals: the lead map was built too and
  // filters the starts.
  bool ExtraLeadMap = false;
  // Codes of which one must match where an attempt starts (lcmHasLead).
  std::vector<const TRECode*> LeadCodes;
  // Characters from the attempt start to the lead literal, and at most to
  // the anchor literal.
  int LeadOffset = 0;
  int AnchorOffset = 0;
  // The repeat every attempt begins with, when a failed attempt lets the
  // search jump its run (null otherwise), and the unit what follows it must
  // begin with (0 = not known).
  const TRENFAState* LeadRepeat = nullptr;
  char16_t LeadRepeatFollower = 0;
  TRELeadTest LeadTest;
  // Under run-time optimisation, for a program that is not straight: the
  // units its attempts begin with at fixed offsets; a start that fails them
  // gets no attempt.
  TREAttemptPrefix AttemptPrefix;
  // Per transition serial: the test the way on from that state head must
  // pass first (null = none known; empty when the search is not optimised).
  std::vector<TRECode*> FirstTests;
  // Per transition serial: the memo key layout.
  std::vector<TREMemoLayout> MemoLayout;
  // Per loop: nothing after its way out can fail (see NothingCanFailAfter).
  std::vector<bool> FinalLoops;
  // Per loop, under run-time optimisation: the way out of a greedy or
  // possessive general loop, in no other loop, whose body is one code
  // matching one character at a time (null for any other loop). Such a
  // loop runs as a repeat of that code: '(?:x)*' and a '*' inside a
  // capture group are general loops in the graph.
  std::vector<const TRENFAState*> LeafLoopExits;
  // Per transition (by serial), under run-time optimisation: the body code
  // of a look-around that is that one code (a look-behind also of one fixed
  // length, without width folds); null for every other transition.
  std::vector<TRECode*> OneCodeLookArounds;
  // Under run-time optimisation: the tests an attempt must pass where it
  // starts (see PrepareAttemptTests in optimize.cpp).
  std::vector<TREAttemptTest> AttemptTests;
  // Under run-time optimisation, when the program is straight: its steps.
  bool Straight = false;
  TREStraightProgram StraightProgram;
  // lcmOffsetLiterals: the literals one of which lies OffsetLiterals.Offset()
  // characters after every match start.
  TREOffsetLiterals OffsetLiterals;
};

// Runs after every compilation: under run-time optimisation makes repeats
// possessive where that loses no match, then builds the plan for searches
// with the program from a const view of it. groups tell which groups are
// referenced back.
void OptimizeProgram(TREProgram& program, const TGroupCollection& groups, TOptimizeKind kind, TRESearchPlan& plan);

}  // namespace mxre
