#include <gtest/gtest.h>

#include <algorithm>

#include "regex/unicode/char_fold.h"
#include "regex/char_map.h"

namespace mxre {
namespace {

const TRECompareOptions Case{coIgnoreCase};
const TRECompareOptions Width{coIgnoreWidth};
const TRECompareOptions Kana{coIgnoreKana};
const TRECompareOptions CaseWidth{coIgnoreCase, coIgnoreWidth};

TEST(ReadCodePoint, CombinesOnlyRealSurrogatePairs) {
  const std::u16string text = u"\U00020BB7a\xD800";
  int units;
  EXPECT_EQ(ReadCodePoint(text.data(), text.data() + text.size(), units), U'\U00020BB7');
  EXPECT_EQ(units, 2);
  EXPECT_EQ(ReadCodePoint(text.data() + 2, text.data() + text.size(), units), U'a');
  EXPECT_EQ(units, 1);
  // An unpaired high surrogate at the end is one unit on its own.
  EXPECT_EQ(ReadCodePoint(text.data() + 3, text.data() + text.size(), units), char32_t{0xD800});
  EXPECT_EQ(units, 1);
  // A pair cut by the end of the range is not combined.
  EXPECT_EQ(ReadCodePoint(text.data(), text.data() + 1, units), char32_t{0xD842});
  EXPECT_EQ(units, 1);
  EXPECT_EQ(ReadPrevCodePoint(text.data() + 2, text.data(), units), U'\U00020BB7');
  EXPECT_EQ(units, 2);
}

TEST(FoldChar, AppliesCaseWidthAndKanaInOrder) {
  struct Case_ {
    char32_t in;
    TRECompareOptions options;
    char32_t out;
  } cases[] = {
      {U'a', Case, U'A'},
      {U'a', Width, U'ａ'},
      {U'a', CaseWidth, U'Ａ'},
      {U'ａ', Case, U'Ａ'},
      {U'A', Width, U'Ａ'},
      {U'\\', Width, U'\\'},  // the backslash is never widened
      {U' ', Width, U'\u3000'},
      {U'ｶ', Width, U'カ'},
      {U'ｰ', Width, U'ー'},
      {U'\uFF9E', Width, U'\u3099'},
      {U'\uFF9F', Width, U'\u309A'},
      {U'あ', Kana, U'ア'},
      {U'ゔ', Kana, U'ヴ'},
      {U'ゝ', Kana, U'ヽ'},
      {U'\u309B', Kana, U'\u309B'},  // the sound marks stay
      {U'\u309F', Kana, U'\u309F'},
      {U'ア', Kana, U'ア'},
      {U'ｶ', Kana, U'ｶ'},  // kana alone does not widen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldChar(c.in, c.options), c.out) << static_cast<uint32_t>(c.in);
  }
}

TEST(FoldCodePoint, JoinsHalfWidthSoundMarks) {
  struct Case_ {
    std::u16string text;
    char32_t folded;
    int units;
  } cases[] = {
      {u"ｶﾞ", U'ガ', 2}, {u"ﾊﾟ", U'パ', 2}, {u"ｳﾞ", U'ヴ', 2}, {u"ﾜﾞ", U'ヷ', 2},
      {u"ｦﾞ", U'ヺ', 2}, {u"ﾂﾞ", U'ヅ', 2}, {u"ﾎﾟ", U'ポ', 2},
      {u"ｱﾞ", U'ア', 2},  // no voiced form: the letter still takes its mark
      {u"ｶ", U'カ', 1},   {u"ｶa", U'カ', 1},
  };
  for (const auto& c : cases) {
    int units;
    EXPECT_EQ(FoldCodePoint(c.text.data(), c.text.data() + c.text.size(), Width, units), c.folded);
    EXPECT_EQ(units, c.units);
  }
  // Without the width option the pair is two characters.
  const std::u16string ga = u"ｶﾞ";
  int units;
  EXPECT_EQ(FoldCodePoint(ga.data(), ga.data() + 2, Kana, units), U'ｶ');
  EXPECT_EQ(units, 1);
}

TEST(FoldedEqual, ReportsSubjectUnitsActuallyConsumed) {
  const std::u16string pattern = u"ガギ";
  const std::u16string subject = u"ｶﾞｷﾞx";
  int consumed;
  ASSERT_TRUE(FoldedEqual(pattern.data(), 2, subject.data(), subject.data() + subject.size(), Width, consumed));
  EXPECT_EQ(consumed, 4);
  // The reverse: a two-unit pattern text against a one-unit subject character.
  const std::u16string half = u"ｶﾞ";
  const std::u16string full = u"ガ";
  ASSERT_TRUE(FoldedEqual(half.data(), 2, full.data(), full.data() + 1, Width, consumed));
  EXPECT_EQ(consumed, 1);
  // ｶﾞ is not カ: the mark belongs to the letter.
  const std::u16string ka = u"カ";
  EXPECT_FALSE(FoldedEqual(ka.data(), 1, subject.data(), subject.data() + subject.size(), Width, consumed));
  // A subject that ends early never matches.
  EXPECT_FALSE(FoldedEqual(pattern.data(), 2, subject.data(), subject.data() + 2, Width, consumed));
}

// ASCII against ASCII takes a short way; it must agree with the full fold.
TEST(FoldedEqual, AsciiUnderEveryFold) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Subject;
    TRECompareOptions Options;
    bool Equal;
  };
  const TCase cases[] = {
      {u"Hotel", u"hOTEL", {coIgnoreCase}, true},
      {u"Hotel", u"hOTEL", {coIgnoreWidth}, false},
      {u"a_z@", u"A_Z@", {coIgnoreCase, coIgnoreWidth, coIgnoreKana}, true},
      {u"[", u"{", {coIgnoreCase}, false},
      {u"S", u"ſ", {coIgnoreCase}, true},
      {u"ab", u"ＡＢ", {coIgnoreCase, coIgnoreWidth}, true},
      {u"ab", u"ＡＢ", {coIgnoreCase}, false},
  };
  for (const TCase& c : cases) {
    const std::u16string text = c.Text;
    const std::u16string subject = c.Subject;
    int consumed = 0;
    EXPECT_EQ(FoldedEqual(text.data(), static_cast<int>(text.size()), subject.data(), subject.data() + subject.size(),
                          c.Options, consumed),
              c.Equal)
        << WideToUtf8(text) << " / " << WideToUtf8(subject);
  }
}

