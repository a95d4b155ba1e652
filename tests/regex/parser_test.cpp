/*
 * Tests the regular-expression parser by parsing patterns and comparing a text dump of the
 * resulting tree, or the text of the thrown compile error, with expected strings. The helpers set
 * the pattern on a TMxRegExp with the chosen options and optimisation kind, then hand the
 * expression's match state, stored wide pattern and options to a TREParser and call Parse. The
 * parser writes its root into that shared state, and every parse checks this. After parsing, the
 * tests read group counts, names, back-reference marks and verb names back from the expression.
 * The error table requires exact message text and a row for each compile message constant.
 */
#include "regex/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "regex/errors.h"
#include "regex/messages.h"
#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"
#include "regex/testing/tree_dump.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

// A parser over the expression's own match state, options and optimisation.
TREParser ParserOf(TMxRegExp& regex, const WideString& pattern) {
  // The parser works on the expression's own state through TREStageAccess, so the root and name
  // list it builds are visible on the regex after Parse returns.
  return TREParser(TREStageAccess::State(regex), pattern, regex.GetOptionSet(), regex.Optimize);
}

// Compile errors from Parse are not caught here. They go to the caller, which is how CompileError
// sees them.
std::string Tree(TMxRegExp& regex, const std::string& pattern) {
  // Invalid UTF-8 in the test pattern is replaced rather than rejected, so the parser always gets
  // a wide string. The parser then reads the stored copy from GetExpression.
  regex.SetExpression(Utf8ToWideReplacingInvalid(pattern));
  TREParser parser = ParserOf(regex, regex.GetExpression());
  parser.Parse();
  // Checks that the parser wrote its root into the shared state, which later stages read, and did
  // not only keep it in the parser object.
  EXPECT_EQ(TREStageAccess::State(regex).Root, parser.Root());
  return DumpTree(parser.Root());
}

// Uses a fresh expression for each call, so group counts and names from earlier patterns never
// leak in. Defaults are no options and opBoth optimisation.
std::string Tree(const std::string& pattern, TREOptions options = {}, TOptimizeKind optimize = opBoth) {
  TMxRegExp regex;
  regex.SetOptionSet(options);
  regex.Optimize = optimize;
  return Tree(regex, pattern);
}

// Returns the exception text, or the sentinel "(accepted)" when parsing succeeds. Only
// EMxRegExpCompile is caught, so any other exception still fails the test.
std::string CompileError(const std::string& pattern, TREOptions options = {}) {
  TMxRegExp regex;
  regex.SetOptionSet(options);
  try {
    Tree(regex, pattern);
  } catch (const EMxRegExpCompile& error) {
    return error.what();
  }
  return "(accepted)";
}

// One expected dump for one pattern, parsed with the options given to ExpectTrees.
struct TTreeCase {
  const char* Pattern;
  const char* Tree;
};

// The pattern is streamed into each failure, so a failing row can be told apart from the others in
// the same table.
void ExpectTrees(const TTreeCase* cases, size_t count, TREOptions options = {}) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(Tree(cases[i].Pattern, options), cases[i].Tree) << cases[i].Pattern;
}

