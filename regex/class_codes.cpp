// Set leaves: \w \d \s \h \v, POSIX classes, properties and bracketed
// classes; covered by tests/regex/leaf_codes_test.cpp.
#include "regex/class_codes.h"

#include <algorithm>

#include "regex/char_codes.h"
#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/match_state.h"
#include "regex/unit_scan.h"

namespace mxre {

namespace {

bool IsTextCode(const TRECode& code) { return code.Kind() == TRECodeKind::Char || code.Kind() == TRECodeKind::Literal; }

// The first character of a text leaf in every form its folds accept.
std::vector<char32_t> FirstCharForms(const TRECode& textCode) {
  const auto& text = static_cast<const TRETextCode&>(textCode);
  std::vector<char32_t> forms = FoldVariants(text.FirstCodePoint(), text.GetCompareOptions());
  forms.insert(forms.begin(), text.FirstCodePoint());
  return forms;
}

bool IsSetCode(const TRECode& code) { return IsSetCodeKind(code.Kind()); }

bool IsSpaceKind(TRECodeKind kind) {
  return kind == TRECodeKind::SpaceChar || kind == TRECodeKind::HorizontalSpaceChar || kind == TRECodeKind::VerticalSpaceChar;
}

bool IsWordKind(TRECodeKind kind) { return kind == TRECodeKind::WordChar || kind == TRECodeKind::DigitChar; }

// TRECode::ExecRepeat with the leaf's test called directly: a run of a set
// costs one virtual call instead of one per character. `test` tells whether
// the character at q belongs and how many units it takes (never zero).
template <class TTest>
bool RepeatTest(const char16_t*& p, int min, int max, const TTest& test) {
  const char16_t* q = p;
  int count = 0;
  int units = 0;
  for (; (max >= UnboundedRepeat || count < max) && test(q, units); ++count) q += units;
  if (count < min) return false;
  p = q;
  return true;
}

}  // namespace

// --- Single-character sets -------------------------------------------------

// Inline: a run of a set tests it once per character.
inline bool TRESetCode::TestAt(const char16_t* q, const char16_t* end, int& units) const {
  if (bmpBits_ != nullptr && !IsSurrogate(*q)) {
    units = 1;
    return InBmpBits(bmpBits_, *q) != negative_;
  }
  return InSet(ReadCodePoint(q, end, units)) != negative_;
}

bool TRESetCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  if (p >= end) return false;
  int units;
  if (!TestAt(p, end, units)) return false;
  length = units;
  return true;
}

bool TRESetCode::ExecRepeat(const char16_t*& p, int min, int max) {
  const char16_t* const end = State().WindowEnd;
  return RepeatTest(p, min, max,
                    [this, end](const char16_t* q, int& units) { return q < end && TestAt(q, end, units); });
}

int TRESetCode::CompareCode(const TRECode& other) const {
  if (Kind() != other.Kind()) return TRECode::CompareCode(other);
  const auto& otherSet = static_cast<const TRESetCode&>(other);
  if (SortKey() != otherSet.SortKey()) return SortKey() < otherSet.SortKey() ? -1 : 1;
  if (negative_ != otherSet.negative_) return negative_ ? 1 : -1;
  return 0;
}

bool TRESetCode::IsInclude(const TRECode& other) const {
  if (!IsSetCode(other)) return false;
  const auto& otherSet = static_cast<const TRESetCode&>(other);
  if (Kind() == other.Kind()) return SortKey() == otherSet.SortKey() && negative_ == otherSet.negative_;
  // Decimal digits are word characters in both definitions.
  return Kind() == TRECodeKind::WordChar && other.Kind() == TRECodeKind::DigitChar && !negative_ && !otherSet.negative_ &&
         SortKey() == otherSet.SortKey();
}

bool TRESetCode::IsOverlap(const TRECode& other) const {
  if (IsTextCode(other)) {
    for (char32_t c : FirstCharForms(other)) {
      if (InSet(c) != negative_) return true;
    }
    return false;
  }
  if (other.Kind() == TRECodeKind::CharClass) return other.IsOverlap(*this);
  if (Kind() == other.Kind() && SortKey() == static_cast<const TRESetCode&>(other).SortKey()) {
    // \d and \D never share a character; \d and \d always do.
    return negative_ == static_cast<const TRESetCode&>(other).negative_;
  }
  const bool spaceAndWord =
      (IsSpaceKind(Kind()) && IsWordKind(other.Kind())) || (IsWordKind(Kind()) && IsSpaceKind(other.Kind()));
  if (spaceAndWord && !negative_ && !static_cast<const TRESetCode&>(other).negative_) {
    // White space is no letter, mark, digit or connector, in either the
    // Unicode or the legacy definition of each.
    return false;
  }
  return true;
}

bool TREWordCharCode::InSet(char32_t c) const { return IsWordChar(c, IsLegacy()); }

