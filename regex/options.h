#pragma once
#include <cstdint>
#include <initializer_list>

namespace mxre {

// Which optimisations run: compile-time rewrites of the code tree and/or the
// search-start strategy of the matcher.
enum TOptimizeKind : uint8_t { opNone, opCompileOnly, opRuntimeOnly, opBoth };

// Matching options of one expression; the ordinal is the bit number in the
// 16-bit set, so a stored set keeps its meaning across versions.
enum TREOption : uint8_t {
  roNone,
  roIgnoreCase,
  roMultiLine,
  roNamedGroupOnly,
  roSingleLine,
  roExtended,
  roIgnoreWidth,
  roIgnoreKana,
  roDefinedCharClassLegacy,
  roAutoCallout,
};

// A set of TREOption held as one 16-bit value (bit n = member with ordinal n).
class TREOptions {
 public:
  constexpr TREOptions() = default;
  constexpr TREOptions(std::initializer_list<TREOption> members) {
    for (TREOption member : members) Include(member);
  }
  static constexpr TREOptions FromBits(uint16_t bits) {
    TREOptions options;
    options.bits_ = bits;
    return options;
  }

  constexpr uint16_t Bits() const { return bits_; }
  constexpr bool Contains(TREOption member) const { return (bits_ & Bit(member)) != 0; }
  constexpr void Include(TREOption member) { bits_ = static_cast<uint16_t>(bits_ | Bit(member)); }
  constexpr void Exclude(TREOption member) { bits_ = static_cast<uint16_t>(bits_ & ~Bit(member)); }
  constexpr void Set(TREOption member, bool on) { on ? Include(member) : Exclude(member); }
  constexpr bool IsEmpty() const { return bits_ == 0; }

  friend constexpr bool operator==(TREOptions, TREOptions) = default;

 private:
  static constexpr uint16_t Bit(TREOption member) { return static_cast<uint16_t>(1u << member); }
  uint16_t bits_ = 0;
};

// The three folds a character comparison may apply; derived from TREOptions.
enum TRECompareOption : uint8_t {
  coIgnoreCase,
  coIgnoreWidth,
  coIgnoreKana,
};

class TRECompareOptions {
 public:
  constexpr TRECompareOptions() = default;
  constexpr TRECompareOptions(std::initializer_list<TRECompareOption> members) {
    for (TRECompareOption member : members) bits_ = static_cast<uint8_t>(bits_ | (1u << member));
  }
  static constexpr TRECompareOptions FromBits(uint8_t bits) {
    TRECompareOptions options;
    options.bits_ = static_cast<uint8_t>(bits & 7u);
    return options;
  }

  constexpr uint8_t Bits() const { return bits_; }
  constexpr bool Contains(TRECompareOption member) const { return (bits_ & (1u << member)) != 0; }
  constexpr bool IsEmpty() const { return bits_ == 0; }

  friend constexpr bool operator==(TRECompareOptions, TRECompareOptions) = default;

 private:
  uint8_t bits_ = 0;
};

// The comparison folds that an option set asks for.
constexpr TRECompareOptions ToCompareOptions(TREOptions options) {
  uint8_t bits = 0;
  if (options.Contains(roIgnoreCase)) bits |= 1u << coIgnoreCase;
  if (options.Contains(roIgnoreWidth)) bits |= 1u << coIgnoreWidth;
  if (options.Contains(roIgnoreKana)) bits |= 1u << coIgnoreKana;
  return TRECompareOptions::FromBits(bits);
}

// The option set every new expression object starts with (empty); nothing
// writes it, so objects on several threads may read it.
inline constexpr TREOptions MxRegExpDefaultOptions{};

}  // namespace mxre
