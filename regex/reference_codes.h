#pragma once
#include "regex/callout.h"
#include "regex/code.h"
#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

class TGroup;

// \1, \g{-1} ...: the text the group last captured, compared with the
// reference's own folds. Fails when the group has no successful capture.
class TREReferenceCode : public TRECode {
 public:
  TREReferenceCode(TREMatchState& state, int groupNumber, TREOptions options)
      : TRECode(state), groupNumber_(groupNumber), options_(options) {}
  TRECodeKind Kind() const override { return TRECodeKind::Reference; }
  int GetGroupNumber() const { return groupNumber_; }
  TREOptions GetOptions() const { return options_; }

  int GetCharLength() const override { return -1; }
  bool IsEqual(const char16_t* p, int& length) override;
  bool IsAnchored() const override { return false; }

 private:
  int groupNumber_;
  TREOptions options_;
};

// \k<name>: as TREReferenceCode for the group Groups.GetNames(name) picks.
class TRENamedReferenceCode : public TRECode {
 public:
  TRENamedReferenceCode(TREMatchState& state, WideString groupName, int groupIndex, TREOptions options)
      : TRECode(state), groupName_(std::move(groupName)), groupIndex_(groupIndex), options_(options) {}
  TRECodeKind Kind() const override { return TRECodeKind::NamedReference; }
  const WideString& GetGroupName() const { return groupName_; }
  int GetGroupIndex() const { return groupIndex_; }
  // Filled after parsing for a name defined after the reference.
  void SetGroupIndex(int groupIndex) { groupIndex_ = groupIndex; }
  TREOptions GetOptions() const { return options_; }

  int GetCharLength() const override { return -1; }
  bool IsEqual(const char16_t* p, int& length) override;
  bool IsAnchored() const override { return false; }

 private:
  WideString groupName_;
  int groupIndex_;
  TREOptions options_;
};

// Conditions of (?(n)...), (?(<name>)...), (?(R)...), (?(R&name)...): zero
// width, never consuming.
class TREConditionCode : public TRECode {
 public:
  bool IsAnchored() const override { return false; }

 protected:
  using TRECode::TRECode;
};

// (?(n)...): group n exists and has matched.
class TREIfThenReferenceCode : public TREConditionCode {
 public:
  TREIfThenReferenceCode(TREMatchState& state, int groupNumber) : TREConditionCode(state), groupNumber_(groupNumber) {}
  TRECodeKind Kind() const override { return TRECodeKind::IfThenReference; }
  int GetGroupNumber() const { return groupNumber_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  int groupNumber_;
};

// (?(<name>)...): some group of that name has matched.
class TREIfThenNamedReferenceCode : public TREConditionCode {
 public:
  TREIfThenNamedReferenceCode(TREMatchState& state, WideString groupName)
      : TREConditionCode(state), groupName_(std::move(groupName)) {}
  TRECodeKind Kind() const override { return TRECodeKind::IfThenNamedReference; }
  const WideString& GetGroupName() const { return groupName_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  WideString groupName_;
};

// (?(R)...), (?(Rn)...): a sub-routine call is active and (n < 1, or the
// innermost call is to group n).
class TREInSubReferenceCode : public TREConditionCode {
 public:
  TREInSubReferenceCode(TREMatchState& state, int groupNumber) : TREConditionCode(state), groupNumber_(groupNumber) {}
  TRECodeKind Kind() const override { return TRECodeKind::InSubReference; }
  int GetGroupNumber() const { return groupNumber_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  int groupNumber_;
};

// (?(R&name)...): a sub-routine call is active and the innermost called
// group has that name.
class TREInSubNameReferenceCode : public TREConditionCode {
 public:
  TREInSubNameReferenceCode(TREMatchState& state, WideString groupName)
      : TREConditionCode(state), groupName_(std::move(groupName)) {}
  TRECodeKind Kind() const override { return TRECodeKind::InSubNameReference; }
  const WideString& GetGroupName() const { return groupName_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  WideString groupName_;
};

// (?C), (?Cn) and the automatic callouts. With an OnCallout handler the
// handler decides; without one the callout passes and consumes nothing, so
// roAutoCallout alone never changes what matches.
class TRECalloutCode : public TRECode {
 public:
  TRECalloutCode(TREMatchState& state, int calloutNumber, int patternPosition, int nextItemLength);
  TRECodeKind Kind() const override { return TRECodeKind::Callout; }
  const TCalloutData& GetData() const { return data_; }

  bool IsEqual(const char16_t* p, int& length) override;
  bool IsAnchored() const override { return false; }

 private:
  TCalloutData data_;
};

}  // namespace mxre
