#pragma once
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "regex/char_map.h"
#include "regex/options.h"
#include "regex/unit_scan.h"

namespace mxre {

class TRECode;
class TRECharClassCode;

// A bracket class the lead map may ask directly: its members are looked up
// one character at a time (the width fold joins a letter and its sound
// mark) and its sub-codes are all set codes.
bool IsExactLeadClass(const TRECharClassCode& charClass);
// The answer of a set code or an exact class (IsExactLeadClass) for a single
// unit that is no surrogate: such codes take no width fold, so they look at
// nothing else.
bool AcceptsUnit(const TRECode& code, char16_t unit);

// The characters a match can start with: literal first characters with
// their folded forms, and codes that test one character exactly (set codes
// such as \w, bracket classes), asked through their own test. Units below
// 256 are answered from one bitmap built by Seal, so scanning ASCII text
// costs a bit test per unit.
class TRELeadMap {
 public:
  TRELeadMap();
  void Add(char32_t c, TRECompareOptions options);
  // code must match one character by looking at it alone, answer InSet-style
  // for single units below 256 (see Seal) and stay valid while the map is used.
  void AddExact(TRECode* code);
  // Builds the bitmap of units below 256; call after the last Add.
  void Seal();
  // Whether a match may start at p (p < end).
  bool IsExists(const char16_t* p, const char16_t* end) const {
    return *p < 256 ? small_[*p] : IsExistsWide(p, end);
  }
  // The first position at or after p (stepping by characters) where a match
  // may start; end when there is none.
  const char16_t* Find(const char16_t* p, const char16_t* end) const;
  // The first line break at or after p (before end) that a unit the map may
  // take follows; more breaks may be found than the map allows after, never
  // fewer. end when there is none.
  const char16_t* FindLineBreakBeforeLead(const char16_t* p, const char16_t* end) const;
  void Clear();
  bool IsEmpty() const { return !hasPositive_ && exact_.empty(); }
  // Whether Find passes over every unit eight at a time (a few literal
  // characters only); valid after Seal.
  bool ScansAllUnits() const { return allCount_ > 0; }

 private:
  bool IsExistsWide(const char16_t* p, const char16_t* end) const;
  void BuildWideTable() const;
  void CollectAllMembers();
  bool GatherMemberRuns(std::vector<std::pair<char32_t, char32_t>>& runs) const;
  void CollectMemberRuns();

  TRECharMap positive_;
  bool hasPositive_ = false;
  std::vector<TRECode*> exact_;
  std::bitset<256> small_;
  // The units below 256 in small_, when there are few enough for Find to
  // skip eight units at a time; smallCount_ is -1 when there are more.
  std::array<char16_t, MaxScanMembers> smallMembers_{};
  int smallCount_ = -1;
  // Otherwise the runs of units below 256 in small_, when there are few
  // enough for Find's vector scan; rangeCount_ is -1 when there are more.
  std::array<char16_t, MaxScanRanges> rangeLows_{};
  std::array<char16_t, MaxScanRanges> rangeHighs_{};
  int rangeCount_ = -1;
  // The answer for every unit of 256 and above but surrogates, built once
  // the lookups through the codes have cost about as much as building it.
  mutable std::unique_ptr<std::bitset<0x10000>> wide_;
  mutable unsigned wideLookups_ = 0;
  // Every member, when the map holds only literal characters and few
  // enough single units for Find to skip wide text eight units at a time
  // too, prepared once (allCount_ is 0 otherwise).
  TUnitSetScan allScan_;
  int allCount_ = 0;
  // Otherwise every member as runs of units, when the map holds only
  // literal characters of the basic plane in few enough runs ([ぁ-ん],
  // [ｦ-ﾟ]) for Find to scan all text eight units at a time (runCount_ is 0
  // otherwise).
  std::array<char16_t, MaxScanRanges> runLows_{};
  std::array<char16_t, MaxScanRanges> runHighs_{};
  int runCount_ = 0;
  // Every member is a single unit below 256 (a word list in ASCII, say):
  // wide text never starts a match, so Find passes over it a block at a
  // time instead of asking the table unit by unit.
  bool narrowOnly_ = false;
};

}  // namespace mxre
