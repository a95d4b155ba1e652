#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/callout.h"
#include "regex/errors.h"
#include "regex/groups.h"
#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

class TMxRegExp;
struct TREMatchState;
struct TRECompiledForm;
struct TREStageAccess;
using TNotifyEvent = std::function<void(TMxRegExp& Sender)>;
using TMxRegExpReplaceEvent = std::function<void(TMxRegExp& Sender, WideString& ReplaceWith)>;
using TMxRegExpReplaceFunction = std::function<WideString(TMxRegExp& ARegExp)>;

// One regular expression: pattern, options, subject and the result of the
// last match. The pattern is compiled on the first match after a change.
// Positions seen by callers are 1-based UTF-16 unit indexes.
class TMxRegExp {
 public:
  TMxRegExp();
  ~TMxRegExp();
  TMxRegExp(const TMxRegExp&) = delete;
  TMxRegExp& operator=(const TMxRegExp&) = delete;

  // --- Pattern and options -------------------------------------------------
  const WideString& GetExpression() const { return expression_; }
  void SetExpression(const WideString& text);

  // Accessor indexes: 0 roIgnoreCase, 1 roMultiLine, 2 roNamedGroupOnly,
  // 3 roSingleLine, 4 roExtended, 5 roIgnoreWidth, 6 roIgnoreKana,
  // 7 roAutoCallout; any other index acts as 6.
  bool GetOptions(int index) const;
  void SetOptions(int index, bool value);
  // The whole set; a different value makes the pattern compile again.
  TREOptions GetOptionSet() const { return options_; }
  void SetOptionSet(TREOptions options);

  bool GetIgnoreCase() const { return GetOptions(0); }
  void SetIgnoreCase(bool value) { SetOptions(0, value); }
  bool GetMultiLine() const { return GetOptions(1); }
  void SetMultiLine(bool value) { SetOptions(1, value); }
  bool GetNamedGroupOnly() const { return GetOptions(2); }
  void SetNamedGroupOnly(bool value) { SetOptions(2, value); }
  bool GetSingleLine() const { return GetOptions(3); }
  void SetSingleLine(bool value) { SetOptions(3, value); }
  bool GetExtended() const { return GetOptions(4); }
  void SetExtended(bool value) { SetOptions(4, value); }
  bool GetIgnoreWidth() const { return GetOptions(5); }
  void SetIgnoreWidth(bool value) { SetOptions(5, value); }
  bool GetIgnoreKana() const { return GetOptions(6); }
  void SetIgnoreKana(bool value) { SetOptions(6, value); }
  bool GetAutoCallout() const { return GetOptions(7); }
  void SetAutoCallout(bool value) { SetOptions(7, value); }
  // Width and kana together.
  bool GetIgnoreZenHan() const;
  void SetIgnoreZenHan(bool value);
  bool GetDefineCharClassLegacy() const { return options_.Contains(roDefinedCharClassLegacy); }
  void SetDefineCharClassLegacy(bool value);

  bool IsCompiled() const { return compiled_; }

  // --- Limits of one search (Exec, ExecNext, ExecPos) --------------------
  // Back-tracks, and bytes the matcher may hold (back-track stack, saved
  // captures, call frames, memo). Going over either ends the search with
  // EMxRegExpRuntime naming the limit. The defaults leave room for any
  // reasonable search; a caller that runs untrusted patterns may lower them.
  uint64_t GetMatchLimit() const;
  void SetMatchLimit(uint64_t backtracks);
  size_t GetMemoryLimit() const;
  void SetMemoryLimit(size_t bytes);

  // --- Subject and matching ------------------------------------------------
  // The subject; after ExecView a copy of the caller's text, made on the
  // first request.
  const WideString& GetInputString() const;
  void SetInputString(const WideString& text);

  void Compile();
  // Exec keeps a copy of input as the subject.
  bool Exec(const WideString& input);
  // Exec without the copy: input becomes the subject as it lies in the
  // caller's memory. The caller keeps that text alive and unchanged until the
  // next Exec, ExecView, SetInputString, Replace or Split, or the end of this
  // object; ExecNext, ExecPos, Groups, Substitute and GetInputString read it
  // until then.
  bool ExecView(std::u16string_view input);
  bool ExecNext();
  bool ExecPos(int index = 1, int matchLen = 0);

