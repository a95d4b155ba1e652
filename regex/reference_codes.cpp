#include "regex/reference_codes.h"

#include "regex/char_fold.h"
#include "regex/mx_regexp.h"

namespace mxre {

namespace {

// Compares the subject at p with the group's last successful capture.
bool MatchCapture(const TMxRegExp& regExp, const TGroup& group, TRECompareOptions options, const char16_t* p,
                  int& length) {
  length = 0;
  const TRECapture& capture = group.Captures().Top();
  if (!capture.Success || capture.Start == nullptr || capture.End == nullptr) return false;
  const int capturedUnits = static_cast<int>(capture.End - capture.Start);
  return FoldedEqual(capture.Start, capturedUnits, p, regExp.WindowEnd, options, length);
}

}  // namespace

bool TREReferenceCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  if (groupNumber_ < 0 || groupNumber_ >= regExp.Groups().GetCount()) return false;
  return MatchCapture(regExp, regExp.Groups()[groupNumber_], ToCompareOptions(options_), p, length);
}

bool TRENamedReferenceCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  if (regExp.Groups().IndexOfName(groupName_) < 0) return false;
  return MatchCapture(regExp, regExp.Groups().GetNames(groupName_), ToCompareOptions(options_), p, length);
}

bool TREIfThenReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TGroupCollection& groups = RegExp().Groups();
  if (groupNumber_ < 0 || groupNumber_ >= groups.GetCount()) return false;
  return groups[groupNumber_].Captures().Top().Success;
}

bool TREIfThenNamedReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  return RegExp().Groups().IndexOfMatchedName(groupName_) >= 0;
}

bool TREInSubReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  if (regExp.GoSubDepth() == 0) return false;
  return groupNumber_ < 1 || regExp.GoSubGroupIndex() == groupNumber_;
}

bool TREInSubNameReferenceCode::IsEqual(const char16_t*, int& length) {
  length = 0;
  const TMxRegExp& regExp = RegExp();
  if (regExp.GoSubDepth() == 0) return false;
  const int called = regExp.GoSubGroupIndex();
  return called > 0 && called < regExp.Groups().GetCount() && regExp.Groups()[called].GetName() == groupName_;
}

TRECalloutCode::TRECalloutCode(TMxRegExp& regExp, int calloutNumber, int patternPosition, int nextItemLength)
    : TRECode(regExp) {
  data_.CalloutNumber = calloutNumber;
  data_.PatternPosition = patternPosition;
  data_.NextItemLength = nextItemLength;
}

bool TRECalloutCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  TMxRegExp& regExp = RegExp();
  if (!regExp.OnCallout) return true;
  data_.CurrentPosition = static_cast<int32_t>(p - regExp.SubjectStart) + 1;
  data_.StartMatch = regExp.AttemptStart;
  bool isMatch = false;
  int matchLength = 0;
  regExp.OnCallout(regExp, &data_, isMatch, matchLength);
  // A handler may only move forward inside the searched window.
  if (!isMatch || matchLength < 0 || matchLength > regExp.WindowEnd - p) return false;
  length = matchLength;
  return true;
}

}  // namespace mxre
