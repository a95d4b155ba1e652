/*
 * Checks the regex lexer by turning patterns into readable token strings. Lex builds a TRELex over
 * the UTF-16 form of a pattern, with a callback that reports the group count. It pulls tokens
 * until tkEnd and applies each option token at once, so later literals are folded by it. Describe
 * then writes each token as "name" or "name:payload", and the tests compare whole strings. Other
 * tests drive TRELex directly to check its token ring, its context, its option stack and Assign,
 * and LexError returns the first compile error's message.
 */
#include "regex/lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "regex/errors.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

// TokenName indexes its name table by token value, so the table must have exactly tkbcAccept + 1
// entries. If the token enumeration grows, this assertion fails before any test reads past the
// table.
static_assert(tkbcAccept == 66, "the token table has 67 members");

// Names must follow the enumeration order one for one, because the token value is the index. For
// example, tkChar maps to "char" and tkCharClassEnd to "classend".
const char* TokenName(TREToken token) {
  static constexpr const char* Names[] = {
      "end",        "char",      "union",      "quest",     "dot",       "range",      "lhead",     "ltail",
      "empty",      "lpar",      "rpar",       "star",      "plus",      "bound",      "class",     "nclass",
      "classend",   "group",     "ref",        "refrel",    "nref",      "lparopt",    "w",         "W",
      "d",          "D",         "s",          "S",         "A",         "Z",          "z",         "b",
      "B",          "option",    "h",          "H",         "v",         "V",          "R",         "posix",
      "nposix",     "prop",      "nprop",      "atomic",    "keep",      "ahead",      "aheadnot",  "behind",
      "behindnot",  "X",         "gosub",      "gosubname", "gosubrel",  "ifmatch",    "ifref",     "G",
      "reset",      "fail",      "callout",    "insub",     "define",    "prune",      "skip",      "mark",
      "then",       "commit",    "accept"};
  return Names[token];
}