bool TREDigitCharCode::InSet(char32_t c) const { return IsDigitChar(c, IsLegacy()); }

bool TRESpaceCharCode::InSet(char32_t c) const { return IsSpaceChar(c, IsLegacy()); }

bool TREHorizontalSpaceCharCode::InSet(char32_t c) const { return IsHorizontalSpaceChar(c); }

bool TREVerticalSpaceCharCode::InSet(char32_t c) const { return IsVerticalSpaceChar(c); }

bool TREPosixCharClassCode::InSet(char32_t c) const { return IsPosixClassChar(kind_, c); }

bool TREPropertyCode::InSet(char32_t c) const { return IsUnicodeProperty(c, property_); }

// --- Bracket classes -------------------------------------------------------

TRECharClassCode::TRECharClassCode(TREMatchState& state, bool negative, TREOptions options)
    : TRECode(state), negative_(negative), options_(options) {}

void TRECharClassCode::Add(char32_t c) {
  asciiHitsReady_ = false;
  if (distinctAdded_ == 0 || (distinctAdded_ == 1 && c != lastAdded_)) ++distinctAdded_;
  lastAdded_ = c;
  map_.Add(c, GetCompareOptions());
}

void TRECharClassCode::Add(char32_t first, char32_t last) {
  if (last < first) return;
  asciiHitsReady_ = false;
  if (first == last) {
    Add(first);
    return;
  }
  distinctAdded_ = 2;
  lastAdded_ = last;
  map_.AddRange(first, last, GetCompareOptions());
}

void TRECharClassCode::Add(std::unique_ptr<TRECode> subCode) {
  asciiHitsReady_ = false;
  subCodes_.push_back(std::move(subCode));
}

// Each pass compacts the list in place around one keeper, so a class of many
// repeated members costs a pass per distinct member, not a shift per member.
void TRECharClassCode::Rebuild() {
  for (size_t i = 0; i < subCodes_.size(); ++i) {
    const TRECode& keeper = *subCodes_[i];
    size_t kept = 0;
    size_t keeperAt = i;
    for (size_t j = 0; j < subCodes_.size(); ++j) {
      if (j != i && keeper.IsInclude(*subCodes_[j])) {
        if (j < i) --keeperAt;
        continue;
      }
      subCodes_[kept++] = std::move(subCodes_[j]);
    }
    subCodes_.resize(kept);
    i = keeperAt;
  }
  Sort();
}

void TRECharClassCode::Sort() {
  std::stable_sort(subCodes_.begin(), subCodes_.end(),
                   [](const std::unique_ptr<TRECode>& a, const std::unique_ptr<TRECode>& b) {
                     return a->CompareCode(*b) < 0;
                   });
}

bool TRECharClassCode::IsSingleChar(char32_t& c) const {
  if (negative_ || !subCodes_.empty() || distinctAdded_ != 1) return false;
  c = lastAdded_;
  return true;
}

int TRECharClassCode::CompareCode(const TRECode& other) const {
  if (Kind() != other.Kind()) return TRECode::CompareCode(other);
  const auto& otherClass = static_cast<const TRECharClassCode&>(other);
  if (negative_ != otherClass.negative_) return negative_ ? 1 : -1;
  if (map_.Count() != otherClass.map_.Count()) return map_.Count() < otherClass.map_.Count() ? -1 : 1;
  return 0;
}

void TRECharClassCode::BuildAsciiHits() {
  asciiHitsReady_ = true;
  runStopUnit_ = -1;
  asciiHitsUsable_ = !options_.Contains(roIgnoreWidth);
  for (const auto& subCode : subCodes_) asciiHitsUsable_ = asciiHitsUsable_ && IsSetCode(*subCode);
  if (!asciiHitsUsable_) return;
  if (negative_ && subCodes_.empty() && map_.Count() == 1 && map_.Smallest() < 0x10000 &&
      !IsSurrogate(static_cast<char16_t>(map_.Smallest()))) {
    runStopUnit_ = static_cast<int>(map_.Smallest());
  }
  CollectMemberRuns();
  asciiHits_ = {};
  for (char32_t c = 0; c < 0x80; ++c) {
    bool hit = map_.Contains(c);
    for (const auto& subCode : subCodes_) {
      const auto& set = static_cast<const TRESetCode&>(*subCode);
      hit = hit || set.InSet(c) != set.IsNegative();
    }
    if (hit) asciiHits_[c >> 6] |= uint64_t{1} << (c & 63);
  }
}

