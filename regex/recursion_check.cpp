// The parser's check for recursion that never consumes; covered by
// tests/regex/parser_test.cpp and tests/regex/match_test.cpp.
#include "regex/recursion_check.h"

#include <cstdint>
#include <unordered_map>

#include "regex/code_tree.h"

namespace mxre {

namespace {

// The graph of what each group (0 = the whole pattern) may enter before it
// consumes a character: groups it calls, and groups nested in it that it
// may start with. Each tree node is looked at once, so the check is linear
// in the pattern.
class TLeadingGraph {
 public:
  explicit TLeadingGraph(int groupCount) : edges_(static_cast<size_t>(groupCount)) {}

  void AddBody(int group, const TRECode* body) { CollectLeading(body, edges_[group]); }
  // A group on a cycle, or -1.
  int FindCycle() const;

 private:
  bool MayMatchEmpty(const TRECode* code);
  bool ComputeMayMatchEmpty(const TRECode* code);
  void CollectLeading(const TRECode* code, std::vector<int>& edges);

  std::vector<std::vector<int>> edges_;
  std::unordered_map<const TRECode*, bool> mayMatchEmpty_;
};

// Whether the code may match without consuming anything. Unsure cases
// (calls, back references, conditionals) count as consuming, so that only
// plain cases of endless recursion are reported.
bool TLeadingGraph::MayMatchEmpty(const TRECode* code) {
  if (code == nullptr) return true;
  const auto known = mayMatchEmpty_.find(code);
  if (known != mayMatchEmpty_.end()) return known->second;
  const bool result = ComputeMayMatchEmpty(code);
  mayMatchEmpty_.emplace(code, result);
  return result;
}

bool TLeadingGraph::ComputeMayMatchEmpty(const TRECode* code) {
  const TREBinCode* node = AsBinCode(code);
  if (node == nullptr) {
    const TRECodeKind kind = code->Kind();
    return kind != TRECodeKind::Reference && kind != TRECodeKind::NamedReference && code->GetCharLength() == 0;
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

// The groups the code may enter before it consumes anything. A nested group
// is an edge of its own rather than walked again here: its body is added
// under its own number.
void TLeadingGraph::CollectLeading(const TRECode* code, std::vector<int>& edges) {
  const TREBinCode* node = AsBinCode(code);
  if (node == nullptr) return;
  switch (node->Operator) {
    case opGoSub:
    case opGroup:
      edges.push_back(node->GroupIndex);
      return;
    case opConcat:
      CollectLeading(node->Left, edges);
      if (MayMatchEmpty(node->Left)) CollectLeading(node->Right, edges);
      return;
    case opUnion:
      CollectLeading(node->Left, edges);
      CollectLeading(node->Right, edges);
      return;
    case opNoBackTrack:
    case opKeepPattern:
    case opAheadMatch:
    case opAheadNoMatch:
    case opPlus:
    case opStar:
    case opBound:
    case opLoop:
      CollectLeading(node->Left, edges);
      return;
    default:
      return;
  }
}

enum class TVisit : uint8_t { New, OnPath, Done };

// Depth-first search with a heap stack, as a chain of calls may be as long
// as the pattern.
int TLeadingGraph::FindCycle() const {
  const int groupCount = static_cast<int>(edges_.size());
  std::vector<TVisit> visit(edges_.size(), TVisit::New);
  struct TStep {
    int Group;
    size_t NextEdge;
  };
  std::vector<TStep> path;
  for (int start = 0; start < groupCount; ++start) {
    if (visit[start] != TVisit::New) continue;
    visit[start] = TVisit::OnPath;
    path.push_back({start, 0});
    while (!path.empty()) {
      TStep& step = path.back();
      const std::vector<int>& edges = edges_[step.Group];
      if (step.NextEdge == edges.size()) {
        visit[step.Group] = TVisit::Done;
        path.pop_back();
        continue;
      }
      const int target = edges[step.NextEdge++];
      if (target < 0 || target >= groupCount) continue;
      if (visit[target] == TVisit::OnPath) return target;
      if (visit[target] == TVisit::New) {
        visit[target] = TVisit::OnPath;
        path.push_back({target, 0});
      }
    }
  }
  return -1;
}

}  // namespace

int FindNeverEndingRecursion(const TRECode* root, const std::vector<TGroupBody>& groups, int groupCount) {
  if (groupCount <= 0) return -1;
  TLeadingGraph graph(groupCount);
  graph.AddBody(0, root);
  for (const TGroupBody& group : groups)
    if (group.Number > 0 && group.Number < groupCount) graph.AddBody(group.Number, group.Body);
  return graph.FindCycle();
}

}  // namespace mxre