// Printable ASCII other than space is written as itself, and everything else as "U+" hex. A space
// would otherwise blur the space-separated token list. For example, 0x0A gives "U+000A" and
// 0x20BB7 gives "U+20BB7", because %04X pads to four digits but never cuts longer values.
std::string CodePointText(char32_t c) {
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// Letters always come out in table order, not in the order the pattern wrote them. So after "(?k)"
// has been applied, "(?n)" reports "nk", because its new options hold both n and k.
std::string OptionLetters(TREOptions options) {
  static constexpr std::pair<TREOption, char> Letters[] = {{roIgnoreCase, 'i'}, {roMultiLine, 'm'},
                                                           {roNamedGroupOnly, 'n'}, {roSingleLine, 's'},
                                                           {roExtended, 'x'}, {roIgnoreWidth, 'w'},
                                                           {roIgnoreKana, 'k'}};
  std::string letters;
  for (const auto& [option, letter] : Letters)
    if (options.Contains(option)) letters += letter;
  return letters;
}

// One token as "name" or "name:payload".
std::string Describe(const TRELex& lex) {
  // The group name is read once for every token kind. Only the kinds in the default branch, and
  // tkIfMatchRef and tkInSubRef, use it.
  std::string text = TokenName(lex.Token());
  const std::string name = WideToUtf8(lex.GroupName());
  switch (lex.Token()) {
    case tkChar:
      return text + ":" + CodePointText(lex.Char());
    case tkRangeChar:
      return text + ":" + CodePointText(lex.StartChar()) + "-" + CodePointText(lex.EndChar());
    case tkBound:
      // An open upper bound shows the value the lexer stores for it: "{2,}" prints as
      // "bound:2,32767".
      return text + ":" + std::to_string(lex.Min()) + "," + std::to_string(lex.Max());
    case tkOption:
    case tkLParWithOption:
      return text + ":" + OptionLetters(lex.NewOptions());
    case tkPosixBracket:
    case tkNEPosixBracket:
      return text + ":" + std::to_string(lex.PosixClass());
    case tkProperty:
    case tkNEProperty:
      return text + ":" + std::string(GetUnicodePropertyName(lex.Property()));
    case tkReference:
    case tkReferenceRelative:
    case tkGoSub:
    case tkGoSubRelative:
    case tkCallout:
      // Numbered references, calls and callouts all keep their number in Min.
      return text + ":" + std::to_string(lex.Min());
    case tkIfMatchRef:
    case tkInSubRef:
      // A conditional test on a group shows its name when it has one, or its number otherwise, as
      // in "(?(R)" giving "insub:0".
      return text + ":" + (name.empty() ? std::to_string(lex.Min()) : name);
    default:
      return name.empty() ? text : text + ":" + name;
  }
}

// The token stream of a pattern. Option tokens take effect at once, as the
// parser would make them, so that folding after them shows.
std::string Lex(const std::string& pattern, TREOptions options = {}, int groupCount = 1) {
  // The lambda answers the lexer's group-count query. That count decides whether a multi-digit
  // escape such as \12 is read as a back reference or as octal.
  TRELex lex(Utf8ToWideReplacingInvalid(pattern), options, [groupCount]() { return groupCount; });
  std::string out;
  // The guard caps each pattern at 200 tokens. A lexer that never reached tkEnd would then fail
  // the expectation instead of hanging the run.
  for (int guard = 0; guard < 200; ++guard) {
    lex.GetToken();
    if (lex.Token() == tkEnd) break;
    // The options are applied before the next GetToken, so literals read after the option token
    // use them: "a(?i)a" gives "char:a option:i char:A".
    if (lex.Token() == tkOption || lex.Token() == tkLParWithOption) lex.UpdateOptions();
    if (!out.empty()) out += " ";
    out += Describe(lex);
  }
  return out;
}

// Only EMxRegExpCompile is caught, and any other exception leaves the test. "(no error)" marks a
// pattern that lexed to its end.
std::string LexError(const std::string& pattern, TREOptions options = {}, int groupCount = 1) {
  try {
    Lex(pattern, options, groupCount);
  } catch (const EMxRegExpCompile& error) {
    return error.what();
  }
  return "(no error)";
}

struct TLexCase {
  const char* Pattern;
  const char* Tokens;
};

// Every case in one call shares the same options, and the pattern is streamed into the failure
// message to identify the case.
void ExpectTokens(const TLexCase* cases, size_t count, TREOptions options = {}) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(Lex(cases[i].Pattern, options), cases[i].Tokens) << cases[i].Pattern;
}

// One pattern per member of the token table, in table order: the first
// token the pattern yields (tkEnd: the empty pattern).
TEST(LexerTest, EveryTokenKindHasItsPattern) {
  // The position in this array is the token value under test. "[a]" appears at both tkCharClass
  // and tkCharClassEnd, since the same pattern yields both.
  static constexpr const char* Patterns[] = {
      "",          "a",          "|",          "?",          ".",          "[a-z]",      "^",          "$",
      "(?)",       "(?:",        ")",          "*",          "+",          "{2}",        "[a]",        "[^a]",
      "[a]",       "(",          "\\1",        "\\g-1",      "\\k<n>",     "(?i:",       "\\w",        "\\W",
      "\\d",       "\\D",        "\\s",        "\\S",        "\\A",        "\\Z",        "\\z",        "\\b",
      "\\B",       "(?i)",       "\\h",        "\\H",        "\\v",        "\\V",        "\\R",        "[[:alpha:]]",
      "[[:^alpha:]]", "\\pL",    "\\PL",       "(?>",        "\\K",        "(?=",        "(?!",        "(?<=",
      "(?<!",      "\\X",        "(?R)",       "(?&n)",      "(?-1)",      "(?(?=a)",    "(?(1)",      "\\G",
      "(?|",       "(*FAIL)",    "(?C1)",      "(?(R)",      "(?(DEFINE)", "(*PRUNE)",   "(*SKIP)",    "(*MARK)",
      "(*THEN)",   "(*COMMIT)",  "(*ACCEPT)",
  };
  static_assert(std::size(Patterns) == 67);
  // The loop relies on the token values being contiguous from tkEnd up to tkbcAccept.
  for (int token = tkEnd; token <= tkbcAccept; ++token) {
    const std::string pattern = Patterns[token];
    TRELex lex(Utf8ToWideReplacingInvalid(pattern), {}, [] { return 1; });
    lex.GetToken();
    // Class members and the closing bracket follow the opening token.
    const int skip = token == tkRangeChar || token == tkPosixBracket || token == tkNEPosixBracket ? 1
                     : token == tkCharClassEnd                                                    ? 2
                                                                                                  : 0;
    // The extra reads walk past the opening "[" to reach the wanted token. For "[a]" the tokens
    // are class, char:a, classend, so classend needs two more reads; a range or POSIX bracket is
    // the first member, so it needs one.
    for (int i = 0; i < skip; ++i) lex.GetToken();
    EXPECT_EQ(lex.Token(), token) << pattern;
  }
}