TEST(FoldedEqual, PlainComparisonWithoutOptions) {
  const std::u16string a = u"abc";
  const std::u16string b = u"abC";
  int consumed;
  EXPECT_FALSE(FoldedEqual(a.data(), 3, b.data(), b.data() + 3, TRECompareOptions{}, consumed));
  EXPECT_TRUE(FoldedEqual(a.data(), 3, b.data(), b.data() + 3, Case, consumed));
  EXPECT_EQ(consumed, 3);
  EXPECT_EQ(FoldedCompare(a.data(), 3, b.data(), b.data() + 3, TRECompareOptions{}), 1);
  EXPECT_EQ(FoldedCompare(a.data(), 3, b.data(), b.data() + 3, Case), 0);
  EXPECT_EQ(FoldedCompare(a.data(), 3, b.data(), b.data() + 2, Case), 1);
}

TEST(ToHalfWidth, MapsBackToTheSingleUnitForms) {
  EXPECT_EQ(ToHalfWidth(U'\u3000'), U' ');
  EXPECT_EQ(ToHalfWidth(U'￥'), U'\\');
  EXPECT_EQ(ToHalfWidth(U'Ａ'), U'A');
  EXPECT_EQ(ToHalfWidth(U'＼'), U'＼');
  EXPECT_EQ(ToHalfWidth(U'カ'), U'ｶ');
  EXPECT_EQ(ToHalfWidth(U'ガ'), U'ｶ');  // only the first of the two units
  EXPECT_EQ(ToHalfWidth(U'パ'), U'ﾊ');
  EXPECT_EQ(ToHalfWidth(U'\u309B'), U'\uFF9E');
  EXPECT_EQ(ToHalfWidth(U'、'), U'､');
  EXPECT_EQ(ToHalfWidth(U'ー'), U'ｰ');
  EXPECT_EQ(KatakanaToHiragana(U'ヶ'), U'ゖ');
  EXPECT_EQ(KatakanaToHiragana(U'ヷ'), U'ヷ');
}

