// The NFA builder's records of fixed leaves for the optimiser; covered by
// tests/regex/nfa_test.cpp and tests/regex/optimize_test.cpp.
#include "regex/optimize_data.h"

#include "regex/code.h"

namespace mxre {

namespace {

// True for a single-character leaf or a literal-run leaf; only such leaves may displace a branch's
// first anchor candidate.
bool IsTextCode(const TRECode* code) { return code->Kind() == TRECodeKind::Char || code->Kind() == TRECodeKind::Literal; }

}  // namespace

// Records are kept in the order they are added, and GetAnchorCode relies on that order when it
// picks the first candidate per branch.
void TREOptimizeDataCollection::Add(TRECode* code, TREOptimizeDataKind kind, int branch, int offset) {
  auto data = std::make_unique<TREOptimizeData>();
  data->Code = code;
  data->Kind = kind;
  data->Branch = branch;
  data->Offset = offset;
  items_.push_back(std::move(data));
}

void TREOptimizeDataCollection::GetLeadCode(int branchCount, TREOptimizeDataList& list) const {
  list.clear();
  // Index 0 stands for the whole pattern and indexes 1..branchCount for the alternatives; a record
  // with an out-of-range branch is still listed but not counted.
  std::vector<bool> hasLead(branchCount + 1, false);
  for (const auto& item : items_) {
    if (item->Kind != odkLead) continue;
    list.push_back(item.get());
    if (item->Branch >= 0 && item->Branch <= branchCount) hasLead[item->Branch] = true;
  }
  // A lead in branch 0 keeps the list. Otherwise every alternative needs one: with branchCount 2
  // and leads only in branch 1, the list is emptied.
  if (branchCount > 0 && !hasLead[0]) {
    for (int branch = 1; branch <= branchCount; ++branch) {
      if (!hasLead[branch]) {
        list.clear();
        return;
      }
    }
  }
}

const TREOptimizeData* TREOptimizeDataCollection::GetTailCode() const {
  const TREOptimizeData* tail = nullptr;
  for (const auto& item : items_) {
    if (item->Kind != odkTail || item->Branch != 0) continue;
    // The comparison is strict, so on equal lengths the earlier record stays.
    if (tail == nullptr || item->Code->GetLength() > tail->Code->GetLength()) tail = item.get();
  }
  return tail;
}

void TREOptimizeDataCollection::GetAnchorCode(int branchCount, TREOptimizeDataList& list) const {
  list.clear();
  std::vector<const TREOptimizeData*> candidates(branchCount + 1, nullptr);
  for (const auto& item : items_) {
    // Normal records count in any branch, but tail records count only inside an alternative.
    const bool eligible = item->Kind == odkNormal || (item->Kind == odkTail && item->Branch > 0);
    if (!eligible || item->Branch < 0 || item->Branch > branchCount) continue;
    const TREOptimizeData*& slot = candidates[item->Branch];
    if (slot == nullptr) {
      slot = item.get();
      continue;
    }
    if (!IsTextCode(item->Code)) continue;
    // A literal is only given up for a longer one.
    if (slot->Code->Kind() == TRECodeKind::Literal && item->Code->Kind() == TRECodeKind::Literal &&
        item->Code->GetLength() <= slot->Code->GetLength()) {
      continue;
    }
    // A later text leaf takes the slot; only a literal holding it resists a literal that is not
    // longer.
    slot = item.get();
  }
  // Alternatives are listed in branch order only when all of 1..branchCount have a candidate;
  // branch 0's candidate is appended last either way.
  if (branchCount > 0) {
    bool complete = true;
    for (int branch = 1; branch <= branchCount; ++branch) complete = complete && candidates[branch] != nullptr;
    if (complete) {
      for (int branch = 1; branch <= branchCount; ++branch) list.push_back(candidates[branch]);
    }
  }
  if (candidates[0] != nullptr) list.push_back(candidates[0]);
}

}  // namespace mxre