TEST(LexerTest, OrdinaryTokens) {
  // "a{,3}" is not a bound, so every character stays a literal. "{32767}" is still accepted as a
  // bound, and "(?#" with no closing parenthesis quietly ends the input.
  static constexpr TLexCase Cases[] = {
      {"a|b", "char:a union char:b"},
      {"a?.^$", "char:a quest dot lhead ltail"},
      {"a*b+", "char:a star char:b plus"},
      {"a{3}b{2,}c{2, 5}", "char:a bound:3,3 char:b bound:2,32767 char:c bound:2,5"},
      {"a{,3}", "char:a char:{ char:, char:3 char:}"},
      {"x{32767}", "char:x bound:32767,32767"},
      {"]}", "char:] char:}"},
      {"(?:a)", "lpar char:a rpar"},
      {"(a)", "group char:a rpar"},
      {"(?<nm>a)(?'q'b)(?P<r1>c)", "group:nm char:a rpar group:q char:b rpar group:r1 char:c rpar"},
      {"(?)", "empty"},
      {"(?>a)(?=b)(?!c)(?<=d)(?<!e)",
       "atomic char:a rpar ahead char:b rpar aheadnot char:c rpar behind char:d rpar behindnot char:e rpar"},
      {"(?|a)", "reset char:a rpar"},
      {"(?!)(*FAIL)(*F)", "fail fail fail"},
      {"(?#comment)a", "char:a"},
      {"a(?#unfinished", "char:a"},
      {"\\w\\W\\d\\D\\s\\S\\h\\H\\v\\V", "w W d D s S h H v V"},
      {"\\A\\Z\\z\\b\\B\\G\\K\\R\\X", "A Z z b B G keep R X"},
  };
  ExpectTokens(Cases, std::size(Cases));
}

TEST(LexerTest, CharacterEscapes) {
  // An octal escape takes at most three digits, so "\0129" gives U+000A followed by a literal 9.
  // "\x{}" yields U+0000, and an escaped letter with no meaning, such as \y, is that letter.
  static constexpr TLexCase Cases[] = {
      {"\\a\\e\\f\\n\\r\\t", "char:U+0007 char:U+001B char:U+000C char:U+000A char:U+000D char:U+0009"},
      {"\\0\\012\\0129", "char:U+0000 char:U+000A char:U+000A char:9"},
      {"\\x41\\x{41}\\x{}\\x{10FFFF}", "char:A char:A char:U+0000 char:U+10FFFF"},
      {"\\cA\\ca\\c@\\c\\\\", "char:U+0001 char:U+0001 char:U+0000 char:U+001C"},
      {"\\.\\*\\y", "char:. char:* char:y"},
      // \E without \Q is skipped; \Q...\E quotes everything.
      {"a\\Eb", "char:a char:b"},
      {"\\Q*(\\E+", "char:* char:( plus"},
  };
  ExpectTokens(Cases, std::size(Cases));
}