TEST(FoldVariants, ClosesOverEveryEnabledFold) {
  auto has = [](const std::vector<char32_t>& forms, char32_t c) {
    return std::find(forms.begin(), forms.end(), c) != forms.end();
  };
  const auto forms = FoldVariants(U'a', CaseWidth);
  EXPECT_TRUE(has(forms, U'A'));
  EXPECT_TRUE(has(forms, U'ａ'));
  EXPECT_TRUE(has(forms, U'Ａ'));  // reached only through two folds
  EXPECT_FALSE(has(forms, U'a'));
  const auto kana = FoldVariants(U'が', TRECompareOptions{coIgnoreWidth, coIgnoreKana});
  EXPECT_TRUE(has(kana, U'ガ'));
  EXPECT_TRUE(has(kana, U'ｶ'));
  EXPECT_TRUE(FoldVariants(U'a', TRECompareOptions{}).empty());
}

bool Lists(const std::vector<char16_t>& units, char32_t unit) {
  return std::binary_search(units.begin(), units.end(), static_cast<char16_t>(unit));
}

// Folded searches scan only for the units FoldStartUnits gives; every unit
// and every half-width letter with its sound mark, under every option set,
// must be listed for its own fold.
TEST(FoldStartUnits, ListsEveryUnitThatFoldsToTheCharacter) {
  for (uint8_t bits = 1; bits < 8; ++bits) {
    const TRECompareOptions options = TRECompareOptions::FromBits(bits);
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
      const char32_t folded = FoldChar(unit, options);
      ASSERT_LT(folded, char32_t{0x10000}) << static_cast<uint32_t>(unit);
      ASSERT_TRUE(Lists(FoldStartUnits(folded, options), unit)) << static_cast<uint32_t>(unit) << " bits " << +bits;
    }
    for (char16_t letter = 0xFF61; letter <= 0xFF9F; ++letter) {
      for (const char16_t mark : {u'\uFF9E', u'\uFF9F'}) {
        const char16_t pair[] = {letter, mark};
        int units = 0;
        const char32_t folded = FoldCodePoint(pair, pair + 2, options, units);
        EXPECT_TRUE(Lists(FoldStartUnits(folded, options), letter)) << static_cast<uint32_t>(letter);
      }
    }
  }
  // Surrogate pairs fold within the supplementary planes, so no BMP
  // character needs a surrogate among its start units (only the case fold
  // touches them; the width and kana folds map BMP characters alone).
  for (const TRECompareOptions options : {Case, TRECompareOptions{coIgnoreCase, coIgnoreWidth, coIgnoreKana}}) {
    for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
      ASSERT_GE(FoldChar(c, options), char32_t{0x10000}) << static_cast<uint32_t>(c);
    }
  }
  const std::vector<char16_t> s = FoldStartUnits(U'S', Case);
  EXPECT_EQ(s, (std::vector<char16_t>{u'S', u's', u'\u017F'}));
  const std::vector<char16_t> bo = FoldStartUnits(U'ボ', TRECompareOptions{coIgnoreWidth, coIgnoreKana});
  EXPECT_EQ(bo, (std::vector<char16_t>{u'ぼ', u'ボ', u'ﾎ'}));
  EXPECT_EQ(FoldStartUnits(U'ホ', Width), (std::vector<char16_t>{u'ホ', u'ﾎ'}));
}

TEST(TRECharMap, BitmapBelow256AndRangesAbove) {
  TRECharMap map;
  map.Add(U'b', TRECompareOptions{});
  map.Add(U'\u022B', TRECompareOptions{});
  map.Add(U'\u012C', TRECompareOptions{});
  map.Add(U'\U00020BB7', TRECompareOptions{});
  EXPECT_EQ(map.Count(), 4);
  EXPECT_TRUE(map.Contains(U'b'));
  EXPECT_FALSE(map.Contains(U'a'));
  EXPECT_TRUE(map.Contains(U'\u012C'));
  EXPECT_TRUE(map.Contains(U'\u022B'));
  EXPECT_FALSE(map.Contains(U'\u012D'));
  const std::u16string pair = u"\U00020BB7";
  EXPECT_TRUE(map.IsExists(pair.data(), pair.data() + 2));
  EXPECT_EQ(map.Smallest(), U'b');
  EXPECT_EQ(map.Largest(), U'\U00020BB7');
  // Adding again counts nothing new.
  map.InternalAdd(U'\u022B');
  EXPECT_EQ(map.Count(), 4);
  const std::vector<std::u16string> list = map.MapToList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], u"b");
  EXPECT_EQ(list[1], u"\u012C");
  EXPECT_EQ(list[2], u"\u022B");
}

