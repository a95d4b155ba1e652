// Back references, the (?(n)...) and (?(R)...) conditions and callouts;
// covered by tests/regex/leaf_codes_test.cpp.
#include "regex/reference_codes.h"

#include "regex/unicode/char_fold.h"
#include "regex/match_state.h"

namespace mxre {

namespace {

// Compares the subject at p with the group's last successful capture.
bool MatchCapture(const TREMatchState& state, const TGroup& group, TRECompareOptions options, const char16_t* p,
                  int& length) {
  length = 0;
  const TRECapture& capture = group.Captures().Top();
  // The top of the capture stack is the group's latest capture; one that did not succeed, or lacks
  // either end, makes the reference fail with length 0.
  if (!capture.Success || capture.Start == nullptr || capture.End == nullptr) return false;
  const int capturedUnits = static_cast<int>(capture.End - capture.Start);
  // Most tries fail at the first unit; without folds that needs no call.
  if (options.IsEmpty() && capturedUnits > 0 && (p >= state.WindowEnd || *p != *capture.Start)) return false;
  // The first-unit shortcut needs at least one captured unit, so an empty capture always reaches
  // FoldedEqual, which applies the folds and reports the subject units matched in length.
  return FoldedEqual(capture.Start, capturedUnits, p, state.WindowEnd, options, length);
}

}  // namespace

bool TREReferenceCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TREMatchState& state = State();
  // A number outside the group collection fails instead of indexing past it.
  if (groupNumber_ < 0 || groupNumber_ >= state.Groups.GetCount()) return false;
  return MatchCapture(state, state.Groups[groupNumber_], ToCompareOptions(options_), p, length);
}

bool TRENamedReferenceCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TREMatchState& state = State();
  // An unknown name fails here, before GetNames is asked to pick a group for it.
  if (state.Groups.IndexOfName(groupName_) < 0) return false;
  return MatchCapture(state, state.Groups.GetNames(groupName_), ToCompareOptions(options_), p, length);
}

bool TREIfThenReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TGroupCollection& groups = State().Groups;
  if (groupNumber_ < 0 || groupNumber_ >= groups.GetCount()) return false;
  // Only the success of the group's latest capture decides; the subject position is ignored and
  // nothing is consumed.
  return groups[groupNumber_].Captures().Top().Success;
}

bool TREIfThenNamedReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  return State().Groups.IndexOfMatchedName(groupName_) >= 0;
}

bool TREInSubReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TREMatchState& state = State();
  // Depth 0 means no sub-routine call is active, so the condition fails outside calls.
  if (state.GoSubDepth() == 0) return false;
  // A number below 1 accepts any active call; otherwise the innermost call must be to that group.
  return groupNumber_ < 1 || state.GoSubGroupIndex() == groupNumber_;
}

bool TREInSubNameReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TREMatchState& state = State();
  if (state.GoSubDepth() == 0) return false;
  const int called = state.GoSubGroupIndex();
  // The range check keeps Groups[called] in bounds, and group 0 never satisfies a named condition.
  return called > 0 && called < state.Groups.GetCount() && state.Groups[called].GetName() == groupName_;
}

TRECalloutCode::TRECalloutCode(TREMatchState& state, int calloutNumber, int patternPosition, int nextItemLength)
    : TRECode(state) {
  data_.CalloutNumber = calloutNumber;
  data_.PatternPosition = patternPosition;
  data_.NextItemLength = nextItemLength;
}

bool TRECalloutCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  TREMatchState& state = State();
  const TCalloutEvent& onCallout = *state.OnCallout;
  if (!onCallout) return true;
  // The position is 1-based: p at SubjectStart gives 1.
  data_.CurrentPosition = static_cast<int32_t>(p - state.SubjectStart) + 1;
  data_.StartMatch = state.AttemptStart;
  bool isMatch = false;
  int matchLength = 0;
  onCallout(*state.Owner, &data_, isMatch, matchLength);
  // A handler may only move forward inside the searched window.
  if (!isMatch || matchLength < 0 || matchLength > state.WindowEnd - p) return false;
  // For p three units before WindowEnd, lengths 0 to 3 are accepted and 4 is rejected.
  length = matchLength;
  return true;
}

}  // namespace mxre