TEST(LexerTest, EmbeddedNulIsALiteral) {
  // The length argument keeps the NUL. Without it, the string constructor would stop at 'a'.
  EXPECT_EQ(Lex(std::string("a\0b", 3)), "char:a char:U+0000 char:b");
  EXPECT_EQ(Lex(std::string("[\0]", 3)), "class char:U+0000 classend");
}

TEST(LexerTest, BackReferenceOrOctal) {
  // groupCount counts group 0: with 12 entries groups 1..11 exist.
  EXPECT_EQ(Lex("\\1\\9"), "ref:1 ref:9");
  // With 12 entries, group 12 does not exist, so "\12" falls back to octal 012, which is U+000A.
  // With 13 entries it becomes ref:12.
  EXPECT_EQ(Lex("\\12", {}, 12), "char:U+000A");
  EXPECT_EQ(Lex("\\12", {}, 13), "ref:12");
  // The value 18 names no group, and 8 is not an octal digit. So "\1" is read as octal U+0001 and
  // the 8 stays a literal.
  EXPECT_EQ(Lex("\\18"), "char:U+0001 char:8");
  // \8 and \9 that are no reference: the digits as they stand.
  EXPECT_EQ(Lex("\\81"), "char:8 char:1");
  // Inside a class, digit escapes are never references. \8 and \9 are plain digits, and \12 is
  // octal.
  EXPECT_EQ(Lex("[\\8\\9\\12]"), "class char:8 char:9 char:U+000A classend");
}

TEST(LexerTest, GroupReferencesAndCalls) {
  static constexpr TLexCase Cases[] = {
      {"\\g1\\g{2}\\k3\\k<4>\\k'5'\\k{6}", "ref:1 ref:2 ref:3 ref:4 ref:5 ref:6"},
      {"\\g-1\\g{-2}\\k-3\\k<-4>\\k'-5'\\k{-6}", "refrel:1 refrel:2 refrel:3 refrel:4 refrel:5 refrel:6"},
      {"\\k<nm>\\k'nm'\\k{nm}\\g{nm}(?P=nm)", "nref:nm nref:nm nref:nm nref:nm nref:nm"},
      {"(?R)(?2)\\g<3>\\g'4'", "gosub:0 gosub:2 gosub:3 gosub:4"},
      {"(?&nm)(?P>nm)\\g<nm>\\g'nm'", "gosubname:nm gosubname:nm gosubname:nm gosubname:nm"},
      {"(?+1)(?-2)\\g<+3>\\g<-4>\\g'+5'\\g'-6'", "gosubrel:1 gosubrel:-2 gosubrel:3 gosubrel:-4 gosubrel:5 gosubrel:-6"},
      // Delimited numeric forms go on right after their delimiter.
      {"(?12)a\\k<12>b", "gosub:12 char:a ref:12 char:b"},
      {"(?&名前)", "gosubname:名前"},
  };
  ExpectTokens(Cases, std::size(Cases));
}

TEST(LexerTest, ConditionsCalloutsAndVerbs) {
  // "(?(?=a)" is lexed as ifmatch followed by a separate look-ahead token. The assertion's body
  // and its own rpar come before the yes-branch.
  static constexpr TLexCase Cases[] = {
      {"(?(1)a)", "ifref:1 char:a rpar"},
      {"(?(<nm>)a)(?('nm')b)", "ifref:nm char:a rpar ifref:nm char:b rpar"},
      {"(?(R)a)(?(R2)b)(?(R&nm)c)", "insub:0 char:a rpar insub:2 char:b rpar insub:nm char:c rpar"},
      {"(?(DEFINE)a)(?(define)b)", "define char:a rpar define char:b rpar"},
      {"(?(?=a)b)", "ifmatch ahead char:a rpar char:b rpar"},
      {"(?(?<=a)b)", "ifmatch behind char:a rpar char:b rpar"},
      {"(?C)(?C12)(?C255)", "callout:0 callout:12 callout:255"},
      {"(*PRUNE)(*PRUNE:p)(*SKIP)(*skip:s)", "prune prune:p skip skip:s"},
      {"(*MARK:m)(*:n)(*THEN)(*THEN:t)", "mark:m mark:n then then:t"},
      {"(*COMMIT)(*ACCEPT)", "commit accept"},
  };
  ExpectTokens(Cases, std::size(Cases));
}