// Union is left-associative: "a|b|c" dumps as union(union(a,b),c). Adjacent characters merge into
// a lit node. "(?)" gives empty with no group, while "()" still opens group1.
TEST(ParserTest, GrammarShapes) {
  static constexpr TTreeCase Cases[] = {
      {"a|", "union(char\"a\",empty)"},
      {"(|a)", "group1(union(empty,char\"a\"))"},
      {"()", "group1(empty)"},
      {"(?)", "empty"},
      {"", "empty"},
      {"a|b|c", "union(union(char\"a\",char\"b\"),char\"c\")"},
      {"abc*", "concat(lit\"ab\",star{0,32767}(char\"c\"))"},
      {"ab(?i)cd", "concat(lit\"ab\",lit\"CD\"/i)"},
      // An inline option covers the rest of its group, alternatives included.
      {"a(?i)b|c", "concat(char\"a\",union(char\"B\"/i,char\"C\"/i))"},
      {"(a(?i)b)c", "concat(group1(concat(char\"a\",char\"B\"/i)),char\"c\")"},
      {"(?i:a)b", "concat(char\"A\"/i,char\"b\")"},
      {"(?=(?i)a)b", "concat(ahead(char\"A\"/i),char\"b\")"},
      {"(?:ab)", "lit\"ab\""},
      {"a\\Kb|c", "union(concat(char\"a\",keep(char\"b\")),char\"c\")"},
      {"(?>a)(?=b)(?!c)", "concat(concat(atomic(char\"a\"),ahead(char\"b\")),aheadnot(char\"c\"))"},
      {"^.$\\A\\Z\\z\\b\\B\\G",
       "concat(concat(concat(concat(concat(concat(concat(concat(bol,any),eol),texthead),texttail),textend),"
       "wordb),!wordb),globalpos)"},
  };
  // std::size takes the count from the array, so adding a row needs no other change.
  ExpectTrees(Cases, std::size(Cases));
}

// A class with a single distinct member collapses to a char node, even after duplicates are
// removed. A "]" right after "^" is a member, not the end of the class.
TEST(ParserTest, BracketClasses) {
  static constexpr TTreeCase Cases[] = {
      {"[x]", "char\"x\""},
      {"(?i)[x]", "char\"X\"/i"},
      {"[^x]", "!class[x]"},
      {"[xx]", "char\"x\""},
      {"[a-c]", "class[abc]"},
      {"[a\\d]", "class[a digit]"},
      {"[\\w]", "class[ word]"},
      {"[^]]", "!class[]]"},
  };
  ExpectTrees(Cases, std::size(Cases));
}

// Whether a repeat becomes star, plus, bound or a general loop depends on the operand, on
// greediness, on any enclosing capture group and on the optimisation kind.
TEST(ParserTest, QuantifierForms) {
  static constexpr TTreeCase Cases[] = {
      {"a?", "loop{0,1}(char\"a\")"},
      {"a+", "plus{1,32767}(char\"a\")"},
      {"a{2,5}", "bound{2,5}(char\"a\")"},
      {"a{3,}", "bound{3,32767}(char\"a\")"},
      {"a*?", "loop{0,32767}:lazy(char\"a\")"},
      {"a++", "plus{1,32767}:possessive(char\"a\")"},
      {"a+?", "loop{1,32767}:lazy(char\"a\")"},
      {"a*+", "loop{0,32767}:possessive(char\"a\")"},
      {".*", "star{0,32767}:any(any)"},
      {".*+", "star{0,32767}:possessive(any)"},
      {".*?", "loop{0,32767}:lazy(any)"},
      {"\\X*", "star{0,32767}:combining(combining)"},
      // Inside a capture group '*' on a leaf stays a general loop.
      {"(a*)", "group1(loop{0,32767}(char\"a\"))"},
      {"(a+)", "group1(plus{1,32767}(char\"a\"))"},
      // "(?:...)" makes no node of its own; a node operand is a general loop.
      {"(?:ab)*", "star{0,32767}(lit\"ab\")"},
      {"(?:a|b)*", "loop{0,32767}(union(char\"a\",char\"b\"))"},
      {"(a){2}", "loop{2,2}(group1(char\"a\"))"},
  };
  ExpectTrees(Cases, std::size(Cases));
  // With opNone, "a*" stays a general loop where opBoth gives star. With opRuntimeOnly, "a+" is a
  // loop, and with opCompileOnly it is a plus. So the plus form appears only when the compile-time
  // part of the optimisation is on.
  EXPECT_EQ(Tree("a*", {}, opNone), "loop{0,32767}(char\"a\")");
  EXPECT_EQ(Tree("a+", {}, opRuntimeOnly), "loop{1,32767}(char\"a\")");
  EXPECT_EQ(Tree("a+", {}, opCompileOnly), "plus{1,32767}(char\"a\")");
}