struct TRangeCase {
  char32_t Probe;
  bool Contained;
  uint32_t Tag;
};

// Ranges are held as ranges: overlapping additions keep the tag of whoever
// came first and count each code point once.
TEST(TRECharMap, RangesKeepFirstTagsAndCountOnce) {
  TRECharMap map;
  map.AddRange(U'\u3041', U'\u3096', TRECompareOptions{}, 1);  // hiragana
  map.AddRange(U'\u3000', U'\u3050', TRECompareOptions{}, 2);
  map.AddRange(U'\u3090', U'\u30A0', TRECompareOptions{}, 3);
  map.InternalAdd(U'\u3060', 4);
  map.AddRange(U'x', U'\u0101', TRECompareOptions{}, 5);
  static constexpr TRangeCase Cases[] = {
      {U'\u3000', true, 2}, {U'\u3040', true, 2}, {U'\u3041', true, 1}, {U'\u3060', true, 1},
      {U'\u3096', true, 1}, {U'\u3097', true, 3}, {U'\u30A0', true, 3}, {U'\u30A1', false, 0},
      {U'x', true, 5},       {U'\u00FF', true, 5}, {U'\u0100', true, 5}, {U'\u0102', false, 0},
  };
  for (const TRangeCase& probe : Cases) {
    EXPECT_EQ(map.Contains(probe.Probe), probe.Contained) << static_cast<uint32_t>(probe.Probe);
    if (probe.Contained) {
      EXPECT_TRUE(map.Contains(probe.Probe, probe.Tag)) << static_cast<uint32_t>(probe.Probe);
    }
  }
  EXPECT_EQ(map.Count(), 0xA1 + (0x101 - 'x' + 1));
  EXPECT_EQ(map.Smallest(), U'x');
  EXPECT_EQ(map.Largest(), U'\u30A0');

  TRECharMap whole;
  whole.AddRange(0, 0x10FFFF, TRECompareOptions{coIgnoreCase, coIgnoreWidth, coIgnoreKana});
  EXPECT_EQ(whole.Count(), 0x110000);
  EXPECT_TRUE(whole.Contains(0x10FFFF));

  // A folded range brings in the variants of its members, and only those.
  TRECharMap folded;
  folded.AddRange(U'a', U'c', Case);
  EXPECT_TRUE(folded.Contains(U'B'));
  EXPECT_FALSE(folded.Contains(U'D'));
}

// Folded ranges look variants up only below U+20000.
TEST(TRECharMap, NoVariantsFromSupplementaryIdeographsOn) {
  const TRECompareOptions all{coIgnoreCase, coIgnoreWidth, coIgnoreKana};
  for (char32_t c = 0x20000; c <= 0x10FFFF; ++c) ASSERT_TRUE(FoldVariants(c, all).empty()) << static_cast<uint32_t>(c);
}

TEST(TRECharMap, StoresFoldedVariantsAtBuildTime) {
  TRECharMap map;
  map.Add(U'a', Case);
  map.Add(U'カ', TRECompareOptions{coIgnoreWidth, coIgnoreKana});
  EXPECT_TRUE(map.Contains(U'A'));
  EXPECT_TRUE(map.Contains(U'ｶ'));
  EXPECT_TRUE(map.Contains(U'か'));
  EXPECT_FALSE(map.Contains(U'ｷ'));
}

TEST(TRECharMap, TagsAssignAndClear) {
  TRECharMap map;
  map.Add(U'x', TRECompareOptions{}, 7);
  map.Add(U'\u3042', TRECompareOptions{}, 9);
  EXPECT_TRUE(map.Contains(U'x', 7));
  EXPECT_FALSE(map.Contains(U'x', 9));
  EXPECT_TRUE(map.Contains(U'\u3042', 9));
  TRECharMap copy;
  copy.Assign(map);
  EXPECT_TRUE(copy.Contains(U'\u3042', 9));
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_FALSE(map.Contains(U'x'));
  EXPECT_TRUE(copy.Contains(U'x'));
}

}  // namespace
}  // namespace mxre