TEST(LexerTest, InlineOptions) {
  EXPECT_EQ(Lex("(?i-mx)"), "option:ix");
  EXPECT_EQ(Lex("(?m)(?-m)"), "option:m option:");
  // Width folding turns even an ASCII letter into its full-width form, so 'a' becomes U+FF41.
  EXPECT_EQ(Lex("(?sw:a)"), "lparopt:sw char:U+FF41 rpar");
  // A "-i" group switches off the ignore-case option passed in, so it reports no letters and the
  // 'a' stays unfolded.
  EXPECT_EQ(Lex("(?-i:a)", {roIgnoreCase}), "lparopt: char:a rpar");
  EXPECT_EQ(Lex("(?k)(?n)"), "option:k option:nk");
  // Literals are folded by the options in force when they are read.
  EXPECT_EQ(Lex("a(?i)a\\q"), "char:a option:i char:A char:Q");
  EXPECT_EQ(Lex("(?w)A"), "option:w char:U+FF21");
  EXPECT_EQ(Lex("(?k)あ"), "option:k char:U+30A2");
  // A half-width letter with its sound mark is one literal under width folding.
  EXPECT_EQ(Lex("(?w)ｶﾞ"), "option:w char:U+30AC");
  EXPECT_EQ(Lex("ｶﾞ"), "char:U+FF76 char:U+FF9E");
  // roNamedGroupOnly: a plain "(" does not capture.
  EXPECT_EQ(Lex("(a)(?<n>b)", {roNamedGroupOnly}), "lpar char:a rpar group:n char:b rpar");
}

TEST(LexerTest, ExtendedModeSkipsOnlyFourBlanks) {
  // Space, tab, CR and LF are skipped in extended mode, inside classes too. A '#' stays a literal,
  // and a vertical tab is kept.
  EXPECT_EQ(Lex("a b\t\r\nc", {roExtended}), "char:a char:b char:c");
  EXPECT_EQ(Lex("[a b]", {roExtended}), "class char:a char:b classend");
  EXPECT_EQ(Lex("a#b\x0B", {roExtended}), "char:a char:# char:b char:U+000B");
}

TEST(LexerTest, BracketClasses) {
  // A "]" directly after "[" is a member in "[]]", yet "[]a]" closes at once. There the rest is
  // lexed outside the class. A "-" before a class escape or before "]" is a literal, and "[+--]"
  // is the range from "+" to "-".
  static constexpr TLexCase Cases[] = {
      {"[abc]", "class char:a char:b char:c classend"},
      {"[^a]", "nclass char:a classend"},
      {"[]]", "class char:] classend"},
      {"[^]]", "nclass char:] classend"},
      {"[a]]", "class char:a char:] classend"},
      {"[]a]", "class classend char:a char:]"},
      {"[a-z]", "class range:a-z classend"},
      {"[a-]", "class char:a char:- classend"},
      {"[a-\\d]", "class char:a char:- d classend"},
      {"[a-\\x7a]", "class range:a-z classend"},
      {"[\\x41-Z]", "class range:A-Z classend"},
      {"[+--]", "class range:+-- classend"},
      // Plain members are not folded by the lexer; the class adds the folds.
      {"(?i)[a]", "option:i class char:a classend"},
      {"[\\w\\p{Lu}]", "class w prop:Lu classend"},
      // Letters special only outside a class are plain letters inside one.
      {"[\\b\\A\\E\\N\\Q]", "class char:b char:A char:E char:N char:Q classend"},
      {"[.*+?(|$^]", "class char:. char:* char:+ char:? char:( char:| char:$ char:^ classend"},
      {"[\\]]", "class char:] classend"},
  };
  ExpectTokens(Cases, std::size(Cases));
}