// Named groups in both the <x> and 'y' forms take numbers in order with the unnamed group: 1, 2,
// 3.
TEST(ParserTest, CaptureGroupsAndBranchReset) {
  TMxRegExp regex;
  EXPECT_EQ(Tree(regex, "(?<x>a)(?'y'b)(c)"),
            "concat(concat(group1<x>(char\"a\"),group2<y>(char\"b\")),group3(char\"c\"))");
  // The count of 4 is three groups plus group 0. GetItems(2) is the second group, whose
  // sub-expression is just "b".
  EXPECT_EQ(regex.Groups().GetCount(), 4);
  EXPECT_EQ(WideToUtf8(regex.Groups().GetItems(2).GetSubExpression()), "b");

  // The counter resumes after the largest count any alternative reached.
  TMxRegExp reset;
  // In the branch reset, (a) and (b) both become group1 and (c) becomes group2. The following (d)
  // continues at 3, after the longer branch.
  EXPECT_EQ(Tree(reset, "(?|(a)|(b)(c))(d)"),
            "concat(union(group1(char\"a\"),concat(group1(char\"b\"),group2(char\"c\"))),group3(char\"d\"))");
  EXPECT_EQ(reset.Groups().GetCount(), 4);

  TMxRegExp named;
  // Names in separate branch-reset alternatives share one number, so both look up to 1.
  Tree(named, "(?|(?<p>a)|(?<q>b))");
  EXPECT_EQ(named.Groups().IndexOfName(u"p"), 1);
  EXPECT_EQ(named.Groups().IndexOfName(u"q"), 1);

  TMxRegExp namedOnly;
  // With roNamedGroupOnly, the plain "(a)" captures nothing: its char carries /n, and the count is
  // 2 (group 0 and <n>).
  namedOnly.SetOptionSet({roNamedGroupOnly});
  EXPECT_EQ(Tree(namedOnly, "(a)(?<n>b)\\k<n>"), "concat(concat(char\"a\"/n,group1<n>(char\"b\"/n)),ref<n>1)");
  EXPECT_EQ(namedOnly.Groups().GetCount(), 2);
  EXPECT_TRUE(namedOnly.Groups().GetItems(1).IsBackReferenced());
}

// A reference may come before the group it names. Relative forms count back from the latest group:
// \g-1 after two groups resolves to ref2.
TEST(ParserTest, ReferencesAndCalls) {
  static constexpr TTreeCase Cases[] = {
      {"(a)\\1", "concat(group1(char\"a\"),ref1)"},
      {"\\1(a)", "concat(ref1,group1(char\"a\"))"},
      {"(a)(b)\\g-1\\g{-2}", "concat(concat(concat(group1(char\"a\"),group2(char\"b\")),ref2),ref1)"},
      {"\\k<n>(?<n>a)", "concat(ref<n>1,group1<n>(char\"a\"))"},
      {"(?i)(a)\\1", "concat(group1(char\"A\"/i),ref1/i)"},
      {"(?<n>a)(?<n>b)(?&n)", "concat(concat(group1<n>(char\"a\"),group2<n>(char\"b\")),gosub1<n>)"},
      {"(?&n)(?<n>a)", "concat(gosub1<n>,group1<n>(char\"a\"))"},
      {"(a)(?-1)(?+1)(b)", "concat(concat(concat(group1(char\"a\"),gosub1),gosub2),group2(char\"b\"))"},
      {"(a)(?1)(?R)", "concat(concat(group1(char\"a\"),gosub1),gosub0)"},
      {"(a(?1)?)", "group1(concat(char\"a\",loop{0,1}(gosub1)))"},
  };
  // Each row parses in a fresh expression, so group numbering starts over for every pattern.
  ExpectTrees(Cases, std::size(Cases));

  // Only a group named by a back-reference is marked. Group 2 is never referenced, so it stays
  // unmarked.
  TMxRegExp marked;
  Tree(marked, "(a)(b)\\1");
  EXPECT_TRUE(marked.Groups().GetItems(1).IsBackReferenced());
  EXPECT_FALSE(marked.Groups().GetItems(2).IsBackReferenced());
}

