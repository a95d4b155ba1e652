/*
 * Exercises the single-step match codes directly, without compiling a pattern: literals, dot,
 * shorthand and bracket classes, properties, anchors, references and callouts. The fixture owns
 * one TMxRegExp and, through TREStageAccess, a reference to its match state. Every code is built
 * on that state and reads the subject and window from it when matched, so Subject() may come
 * before or after a code is built, as the bit-table test shows. Match turns IsEqual into a unit
 * count, with -1 for failure and 0 for a zero-width success. ExecRepeat moves the pointer it is
 * given, and Find returns the next occurrence or nullptr.
 */
#include <gtest/gtest.h>

#include <memory>

#include "regex/leaf_codes.h"
#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"
#include "regex/unicode/char_kinds.h"

namespace mxre {
namespace {

// A subject with its window set, and helpers that test a leaf at a unit index.
class Leaves : public ::testing::Test {
 protected:
  void Subject(const std::u16string& text) { regExp.SetInputString(text); }
  // Indices count UTF-16 units, not code points: in the subject \U00020BB7a the a sits at index 2.
  const char16_t* At(int index) const { return state.SubjectStart + index; }
  // Units the leaf consumes at index, or -1 when it does not match.
  int Match(TRECode& code, int index) {
    int length;
    // length is read only when IsEqual succeeds, so a result of 0 means a zero-width match,
    // distinct from -1.
    return code.IsEqual(At(index), length) ? length : -1;
  }

