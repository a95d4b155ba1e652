#pragma once
#include <cstdint>

#include "regex/repeat_count.h"

namespace mxre {

struct TREMatchState;

// What a leaf is, for code that must tell leaves apart (the optimiser, the
// class builder) and for ordering the members of a class. TREBinCode (the
// operator node of the code tree) reports TRECodeKind::BinCode.
enum class TRECodeKind : uint8_t {
  BinCode,
  Char,
  Literal,
  AnyChar,
  WordChar,
  DigitChar,
  SpaceChar,
  HorizontalSpaceChar,
  VerticalSpaceChar,
  LineBreakChar,
  CharClass,
  CombiningSequence,
  Boundary,
  Reference,
  NamedReference,
  LineHead,
  LineTail,
  TextHead,
  TextTail,
  TextEnd,
  PosixCharClass,
  Property,
  GlobalPos,
  IfThenReference,
  IfThenNamedReference,
  InSubReference,
  InSubNameReference,
  Callout,
};

// Zero-width tests among the leaves: the character at the same position
// still starts what follows them.
constexpr bool IsAssertionKind(TRECodeKind kind) {
  switch (kind) {
    case TRECodeKind::Boundary:
    case TRECodeKind::LineHead:
    case TRECodeKind::LineTail:
    case TRECodeKind::TextHead:
    case TRECodeKind::TextTail:
    case TRECodeKind::TextEnd:
    case TRECodeKind::GlobalPos:
      return true;
    default:
      return false;
  }
}

// Leaves whose outcome at a position depends on the text a group holds:
// references, and conditions on groups.
constexpr bool ReadsCapturesKind(TRECodeKind kind) {
  switch (kind) {
    case TRECodeKind::Reference:
    case TRECodeKind::NamedReference:
    case TRECodeKind::IfThenReference:
    case TRECodeKind::IfThenNamedReference:
    case TRECodeKind::InSubReference:
    case TRECodeKind::InSubNameReference:
      return true;
    default:
      return false;
  }
}

// Leaves that test one character against a fixed set (\w \d \s \h \v,
// POSIX classes, properties): they look at that character alone and know how
// to compare themselves with a text's first character.
inline bool IsSetCodeKind(TRECodeKind kind) {
  switch (kind) {
    case TRECodeKind::WordChar:
    case TRECodeKind::DigitChar:
    case TRECodeKind::SpaceChar:
    case TRECodeKind::HorizontalSpaceChar:
    case TRECodeKind::VerticalSpaceChar:
    case TRECodeKind::PosixCharClass:
    case TRECodeKind::Property:
      return true;
    default:
      return false;
  }
}

// One node of a compiled pattern. Leaves test the subject at a position;
// positions are pointers to UTF-16 units of the match state's subject,
// and no leaf reads at or beyond the end of the searched window.
class TRECode {
 public:
  explicit TRECode(TREMatchState& state) : state_(&state) {}
  virtual ~TRECode() = default;
  TRECode(const TRECode&) = delete;
  TRECode& operator=(const TRECode&) = delete;

  // Operator nodes keep this default; every leaf reports its own kind.
  virtual TRECodeKind Kind() const { return TRECodeKind::BinCode; }

  // Units of the leaf's own text (literal leaves); 1 for one-character
  // leaves, 0 for assertions.
  virtual int GetLength() const { return 0; }
  // Width in characters: 0 assertions, 1 one-character leaves, code points
  // of a literal, -1 when it varies (back references).
  virtual int GetCharLength() const { return 0; }
  // Three-way comparison of the subject at p with the leaf's text (0 = equal;
  // leaves without a text never compare equal).
  virtual int Compare(const char16_t* p) const;
  // Ordering of the members of a class: by kind, then by the leaf's data.
  virtual int CompareCode(const TRECode& other) const;
  // Repeats the leaf from p as often as it matches (greedy, no backtracking);
  // p moves behind the last match. True when it matched at least once or
  // zeroAllowed.
  virtual bool ExecRepeat(const char16_t*& p, bool zeroAllowed);
  // Matches the leaf min times (fails otherwise, p unchanged), then up to
  // max - min more times (max UnboundedRepeat = unbounded).
  virtual bool ExecRepeat(const char16_t*& p, int min, int max);
  // First position at or after p where the leaf matches; nullptr when none.
  virtual const char16_t* Find(const char16_t* p);
  // Whether the leaf matches at p; length receives the units consumed.
  // Operator nodes match nothing by themselves.
  virtual bool IsEqual(const char16_t* p, int& length);
  // Whether every character other matches is also matched by this leaf.
  virtual bool IsInclude(const TRECode& other) const;
  // Whether this leaf and other can match a common character (true unless
  // the leaf can prove otherwise, so a repeat is never made possessive wrongly).
  virtual bool IsOverlap(const TRECode& other) const;
  // Whether the search optimiser may use the leaf as a fixed point.
  virtual bool IsAnchored() const { return true; }

  // The subject, window and groups the leaf is tested against.
  TREMatchState& State() const { return *state_; }

 private:
  TREMatchState* state_;
};

}  // namespace mxre