// Reads the flags straight from the parser object, without the tree dump.
TEST(ParserTest, ParserFlagsForTheNfaBuilder) {
  TMxRegExp regex;
  TREParser plain = ParserOf(regex, u"a.*b");
  plain.Parse();
  EXPECT_FALSE(plain.HasGoSub());
  EXPECT_FALSE(plain.HasEndAnchor());
  // Each of the three end-anchor forms must set HasEndAnchor on its own.
  for (const char16_t* pattern : {u"a$", u"a\\Z", u"a\\z"}) {
    TMxRegExp anchored;
    TREParser parser = ParserOf(anchored, pattern);
    parser.Parse();
    EXPECT_TRUE(parser.HasEndAnchor());
  }
  // An inline option at the top level changes the tree, not the option set
  // the caller gave the expression.
  TMxRegExp inlineOption;
  EXPECT_EQ(Tree(inlineOption, "(?i)a"), "char\"A\"/i");
  // The option set still equals the default TREOptions{} after the parse.
  EXPECT_EQ(inlineOption.GetOptionSet(), TREOptions{});

  TMxRegExp calling;
  TREParser parser = ParserOf(calling, u"(a)(?1)");
  parser.Parse();
  EXPECT_TRUE(parser.HasGoSub());
}

// Alternatives of different fixed lengths are allowed inside a look-behind, as "ab|c" shows.
TEST(ParserTest, LookBehindAcceptsOnlyFixedPieces) {
  EXPECT_EQ(Tree("(?<=ab|c)x"), "concat(behind(union(lit\"ab\",char\"c\")),char\"x\")");
  EXPECT_EQ(Tree("(?<!a)"), "behindnot(char\"a\")");
  // Any quantifier inside a look-behind is refused here. This includes the fixed count a{2}, and
  // also a non-capturing group repeated with '*'.
  for (const char* pattern : {"(?<=a+)", "(?<=a{2})", "(?<=a?)", "(?<!(?:ab)*)"})
    EXPECT_NE(CompileError(pattern).find("戻り読み内で可変長文字列は使えません"), std::string::npos) << pattern;
}

// In these dumps, "-" marks a conditional with no else branch.
TEST(ParserTest, ConditionalsAndDefine) {
  static constexpr TTreeCase Cases[] = {
      {"(x)(?(1)a|b)", "concat(group1(char\"x\"),ifmatch(cond1,ifthen(char\"a\",char\"b\")))"},
      {"(?<n>x)(?(<n>)a)", "concat(group1<n>(char\"x\"),ifmatch(cond<n>,ifthen(char\"a\",-)))"},
      {"(?(?=a)ab|c)", "ifmatch(ahead(char\"a\"),ifthen(lit\"ab\",char\"c\"))"},
      {"(?(?C1)a)", "ifmatch(callout1@3+1,ifthen(char\"a\",-))"},
      {"(?(R)a)(?(R1)b)(?(R&n)c)",
       "concat(concat(ifmatch(insub0,ifthen(char\"a\",-)),ifmatch(insub1,ifthen(char\"b\",-))),"
       "ifmatch(insub<n>,ifthen(char\"c\",-)))"},
      {"(?(DEFINE)(?<d>a))(?&d)", "concat(define(ifthen(group1<d>(char\"a\"),-)),gosub1<d>)"},
  };
  ExpectTrees(Cases, std::size(Cases));
}

