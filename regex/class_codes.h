#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "regex/char_map.h"
#include "regex/code.h"
#include "regex/options.h"
#include "regex/unicode/char_kinds.h"
#include "regex/unicode/posix_class_kind.h"
#include "regex/unicode/unicode_prop.h"
#include "regex/unit_scan.h"

namespace mxre {

// Base of the leaves that test one code point against a fixed set; the
// negative flag inverts the test. A hit consumes the whole code point.
class TRESetCode : public TRECode {
 public:
  bool IsNegative() const { return negative_; }
  // The set test for one code point, before the negative flag.
  virtual bool InSet(char32_t c) const = 0;

  int GetLength() const override { return 1; }
  int GetCharLength() const override { return 1; }
  int CompareCode(const TRECode& other) const override;
  bool IsEqual(const char16_t* p, int& length) override;
  using TRECode::ExecRepeat;
  bool ExecRepeat(const char16_t*& p, int min, int max) override;
  bool IsInclude(const TRECode& other) const override;
  bool IsOverlap(const TRECode& other) const override;

 protected:
  TRESetCode(TREMatchState& state, bool negative, const uint64_t* bmpBits = nullptr)
      : TRECode(state), negative_(negative), bmpBits_(bmpBits) {}
  // Extra key for CompareCode between two leaves of the same kind.
  virtual int SortKey() const { return 0; }

 private:
  // Whether the character at q (before end) is in the set, and its units.
  bool TestAt(const char16_t* q, const char16_t* end, int& units) const;

  bool negative_;
  // The set over the BMP as a bit table (null when InSet is asked for
  // every character): runs of \w, \d and \s test a unit at a time.
  const uint64_t* bmpBits_;
};

// \w \d \s: sets whose definition follows the option set in force, the
// Unicode one or the legacy one.
class TREPredefinedClassCode : public TRESetCode {
 public:
  TREOptions GetOptions() const { return options_; }

 protected:
  TREPredefinedClassCode(TREMatchState& state, TREOptions options, bool negative, TPredefinedSet set)
      : TRESetCode(state, negative, PredefinedSetBits(set, options.Contains(roDefinedCharClassLegacy))),
        options_(options),
        legacy_(options.Contains(roDefinedCharClassLegacy)) {}

  int SortKey() const override { return legacy_; }
  bool IsLegacy() const { return legacy_; }

 private:
  TREOptions options_;
  bool legacy_;
};

// \w \W
class TREWordCharCode : public TREPredefinedClassCode {
 public:
  TREWordCharCode(TREMatchState& state, TREOptions options, bool negative)
      : TREPredefinedClassCode(state, options, negative, TPredefinedSet::Word) {}
  TRECodeKind Kind() const override { return TRECodeKind::WordChar; }
  bool InSet(char32_t c) const override;
};

// \d \D
class TREDigitCharCode : public TREPredefinedClassCode {
 public:
  TREDigitCharCode(TREMatchState& state, TREOptions options, bool negative)
      : TREPredefinedClassCode(state, options, negative, TPredefinedSet::Digit) {}
  TRECodeKind Kind() const override { return TRECodeKind::DigitChar; }
  bool InSet(char32_t c) const override;
};

// \s \S
class TRESpaceCharCode : public TREPredefinedClassCode {
 public:
  TRESpaceCharCode(TREMatchState& state, TREOptions options, bool negative)
      : TREPredefinedClassCode(state, options, negative, TPredefinedSet::Space) {}
  TRECodeKind Kind() const override { return TRECodeKind::SpaceChar; }
  bool InSet(char32_t c) const override;
};

// \h \H
class TREHorizontalSpaceCharCode : public TRESetCode {
 public:
  TREHorizontalSpaceCharCode(TREMatchState& state, bool negative) : TRESetCode(state, negative) {}
  TRECodeKind Kind() const override { return TRECodeKind::HorizontalSpaceChar; }
  bool InSet(char32_t c) const override;
};

// \v \V
class TREVerticalSpaceCharCode : public TRESetCode {
 public:
  TREVerticalSpaceCharCode(TREMatchState& state, bool negative) : TRESetCode(state, negative) {}
  TRECodeKind Kind() const override { return TRECodeKind::VerticalSpaceChar; }
  bool InSet(char32_t c) const override;
};

// [:alpha:] and the other POSIX classes.
class TREPosixCharClassCode : public TRESetCode {
 public:
  TREPosixCharClassCode(TREMatchState& state, TREPosixClassKind kind, bool negative)
      : TRESetCode(state, negative), kind_(kind) {}
  TRECodeKind Kind() const override { return TRECodeKind::PosixCharClass; }
  TREPosixClassKind GetPosixKind() const { return kind_; }
  bool InSet(char32_t c) const override;

