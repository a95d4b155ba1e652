#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "regex/options.h"
#include "regex/unicode/posix_class_kind.h"
#include "regex/unicode/unicode_prop.h"

namespace mxre {

// Token kinds handed to the parser; the ordinals are part of the engine's
// vocabulary, so members are only ever appended.
enum TREToken : uint8_t {
  tkEnd,
  tkChar,
  tkUnion,
  tkQuest,
  tkDot,
  tkRangeChar,
  tkLHead,
  tkLTail,
  tkEmpty,
  tkLPar,
  tkRPar,
  tkStar,
  tkPlus,
  tkBound,
  tkCharClassFirst,
  tkNegativeCharClassFirst,
  tkCharClassEnd,
  tkGroupBegin,
  tkReference,
  tkReferenceRelative,
  tkNamedReference,
  tkLParWithOption,
  tkWordChar,
  tkNEWordChar,
  tkDigitChar,
  tkNEDigitChar,
  tkSpaceChar,
  tkNESpaceChar,
  tkTHead,
  tkTTail,
  tkTTailEnd,
  tkWordBoundary,
  tkNEWordBoundary,
  tkOption,
  tkHorizontalSpaceChar,
  tkNEHorizontalSpaceChar,
  tkVerticalSpaceChar,
  tkNEVerticalSpaceChar,
  tkLineBreak,
  tkPosixBracket,
  tkNEPosixBracket,
  tkProperty,
  tkNEProperty,
  tkNoBackTrack,
  tkKeepPattern,
  tkAheadMatch,
  tkAheadNoMatch,
  tkBehindMatch,
  tkBehindNoMatch,
  tkCombiningSequence,
  tkGoSub,
  tkGoSubName,
  tkGoSubRelative,
  tkIfMatch,
  tkIfMatchRef,
  tkGlobalPos,
  tkBranchReset,
  tkFail,
  tkCallout,
  tkInSubRef,
  tkDefine,
  tkbcPrune,
  tkbcSkip,
  tkbcMark,
  tkbcThen,
  tkbcCommit,
  tkbcAccept,
};

// Where the lexer stands: ordinary text, inside [...], inside [^...], or
// between \Q and \E.
enum TREContextKind : uint8_t { ctNormal, ctCharClass, ctNegativeCharClass, ctQuote };

// Everything a token leaves behind, plus the reading position. One copy is
// the live state; the history ring keeps earlier copies so the parser can
// step back.
struct TRELexState {
  TREToken Token = tkEnd;
  TREOptions Options{};
  TREOptions NewOptions{};
  size_t Position = 0;    // read position (index into the pattern)
  size_t TokenStart = 0;  // first unit of the current token
  char32_t Char = 0;      // tkChar: code point, folded for literals
  char32_t StartChar = 0; // tkRangeChar
  char32_t EndChar = 0;   // tkRangeChar
  int Min = 0;            // also group / relative / callout number
  int Max = 0;
  TREContextKind Context = ctNormal;
  TUnicodeProperty Property{};
  TREPosixClassKind PosixClass = pckNone;
  std::u16string GroupName;  // also the name of a verb
  std::vector<TREOptions> OptionStack;
  bool NegativeClassFirst = false;  // the next class member directly follows [^
};

struct TRELexRec {
  bool Valid = false;
  TRELexState State;
};

// Turns a pattern into tokens. The count of groups numbered so far (group 0
// counted) decides whether \nn is a back reference or an octal escape, so the
// lexer asks its owner for it through groupCount.
class TRELex {
 public:
  TRELex(std::u16string pattern, TREOptions options, std::function<int()> groupCount);

  // Reads the next token; unless noSave is set, the state before it is kept
  // in the history so that PushToken can return to it.
  void GetToken(bool noSave = false);
  // Steps back over the last token read (at most three in a row).
  void PushToken();

  void PushOptions();
  void PopOptions();
  void UpdateOptions();
  void ClearOptionList();
  TRECompareOptions GetRECompareOptions() const;

  // 1-based positions in code units.
  int GetCompileErrorPos() const;
  int GetCurrentPosition() const;
  int GetTokenStartPosition() const;
  int GetTokenLength() const;

  // Raise EMxRegExpCompile: "<message with token text>; <pattern with mark>".
  // The first form marks the current read position and appends suffix to the
  // token text; the second marks a position recorded earlier (1-based).
  [[noreturn]] void Error(std::string_view message, std::string_view suffix = "");
  [[noreturn]] void Error(std::string_view message, int position);
  std::u16string GetErrorPositionString(int position) const;

  void Assign(const TRELex& other) { *this = other; }

  TREToken Token() const { return state_.Token; }
  char32_t Char() const { return state_.Char; }
  char32_t StartChar() const { return state_.StartChar; }
  char32_t EndChar() const { return state_.EndChar; }
  int Min() const { return state_.Min; }
  int Max() const { return state_.Max; }
  TREContextKind Context() const { return state_.Context; }
  TUnicodeProperty Property() const { return state_.Property; }
  TREPosixClassKind PosixClass() const { return state_.PosixClass; }
  const std::u16string& GroupName() const { return state_.GroupName; }
  TREOptions Options() const { return state_.Options; }
  TREOptions NewOptions() const { return state_.NewOptions; }
  const std::u16string& Pattern() const { return pattern_; }

 private:
  char16_t At(size_t index) const { return index < pattern_.size() ? pattern_[index] : u'\0'; }
  bool AtEnd(size_t index) const { return index >= pattern_.size(); }
  char16_t Cur() const { return At(state_.Position); }
  char16_t Peek(size_t ahead) const { return At(state_.Position + ahead); }

  void Save();
  void ReadToken();
  void CharNext(size_t& index, size_t n = 1) const;
  void CharPrev(size_t& index, size_t n = 1) const;

  void LexNormal();
  void LexClassOpen();
  void LexCharClass();
  void LexQuote();
  void LexEscape();
  void LexNumberEscape();
  void LexClassEscape();
  void LexBackslashGK(char16_t letter);
  void LexParenthesis();
  void LexQuestionGroup();
  void LexPythonGroup();
  void LexCondition();
  void LexOption();
  void LexBrace();
  void LexVerb();
  void LexCallout();
  void LexProperty(bool negative);
  bool LexPosixBracket();
  bool TryClassRange();

  // Number readers; the scan itself leaves the read position alone.
  int GetDigit(size_t from, int& count) const;
  int GetOctalDigit(size_t from, int& count) const;
  char32_t GetHexDigit();
  char32_t GetControlChar();
  int ReadCallNumber();
  void ReadOctalEscape(size_t firstDigit);

  char32_t ReadLiteral(bool fold);
  char32_t ReadCodePoint(size_t& index) const;
  std::u16string ReadGroupName(char16_t close);
  void SkipExtendedSpace();

  std::u16string pattern_;
  std::function<int()> groupCount_;
  TRELexState state_;
  std::array<TRELexRec, 3> history_{};
  int historyIndex_ = 0;
  bool rescan_ = false;  // the token just read was skipped; read the next one
};

}  // namespace mxre