// Verb names go into a shared name list without duplicates. MARK:x and PRUNE:x both refer to #0,
// THEN:y gets #1, and the list ends with 2 entries.
TEST(ParserTest, VerbsCalloutsAndAutoCallouts) {
  TMxRegExp regex;
  EXPECT_EQ(Tree(regex, "(*MARK:x)(*PRUNE:x)(*SKIP)(*THEN:y)(*COMMIT)(*ACCEPT)(*FAIL)"),
            "concat(concat(concat(concat(concat(concat(mark#0,prune#0),skip),then#1),commit),accept),fail)");
  ASSERT_EQ(TREStageAccess::State(regex).NameList.size(), 2u);
  EXPECT_EQ(TREStageAccess::State(regex).NameList[1], u"y");
  // In a callout dump, the number after "@" is a 1-based pattern offset: "ab" starts at 1, and "c"
  // in "(ab)c" starts at 5. The number after "+" is the item's length, which is 2 for the run
  // "ab".
  EXPECT_EQ(Tree("(?C7)a"), "concat(callout7@1+1,char\"a\")");
  // Automatic callouts: before every item (a literal run counts its
  // characters) and before every quantifier.
  EXPECT_EQ(Tree("ab", {roAutoCallout}), "concat(callout255@1+2,lit\"ab\")");
  EXPECT_EQ(Tree("(ab)c", {roAutoCallout}),
            "concat(concat(callout255@1+1,group1(concat(callout255@2+2,lit\"ab\"))),concat(callout255@5+1,char\"c\"))");
  EXPECT_EQ(Tree("a+", {roAutoCallout}),
            "concat(callout255@2+1,loop{1,32767}(concat(callout255@1+1,char\"a\")))");
}

