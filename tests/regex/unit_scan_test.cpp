#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "regex/unicode/char_kinds.h"
#include "regex/unit_scan.h"

namespace mxre {
namespace {

// Each wanted unit is placed at every offset of texts a few blocks long, so
// the loops over several blocks a step (two steps of the widest), the
// single blocks, their edges and the plain tail all meet it.
constexpr int TextUnits = 77;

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

// Every unit, in the block loop and in the plain tail.
TEST(UnitScan, FindLineBreakStopsAtTheEnginesLineBreaksOnly) {
  for (char32_t unit = 0; unit < 0x10000; ++unit) {
    for (int at : {3, 11, TextUnits - 2}) {
      const std::u16string text = FillerWith(static_cast<char16_t>(unit), at);
      const char16_t* begin = text.data();
      const char16_t* expected = IsLineBreakUnit(unit) ? begin + at : begin + text.size();
      ASSERT_EQ(FindLineBreak(begin, begin + text.size()), expected) << int(unit) << " at " << at;
    }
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

TEST(UnitScan, SetScanStopsAtAnyMemberOnly) {
  const char16_t members[] = {u'h', u'H', u'\u30db', u'\uff8e'};
  struct TCase {
    char16_t Unit;
    int Count;  // how many of members are in use
    bool Stops;
  };
  const TCase cases[] = {
      {u'h', 1, true},       {u'H', 1, false},      {u'H', 2, true},  {u'\uff8e', 4, true},
      {u'\u30db', 3, true}, {u'\u30db', 2, false}, {u'h', 0, false}, {u'\uff8f', 4, false},
  };
  for (const TCase& c : cases) {
    for (int at = 0; at < TextUnits; ++at) {
      const std::u16string text = FillerWith(c.Unit, at);
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(TUnitSetScan(TUnitSet(members, c.Count)).Find(begin, end), c.Stops ? begin + at : end)
          << int(c.Unit) << " with " << c.Count << " members at " << at;
    }
  }
}

TEST(UnitScan, RangeSkipStopsInsideRangesAndAtWideUnitsOnly) {
  const char16_t lows[] = {u'0', u'A', u'_', u'a', u'\u00c0', u'\u00ff'};
  const char16_t highs[] = {u'9', u'Z', u'_', u'z', u'\u00d6', u'\u00ff'};
  struct TCase {
    char16_t Unit;
    int Count;  // how many of the ranges are in use
    bool Stops;
  };
  const TCase cases[] = {
      {u'0', 1, true},       {u'9', 1, true},       {u'/', 6, false},      {u':', 6, false},  {u'@', 6, false},
      {u'A', 2, true},       {u'Z', 1, false},      {u'[', 6, false},      {u'_', 3, true},   {u'`', 6, false},
      {u'z', 4, true},       {u'{', 6, false},      {u'\u00d6', 5, true}, {u'\u00d7', 6, false},
      {u'\u00ff', 6, true}, {u'\u00fe', 6, false}, {u'\u0100', 0, true}, {u'\u5186', 6, true}, {u'\0', 6, false},
  };
  for (const TCase& c : cases) {
    for (int at = 0; at < TextUnits; ++at) {
      std::u16string text = FillerWith(c.Unit, at);
      for (char16_t& unit : text) {
        if (unit == u'x') unit = u' ';
      }
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(SkipSmallOutsideRanges(begin, end, lows, highs, c.Count), c.Stops ? begin + at : end)
          << int(c.Unit) << " with " << c.Count << " ranges at " << at;
    }
  }
}

// Ranges anywhere in the plane, wide ones included; units outside them are
// passed over whatever their size.
TEST(UnitScan, FindUnitInRangesStopsInsideRangesOnly) {
  const char16_t lows[] = {u'\u3041', u'\uff66', u'\u30a1', u'\u30fc', u'0', u'\u4e00'};
  const char16_t highs[] = {u'\u3093', u'\uff9f', u'\u30f6', u'\u30fc', u'9', u'\u9fa0'};
  struct TCase {
    char16_t Unit;
    int Count;  // how many of the ranges are in use
    bool Stops;
  };
  const TCase cases[] = {
      {u'\u3041', 1, true},  {u'\u3093', 1, true},  {u'\u3040', 6, false}, {u'\u3094', 6, false},
      {u'\uff66', 2, true},  {u'\uff9f', 2, true},  {u'\uff65', 6, false}, {u'\uffa0', 6, false},
      {u'\u30fc', 4, true},  {u'\u30fb', 6, false}, {u'5', 5, true},        {u'5', 4, false},
      {u'\u6771', 6, true},  {u'\u9fa1', 6, false}, {u'\xd83d', 6, false}, {u'\0', 6, false},
  };
  for (const TCase& c : cases) {
    for (int at = 0; at < TextUnits; ++at) {
      std::u16string text = FillerWith(c.Unit, at);
      for (char16_t& unit : text) {
        if (unit == u'x') unit = u'\uaf22';  // outside every range
      }
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(FindUnitInRanges(begin, end, lows, highs, c.Count), c.Stops ? begin + at : end)
          << int(c.Unit) << " with " << c.Count << " ranges at " << at;
    }
  }
}

// The complement of FindUnitInRanges: a text of range members, one unit
// outside them at each offset.
TEST(UnitScan, SkipUnitsInRangesStopsOutsideRangesOnly) {
  const char16_t lows[] = {u'\u3041', u'0', u'\u4e00'};
  const char16_t highs[] = {u'\u3093', u'9', u'\u9fa0'};
  for (const char16_t unit : {u'\u3040', u'\u3094', u'/', u':', u'\u9fa1', u'\xd83d', u'\0', u'\uffff'}) {
    for (int at = 0; at < TextUnits; ++at) {
      std::u16string text(TextUnits, u'\u3042');
      for (int i = 0; i < TextUnits; i += 3) text[i] = i % 2 == 0 ? u'5' : u'\u6771';
      text[at] = unit;
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(SkipUnitsInRanges(begin, end, lows, highs, 3), begin + at) << int(unit) << " at " << at;
      EXPECT_EQ(SkipUnitsInRanges(begin, begin + at, lows, highs, 3), begin + at) << int(unit) << " at " << at;
    }
  }
}

// A break counts only when the unit after it, before the end, lies in a
// range or is wide; CR LF offers the LF too.
TEST(UnitScan, FindLineBreakBeforeRangesNeedsTheNextUnitInPlace) {
  const char16_t lows[] = {u'0', u'a'};
  const char16_t highs[] = {u'9', u'c'};
  struct TCase {
    const char16_t* Pair;
    bool Stops;
  };
  const TCase cases[] = {
      {u"\n5", true},       {u"\r\n", false},  {u"\u2028b", true}, {u"\u2029\u6771", true}, {u"\u0085x", false},
      {u"\u000b0", true},   {u"\u000c:", false}, {u"\td", false},    {u"\n\xd842", true},     {u"x5", false},
  };
  for (const TCase& c : cases) {
    for (int at = 0; at + 1 < TextUnits; ++at) {
      std::u16string text = FillerWith(u'x', -1);
      text[at] = c.Pair[0];
      text[at + 1] = c.Pair[1];
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      EXPECT_EQ(FindLineBreakBeforeRanges(begin, end, lows, highs, 2), c.Stops ? begin + at : end)
          << int(c.Pair[0]) << "," << int(c.Pair[1]) << " at " << at;
      // The break's next unit must lie before the end.
      EXPECT_EQ(FindLineBreakBeforeRanges(begin, begin + at + 1, lows, highs, 2), begin + at + 1) << at;
    }
  }
}

// The prepared pair scan of the firstCount members `first` and, distance
// units on, the secondCount members `second`, from p to end.
const char16_t* PairScan(const char16_t* p, const char16_t* end, const char16_t* first, int firstCount,
                         const char16_t* second, int secondCount, int distance) {
  return TUnitPairScan(TUnitSet(first, firstCount), TUnitSet(second, secondCount), distance).Find(p, end);
}

// Members below 0xFF are tested as packed bytes sixteen units a step: wide
// units and units from 0x8000 up, which pack to 0xFF and 0, and the other
// case's neighbours must not pass for them.
TEST(UnitScan, PairScanOfSmallMembersAmongWideUnits) {
  const char16_t first[] = {u'h', u'H'};
  const char16_t second[] = {u'l', u'L', u'1'};
  const char16_t fillers[] = {u'x', u'\u0168', u'\u8068', u'\uff48', u'\u00ff', u'\0', u'\u0148', u'\u004c' ^ 1};
  constexpr int Units = 53;
  for (const int distance : {1, 4, 9}) {
    for (int at = 0; at + distance < Units; ++at) {
      std::u16string text(Units, u'x');
      for (int i = 0; i < Units; ++i) text[i] = fillers[(i * 5 + at) % std::size(fillers)];
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      ASSERT_EQ(PairScan(begin, end, first, 2, second, 3, distance), end) << at << " " << distance;
      text[at] = at % 2 == 0 ? u'h' : u'H';
      text[at + distance] = at % 3 == 0 ? u'L' : u'1';
      EXPECT_EQ(PairScan(begin, end, first, 2, second, 3, distance), begin + at) << at << " " << distance;
      EXPECT_EQ(PairScan(begin, begin + at + distance, first, 2, second, 3, distance), begin + at + distance)
          << at << " " << distance;
    }
  }
}

// Members one bit apart share a test; the count tells a caller choosing
// between member sets what each costs.
TEST(UnitScan, ScanTestCountPairsMembersOneBitApart) {
  const struct {
    std::u16string Members;
    int Tests;
  } cases[] = {
      {u"a", 1}, {u"aA", 1}, {u"NO", 1}, {u"WE", 2}, {u"abcd", 3}, {u"aAbB", 2}, {u"", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanTestCount(c.Members.data(), static_cast<int>(c.Members.size())), c.Tests)
        << std::string(c.Members.begin(), c.Members.end());
  }
}

TEST(UnitScan, PairScanNeedsBothUnitsInPlace) {
  const char16_t first[] = {u'h', u'H'};
  const char16_t second[] = {u'o', u'O', u'\uff4f'};
  for (const int distance : {1, 4, 12}) {
    for (int at = 0; at + distance < TextUnits; ++at) {
      std::u16string text = FillerWith(u'h', at);
      const char16_t* begin = text.data();
      const char16_t* end = begin + text.size();
      // A first unit alone, or a second unit alone, is no pair.
      EXPECT_EQ(PairScan(begin, end, first, 2, second, 3, distance), end) << at;
      text[at + distance] = u'\uff4f';
      EXPECT_EQ(PairScan(begin, end, first, 2, second, 3, distance), begin + at) << at << " " << distance;
      EXPECT_EQ(PairScan(begin, end, first, 2, second, 2, distance), end) << at;
      EXPECT_EQ(PairScan(begin, end, first, 2, second, 3, distance + 1), end) << at;
      // The pair must lie wholly before the end.
      EXPECT_EQ(PairScan(begin, begin + at + distance, first, 2, second, 3, distance), begin + at + distance)
          << at;
    }
  }
}

// The prepared scans and rows against plain loops over the same members,
// at every level this processor runs (taken here however short the
// window), from every start to every end of texts long enough for each
// level's widest steps. The texts mix members
// with their one-bit neighbours, units whose low byte is a member's (wide
// units pack to 0xFF, and from 0x8000 up to 0) and surrogates.
std::vector<TScanLevel> Levels() {
  std::vector<TScanLevel> levels{TScanLevel::Basic};
  if (BestScanLevel() == TScanLevel::Avx2) levels.push_back(TScanLevel::Avx2);
  return levels;
}

struct TMemberCase {
  std::u16string Members;
};

const TMemberCase MemberCases[] = {
    {u""},          {u"a"},       {u"hH"},           {u"\u30db\uff8e"},      {u"kK\u212a"},
    {u"sS\u017f\u3000"}, {u"\0\u00ff"s}, {u"\u8000\uffff"}, {u"\u00fe\u0100"}, {u"lL1"},
};

std::u16string MixedText(const std::u16string& members, std::mt19937& random, int units) {
  std::vector<char16_t> pool = {u'x', u'\u00ff', u'\0', u'\u8000', u'\xd842', u'\xdfb7', u'\u3042'};
  for (const char16_t member : members) {
    pool.push_back(member);
    pool.push_back(static_cast<char16_t>(member + 0x100));
    pool.push_back(static_cast<char16_t>(member | 0x8000));
    for (int bit = 0; bit < 16; bit += 5) pool.push_back(static_cast<char16_t>(member ^ (1 << bit)));
  }
  std::u16string text;
  for (int i = 0; i < units; ++i) {
    // Mostly filler, so the wide steps also pass whole blocks without a stop.
    text.push_back(random() % 4 == 0 ? pool[random() % pool.size()] : u'x');
  }
  return text;
}

bool IsMember(const std::u16string& members, char16_t unit) { return members.find(unit) != std::u16string::npos; }

TEST(UnitScan, PreparedSetScanAgreesWithAPlainLoop) {
  std::mt19937 random(27);
  for (const TScanLevel level : Levels()) {
    for (const TMemberCase& c : MemberCases) {
      const TUnitSetScan scan(TUnitSet(c.Members.data(), static_cast<int>(c.Members.size())), level, 0);
      for (int round = 0; round < 4; ++round) {
        const std::u16string text = MixedText(c.Members, random, 90);
        const char16_t* begin = text.data();
        for (size_t end = 0; end <= text.size(); ++end) {
          for (size_t start = 0; start <= end; ++start) {
            size_t expected = start;
            while (expected < end && !IsMember(c.Members, text[expected])) ++expected;
            ASSERT_EQ(scan.Find(begin + start, begin + end), begin + expected)
                << "members " << c.Members.size() << " start " << start << " end " << end << " level "
                << static_cast<int>(level);
          }
        }
      }
    }
  }
}

TEST(UnitScan, PreparedPairScanAgreesWithAPlainLoop) {
  std::mt19937 random(2027);
  for (const TScanLevel level : Levels()) {
    for (const TMemberCase& first : MemberCases) {
      for (const TMemberCase& second : {MemberCases[2], MemberCases[3], MemberCases[9]}) {
        for (const int distance : {1, 4, 17, 35}) {
          const TUnitPairScan scan(TUnitSet(first.Members.data(), static_cast<int>(first.Members.size())),
                                   TUnitSet(second.Members.data(), static_cast<int>(second.Members.size())),
                                   distance, level, 0);
          const std::u16string text = MixedText(first.Members + second.Members, random, 100);
          const char16_t* begin = text.data();
          for (size_t end = 0; end <= text.size(); end += 3) {
            for (size_t start = 0; start <= end; ++start) {
              size_t expected = start;
              while (expected + distance < end && !(IsMember(first.Members, text[expected]) &&
                                                    IsMember(second.Members, text[expected + distance]))) {
                ++expected;
              }
              if (expected + distance >= end) expected = end;
              ASSERT_EQ(scan.Find(begin + start, begin + end), begin + expected)
                  << "start " << start << " end " << end << " distance " << distance << " level "
                  << static_cast<int>(level);
            }
          }
        }
      }
    }
  }
}

// Rows of one to three blocks, with the occurrence's units drawn from each
// position's members; one unit changed to a non-member must fail the row,
// also where the row ends at the end of the text (the unit-by-unit path).
TEST(UnitScan, RowMatchesEveryPositionsMembersOnly) {
  std::mt19937 random(7);
  const std::u16string positionMembers[] = {u"hH", u"\u30db\uff8e", u"kK\u212a", u"a", u"sS\u017f\u3000", u"\u00ff"};
  for (const int length : {1, 5, 8, 9, 16, 20}) {
    std::vector<TUnitSet> sets;
    std::vector<std::u16string> members;
    for (int i = 0; i < length; ++i) {
      members.push_back(positionMembers[(i * 7 + length) % std::size(positionMembers)]);
      sets.emplace_back(members.back().data(), static_cast<int>(members.back().size()));
    }
    const TUnitRow row(sets);
    ASSERT_EQ(row.Length(), length);
    for (int round = 0; round < 50; ++round) {
      std::u16string occurrence;
      for (const std::u16string& allowed : members) occurrence.push_back(allowed[random() % allowed.size()]);
      const int changed = static_cast<int>(random() % length);
      std::u16string wrong = occurrence;
      wrong[changed] = static_cast<char16_t>(wrong[changed] ^ (1 << (random() % 16)));
      const bool wrongMatches = IsMember(members[changed], wrong[changed]);
      for (const int after : {0, 1, 7, 24}) {
        const std::u16string padding(after, u'x');
        const std::u16string good = occurrence + padding;
        const std::u16string bad = wrong + padding;
        EXPECT_TRUE(row.Matches(good.data(), good.data() + good.size())) << length << " after " << after;
        EXPECT_EQ(row.Matches(bad.data(), bad.data() + bad.size()), wrongMatches)
            << length << " changed " << changed << " after " << after;
      }
    }
  }
}

}  // namespace
}  // namespace mxre