  TMxRegExp regExp;
  // Bound once to the regex's own state, so writes to WindowStart, WindowEnd, LastMatchEnd or
  // AttemptStart here are seen by every code built on it.
  TREMatchState& state = TREStageAccess::State(regExp);
};

const TREOptions NoOptions{};
const TREOptions IgnoreCase{roIgnoreCase};
const TREOptions IgnoreWidth{roIgnoreWidth};
const TREOptions IgnoreKana{roIgnoreKana};

TEST_F(Leaves, LiteralsCompareWithWidthFolding) {
  Subject(u"Ａ\\ｶﾞガ");
  TRECharCode a(state, U'Ａ', IgnoreWidth);  // the lexer hands over the folded form
  EXPECT_EQ(Match(a, 0), 1);
  TRECharCode backslash(state, U'\\', IgnoreWidth);
  EXPECT_EQ(Match(backslash, 1), 1);
  TRECharCode wideBackslash(state, U'＼', IgnoreWidth);
  EXPECT_EQ(Match(wideBackslash, 1), -1);  // U+005C is not widened
  // ｶﾞ in the subject is one character ガ of two units.
  TRECharCode ga(state, U'ガ', IgnoreWidth);
  // Index 2 holds the half-width pair ｶﾞ, two units folding to ガ; index 4 holds the full-width ガ,
  // one unit.
  EXPECT_EQ(Match(ga, 2), 2);
  EXPECT_EQ(Match(ga, 4), 1);
  TRECharCode plainGa(state, U'ガ', NoOptions);
  // Without width folding the half-width ｶ at index 2 is not ガ.
  EXPECT_EQ(Match(plainGa, 2), -1);
  TRELiteralCode word(state, std::u16string(u"Ａ\\ガ"), IgnoreWidth);
  EXPECT_EQ(word.GetLength(), 3);
  EXPECT_EQ(word.GetCharLength(), 3);
  EXPECT_EQ(Match(word, 0), 4);
  EXPECT_EQ(word.Compare(At(0)), 0);
}

TEST_F(Leaves, LiteralsCompareWithCaseAndKanaFolding) {
  Subject(u"abアあ\U00010400");
  TRELiteralCode ab(state, std::vector<char32_t>{U'A', U'B'}, IgnoreCase);
  // Under case folding the pattern A B matches the subject ab at index 0.
  EXPECT_EQ(Match(ab, 0), 2);
  TRECharCode a(state, U'ア', IgnoreKana);
  EXPECT_EQ(Match(a, 2), 1);
  // Kana folding lets ア also match the hiragana あ at index 3.
  EXPECT_EQ(Match(a, 3), 1);
  // Deseret: a supplementary upper/lower case pair.
  TRECharCode deseret(state, U'\U00010400', IgnoreCase);
  // GetLength counts units and GetCharLength code points: the Deseret letter is one character of
  // two units.
  EXPECT_EQ(deseret.GetLength(), 2);
  EXPECT_EQ(deseret.GetCharLength(), 1);
  EXPECT_EQ(Match(deseret, 4), 2);
  // At the end of the window every consuming leaf fails.
  EXPECT_EQ(Match(a, 6), -1);
}

TEST_F(Leaves, RepeatAndFindOverText) {
  Subject(u"xxabababy");
  TRELiteralCode ab(state, std::u16string(u"ab"), NoOptions);
  const char16_t* p = At(2);
  // From index 2 the unbounded repeat takes ab three times and stops before y: 2 + 3*2 = 8.
  EXPECT_TRUE(ab.ExecRepeat(p, false));
  EXPECT_EQ(p, At(8));
  p = At(0);
  EXPECT_FALSE(ab.ExecRepeat(p, false));
  // At x there is no occurrence. With false this fails; with true the empty run succeeds and p
  // stays put.
  EXPECT_TRUE(ab.ExecRepeat(p, true));
  EXPECT_EQ(p, At(0));
  p = At(2);
  // Max 2 stops after two copies although a third follows: 2 + 2*2 = 6.
  EXPECT_TRUE(ab.ExecRepeat(p, 1, 2));
  EXPECT_EQ(p, At(6));
  p = At(2);
  // Only three copies exist, so min 4 fails and p is left where it was.
  EXPECT_FALSE(ab.ExecRepeat(p, 4, 5));
  EXPECT_EQ(p, At(2));
  EXPECT_EQ(ab.Find(At(0)), At(2));
  // Starting on the b at index 3, Find skips to the next a at index 4.
  EXPECT_EQ(ab.Find(At(3)), At(4));
  // From index 7 only b and y remain, so there is no occurrence.
  EXPECT_EQ(ab.Find(At(7)), nullptr);
  Subject(u"xxｶﾞｷﾞABC");
  TRELiteralCode folded(state, std::u16string(u"ギＡＢ"), TREOptions{roIgnoreWidth, roIgnoreCase});
  // ギＡＢ under width and case folding is found at the half-width ｷﾞ at index 4, followed by AB.
  EXPECT_EQ(folded.Find(At(0)), At(4));
  TRECharCode c(state, U'Ｃ', TREOptions{roIgnoreWidth, roIgnoreCase});
  // Ｃ folds to C, which sits at index 8.
  EXPECT_EQ(c.Find(At(0)), At(8));
}

TEST_F(Leaves, DotTakesOneUnitAndStopsAtLineBreaks) {
  Subject(u"\U00020BB7a\nb");
  TREAnyCharCode dot(state, NoOptions);
  EXPECT_EQ(Match(dot, 0), 1);  // one half of a surrogate pair
  // The plain dot refuses the line feed at index 3.
  EXPECT_EQ(Match(dot, 3), -1);
  TREAnyCharCode singleLine(state, TREOptions{roSingleLine});
  EXPECT_EQ(Match(singleLine, 3), 1);
  const char16_t* p = At(0);
  EXPECT_TRUE(dot.ExecRepeat(p, false));
  // The unbounded dot takes both pair halves and a, then stops before the break at index 3.
  EXPECT_EQ(p, At(3));
  p = At(0);
  EXPECT_TRUE(singleLine.ExecRepeat(p, false));
  // Under roSingleLine the run crosses the break and reaches the window end at index 5.
  EXPECT_EQ(p, At(5));
  EXPECT_FALSE(dot.IsAnchored());
}

// Counted runs of '.': as many units as the count allows, up to a line
// break (or the window end under roSingleLine); too few fails.
TEST_F(Leaves, DotRunsHonourTheirCounts) {
  Subject(u"\U00020BB7a\nb");
  TREAnyCharCode dot(state, NoOptions);
  TREAnyCharCode singleLine(state, TREOptions{roSingleLine});
  const struct {
    TREAnyCharCode& Code;
    int Start, Min, Max, End;  // End -1: no run
  } cases[] = {
      {dot, 0, 0, UnboundedRepeat, 3},  {dot, 0, 1, 2, 2},        {dot, 0, 4, UnboundedRepeat, -1},
      {dot, 3, 0, 5, 3},                {dot, 3, 1, 5, -1},       {singleLine, 0, 0, UnboundedRepeat, 5},
      {singleLine, 1, 2, 3, 4},         {singleLine, 2, 4, 9, -1}, {singleLine, 5, 0, UnboundedRepeat, 5},
  };
  // From index 0, max 2 ends at 2, exactly after the pair. From index 3 the break allows zero
  // units, so min 0 succeeds in place and min 1 fails.
  for (const auto& c : cases) {
    const char16_t* p = At(c.Start);
    EXPECT_EQ(c.Code.ExecRepeat(p, c.Min, c.Max), c.End >= 0) << c.Start << " " << c.Min << " " << c.Max;
    if (c.End >= 0) {
      EXPECT_EQ(p, At(c.End)) << c.Start << " " << c.Min << " " << c.Max;
    }
  }
}

TEST_F(Leaves, ShorthandClassesConsumeWholeCodePoints) {
  Subject(u"\U0001D400a_1٣ \u3000x");
  TREWordCharCode word(state, NoOptions, false);
  EXPECT_EQ(Match(word, 0), 2);  // MATHEMATICAL BOLD CAPITAL A
  // The underscore at index 3 counts as a word character.
  EXPECT_EQ(Match(word, 3), 1);
  TREWordCharCode legacyWord(state, TREOptions{roDefinedCharClassLegacy}, false);
  // Under the legacy definitions the math letter is not a word character, but the underscore still
  // is.
  EXPECT_EQ(Match(legacyWord, 0), -1);
  EXPECT_EQ(Match(legacyWord, 3), 1);
  TREWordCharCode notWord(state, NoOptions, true);
  EXPECT_EQ(Match(notWord, 0), -1);
  // The negated code takes the plain space at index 6.
  EXPECT_EQ(Match(notWord, 6), 1);
  TREDigitCharCode digit(state, NoOptions, false);
  EXPECT_EQ(Match(digit, 5), 1);  // ARABIC-INDIC DIGIT THREE
  TREDigitCharCode legacyDigit(state, TREOptions{roDefinedCharClassLegacy}, false);
  EXPECT_EQ(Match(legacyDigit, 5), -1);
  // The legacy digit takes the ASCII 1 at index 4 but not the Arabic-Indic digit.
  EXPECT_EQ(Match(legacyDigit, 4), 1);
  TRESpaceCharCode space(state, NoOptions, false);
  EXPECT_EQ(Match(space, 7), 1);
  TRESpaceCharCode legacySpace(state, TREOptions{roDefinedCharClassLegacy}, false);
  // The ideographic space at index 7 is white space only under the Unicode definition.
  EXPECT_EQ(Match(legacySpace, 7), -1);
  TREHorizontalSpaceCharCode h(state, false);
  EXPECT_EQ(Match(h, 7), 1);
  TREVerticalSpaceCharCode notV(state, true);
  // x at index 8 is not vertical space, so the negated code takes it.
  EXPECT_EQ(Match(notV, 8), 1);
}

TEST_F(Leaves, LineBreakAndCombiningSequence) {
  Subject(u"\r\n\ne\u0301\U0001D11E\U0001D165\u0301x");
  TRELineBreakCharCode lineBreak(state);
  // CR LF at index 0 is taken as one two-unit break.
  EXPECT_EQ(Match(lineBreak, 0), 2);
  // The lone LF at index 1 is one unit.
  EXPECT_EQ(Match(lineBreak, 1), 1);
  TRECombiningSequence sequence(state);
  EXPECT_EQ(Match(sequence, 3), 2);   // e + combining acute
  EXPECT_EQ(Match(sequence, 4), -1);  // never starts on a mark
  // A supplementary base with a supplementary mark and a BMP mark.
  EXPECT_EQ(Match(sequence, 5), 5);
  const char16_t* p = At(3);
  // From index 3 three whole sequences follow: e plus acute (2), the five-unit one, and x (1): 3 +
  // 2 + 5 + 1 = 11.
  EXPECT_TRUE(sequence.ExecRepeat(p, false));
  EXPECT_EQ(p, At(11));  // whole sequences, not a jump to the end
}

TEST_F(Leaves, IgnoreCaseClasses) {
  Subject(u"BAb");
  TRECharClassCode range(state, false, IgnoreCase);
  range.Add(U'a', U'c');
  // B at index 0 falls in a-c once case is ignored.
  EXPECT_EQ(Match(range, 0), 1);
  TRECharClassCode notA(state, true, IgnoreCase);
  notA.Add(U'a');
  // With case ignored, the negated a also refuses A at index 1, while b at index 2 passes.
  EXPECT_EQ(Match(notA, 1), -1);
  EXPECT_EQ(Match(notA, 2), 1);
  EXPECT_FALSE(notA.IsAnchored());
  EXPECT_EQ(Match(notA, 3), -1);  // end of the window
}

TEST_F(Leaves, ClassesWithWidthAndKana) {
  Subject(u"ｶﾞｶＡか");
  TRECharClassCode ga(state, false, IgnoreWidth);
  ga.Add(U'ガ');
  EXPECT_EQ(Match(ga, 0), 2);   // the half-width pair as one character
  EXPECT_EQ(Match(ga, 2), -1);  // a bare ｶ is カ, not ガ
  TRECharClassCode ka(state, false, TREOptions{roIgnoreWidth, roIgnoreKana});
  ka.Add(U'カ');
  // The class holding カ refuses index 0, where ｶﾞ forms ガ.
  EXPECT_EQ(Match(ka, 0), -1);
  // The bare ｶ at index 2 widens to カ.
  EXPECT_EQ(Match(ka, 2), 1);
  // か at index 4 is カ under kana folding.
  EXPECT_EQ(Match(ka, 4), 1);
  TRECharClassCode a(state, false, TREOptions{roIgnoreCase, roIgnoreWidth});
  a.Add(U'a');
  // Ａ at index 3 folds to a under case and width together.
  EXPECT_EQ(Match(a, 3), 1);
}

TEST_F(Leaves, ClassMembersInOneBucketAndSurrogates) {
  Subject(u"\u012C\u022B\u012D\U00020BB7");
  TRECharClassCode cls(state, false, NoOptions);
  cls.Add(U'\u012C');
  cls.Add(U'\u022B');
  cls.Add(U'\U00020BB7');
  EXPECT_EQ(Match(cls, 0), 1);
  EXPECT_EQ(Match(cls, 1), 1);
  EXPECT_EQ(Match(cls, 2), -1);
  // The supplementary member is matched as a whole pair of two units.
  EXPECT_EQ(Match(cls, 3), 2);
  TRECharClassCode negative(state, true, NoOptions);
  negative.Add(U'x');
  // The negated class also takes a whole surrogate pair, not one half.
  EXPECT_EQ(Match(negative, 3), 2);
}

TEST_F(Leaves, ClassSubCodesRebuildAndSingleChar) {
  Subject(u"7a");
  TRECharClassCode cls(state, false, NoOptions);
  cls.Add(std::make_unique<TREWordCharCode>(state, NoOptions, false));
  cls.Add(std::make_unique<TREDigitCharCode>(state, NoOptions, false));
  cls.Add(std::make_unique<TREDigitCharCode>(state, NoOptions, false));
  cls.Rebuild();
  ASSERT_EQ(cls.SubCodes().size(), 1u);  // \d and its copy are inside \w
  EXPECT_EQ(cls.SubCodes()[0]->Kind(), TRECodeKind::WordChar);
  // 7 at index 0 is taken by the remaining \w.
  EXPECT_EQ(Match(cls, 0), 1);
  char32_t c;
  // A class holding a sub-code is not reported as a single character.
  EXPECT_FALSE(cls.IsSingleChar(c));
  TRECharClassCode x(state, false, IgnoreCase);
  x.Add(U'x');
  x.Add(U'x');
  // Adding x twice still leaves one member, so the class reduces to x.
  ASSERT_TRUE(x.IsSingleChar(c));
  EXPECT_EQ(c, U'x');
  x.Add(U'y', U'x');  // an empty range adds nothing
  EXPECT_TRUE(x.IsSingleChar(c));
}

TEST_F(Leaves, OverlapIsNeverDeniedWrongly) {
  TRECharCode b(state, U'b', NoOptions);
  TRECharCode a(state, U'a', NoOptions);
  TRECharCode upperA(state, U'A', IgnoreCase);
  TRECharClassCode notA(state, true, NoOptions);
  notA.Add(U'a');
  EXPECT_TRUE(notA.IsOverlap(b));
  // Not-a cannot match a.
  EXPECT_FALSE(notA.IsOverlap(a));
  // a and A under case folding share the character a.
  EXPECT_TRUE(a.IsOverlap(upperA));
  TREDigitCharCode digit(state, NoOptions, false);
  TREDigitCharCode notDigit(state, NoOptions, true);
  EXPECT_FALSE(digit.IsOverlap(a));
  EXPECT_TRUE(a.IsOverlap(notDigit));
  // \d and \D are exact complements.
  EXPECT_FALSE(digit.IsOverlap(notDigit));
  TREBoundaryCode boundary(state, NoOptions, true);
  EXPECT_TRUE(a.IsOverlap(boundary));  // an assertion may need characters back
}

// White space and word characters are told apart without listing them; the
// claim holds for every code point in both definitions of each.
TEST_F(Leaves, WhiteSpaceNeverOverlapsWordCharacters) {
  for (bool wordLegacy : {false, true}) {
    for (bool spaceLegacy : {false, true}) {
      for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Digits are checked alongside word characters, in the same definition.
        const bool word = IsWordChar(c, wordLegacy) || IsDigitChar(c, wordLegacy);
        // Horizontal and vertical space take no legacy flag, so both are checked under every
        // combination.
        const bool space = IsSpaceChar(c, spaceLegacy) || IsHorizontalSpaceChar(c) || IsVerticalSpaceChar(c);
        ASSERT_FALSE(word && space) << std::hex << static_cast<uint32_t>(c);
      }
    }
  }
  TREWordCharCode word(state, NoOptions, false);
  TRESpaceCharCode space(state, NoOptions, false);
  TRESpaceCharCode notSpace(state, NoOptions, true);
  EXPECT_FALSE(word.IsOverlap(space));
  EXPECT_FALSE(space.IsOverlap(word));
  // \S includes the word characters, so overlap must be reported.
  EXPECT_TRUE(word.IsOverlap(notSpace));
  // Only set codes are asked as such; an anchor keeps the cautious answer.
  TRELineTailCode lineTail(state, NoOptions);
  EXPECT_TRUE(space.IsOverlap(lineTail));
}

// \w, \d and \s test BMP units in bit tables: every unit answers as the
// set's own definition does, in both forms.
TEST_F(Leaves, PredefinedSetTablesAgreeWithTheirDefinitions) {
  for (const TREOptions options : {NoOptions, TREOptions{roDefinedCharClassLegacy}}) {
    TREWordCharCode word(state, options, false);
    TREDigitCharCode digit(state, options, false);
    TRESpaceCharCode notSpace(state, options, true);
    std::u16string subject(0x10000, u' ');
    // Each BMP unit sits at its own index, so Match(code, c) tests unit c alone.
    for (char32_t c = 0; c < 0x10000; ++c) subject[c] = static_cast<char16_t>(c);
    Subject(subject);
    for (char32_t c = 0; c < 0x10000; ++c) {
      // Surrogates are not code points on their own, so they are left out.
      if (IsSurrogate(c)) continue;
      const bool legacy = options.Contains(roDefinedCharClassLegacy);
      ASSERT_EQ(Match(word, c) == 1, IsWordChar(c, legacy)) << std::hex << static_cast<uint32_t>(c);
      ASSERT_EQ(Match(digit, c) == 1, IsDigitChar(c, legacy)) << std::hex << static_cast<uint32_t>(c);
      ASSERT_EQ(Match(notSpace, c) == 1, !IsSpaceChar(c, legacy)) << std::hex << static_cast<uint32_t>(c);
    }
  }
}

TEST_F(Leaves, UnicodeProperties) {
  Subject(u"AＡǅ一あ\U00020BB7a");
  TREPropertyCode lu(state, upLu, false);
  EXPECT_EQ(Match(lu, 0), 1);
  EXPECT_EQ(Match(lu, 1), 1);
  // ǅ is title case: not Lu, but it belongs to L&.
  EXPECT_EQ(Match(lu, 2), -1);
  TREPropertyCode cased(state, upLC, false);  // L&
  EXPECT_EQ(Match(cased, 2), 1);
  // 一 at index 3 is a letter without case.
  EXPECT_EQ(Match(cased, 3), -1);
  TREPropertyCode han(state, upHan, false);
  EXPECT_EQ(Match(han, 3), 1);
  // The supplementary ideograph at index 5 is Han and takes both units.
  EXPECT_EQ(Match(han, 5), 2);
  TREPropertyCode hiragana(state, upInHiragana, false);
  EXPECT_EQ(Match(hiragana, 4), 1);
  TREPropertyCode notHan(state, upHan, true);
  EXPECT_EQ(Match(notHan, 5), -1);
  EXPECT_EQ(Match(notHan, 7), 1);
  TREPropertyCode letter(state, upL, false);
  EXPECT_EQ(Match(letter, 4), 1);
}

TEST_F(Leaves, PosixClasses) {
  struct Case_ {
    TREPosixClassKind kind;
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {pckAlnum, u"a7é", u"_ "},     {pckAlpha, u"aé\u0301", u"7"},  {pckAscii, u"\x7F", u"\x80"},
      {pckBlank, u"\t \u3000", u"\n"}, {pckCntrl, u"\x01", u"a"},     {pckDigit, u"7", u"a"},
      {pckGraph, u"a!", u" \x01"},    {pckLower, u"a", u"A"},         {pckPrint, u"a ", u"\x01"},
      {pckUpper, u"A", u"a"},         {pckPunct, u"!「", u"$"},        {pckSpace, u"\v\x85\u3000", u"a"},
      {pckSpacePerl, u"\n\x85", u"\v"}, {pckXdigit, u"fF9", u"g"},    {pckWord, u"_a", u"-"},
      {pckAny, u"\x01", u""},          {pckAssigned, u"a", u"\u0378"},
  };
  // Each unit in the in list is tested alone as a one-unit subject and must be taken; each unit in
  // the out list must be refused.
  for (const auto& c : cases) {
    for (char16_t unit : c.in) {
      Subject(std::u16string(1, unit));
      TREPosixCharClassCode code(state, c.kind, false);
      EXPECT_EQ(Match(code, 0), 1) << int(c.kind) << " " << int(unit);
    }
    // pckAny has an empty out list, so only its in side is checked.
    for (char16_t unit : c.out) {
      Subject(std::u16string(1, unit));
      TREPosixCharClassCode code(state, c.kind, false);
      EXPECT_EQ(Match(code, 0), -1) << int(c.kind) << " " << int(unit);
    }
  }
}

TEST_F(Leaves, LineAnchorsAndTextTail) {
  Subject(u"ab\ncd\n\n");
  TRELineTailCode tail(state, NoOptions);
  // Without roMultiLine the break at index 2 is not a tail.
  EXPECT_EQ(Match(tail, 2), -1);
  EXPECT_EQ(Match(tail, 5), -1);  // a line break, but not the last unit
  EXPECT_EQ(Match(tail, 6), 0);   // before the final LF
  EXPECT_EQ(Match(tail, 7), 0);   // at the end
  TRELineTailCode multiTail(state, TREOptions{roMultiLine});
  // Under roMultiLine a tail holds before any line break.
  EXPECT_EQ(Match(multiTail, 2), 0);
  EXPECT_EQ(Match(multiTail, 1), -1);
  TRETextTailCode textTail(state);
  EXPECT_EQ(Match(textTail, 5), 0);  // before the run of trailing breaks
  EXPECT_EQ(Match(textTail, 2), -1);
  TRETextEndCode textEnd(state);
  // The text end holds only at the very end, not before the final LF.
  EXPECT_EQ(Match(textEnd, 6), -1);
  EXPECT_EQ(Match(textEnd, 7), 0);
  TRELineHeadCode head(state, NoOptions);
  EXPECT_EQ(Match(head, 0), 0);
  // Without roMultiLine a head holds only at the text start.
  EXPECT_EQ(Match(head, 3), -1);
  TRELineHeadCode multiHead(state, TREOptions{roMultiLine});
  EXPECT_EQ(Match(multiHead, 3), 0);
  // After the break at index 5, a line begins at index 6.
  EXPECT_EQ(Match(multiHead, 6), 0);
  EXPECT_EQ(Match(multiHead, 7), -1);  // never at the end of the window
  TRETextHeadCode textHead(state);
  EXPECT_EQ(Match(textHead, 0), 0);
  EXPECT_EQ(Match(textHead, 1), -1);
}

TEST_F(Leaves, AnchorsFollowTheSearchWindow) {
  Subject(u"xab\ny");
  state.WindowStart = At(1);
  state.WindowEnd = At(3);
  TRELineHeadCode head(state, NoOptions);
  // The window start counts as a line head although x precedes it.
  EXPECT_EQ(Match(head, 1), 0);
  TRELineTailCode tail(state, NoOptions);
  // The window end at index 3 counts as a tail even though a line feed follows there.
  EXPECT_EQ(Match(tail, 3), 0);
  TRECharCode newline(state, U'\n', NoOptions);
  EXPECT_EQ(Match(newline, 3), -1);  // beyond the window
  TREGlobalPosCode global(state);
  // Before LastMatchEnd is set, \G holds at the window start, index 1.
  EXPECT_EQ(Match(global, 1), 0);
  state.LastMatchEnd = At(2);
  EXPECT_EQ(Match(global, 1), -1);
  // Once LastMatchEnd is index 2, \G holds there and not at index 1.
  EXPECT_EQ(Match(global, 2), 0);
}

TEST_F(Leaves, WordBoundaryDecodesThePrecedingCodePoint) {
  Subject(u"\U0001D400 a-b");
  TREBoundaryCode boundary(state, NoOptions, false);
  // The text start before a word character is a boundary.
  EXPECT_EQ(Match(boundary, 0), 0);
  EXPECT_EQ(Match(boundary, 2), 0);  // after a whole supplementary letter
  EXPECT_EQ(Match(boundary, 1), -1);  // inside the pair nothing is a word edge
  // Between the space and a.
  EXPECT_EQ(Match(boundary, 3), 0);
  EXPECT_EQ(Match(boundary, 6), 0);   // end of the window after b
  TREBoundaryCode notBoundary(state, NoOptions, true);
  EXPECT_EQ(Match(notBoundary, 2), -1);
  // Inside the pair no edge exists, so the negated code holds.
  EXPECT_EQ(Match(notBoundary, 1), 0);
  TREBoundaryCode legacy(state, TREOptions{roDefinedCharClassLegacy}, false);
  EXPECT_EQ(Match(legacy, 2), -1);  // the math letter is no ASCII word character
}

// A letter outside ASCII is a word character only under Unicode rules,
// before and after the position alike.
TEST_F(Leaves, WordBoundaryFollowsTheLegacyOption) {
  Subject(u"\u00E9t\u00E9 x");
  TREBoundaryCode unicode(state, NoOptions, false);
  TREBoundaryCode legacy(state, TREOptions{roDefinedCharClassLegacy}, false);
  EXPECT_EQ(Match(unicode, 0), 0);
  // Under legacy rules é is not a word character, so there is no edge before it.
  EXPECT_EQ(Match(legacy, 0), -1);
  EXPECT_EQ(Match(unicode, 1), -1);
  // Between é and t only the legacy rules see an edge.
  EXPECT_EQ(Match(legacy, 1), 0);
  EXPECT_EQ(Match(unicode, 3), 0);
  // Between é and the space only the Unicode rules see an edge.
  EXPECT_EQ(Match(legacy, 3), -1);
}

TEST_F(Leaves, BackReferencesUseTheLastCapture) {
  Subject(u"abcABC");
  TGroupCollection& groups = regExp.Groups();
  const int group = groups.Add(u"w");
  TREReferenceCode reference(state, group, NoOptions);
  EXPECT_EQ(Match(reference, 3), -1);  // the group has not matched
  TRECapture& capture = groups[group].Captures().Top();
  // The capture is filled in by hand: units 0 to 3, abc.
  capture.Start = At(0);
  capture.End = At(3);
  capture.Success = true;
  // Plain comparison: abc is not ABC.
  EXPECT_EQ(Match(reference, 3), -1);
  TREReferenceCode folded(state, group, IgnoreCase);
  EXPECT_EQ(Match(folded, 3), 3);
  // A back-reference has no fixed length, so it reports -1.
  EXPECT_EQ(folded.GetCharLength(), -1);
  TRENamedReferenceCode named(state, u"w", -1, IgnoreCase);
  named.SetGroupIndex(group);
  EXPECT_EQ(Match(named, 3), 3);
  TRENamedReferenceCode unknown(state, u"zz", -1, NoOptions);
  // With no group index set, the named reference fails.
  EXPECT_EQ(Match(unknown, 0), -1);
  TREIfThenReferenceCode ifThen(state, group);
  // The condition holds because the group has a successful capture.
  EXPECT_EQ(Match(ifThen, 0), 0);
  TREIfThenReferenceCode ifMissing(state, group + 1);
  // A group index beyond those added fails.
  EXPECT_EQ(Match(ifMissing, 0), -1);
  TREIfThenNamedReferenceCode ifNamed(state, u"w");
  EXPECT_EQ(Match(ifNamed, 0), 0);
  TREInSubReferenceCode inSub(state, 0);
  EXPECT_EQ(Match(inSub, 0), -1);  // no sub-routine call is active
}

TEST_F(Leaves, CalloutWithoutHandlerPasses) {
  Subject(u"abc");
  // Callout number 255, pattern position 4 and next item length 2, as the handler later sees them.
  TRECalloutCode callout(state, 255, 4, 2);
  // With no OnCallout handler the callout is a zero-width success.
  EXPECT_EQ(Match(callout, 1), 0);
  EXPECT_FALSE(callout.IsAnchored());
  TCalloutData seen;
  // AttemptStart is what the handler receives as StartMatch.
  state.AttemptStart = 2;
  regExp.OnCallout = [&](TMxRegExp&, PCalloutData data, bool& isMatch, int& matchLength) {
    seen = *data;
    // Called at index 1, the handler sees CurrentPosition 2, so it accepts and takes one unit. At
    // index 0 it sees another position and refuses.
    isMatch = data->CurrentPosition == 2;
    matchLength = 1;
  };
  EXPECT_EQ(Match(callout, 1), 1);
  EXPECT_EQ(seen.Version, 1);
  EXPECT_EQ(seen.CalloutNumber, 255);
  EXPECT_EQ(seen.CurrentPosition, 2);
  EXPECT_EQ(seen.StartMatch, 2);
  EXPECT_EQ(seen.PatternPosition, 4);
  EXPECT_EQ(seen.NextItemLength, 2);
  EXPECT_EQ(Match(callout, 0), -1);
  // A handler may not move behind the window.
  regExp.OnCallout = [](TMxRegExp&, PCalloutData, bool& isMatch, int& matchLength) {
    isMatch = true;
    // From index 1, five units would pass the end at index 3, so the match is refused.
    matchLength = 5;
  };
  EXPECT_EQ(Match(callout, 1), -1);
}

}  // namespace
}  // namespace mxre
