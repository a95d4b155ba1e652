// The parser's check for recursion that never consumes; covered by
// tests/regex/parser_test.cpp and tests/regex/match_test.cpp.
#include "regex/recursion_check.h"

#include "regex/code_tree.h"

namespace mxre {

namespace {

// Whether the code may match without consuming anything. Unsure cases
// (calls, back references, conditionals) count as consuming, so that only
// plain cases of endless recursion are reported.
bool MayMatchEmpty(const TRECode* code) {
  if (code == nullptr) return true;
  const TREBinCode* node = AsBinCode(code);
  if (node == nullptr) {
    const TRECodeKind kind = code->Kind();
    return kind != rckReference && kind != rckNamedReference && code->GetCharLength() == 0;
  }
  switch (node->Operator) {
    case opEmply:
    case opAheadMatch:
    case opAheadNoMatch:
    case opBehindMatch:
    case opBehindNoMatch:
    case opDefine:
    case opPrune:
    case opSkip:
    case opMark:
    case opThen:
    case opCommint:
      return true;
    case opConcat:
      return MayMatchEmpty(node->Left) && MayMatchEmpty(node->Right);
    case opUnion:
      return MayMatchEmpty(node->Left) || MayMatchEmpty(node->Right);
    case opGroup:
    case opNoBackTrack:
    case opKeepPattern:
      return MayMatchEmpty(node->Left);
    case opPlus:
    case opStar:
    case opBound:
    case opLoop:
      return node->Min == 0 || MayMatchEmpty(node->Left);
    default:
      return false;
  }
}

// The groups the code may call before it consumes anything.
void CollectLeadingCalls(const TRECode* code, std::vector<int>& calls) {
  const TREBinCode* node = AsBinCode(code);
  if (node == nullptr) return;
  switch (node->Operator) {
    case opGoSub:
      calls.push_back(node->GroupIndex);
      return;
    case opConcat:
      CollectLeadingCalls(node->Left, calls);
      if (MayMatchEmpty(node->Left)) CollectLeadingCalls(node->Right, calls);
      return;
    case opUnion:
      CollectLeadingCalls(node->Left, calls);
      CollectLeadingCalls(node->Right, calls);
      return;
    case opGroup:
    case opNoBackTrack:
    case opKeepPattern:
    case opAheadMatch:
    case opAheadNoMatch:
    case opPlus:
    case opStar:
    case opBound:
    case opLoop:
      CollectLeadingCalls(node->Left, calls);
      return;
    default:
      return;
  }
}

enum TVisit : uint8_t { vNew, vOnPath, vDone };

// Depth-first search for a cycle in the leading-call graph; returns a group
// on the cycle or -1.
int FindCycle(int group, const std::vector<std::vector<int>>& calls, std::vector<TVisit>& visit) {
  visit[group] = vOnPath;
  for (int target : calls[group]) {
    if (target < 0 || target >= static_cast<int>(calls.size())) continue;
    if (visit[target] == vOnPath) return target;
    if (visit[target] == vNew) {
      const int found = FindCycle(target, calls, visit);
      if (found >= 0) return found;
    }
  }
  visit[group] = vDone;
  return -1;
}

}  // namespace

int FindNeverEndingRecursion(const TRECode* root, const std::vector<TGroupBody>& groups, int groupCount) {
  if (groupCount <= 0) return -1;
  std::vector<std::vector<int>> calls(static_cast<size_t>(groupCount));
  CollectLeadingCalls(root, calls[0]);
  for (const TGroupBody& group : groups)
    if (group.Number > 0 && group.Number < groupCount) CollectLeadingCalls(group.Body, calls[group.Number]);
  std::vector<TVisit> visit(static_cast<size_t>(groupCount), vNew);
  for (int group = 0; group < groupCount; ++group) {
    if (visit[group] != vNew) continue;
    const int found = FindCycle(group, calls, visit);
    if (found >= 0) return found;
  }
  return -1;
}

}  // namespace mxre