// Every compile-time message, raised by one pattern, with the exact text:
// the message (token text first where it has a place for it) and the pattern
// with " <-- " after the offending character.
TEST(ParserTest, CompileErrorTable) {
  // Message is the constant that the parser formats. Text is the full what() string expected for
  // Pattern.
  struct TErrorCase {
    const char* Message;
    const char* Pattern;
    const char* Text;
  };
  // Many texts begin with the token that was read, followed by "...". The marker " <-- " shows how
  // far the parser got.
  static const TErrorCase Cases[] = {
      {sNotRecognized, "(?a)", "(?a...認識できない正規表現です; (?a <-- )"},
      {sHexDigitIsRequired, "\\x4", "\\x4...16進数が必要です; \\x4 <-- "},
      {sCodePointRangeOver, "\\x{110000}", "\\x{110000}...コードポイントの範囲を超えています; \\x{110000} <-- "},
      {sLoopOfMatchAheadNotSpecified, "(?=a)*", "先読みでの繰り返しは指定できません; (?=a)* <-- "},
      {sUnmatchedBigPar, "[ab", " [ がマッチしません; [ab <-- "},
      {sMissingRightBraceOnEscx, "\\x{1234567}", "\\x{1234567... } がありません; \\x{1234567 <-- }"},
      {sQuantifierIsTooLarge, "a{40000}", "{40000...繰り返しの数が大きすぎます; a{40000 <-- }"},
      {sCantDoMaxLessMin, "a{5,2}", "{5,2...最大値より最小値のほうが大きいです; a{5,2 <-- }"},
      {sPosixClassUnkown, "[[:Alpha:]]", "[:Alpha:] はPOSIXクラスではありません; [[:Alpha:] <-- ]"},
      {sInvalideBigParRange, "[z-a]", "文字クラスの範囲指定が違います [z-a]; [z-a <-- ]"},
      {sGroupNameIsEmpty, "(?Px)", "(?Px...)グループ名がありません; (?Px <-- )"},
      {sGroupNumberIsEmpty, "\\gx", "\\gx...グループ番号がありません; \\gx <-- "},
      {sNoEndOfGroup, "(?<ab", "(?<ab...グループが終了していません; (?<ab <-- "},
      {sUnmatchedSmallPar, "(a", " ( がマッチしません; (a <-- "},
      {sOptionNotCompleted, "(?i", "(?i...オプションの指定が終了していません; (?i <-- "},
      {sPropertyUnknown, "\\p{Nope}", "{Nope} はプロパティではありません; \\p{Nope} <-- "},
      {sInvalidProperty, "\\pC", "\\pC...プロパティが不正です; \\pC <-- "},
      {sMissingRightBrace, "\\p{Lu", "\\p{Lu... ] がありません; \\p{Lu <-- "},
      {sLoopOfLengthZeroCannotSpecified, "\\b+", "+...長さゼロの繰り返しはできません; \\b+ <-- "},
      {sRegExpNotCompleted, "a\\", "\\...正規表現が正しく終了していません; a\\ <-- "},
      {sInvalidCharactorClass, "[]a]", "]a...不正な文字クラスです; []a <-- ]"},
      {sCannotCallMultipleDefineGroupName, "(?&n)(?<n>a)(?<n>b)",
       "多重定義されたグループ名<n>の部分式は呼び出せません; (?&n) <-- (?<n>a)(?<n>b)"},
      {sInvalidGroupNumber, "(a)\\2", "グループ番号<2>はこの位置からは参照できません; (a)\\2 <-- "},
      {sInvalidGroupName, "\\k<zz>", "グループ名<zz>の書式が間違っています; \\k<zz> <-- "},
      {sInvalidCharInGroupName, "(?<a-b>x)", "グループ名の中に不正な文字があります; (?<a- <-- b>x)"},
      {sNeverEndingRecursion, "(?<a>(?&a))x", "終了しないかもしない再帰があります; (?<a>(?&a)) <-- x"},
      {sBehindMatchNotVariableLength, "(?<=a+)", ")...戻り読み内で可変長文字列は使えません; (?<=a+) <-- "},
      {sInvalideCondition, "(?(a)b)", "(a...条件式が不正です; (?(a <-- )b)"},
      {sContainsTooManyBranches, "(?(?=a)b|c|d)", "条件構文の分岐が多すぎます; (?(?=a)b|c|d <-- )"},
      {sNotTerminated, "\\k<12", "\\k<12...正規表現が終了していません; \\k<12 <-- "},
      {sInvalidEscapeCharacterSyntax, "\\c1", "\\c1...エスケープ文字の書式が間違っています; \\c1 <-- "},
      {sPosixClassSupportedOnlyClass, "[:alpha:]",
       "[:alpha:]...POSIX文字クラスが使えるのは文字クラスの中だけです; [:alpha:] <-- "},
      {sRangeOverCalloutNumber, "(?C256)", "(?C256...コールアウト番号は 0 から 255 までです; (?C256 <-- )"},
      {sNothingToRepeat, "*a", "*a...繰り返す対象がありません; *a <-- "},
      {sConditionNotRecognized, "(?(1x)a)", "(?(1x...)条件式が認識できません; (?(1x <-- )a)"},
      {sUnterminatedVerbPattern, "(*XYZ)", "(*X...バックトラック制御記号が正しく終了していません; (*X <-- YZ)"},
      {sUseNamedGroup, "(?<n>a)\\1", "\\1...グループ番号では参照できません。グループ名を使ってください; (?<n>a)\\1 <-- "},
      {sUnmatchedCurlyBracket, "a{3", "{3... { がマッチしません; a{3 <-- "},
      {sRangeOverGroupNumber, "(?-1)", "グループ番号<-1>は範囲を越えています; (?-1) <-- "},
  };
  // Only the "(?<n>a)\\1" row needs roNamedGroupOnly, because that message arises only when
  // numbered references to named groups are off.
  for (const TErrorCase& error : Cases) {
    const std::string text = error.Pattern == std::string("(?<n>a)\\1")
                                 ? CompileError(error.Pattern, {roNamedGroupOnly})
                                 : CompileError(error.Pattern);
    EXPECT_EQ(text, error.Text) << error.Pattern;
    // The text is the constant's own, around what fills its placeholder.
    std::string rest = error.Message;
    for (size_t mark; (mark = rest.find('%')) != std::string::npos; rest.erase(0, mark + 2))
      EXPECT_NE(text.find(rest.substr(0, mark)), std::string::npos) << error.Pattern;
    EXPECT_NE(text.find(rest), std::string::npos) << error.Pattern;
  }
  // Every message a compilation can raise has its row.
  static const char* const CompileMessages[] = {
      sNotRecognized, sHexDigitIsRequired, sCodePointRangeOver, sLoopOfMatchAheadNotSpecified, sUnmatchedBigPar,
      sMissingRightBraceOnEscx, sQuantifierIsTooLarge, sCantDoMaxLessMin, sPosixClassUnkown, sInvalideBigParRange,
      sGroupNameIsEmpty, sGroupNumberIsEmpty, sNoEndOfGroup, sUnmatchedSmallPar, sOptionNotCompleted,
      sPropertyUnknown, sInvalidProperty, sMissingRightBrace, sLoopOfLengthZeroCannotSpecified, sRegExpNotCompleted,
      sInvalidCharactorClass, sCannotCallMultipleDefineGroupName, sInvalidGroupNumber, sInvalidGroupName,
      sInvalidCharInGroupName, sNeverEndingRecursion, sBehindMatchNotVariableLength, sInvalideCondition,
      sContainsTooManyBranches, sNotTerminated, sInvalidEscapeCharacterSyntax, sPosixClassSupportedOnlyClass,
      sRangeOverCalloutNumber, sNothingToRepeat, sConditionNotRecognized, sUnterminatedVerbPattern, sUseNamedGroup,
      sUnmatchedCurlyBracket, sRangeOverGroupNumber,
  };
  // The == in the lambda compares pointers, so each row must use the message constant itself and
  // not a copy of its text.
  for (const char* message : CompileMessages) {
    const bool covered = std::any_of(std::begin(Cases), std::end(Cases),
                                     [message](const TErrorCase& error) { return error.Message == message; });
    EXPECT_TRUE(covered) << message;
  }
}

