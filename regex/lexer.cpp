// The lexer: pattern text to tokens, escapes, classes, quantifier bounds
// and inline options; covered by tests/regex/lexer_test.cpp.
#include "regex/lexer.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/errors.h"
#include "regex/escape_values.h"
#include "regex/messages.h"
#include "regex/repeat_count.h"
#include "regex/wide_text.h"

namespace mxre {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Compares lengths first, then folds only ASCII A-Z through AsciiLower, so "DEFINE" equals
// "define" but any non-ASCII unit must match exactly.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Characters \p{...} drops from a property name ("Greek", " GREEK ", "Old_Italic").
bool IsPropertySeparator(char16_t c) {
  // The range \t..\r covers tab, line feed, vertical tab, form feed and carriage return.
  return c == u'-' || c == u'_' || c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Space the extended option ignores between tokens; nothing else counts.
bool IsExtendedSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// White space allowed after the comma of a bound ("{2, 5}").
bool IsBoundSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

struct TPosixName {
  std::u16string_view Name;
  TREPosixClassKind Kind;
};

// Looked up case-sensitively by FindPosixName for "[:name:]" and case-insensitively by
// FindIsPosixName for \p{IsName}.
constexpr TPosixName PosixNames[] = {
    {u"alnum", pckAlnum}, {u"alpha", pckAlpha}, {u"ascii", pckAscii},   {u"blank", pckBlank},
    {u"cntrl", pckCntrl}, {u"digit", pckDigit}, {u"graph", pckGraph},   {u"lower", pckLower},
    {u"print", pckPrint}, {u"punct", pckPunct}, {u"space", pckSpace},   {u"upper", pckUpper},
    {u"xdigit", pckXdigit}, {u"word", pckWord}, {u"any", pckAny},       {u"assigned", pckAssigned},
};

// The "Is" names of \p{...} that stand for POSIX classes; spaceperl exists
// only in this form.
TREPosixClassKind FindIsPosixName(std::u16string_view nameAfterIs) {
  // Checked before the table, so \p{IsSpacePerl} is found while "[:spaceperl:]" is rejected as an
  // unknown POSIX name.
  if (EqualsIgnoreCase(nameAfterIs, u"spaceperl")) return pckSpacePerl;
  for (const TPosixName& entry : PosixNames)
    if (EqualsIgnoreCase(nameAfterIs, entry.Name)) return entry.Kind;
  return pckNone;
}

// Exact, case-sensitive match: "[:Alpha:]" yields pckNone and so an error in LexPosixBracket.
TREPosixClassKind FindPosixName(std::u16string_view name) {
  for (const TPosixName& entry : PosixNames)
    if (name == entry.Name) return entry.Kind;
  return pckNone;
}

}  // namespace

// Options and NewOptions start equal; groupCount is asked only when LexNumberEscape meets a
// multi-digit escape, so it reports the groups opened up to that point.
TRELex::TRELex(std::u16string pattern, TREOptions options, std::function<int()> groupCount)
    : pattern_(std::move(pattern)), groupCount_(std::move(groupCount)) {
  state_.Options = options;
  state_.NewOptions = options;
}

// Records the state before a token is read into a ring; once every slot is filled, the oldest
// saved state is overwritten.
void TRELex::Save() {
  history_[historyIndex_].Valid = true;
  history_[historyIndex_].State = state_;
  historyIndex_ = (historyIndex_ + 1) % static_cast<int>(history_.size());
}

// Steps back to the slot written by the latest Save and restores it; the slot is marked invalid,
// so repeated calls walk further back until they reach a slot never saved or already restored, and
// then do nothing.
void TRELex::PushToken() {
  const int previous = (historyIndex_ + static_cast<int>(history_.size()) - 1) % static_cast<int>(history_.size());
  TRELexRec& slot = history_[previous];
  if (!slot.Valid) return;
  slot.Valid = false;
  state_ = slot.State;
  historyIndex_ = previous;
}

void TRELex::PushOptions() { state_.OptionStack.push_back(state_.Options); }

void TRELex::PopOptions() {
  // Popping with an empty stack keeps the options now in force.
  if (state_.OptionStack.empty()) return;
  state_.Options = state_.OptionStack.back();
  state_.OptionStack.pop_back();
}

// LexOption only fills NewOptions; the options in force change only when this is called.
void TRELex::UpdateOptions() { state_.Options = state_.NewOptions; }

void TRELex::ClearOptionList() { state_.OptionStack.clear(); }

TRECompareOptions TRELex::GetRECompareOptions() const { return ToCompareOptions(state_.Options); }

int TRELex::GetCompileErrorPos() const {
  // 1-based; an empty pattern gives 0, which GetErrorPositionString treats as no mark at all.
  return pattern_.empty() ? 0 : static_cast<int>(state_.Position) + 1;
}

int TRELex::GetCurrentPosition() const { return static_cast<int>(state_.Position) + 1; }

int TRELex::GetTokenStartPosition() const { return static_cast<int>(state_.TokenStart) + 1; }

int TRELex::GetTokenLength() const { return static_cast<int>(state_.Position - state_.TokenStart); }

void TRELex::CharNext(size_t& index, size_t n) const { index = std::min(index + n, pattern_.size()); }

void TRELex::CharPrev(size_t& index, size_t n) const { index = index >= n ? index - n : 0; }

std::u16string TRELex::GetErrorPositionString(int position) const {
  if (position <= 0) return {};
  // The mark goes after the first position units, clamped to the pattern length: for "ab(" and
  // position 3 the text is "ab(" followed by the mark.
  const size_t split = std::min(static_cast<size_t>(position), pattern_.size());
  return pattern_.substr(0, split) + Utf8ToWideReplacingInvalid(sErrorMark) + pattern_.substr(split);
}

void TRELex::Error(std::string_view message, std::string_view suffix) {
  // The mark is placed before CharNext, so it follows the unit at the read position, while
  // CharNext pulls that unit into the quoted token text; the suffix is added only when that text
  // is not empty, and the call always throws.
  const std::u16string marked = GetErrorPositionString(GetCompileErrorPos());
  CharNext(state_.Position);
  std::string tokenText;
  if (state_.Position > state_.TokenStart)
    tokenText = WideToUtf8(std::u16string_view(pattern_).substr(state_.TokenStart, state_.Position - state_.TokenStart));
  if (!tokenText.empty()) tokenText += suffix;
  throw EMxRegExpCompile(FormatMessage("%s; %s", FormatMessage(message, tokenText), WideToUtf8(marked)));
}

// Used for checks made after the whole pattern is read; the caller has
// filled the message already, so it is not formatted again (a name taken as
// written may itself contain "%s").
void TRELex::Error(std::string_view message, int position) {
  const std::u16string marked = GetErrorPositionString(position);
  throw EMxRegExpCompile(std::string(message) + "; " + WideToUtf8(marked));
}

void TRELex::SkipExtendedSpace() {
  while (!AtEnd(state_.Position) && IsExtendedSpace(Cur())) ++state_.Position;
}

void TRELex::GetToken(bool noSave) {
  // With noSave the state before this token is not recorded, so a later PushToken restores an
  // earlier save.
  if (!noSave) Save();
  // Comments, \Q, \E and the like only move the read position; the loop
  // reads on after them, so a long row of them costs no stack.
  do {
    rescan_ = false;
    ReadToken();
  } while (rescan_);
}

void TRELex::ReadToken() {
  // Every per-token field is reset so that a value from the previous token never carries over to
  // one that does not set it.
  state_.Char = 0;
  state_.StartChar = 0;
  state_.EndChar = 0;
  state_.Min = 0;
  state_.Max = 0;
  state_.Property = TUnicodeProperty{};
  state_.PosixClass = pckNone;
  state_.GroupName.clear();
  // TokenStart is taken before extended space is skipped, so the token text and GetTokenLength
  // include that leading space.
  state_.TokenStart = state_.Position;
  if (state_.Options.Contains(roExtended)) SkipExtendedSpace();

  if (AtEnd(state_.Position)) {
    // Any context but ctNormal counts here, so an open class and an open \Q both end the pattern
    // with the unmatched-bracket error.
    if (state_.Context != ctNormal) Error(sUnmatchedBigPar, "...");
    state_.Token = tkEnd;
    return;
  }
  switch (state_.Context) {
    case ctNormal:
      LexNormal();
      break;
    case ctCharClass:
      LexCharClass();
      break;
    case ctNegativeCharClass:
      LexCharClass();
      // Cleared after the first member, so a "]" directly after "[^" is a literal only in that
      // first position.
      state_.NegativeClassFirst = false;
      break;
    case ctQuote:
      LexQuote();
      break;
  }
}

char32_t TRELex::ReadCodePoint(size_t& index) const {
  int units = 1;
  const char32_t c = mxre::ReadCodePoint(pattern_.data() + index, pattern_.data() + pattern_.size(), units);
  // Advances by the units the decoder reports, so a surrogate pair moves the index by two.
  index += static_cast<size_t>(units);
  return c;
}

// A literal of the pattern text, folded by the options in force so that the
// leaf compares folded forms only. A width fold may take a following sound
// mark with it.
char32_t TRELex::ReadLiteral(bool fold) {
  if (!fold) return ReadCodePoint(state_.Position);
  // The fold uses the options in force at this token; units may exceed two when a sound mark is
  // folded in with the character.
  int units = 1;
  const char32_t c = FoldCodePoint(pattern_.data() + state_.Position, pattern_.data() + pattern_.size(),
                                   GetRECompareOptions(), units);
  state_.Position += static_cast<size_t>(units);
  return c;
}

void TRELex::LexNormal() {
  const char16_t c = Cur();
  switch (c) {
    case u'$':
      state_.Token = tkLTail;
      ++state_.Position;
      return;
    case u'(':
      LexParenthesis();
      return;
    case u')':
      state_.Token = tkRPar;
      ++state_.Position;
      return;
    case u'*':
      state_.Token = tkStar;
      ++state_.Position;
      return;
    case u'+':
      state_.Token = tkPlus;
      // Quantifier tokens carry their lower bound in Min: "+" sets 1, while "*" and "?" keep the 0
      // set by ReadToken.
      state_.Min = 1;
      ++state_.Position;
      return;
    case u'.':
      state_.Token = tkDot;
      ++state_.Position;
      return;
    case u'?':
      state_.Token = tkQuest;
      ++state_.Position;
      return;
    case u'[':
      LexClassOpen();
      return;
    case u'\\':
      LexEscape();
      return;
    case u'^':
      state_.Token = tkLHead;
      ++state_.Position;
      return;
    case u'|':
      state_.Token = tkUnion;
      ++state_.Position;
      return;
    case u'{':
      // "{" starts a bound only when a digit follows; "{a" or "{,5}" falls through and the "{" is
      // read as a literal.
      if (IsDigit(Peek(1))) {
        LexBrace();
        return;
      }
      break;
    default:
      break;
  }
  state_.Token = tkChar;
  // Literals outside a class are folded here, unlike class members, which LexCharClass reads
  // unfolded.
  state_.Char = ReadLiteral(true);
}

// "[" at the top level. A complete POSIX bracket here is a mistake worth
// naming; an unfinished "[:" opens an ordinary class whose text starts with ':'.
void TRELex::LexClassOpen() {
  if (Peek(1) == u'^') {
    state_.Token = tkNegativeCharClassFirst;
    state_.Context = ctNegativeCharClass;
    state_.NegativeClassFirst = true;
    // Consumes "[^" together so that LexCharClass sees the first member with NegativeClassFirst
    // set.
    state_.Position += 2;
    return;
  }
  if (Peek(1) == u':') {
    size_t i = state_.Position + 2;
    if (At(i) == u'^') ++i;
    const size_t nameStart = i;
    while (IsAsciiLetter(At(i))) ++i;
    if (i > nameStart && At(i) == u':' && At(i + 1) == u']') {
      // Puts the read position on the closing "]", so the error mark follows it and the quoted
      // token text is the whole "[:name:]".
      state_.Position = i + 1;
      Error(sPosixClassSupportedOnlyClass, "...");
    }
  }
  state_.Token = tkCharClassFirst;
  state_.Context = ctCharClass;
  // Only "[" is consumed; for an unfinished "[:" the ":" becomes the first member of the class.
  ++state_.Position;
}

void TRELex::LexQuote() {
  // Inside \Q every unit is a folded literal until "\E", which switches back to ctNormal and,
  // through rescan_, yields no token of its own.
  if (Cur() == u'\\' && Peek(1) == u'E') {
    state_.Position += 2;
    state_.Context = ctNormal;
    rescan_ = true;
    return;
  }
  state_.Token = tkChar;
  state_.Char = ReadLiteral(true);
}

void TRELex::LexCharClass() {
  const char16_t c = Cur();
  if (c == u']') {
    // "]" ends the class unless it is the first member of a negative class or another "]" follows:
    // in "[a]]" the first "]" is a member and the second closes the class.
    if (!state_.NegativeClassFirst && Peek(1) != u']') {
      state_.Token = tkCharClassEnd;
      state_.Context = ctNormal;
      ++state_.Position;
      return;
    }
    state_.Token = tkChar;
    state_.Char = u']';
    ++state_.Position;
    TryClassRange();
    return;
  }
  if (c == u'\\') {
    LexClassEscape();
    // Only an escape that produced a single literal can start a range; shorthands such as \d never
    // do.
    if (state_.Token == tkChar) TryClassRange();
    return;
  }
  // When LexPosixBracket returns false the read position is untouched, so "[" falls through and
  // becomes a literal member.
  if (c == u'[' && Peek(1) == u':' && LexPosixBracket()) return;
  state_.Token = tkChar;
  state_.Char = ReadLiteral(false);
  TryClassRange();
}

// "[:name:]" or "[:^name:]" inside a class. Returns false when the text is
// not a complete bracket, so that "[" is read as an ordinary member.
bool TRELex::LexPosixBracket() {
  size_t i = state_.Position + 2;
  // Only ASCII letters form the name; an empty name or a missing ":" gives back false, but
  // "[:name:" without "]" is an error.
  const bool negative = At(i) == u'^';
  if (negative) ++i;
  const size_t nameStart = i;
  while (IsAsciiLetter(At(i))) ++i;
  if (i == nameStart || At(i) != u':') return false;
  const std::u16string_view name = std::u16string_view(pattern_).substr(nameStart, i - nameStart);
  if (At(i + 1) != u']') {
    state_.Position = i + 1;
    Error(sUnmatchedBigPar, "...");
  }
  const TREPosixClassKind kind = FindPosixName(name);
  if (kind == pckNone) {
    state_.Position = i + 1;
    Error(FormatMessage(sPosixClassUnkown, WideToUtf8(name)));
  }
  state_.Token = negative ? tkNEPosixBracket : tkPosixBracket;
  state_.PosixClass = kind;
  // Leaves the read position just behind the closing "]".
  state_.Position = i + 2;
  return true;
}

// After a literal class member: "-" and a second literal member make a range.
// A "-" before "]", "[:" or a non-literal escape stays a literal of its own.
bool TRELex::TryClassRange() {
  if (Cur() != u'-') return false;
  const size_t dash = state_.Position;
  const size_t second = dash + 1;
  // A "-" at the pattern end, before "]" or before "[:" stays a literal member; TryClassRange is
  // then read again on the next token's own turn.
  if (AtEnd(second) || At(second) == u']' || (At(second) == u'[' && At(second + 1) == u':')) return false;
  // The whole state is kept so that "a-\d" can be undone: the "-" is then read next as a literal
  // member and \d as its own token.
  const TRELexState first = state_;
  char32_t last = 0;
  if (At(second) == u'\\') {
    state_.Position = second;
    LexClassEscape();
    if (state_.Token != tkChar) {
      state_ = first;
      return false;
    }
    last = state_.Char;
  } else {
    state_.Position = second;
    // The second end is read raw, without folding, just like the first.
    last = ReadCodePoint(state_.Position);
  }
  if (last < first.Char) {
    // Steps back one unit so the error mark falls right after the second end: for "[z-a]" it lands
    // after "a".
    CharPrev(state_.Position);
    Error(sInvalideBigParRange);
  }
  state_.Token = tkRangeChar;
  state_.StartChar = first.Char;
  state_.EndChar = last;
  // A range token holds its ends in StartChar and EndChar; Char is cleared.
  state_.Char = 0;
  return true;
}

void TRELex::LexEscape() {
  // A backslash as the last unit is an error; the position is moved past it first so the mark
  // follows it.
  if (AtEnd(state_.Position + 1)) {
    ++state_.Position;
    Error(sRegExpNotCompleted, "...");
  }
  const char16_t c = Peek(1);
  switch (c) {
    case u'A': state_.Token = tkTHead; break;
    case u'Z': state_.Token = tkTTail; break;
    case u'z': state_.Token = tkTTailEnd; break;
    case u'b': state_.Token = tkWordBoundary; break;
    case u'B': state_.Token = tkNEWordBoundary; break;
    case u'G': state_.Token = tkGlobalPos; break;
    case u'K': state_.Token = tkKeepPattern; break;
    case u'R': state_.Token = tkLineBreak; break;
    case u'X': state_.Token = tkCombiningSequence; break;
    case u'Q':
      state_.Position += 2;
      state_.Context = ctQuote;
      rescan_ = true;
      return;
    case u'E':
      // An \E without a \Q before it ends nothing and is skipped.
      state_.Position += 2;
      rescan_ = true;
      return;
    case u'N':
      // \N has no meaning of its own here; rejecting it beats silently
      // reading it as a letter the writer did not mean.
      ++state_.Position;
      // Error always throws, so control never falls through to the \g case.
      Error(sNotRecognized, "...");
    case u'g':
    case u'k':
      state_.Position += 2;
      LexBackslashGK(c);
      return;
    default:
      // \1..\9 go to LexNumberEscape; every other escape, including \0, is handled by
      // LexClassEscape, which sets the read position itself.
      if (c >= u'1' && c <= u'9') {
        LexNumberEscape();
        return;
      }
      LexClassEscape();
      return;
  }
  // The anchors and assertions above all consume the backslash and one letter here.
  state_.Position += 2;
}

// \1..\9 and \nn outside a class. \1..\9 are always back references; \nn is
// one when group nn has been opened already (the count the owner reports
// includes group 0, so group nn exists when nn < count), otherwise an octal
// escape. An \8 or \9 that starts no reference is the digit itself, and the
// digits after it are read as ordinary literals.
void TRELex::LexNumberEscape() {
  const size_t first = state_.Position + 1;
  int count = 0;
  // GetDigit reads the whole digit run; with count 1 the escape is always a reference.
  const int number = GetDigit(first, count);
  // Example with groupCount 5: "\3" is reference 3, while "\12" fails the test and, since "1" is
  // octal, becomes the character with value 10.
  if (count == 1 || number < groupCount_()) {
    state_.Token = tkReference;
    state_.Min = number;
    state_.Position = first + static_cast<size_t>(count);
    return;
  }
  if (IsOctalDigit(At(first))) {
    ReadOctalEscape(first);
    return;
  }
  // For "\89" with no group 89 the read position returns to "8", which becomes a literal; the "9"
  // is read on the next call.
  state_.Position = first;
  state_.Token = tkChar;
  state_.Char = ReadLiteral(true);
}

void TRELex::ReadOctalEscape(size_t firstDigit) {
  int count = 0;
  // At most three octal digits are taken, so the value is never above 0777 (511) and any further
  // digit stays for the next token.
  const int value = GetOctalDigit(firstDigit, count);
  state_.Token = tkChar;
  state_.Char = static_cast<char32_t>(value);
  state_.Position = firstDigit + static_cast<size_t>(count);
}

// Escapes valid inside and outside a class: shorthand classes, properties
// and the character escapes. Letters special only outside a class arrive
// here as plain letters when read inside one.
void TRELex::LexClassEscape() {
  if (AtEnd(state_.Position + 1)) {
    ++state_.Position;
    Error(sRegExpNotCompleted, "...");
  }
  const char16_t c = Peek(1);
  // Both lambdas consume the backslash and the letter; control sets the literal value directly,
  // without folding.
  const auto shorthand = [this](TREToken token) {
    state_.Token = token;
    state_.Position += 2;
  };
  const auto control = [this](char32_t code) {
    state_.Token = tkChar;
    state_.Char = code;
    state_.Position += 2;
  };
  switch (c) {
    case u'w': return shorthand(tkWordChar);
    case u'W': return shorthand(tkNEWordChar);
    case u'd': return shorthand(tkDigitChar);
    case u'D': return shorthand(tkNEDigitChar);
    case u's': return shorthand(tkSpaceChar);
    case u'S': return shorthand(tkNESpaceChar);
    case u'h': return shorthand(tkHorizontalSpaceChar);
    case u'H': return shorthand(tkNEHorizontalSpaceChar);
    case u'v': return shorthand(tkVerticalSpaceChar);
    case u'V': return shorthand(tkNEVerticalSpaceChar);
    case u'a': return control(0x07);
    case u'e': return control(0x1B);
    case u'f': return control(0x0C);
    case u'n': return control(0x0A);
    case u'r': return control(0x0D);
    case u't': return control(0x09);
    case u'p':
    case u'P':
      state_.Position += 2;
      LexProperty(c == u'P');
      return;
    case u'c':
      state_.Position += 2;
      state_.Token = tkChar;
      state_.Char = GetControlChar();
      return;
    case u'x':
      state_.Position += 2;
      state_.Token = tkChar;
      state_.Char = GetHexDigit();
      return;
    case u'0':
      // \0 starts the octal digits at the "0" itself: "\012" yields 0, 1, 2, which is 10.
      ReadOctalEscape(state_.Position + 1);
      return;
    default:
      break;
  }
  // \1..\7 reach this point only from inside a class, since LexEscape sends them to
  // LexNumberEscape outside one.
  if (c >= u'1' && c <= u'7') {
    ReadOctalEscape(state_.Position + 1);
    return;
  }
  // Any other escaped unit, \8 and \9 included, is the following character taken as a folded
  // literal: "\." gives ".".
  state_.Position += 1;
  state_.Token = tkChar;
  state_.Char = ReadLiteral(true);
}

int TRELex::GetDigit(size_t from, int& count) const {
  long long value = 0;
  count = 0;
  // count keeps growing after the value saturates, so callers still step over the whole digit run.
  while (IsDigit(At(from + static_cast<size_t>(count)))) {
    // Saturate: a long digit run is "too large" for every caller.
    value = std::min<long long>(value * 10 + (At(from + static_cast<size_t>(count)) - u'0'), INT_MAX);
    ++count;
  }
  return static_cast<int>(value);
}

int TRELex::GetOctalDigit(size_t from, int& count) const {
  int value = 0;
  count = 0;
  while (count < 3 && IsOctalDigit(At(from + static_cast<size_t>(count)))) {
    value = value * 8 + (At(from + static_cast<size_t>(count)) - u'0');
    ++count;
  }
  return value;
}

char32_t TRELex::GetHexDigit() {
  // On success the position moves past the units the hex reader consumed; on a fault it is set to
  // FaultAt so that the error mark points there.
  const THexEscape escape = ReadHexEscape(pattern_, state_.Position);
  if (escape.Fault == THexEscapeFault::None) {
    state_.Position += escape.Units;
    return escape.Value;
  }
  state_.Position = escape.FaultAt;
  if (escape.Fault == THexEscapeFault::TooManyDigits) Error(sMissingRightBraceOnEscx, "...");
  if (escape.Fault == THexEscapeFault::OutOfRange) Error(sCodePointRangeOver, "...");
  // Every fault other than the two above reports that a hex digit is required.
  Error(sHexDigitIsRequired, "...");
}

char32_t TRELex::GetControlChar() {
  char16_t c = Cur();
  if (AtEnd(state_.Position)) Error(sInvalidEscapeCharacterSyntax, "...");
  // "\c\\" yields 0x1C and consumes both backslashes; a single backslash after \c is an error.
  if (c == u'\\') {
    if (Peek(1) != u'\\') {
      ++state_.Position;
      Error(sInvalidEscapeCharacterSyntax, "...");
    }
    state_.Position += 2;
    return 0x1C;
  }
  // A negative value means the unit has no control form.
  const int value = ControlEscapeValue(c);
  if (value < 0) Error(sInvalidEscapeCharacterSyntax, "...");
  ++state_.Position;
  return static_cast<char32_t>(value);
}

// A group name up to close; the read position ends behind close. Names are
// word characters and do not start with a digit.
std::u16string TRELex::ReadGroupName(char16_t close) {
  std::u16string name;
  while (Cur() != close) {
    if (AtEnd(state_.Position)) Error(sNoEndOfGroup, "...");
    size_t next = state_.Position;
    const char32_t c = ReadCodePoint(next);
    // Each code point must be a word character, and the first may not be a decimal digit (category
    // Nd): "(?<1a>" is rejected.
    if (!IsWordChar(c, false) || (name.empty() && GetUnicodeCategory(c) == upNd)) Error(sInvalidCharInGroupName);
    // The raw pattern units are appended rather than the decoded value, so a surrogate pair is
    // kept as two units.
    name.append(pattern_, state_.Position, next - state_.Position);
    state_.Position = next;
  }
  if (name.empty()) Error(sGroupNameIsEmpty, "...");
  // Steps over the closing unit, which the loop stopped on.
  ++state_.Position;
  return name;
}

// \g and \k: calls with <...> or '...' after \g; back references in every
// other form.
void TRELex::LexBackslashGK(char16_t letter) {
  const char16_t c = Cur();
  if (letter == u'g' && (c == u'<' || c == u'\'')) {
    const char16_t close = c == u'<' ? u'>' : u'\'';
    ++state_.Position;
    const char16_t sign = Cur();
    const bool hasSign = sign == u'+' || sign == u'-';
    // With a sign and no digits the name path is refused: "\g<+>" is an error, while "\g<name>"
    // becomes a call by name.
    if (hasSign) ++state_.Position;
    int count = 0;
    const int number = GetDigit(state_.Position, count);
    if (count == 0) {
      if (hasSign) Error(sGroupNumberIsEmpty, "...");
      state_.GroupName = ReadGroupName(close);
      state_.Token = tkGoSubName;
      return;
    }
    state_.Position += static_cast<size_t>(count);
    if (Cur() != close) Error(sNotTerminated, "...");
    ++state_.Position;
    state_.Token = hasSign ? tkGoSubRelative : tkGoSub;
    // Only a sign makes the call relative; "-" negates the number, so "\g<-1>" gives Min -1, while
    // "\g<2>" gives Min 2 as an absolute call.
    state_.Min = sign == u'-' ? -number : number;
    return;
  }
  char16_t close = 0;
  // The remaining forms are \g{...}, \k{...}, \k<...>, \k'...' and the bare \g1 or \k1; \g<...>
  // and \g'...' were taken above.
  if (c == u'{') close = u'}';
  if (letter == u'k' && c == u'<') close = u'>';
  if (letter == u'k' && c == u'\'') close = u'\'';
  if (close != 0) ++state_.Position;
  const bool relative = Cur() == u'-';
  if (relative) ++state_.Position;
  int count = 0;
  const int number = GetDigit(state_.Position, count);
  if (count == 0) {
    // A name needs a closing delimiter and no "-": bare "\k" or "\g-" without digits is an error.
    if (close == 0 || relative) Error(sGroupNumberIsEmpty, "...");
    state_.GroupName = ReadGroupName(close);
    state_.Token = tkNamedReference;
    return;
  }
  state_.Position += static_cast<size_t>(count);
  if (close != 0) {
    if (Cur() != close) Error(sNotTerminated, "...");
    ++state_.Position;
  }
  state_.Token = relative ? tkReferenceRelative : tkReference;
  // Unlike go-sub calls, a relative reference keeps the number positive and marks itself through
  // the token: "\g-1" gives Min 1 and tkReferenceRelative.
  state_.Min = number;
}

void TRELex::LexParenthesis() {
  if (Peek(1) == u'*') {
    state_.Position += 2;
    LexVerb();
    return;
  }
  if (Peek(1) == u'?') {
    state_.Position += 2;
    LexQuestionGroup();
    return;
  }
  ++state_.Position;
  // Under roNamedGroupOnly a plain "(" opens a non-capturing group.
  state_.Token = state_.Options.Contains(roNamedGroupOnly) ? tkLPar : tkGroupBegin;
}

// "(?" + digits (after an optional sign consumed by the caller) + ")".
int TRELex::ReadCallNumber() {
  int count = 0;
  const int number = GetDigit(state_.Position, count);
  if (count == 0) Error(sGroupNumberIsEmpty, "...");
  state_.Position += static_cast<size_t>(count);
  if (Cur() != u')') Error(sUnmatchedSmallPar, "...");
  ++state_.Position;
  return number;
}

void TRELex::LexQuestionGroup() {
  const char16_t c = Cur();
  const auto simple = [this](TREToken token, size_t length) {
    state_.Token = token;
    state_.Position += length;
  };
  switch (c) {
    case u'!':
      // Position sits after "(?", so the lengths count from here: "(?!)" consumes "!)" as a fail
      // token, and "(?!" starts a negative look-ahead.
      if (Peek(1) == u')') return simple(tkFail, 2);
      return simple(tkAheadNoMatch, 1);
    case u'#':
      while (!AtEnd(state_.Position) && Cur() != u')') ++state_.Position;
      // A comment the pattern end cuts off ends the pattern with it.
      if (AtEnd(state_.Position)) {
        state_.Token = tkEnd;
        return;
      }
      ++state_.Position;
      rescan_ = true;
      return;
    case u'&': {
      ++state_.Position;
      const size_t nameStart = state_.Position;
      while (Cur() != u')') {
        if (AtEnd(state_.Position)) Error(sUnmatchedSmallPar, "...");
        ++state_.Position;
      }
      // Unlike the other name forms, the name after "&" is not checked by ReadGroupName: every
      // unit up to ")" is kept as written.
      state_.GroupName = pattern_.substr(nameStart, state_.Position - nameStart);
      ++state_.Position;
      state_.Token = tkGoSubName;
      return;
    }
    case u'\'':
      ++state_.Position;
      state_.GroupName = ReadGroupName(u'\'');
      state_.Token = tkGroupBegin;
      return;
    case u'(':
      LexCondition();
      return;
    case u')':
      return simple(tkEmpty, 1);
    case u'+':
      ++state_.Position;
      state_.Min = ReadCallNumber();
      state_.Token = tkGoSubRelative;
      return;
    case u'-':
      // "(?-1)" is a relative call; "(?-i)" and other letters go to LexOption with the read
      // position still on "-".
      if (IsDigit(Peek(1))) {
        ++state_.Position;
        state_.Min = -ReadCallNumber();
        state_.Token = tkGoSubRelative;
        return;
      }
      LexOption();
      return;
    case u':':
      return simple(tkLPar, 1);
    case u'<':
      if (Peek(1) == u'=') return simple(tkBehindMatch, 2);
      if (Peek(1) == u'!') return simple(tkBehindNoMatch, 2);
      ++state_.Position;
      state_.GroupName = ReadGroupName(u'>');
      state_.Token = tkGroupBegin;
      return;
    case u'=':
      return simple(tkAheadMatch, 1);
    case u'>':
      return simple(tkNoBackTrack, 1);
    case u'C':
      ++state_.Position;
      LexCallout();
      return;
    case u'P':
      LexPythonGroup();
      return;
    case u'R':
      ++state_.Position;
      if (Cur() != u')') Error(sUnmatchedSmallPar, "...");
      ++state_.Position;
      // "(?R)" is a call with Min 0, left by ReadToken's reset.
      state_.Token = tkGoSub;
      return;
    case u'|':
      return simple(tkBranchReset, 1);
    case u'i':
    case u'k':
    case u'm':
    case u'n':
    case u's':
    case u'w':
    case u'x':
      // The read position stays on the first letter, which LexOption reads itself.
      LexOption();
      return;
    default:
      if (IsDigit(c)) {
        state_.Min = ReadCallNumber();
        state_.Token = tkGoSub;
        return;
      }
      Error(sNotRecognized, "...");
  }
}

// (?P<name>  (?P=name)  (?P>name)
void TRELex::LexPythonGroup() {
  const char16_t form = Peek(1);
  // Only "<", "=" or ">" may follow "P"; the position moves onto that unit before the error, so
  // the mark follows it.
  if (form != u'<' && form != u'=' && form != u'>') {
    ++state_.Position;
    Error(sGroupNameIsEmpty, "...)");
  }
  state_.Position += 2;
  if (form == u'<') {
    state_.GroupName = ReadGroupName(u'>');
    state_.Token = tkGroupBegin;
    return;
  }
  // The name is read up to ")", and ReadGroupName consumes that ")", so the group is fully read
  // here.
  state_.GroupName = ReadGroupName(u')');
  state_.Token = form == u'=' ? tkNamedReference : tkGoSubName;
}

// After "(?(": a reference condition is one token; any other condition leaves
// the read position on its own "(" so that the look-around or callout is the
// next token.
void TRELex::LexCondition() {
  const size_t open = state_.Position;
  state_.Position = open + 1;
  const char16_t c = Cur();
  const auto closeCondition = [this]() {
    if (Cur() != u')') Error(sConditionNotRecognized, "...)");
    ++state_.Position;
  };
  // "(?(1)" is a reference condition with Min 1 and its ")" consumed.
  if (IsDigit(c)) {
    int count = 0;
    state_.Min = GetDigit(state_.Position, count);
    state_.Position += static_cast<size_t>(count);
    closeCondition();
    state_.Token = tkIfMatchRef;
    return;
  }
  // "(?(<=" and "(?(<!" are look-behind conditions and must not be read as a "<name>" reference.
  const bool lookBehind = c == u'<' && (Peek(1) == u'=' || Peek(1) == u'!');
  if ((c == u'<' && !lookBehind) || c == u'\'') {
    ++state_.Position;
    state_.GroupName = ReadGroupName(c == u'<' ? u'>' : u'\'');
    closeCondition();
    state_.Token = tkIfMatchRef;
    return;
  }
  if (c == u'R') {
    ++state_.Position;
    // "(?(R&name)" reads the name through the ")" that closes it; "(?(R)" leaves Min 0 and
    // "(?(R2)" sets Min 2.
    if (Cur() == u'&') {
      ++state_.Position;
      state_.GroupName = ReadGroupName(u')');
    } else {
      int count = 0;
      state_.Min = GetDigit(state_.Position, count);
      state_.Position += static_cast<size_t>(count);
      closeCondition();
    }
    state_.Token = tkInSubRef;
    return;
  }
  // DEFINE is matched without case and needs ")" right after it.
  if (EqualsIgnoreCase(std::u16string_view(pattern_).substr(state_.Position, 6), u"DEFINE") &&
      At(state_.Position + 6) == u')') {
    state_.Position += 7;
    state_.Token = tkDefine;
    return;
  }
  // The position returns to the inner "(", so a look-around, or an ordinary group as in "(?(abc)",
  // is the next token.
  state_.Position = open;
  state_.Token = tkIfMatch;
}

// (?imnsxwk-imnsxwk) or (?...:  — a "-" turns off only the letter right
// after it.
void TRELex::LexOption() {
  // Starts from the options in force, so letters not listed keep their values.
  state_.NewOptions = state_.Options;
  for (;;) {
    if (AtEnd(state_.Position)) Error(sOptionNotCompleted, "...");
    char16_t c = Cur();
    if (c == u')' || c == u':') {
      state_.Token = c == u')' ? tkOption : tkLParWithOption;
      ++state_.Position;
      return;
    }
    bool on = true;
    if (c == u'-') {
      on = false;
      ++state_.Position;
      if (AtEnd(state_.Position)) Error(sOptionNotCompleted, "...");
      c = Cur();
      // A "-" directly before ")" or ":" has no letter to turn off and is skipped.
      if (c == u')' || c == u':') continue;
    }
    TREOption option = roNone;
    switch (c) {
      case u'i': option = roIgnoreCase; break;
      case u'm': option = roMultiLine; break;
      case u'n': option = roNamedGroupOnly; break;
      case u's': option = roSingleLine; break;
      case u'x': option = roExtended; break;
      case u'w': option = roIgnoreWidth; break;
      case u'k': option = roIgnoreKana; break;
      // Error always throws, so option is never roNone when Set runs.
      default: Error(sNotRecognized, "...");
    }
    // Example "(?-ix)": the "-" turns off i, and x is turned on.
    state_.NewOptions.Set(option, on);
    ++state_.Position;
  }
}

// {n}, {n,} and {n,m}; the caller saw "{" and a digit.
void TRELex::LexBrace() {
  ++state_.Position;
  int count = 0;
  // Example "{2, 5}": min 2; the blanks after the comma are skipped; max 5.
  const int min = GetDigit(state_.Position, count);
  state_.Position += static_cast<size_t>(count);
  // The read position steps back one unit so the error mark falls on the last digit of the bound.
  if (min > UnboundedRepeat) {
    CharPrev(state_.Position);
    Error(sQuantifierIsTooLarge, "...");
  }
  int max = min;
  if (Cur() == u',') {
    ++state_.Position;
    while (!AtEnd(state_.Position) && IsBoundSpace(Cur())) ++state_.Position;
    max = GetDigit(state_.Position, count);
    if (count == 0) {
      // "{3,}" has no upper digits and so is unbounded.
      max = UnboundedRepeat;
    } else {
      state_.Position += static_cast<size_t>(count);
      // Steps back so an error marks the last digit of max; CharNext returns the position to just
      // behind it.
      CharPrev(state_.Position);
      if (max > UnboundedRepeat) Error(sQuantifierIsTooLarge, "...");
      if (max < min) Error(sCantDoMaxLessMin, "...");
      CharNext(state_.Position);
    }
  }
  // Space is allowed only right after the comma, so "{2 }" or "{2,5 }" fails here.
  if (Cur() != u'}') Error(sUnmatchedCurlyBracket, "...");
  ++state_.Position;
  state_.Token = tkBound;
  state_.Min = min;
  state_.Max = max;
}

void TRELex::LexVerb() {
  struct TVerb {
    std::u16string_view Word;
    TREToken Token;
    bool IgnoreCase;
  };
  // Each word is tried as a prefix in table order, so "FAIL" must come before "F"; only SKIP is
  // matched without case.
  static constexpr TVerb Verbs[] = {
      {u"PRUNE", tkbcPrune, false}, {u"SKIP", tkbcSkip, true},     {u"MARK", tkbcMark, false},
      {u"THEN", tkbcThen, false},   {u"COMMIT", tkbcCommit, false}, {u"ACCEPT", tkbcAccept, false},
      {u"FAIL", tkFail, false},     {u"F", tkFail, false},
  };
  // A name alone, "(*:name)", is a mark.
  state_.Token = tkbcMark;
  for (const TVerb& verb : Verbs) {
    const std::u16string_view text = std::u16string_view(pattern_).substr(state_.Position, verb.Word.size());
    // "F" also matches the start of longer words: "(*FOO)" gives tkFail and then fails the ")"
    // check below.
    if (verb.IgnoreCase ? EqualsIgnoreCase(text, verb.Word) : text == verb.Word) {
      state_.Token = verb.Token;
      state_.Position += verb.Word.size();
      break;
    }
  }
  // After a verb or alone, ":" takes every unit up to ")" as the name: "(*PRUNE:x)" or "(*:x)".
  if (Cur() == u':') {
    ++state_.Position;
    const size_t nameStart = state_.Position;
    while (!AtEnd(state_.Position) && Cur() != u')') ++state_.Position;
    state_.GroupName = pattern_.substr(nameStart, state_.Position - nameStart);
  }
  if (Cur() != u')') Error(sUnterminatedVerbPattern, "...");
  ++state_.Position;
}

void TRELex::LexCallout() {
  int count = 0;
  // "(?C)" has no digits and yields callout 0.
  const int number = GetDigit(state_.Position, count);
  state_.Position += static_cast<size_t>(count);
  if (number > 255) {
    // Steps back so the error mark falls on the last digit; 255 is the largest number allowed.
    CharPrev(state_.Position);
    Error(sRangeOverCalloutNumber, "...");
  }
  if (Cur() != u')') Error(sUnmatchedSmallPar, "...");
  ++state_.Position;
  state_.Token = tkCallout;
  state_.Min = number;
}

// \pL, \p{Name}, \p{^Name}, \P...; "Is" names are POSIX classes or blocks.
void TRELex::LexProperty(bool negative) {
  state_.Token = negative ? tkNEProperty : tkProperty;
  const char16_t c = Cur();
  constexpr std::pair<char16_t, TUnicodeProperty> Short[] = {{u'L', upL}, {u'M', upM}, {u'N', upN},
                                                             {u'P', upP}, {u'S', upS}, {u'Z', upZ}};
  // Only these six one-letter forms exist: "\pLu" is \pL followed by the literal "u".
  for (const auto& [letter, property] : Short) {
    if (c == letter) {
      state_.Property = property;
      ++state_.Position;
      return;
    }
  }
  if (c != u'{') Error(sInvalidProperty, "...");
  ++state_.Position;
  // "^" directly after "{" negates \p; it is only consumed when the escape is not already \P.
  if (!negative && Cur() == u'^') {
    negative = true;
    state_.Token = tkNEProperty;
    ++state_.Position;
  }
  std::u16string name;
  for (;;) {
    if (AtEnd(state_.Position)) Error(sMissingRightBrace, "...");
    const char16_t n = Cur();
    if (n == u'}') break;
    // Letters, digits and "&" make up the name; separators are dropped, so "Old_Italic" is looked
    // up as "OldItalic".
    if (IsAsciiLetter(n) || IsDigit(n) || n == u'&') {
      name += n;
    } else if (!IsPropertySeparator(n)) {
      Error(sInvalidProperty, "...");
    }
    ++state_.Position;
  }
  TUnicodeProperty property{};
  if (FindPropertyName(name, property)) {
    state_.Property = property;
    // Steps over the closing "}" the loop stopped on.
    ++state_.Position;
    return;
  }
  const std::string unknown = FormatMessage(sPropertyUnknown, WideToUtf8(name));
  // Only an unknown name beginning with "Is" in any case gets a second try; any other unknown name
  // is an error.
  if (name.size() < 2 || AsciiLower(name[0]) != u'i' || AsciiLower(name[1]) != u's') Error(unknown);
  const TREPosixClassKind kind = FindIsPosixName(std::u16string_view(name).substr(2));
  if (kind != pckNone) {
    state_.Token = negative ? tkNEPosixBracket : tkPosixBracket;
    state_.PosixClass = kind;
    ++state_.Position;
    return;
  }
  // "IsGreek" is looked up as "InGreek" and must name a block, not some other property.
  const std::u16string blockName = u"In" + name.substr(2);
  if (!FindPropertyName(blockName, property) || !IsUnicodeBlock(property)) Error(unknown);
  state_.Property = property;
  ++state_.Position;
}

}  // namespace mxre