// Only for classes of wide characters (kana, kanji): the ASCII bit test
// answers ASCII members faster on the short runs they make in text (a tag
// name).
void TRECharClassCode::CollectMemberRuns() {
  memberRunCount_ = 0;
  std::vector<std::pair<char32_t, char32_t>> runs;
  if (!subCodes_.empty() || !map_.MemberRuns(MaxScanRanges, runs) || runs.empty()) return;
  for (const auto& [first, last] : runs) {
    if (first < 0x80 || last > 0xFFFF || (first <= 0xDFFF && last >= 0xD800)) return;
  }
  for (const auto& [first, last] : runs) {
    memberRunLows_[memberRunCount_] = static_cast<char16_t>(first);
    memberRunHighs_[memberRunCount_++] = static_cast<char16_t>(last);
  }
}

// The end of the class's run from p by the vector scans of its member runs
// (memberRunCount_ > 0), not beyond end. Members are single units
// that are no surrogates: a positive run has as many characters as units, and
// a negated run stops only before a member, never inside a surrogate pair.
const char16_t* TRECharClassCode::MemberRunEnd(const char16_t* p, const char16_t* end) const {
  const char16_t* lows = memberRunLows_.data();
  const char16_t* highs = memberRunHighs_.data();
  return negative_ ? FindUnitInRanges(p, end, lows, highs, memberRunCount_)
                   : SkipUnitsInRanges(p, end, lows, highs, memberRunCount_);
}

bool TRECharClassCode::Hit(const char16_t* p, const char16_t* end, int& length) {
  if (!asciiHitsReady_) BuildAsciiHits();
  if (*p < 0x80 && asciiHitsUsable_) {
    length = 1;
    return IsAsciiHit(*p);
  }
  int units;
  char32_t c = ReadCodePoint(p, end, units);
  // Under roIgnoreWidth the subject character is looked up in its full-width
  // form, which the map holds for every member; a half-width letter with its
  // sound mark is one character (ｶﾞ is ガ, and a bare ｶ is カ, never ガ).
  if (options_.Contains(roIgnoreWidth)) c = FoldCodePoint(p, end, TRECompareOptions{coIgnoreWidth}, units);
  if (map_.Contains(c)) {
    length = units;
    return true;
  }
  for (const auto& subCode : subCodes_) {
    if (subCode->IsEqual(p, length)) return true;
  }
  length = units;
  return false;
}

bool TRECharClassCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  if (p >= end) return false;
  int hitLength;
  if (Hit(p, end, hitLength) == negative_) return false;
  length = hitLength;
  return true;
}

bool TRECharClassCode::ExecRepeat(const char16_t*& p, int min, int max) {
  const char16_t* const end = State().WindowEnd;
  if (!asciiHitsReady_) BuildAsciiHits();
  if (runStopUnit_ >= 0 && min <= 1 && max >= UnboundedRepeat) {
    const char16_t* stop = p < end ? FindUnit(p, end, static_cast<char16_t>(runStopUnit_)) : p;
    if (stop == p && min == 1) return false;
    p = stop;
    return true;
  }
  // Unbounded runs only: a short counted one ('[0-9]{3}') costs less unit
  // by unit. A negated run may hold surrogate pairs, so only a run of at
  // least one character is known from its units.
  if (memberRunCount_ > 0 && asciiHitsUsable_ && max >= UnboundedRepeat && (!negative_ || min <= 1)) {
    const char16_t* stop = p < end ? MemberRunEnd(p, end) : p;
    if (stop - p < min) return false;
    p = stop;
    return true;
  }
  return RepeatTest(p, min, max, [this, end](const char16_t* q, int& units) {
    if (q >= end) return false;
    if (*q < 0x80 && asciiHitsUsable_) {
      units = 1;
      return IsAsciiHit(*q) != negative_;
    }
    return Hit(q, end, units) != negative_;
  });
}

// Classes of more members are not listed to answer an overlap.
constexpr int MaxMembersListedForOverlap = 1024;

bool TRECharClassCode::IsOverlap(const TRECode& other) const {
  if (IsSetCode(other) && !negative_ && subCodes_.empty() && map_.Count() <= MaxMembersListedForOverlap) {
    // The map holds every folded form already, so its members are all the
    // characters this class takes.
    const auto& set = static_cast<const TRESetCode&>(other);
    for (const WideString& member : map_.MapToList()) {
      int units = 0;
      if (set.InSet(ReadCodePoint(member.data(), member.data() + member.size(), units)) != set.IsNegative()) {
        return true;
      }
    }
    return false;
  }
  if (!IsTextCode(other)) return true;
  // Only members that can be tested one character at a time give a sure
  // answer; anything else keeps the cautious one.
  for (const auto& subCode : subCodes_) {
    if (!IsSetCode(*subCode)) return true;
  }
  for (char32_t c : FirstCharForms(other)) {
    bool inMembers = map_.Contains(c);
    for (const auto& subCode : subCodes_) {
      const auto& set = static_cast<const TRESetCode&>(*subCode);
      inMembers = inMembers || set.InSet(c) != set.IsNegative();
    }
    if (inMembers != negative_) return true;
  }
  return false;
}

}  // namespace mxre