TEST(LexerTest, PosixBrackets) {
  EXPECT_EQ(Lex("[[:alpha:]]"), "class posix:" + std::to_string(pckAlpha) + " classend");
  EXPECT_EQ(Lex("[[:^digit:][:upper:][:punct:]]"), "class nposix:" + std::to_string(pckDigit) + " posix:" +
                                                        std::to_string(pckUpper) + " posix:" +
                                                        std::to_string(pckPunct) + " classend");
  // These expected values are fixed numbers, so they depend on the order of the POSIX class
  // enumeration.
  EXPECT_EQ(Lex("[[:word:][:any:][:assigned:]]"), "class posix:15 posix:16 posix:17 classend");
  // An unfinished "[:" is ordinary class text.
  EXPECT_EQ(Lex("[[:ab]"), "class char:[ char:: char:a char:b classend");
  EXPECT_EQ(Lex("[:ab]"), "class char:: char:a char:b classend");
  EXPECT_EQ(Lex("[x[:]"), "class char:x char:[ char:: classend");
}

TEST(LexerTest, Properties) {
  // Property names ignore case, spaces and underscores, and "L&" maps to LC. An "Is" prefix on a
  // block name maps to "In".
  static constexpr TLexCase Cases[] = {
      {"\\pL\\PN\\pZ", "prop:L nprop:N prop:Z"},
      {"\\p{Lu}\\p{L&}\\P{Han}\\p{^Lu}", "prop:Lu prop:LC nprop:Han nprop:Lu"},
      {"\\p{greek}\\p{Greek}\\p{ GREEK }\\p{Old_Italic}", "prop:Greek prop:Greek prop:Greek prop:OldItalic"},
      {"\\p{InBasicLatin}\\p{IsBasicLatin}\\p{IsGreekandCoptic}",
       "prop:InBasicLatin prop:InBasicLatin prop:InGreekandCoptic"},
  };
  ExpectTokens(Cases, std::size(Cases));
  // "Is" with a POSIX class name yields a POSIX token instead of a property. "^" inside braces and
  // the capital \P both negate.
  EXPECT_EQ(Lex("\\p{IsAlpha}\\P{isspaceperl}\\p{^IsDigit}"),
            "posix:" + std::to_string(pckAlpha) + " nposix:" + std::to_string(pckSpacePerl) + " nposix:" +
                std::to_string(pckDigit));
}

TEST(LexerTest, SurrogatePairIsOneLiteral) {
  // A code point outside the BMP takes two UTF-16 units but yields a single literal, even at the
  // ends of a range.
  EXPECT_EQ(Lex("𠮷a"), "char:U+20BB7 char:a");
  EXPECT_EQ(Lex("[𠮷-𠮹]"), "class range:U+20BB7-U+20BB9 classend");
}

TEST(LexerTest, PushTokenStepsBackThreeTokensAtMost) {
  TRELex lex(u"abcde", {}, [] { return 1; });
  // Four reads leave the fourth literal, 'd', as the current token.
  for (int i = 0; i < 4; ++i) lex.GetToken();
  EXPECT_EQ(lex.Char(), U'd');
  lex.PushToken();
  EXPECT_EQ(lex.Char(), U'c');
  lex.PushToken();
  lex.PushToken();
  EXPECT_EQ(lex.Char(), U'a');
  // The last step back does nothing, because only three earlier states are kept.
  lex.PushToken();  // the ring holds three states: nothing more to return to
  EXPECT_EQ(lex.Char(), U'a');
  lex.GetToken();
  EXPECT_EQ(lex.Char(), U'b');
  // The returned positions are one-based. 'b' is the second character, so its token starts at 2
  // and reading stops at 3.
  EXPECT_EQ(lex.GetTokenStartPosition(), 2);
  EXPECT_EQ(lex.GetCurrentPosition(), 3);
}

