#include <gtest/gtest.h>

#include <string>

#include "regex/unicode/char_kinds.h"
#include "regex/unit_scan.h"

namespace mxre {
namespace {

// Each wanted unit is placed at every offset of texts a few blocks long, so
// the block loop, the block edges and the plain tail all meet it.
constexpr int TextUnits = 37;

std::u16string FillerWith(char16_t unit, int at) {
  std::u16string text(TextUnits, u'x');
  if (at >= 0) text[at] = unit;
  return text;
}

TEST(UnitScan, FindUnitFindsTheFirstOccurrenceAtEveryOffset) {
  for (const char16_t unit : {u'a', u'\u00e9', u'\u5186', u'\xd83d', u'\xffff'}) {
    for (int at = 0; at < TextUnits; ++at) {
      std::u16string text = FillerWith(unit, at);
      text.push_back(unit);  // a later occurrence must not be chosen
      const char16_t* begin = text.data();
      EXPECT_EQ(FindUnit(begin, begin + text.size(), unit), begin + at) << int(unit) << " at " << at;
      // Starting past the unit finds the later one; ending before it finds none.
      EXPECT_EQ(FindUnit(begin + at + 1, begin + text.size(), unit), begin + text.size() - 1);
      EXPECT_EQ(FindUnit(begin, begin + at, unit), begin + at);
    }
  }
}

TEST(UnitScan, FindLineBreakStopsAtTheEnginesLineBreaksOnly) {
  for (char32_t unit = 0; unit < 0x10000; ++unit) {
    const std::u16string text = FillerWith(static_cast<char16_t>(unit), 11);
    const char16_t* begin = text.data();
    const char16_t* expected = IsLineBreakUnit(unit) ? begin + 11 : begin + text.size();
    ASSERT_EQ(FindLineBreak(begin, begin + text.size()), expected) << int(unit);
  }
  for (int at = 0; at < TextUnits; ++at) {
    std::u16string text = FillerWith(u'\u2029', at);
    text.push_back(u'\n');
    const char16_t* begin = text.data();
    EXPECT_EQ(FindLineBreak(begin, begin + text.size()), begin + at) << at;
    EXPECT_EQ(FindLineBreak(begin + at + 1, begin + text.size()), begin + text.size() - 1) << at;
    EXPECT_EQ(FindLineBreak(begin, begin + at), begin + at) << at;
  }
}

TEST(UnitScan, SkipStopsAtMembersAndWideUnitsOnly) {
  const char16_t members[] = {u'a', u'Z', u'0', u'\u00ff'};
  struct TCase {
    char16_t Unit;
    int Count;  // how many of members are in use
    bool Stops;
  };
  const TCase cases[] = {
      {u'a', 1, true},       {u'Z', 1, false},      {u'Z', 2, true},   {u'\u00ff', 4, true},
      {u'\u00fe', 4, false}, {u'\u0100', 0, true},  {u'\u5186', 1, true}, {u'\xdc00', 4, true},
      {u'\u8000', 0, true},  {u'b', 0, false},
  };
  for (const TCase& c : cases) {
    for (int at = 0; at < TextUnits; ++at) {
      const std::u16string text = FillerWith(c.Unit, at);
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(SkipSmallNonMembers(begin, end, members, c.Count), c.Stops ? begin + at : end)
          << int(c.Unit) << " with " << c.Count << " members at " << at;
    }
  }
}

}  // namespace
}  // namespace mxre
