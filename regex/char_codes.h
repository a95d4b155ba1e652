#pragma once
#include <memory>
#include <vector>

#include "regex/code.h"
#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

class TREQuickSearch;

// Shared body of the character and literal leaves: a text compared with the
// folds of its option set. The lexer hands over code points that are already
// folded; the subject is folded while comparing.
class TRETextCode : public TRECode {
 public:
  const WideString& GetText() const { return text_; }
  TREOptions GetOptions() const { return options_; }
  TRECompareOptions GetCompareOptions() const { return compareOptions_; }
  // The subject must hold the text's units as they are.
  bool ComparesPlainly() const { return plainCompare_; }
  // First code point of the text (a surrogate pair combined).
  char32_t FirstCodePoint() const;

  int GetLength() const override { return static_cast<int>(text_.size()); }
  int GetCharLength() const override { return codePointCount_; }
  int Compare(const char16_t* p) const override;
  int CompareCode(const TRECode& other) const override;
  // Searches the rest of the window with the leaf's own literal searcher.
  const char16_t* Find(const char16_t* p) override;
  // Length = subject units consumed; with roIgnoreWidth that may differ from
  // the text's own length (ｶﾞ in the subject against ガ in the pattern).
  bool IsEqual(const char16_t* p, int& length) override;
  bool IsInclude(const TRECode& other) const override;
  bool IsOverlap(const TRECode& other) const override;

 protected:
  TRETextCode(TREMatchState& state, WideString text, TREOptions options);
  ~TRETextCode() override;

 private:
  WideString text_;
  TREOptions options_;
  TRECompareOptions compareOptions_;
  int codePointCount_;
  // The folded comparison is plain unit equality (see IsPlainUnderCaseFold).
  bool plainCompare_;
  std::unique_ptr<TREQuickSearch> searcher_;
};

// One code point.
class TRECharCode : public TRETextCode {
 public:
  TRECharCode(TREMatchState& state, char32_t codePoint, TREOptions options);
  TRECodeKind Kind() const override { return TRECodeKind::Char; }
};

// Two or more code points.
class TRELiteralCode : public TRETextCode {
 public:
  TRELiteralCode(TREMatchState& state, const std::vector<char32_t>& codePoints, TREOptions options);
  TRELiteralCode(TREMatchState& state, const WideString& text, TREOptions options);
  TRECodeKind Kind() const override { return TRECodeKind::Literal; }
};

// '.': one unit that is not a line break; any unit under roSingleLine.
class TREAnyCharCode : public TRECode {
 public:
  TREAnyCharCode(TREMatchState& state, TREOptions options);
  TRECodeKind Kind() const override { return TRECodeKind::AnyChar; }
  TREOptions GetOptions() const { return options_; }
  TRECompareOptions GetCompareOptions() const { return ToCompareOptions(options_); }

  int GetLength() const override { return 1; }
  int GetCharLength() const override { return 1; }
  // The fast loops jump to the window end (single line) or the next line
  // break, or as far as the count allows: every step is one unit.
  bool ExecRepeat(const char16_t*& p, bool zeroAllowed) override;
  bool ExecRepeat(const char16_t*& p, int min, int max) override;
  bool IsEqual(const char16_t* p, int& length) override;
  bool IsAnchored() const override { return false; }

 private:
  TREOptions options_;
};

// \R: CR LF as two units, otherwise one line-break unit.
class TRELineBreakCharCode : public TRECode {
 public:
  explicit TRELineBreakCharCode(TREMatchState& state) : TRECode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::LineBreakChar; }
  int GetLength() const override { return 1; }
  int GetCharLength() const override { return 1; }
  bool IsEqual(const char16_t* p, int& length) override;
};

// \X: a code point that is not a combining mark, with every following mark.
// Whole code points are read, so supplementary bases and marks stay intact.
class TRECombiningSequence : public TRECode {
 public:
  explicit TRECombiningSequence(TREMatchState& state) : TRECode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::CombiningSequence; }
  int GetLength() const override { return 1; }
  int GetCharLength() const override { return 1; }
  bool IsEqual(const char16_t* p, int& length) override;
  bool IsAnchored() const override { return false; }
};

}  // namespace mxre
