// The literal tree of a search plan (many lead literals asked at once);
// covered by tests/regex/optimize_test.cpp and optimize_modes_test.cpp.
#include "regex/literal_trie.h"

#include <algorithm>

namespace mxre {

void TRELiteralTrie::Add(const WideString& text) { texts_.push_back(text); }

void TRELiteralTrie::Clear() {
  texts_.clear();
  nodes_.clear();
  edgeUnits_.clear();
  edgeTargets_.clear();
}

// Built level by level from the sorted texts: the texts that share a node's
// prefix lie next to each other, so each node's children come out in unit
// order and its edges in one contiguous run.
void TRELiteralTrie::Seal() {
  std::sort(texts_.begin(), texts_.end());
  texts_.erase(std::unique(texts_.begin(), texts_.end()), texts_.end());
  nodes_.clear();
  edgeUnits_.clear();
  edgeTargets_.clear();
  if (texts_.empty()) return;
  struct TSpan {
    size_t First;  // texts_[First, Last) share the node's prefix
    size_t Last;
    size_t Depth;
    uint32_t Node;
  };
  nodes_.push_back(TNode{});
  std::vector<TSpan> level{{0, texts_.size(), 0, 0}};
  while (!level.empty()) {
    std::vector<TSpan> next;
    for (const TSpan& span : level) {
      size_t i = span.First;
      if (texts_[i].size() == span.Depth) {
        nodes_[span.Node].Final = true;
        ++i;
      }
      nodes_[span.Node].FirstEdge = static_cast<uint32_t>(edgeUnits_.size());
      while (i < span.Last) {
        const char16_t unit = texts_[i][span.Depth];
        size_t j = i + 1;
        while (j < span.Last && texts_[j][span.Depth] == unit) ++j;
        const auto child = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(TNode{});
        edgeUnits_.push_back(unit);
        edgeTargets_.push_back(child);
        ++nodes_[span.Node].EdgeCount;
        next.push_back({i, j, span.Depth + 1, child});
        i = j;
      }
    }
    level = std::move(next);
  }
  texts_.clear();
  texts_.shrink_to_fit();
}

// The node under `node` along unit, or -1.
int TRELiteralTrie::Child(const TNode& node, char16_t unit) const {
  const char16_t* first = edgeUnits_.data() + node.FirstEdge;
  const char16_t* last = first + node.EdgeCount;
  const char16_t* found = node.EdgeCount <= 8 ? std::find(first, last, unit) : std::lower_bound(first, last, unit);
  if (found == last || *found != unit) return -1;
  return static_cast<int>(edgeTargets_[found - edgeUnits_.data()]);
}

bool TRELiteralTrie::BeginsAt(const char16_t* p, const char16_t* end) const {
  const TNode* node = &nodes_[0];
  for (;;) {
    if (node->Final) return true;
    if (p == end) return false;
    const int child = Child(*node, *p++);
    if (child < 0) return false;
    node = &nodes_[child];
  }
}

}  // namespace mxre
