// OnigurumaPattern: the rewrite of a pattern for Oniguruma's Perl syntax.
// Covered by tests/regex/oniguruma_agreement_test.cpp.
#include "tools/regex_differential/oniguruma_pattern.h"

#include <string_view>

namespace mxre {

namespace {

// Oniguruma has no horizontal-space shorthand (in its Ruby syntax \h is a hex
// digit): the set this engine and PCRE2 mean by \h.
constexpr std::u16string_view HorizontalSpaces =
    u"\\t\\x{20}\\x{a0}\\x{1680}\\x{180e}\\x{2000}-\\x{200a}\\x{202f}\\x{205f}\\x{3000}";

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool IsHexDigit(char16_t unit) {
  return IsDigit(unit) || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}
bool IsNameUnit(char16_t unit) {
  return IsDigit(unit) || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_';
}
// An escaped ASCII punctuation mark is the mark itself in every peer.
bool IsPunctuation(char16_t unit) { return unit > 0x20 && unit < 0x7F && !IsNameUnit(unit); }

// Walks the pattern once, copying what both syntaxes read alike.
class TRewriter {
 public:
  explicit TRewriter(const std::u16string& pattern) : in_(pattern) {}

  std::optional<std::u16string> Run() {
    while (at_ < in_.size()) {
      if (!Step()) return std::nullopt;
    }
    return out_;
  }

 private:
  bool Step() {
    switch (in_[at_]) {
      case u'\\': return Escape();
      case u'(': return GroupOpening();
      case u'{': return Interval();
      case u'[': return Class();
      default: return Copy(1);
    }
  }

  char16_t At(size_t offset) const { return at_ + offset < in_.size() ? in_[at_ + offset] : u'\0'; }

  bool Copy(size_t units) {
    out_.append(in_, at_, units);
    at_ += units;
    return true;
  }

  // Units from `at_ + from` up to and including the first `close`, when all
  // before it satisfy `inside` and there is at least one; else 0.
  template <class TPredicate>
  size_t RunTo(size_t from, char16_t close, TPredicate inside) const {
    size_t end = at_ + from;
    while (end < in_.size() && inside(in_[end])) ++end;
    if (end == at_ + from || end >= in_.size() || in_[end] != close) return 0;
    return end + 1 - at_;
  }

  // \x{...}: the braces are required (PCRE2 and Oniguruma read \x41 alike,
  // but nothing here makes it).
  size_t HexEscape() const { return At(2) == u'{' ? RunTo(3, u'}', IsHexDigit) : 0; }

  bool Escape() {
    const char16_t kind = At(1);
    switch (kind) {
      case u'h':
      case u'H':
        out_ += kind == u'h' ? u"[" : u"[^";
        out_ += HorizontalSpaces;
        out_ += u"]";
        at_ += 2;
        return true;
      case u'd': case u'D': case u'w': case u'W': case u's': case u'S':
      case u'b': case u'B': case u'A': case u'z': case u'Z': case u'G': case u'n': case u't':
        return Copy(2);
      case u'x': {
        const size_t units = HexEscape();
        return units != 0 && Copy(units);
      }
      case u'k': {
        // \k<name>; other forms (\k{..}, \k'..') are left out.
        const size_t units = At(2) == u'<' ? RunTo(3, u'>', IsNameUnit) : 0;
        return units != 0 && Copy(units);
      }
      default:
        // \1 to \9 alone: PCRE2 reads \12 as a reference or an octal code by
        // the number of groups, by a rule of its own.
        if (IsDigit(kind)) return kind != u'0' && !IsDigit(At(2)) && Copy(2);
        return IsPunctuation(kind) && Copy(2);
    }
  }

  // Look-behind alternatives of different lengths, which the engines try
  // from different starts, are refused by Oniguruma itself.
  bool GroupOpening() {
    if (At(1) == u'*') return false;  // verbs
    if (At(1) != u'?') return Copy(1);
    switch (At(2)) {
      case u':': case u'=': case u'!': case u'>':
        return Copy(3);
      case u'<': {
        if (At(3) == u'=' || At(3) == u'!') return Copy(4);
        const size_t units = IsDigit(At(3)) ? 0 : RunTo(3, u'>', IsNameUnit);
        return units != 0 && Copy(units);
      }
      default:
        return InlineOptions();
    }
  }

  // (?ims-ims) and (?ims-ims: — Oniguruma's Perl syntax reads m as
  // multi-line ^ $ and s as dot-all, and lets options standing alone run on
  // into later alternatives of the group, as PCRE2 does. No other letters.
  // A leading '-' opens a relative group call there ((?-1)).
  bool InlineOptions() {
    if (At(2) == u'-') return false;
    size_t end = at_ + 2;
    bool negated = false;
    bool any = false;
    for (; end < in_.size(); ++end) {
      const char16_t unit = in_[end];
      if (unit == u'i' || unit == u'm' || unit == u's') {
        any = true;
      } else if (unit == u'-' && !negated) {
        negated = true;
      } else {
        break;
      }
    }
    if (!any || end >= in_.size() || (in_[end] != u')' && in_[end] != u':')) return false;
    return Copy(end + 1 - at_);
  }

  // {n}, {n,}, {n,m}; a brace that opens no such repeat is left out (PCRE2
  // takes it as a literal, Oniguruma reads {,m} as a repeat).
  bool Interval() {
    size_t end = at_ + 1;
    const auto digits = [&] {
      const size_t from = end;
      while (end < in_.size() && IsDigit(in_[end])) ++end;
      return end > from;
    };
    if (!digits()) return false;
    if (end < in_.size() && in_[end] == u',') {
      ++end;
      digits();
    }
    if (end >= in_.size() || in_[end] != u'}') return false;
    return Copy(end + 1 - at_);
  }

  bool Class() {
    Copy(At(1) == u'^' ? 2 : 1);
    // A ']' first is a member in PCRE2; nothing here makes it.
    if (At(0) == u']') return false;
    while (at_ < in_.size() && in_[at_] != u']') {
      const char16_t unit = in_[at_];
      // POSIX classes and nested sets ([a[b]] is a union in Oniguruma), and
      // Oniguruma's intersection &&.
      if (unit == u'[' || (unit == u'&' && At(1) == u'&')) return false;
      if (unit != u'\\') {
        Copy(1);
        continue;
      }
      if (!ClassEscape()) return false;
    }
    return at_ < in_.size() && Copy(1);
  }

  bool ClassEscape() {
    const char16_t kind = At(1);
    switch (kind) {
      case u'h':
        out_ += HorizontalSpaces;
        at_ += 2;
        return true;
      case u'd': case u'D': case u'w': case u'W': case u's': case u'S': case u'n': case u't':
        return Copy(2);
      case u'x': {
        const size_t units = HexEscape();
        return units != 0 && Copy(units);
      }
      default:
        // \H within a class has no member list; \b is a backspace in PCRE2.
        return IsPunctuation(kind) && Copy(2);
    }
  }

  const std::u16string& in_;
  size_t at_ = 0;
  std::u16string out_;
};

}  // namespace

std::optional<std::u16string> OnigurumaPattern(const std::u16string& pattern) { return TRewriter(pattern).Run(); }

}  // namespace mxre
