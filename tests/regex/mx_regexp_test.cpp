/*
 * Unit tests for the TMxRegExp front end and its helpers. They cover option sets and their bit
 * layout, and the compiled flag, which the setters clear only on a real change. They also check
 * the argument checks of ExecPos and ExecNext, messages built by FormatMessage, the group
 * collection's names, links and capture stack, and the escape encoders and decoders. Several tests
 * reach internal fields through TREStageAccess, such as subject pointers, the mark index and
 * capture records. Each test builds its own TMxRegExp, so nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "regex/messages.h"
#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"

namespace mxre {
namespace {

// Converts to UTF-8 so a failing UTF-16 input can be streamed into the test message.
std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }

// Each option sits at the bit of its enum ordinal: roIgnoreCase at bit 1 and roAutoCallout at bit
// 9 give 2 + 512 = 514. FromBits rebuilds an equal set from that number.
TEST(TREOptions, SixteenBitSetWithOrdinalBits) {
  TREOptions options{roIgnoreCase, roAutoCallout};
  EXPECT_EQ(options.Bits(), (1u << 1) | (1u << 9));
  EXPECT_TRUE(options.Contains(roAutoCallout));
  options.Exclude(roIgnoreCase);
  EXPECT_FALSE(options.Contains(roIgnoreCase));
  EXPECT_EQ(TREOptions::FromBits(options.Bits()), options);
  EXPECT_TRUE(MxRegExpDefaultOptions.IsEmpty());
  // ToCompareOptions keeps only the options that affect how characters compare. roMultiLine drops
  // out, and the two remaining flags pack as 0b101.
  const TRECompareOptions compare = ToCompareOptions(TREOptions{roIgnoreKana, roIgnoreCase, roMultiLine});
  EXPECT_EQ(compare, (TRECompareOptions{coIgnoreCase, coIgnoreKana}));
  EXPECT_EQ(compare.Bits(), 0b101);
}

TEST(TMxRegExp, StartsWithDefaultsAndReportsItsVersion) {
  TMxRegExp regExp;
  EXPECT_EQ(regExp.GetOptionSet(), MxRegExpDefaultOptions);
  EXPECT_EQ(regExp.Optimize, opBoth);
  EXPECT_FALSE(regExp.IsCompiled());
  // MarkIndex and ErrorIndex use -1 for none, so GetRegMark and GetRegError give empty text until
  // an index is set.
  EXPECT_EQ(TREStageAccess::State(regExp).MarkIndex, -1);
  EXPECT_EQ(TREStageAccess::State(regExp).ErrorIndex, -1);
  EXPECT_EQ(regExp.GetPosition(), 1);
  EXPECT_EQ(regExp.GetMatchLength(), 0);
  EXPECT_EQ(regExp.GetGroupCount(), 0);
  EXPECT_EQ(TMxRegExp::GetVersion(), u"2.6.2");
  EXPECT_EQ(regExp.GetRegMark(), u"");
  // GetRegMark looks the mark up in NameList by MarkIndex, so pointing the index at entry 0 yields
  // that entry's text.
  TREStageAccess::State(regExp).NameList = {u"here"};
  TREStageAccess::State(regExp).MarkIndex = 0;
  EXPECT_EQ(regExp.GetRegMark(), u"here");
  EXPECT_EQ(regExp.GetRegError(), u"");
}

TEST(TMxRegExp, OptionAccessorIndexes) {
  // The order of this array is the index order that SetOptions and GetOptions use for indexes 0 to
  // 7.
  const TREOption members[] = {roIgnoreCase, roMultiLine, roNamedGroupOnly, roSingleLine,
                               roExtended,   roIgnoreWidth, roIgnoreKana,   roAutoCallout};
  for (int index = 0; index < 8; ++index) {
    TMxRegExp regExp;
    regExp.SetOptions(index, true);
    EXPECT_EQ(regExp.GetOptionSet(), TREOptions{members[index]}) << index;
    EXPECT_TRUE(regExp.GetOptions(index));
  }
  TMxRegExp regExp;
  regExp.SetOptions(42, true);  // unknown indexes act as 6
  EXPECT_TRUE(regExp.GetIgnoreKana());
  EXPECT_FALSE(regExp.GetIgnoreZenHan());
  // Setting IgnoreZenHan turns on the width option. Clearing it removes both the width option and
  // the kana option set through index 42, which leaves the set empty.
  regExp.SetIgnoreZenHan(true);
  EXPECT_TRUE(regExp.GetIgnoreWidth());
  EXPECT_TRUE(regExp.GetIgnoreZenHan());
  regExp.SetIgnoreZenHan(false);
  EXPECT_TRUE(regExp.GetOptionSet().IsEmpty());
  regExp.SetDefineCharClassLegacy(true);
  EXPECT_TRUE(regExp.GetOptionSet().Contains(roDefinedCharClassLegacy));
}

// The compiled flag is cleared only when a setter really changes the expression text or the option
// set. Setting an equal value keeps the compiled program.
TEST(TMxRegExp, CompiledFlagFollowsRealChanges) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a");
  regExp.Compile();
  ASSERT_TRUE(regExp.IsCompiled());
  regExp.SetExpression(u"a");  // the same text keeps the compiled form
  EXPECT_TRUE(regExp.IsCompiled());
  regExp.SetOptions(0, true);
  EXPECT_FALSE(regExp.IsCompiled());
  regExp.Compile();
  regExp.SetOptions(0, true);  // no change, no recompilation
  regExp.SetIgnoreZenHan(false);
  // SetIgnoreZenHan(false) and re-setting {roIgnoreCase} leave the set as it already was, so the
  // program stays compiled.
  regExp.SetOptionSet(TREOptions{roIgnoreCase});
  EXPECT_TRUE(regExp.IsCompiled());
  regExp.SetIgnoreZenHan(true);
  EXPECT_FALSE(regExp.IsCompiled());
  regExp.Compile();
  // The legacy character-class option counts as a real change, just like new expression text.
  regExp.SetDefineCharClassLegacy(true);
  EXPECT_FALSE(regExp.IsCompiled());
  regExp.Compile();
  regExp.SetExpression(u"b");
  EXPECT_FALSE(regExp.IsCompiled());
}

// A compile error throws EMxRegExp and leaves IsCompiled false. The next Compile therefore parses
// the text again and throws again, until valid text is set.
TEST(TMxRegExp, FailedCompileLeavesTheObjectUncompiled) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a(");
  EXPECT_THROW(regExp.Compile(), EMxRegExp);
  EXPECT_FALSE(regExp.IsCompiled());
  EXPECT_THROW(regExp.Compile(), EMxRegExp);  // and the next call tries again
  regExp.SetExpression(u"a");
  regExp.Compile();
  EXPECT_TRUE(regExp.IsCompiled());
}

// ExecNext needs a prior Exec and otherwise throws EMxRegExpRuntime. what() gives the message in
// UTF-8 and Message() gives the same text in UTF-16.
TEST(TMxRegExp, ExecNextBeforeExecRaisesItsMessage) {
  TMxRegExp regExp;
  try {
    regExp.ExecNext();
    FAIL() << "no exception";
  } catch (const EMxRegExpRuntime& error) {
    EXPECT_STREQ(error.what(), "Execメソッドが実行されていません");
    EXPECT_EQ(error.Message(), u"Execメソッドが実行されていません");
  }
}

// Starts are 1-based. ExecPos returns false without compiling when there is no subject or the
// start is below 1. It still stores the given start and length, so GetPosition reports -3 and
// GetMatchLength 2 after the rejected call.
TEST(TMxRegExp, ExecPosRejectsBadStartsWithoutCompiling) {
  TMxRegExp regExp;
  regExp.SetExpression(u"a");
  EXPECT_FALSE(regExp.ExecPos(1, 0));  // no subject yet
  regExp.SetInputString(u"abc");
  EXPECT_FALSE(regExp.ExecPos(0, 0));
  EXPECT_FALSE(regExp.ExecPos(-3, 2));
  EXPECT_EQ(regExp.GetPosition(), -3);
  EXPECT_EQ(regExp.GetMatchLength(), 2);
  EXPECT_FALSE(regExp.IsCompiled());
}

// SetInputString points both the subject range and the search window at the same three units and
// clears LastMatchStart. Substitute then has no match to fill "$&" with and gives empty text.
TEST(TMxRegExp, SetInputStringSetsSubjectAndWindow) {
  TMxRegExp regExp;
  regExp.SetInputString(u"abc");
  EXPECT_EQ(regExp.GetInputString(), u"abc");
  EXPECT_EQ(TREStageAccess::State(regExp).SubjectEnd - TREStageAccess::State(regExp).SubjectStart, 3);
  EXPECT_EQ(TREStageAccess::State(regExp).WindowStart, TREStageAccess::State(regExp).SubjectStart);
  EXPECT_EQ(TREStageAccess::State(regExp).WindowEnd, TREStageAccess::State(regExp).SubjectEnd);
  EXPECT_EQ(TREStageAccess::State(regExp).LastMatchStart, nullptr);
  EXPECT_EQ(regExp.Substitute(u"$&"), u"");  // no match yet
}

// IsLineBreak reads the single unit behind the pointer. LF, VT, FF, CR, NEL and the Unicode line
// and paragraph separators count as breaks; tab, space, a letter and the ideographic space do not.
TEST(TMxRegExp, IsLineBreakKnowsTheEnginesBreaks) {
  for (char16_t unit : std::u16string(u"\n\v\f\r\x85\u2028\u2029")) {
    EXPECT_TRUE(TMxRegExp::IsLineBreak(&unit)) << int(unit);
  }
  for (char16_t unit : std::u16string(u"\t a\u3000")) {
    EXPECT_FALSE(TMxRegExp::IsLineBreak(&unit)) << int(unit);
  }
}

// Error always throws EMxRegExpRuntime built from UTF-8 text. The second call is caught through
// the base type EMxRegExp, and the placeholder in sMissingGroupName carries the given name.
TEST(TMxRegExp, ErrorRaisesRuntimeWithUtf8Text) {
  EXPECT_THROW(TMxRegExp::Error("x"), EMxRegExpRuntime);
  try {
    TMxRegExp::Error(FormatMessage(sMissingGroupName, "名前"));
  } catch (const EMxRegExp& error) {
    EXPECT_STREQ(error.what(), "グループ名<名前>は存在しません");
    EXPECT_EQ(error.Message(), u"グループ名<名前>は存在しません");
  }
}

// FormatMessage fills each placeholder of the template once, in argument order. A text with no
// placeholder left comes back unchanged, and placeholder-like text inside an argument is copied as
// is rather than filled again.
TEST(FormatMessage, FillsPlaceholdersOnceAndKeepsFilledTexts) {
  EXPECT_EQ(FormatMessage(sNotRecognized, "(?Z..."), "(?Z...認識できない正規表現です");
  EXPECT_EQ(FormatMessage(sRangeOverGroupNumber, -1), "グループ番号<-1>は範囲を越えています");
  const std::string filled = FormatMessage(sInvalidGroupName, "zz");
  EXPECT_EQ(FormatMessage(filled, "ignored"), filled);
  EXPECT_EQ(FormatMessage("%s; %s", "%s here", "ab <-- c"), "%s here; ab <-- c");
}

// --- Groups -----------------------------------------------------------------

class Groups : public ::testing::Test {
 protected:
  // Marks group i as having matched subject units [from, to).
  void Capture(int index, int from, int to) {
    // Top() is the capture record of the current call level, so writing it changes what the group
    // accessors report. The offsets are relative to SubjectStart, so the tests set a subject
    // before calling this.
    TRECapture& capture = regExp.Groups()[index].Captures().Top();
    capture.Start = TREStageAccess::State(regExp).SubjectStart + from;
    capture.End = TREStageAccess::State(regExp).SubjectStart + to;
    capture.Success = true;
  }
  // Indexing outside 0..GetCount()-1 throws EMxRegExpRuntime. This returns that message, or "no
  // exception" when the index is valid.
  std::string RangeMessage(int index) {
    try {
      regExp.Groups()[index];
    } catch (const EMxRegExpRuntime& error) {
      return error.what();
    }
    return "no exception";
  }

  TMxRegExp regExp;
};

// Group 0 exists from the start, and Add hands out the next number even for an empty or repeated
// name. Lookup is case-sensitive and never finds the empty name. IndexOfName gives the first
// number of a repeated name, while EnumIndexOfName lists all of them, here 1 and 3.
TEST_F(Groups, IndexesNamesAndReportsUnknownOnes) {
  TGroupCollection& groups = regExp.Groups();
  EXPECT_EQ(groups.GetCount(), 1);
  EXPECT_EQ(groups.Add(u"year"), 1);
  EXPECT_EQ(groups.Add(u""), 2);
  EXPECT_EQ(groups.Add(u"year"), 3);
  EXPECT_EQ(regExp.GetGroupCount(), 3);
  EXPECT_EQ(regExp.GetGroupNameFromIndex(1), u"year");
  EXPECT_EQ(groups.IndexOfName(u"year"), 1);
  EXPECT_EQ(groups.IndexOfName(u"YEAR"), -1);
  EXPECT_EQ(groups.IndexOfName(u""), -1);
  EXPECT_EQ(groups.EnumIndexOfName(u"year"), (std::vector<int>{1, 3}));
  EXPECT_TRUE(groups.IsDuplicateGroupName(u"year"));
  EXPECT_FALSE(groups.IsDuplicateGroupName(u"month"));
  EXPECT_EQ(RangeMessage(4), "グループ番号<4>は範囲を越えています");
  EXPECT_EQ(RangeMessage(-1), "グループ番号<-1>は範囲を越えています");
  try {
    groups.GetNames(u"month");
    FAIL() << "no exception";
  } catch (const EMxRegExpRuntime& error) {
    EXPECT_STREQ(error.what(), "グループ名<month>は存在しません");
  }
}

TEST_F(Groups, NamesSharingABucketStayApart) {
  // "a" (97) and "r" (114) both fall into bucket 97 mod 17 = 114 mod 17 = 12.
  EXPECT_EQ(TGroupCollection::BucketOf(u"a"), TGroupCollection::BucketOf(u"r"));
  // For "ab" the expected bucket rotates 97 left by 2 within 32 bits, giving 388. It then XORs in
  // 98 to get 486, and takes 486 mod 17 = 10.
  EXPECT_EQ(TGroupCollection::BucketOf(u"ab"), static_cast<int>((((97u << 2) | (97u >> 30)) ^ 98u) % 17));
  TGroupCollection& groups = regExp.Groups();
  groups.Add(u"a");
  groups.Add(u"r");
  // Names that share a bucket still resolve to their own numbers.
  EXPECT_EQ(groups.IndexOfName(u"a"), 1);
  EXPECT_EQ(groups.IndexOfName(u"r"), 2);
}

// SetLink(2) chains group 1 to the next group of the same name. IndexOfMatchedName is -1 until a
// linked group has matched, while GetIndexFromGroupName then falls back to the first number. Once
// groups match, GetNames returns the first matched group in link order.
TEST_F(Groups, MatchedNamesFollowLinks) {
  regExp.SetInputString(u"xyz");
  TGroupCollection& groups = regExp.Groups();
  groups.Add(u"n");
  groups.Add(u"n");
  groups[1].SetLink(2);
  EXPECT_EQ(groups.IndexOfMatchedName(u"n"), -1);
  EXPECT_EQ(regExp.GetIndexFromGroupName(u"n"), 1);
  EXPECT_EQ(regExp.GetIndexFromGroupName(u"m"), -1);
  Capture(2, 1, 2);
  EXPECT_EQ(groups.IndexOfMatchedName(u"n"), 2);
  EXPECT_EQ(regExp.GetIndexFromGroupName(u"n"), 2);
  EXPECT_EQ(&groups.GetNames(u"n"), &groups[2]);  // group 1 did not match
  Capture(1, 0, 1);
  EXPECT_EQ(&groups.GetNames(u"n"), &groups[1]);
}

TEST_F(Groups, AccessorsReadTheTopCapture) {
  regExp.SetInputString(u"abcdef");
  TGroupCollection& groups = regExp.Groups();
  groups.Add(u"");
  TGroup& group = groups[1];
  EXPECT_EQ(group.GetIndex(), 0);
  EXPECT_EQ(group.GetLength(), 0);
  EXPECT_EQ(group.GetStrings(), u"");
  EXPECT_FALSE(group.GetSuccess());
  // Before any capture, the group reports index 0, length 0 and no text. After capturing units
  // [2,5) of "abcdef", GetIndex gives the 1-based 3, with length 3 and text "cde".
  Capture(1, 2, 5);
  EXPECT_EQ(group.GetIndex(), 3);
  EXPECT_EQ(group.GetLength(), 3);
  EXPECT_EQ(group.GetStrings(), u"cde");
  // A sub-routine call level starts from a copy and is discarded on return.
  groups.Push();
  EXPECT_EQ(group.GetStrings(), u"cde");
  Capture(1, 0, 1);
  EXPECT_EQ(group.GetStrings(), u"a");
  groups.Pop();
  EXPECT_EQ(group.GetStrings(), u"cde");
  // SetCaptureIndex(3) makes the capture stack three deep. Reset brings it back to a single
  // unmatched record.
  groups.SetCaptureIndex(3);
  EXPECT_EQ(group.Captures().GetDepth(), 3);
  groups.Reset();
  EXPECT_EQ(group.Captures().GetDepth(), 1);
  EXPECT_FALSE(group.GetSuccess());
}

// SubExpressionStart is the 0-based offset of the first unit inside the parenthesis. The text runs
// to the matching close, passing over the inner pair and the escaped parenthesis, without the two
// spaces before the close. Group 0 has no start and gives empty text.
TEST_F(Groups, SubExpressionTextCountsNestedParentheses) {
  regExp.SetExpression(u"x(a(b)\\)c  )y");
  TGroupCollection& groups = regExp.Groups();
  groups.Add(u"");
  groups[1].SetSubExpressionStart(2);
  EXPECT_EQ(groups[1].GetSubExpression(), u"a(b)\\)c");
  EXPECT_EQ(groups[0].GetSubExpression(), u"");
}

// AddName gives number 2 a second name, yet the enumerator visits each number once, 0 to 2. Assign
// copies both names, and Clear keeps only group 0 and forgets every name.
TEST_F(Groups, EnumeratorClearAndAssign) {
  TGroupCollection& groups = regExp.Groups();
  groups.Add(u"a");
  groups.Add(u"b");
  groups.AddName(2, u"c");  // a second name for one number, as after a branch reset
  int visited = 0;
  for (auto it = groups.GetEnumerator(); it.MoveNext();) {
    EXPECT_EQ(&it.GetCurrent(), &groups[visited]);
    ++visited;
  }
  EXPECT_EQ(visited, 3);
  TMxRegExp other;
  other.Groups().Assign(groups);
  EXPECT_EQ(other.Groups().GetCount(), 3);
  EXPECT_EQ(other.Groups().IndexOfName(u"b"), 2);
  EXPECT_EQ(other.Groups().IndexOfName(u"c"), 2);
  groups.Clear();
  EXPECT_EQ(groups.GetCount(), 1);
  EXPECT_EQ(groups.IndexOfName(u"a"), -1);
}

// --- Escapes ----------------------------------------------------------------

TEST(DecodeEscape, DecodesEverySequence) {
  // Octal escapes take at most three digits: \0123 is \012, a line feed, followed by 3, and \3777
  // is \377 then 7. \x{} decodes to NUL, an unknown escape such as \q keeps just its letter, and a
  // trailing lone backslash stays.
  struct Case_ {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"\\x41\\101\\cA", u"AA\x01"},
      {u"\\a\\e\\f\\n\\r\\t", u"\a\x1B\f\n\r\t"},
      {u"\\0", std::u16string(1, u'\0')},
      {u"\\0123", u"\n3"},
      {u"\\3777", u"\xFF" u"7"},
      {u"\\x{41}\\x{}\\x{3042}", std::u16string(u"A") + u'\0' + u"あ"},
      {u"\\x{20BB7}", u"\U00020BB7"},
      {u"\\cz\\c@\\c[\\c\\\\", std::u16string(u"\x1A") + u'\0' + u"\x1B\x1C"},
      {u"\\$\\\\\\q", u"$\\q"},
      {u"plain", u"plain"},
      {u"end\\", u"end\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TMxRegExp::DecodeEscape(c.in), c.out) << Utf8(c.in);
  }
  EXPECT_EQ(DecodeEscape(u"\\t"), u"\t");
}

// Returns the message of the expected exception type. Any other exception leaves the function and
// fails the test.
template <class TException>
std::string DecodeError(const std::u16string& text) {
  try {
    TMxRegExp::DecodeEscape(text);
  } catch (const TException& error) {
    return error.what();
  }
  return "no exception";
}

// Messages quote the input up to and including the unit where decoding stopped, then " <-- " and
// the reason. A braced escape with more than six digits or no closing brace gets the brace
// message, and a value above 0x10FFFF gets the range message.
TEST(DecodeEscape, ErrorsQuoteTheInputUpToTheOffendingCharacter) {
  EXPECT_EQ(DecodeError<EMxRegExpCompile>(u"ab\\x4Gcd"), "ab\\x4G <-- 16進数が必要です");
  EXPECT_EQ(DecodeError<EMxRegExpCompile>(u"\\x4"), "\\x4 <-- 16進数が必要です");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\x{4G}"), "\\x{4G <-- 16進数が必要です");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\x{1234567}"), "\\x{1234567 <--  { がマッチしません");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\x{12"), "\\x{12 <--  { がマッチしません");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\x{110000}"), "\\x{110000} <-- コードポイントの範囲を超えています");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\c\\x"), "\\c\\x <-- エスケープ文字の書式が間違っています");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\c1"), "\\c1 <-- エスケープ文字の書式が間違っています");
  EXPECT_EQ(DecodeError<EMxRegExp>(u"\\c"), "\\c <-- エスケープ文字の書式が間違っています");
}

// EncodeEscape writes six controls as \a \t \n \f \r \e and leaves VT, NEL, kana, a surrogate pair
// and space unchanged. U+0001, U+0378 and a lone high surrogate become \x{...} in lowercase hex
// without padding.
TEST(EncodeEscape, WritesControlCharactersAsEscapes) {
  EXPECT_EQ(TMxRegExp::EncodeEscape(u"\a\t\n\f\r\x1B"), u"\\a\\t\\n\\f\\r\\e");
  EXPECT_EQ(EncodeEscape(u"a\v\x85" u"あ\U00020BB7 "), u"a\v\x85" u"あ\U00020BB7 ");
  EXPECT_EQ(EncodeEscape(u"\x01\u0378\xD800"), u"\\x{1}\\x{378}\\x{d800}");
  // What EncodeEscape writes, DecodeEscape reads back.
  const std::u16string text = u"tab\there\x02\u0378";
  EXPECT_EQ(DecodeEscape(EncodeEscape(text)), text);
}

// A backslash goes before each of $()*+.?[\]^{|}, and NUL becomes \0. The hyphen is left alone.
TEST(EscapeRegExChars, EscapesEveryMetacharacter) {
  EXPECT_EQ(TMxRegExp::EscapeRegExChars(u"$()*+.?[\\]^{|}"), u"\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}");
  EXPECT_EQ(TMxRegExp::EscapeRegExChars(u"a-b"), u"a-b");
  EXPECT_EQ(TMxRegExp::EscapeRegExChars(std::u16string(u"a") + u'\0' + u"b"), u"a\\0b");
}

}  // namespace
}  // namespace mxre