TEST(LexerTest, PushTokenRestoresContextAndOptionStack) {
  // After "[" and "a", reading "]" switches the lexer from char-class context back to normal
  // context.
  TRELex lex(u"[a]b", {}, [] { return 1; });
  lex.GetToken();
  lex.GetToken();
  lex.PushOptions();
  lex.GetToken();
  EXPECT_EQ(lex.Token(), tkCharClassEnd);
  EXPECT_EQ(lex.Context(), ctNormal);
  // Stepping back restores the context as well, so the next read sees "]" as the class end again
  // rather than as a literal.
  lex.PushToken();
  EXPECT_EQ(lex.Context(), ctCharClass);
  lex.PopOptions();
  lex.GetToken();
  EXPECT_EQ(lex.Token(), tkCharClassEnd);
}

TEST(LexerTest, OptionStack) {
  // PushOptions saves {m} before "(?i)" is applied, and PopOptions brings it back. A pop on an
  // empty stack leaves the options as they are.
  TRELex lex(u"(?i)", {roMultiLine}, [] { return 1; });
  lex.PushOptions();
  lex.GetToken();
  lex.UpdateOptions();
  EXPECT_EQ(lex.Options(), (TREOptions{roMultiLine, roIgnoreCase}));
  // The compare options follow the regex options: ignore case is set in both.
  EXPECT_TRUE(lex.GetRECompareOptions().Contains(coIgnoreCase));
  lex.PopOptions();
  EXPECT_EQ(lex.Options(), TREOptions{roMultiLine});
  lex.PopOptions();  // empty stack: no effect
  EXPECT_EQ(lex.Options(), TREOptions{roMultiLine});
  lex.PushOptions();
  // Clearing the list drops the {m} just saved. The following UpdateOptions applies the last
  // token's i again, and nothing is left for the pop to restore.
  lex.ClearOptionList();
  lex.UpdateOptions();
  lex.PopOptions();  // nothing left to restore
  EXPECT_EQ(lex.Options(), (TREOptions{roMultiLine, roIgnoreCase}));
}

TEST(LexerTest, AssignCopiesTheWholeState) {
  // The source has applied "(?i)" and saved {i} before the copy. Assign brings the input,
  // position, options, token ring and option stack across, so the copy folds 'a' to 'A', can step
  // back a token and can pop {i}.
  TRELex first(u"(?i)ab", {}, [] { return 1; });
  first.GetToken();
  first.UpdateOptions();
  first.PushOptions();
  TRELex copy(u"", {}, [] { return 1; });
  copy.Assign(first);
  copy.GetToken();
  EXPECT_EQ(copy.Char(), U'A');
  copy.PushToken();
  copy.GetToken();
  copy.GetToken();
  EXPECT_EQ(copy.Char(), U'B');
  copy.PopOptions();
  EXPECT_EQ(copy.Options(), TREOptions{roIgnoreCase});
}

TEST(LexerTest, ErrorTextCarriesTokenAndMarkedPattern) {
  // Each message shows the offending text, then a message, then the pattern marked with "<--"
  // where lexing stopped, followed by the unread rest.
  EXPECT_EQ(LexError("ab(?Zc"), "(?Z...認識できない正規表現です; ab(?Z <-- c");
  EXPECT_EQ(LexError("\\x4"), "\\x4...16進数が必要です; \\x4 <-- ");
  EXPECT_EQ(LexError("\\xZ"), "\\xZ...16進数が必要です; \\xZ <-- ");
  EXPECT_EQ(LexError("\\x{110000}"), "\\x{110000}...コードポイントの範囲を超えています; \\x{110000} <-- ");
  EXPECT_EQ(LexError("a{3"), "{3... { がマッチしません; a{3 <-- ");
  EXPECT_EQ(LexError("[z-a]"), "文字クラスの範囲指定が違います [z-a]; [z-a <-- ]");
  EXPECT_EQ(LexError("[[:Alpha:]]"), "[:Alpha:] はPOSIXクラスではありません; [[:Alpha:] <-- ]");
  EXPECT_EQ(LexError("\\Qab"), " [ がマッチしません; \\Qab <-- ");
  EXPECT_EQ(LexError("\\p{Nope}"), "{Nope} はプロパティではありません; \\p{Nope} <-- ");
}

}  // namespace
}  // namespace mxre