// Each pattern here can reach a call of its own group again before consuming a character, for
// example through an empty optional "a?" or a zero-width "\\b".
TEST(ParserTest, RecursionThatCannotEnd) {
  // A group that can call itself again before consuming a character.
  static constexpr const char* Endless[] = {
      "(a|(?1))", "(?R)", "a|(?R)", "(a?(?1))", "(\\b(?1))", "((?2))((?1))", "(?:(?R))*x", "(?<n>(?=(?&n)))",
  };
  for (const char* pattern : Endless)
    EXPECT_NE(CompileError(pattern).find("終了しないかもしない再帰があります"), std::string::npos) << pattern;
  // The marker falls at the end of the pattern, since the check runs after the whole pattern is
  // read.
  EXPECT_EQ(CompileError("(b)((?1)|(?2))"), "終了しないかもしない再帰があります; (b)((?1)|(?2)) <-- ");
  // Recursion after something consumed, or decided by a condition, may end.
  static constexpr const char* Ending[] = {
      "\\((?:[^()]|(?R))*\\)", "(?<p>\\((?:[^()]|(?&p))*\\))", "(a(?1)?b)", "(?(R)a|(?R))", "(?1)(a)",
      "(?(DEFINE)(?<d>a(?&d)?))(?&d)",
  };
  // Each of these patterns either consumes a character before recursing or places the call under a
  // (?(R)...) condition, so it is accepted.
  for (const char* pattern : Ending) EXPECT_EQ(CompileError(pattern), "(accepted)") << pattern;
}

