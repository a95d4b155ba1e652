#pragma once
#include <vector>

#include "regex/code_tree.h"
#include "regex/match_state.h"
#include "regex/program.h"

namespace mxre {

class TREParser;

// Length range of a part of the pattern in characters. Min -1 = unknown,
// Max -1 = unbounded.
struct TREMatchLenStateRec {
  int Min = 0;
  int Max = 0;
};

// Turns the parser's code tree into a program: the transition graph the
// match engine interprets, with length ranges and optimisation records
// collected on the way.
class TRENFA {
 public:
  TRENFA(TREMatchState& state, TREProgram& program);
  void Compile(TREParser& parser);

 private:
  // What GenerateStateList carries down and back up for one node.
  struct TContext {
    bool LeadAllowed = true;
    bool Optional = false;
    int Group = 0;
    int Offset = 0;  // characters from the attempt start; -1 = not fixed
    TREMatchLenStateRec Length;
    int Branch = 0;
  };

  TRENFAState* AddTransition(TRENFAKind kind, int from, int to, TRECode* code, int groupIndex, bool inBranch,
                             int min = 0, int max = 0);
  int GetNumber();
  void PushState(int from, int to, int newExit, int newEntry);
  void PopState();

  void GenerateStateList(TRECode* code, int from, int to, TContext& context);
  void GenerateLeaf(TRECode* code, int from, int to, TContext& context);
  void GenerateUnion(TREBinCode* node, int from, int to, TContext& context);
  void GenerateGroup(TREBinCode* node, int from, int to, TContext& context);
  void GenerateRepeat(TREBinCode* node, int from, int to, TContext& context);
  void GenerateLoop(TREBinCode* node, int from, int to, TContext& context);
  void GenerateNested(TREBinCode* node, TRENFAKind kind, int from, int to, TContext& context);
  void GenerateGoSub(TREBinCode* node, int from, int to, TContext& context);
  void GenerateIfMatch(TREBinCode* node, int from, int to, TContext& context);
  void GenerateIfThen(TREBinCode* node, int from, int to, TContext& context);
  void GenerateDefine(TREBinCode* node, int from, int to, TContext& context);
  void GenerateVerb(TREBinCode* node, TRENFAKind kind, int from, int to, TContext& context);
  bool RewriteLeadingAny(TREBinCode* node, int from, TContext& context);

  void AddRecord(TRECode* code, TREOptimizeDataKind kind, const TContext& context);
  void AddPositionalRecord(TRECode* code, int from, int to, const TContext& context);
  int NewLoopItem(TRENFAState* transition);
  int ResolveGroup(const TREBinCode* node) const;

  // The length pre-pass for sub-routine calls to groups defined later.
  TREMatchLenStateRec CalculateGroupLength(const TRECode* code);
  TREMatchLenStateRec LeafLength(const TRECode* code) const;

  TREMatchState& state_;
  TREProgram& program_;
  TREParser* parser_ = nullptr;
  int entry_ = 0;
  int exit_ = 1;
  std::vector<int> entryStack_;
  std::vector<int> exitStack_;
  struct TPushed {
    bool Entry;
    bool Exit;
  };
  std::vector<TPushed> pushed_;
  // Source states of the alternations being generated, innermost last.
  std::vector<int> alternations_;
  int branchCounter_ = 0;
  std::vector<int> openLoops_;
  bool acceptSeen_ = false;
  std::vector<TREMatchLenStateRec> groupLengths_;
};

// Length arithmetic shared by generation, the pre-pass and the look-behind
// reach, capped at LengthCap.
int AddCapped(int a, int b);
int MulCapped(int a, int b);
TREMatchLenStateRec AddLengths(TREMatchLenStateRec a, TREMatchLenStateRec b);
TREMatchLenStateRec AlternateLengths(TREMatchLenStateRec a, TREMatchLenStateRec b);
TREMatchLenStateRec RepeatLengths(TREMatchLenStateRec body, int min, int max);

}  // namespace mxre
