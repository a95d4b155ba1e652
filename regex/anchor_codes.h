#pragma once
#include "regex/code.h"
#include "regex/options.h"

namespace mxre {

// Zero-width leaves: they never consume (length 0) and have no width. They
// keep the cautious IsOverlap answer: a repeat followed by an assertion such
// as \B may need to give characters back, so it must not become possessive.
class TREAssertionCode : public TRECode {
 public:
  int GetCharLength() const override { return 0; }

 protected:
  using TRECode::TRECode;
};

// ^ : the window start; with roMultiLine also after any line-break unit,
// but never at the window end.
class TRELineHeadCode : public TREAssertionCode {
 public:
  TRELineHeadCode(TREMatchState& state, TREOptions options) : TREAssertionCode(state), options_(options) {}
  TRECodeKind Kind() const override { return TRECodeKind::LineHead; }
  TREOptions GetOptions() const { return options_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  TREOptions options_;
};

// $ : the window end, or a line break that is the window's last unit; with
// roMultiLine before any line-break unit.
class TRELineTailCode : public TREAssertionCode {
 public:
  TRELineTailCode(TREMatchState& state, TREOptions options) : TREAssertionCode(state), options_(options) {}
  TRECodeKind Kind() const override { return TRECodeKind::LineTail; }
  TREOptions GetOptions() const { return options_; }
  bool IsEqual(const char16_t* p, int& length) override;

 private:
  TREOptions options_;
};

// \A
class TRETextHeadCode : public TREAssertionCode {
 public:
  explicit TRETextHeadCode(TREMatchState& state) : TREAssertionCode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::TextHead; }
  bool IsEqual(const char16_t* p, int& length) override;
};

// \Z : only line-break units remain before the window end.
class TRETextTailCode : public TREAssertionCode {
 public:
  explicit TRETextTailCode(TREMatchState& state) : TREAssertionCode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::TextTail; }
  bool IsEqual(const char16_t* p, int& length) override;
};

// \z
class TRETextEndCode : public TREAssertionCode {
 public:
  explicit TRETextEndCode(TREMatchState& state) : TREAssertionCode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::TextEnd; }
  bool IsEqual(const char16_t* p, int& length) override;
};

// \b \B : the word test (legacy form under roDefinedCharClassLegacy) on the
// whole code point before p and the one at p.
class TREBoundaryCode : public TREAssertionCode {
 public:
  TREBoundaryCode(TREMatchState& state, TREOptions options, bool negative);
  TRECodeKind Kind() const override { return TRECodeKind::Boundary; }
  bool IsNegative() const { return negative_; }
  bool IsEqual(const char16_t* p, int& length) override;
  // The end of the run of word characters that starts at p (p when there
  // is none): \b fails at every position inside such a run.
  const char16_t* WordRunEnd(const char16_t* p) const;

 private:
  // Whether the character at q (before end) is a word character, and its
  // units; whether the one that ends at q (after start) is.
  bool WordCharAt(const char16_t* q, const char16_t* end, int& units) const;
  bool WordCharBefore(const char16_t* q, const char16_t* start) const;

  TREOptions options_;
  bool negative_;
  // The word characters of the BMP under options_, as a bit table.
  const uint64_t* wordBits_;
};

// \G : the end of the previous match, or the window start when there was none.
class TREGlobalPosCode : public TREAssertionCode {
 public:
  explicit TREGlobalPosCode(TREMatchState& state) : TREAssertionCode(state) {}
  TRECodeKind Kind() const override { return TRECodeKind::GlobalPos; }
  bool IsEqual(const char16_t* p, int& length) override;
};

}  // namespace mxre
