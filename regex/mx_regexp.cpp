// The public class TMxRegExp: options, subject, Exec/ExecNext/ExecPos,
// Substitute, Replace, Split and the one-shot functions; covered by
// tests/regex/mx_regexp_test.cpp and tests/regex/replace_split_test.cpp.
#include "regex/mx_regexp.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/match_state.h"
#include "regex/messages.h"

namespace mxre {

namespace {

// Option member behind each accessor index; unknown indexes act as 6.
TREOption OptionOfIndex(int index) {
  // Index 6 has no case of its own and reaches roIgnoreKana through the default branch.
  // SetIgnoreZenHan's SetOptions(6, ...) and any out-of-range index, such as -1 or 8, therefore
  // read and write that same option.
  switch (index) {
    case 0: return roIgnoreCase;
    case 1: return roMultiLine;
    case 2: return roNamedGroupOnly;
    case 3: return roSingleLine;
    case 4: return roExtended;
    case 5: return roIgnoreWidth;
    case 7: return roAutoCallout;
    default: return roIgnoreKana;
  }
}

// The standard library's own failures (memory exhausted, a length beyond
// what a container holds) leave the engine as EMxRegExpRuntime like every
// other failure of a search.
template <class TWork>
auto Guarded(TWork&& work) -> decltype(work()) {
  // Only these two standard exceptions are translated; the engine's own exceptions and any other
  // type pass through unchanged. The result type follows the wrapped lambda, so void and bool work
  // alike.
  try {
    return work();
  } catch (const std::bad_alloc& error) {
    RaiseRuntimeError(FormatMessage(sOutOfMemory, error.what()));
  } catch (const std::length_error& error) {
    RaiseRuntimeError(FormatMessage(sOutOfMemory, error.what()));
  }
}

}  // namespace

// --- Pattern and options ----------------------------------------------------

void TMxRegExp::SetExpression(const WideString& text) {
  // Compilation is lazy. Setting the same text keeps the compiled form, and new text only clears
  // compiled_, so the next Compile rebuilds.
  if (text == expression_) return;
  expression_ = text;
  compiled_ = false;
}

bool TMxRegExp::GetOptions(int index) const { return options_.Contains(OptionOfIndex(index)); }

void TMxRegExp::SetOptions(int index, bool value) {
  const TREOption member = OptionOfIndex(index);
  // An unchanged value does not force a recompilation.
  if (options_.Contains(member) == value) return;
  options_.Set(member, value);
  compiled_ = false;
}

void TMxRegExp::SetOptionSet(TREOptions options) {
  if (options == options_) return;
  options_ = options;
  compiled_ = false;
}

// True only when both underlying options are set, so turning one of them off makes this false
// while the other stays on.
bool TMxRegExp::GetIgnoreZenHan() const { return GetIgnoreWidth() && GetIgnoreKana(); }

void TMxRegExp::SetIgnoreZenHan(bool value) {
  // Index 6 maps to roIgnoreKana through OptionOfIndex's default.
  SetOptions(5, value);
  SetOptions(6, value);
}

void TMxRegExp::SetDefineCharClassLegacy(bool value) {
  // roDefinedCharClassLegacy has no accessor index, so it has its own setter with the same
  // recompile rule.
  if (options_.Contains(roDefinedCharClassLegacy) == value) return;
  options_.Set(roDefinedCharClassLegacy, value);
  compiled_ = false;
}

// --- Subject and matching ---------------------------------------------------

const WideString& TMxRegExp::GetInputString() const {
  // A viewed subject is copied into inputString_ on the first call only; viewCopied_ stops further
  // copies until ExecView or SetInputString starts over.
  if (subjectViewed_ && !viewCopied_) {
    inputString_.assign(state_->SubjectStart, state_->SubjectEnd);
    viewCopied_ = true;
  }
  return inputString_;
}

void TMxRegExp::SetInputString(const WideString& text) {
  // The subject then points into this object's own copy, so the caller's string may change or die
  // afterwards.
  inputString_ = text;
  subjectViewed_ = false;
  SetSubject(inputString_.data(), inputString_.data() + inputString_.size());
}

void TMxRegExp::SetSubject(const char16_t* start, const char16_t* end) {
  // subjectJustSet_ lets the first MatchFrom after this skip a second memo clear. A null
  // LastMatchEnd makes \G fall back to the window start.
  subjectJustSet_ = true;
  ClearMatchMemo();
  state_->SubjectStart = start;
  state_->SubjectEnd = end;
  SetWindow(state_->SubjectStart, state_->SubjectEnd);
  matched_ = false;
  state_->LastMatchStart = nullptr;
  state_->LastMatchEnd = nullptr;
}

void TMxRegExp::SetWindow(const char16_t* start, const char16_t* end) {
  state_->WindowStart = start;
  state_->WindowEnd = end;
}

uint64_t TMxRegExp::GetMatchLimit() const { return state_->MatchLimit; }

void TMxRegExp::SetMatchLimit(uint64_t backtracks) { state_->MatchLimit = backtracks; }

size_t TMxRegExp::GetMemoryLimit() const { return state_->MemoryLimit; }

void TMxRegExp::SetMemoryLimit(size_t bytes) { state_->MemoryLimit = bytes; }

void TMxRegExp::Compile() {
  if (compiled_) return;
  // Compile errors leave compiled_ false, so the next call tries again. The compiled form is
  // dropped before the leaves it uses are freed.
  Guarded([this] {
    ClearCompiledForm();
    state_->ClearCodes();
    state_->Groups.Clear();
    state_->NameList.clear();
    BuildCompiledForm();
    // The matcher works on the state graph and the leaves; the operator
    // nodes are only needed while the graph is built.
    state_->ClearNodes();
  });
  compiled_ = true;
}

bool TMxRegExp::Exec(const WideString& input) {
  return Guarded([&] {
    // Compile runs before the subject is replaced, so a pattern error leaves the previous subject
    // in place. Clearing subjectJustSet_ afterwards makes a later ExecPos clear the memo again.
    position_ = 1;
    windowLength_ = 0;
    Compile();
    SetInputString(input);
    const bool found = MatchOnce(state_->SubjectStart);
    subjectJustSet_ = false;
    return found;
  });
}

bool TMxRegExp::ExecView(std::u16string_view input) {
  return Guarded([&] {
    position_ = 1;
    windowLength_ = 0;
    Compile();
    // The copy of an earlier subject goes now, so that only the caller's
    // text is held.
    WideString().swap(inputString_);
    // The subject points into the caller's buffer, which must stay alive and unchanged while
    // results, ExecNext or GetInputString read it.
    subjectViewed_ = true;
    viewCopied_ = false;
    // An empty view may have no address; the subject needs one.
    const char16_t* start = input.empty() ? u"" : input.data();
    SetSubject(start, start + input.size());
    const bool found = MatchOnce(state_->SubjectStart);
    subjectJustSet_ = false;
    return found;
  });
}

bool TMxRegExp::ExecNext() {
  // ExecNext raises when no compilation has succeeded since the expression or options last
  // changed. After a failed search it returns false without searching.
  if (!compiled_) Error(sExecFuncNotCall);
  if (!matched_) return false;
  return Guarded([this] { return MatchNext(); });
}

bool TMxRegExp::MatchNext() {
  const char16_t* start = state_->LastMatchEnd;
  // A match that ends where its attempt began (an empty one, or one whose
  // start \K moved back) would be found again from there: the next attempt
  // starts one character later (a surrogate pair is one character), or the
  // sequence ends.
  if (state_->LastMatchStart == state_->LastMatchEnd || state_->LastMatchEnd <= lastAttemptStart_) {
    if (start >= state_->WindowEnd) {
      matched_ = false;
      state_->Groups.Reset();
      state_->LastMatchStart = state_->LastMatchEnd = state_->WindowStart;
      return false;
    }
    int units;
    ReadCodePoint(start, state_->WindowEnd, units);
    start += units;
  }
  // position_ is 1-based: a start at offset 4 gives 5.
  position_ = static_cast<int>(start - state_->SubjectStart) + 1;
  return MatchOnce(start);
}

bool TMxRegExp::ExecPos(int index, int matchLen) {
  return Guarded([&] { return MatchFrom(index, matchLen); });
}

bool TMxRegExp::MatchFrom(int index, int matchLen) {
  position_ = index;
  windowLength_ = matchLen;
  // A zero or negative index, or no subject yet, returns false before matched_ and the last match
  // are touched.
  if (index <= 0 || state_->SubjectStart == nullptr) return false;
  if (!subjectJustSet_) ClearMatchMemo();
  subjectJustSet_ = false;
  Compile();
  // index is 1-based: index 4 starts at offset 3. An index one past the subject (its end) may
  // still find an empty match.
  const char16_t* start = index < 2 ? state_->SubjectStart : state_->SubjectStart + (index - 1);
  if (start > state_->SubjectEnd) {
    // A start behind the subject finds nothing; the window stays valid.
    SetWindow(state_->SubjectEnd, state_->SubjectEnd);
    matched_ = false;
    state_->Groups.Reset();
    state_->LastMatchStart = state_->LastMatchEnd = state_->WindowStart;
    return false;
  }
  // Without a length the window is the whole subject, so text before start stays visible. With one
  // it is clipped to the subject: subject length 10, index 8, matchLen 5 gives offset 7 to 10, and
  // windowLength_ becomes 3.
  if (matchLen <= 0) {
    SetWindow(state_->SubjectStart, state_->SubjectEnd);
  } else {
    const char16_t* end = state_->SubjectEnd - start < matchLen ? state_->SubjectEnd : start + matchLen;
    SetWindow(start, end);
    windowLength_ = static_cast<int>(end - start);
  }
  return MatchOnce(start);
}

bool TMxRegExp::MatchOnce(const char16_t* start) {
  // Until the search ends the previous match stays unusable, also when the
  // search stops at a limit.
  matched_ = false;
  // lastAttemptStart_ is first the requested start, then, after a success, the place where the
  // winning attempt began, taken from the 1-based AttemptStart.
  lastAttemptStart_ = start;
  matched_ = RunEngine(start);
  if (!matched_) {
    state_->Groups.Reset();
    state_->LastMatchStart = state_->LastMatchEnd = state_->WindowStart;
    return false;
  }
  TRECapture& whole = state_->Groups.WholeMatch();
  lastAttemptStart_ = state_->SubjectStart + (state_->AttemptStart - 1);
  // PendingStart is taken as the match start here, so a \K inside the pattern decides the reported
  // start.
  whole.Start = whole.PendingStart;
  whole.Success = true;
  state_->LastMatchStart = whole.Start;
  state_->LastMatchEnd = whole.End;
  // OnMatch runs after the match is recorded, so the handler sees the new groups and positions.
  if (OnMatch) OnMatch(*this);
  return true;
}

// --- Results ----------------------------------------------------------------

TGroupCollection& TMxRegExp::Groups() { return state_->Groups; }

const TGroupCollection& TMxRegExp::Groups() const { return state_->Groups; }

int TMxRegExp::GetIndexFromGroupName(const WideString& name) const {
  // For a name used by several groups, the one that took part in the match wins; otherwise the
  // first defined index. A negative result means the name is unknown.
  const int matched = state_->Groups.IndexOfMatchedName(name);
  return matched >= 0 ? matched : state_->Groups.IndexOfName(name);
}

WideString TMxRegExp::GetRegMark() const {
  // Before any verb sets it, the index is -1 and the result is empty.
  if (state_->MarkIndex < 0 || state_->MarkIndex >= static_cast<int>(state_->NameList.size())) return WideString();
  return state_->NameList[state_->MarkIndex];
}

WideString TMxRegExp::GetRegError() const {
  if (state_->ErrorIndex < 0 || state_->ErrorIndex >= static_cast<int>(state_->NameList.size())) return WideString();
  return state_->NameList[state_->ErrorIndex];
}

// Only one digit is read after '$'. With group 1 = "xy", "a$12" gives "axy2", and a group number
// above GetGroupCount adds nothing.
WideString TMxRegExp::Substitute(const WideString& replaceTemplate) const {
  WideString result;
  if (!matched_ || replaceTemplate.empty()) return result;
  const TGroup& whole = state_->Groups.GetItems(0);
  const size_t size = replaceTemplate.size();
  for (size_t i = 0; i < size; ++i) {
    const char16_t unit = replaceTemplate[i];
    // A '$' at the very end has nothing to introduce and stays as written.
    if (unit != u'$' || i + 1 == size) {
      result += unit;
      continue;
    }
    const char16_t form = replaceTemplate[++i];
    if (form >= u'0' && form <= u'9') {
      const int number = form - u'0';
      if (number <= GetGroupCount()) result += state_->Groups.GetItems(number).GetStrings();
    } else if (form == u'{') {
      // Without a closing brace the rest of the template is the name. An unknown name adds
      // nothing.
      size_t close = replaceTemplate.find(u'}', i + 1);
      if (close == WideString::npos) close = size;
      const WideString name = replaceTemplate.substr(i + 1, close - i - 1);
      if (state_->Groups.IndexOfName(name) >= 0) result += state_->Groups.GetNames(name).GetStrings();
      // The loop's ++i then steps past the '}'.
      i = close;
    } else if (form == u'&') {
      result += whole.GetStrings();
    } else if (form == u'`') {
      result.append(state_->SubjectStart, state_->LastMatchStart);
    } else if (form == u'\'') {
      result.append(state_->LastMatchEnd, state_->SubjectEnd);
    } else if (form == u'_') {
      result.append(state_->SubjectStart, state_->SubjectEnd);
    } else if (form == u'+') {
      // $+ gives the highest-numbered group that succeeded.
      for (int number = GetGroupCount(); number >= 1; --number) {
        if (state_->Groups.GetItems(number).GetSuccess()) {
          result += state_->Groups.GetItems(number).GetStrings();
          break;
        }
      }
    } else {
      result += form;  // "$$" gives "$", "$x" gives "x"
    }
  }
  return result;
}

WideString TMxRegExp::Replace(const WideString& input, const WideString& replacement, int count, int index) {
  // The text before the starting index is copied unchanged. Empty matches are neither replaced nor
  // counted, and a count of 0 means all. With input "a1b22", pattern \d+ and "#", the result is
  // "a#b#"; with count 1 it is "a#b22".
  return Guarded([&] {
    WideString result;
    SetInputString(input);
    const WideString replaceTemplate = DecodeEscape(replacement);
    const char16_t* previousEnd = state_->SubjectStart;
    int replaced = 0;
    for (bool found = ExecPos(index, 0); found; found = ExecNext()) {
      if (state_->LastMatchStart == state_->LastMatchEnd) continue;
      if (count > 0 && replaced == count) break;
      WideString replaceWith = Substitute(replaceTemplate);
      if (OnReplace) OnReplace(*this, replaceWith);
      // A start that \K moved back into text already replaced counts from
      // the end of that text.
      result.append(previousEnd, std::max(previousEnd, state_->LastMatchStart));
      result += replaceWith;
      previousEnd = std::max(previousEnd, state_->LastMatchEnd);
      ++replaced;
    }
    result.append(previousEnd, state_->SubjectEnd);
    return result;
  });
}

// The template is empty, so Substitute yields nothing and the temporary OnReplace overwrites
// replaceWith with the function's result.
WideString TMxRegExp::Replace(const WideString& input, const TMxRegExpReplaceFunction& replaceFunction, int count,
                              int index) {
  // The caller's own OnReplace handler is put back afterwards, also when an
  // exception passes.
  struct THandlerScope {
    TMxRegExp& regExp;
    TMxRegExpReplaceEvent saved;
    ~THandlerScope() {
      regExp.OnReplace = std::move(saved);
      regExp.replaceFunction_ = nullptr;
    }
  } scope{*this, std::move(OnReplace)};
  replaceFunction_ = replaceFunction;
  OnReplace = [](TMxRegExp& sender, WideString& replaceWith) { replaceWith = sender.replaceFunction_(sender); };
  return Replace(input, WideString(), count, index);
}

void TMxRegExp::Split(const WideString& input, std::vector<WideString>& strings, int count, int index) {
  // When nothing matches, strings stays empty instead of holding the whole input.
  strings.clear();
  Guarded([&] {
    SetInputString(input);
    if (!ExecPos(index, 0)) return;
    const char16_t* previousEnd = state_->SubjectStart;
    int pieces = 0;
    do {
      // continue in a do-while goes to the ExecNext condition, so an empty match just moves the
      // search on. "a,b,c" split on "," gives three items; count 2 gives "a" and "b,c"; count 1
      // gives the whole input.
      if (state_->LastMatchStart == state_->LastMatchEnd) continue;
      // With a count the list holds at most count items, the last one the rest.
      if (count > 0 && pieces >= count - 1) break;
      strings.emplace_back(previousEnd, std::max(previousEnd, state_->LastMatchStart));
      previousEnd = std::max(previousEnd, state_->LastMatchEnd);
      ++pieces;
    } while (ExecNext());
    strings.emplace_back(previousEnd, state_->SubjectEnd);
  });
}

// --- Class functions --------------------------------------------------------

bool TMxRegExp::IsLineBreak(const char16_t* p) { return IsLineBreakUnit(*p); }

void TMxRegExp::Error(const std::string& utf8Message) { RaiseRuntimeError(utf8Message); }

// --- One-shot functions -----------------------------------------------------

bool RegIsMatch(const WideString& expression, const WideString& input, TREOptions options) {
  TMxRegExp regExp;
  // Only this one-shot function adds roNamedGroupOnly to the caller's options.
  options.Include(roNamedGroupOnly);
  regExp.SetOptionSet(options);
  regExp.SetExpression(expression);
  return regExp.Exec(input);
}

bool RegMatch(const WideString& expression, const WideString& input, std::vector<WideString>& list,
              TREOptions options) {
  list.clear();
  TMxRegExp regExp;
  regExp.SetOptionSet(options);
  regExp.SetExpression(expression);
  if (!regExp.Exec(input)) return false;
  // The list holds GetGroupCount()+1 items: the whole match first, then each group in number
  // order.
  for (int number = 0; number <= regExp.GetGroupCount(); ++number) {
    list.push_back(regExp.Groups()[number].GetStrings());
  }
  return true;
}

WideString RegReplace(const WideString& expression, const WideString& input, const WideString& replacement,
                      TREOptions options) {
  TMxRegExp regExp;
  regExp.SetOptionSet(options);
  regExp.SetExpression(expression);
  // Count 0 replaces every non-empty match, and index 1 starts at the subject's first character.
  return regExp.Replace(input, replacement, 0, 1);
}

WideString RegReplace(const WideString& expression, const WideString& input,
                      const TMxRegExpReplaceFunction& replaceFunction, TREOptions options) {
  TMxRegExp regExp;
  regExp.SetOptionSet(options);
  regExp.SetExpression(expression);
  return regExp.Replace(input, replaceFunction, 0, 1);
}

void RegSplit(const WideString& expression, const WideString& input, std::vector<WideString>& list,
              TREOptions options) {
  list.clear();
  TMxRegExp regExp;
  regExp.SetOptionSet(options);
  regExp.SetExpression(expression);
  // As with Split, no match leaves the list empty.
  regExp.Split(input, list, 0, 1);
}

}  // namespace mxre