  // --- Results -------------------------------------------------------------
  TGroupCollection& Groups();
  const TGroupCollection& Groups() const;
  int GetGroupCount() const { return Groups().GetCount() - 1; }
  WideString GetGroupNameFromIndex(int index) const { return Groups().GetItems(index).GetName(); }
  int GetIndexFromGroupName(const WideString& name) const;
  WideString GetRegMark() const;
  WideString GetRegError() const;
  // 1-based position of the last requested start, and the window length.
  int GetPosition() const { return position_; }
  int GetMatchLength() const { return windowLength_; }

  // Expansion of a replacement template for the last match ($1, ${name},
  // $&, $$, $`, $', $_, $+).
  WideString Substitute(const WideString& replaceTemplate) const;
  WideString Replace(const WideString& input, const WideString& replacement, int count = 0, int index = 1);
  WideString Replace(const WideString& input, const TMxRegExpReplaceFunction& replaceFunction, int count = 0,
                     int index = 1);
  void Split(const WideString& input, std::vector<WideString>& strings, int count = 0, int index = 1);

  // --- Events --------------------------------------------------------------
  TNotifyEvent OnMatch;
  TCalloutEvent OnCallout;
  TMxRegExpReplaceEvent OnReplace;
  TOptimizeKind Optimize = opBoth;

  // --- Class functions -----------------------------------------------------
  static WideString GetVersion() { return u"2.6.2"; }
  // U+000A..U+000D, U+0085, U+2028, U+2029: the engine's line breaks.
  static bool IsLineBreak(const char16_t* p);
  static WideString EscapeRegExChars(const WideString& text);
  static WideString DecodeEscape(const WideString& text);
  static WideString EncodeEscape(const WideString& text);
  [[noreturn]] static void Error(const std::string& utf8Message);

 private:
  // Tests reach the working state and the compiled form through this.
  friend struct TREStageAccess;

  // The compile pipeline and the matcher hook-up (mx_regexp_pipeline.cpp).
  void BuildCompiledForm();
  void ClearCompiledForm();
  bool RunEngine(const char16_t* start);
  void ClearMatchMemo();

  bool MatchOnce(const char16_t* start);
  bool MatchNext();
  bool MatchFrom(int index, int matchLen);
  void SetWindow(const char16_t* start, const char16_t* end);
  void SetSubject(const char16_t* start, const char16_t* end);

  WideString expression_;
  // The copied subject (Exec, SetInputString), or the copy GetInputString
  // made of a viewed one.
  mutable WideString inputString_;
  // The subject lies in the caller's memory (ExecView).
  bool subjectViewed_ = false;
  mutable bool viewCopied_ = false;
  TREOptions options_;
  bool compiled_ = false;
  bool subjectJustSet_ = false;
  bool matched_ = false;
  int position_ = 1;
  int windowLength_ = 0;
  // Where the attempt that found the last match began.
  const char16_t* lastAttemptStart_ = nullptr;
  // The subject, window, last match, groups and leaves the stages share.
  std::unique_ptr<TREMatchState> state_;
  // The compiled program and its matcher (mx_regexp_pipeline.cpp); made on
  // the first compilation and kept.
  std::unique_ptr<TRECompiledForm> compiledForm_;
  TMxRegExpReplaceFunction replaceFunction_;
};

// One-shot use: each makes a private expression object with the given option
// set, works and frees it, also when an exception passes.
bool RegIsMatch(const WideString& expression, const WideString& input, TREOptions options = {});
bool RegMatch(const WideString& expression, const WideString& input, std::vector<WideString>& list,
              TREOptions options = {});
WideString RegReplace(const WideString& expression, const WideString& input, const WideString& replacement,
                      TREOptions options = {});
WideString RegReplace(const WideString& expression, const WideString& input,
                      const TMxRegExpReplaceFunction& replaceFunction, TREOptions options = {});
void RegSplit(const WideString& expression, const WideString& input, std::vector<WideString>& list,
              TREOptions options = {});
inline WideString DecodeEscape(const WideString& text) { return TMxRegExp::DecodeEscape(text); }
inline WideString EncodeEscape(const WideString& text) { return TMxRegExp::EncodeEscape(text); }

}  // namespace mxre
