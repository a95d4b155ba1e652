// Unicode property lookup by name and by code point; covered by
// tests/regex/unicode_prop_test.cpp.
#include "regex/unicode/unicode_prop.h"

#include <algorithm>
#include <string>

namespace mxre {

namespace {

// Index of the record every unassigned code point shares (the generator puts
// it first).
constexpr uint16_t UnassignedTypeIndex = 0;

// Only A..Z are changed, so names compare without regard to case only in ASCII.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Three-way comparison of two ASCII names without regard to case.
int CompareNames(std::string_view a, std::string_view b) {
  // Compares lowered characters up to the shorter length; when those agree, the shorter name
  // orders first. For example, "han" against "Hangul" matches for 3 characters, then 3 < 6 gives
  // -1.
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char x = LowerAscii(a[i]);
    const char y = LowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool IsCasedLetter(TUnicodeProperty category) {
  return category == upLl || category == upLt || category == upLu;
}

}  // namespace

// Inputs above U+10FFFF return record 0 before any table is indexed, so UnicodeCategory1Table
// (8704 pages) is never read past its end. For U+3042 (12354) the page is 12354 / 128 = 96 and the
// offset is 12354 % 128 = 66.
uint16_t GetCharTypeIndex(char32_t codePoint) {
  if (codePoint > UnicodeMaxCodePoint) return UnassignedTypeIndex;
  const uint16_t page = UnicodeCategory1Table[codePoint / UnicodePageSize];
  return UnicodeCategory2Table[page][codePoint % UnicodePageSize];
}

const TUnicodeCharType& GetCharType(char32_t codePoint) {
  return UnicodeCharTypeTable[GetCharTypeIndex(codePoint)];
}

// The record stores the category relative to upFirstFineCategory, so a Category of 0 means upCc.
TUnicodeProperty GetUnicodeCategory(char32_t codePoint) {
  return static_cast<TUnicodeProperty>(upFirstFineCategory + GetCharType(codePoint).Category);
}

TUnicodeProperty GetUnicodeGeneralCategory(char32_t codePoint) {
  return static_cast<TUnicodeProperty>(UnicodeGeneralCategoryTable[GetCharType(codePoint).Category]);
}

TUnicodeProperty GetUnicodeScript(char32_t codePoint) {
  return static_cast<TUnicodeProperty>(upFirstScript + GetCharType(codePoint).Script);
}

// partition_point needs "Last < codePoint" to be true for a prefix and false after it. This holds
// because UnicodeBlockOrder is sorted by first code point and blocks do not overlap. The candidate
// found may still start after the code point when it falls in a gap between blocks.
TUnicodeProperty GetUnicodeBlock(char32_t codePoint) {
  const TUnicodeProperty* first = UnicodeBlockOrder;
  const TUnicodeProperty* last = UnicodeBlockOrder + UnicodeBlockCount;
  // The first block that ends at or after the code point is the only candidate.
  const TUnicodeProperty* found = std::partition_point(first, last, [codePoint](TUnicodeProperty block) {
    return UnicodeBlockTable[block - upFirstBlock].Last < codePoint;
  });
  if (found == last || UnicodeBlockTable[*found - upFirstBlock].First > codePoint) return upNoBlock;
  return *found;
}

char32_t GetUnicodeUpperCase(char32_t codePoint) {
  const TUnicodeCharType& type = GetCharType(codePoint);
  const auto caseKind = static_cast<TUnicodeCaseKind>(type.CaseKind);
  // Both Upper-kind and Both-kind records reach the upper case by subtracting the delta;
  // Lower-kind and None return the input.
  if (caseKind == TUnicodeCaseKind::Upper || caseKind == TUnicodeCaseKind::Both) return codePoint - type.CaseDelta;
  return codePoint;
}

char32_t GetUnicodeLowerCase(char32_t codePoint) {
  const TUnicodeCharType& type = GetCharType(codePoint);
  const auto caseKind = static_cast<TUnicodeCaseKind>(type.CaseKind);
  // Lower subtracts the delta and Both adds it; Upper-kind records (lower-case letters) come back
  // unchanged.
  if (caseKind == TUnicodeCaseKind::Lower) return codePoint - type.CaseDelta;
  if (caseKind == TUnicodeCaseKind::Both) return codePoint + type.CaseDelta;
  return codePoint;
}

bool IsUnicodeProperty(char32_t codePoint, TUnicodeProperty property) {
  // Blocks are tested first, then upNoBlock, which lies past the block range. upLC never appears
  // as a record's category, so it is checked as Ll, Lt or Lu.
  if (IsUnicodeBlock(property)) {
    const TUnicodeBlockRange& range = UnicodeBlockTable[property - upFirstBlock];
    return codePoint >= range.First && codePoint <= range.Last;
  }
  if (property == upNoBlock) return GetUnicodeBlock(codePoint) == upNoBlock;
  if (IsUnicodeScript(property)) return GetUnicodeScript(codePoint) == property;
  if (IsUnicodeMajorCategory(property)) return GetUnicodeGeneralCategory(codePoint) == property;
  const TUnicodeProperty category = GetUnicodeCategory(codePoint);
  if (property == upLC) return IsCasedLetter(category);
  return category == property;
}

std::string_view GetUnicodePropertyName(TUnicodeProperty property) {
  // upNoBlock equals UnicodePropertyCount, so it and any larger value get an empty name.
  if (property >= UnicodePropertyCount) return {};
  return UnicodePropertyNameTable[property];
}

// One slot is reserved for "L&", appended after the generated names. Sorting with CompareNames,
// the same order Find searches with, keeps the binary search valid.
TPropertyNames::TPropertyNames() {
  entries_.reserve(UnicodePropertyCount + 1);
  for (int property = 0; property < UnicodePropertyCount; ++property) {
    entries_.emplace_back(UnicodePropertyNameTable[property], static_cast<TUnicodeProperty>(property));
  }
  entries_.emplace_back("L&", upLC);
  std::sort(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return CompareNames(a.first, b.first) < 0; });
}

// Finds the first entry not less than name, then accepts it only when it compares equal without
// regard to case.
std::optional<TUnicodeProperty> TPropertyNames::Find(std::string_view name) const {
  const auto found = std::partition_point(entries_.begin(), entries_.end(),
                                          [name](const auto& entry) { return CompareNames(entry.first, name) < 0; });
  if (found == entries_.end() || CompareNames(found->first, name) != 0) return std::nullopt;
  return found->second;
}

// Narrows the UTF-16 name one unit at a time. A non-ASCII unit rejects at once, so no real
// conversion is ever needed.
std::optional<TUnicodeProperty> TPropertyNames::Find(std::u16string_view name) const {
  std::string ascii;
  ascii.reserve(name.size());
  for (const char16_t unit : name) {
    // No property name holds anything but ASCII.
    if (unit > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  return Find(std::string_view(ascii));
}

const TPropertyNames& PropertyNames() {
  // Built on the first call; later calls return the same object.
  static const TPropertyNames names;
  return names;
}

// property is left untouched when the name is unknown.
bool FindPropertyName(std::u16string_view name, TUnicodeProperty& property) {
  const std::optional<TUnicodeProperty> found = PropertyNames().Find(name);
  if (found) property = *found;
  return found.has_value();
}

}  // namespace mxre
