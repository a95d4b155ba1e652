#pragma once
#include <cstdint>
#include <vector>

#include "regex/wide_text.h"

namespace mxre {

// A set of literal texts as a tree of their units, asked whether one of
// them begins at a position. A search whose attempts must each begin with
// one of many literals (a word list as one alternation) asks it at every
// start the lead map lets through: a walk of a few units instead of an
// attempt that tries each alternative in turn.
class TRELiteralTrie {
 public:
  void Add(const WideString& text);
  // Lays the tree out for lookups; call after the last Add.
  void Seal();
  void Clear();
  bool IsEmpty() const { return nodes_.empty(); }
  // Whether one of the texts, unit for unit, begins at p and ends by end.
  bool BeginsAt(const char16_t* p, const char16_t* end) const;

 private:
  // A node's edges lie in edgeUnits_/edgeTargets_ from FirstEdge, sorted by
  // unit; Final tells that a text ends at the node.
  struct TNode {
    uint32_t FirstEdge = 0;
    uint32_t EdgeCount = 0;
    bool Final = false;
  };
  int Child(const TNode& node, char16_t unit) const;

  std::vector<WideString> texts_;
  std::vector<TNode> nodes_;
  std::vector<char16_t> edgeUnits_;
  std::vector<uint32_t> edgeTargets_;
};

}  // namespace mxre
