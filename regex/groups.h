#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regex/wide_text.h"

namespace mxre {

struct TREMatchState;
struct TRENFAState;

// One capture of a group: the engine sets the pending start when the group
// is entered, and commits it (with the end and success) when it is left.
struct TRECapture {
  const char16_t* Start = nullptr;         // committed start
  const char16_t* PendingStart = nullptr;  // start of the attempt in progress
  const char16_t* End = nullptr;
  bool Success = false;
};

// What a group's begin writes: where the capture in progress starts, and
// the committed start until the group has one.
inline void OpenCapture(TRECapture& capture, const char16_t* p) {
  capture.PendingStart = p;
  if (capture.Start == nullptr) capture.Start = p;
}

// What a group's end writes: the capture in progress, ending at p, is
// committed.
inline void CloseCapture(TRECapture& capture, const char16_t* p) {
  if (capture.PendingStart != nullptr) capture.Success = true;
  capture.Start = capture.PendingStart;
  capture.End = p;
}

// A group's captures as a stack for sub-routine calls: entries are reused and
// never freed; the depth (starting at 1) names the live top.
class TRECaptureCollection {
 public:
  TRECaptureCollection() : items_(1) {}
  TRECapture& Top() { return items_[depth_ - 1]; }
  const TRECapture& Top() const { return items_[depth_ - 1]; }
  // Enters a call: the new top starts as a copy of the current one.
  void Push();
  // Leaves a call; the bottom entry stays.
  void Pop();
  // Back to one empty capture.
  void Reset();
  int GetDepth() const { return depth_; }
  // Sets the live depth (at least 1) after a back-track across call levels;
  // entries above the old depth are fresh copies of the current top.
  void SetDepth(int depth);

 private:
  std::vector<TRECapture> items_;
  int depth_ = 1;
};

// One group of the pattern; group 0 is the whole match. The read accessors
// look at the top capture and report 0 / empty when the group did not take
// part in the last match.
class TGroup {
 public:
  TGroup(const TREMatchState& state, WideString name) : state_(&state), name_(std::move(name)) {}

  int GetIndex() const;   // 1-based start, 0 when the group did not match
  int GetLength() const;  // units, 0 when it did not match
  WideString GetStrings() const;
  bool GetSuccess() const;
  // The group's own pattern text, from just after "(" to its ")" (nested
  // parentheses counted, trailing white space removed); empty for group 0.
  WideString GetSubExpression() const;

  const WideString& GetName() const { return name_; }
  void SetName(const WideString& name) { name_ = name; }
  TRECaptureCollection& Captures() { return captures_; }
  const TRECaptureCollection& Captures() const { return captures_; }

  // Offset into the expression just after the group's opening token.
  void SetSubExpressionStart(size_t offset) { subExpressionStart_ = offset; }
  size_t GetSubExpressionStart() const { return subExpressionStart_; }
  // Same-named group tried instead when this one did not match (0 = none).
  int GetLink() const { return link_; }
  void SetLink(int groupIndex) { link_ = groupIndex; }
  bool IsBackReferenced() const { return backReferenced_; }
  void SetBackReferenced(bool value) { backReferenced_ = value; }

  // The group's begin and end transitions, set by the NFA builder.
  TRENFAState* BeginState = nullptr;
  TRENFAState* EndState = nullptr;

  void Clear();
  void Reset() { captures_.Reset(); }
  void Assign(const TGroup& other);

 private:
  const TREMatchState* state_;
  WideString name_;
  TRECaptureCollection captures_;
  size_t subExpressionStart_ = WideString::npos;
  int link_ = 0;
  bool backReferenced_ = false;
};

class TGroupCollection;

// Walks the groups from 0: MoveNext, then GetCurrent.
class TGroupCollectionEnumerator {
 public:
  explicit TGroupCollectionEnumerator(const TGroupCollection& groups) : groups_(&groups) {}
  bool MoveNext();
  TGroup& GetCurrent() const;

 private:
  const TGroupCollection* groups_;
  int index_ = -1;
};

// The groups of a pattern with a name index of 17 buckets; a name may belong
// to several groups.
class TGroupCollection {
 public:
  static constexpr int BucketCount = 17;

  explicit TGroupCollection(const TREMatchState& state);

  // Raises EMxRegExpRuntime "グループ番号<i>は範囲を越えています" out of range.
  TGroup& GetItems(int index) const;
  TGroup& operator[](int index) const { return GetItems(index); }
  // The group a name stands for: the first of that name, following links to
  // same-named alternatives while the group reached did not match. Raises
  // EMxRegExpRuntime "グループ名<name>は存在しません" for an unknown name.
  TGroup& GetNames(const WideString& name) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  int IndexOfName(const WideString& name) const;
  int IndexOfMatchedName(const WideString& name) const;
  std::vector<int> EnumIndexOfName(const WideString& name) const;
  bool IsDuplicateGroupName(const WideString& name) const;
  TGroupCollectionEnumerator GetEnumerator() const { return TGroupCollectionEnumerator(*this); }

  // Appends a group and indexes its name when not empty; returns its index.
  int Add(const WideString& name, TRENFAState* beginState = nullptr, TRENFAState* endState = nullptr);
  // Gives an existing group number one more name (after a branch reset).
  void AddName(int index, const WideString& name);
  // After the NFA is built: links each group to a same-named group that
  // starts as its alternative at the same position. Walks transitions, so it
  // is defined beside the NFA builder.
  void CheckSameGroupName();

  // Engine support: all capture stacks at once.
  void Reset();
  // The live capture of every group, in group order; tops is resized to
  // the number of groups.
  void BindTopCaptures(std::vector<TRECapture*>& tops) const;
  // The live capture of group 0, the whole match.
  TRECapture& WholeMatch() const { return items_.front()->Captures().Top(); }
  void Push();
  void Pop();
  void SetCaptureIndex(int depth);

  // Only a fresh group 0 remains.
  void Clear();
  void Assign(const TGroupCollection& other);

  // The bucket of a name: h = rotl32(h, 2) xor unit, over all units; mod 17.
  static int BucketOf(const WideString& name);

 private:
  void IndexName(const WideString& name, int index);

  const TREMatchState* state_;
  std::vector<std::unique_ptr<TGroup>> items_;
  std::array<std::vector<std::pair<WideString, int>>, BucketCount> buckets_;
};

}  // namespace mxre