// Groups that call one another, where every path consumes a character
// before the next call, end; PCRE2 compiles and runs all of these. A nested
// group the caller may start with leads on like a call does.
TEST(ParserTest, MutualRecursionThatConsumesIsAccepted) {
  // The first group in a pattern may itself be called, as in "(?&A)(?<A>...)". Nested and DEFINE
  // groups count as callers too.
  static constexpr const char* Accepted[] = {
      "(?<a>x(?&b)|y)(?<b>z(?&a)|w)",
      "(?<a>x(?&b)?)(?<b>y(?&a)?)",
      "(?&A)(?<A>[ab](?&B)?)(?<B>[cd](?&A)?)",
      "(?<A>a|(?&B))(?<B>b(?&A))",
      "(?<A>(?&B)|a)(?<B>b(?&A))",
      "(?<A>a(?&B)|b)(?<B>(?&C)|d)(?<C>c(?&A))",
      "(?<A>(?>a)(?&B)|x)(?<B>(?&A)?c|y)",
      "(?&A)(?<A>a(?&B)|b)(?<B>(?R)|c)",
      "(?(DEFINE)(?<E>(?&T)(?:\\+(?&T))*)(?<T>(?&F)(?:\\*(?&F))*)(?<F>\\d|\\((?&E)\\)))^(?&E)$",
      "(?<A>(?<B>a(?&C)|b)(?&D)?)(?<C>c(?&A)?)(?<D>d(?&B))",
  };
  // Each must compile without any error.
  for (const char* pattern : Accepted) EXPECT_EQ(CompileError(pattern), "(accepted)") << pattern;
  // In each, a chain of calls or nested groups reaches its starting group before consuming
  // anything.
  static constexpr const char* Endless[] = {
      "(?<a>(?&b)x|y)(?<b>(?&a)z|w)",
      "(?<A>(?<B>(?&A)x)y|z)",
      "(?<A>(?&B)a)(?<B>(?<C>(?&A))b)",
  };
  for (const char* pattern : Endless)
    EXPECT_NE(CompileError(pattern).find("終了しないかもしない再帰があります"), std::string::npos) << pattern;
}

// A keep inside a look-around could move the match start past its end, so
// it is refused there (as PCRE2 does); outside one it stays allowed.
TEST(ParserTest, KeepInsideLookAroundIsRefused) {
  // Every look-ahead and look-behind form is refused, even when \K sits inside a nested group or a
  // conditional's look-ahead test.
  static constexpr const char* Refused[] = {
      "(?=ab\\K)", "(?!a\\K)", "(?<=a\\K)", "(?<!a\\K)", "a(?=(b\\K))", "(?(?=a\\K)a|b)", "(?=a(?:b|c\\K))",
  };
  for (const char* pattern : Refused)
    EXPECT_NE(CompileError(pattern).find("先読み・戻り読みの中では \\K は使えません"), std::string::npos) << pattern;
  // \K is allowed after a look-around, inside an atomic group, or inside a capture group followed
  // by a look-ahead.
  static constexpr const char* Allowed[] = {"a\\Kb", "(?=a)\\Kb", "(?>a\\K)b", "(a\\K)(?=b)", "(?<=a)b\\K"};
  for (const char* pattern : Allowed) EXPECT_EQ(CompileError(pattern), "(accepted)") << pattern;
  // The marker follows the \K, before the look-ahead's closing parenthesis is read.
  EXPECT_EQ(CompileError("(?=ab\\K)"), "\\K...先読み・戻り読みの中では \\K は使えません; (?=ab\\K <-- )");
}

TEST(ParserTest, OtherRejectedPatterns) {
  // Each of these only has to fail to compile. The exact text is checked just for the two cases
  // below.
  static constexpr const char* Patterns[] = {
      "a)", "a**", "(?(DEFINE)a|b)", "(?-1)", "(a)\\g-2", "\\g{0}", "(?&zz)",
      "\\N", "[a", "\\Qa", "(?<1a>x)", "(?<１>x)", "(?<>x)",
  };
  for (const char* pattern : Patterns) EXPECT_NE(CompileError(pattern), "(accepted)") << pattern;
  // The message text begins with the stray ")" token that was read.
  EXPECT_EQ(CompileError("a)"), ")... ( がマッチしません; a) <-- ");
  EXPECT_EQ(CompileError("\\N"), "\\N...認識できない正規表現です; \\N <-- ");
}

}  // namespace
}  // namespace mxre
