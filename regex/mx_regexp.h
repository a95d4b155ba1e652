#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "regex/callout.h"
#include "regex/code.h"
#include "regex/errors.h"
#include "regex/groups.h"
#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

// Which optimisations run: compile-time rewrites of the code tree and/or the
// search-start strategy of the matcher.
enum TOptimizeKind : uint8_t { opNone, opCompileOnly, opRuntimeOnly, opBoth };

class TMxRegExp;
class TREMatchEngine;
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

  // --- Subject and matching ------------------------------------------------
  const WideString& GetInputString() const { return inputString_; }
  void SetInputString(const WideString& text);

  void Compile();
  bool Exec(const WideString& input);
  bool ExecNext();
  bool ExecPos(int index = 1, int matchLen = 0);

  // --- Results -------------------------------------------------------------
  TGroupCollection& Groups() { return *groups_; }
  const TGroupCollection& Groups() const { return *groups_; }
  int GetGroupCount() const { return groups_->GetCount() - 1; }
  WideString GetGroupNameFromIndex(int index) const { return groups_->GetItems(index).GetName(); }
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

  // --- State shared with the compiler and matcher stages --------------------
  // Subject [SubjectStart, SubjectEnd) and search window [WindowStart, WindowEnd).
  const char16_t* SubjectStart = nullptr;
  const char16_t* SubjectEnd = nullptr;
  const char16_t* WindowStart = nullptr;
  const char16_t* WindowEnd = nullptr;
  // Last match; both at the window start after a failed one, null before any.
  const char16_t* LastMatchStart = nullptr;
  const char16_t* LastMatchEnd = nullptr;
  // 1-based position where the current attempt began (read by callouts).
  int AttemptStart = 1;
  // Names given by (*MARK:name) and the other verbs; the indexes point here.
  std::vector<WideString> NameList;
  int MarkIndex = -1;
  int ErrorIndex = -1;
  // Compile results.
  TRECode* Root = nullptr;
  int BranchCount = 0;
  int MinMatchLength = 0;
  int MaxMatchLength = 0;
  int EntryState = 0;
  int ExitState = 1;

  // Leaves (code list) and operator nodes (node list) made by the parser;
  // the expression owns them.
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
  const std::vector<std::unique_ptr<TRECode>>& NodeList() const { return nodeList_; }

  // Sub-routine calls active in the matcher (0 = none) and the group of the
  // innermost one (0 = whole pattern); read by the (?(R...)) conditions.
  int GoSubDepth() const;
  int GoSubGroupIndex() const;

  // The compiled graph, its optimisation data and the matcher
  // (mx_regexp_pipeline.cpp); shared_ptr so this header needs no engine type.
  std::shared_ptr<TREMatchEngine> Engine;

 private:
  // The compile pipeline and the matcher hook-up (mx_regexp_pipeline.cpp).
  void BuildCompiledForm();
  void ClearCompiledForm();
  bool RunEngine(const char16_t* start);
  void ClearMatchMemo();

  bool MatchOnce(const char16_t* start);
  void SetWindow(const char16_t* start, const char16_t* end);

  WideString expression_;
  WideString inputString_;
  TREOptions options_;
  bool compiled_ = false;
  bool subjectJustSet_ = false;
  bool matched_ = false;
  int position_ = 1;
  int windowLength_ = 0;
  std::unique_ptr<TGroupCollection> groups_;
  std::vector<std::unique_ptr<TRECode>> codeList_;
  std::vector<std::unique_ptr<TRECode>> nodeList_;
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
