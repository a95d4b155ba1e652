#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "regex/callout.h"
#include "regex/code.h"
#include "regex/errors.h"
#include "regex/groups.h"
#include "regex/wide_text.h"

namespace mxre {

class TMxRegExp;

// What the conditions on sub-routine calls ((?(R)...), (?(R1)...)) ask the
// running matcher.
class TRECallStack {
 public:
  // Sub-routine calls active right now (0 = none) and the innermost one's
  // group (0 = whole pattern).
  virtual int GoSubDepth() const = 0;
  virtual int GoSubGroupIndex() const = 0;

 protected:
  ~TRECallStack() = default;
};

// The working state of one expression, shared by the compiler stages, the
// leaves and the matcher: the subject and window, the last match, the groups
// and the leaves and nodes the parser made. One TMxRegExp owns one of these.
struct TREMatchState {
  TREMatchState(TMxRegExp& owner, const WideString& pattern, const TCalloutEvent& onCallout)
      : Owner(&owner), Pattern(&pattern), OnCallout(&onCallout), Groups(*this) {}
  TREMatchState(const TREMatchState&) = delete;
  TREMatchState& operator=(const TREMatchState&) = delete;

  // The expression handed to callout handlers, its pattern text (read by
  // TGroup::GetSubExpression) and its callout handler.
  TMxRegExp* const Owner;
  const WideString* const Pattern;
  const TCalloutEvent* const OnCallout;

  // Subject [SubjectStart, SubjectEnd) and search window [WindowStart, WindowEnd).
  const char16_t* SubjectStart = nullptr;
  const char16_t* SubjectEnd = nullptr;
  const char16_t* WindowStart = nullptr;
  const char16_t* WindowEnd = nullptr;
  // Last match; both at the window start after a failed one, null before any.
  const char16_t* LastMatchStart = nullptr;
  const char16_t* LastMatchEnd = nullptr;
  // Where \G holds: the end of the last match, or the window start.
  const char16_t* GlobalPosition() const { return LastMatchEnd != nullptr ? LastMatchEnd : WindowStart; }
  // 1-based position where the current attempt began (read by callouts).
  int AttemptStart = 1;
  // Names given by (*MARK:name) and the other verbs; the indexes point here.
  std::vector<WideString> NameList;
  int MarkIndex = -1;
  int ErrorIndex = -1;
  TGroupCollection Groups;
  // Limits of one search: back-tracks, and bytes held by the
  // matcher's back-track stack, saved captures, call frames and memo.
  // Reaching one ends the search with EMxRegExpRuntime. A reasonable
  // attempt needs far fewer back-tracks; the default lets a runaway one end
  // in about a second.
  static constexpr uint64_t DefaultMatchLimit = 5'000'000;
  static constexpr size_t DefaultMemoryLimit = size_t{256} << 20;
  uint64_t MatchLimit = DefaultMatchLimit;
  size_t MemoryLimit = DefaultMemoryLimit;
  // Root of the code tree while the pattern compiles (null afterwards).
  TRECode* Root = nullptr;
  // The matcher while it runs a compiled form of this expression.
  const TRECallStack* CallStack = nullptr;

  int GoSubDepth() const { return CallStack != nullptr ? CallStack->GoSubDepth() : 0; }
  int GoSubGroupIndex() const { return CallStack != nullptr ? CallStack->GoSubGroupIndex() : 0; }

  // Leaves (code list) and operator nodes (node list) made by the parser;
  // the state owns them.
  template <class TLeaf>
  TLeaf* AddCode(std::unique_ptr<TLeaf> code) {
    TLeaf* added = code.get();
    codeList_.push_back(std::move(code));
    return added;
  }
  template <class TNode>
  TNode* AddNode(std::unique_ptr<TNode> node) {
    TNode* added = node.get();
    nodeList_.push_back(std::move(node));
    return added;
  }
  // Puts replacement where oldCode is in the code list and frees oldCode;
  // raises "BUG: not found OldCode" when oldCode is not there.
  TRECode* ReplaceCode(const TRECode* oldCode, std::unique_ptr<TRECode> replacement);
  const std::vector<std::unique_ptr<TRECode>>& CodeList() const { return codeList_; }
  // Frees every leaf and node (before a new compilation).
  void ClearCodes();
  // Frees the operator nodes, which only the NFA builder needs.
  void ClearNodes();

 private:
  std::vector<std::unique_ptr<TRECode>> codeList_;
  std::vector<std::unique_ptr<TRECode>> nodeList_;
};

}  // namespace mxre
