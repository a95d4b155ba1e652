// Character and literal leaves (with case, width and kana folding), the dot,
// \R and \X; covered by tests/regex/leaf_codes_test.cpp.
#include "regex/char_codes.h"

#include <algorithm>

#include "regex/unicode/char_fold.h"
#include "regex/unicode/char_kinds.h"
#include "regex/match_state.h"
#include "regex/quick_search.h"
#include "regex/unicode/unicode_prop.h"

namespace mxre {

namespace {

int CountCodePoints(const WideString& text) {
  int count = 0;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    int units;
    ReadCodePoint(p, end, units);
    p += units;
    ++count;
  }
  return count;
}

WideString TextOf(const std::vector<char32_t>& codePoints) {
  WideString text;
  for (char32_t c : codePoints) AppendCodePoint(text, c);
  return text;
}

bool IsTextCode(const TRECode& code) { return code.Kind() == TRECodeKind::Char || code.Kind() == TRECodeKind::Literal; }

}  // namespace

namespace {

// Whether folded comparison of text under options is plain unit equality:
// no options, or only the case fold and no character of text with another
// case form (width and kana folds may join two subject units into one).
bool IsPlainUnderCaseFold(const WideString& text, TRECompareOptions options) {
  if (text.empty()) return false;
  if (options.IsEmpty()) return true;
  if (options != TRECompareOptions::FromBits(1u << coIgnoreCase)) return false;
  for (size_t i = 0; i < text.size();) {
    int units = 0;
    const char32_t c = ReadCodePoint(text.data() + i, text.data() + text.size(), units);
    if (!FoldVariants(c, options).empty()) return false;
    i += units;
  }
  return true;
}

}  // namespace

TRETextCode::TRETextCode(TREMatchState& state, WideString text, TREOptions options)
    : TRECode(state),
      text_(std::move(text)),
      options_(options),
      compareOptions_(ToCompareOptions(options)),
      codePointCount_(CountCodePoints(text_)),
      plainCompare_(IsPlainUnderCaseFold(text_, compareOptions_)) {}

TRETextCode::~TRETextCode() = default;

const char16_t* TRETextCode::Find(const char16_t* p) {
  const char16_t* const end = State().WindowEnd;
  // A searcher keeps its folded text and start units (a table of 8 KiB for
  // some folded texts); only leaves that are searched for get one, so a
  // pattern of many literals stays small.
  if (searcher_ == nullptr) {
    searcher_ = std::make_unique<TREQuickSearch>();
    searcher_->SetFindText(text_);
    searcher_->SetOptions(compareOptions_);
  }
  if (p >= end || !searcher_->Exec(p, static_cast<int>(end - p))) return nullptr;
  return searcher_->MatchP();
}

char32_t TRETextCode::FirstCodePoint() const {
  if (text_.empty()) return 0;
  int units;
  return ReadCodePoint(text_.data(), text_.data() + text_.size(), units);
}

int TRETextCode::Compare(const char16_t* p) const {
  return FoldedCompare(text_.data(), GetLength(), p, State().WindowEnd, compareOptions_);
}

int TRETextCode::CompareCode(const TRECode& other) const {
  if (Kind() != other.Kind()) return TRECode::CompareCode(other);
  const WideString& otherText = static_cast<const TRETextCode&>(other).text_;
  return text_ < otherText ? -1 : (text_ == otherText ? 0 : 1);
}

bool TRETextCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  if (p >= end) return false;
  if (plainCompare_) {
    if (*p != text_[0] || end - p < static_cast<long>(text_.size()) ||
        !std::equal(text_.begin() + 1, text_.end(), p + 1)) {
      return false;
    }
    length = static_cast<int>(text_.size());
    return true;
  }
  return FoldedEqual(text_.data(), GetLength(), p, end, compareOptions_, length);
}

bool TRETextCode::IsInclude(const TRECode& other) const {
  if (Kind() != TRECodeKind::Char || other.Kind() != TRECodeKind::Char) return false;
  const auto& otherText = static_cast<const TRETextCode&>(other);
  return FoldChar(FirstCodePoint(), compareOptions_) == FoldChar(otherText.FirstCodePoint(), compareOptions_);
}

bool TRETextCode::IsOverlap(const TRECode& other) const {
  if (IsTextCode(other)) {
    const auto& otherText = static_cast<const TRETextCode&>(other);
    // Both texts were folded by their own options; folding both with every
    // option either side uses finds any character they share.
    const TRECompareOptions both =
        TRECompareOptions::FromBits(static_cast<uint8_t>(compareOptions_.Bits() | otherText.compareOptions_.Bits()));
    return FoldChar(FirstCodePoint(), both) == FoldChar(otherText.FirstCodePoint(), both);
  }
  // Classes and single-character sets know how to test a text's first
  // character; they never ask back.
  if (other.Kind() == TRECodeKind::CharClass || IsSetCodeKind(other.Kind())) return other.IsOverlap(*this);
  return true;
}

TRECharCode::TRECharCode(TREMatchState& state, char32_t codePoint, TREOptions options)
    : TRETextCode(state, TextOf({codePoint}), options) {}

TRELiteralCode::TRELiteralCode(TREMatchState& state, const std::vector<char32_t>& codePoints, TREOptions options)
    : TRETextCode(state, TextOf(codePoints), options) {}

TRELiteralCode::TRELiteralCode(TREMatchState& state, const WideString& text, TREOptions options)
    : TRETextCode(state, text, options) {}

TREAnyCharCode::TREAnyCharCode(TREMatchState& state, TREOptions options) : TRECode(state), options_(options) {}

bool TREAnyCharCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  if (p >= State().WindowEnd) return false;
  if (!options_.Contains(roSingleLine) && IsLineBreakUnit(*p)) return false;
  length = 1;
  return true;
}

bool TREAnyCharCode::ExecRepeat(const char16_t*& p, bool zeroAllowed) {
  const char16_t* const end = State().WindowEnd;
  const char16_t* q = p;
  if (options_.Contains(roSingleLine)) {
    q = end > q ? end : q;
  } else {
    while (q < end && !IsLineBreakUnit(*q)) ++q;
  }
  const bool moved = q != p;
  p = q;
  return moved || zeroAllowed;
}

bool TREAnyCharCode::ExecRepeat(const char16_t*& p, int min, int max) {
  const char16_t* const end = State().WindowEnd;
  const char16_t* limit = p;
  if (p < end) limit = max >= UnboundedRepeat || max >= end - p ? end : p + max;
  const char16_t* q = limit;
  if (!options_.Contains(roSingleLine)) {
    q = p;
    while (q < limit && !IsLineBreakUnit(*q)) ++q;
  }
  if (q - p < min) return false;
  p = q;
  return true;
}

bool TRELineBreakCharCode::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  if (p >= end || !IsLineBreakUnit(*p)) return false;
  length = (*p == u'\r' && end - p >= 2 && p[1] == u'\n') ? 2 : 1;
  return true;
}

bool TRECombiningSequence::IsEqual(const char16_t* p, int& length) {
  length = 0;
  const char16_t* const end = State().WindowEnd;
  if (p >= end) return false;
  int units;
  if (GetUnicodeGeneralCategory(ReadCodePoint(p, end, units)) == upM) return false;
  const char16_t* q = p + units;
  while (q < end && GetUnicodeGeneralCategory(ReadCodePoint(q, end, units)) == upM) q += units;
  length = static_cast<int>(q - p);
  return true;
}

}  // namespace mxre
