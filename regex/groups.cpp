// Capture groups, their capture stacks and the name index; covered by
// tests/regex/mx_regexp_test.cpp (Groups) and tests/regex/nfa_test.cpp.
#include "regex/groups.h"

#include <algorithm>

#include "regex/messages.h"
#include "regex/match_state.h"

namespace mxre {

// --- Capture stack ----------------------------------------------------------

void TRECaptureCollection::Push() { SetDepth(depth_ + 1); }

void TRECaptureCollection::Pop() {
  // The depth never drops below 1, so an extra Pop leaves the bottom capture in place.
  if (depth_ > 1) --depth_;
}

void TRECaptureCollection::Reset() {
  // Only the bottom entry is cleared; entries above it stay allocated and are overwritten by the
  // next SetDepth that reaches them.
  depth_ = 1;
  items_[0] = TRECapture{};
}

void TRECaptureCollection::SetDepth(int depth) {
  depth = std::max(depth, 1);
  if (static_cast<size_t>(depth) > items_.size()) items_.resize(depth);
  // Growing from depth 1 to 3 copies items_[0] into items_[1] and items_[2]. Shrinking only moves
  // depth_.
  for (int i = depth_; i < depth; ++i) items_[i] = items_[depth_ - 1];
  depth_ = depth;
}

// --- Group ------------------------------------------------------------------

bool TGroup::GetSuccess() const {
  const TRECapture& capture = captures_.Top();
  // Success alone is not enough: OpenCapture can set Start before any close, so both pointers must
  // also be set.
  return capture.Success && capture.Start != nullptr && capture.End != nullptr;
}

int TGroup::GetIndex() const {
  if (!GetSuccess()) return 0;
  // The index is 1-based: a capture at the subject's first unit gives 1, which leaves 0 for "did
  // not match".
  return static_cast<int>(captures_.Top().Start - state_->SubjectStart) + 1;
}

int TGroup::GetLength() const {
  if (!GetSuccess()) return 0;
  return static_cast<int>(captures_.Top().End - captures_.Top().Start);
}

WideString TGroup::GetStrings() const {
  if (!GetSuccess()) return WideString();
  return WideString(captures_.Top().Start, captures_.Top().End);
}

WideString TGroup::GetSubExpression() const {
  const WideString& expression = *state_->Pattern;
  // The default npos, and any offset past the expression, give an empty string.
  if (subExpressionStart_ >= expression.size()) return WideString();
  size_t end = subExpressionStart_;
  int depth = 0;
  for (; end < expression.size(); ++end) {
    const char16_t unit = expression[end];
    if (unit == u'\\') {
      // A trailing backslash pushes end past the size; the std::min below pulls it back.
      ++end;  // an escaped parenthesis does not count
    } else if (unit == u'(') {
      ++depth;
    } else if (unit == u')') {
      // The first ')' at depth 0 closes the group: for "a(b)c)d" read from 'a', end stops at the
      // second ')'.
      if (depth == 0) break;
      --depth;
    }
  }
  end = std::min(end, expression.size());
  while (end > subExpressionStart_ && expression[end - 1] <= u' ') --end;
  return expression.substr(subExpressionStart_, end - subExpressionStart_);
}

void TGroup::Clear() {
  captures_.Reset();
  BeginState = nullptr;
  EndState = nullptr;
}

// Everything but the owner: the copy reads the subject of its own match state.
void TGroup::Assign(const TGroup& other) {
  const TREMatchState* owner = state_;
  *this = other;
  // The copy keeps this group's own state, so it reads its own match state's subject.
  state_ = owner;
}

// --- Enumerator -------------------------------------------------------------

bool TGroupCollectionEnumerator::MoveNext() {
  // index_ starts at -1, so the first MoveNext lands on group 0.
  if (index_ + 1 >= groups_->GetCount()) return false;
  ++index_;
  return true;
}

TGroup& TGroupCollectionEnumerator::GetCurrent() const { return groups_->GetItems(index_); }

// --- Collection -------------------------------------------------------------

TGroupCollection::TGroupCollection(const TREMatchState& state) : state_(&state) { Clear(); }

int TGroupCollection::BucketOf(const WideString& name) {
  uint32_t h = 0;
  // For "a", h is 0 rotated, then xor 0x61, which gives 97. 97 mod 17 is 12, so "a" lands in
  // bucket 12.
  for (char16_t unit : name) h = ((h << 2) | (h >> 30)) ^ unit;
  return static_cast<int>(h % BucketCount);
}

TGroup& TGroupCollection::GetItems(int index) const {
  if (index < 0 || index >= GetCount()) RaiseRuntimeError(FormatMessage(sRangeOverGroupNumber, index));
  return *items_[index];
}

TGroup& TGroupCollection::GetNames(const WideString& name) const {
  int index = IndexOfName(name);
  if (index < 0) RaiseRuntimeError(FormatMessage(sMissingGroupName, WideToUtf8(name)));
  // Links form a chain of alternatives; each step goes to a later group, and
  // the step count is bounded so that a malformed link can never loop.
  for (int steps = 0; steps < GetCount(); ++steps) {
    const TGroup& group = *items_[index];
    const int link = group.GetLink();
    // The walk stops at a matched group, at a missing link, or at a link outside the collection.
    if (link <= 0 || link >= GetCount() || group.GetSuccess()) break;
    index = link;
  }
  return *items_[index];
}

int TGroupCollection::IndexOfName(const WideString& name) const {
  // Entries sit in the order they were indexed, by Add and then AddName, so the first of them
  // wins.
  for (const auto& [entryName, index] : buckets_[BucketOf(name)]) {
    if (entryName == name) return index;
  }
  return -1;
}

int TGroupCollection::IndexOfMatchedName(const WideString& name) const {
  // This is the first group of that name, in index order, whose top capture matched.
  for (int index : EnumIndexOfName(name)) {
    if (items_[index]->GetSuccess()) return index;
  }
  return -1;
}

std::vector<int> TGroupCollection::EnumIndexOfName(const WideString& name) const {
  std::vector<int> indexes;
  for (const auto& [entryName, index] : buckets_[BucketOf(name)]) {
    if (entryName == name) indexes.push_back(index);
  }
  return indexes;
}

bool TGroupCollection::IsDuplicateGroupName(const WideString& name) const { return EnumIndexOfName(name).size() >= 2; }

int TGroupCollection::Add(const WideString& name, TRENFAState* beginState, TRENFAState* endState) {
  auto group = std::make_unique<TGroup>(*state_, name);
  group->BeginState = beginState;
  group->EndState = endState;
  items_.push_back(std::move(group));
  const int index = GetCount() - 1;
  // Unnamed groups stay out of the index, so an empty name is never found.
  if (!name.empty()) IndexName(name, index);
  return index;
}

void TGroupCollection::AddName(int index, const WideString& name) {
  if (name.empty() || index < 0 || index >= GetCount()) return;
  // A group that has a name keeps it, but the extra name is indexed anyway, so it still resolves
  // to this number.
  if (items_[index]->GetName().empty()) items_[index]->SetName(name);
  IndexName(name, index);
}

void TGroupCollection::IndexName(const WideString& name, int index) { buckets_[BucketOf(name)].emplace_back(name, index); }

void TGroupCollection::Reset() {
  for (auto& group : items_) group->Reset();
}

void TGroupCollection::BindTopCaptures(std::vector<TRECapture*>& tops) const {
  tops.resize(items_.size());
  // Each pointer names the top of its stack at this moment. After Push, Pop or SetCaptureIndex the
  // top moves, and SetDepth's resize may move the storage, so the pointers must be bound again.
  for (size_t i = 0; i < items_.size(); ++i) tops[i] = &items_[i]->Captures().Top();
}

void TGroupCollection::Push() {
  for (auto& group : items_) group->Captures().Push();
}

void TGroupCollection::Pop() {
  for (auto& group : items_) group->Captures().Pop();
}

void TGroupCollection::SetCaptureIndex(int depth) {
  // Every group's stack is set to the same depth, which keeps all groups at one call level.
  for (auto& group : items_) group->Captures().SetDepth(depth);
}

void TGroupCollection::Clear() {
  items_.clear();
  for (auto& bucket : buckets_) bucket.clear();
  // Group 0 is always recreated, so GetCount is at least 1 and WholeMatch has an item.
  items_.push_back(std::make_unique<TGroup>(*state_, WideString()));
}

void TGroupCollection::Assign(const TGroupCollection& other) {
  if (this == &other) return;
  items_.clear();
  for (const auto& source : other.items_) {
    // The copies are built on this collection's state; TGroup::Assign keeps that state through the
    // copy.
    auto group = std::make_unique<TGroup>(*state_, WideString());
    group->Assign(*source);
    items_.push_back(std::move(group));
  }
  // The index also holds names added after a branch reset, which no group
  // carries as its own name, so it is copied whole.
  buckets_ = other.buckets_;
}

}  // namespace mxre