 protected:
  int SortKey() const override { return kind_; }

 private:
  TREPosixClassKind kind_;
};

// \p{...} \P{...}: two table reads per test.
class TREPropertyCode : public TRESetCode {
 public:
  TREPropertyCode(TREMatchState& state, TUnicodeProperty property, bool negative)
      : TRESetCode(state, negative), property_(property) {}
  TRECodeKind Kind() const override { return TRECodeKind::Property; }
  TUnicodeProperty GetProperty() const { return property_; }
  bool InSet(char32_t c) const override;

 protected:
  int SortKey() const override { return property_; }

 private:
  TUnicodeProperty property_;
};

// A bracket class: literal members and ranges in a character map (folded
// variants added at build time), shorthand/POSIX/property members as
// sub-codes.
class TRECharClassCode : public TRECode {
 public:
  TRECharClassCode(TREMatchState& state, bool negative, TREOptions options);
  TRECodeKind Kind() const override { return TRECodeKind::CharClass; }

  void Add(char32_t c);
  // Every code point of first..last; nothing when last < first.
  void Add(char32_t first, char32_t last);
  void Add(std::unique_ptr<TRECode> subCode);
  // After parsing: drops sub-codes that another sub-code includes, then sorts.
  void Rebuild();
  void Sort();

  bool IsNegative() const { return negative_; }
  TREOptions GetOptions() const { return options_; }
  TRECompareOptions GetCompareOptions() const { return ToCompareOptions(options_); }
  const TRECharMap& GetMap() const { return map_; }
  bool HasSubCodes() const { return !subCodes_.empty(); }
  const std::vector<std::unique_ptr<TRECode>>& SubCodes() const { return subCodes_; }
  // True when exactly one distinct code point was added and nothing else, so
  // the class can be replaced by a character leaf; c receives it.
  bool IsSingleChar(char32_t& c) const;
  char32_t LastAdded() const { return lastAdded_; }

  int GetLength() const override { return 1; }
  int GetCharLength() const override { return 1; }
  int CompareCode(const TRECode& other) const override;
  bool IsEqual(const char16_t* p, int& length) override;
  using TRECode::ExecRepeat;
  bool ExecRepeat(const char16_t*& p, int min, int max) override;
  bool IsInclude(const TRECode&) const override { return false; }
  bool IsOverlap(const TRECode& other) const override;
  bool IsAnchored() const override { return !negative_; }

 private:
  // Map or sub-code hit at p before the negative flag; length = units.
  bool Hit(const char16_t* p, const char16_t* end, int& length);
  // Fills asciiHits_ from the map and the sub-codes.
  void BuildAsciiHits();
  void CollectMemberRuns();
  const char16_t* MemberRunEnd(const char16_t* p, const char16_t* end) const;
  bool IsAsciiHit(char16_t unit) const { return (asciiHits_[unit >> 6] >> (unit & 63)) & 1; }

  TRECharMap map_;
  // Hit for each ASCII character, one bit each, made on the first test
  // after the last change; usable without a width fold and when every
  // sub-code is a set code.
  std::array<uint64_t, 2> asciiHits_{};
  bool asciiHitsReady_ = false;
  bool asciiHitsUsable_ = false;
  // For a negated class of one BMP unit and nothing else, such as [^>],
  // that unit: a run of the class ends at its first occurrence, which a
  // vector scan finds. -1 otherwise; made with asciiHits_.
  int runStopUnit_ = -1;
  // For a class of a few runs of single wide units and nothing else, such
  // as [ぁ-ん] or [^ァ-ヶ], the runs: a run of the class ends at the first unit
  // outside them (or, negated, inside them), which a vector scan finds.
  // memberRunCount_ is 0 otherwise; made with asciiHits_.
  std::array<char16_t, MaxScanRanges> memberRunLows_{};
  std::array<char16_t, MaxScanRanges> memberRunHighs_{};
  int memberRunCount_ = 0;
  char32_t lastAdded_ = 0;
  int distinctAdded_ = 0;
  bool negative_;
  std::vector<std::unique_ptr<TRECode>> subCodes_;
  TREOptions options_;
};

}  // namespace mxre
