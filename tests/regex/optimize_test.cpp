#define PCRE2_CODE_UNIT_WIDTH 16
#include <gtest/gtest.h>
#include <pcre2.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "regex/testing/stage_access.h"
#include "regex/mx_regexp.h"
#include "regex/offset_literals.h"
#include "regex/quick_search.h"
#include "regex/unicode/char_fold.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

struct TModeCase {
  const char16_t* Pattern;
  TREOptions Options;
  TRELeadCharMode Lead;
  TREPreMatchMode PreMatch;
};

TEST(Optimize, LeadAndPreMatchModes) {
  const TModeCase cases[] = {
      {u"abc", {}, lcmSimple, pmNone},
      {u"abc\\d", {}, lcmFirstLiteral, pmNone},
      {u"\\d+円", {}, lcmMap, pmTail},
      {u"^foo", {roMultiLine}, lcmLineTop, pmNone},
      {u"^foo", {}, lcmTextTop, pmNone},
      {u"\\Afoo|\\Abar", {}, lcmTextTop, pmNone},
      {u"[ab]x|cy", {}, lcmMap, pmNone},
      {u"\\d\\dx", {}, lcmAnchor, pmNone},
      {u"\\w+@example\\.jp", {}, lcmMap, pmTail},
      {u"x?y\\d", {}, lcmAnchor, pmNone},
      {u"x?[yz]\\d", {}, lcmMap, pmNone},
      // A tail literal may not cut the window a look-ahead must see; where
      // it no longer occurs, the search still ends.
      {u"\\w+(?=\\.)abc", {}, lcmMap, pmExitst},
      {u"(?:(2{1,2}+|)\\H\\1?)*\\n", {}, lcmNone, pmExitst},
      {u"(?=\\w)\\w+x\\d+", {}, lcmMap, pmExitst},
      {u"\\d+a|\\d+b", {}, lcmMap, pmBranch},
      // Set codes, assertions and look-behinds in front still give a map.
      {u"\\b(?:hotel|inn|ryokan)\\b", {roIgnoreCase}, lcmLiteralSet, pmNone},
      // A map of a few characters scans faster than several literals.
      {u"\\b(?:bed|room)\\b", {roIgnoreCase}, lcmMap, pmBranch},
      {u"(?<=￥)\\d+", {}, lcmBehindLiteral, pmNone},
      {u"(?<=Dr\\. )\\w+", {roIgnoreCase}, lcmBehindLiteral, pmNone},
      // Under the width fold the literal's span varies; alternatives are no literal.
      {u"(?<=ｶﾞ)\\d+", {roIgnoreWidth}, lcmMap, pmNone},
      {u"(?<=a|b)\\d+", {}, lcmMap, pmNone},
      {u"(?<!￥)\\d+", {}, lcmMap, pmNone},
      {u"[\\w.+-]+@\\w+", {}, lcmMap, pmExitst},
  };
  for (const TModeCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(TREStageAccess::Plan(regExp).LeadCharMode, c.Lead) << WideToUtf8(c.Pattern);
    EXPECT_EQ(TREStageAccess::Plan(regExp).PreMatchMode, c.PreMatch) << WideToUtf8(c.Pattern);
  }
}

TEST(Optimize, NoOptimisationWhenSwitchedOff) {
  TMxRegExp regExp;
  regExp.Optimize = opCompileOnly;
  regExp.SetExpression(u"abc");
  regExp.Compile();
  EXPECT_EQ(TREStageAccess::Plan(regExp).LeadCharMode, lcmNone);
  EXPECT_TRUE(regExp.Exec(u"xxabc"));
  EXPECT_EQ(regExp.Groups()[0].GetIndex(), 3);
}

struct TStartCase {
  const char16_t* Pattern;
  const char16_t* Subject;
  TREOptions Options;
  int Index;  // 0 = no match
  int Length;
};

// Each lead mode must find the same leftmost match the plain search finds.
TEST(Optimize, StartPositionsFindTheLeftmostMatch) {
  const TStartCase cases[] = {
      {u"abc", u"xxabcx", {}, 3, 3},
      {u"abc", u"xxABcx", {roIgnoreCase}, 3, 3},
      {u"abc\\d", u"abcx abc7", {}, 6, 4},
      {u"abc\\d", u"xyz", {}, 0, 0},
      {u"\\d+円", u"1234 ドル", {}, 0, 0},
      {u"\\d+円", u"x12円 34円", {}, 2, 3},
      {u"^foo", u"a\nfoo", {roMultiLine}, 3, 3},
      {u"^$", u"a\n\nb", {roMultiLine}, 3, 0},
      {u"^foo", u"a\nfoo", {}, 0, 0},
      {u"[ab]x|cy", u"zzcy", {}, 3, 2},
      {u"[ab]x|cy", u"zzBX", {roIgnoreCase}, 3, 2},
      // Two negated classes: a character one rejects may start the other.
      {u"[^a]x|[^b]y", u"ay", {}, 1, 2},
      {u"\\d\\dx", u"ab12x", {}, 3, 3},
      {u"\\d\\dx", u"x12", {}, 0, 0},
      {u"x?y\\d", u"zzxy1", {}, 3, 3},
      {u"x?y\\d", u"zy1", {}, 2, 2},
      {u".*abc", u"zz\nxabc", {}, 4, 4},
      {u"\\w+@example\\.jp", u"to: me@example.jp, you@example.jp", {}, 5, 13},
      {u"\\d+a|\\d+b", u"12c 34b", {}, 5, 3},
      {u"(?<=\\d)円", u"12円", {}, 3, 1},
  };
  for (const TStartCase& c : cases) {
    for (TOptimizeKind optimize : {opBoth, opNone}) {
      TMxRegExp regExp;
      regExp.Optimize = optimize;
      regExp.SetOptionSet(c.Options);
      regExp.SetExpression(c.Pattern);
      const bool matched = regExp.Exec(c.Subject);
      EXPECT_EQ(matched, c.Index != 0) << WideToUtf8(c.Pattern) << " optimize " << optimize;
      EXPECT_EQ(regExp.Groups()[0].GetIndex(), c.Index) << WideToUtf8(c.Pattern) << " optimize " << optimize;
      EXPECT_EQ(regExp.Groups()[0].GetLength(), c.Length) << WideToUtf8(c.Pattern) << " optimize " << optimize;
    }
  }
}

// The first match as (1-based index, length), (0, 0) when there is none.
std::pair<int, int> FirstMatch(const char16_t* pattern, const char16_t* subject, TREOptions options,
                               TOptimizeKind optimize) {
  TMxRegExp regExp;
  regExp.Optimize = optimize;
  regExp.SetOptionSet(options);
  regExp.SetExpression(pattern);
  regExp.OnCallout = [](TMxRegExp&, PCalloutData, bool& isMatch, int& matchLength) {
    isMatch = true;
    matchLength = 1;
  };
  if (!regExp.Exec(subject)) return {0, 0};
  return {regExp.Groups()[0].GetIndex(), regExp.Groups()[0].GetLength()};
}

std::pair<int, int> Pcre2FirstMatch(const char16_t* pattern, const char16_t* subject) {
  const std::u16string text = pattern;
  const std::u16string input = subject;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), PCRE2_UTF, &error, &offset, nullptr);
  if (code == nullptr) return {-1, -1};
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const int result = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, 0, data, nullptr);
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
  const std::pair<int, int> match =
      result > 0 ? std::pair<int, int>{static_cast<int>(vector[0]) + 1, static_cast<int>(vector[1] - vector[0])}
                 : std::pair<int, int>{0, 0};
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return match;
}

struct TModeAgreementCase {
  const char16_t* Pattern;
  const char16_t* Subject;
  TREOptions Options;
  int Index;  // 0 = no match
  int Length;
  bool ComparedWithPcre2;
};

void ExpectSameInEveryMode(const TModeAgreementCase& c) {
  const std::string where = WideToUtf8(c.Pattern) + " over \"" + WideToUtf8(c.Subject) + "\"";
  for (TOptimizeKind optimize : {opNone, opCompileOnly, opRuntimeOnly, opBoth}) {
    EXPECT_EQ(FirstMatch(c.Pattern, c.Subject, c.Options, optimize), std::make_pair(c.Index, c.Length))
        << where << " optimize " << int{optimize};
  }
  if (c.ComparedWithPcre2) {
    EXPECT_EQ(Pcre2FirstMatch(c.Pattern, c.Subject), std::make_pair(c.Index, c.Length)) << where << " (PCRE2)";
  }
}

// Cases where a search optimisation once changed the answer.
TEST(Optimize, SameAnswerWhateverTheOptimisation) {
  const TModeAgreementCase cases[] = {
      // Under the width fold a bare ｶ is カ, which [^ガ] accepts.
      {u"[^ガ]", u"ｶ", {roIgnoreWidth}, 1, 1, false},
      {u"[^ガ]", u"ｶﾞ", {roIgnoreWidth}, 2, 1, false},
      // The handler takes one character: the literal is not at the start.
      {u"(?C1)b", u"xb", {}, 1, 2, false},
      {u"x(?C1)\\d\\d", u"x.12", {}, 1, 4, false},
      // A possessive '.*' gives nothing back.
      {u".*+a", u"aaa", {}, 0, 0, true},
      {u"(?s).*+a", u"aaa", {}, 0, 0, true},
      // \X takes a base character with all its marks and \R a CR LF pair:
      // what follows them is at no fixed offset from the start.
      {u"\\Xz", u"a\u0301z", {}, 1, 3, true},
      {u"\\X\\X!", u"-\uFE00a\u0301\u0302!", {}, 1, 6, true},
      {u"\\R!", u"a\r\n!", {}, 2, 3, true},
      // µ folds to U+039C, whose own variants do not lead back to µ.
      {u"a|\u00B5", u"x\u00B5", {roIgnoreCase}, 2, 1, false},
      // A window ended after the last tail literal would let a possessive
      // loop or an atomic group give up what it takes past that point.
      {u"(?:ab)*+a", u"ab", {}, 0, 0, true},
      {u"(?>(?:ab)*)a", u"ab", {}, 0, 0, true},
      {u"(?:.*b)*+a", u"ab", {}, 0, 0, true},
      // A repeated callout calls the handler at each repetition.
      {u"(?:(?C1)){2}[^a]c", u"aabxc", {}, 2, 4, false},
      // A look-behind after a repeat may hold only at a shorter end.
      {u"a+(?<!aa)", u"aaa", {}, 1, 1, true},
      {u"\\w+(?=\\s+Street)", u"Baker Street", {}, 1, 5, true},
      // A verb reached before the first character must be reached at every
      // start the search would skip.
      {u"[x-z][^a][x-z]+?|(?<=(*COMMIT))k", u"AkAa", {}, 0, 0, false},
      // Also one after characters a look-ahead's body takes: they are
      // given back, so the verb still comes before the attempt's first.
      {u"(?!..(*SKIP:m))a|x", u"1x2", {}, 0, 0, false},
      // A verb's cut inside a possessive loop leaves the loop's later
      // entries above the cut: leaving the loop still drops them.
      {u"(?:a(*SKIP).*)*+.|.\\W", u"ab k", {}, 2, 1, true},
      {u"(?:a(*PRUNE).*)*+.|x", u"ab k", {}, 2, 1, true},
  };
  for (const TModeAgreementCase& c : cases) ExpectSameInEveryMode(c);
}

// A leading '.*' inside a group that is referenced back must not limit the
// starts to line tops: the referenced text depends on where the match starts.
TEST(Optimize, LeadingAnyInReferencedGroup) {
  const TModeAgreementCase cases[] = {
      {u"(.*)x\\1", u"abxb", {}, 2, 3, true},
      {u"((.*))x\\1", u"abxb", {}, 2, 3, true},
      {u"((.*)=)\\2", u"ab=b", {}, 2, 3, true},
      {u"(?<k>(.*))=\\k<k>", u"key=y", {}, 3, 3, true},
      {u"((.*))\\d\\2", u"a\nbc1c", {}, 4, 3, true},
      {u"(?s)((.*))x\\2", u"abxb", {}, 2, 3, true},
      // Referencing another group keeps the line-top start.
      {u".*x(a)\\1", u"zzxaa", {}, 1, 5, true},
  };
  for (const TModeAgreementCase& c : cases) ExpectSameInEveryMode(c);
}

// After a failed attempt that began with an unbounded one-character repeat
// the search jumps that repeat's run; the matches stay those of a search
// that tries every start.
TEST(Optimize, RunOfFailedLeadRepeatIsJumped) {
  const TModeAgreementCase cases[] = {
      {u"\\w+(?=円)", u"ab 1500円", {}, 4, 4, true},
      {u"[a-z]+@x", u"abc abc@x", {}, 5, 5, true},
      {u"\\w{3,}x", u"ab cdex", {}, 4, 4, true},
      {u"\\d*5", u"1234 45", {}, 6, 2, true},
      {u"[^,]+?;", u"ab,cd;", {}, 4, 3, true},
      {u"\\w+\\b(?<=c)", u"ab abc", {}, 4, 3, true},
  };
  for (const TModeAgreementCase& c : cases) ExpectSameInEveryMode(c);
}

// Every match of a find-all, as (1-based index, length); from `index`, in a
// window of `windowLength` units when that is above 0.
std::vector<std::pair<int, int>> AllMatches(const std::u16string& pattern, const std::u16string& subject,
                                            TREOptions options, TOptimizeKind optimize, int index = 1,
                                            int windowLength = 0) {
  TMxRegExp regExp;
  regExp.Optimize = optimize;
  regExp.SetOptionSet(options);
  regExp.SetExpression(pattern);
  regExp.SetInputString(subject);
  std::vector<std::pair<int, int>> matches;
  for (bool found = regExp.ExecPos(index, windowLength); found; found = regExp.ExecNext()) {
    matches.emplace_back(regExp.Groups()[0].GetIndex(), regExp.Groups()[0].GetLength());
  }
  return matches;
}

struct TStartModeCase {
  const char16_t* Pattern;
  TREOptions Options;
  const char16_t* Subject;
};

// The start searches built on folded literals, lead word boundaries and lead
// look-behind literals must find every match the plain search finds, from
// the subject start and from each later start, in the whole subject and in
// a window that begins there.
TEST(Optimize, StartSearchesFindWhatThePlainSearchFinds) {
  const TREOptions width{roIgnoreWidth};
  const TREOptions widthKana{roIgnoreWidth, roIgnoreKana};
  const TREOptions ignoreCase{roIgnoreCase};
  const TStartModeCase cases[] = {
      // Half-width katakana, sound marks joined on either side.
      {u"ホテル", width, u"ﾎﾃﾙ ホテル ﾎﾞﾃﾙ ﾎﾃﾙﾞ ほてる ﾎﾃﾙ"},
      {u"ホテル", widthKana, u"ﾎﾃﾙ ほてる ﾎﾟﾃﾙ ホﾃる"},
      {u"ボ", width, u"ﾎﾞ ﾎ ボ ﾎﾟ ﾎﾞﾞ ﾞ"},
      {u"ｶﾞｷ", width, u"ｶﾞｷ ｶｷ ガｷ ｶﾞキ ガギ"},
      {u"ﾞ", width, u"ｶﾞ ﾞ ゛ ｱﾞ"},
      {u"ａｂ", width, u"ab ＡＢ ａｂ aｂ"},
      // Case folds outside ASCII.
      {u"sa", ignoreCase, u"ſA SA sa ſa"},
      {u"k", ignoreCase, u"K k \u212A"},
      {u"σ", ignoreCase, u"σςΣ"},
      {u"hotel", ignoreCase, u"HOTEL hotel HoTeL hotels"},
      {u"\U00010428x", ignoreCase, u"\U00010400X \U00010428x \U00010400"},
      // Word boundaries at the subject's start and end.
      {u"\\b(?:ab|cd)\\b", ignoreCase, u"ab xab AB cd abcd CD"},
      {u"\\b", {}, u"ab c"},
      {u"\\B", {}, u"ab c"},
      {u"\\b\\d+", {}, u"12 a34 5"},
      {u"(\\b\\w)", {}, u"ab\U00020BB7c d"},
      // A boundary failed before a word character fails up to the word's end.
      {u"\\b[a-z]\\d", {}, u"ab1 a1 ba1 _a1 \u00E9a1 a1"},
      {u"\\b\\w+(?=\\s)", {}, u"abc\U00020BB7de St x\U00020BB7 St"},
      // Look-behind literals: overlapping, at the start, before surrogate pairs.
      {u"(?<=￥)\\d+", {}, u"￥12 ￥ 3 ￥￥45 12"},
      {u"(?<=aa)a", {}, u"aaaa"},
      {u"(?<=ab)", {}, u"abab"},
      {u"(?<=AB)c", ignoreCase, u"abc xABC ab"},
      {u"(?<=\U00020BB7)x", {}, u"\U00020BB7x \U00020BB7\U00020BB7x"},
      {u"(?<=x)\U00020BB7", {}, u"x\U00020BB7 \U00020BB7"},
      // Literals of lone surrogates: no attempt inside a pair.
      {u"(?<=\xD842)\xDFB7", {}, u"\U00020BB7 \xD842\xDFB7x"},
      {u"\xDFB7", {}, u"\U00020BB7 \xDFB7"},
      {u"\xDFB7\\d", {}, u"\U00020BB71 \xDFB7" u"2"},
      {u"\\K\xDFB7x", {}, u"\U00020BB7x \xDFB7x"},
      // A lone high surrogate literal matches the first half of a pair.
      {u"(?m)^\xD842.", {}, u"\U00020BB7\n\U00020BB7x\n\xD842"},
      // One-character look-behinds the search tests itself, also with an anchor literal.
      {u"(?<!\\d)0\\d{1,4}-\\d{4}(?!\\d)", {}, u"03-1234 103-1234 0-12345 ０3-1234 03-12345"},
      {u"(?<=\\d)円", {}, u"12円 円 ￥円"},
      {u"(?<![a-z])\\d\\dx", {}, u"12x a12x 123x"},
      {u"(?<!\U00020BB7)x", {}, u"\U00020BB7x ax x"},
      {u"(?<=[\U00020BB7a])x", {}, u"\U00020BB7x bx ax"},
      {u"(?<=.)\\d", {}, u"1\U00020BB72\n3"},
      {u"(?<=k)x", ignoreCase, u"Kx \u212Ax kX"},
      // Runs of a lead repeat without the unit that must follow it are passed over.
      {u"\\w+(?=円)", {}, u"ab 1500円 円 x円y 円円"},
      {u"[a-z]*(?=b)", {}, u"aab b ab"},
      {u"\\w+円", {}, u"12円34 円"},
      {u"[^,]+(?=\U00020BB7)", {}, u"ab\U00020BB7,c"},
      // The search jumps to the follower unit and walks back over the run.
      {u"[\\w.+-]+@\\w+", {}, u"a.b@c x@ @y a\U00020BB7b@c d,e@@f g@"},
      {u"\\w+(?=円)", {}, u"円円ab円 \U00020BB7円x"},
      {u".+x", {}, u"ab\ncx\n\U00020BB7x\xDFB7x"},
      {u"[a-c]+@", ignoreCase, u"AbC@ d@ cB@@"},
      {u"\\d*円", {}, u"12 34円 円 5"},
      {u"\\S+;", {}, u"a\U00020BB7\xD842;b c;"},
      // Lead maps of a few literal characters, wide ones too.
      {u"ホテル|ガ", width, u"ﾎﾃﾙ ｶﾞ ガ ｶ ホテル"},
      {u"温泉|旅館", {}, u"温泉 旅 館 旅館\U00020BB7温泉"},
      // Several lead literals searched one by one.
      {u"\\b(?:ab|cd|ef|gh|ij)\\b", ignoreCase, u"AB xab cd EFgh ij\U00020BB7ij gh"},
      {u"(?:ab|b|abc|d)x", ignoreCase, u"abx bx abcx ABCX aabx dx"},
      {u"(?:ｶﾞ|ホ|x|y)z", width, u"ガz ｶﾞz ﾎz ホz xz ｙz"},
      // Repeat ends where what follows fails its first test are passed over.
      {u"\\b\\w+(?=\\s+St)", {}, u"a b  St ab\tSt St"},
      {u"\\d+(?=\\d{2}円)", {}, u"1234円 12円 5円"},
      {u"\\w+(\\d)", {}, u"ab1 c 22 \U00020BB73"},
      {u"\\S+(?=(?i)X)", {}, u"abx cdX \U00020BB7x"},
      // Line tops filtered by the lead map.
      {u"(?m)^\\d+x", {}, u"1x\nax\n\n22x\r\n3x"},
      {u"(?m)^(?:a|\\d)", {}, u"b\na\n1\n\U00020BB7\n"},
      {u"(?m)^\U00020BB7", {}, u"\U00020BB7\n\U00020BB7"},
      {u"(?m)^\\d", {}, u"1\r\n2\r3\u20284\u00855\u000b6\u000c7\u20298\n"},
      {u"(?m)^[a\\d]", {}, u"\n\na\n\U00020BB7\n１\n\n"},
      // Runs of classes of a few unit ranges, found by vector scans.
      {u"[ぁ-ん]+", {}, u"ひらがなカタカナ\U00020BB7ぁんゔ"},
      {u"[ぁ-ん]{2,3}", {}, u"あいうえおか きくけこ"},
      {u"[^ぁ-ん]+", {}, u"ab\U00020BB7cあ\xD842い\xDFB7"},
      {u"[^ぁ-ん]+?x", {}, u"abあ\U00020BB7xい"},
      {u"[a-cX-Z]+", ignoreCase, u"AbCxyZd"},
      {u"[ｱ-ｳ]+", width, u"ｱｲｳアイウｶﾞ"},
      {u"[ア-ウ]+", widthKana, u"アいｳエ"},
      // Attempts passed over when their first units fail the fixed-offset
      // prefix; a surrogate in the way, or a fold, leaves it to the attempt.
      {u"\\d{2}\\w-(?:a|b)", {}, u"12x-a 12\U00020BB7-b 1\U00020BB7x-a 123-b"},
      {u"a.b(?:c|d)", {}, u"axbc a\U00020BB7bd a\xD842" u"bc"},
      {u"(?m)^(?:WARN|ERROR)\\b(?:x|y)?", {}, u"WARN\nERRORS\nERROR\nWARNING\n\U00020BB7WARN"},
      {u"(?:WARN|ERR)\\s(?:a|b)", ignoreCase, u"warn a Err b ERR  a"},
      {u"[ｶｷ]\\d(?:a|b)", width, u"ｶﾞ1a ｶ1a カ2b"},
      {u"[a-c]{2}\\d(?:x|y)", ignoreCase, u"AB1x Bc2y ab3 ad1x"},
      // Fixed counts before what could take their characters.
      {u"〒\\s?\\d{3}-?\\d{4}", {}, u"〒1234567 〒 123-4567 〒123-45678 〒12-34567"},
      {u"(\\w{2})\\w*\\1", {}, u"abcab abab aa"},
  };
  for (const TStartModeCase& c : cases) {
    const std::u16string subject = c.Subject;
    for (int index = 1; index <= static_cast<int>(subject.size()); ++index) {
      for (int window : {0, static_cast<int>(subject.size()) - index + 1}) {
        EXPECT_EQ(AllMatches(c.Pattern, subject, c.Options, opBoth, index, window),
                  AllMatches(c.Pattern, subject, c.Options, opNone, index, window))
            << WideToUtf8(c.Pattern) << " over \"" << WideToUtf8(subject) << "\" from " << index << " window "
            << window;
      }
    }
  }
}

// Literals at a fixed offset from every match start are searched for
// where the steps before them all take fixed numbers of characters, and
// only then: not where a fold may change a literal's or a character's
// length, a leaf's length varies, or a verb, callout, call or accept could
// make an attempt that was left out matter.
TEST(Optimize, OffsetLiteralsOnlyWhereEveryMatchHasOneAtItsOffset) {
  struct TOffsetCase {
    const char16_t* Pattern;
    TREOptions Options;
    int Offset;  // -1: another lead mode
  };
  const TOffsetCase cases[] = {
      {u"(?m)^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} (?:WARN|ERROR)\\b", {}, 24},
      {u"(?m)^\\d{4}-\\d{2} (?:WARN|WAIT)\\b", {}, 8},
      {u"(?m)^\\d{2}(?:abc|de)", {}, -1},  // line tops may be fewer than two-unit literals
      {u"(?m)^\\d{2}(?:abc|def)", {}, 2},
      {u"\\d{2}(?:ab|cd)", {}, 2},
      {u"(?<!x)(\\w)\\w(?=\\d)ホテル", {}, 2},
      {u"(\\w)\\w(?:ab|cd)\\1", {}, 2},
      {u"\\d{2}(?:ab|)cd", {}, 2},
      {u"(?i:[a-z]{2})(?:WARN|ERROR)", {}, 2},
      {u"\\d\\b-(?!x)[^a]{3}ERROR", {}, 5},
      {u"(?i)\\d{2} (?:warn|error)", {}, -1},
      {u"\\d{2} (?:WARN|ERROR)", {roIgnoreWidth}, -1},
      {u"\\d{2,3}(?:WARN|ERROR)", {}, -1},
      {u"\\R(?:WARN|ERROR)", {}, -1},
      {u"\\X(?:WARN|ERROR)", {}, -1},
      {u"(\\d)\\1(?:WARN|ERROR)", {}, -1},
      {u"\\d{2}-\\d", {}, -1},
      {u"\\d{2}ab(?>\\d)xyz", {}, -1},  // the anchor literal is longer
      {u"(?:WARN|ERROR)\\d", {}, -1},
      {u"\\d{2}(?C1)(?:WARN|ERROR)", {}, -1},
      {u"\\d{2}(?:WARN|ERROR)(*SKIP)x", {}, -1},
      {u"\\d{2}(?:WARN|ERROR)(*COMMIT)x", {}, -1},
      {u"\\d{2}(?:WARN|ERROR)(*ACCEPT)", {}, -1},
      {u"(\\d)(?1)(?:WARN|ERROR)", {}, -1},
      {u"\\d(?:a|bc)(?:WARN|ERROR)", {}, -1},
  };
  for (const TOffsetCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    const TRESearchPlan& plan = TREStageAccess::Plan(regExp);
    EXPECT_EQ(plan.LeadCharMode == lcmOffsetLiterals ? plan.OffsetLiterals.Offset() : -1, c.Offset)
        << WideToUtf8(c.Pattern);
  }
}

// The scan for the offset literals stops at every occurrence of each of
// them, overlapping ones and ones that share a beginning too, never at one
// that ends past the end; texts it cannot scan for together are refused.
TEST(Optimize, OffsetLiteralScanStopsAtEveryOccurrence) {
  TREOffsetLiterals literals;
  ASSERT_TRUE(literals.Set({u"WARN", u"ERROR", u"WA"}, 3));
  EXPECT_EQ(literals.Offset(), 3);
  EXPECT_EQ(literals.ShortestLength(), 2);
  const std::u16string subject = u"xWARNERRORWA\U00020BB7ERRO WWA ERRORERROR WAR";
  std::vector<int> found;
  const char16_t* end = subject.data() + subject.size();
  for (const char16_t* p = literals.Find(subject.data(), end); p != nullptr; p = literals.Find(p + 1, end)) {
    found.push_back(static_cast<int>(p - subject.data()));
  }
  EXPECT_EQ(found, (std::vector<int>{1, 5, 10, 20, 23, 28, 34}));
  EXPECT_EQ(literals.Find(subject.data() + 34, subject.data() + 35), nullptr);
  EXPECT_FALSE(literals.Set({u"ab", u"c"}, 1));
  EXPECT_FALSE(literals.Set({u"ab", u"cd", u"ef", u"gh", u"ij"}, 1));
  EXPECT_FALSE(literals.Set({u"ab", u"cb", u"eb", u"gb", u"ib"}, 1));
  EXPECT_TRUE(literals.IsEmpty());
  // Units that differ everywhere else are passed over for two offsets that fit.
  ASSERT_TRUE(literals.Set({u"abx", u"cbx", u"ebx", u"gbx", u"ibx"}, 1));
  const std::u16string more = u"abx ib ibxgbx";
  EXPECT_EQ(literals.Find(more.data(), more.data() + more.size()), more.data());
  EXPECT_EQ(literals.Find(more.data() + 1, more.data() + more.size()), more.data() + 7);
}

// The search for literals at a fixed offset steps back from each
// occurrence; with surrogates between, a pair may be one character or, to
// a lone surrogate literal, two. It must find every match the plain search
// finds, from every start, in windows that end early too.
TEST(Optimize, OffsetLiteralSearchFindsWhatThePlainSearchFinds) {
  const TStartModeCase cases[] = {
      {u"(?m)^\\d{2}:\\d{2} (?:WARN|ERROR)\\b", {},
       u"12:34 WARN\n12:34 INFO\r\n99:99 ERROR x\u202810:00 ERRORS\u0085 1:23 WARN\n12:34 WARNING\n12:34 ERROR"},
      {u".{3}(?:ab|cd)", {}, u"x\U00020BB7yab \U00020BB7\U00020BB7\U00020BB7cd \xD842" u"ab abab \xDFB7" u"cdcd"},
      {u".\xD842.(?:ab|cd)", {}, u"yx\U00020BB7" u"ab \U00020BB7\U00020BB7" u"cd x\xD842" u"xcd"},
      {u".\xDFB7(?:ab|cd)", {}, u"\U00020BB7" u"ab x\xDFB7" u"cd \U00020BB7\U00020BB7" u"cd"},
      {u"(?<=x|y)\\d{2}(?:ab|cd)", {}, u"x12ab 12cd x34cdab xx56ab"},
      {u"(?=\\d)\\w{2}(?:ab|cd)(?!e)", {}, u"12ab 1xcde 34cd a1ab 12abab"},
      {u"(\\w)\\w(?:ab|cd)\\1", {}, u"xyabx xycdx xyaby 12cd1"},
      {u"\\w\\w(?:ab|)cd", {}, u"xyabcd xycd xyab 12abcdcd"},
      {u"(?i:[k-l]{2})(?:ab|cd)", {}, u"kKab \u212Akcd KK ab kkAB"},
      {u"\\d\\b-(?!x)[^a]{3}ERROR", {}, u"1-bcdERROR 1-\U00020BB7" u"bcERROR 12-xyzERROR 1-abcERROR"},
      {u"[^,]{2}ホテル", {}, u"ab ホテル \U00020BB7ホテル,xホテルホテル"},
  };
  for (const TStartModeCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(TREStageAccess::Plan(regExp).LeadCharMode, lcmOffsetLiterals) << WideToUtf8(c.Pattern);
    const std::u16string subject = c.Subject;
    for (int index = 1; index <= static_cast<int>(subject.size()); ++index) {
      const int rest = static_cast<int>(subject.size()) - index + 1;
      for (int window : {0, rest, rest - 3}) {
        if (window < 0) continue;
        EXPECT_EQ(AllMatches(c.Pattern, subject, c.Options, opBoth, index, window),
                  AllMatches(c.Pattern, subject, c.Options, opNone, index, window))
            << WideToUtf8(c.Pattern) << " over \"" << WideToUtf8(subject) << "\" from " << index << " window "
            << window;
      }
    }
  }
}

// Many lead literals are asked through a tree of them: words that are
// prefixes of others, shared beginnings, a lone surrogate and a pair; under
// a fold the tree is not built and the plain lead map serves.
TEST(Optimize, LeadTreeOfManyLiteralsFindsWhatThePlainSearchFinds) {
  std::u16string words = u"ab|abc|abd|b|bcd|\U00020BB7x|\xD842|温泉|温泉旅館";
  for (char16_t c = u'e'; c <= u'z'; ++c) words += std::u16string(u"|") + c + c + u'q';
  const std::u16string subject = u"abcd abd xab bcd bc ppqq zzq 温泉旅館 \U00020BB7x \xD842y Abc ABD ZZQ";
  struct TTreeCase {
    std::u16string Pattern;
    TREOptions Options;
    bool Tree;
  };
  const TTreeCase cases[] = {
      {words, {}, true},
      {u"\\b(?:" + words + u")\\b", {}, true},
      {u"(?:" + words + u")\\d?y", {}, true},
      {words, {roIgnoreCase}, false},
  };
  for (const TTreeCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(!TREStageAccess::Plan(regExp).LeadTrie.IsEmpty(), c.Tree) << WideToUtf8(c.Pattern);
    for (int index = 1; index <= static_cast<int>(subject.size()); ++index) {
      EXPECT_EQ(AllMatches(c.Pattern, subject, c.Options, opBoth, index),
                AllMatches(c.Pattern, subject, c.Options, opNone, index))
          << WideToUtf8(c.Pattern) << " from " << index;
    }
  }
}

// Attempts of a program that is not straight begin with the units of its
// fixed-offset prefix: through group begins, counted repeats, zero-width
// tests and one alternation of plain literals.
TEST(Optimize, AttemptPrefixOfFixedOffsets) {
  struct TPrefixCase {
    const char16_t* Pattern;
    TREOptions Options;
    bool Prefix;
  };
  const TPrefixCase cases[] = {
      {u"(?m)^\\d{4}-\\d{2} (?:WARN|WAIT)\\b", {}, true},
      {u"(?m)^\\d{4}-\\d{2} (?:WARN|ERROR)\\b", {}, false},  // straight: one literal can match
      {u"\\b(?:hotel|inn)\\b", {roIgnoreCase}, false},
      {u"(\\d)x(?:a|ab)\\1", {}, true},
      {u"(\\d)x(?:a|b)\\1", {}, false},  // straight
      {u"(?=a)\\S*(?:a|b)", {}, false},
      {u"[ｶｷ]\\d(?:a|b)", {roIgnoreWidth}, false},
      {u"\\d{3}", {}, false},  // straight: its own first steps serve
      {u"\\b\\d{1,3}(?:\\.\\d{1,3}){3}\\b", {}, false},  // one offset: the lead map's own
  };
  for (const TPrefixCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(!TREStageAccess::Plan(regExp).AttemptPrefix.IsEmpty(), c.Prefix) << WideToUtf8(c.Pattern);
  }
}

// Lead maps answer wide units from a table once a scan has looked up
// enough of them; a long subject of wide text makes the search build it
// part-way, and the matches must stay those of the plain search.
TEST(Optimize, LeadMapOverLongWideText) {
  const char16_t* const pieces[] = {u"ホテル", u"１２", u"3", u"ぁ", u"ん", u"\U00020BB7", u"Ａ", u"ａ",
                                    u"円",     u"é",   u"\u3000", u"Tokyo", u"onsen", u"éclair", u"\u212Aanazawa",
                                    u"Ａｔａｍｉ", u"\u0178es"};
  std::u16string subject;
  for (unsigned i = 0; subject.size() < 120000; i = i * 7 + 3) subject += pieces[i % std::size(pieces)];
  const TStartModeCase cases[] = {
      {u"\\d+", {}, nullptr},
      {u"[ぁ-ん]+", {}, nullptr},
      {u"[a-z]\\d", {roIgnoreCase, roIgnoreWidth}, nullptr},
      {u"[^\\d\\w]円", {}, nullptr},
      {u"\\w円", {}, nullptr},
      // Word lists of more words than a literal set takes, beginning with
      // units below 256 only (wide text is passed over a block at a time),
      // or, under ignore case or width, also with wide forms of them.
      {u"Sakura|Tokyo|onsen|Hotel|Beppu|Grand|Midori|Kanazawa|Umeda|Atami|ryokan|Ichi|Nara|Wakayama|Zao|"
       u"Fuji|Chiba|Daisen|éclair|ÿes",
       {}, nullptr},
      {u"Sakura|Tokyo|onsen|Hotel|Beppu|Grand|Midori|Kanazawa|Umeda|Atami|ryokan|Ichi|Nara|Wakayama|Zao|"
       u"Fuji|Chiba|Daisen|éclair|ÿes",
       {roIgnoreCase}, nullptr},
      {u"Sakura|Tokyo|onsen|Hotel|Beppu|Grand|Midori|Kanazawa|Umeda|Atami|ryokan|Ichi|Nara|Wakayama|Zao|"
       u"Fuji|Chiba|Daisen|éclair|ÿes",
       {roIgnoreWidth}, nullptr},
  };
  for (const TStartModeCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetOptionSet(c.Options);
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    const TRELeadCharMode mode = TREStageAccess::Plan(regExp).LeadCharMode;
    EXPECT_TRUE(mode == lcmMap || mode == lcmAnchor) << WideToUtf8(c.Pattern);
    EXPECT_EQ(AllMatches(c.Pattern, subject, c.Options, opBoth), AllMatches(c.Pattern, subject, c.Options, opNone))
        << WideToUtf8(c.Pattern);
  }
}

struct TSkipCase {
  const char16_t* Pattern;
  const char16_t* Subject;
  TRELeadCharMode Lead;
};

// An attempt that fails behind (*SKIP) moves the next start to the skip
// position whatever the search strategy; starting earlier would find the
// match each of these subjects hides after the first attempt.
TEST(Optimize, SkipPositionHonouredByEveryLeadMode) {
  const TSkipCase cases[] = {
      {u"a(?:a(*SKIP)b|c)", u"aac", lcmFirstLiteral},
      {u".(?:\\d(*SKIP)x|y)", u"12y", lcmHasLead},
      {u"[12](?:[12](*SKIP)x|y)", u"12y", lcmMap},
      {u"(?m)^(?:a\na(*SKIP)x|a)", u"a\na\n", lcmLineTop},
      {u"(?=.)(?:\\d\\d(*SKIP)x|\\dy)", u"12y", lcmNone},
  };
  for (const TSkipCase& c : cases) {
    TMxRegExp regExp;
    regExp.SetExpression(c.Pattern);
    regExp.Compile();
    EXPECT_EQ(TREStageAccess::Plan(regExp).LeadCharMode, c.Lead) << WideToUtf8(c.Pattern);
    ExpectSameInEveryMode({c.Pattern, c.Subject, {}, 0, 0, true});
  }
}

// A verb that a match passed belongs to that search: the next search of a
// find-all starts afresh, also where its first starts are passed over
// before an attempt is set up.
TEST(Optimize, VerbOfAMatchDoesNotReachTheNextSearch) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u".WE(*COMMIT)", u"KWEa1WE"},
      {u"\\w{2}(?:ab|cd)(*COMMIT)", u"xyab 12cd"},
      {u"[^a]ab(*COMMIT)", u"xab aab yab"},
  };
  for (const auto& [pattern, subject] : cases) {
    const auto expected = AllMatches(pattern, subject, {}, opNone);
    EXPECT_GE(expected.size(), 2u) << WideToUtf8(pattern);
    for (TOptimizeKind optimize : {opRuntimeOnly, opBoth}) {
      EXPECT_EQ(AllMatches(pattern, subject, {}, optimize), expected) << WideToUtf8(pattern) << " optimize " << optimize;
    }
  }
}

TEST(Optimize, LiteralLeadSearchSkipsSubjectsWithoutIt) {
  TMxRegExp regExp;
  regExp.SetExpression(u"abc(?C1)\\d");
  int callouts = 0;
  regExp.OnCallout = [&](TMxRegExp&, PCalloutData, bool& isMatch, int&) {
    ++callouts;
    isMatch = true;
  };
  EXPECT_FALSE(regExp.Exec(u"xxxxxxxxxx ab c"));
  EXPECT_EQ(callouts, 0);
  EXPECT_TRUE(regExp.Exec(u"abcx abc1"));
  EXPECT_EQ(callouts, 2);
}

TEST(Optimize, RepeatBecomesPossessiveOnlyWhenNothingCanOverlap) {
  auto repeatKind = [](const char16_t* pattern) {
    TMxRegExp regExp;
    regExp.SetExpression(pattern);
    regExp.Compile();
    return TREStageAccess::Program(regExp).LoopStates.front().Transition->LoopKind;
  };
  EXPECT_EQ(repeatKind(u"a*b"), lkPossessive);
  EXPECT_EQ(repeatKind(u"a*a"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*"), lkPossessive);
  // Every alternative of the continuation counts, not only the first.
  EXPECT_EQ(repeatKind(u"a*(?:b|a)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"\\d+(?:x|\\d)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*c?a"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*$"), lkGreedy);
  EXPECT_EQ(repeatKind(u"\\d+円"), lkPossessive);
  // A fixed count has nothing to give back, whatever follows; a range has.
  EXPECT_EQ(repeatKind(u"\\d{3}-?\\d"), lkPossessive);
  EXPECT_EQ(repeatKind(u"\\d{3}\\d"), lkPossessive);
  EXPECT_EQ(repeatKind(u"\\d{2,3}\\d"), lkGreedy);
  EXPECT_EQ(repeatKind(u"\\d{3}?\\d"), lkReluctant);
  // Behind a look-ahead the body must start with the character given back;
  // behind any look-around what follows must too, and the end of the
  // pattern proves nothing there: the look-around may hold at a shorter end.
  EXPECT_EQ(repeatKind(u"\\w+(?=\\s+Street)"), lkPossessive);
  EXPECT_EQ(repeatKind(u"\\w+(?=円)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a+(?!b)c"), lkPossessive);
  EXPECT_EQ(repeatKind(u"a+(?<!aa)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a+(?=a*b)"), lkGreedy);
  EXPECT_EQ(repeatKind(u"a*(?:(?=b)x)*c"), lkPossessive);
  // Through an optional general loop, and a class against a set code.
  EXPECT_EQ(repeatKind(u"[a-z0-9]*(?:\\s[^>]*)?>"), lkPossessive);
  EXPECT_EQ(repeatKind(u"[a-z\\t]*(?:\\s[^>]*)?>"), lkGreedy);
  EXPECT_EQ(repeatKind(u"[a-z]*(?:\\w-)*!"), lkGreedy);
  // The end of a loop of at most one iteration can only leave it.
  auto lastRepeatKind = [](const char16_t* pattern) {
    TMxRegExp regExp;
    regExp.SetExpression(pattern);
    regExp.Compile();
    return TREStageAccess::Program(regExp).LoopStates.back().Transition->LoopKind;
  };
  EXPECT_EQ(lastRepeatKind(u"(?:x[^>]*)?>"), lkPossessive);
  EXPECT_EQ(lastRepeatKind(u"(?:x[^>]*){0,2}>"), lkGreedy);
}

// A general loop gives back only by ending before an iteration, which began
// with its body's first character: a loop of one one-character code, or an
// optional one whose body has no choices, is possessive when nothing that
// follows can start with that character.
TEST(Optimize, GeneralLoopBecomesPossessiveOnlyWhenGivingBackCannotHelp) {
  auto outerLoopKind = [](const char16_t* pattern) {
    TMxRegExp regExp;
    regExp.SetExpression(pattern);
    regExp.Compile();
    const TRENFAState* outer = nullptr;
    for (const TRELoopStateItem& item : TREStageAccess::Program(regExp).LoopStates) {
      if (item.Transition->Kind == nkLoop && (outer == nullptr || item.Transition->LoopIndex < outer->LoopIndex)) {
        outer = item.Transition;
      }
    }
    return outer == nullptr ? lkAny : outer->LoopKind;
  };
  const struct {
    const char16_t* Pattern;
    TRELoopKind Kind;
  } cases[] = {
      {u"</?[a-z]", lkPossessive},
      {u"a?a", lkGreedy},
      {u"(?:\\s[^>]*)?>", lkPossessive},
      {u"(?:ab)?c", lkPossessive},
      {u"(?:ab)?a", lkGreedy},
      // A choice left in the body ('\\w*' before '\\w') keeps the loop greedy.
      {u"(?:\\s\\w*)?\\w", lkGreedy},
      {u"(?:a|b)?c", lkGreedy},
      // The inner loop first, then the outer one, whose body it leaves straight.
      {u"(?:x(?:yz)?)?w", lkPossessive},
      // 'y' may follow where the inner loop gave back: both stay greedy.
      {u"(?:x(?:yz)?)?y", lkGreedy},
      {u"(?:x(?:yz)?)?x", lkGreedy},
      {u"(?:\\sa)??b", lkReluctant},
  };
  for (const auto& c : cases) EXPECT_EQ(outerLoopKind(c.Pattern), c.Kind) << WideToUtf8(c.Pattern);
}

TEST(QuickSearch, FindsEveryOccurrenceWithFolding) {
  const std::u16string subject = u"aAaxABCabcＡＢＣ";
  TREQuickSearch search;
  search.SetFindText(u"ABC");
  search.SetOptions({coIgnoreCase});
  std::vector<int> found;
  for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
    found.push_back(search.GetMatchPos());
  }
  EXPECT_EQ(found, (std::vector<int>{5, 8}));

  search.SetOptions(TRECompareOptions{coIgnoreCase, coIgnoreWidth});
  found.clear();
  for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
    found.push_back(search.GetMatchPos());
  }
  EXPECT_EQ(found, (std::vector<int>{5, 8, 11}));
}

// Under ignore-case a text without cased letters is searched exactly; one
// with them still finds every case form.
TEST(QuickSearch, IgnoreCaseWithAndWithoutCasedLetters) {
  const std::u16string subject = u"〒100 k K ſ 〒";
  TREQuickSearch search;
  search.SetOptions({coIgnoreCase});
  auto positions = [&](const char16_t* text) {
    search.SetFindText(text);
    std::vector<int> found;
    for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
      found.push_back(search.GetMatchPos());
    }
    return found;
  };
  EXPECT_EQ(positions(u"〒"), (std::vector<int>{1, 12}));
  EXPECT_EQ(positions(u"k"), (std::vector<int>{6, 8}));
  EXPECT_EQ(positions(u"S"), (std::vector<int>{10}));
  EXPECT_EQ(search.Options(), TRECompareOptions{coIgnoreCase});
}

TEST(QuickSearch, OverlapsShortTextsAndSurrogates) {
  TREQuickSearch search;
  search.SetFindText(u"aa");
  const std::u16string as = u"aaaa";
  std::vector<int> found;
  for (bool ok = search.Exec(as.data(), 4); ok; ok = search.ExecNext()) found.push_back(search.GetMatchPos());
  EXPECT_EQ(found, (std::vector<int>{1, 2, 3}));

  const std::u16string subject = u"x\U00020BB7y\U00020BB7z";
  search.SetFindText(u"\U00020BB7z");
  ASSERT_TRUE(search.Exec(subject.data(), static_cast<int>(subject.size())));
  EXPECT_EQ(search.GetMatchPos(), 5);

  search.SetFindText(u"ガキ");
  search.SetOptions({coIgnoreWidth});
  const std::u16string halfWidth = u"xｶﾞｷ";
  ASSERT_TRUE(search.Exec(halfWidth.data(), static_cast<int>(halfWidth.size())));
  EXPECT_EQ(search.GetMatchPos(), 2);
  EXPECT_EQ(search.MatchLength(), 3);
}

// Long folded scans look units up in a table of possible starts; they must
// find what the short scans find.
TEST(QuickSearch, LongFoldedScans) {
  struct TCase {
    const char16_t* Text;
    TRECompareOptions Options;
    const char16_t* Occurrence;
  };
  const TCase cases[] = {
      {u"ガキ", {coIgnoreWidth}, u"ｶﾞｷ"},
      {u"ホテル", {coIgnoreWidth, coIgnoreKana}, u"ほてる"},
      {u"hotel", {coIgnoreCase}, u"HoTeL"},
      {u"sa", {coIgnoreCase}, u"ſA"},
  };
  for (const TCase& c : cases) {
    std::u16string subject(5000, u'x');
    subject += c.Occurrence;
    subject += u"ｶ";
    subject += c.Occurrence;
    TREQuickSearch search;
    search.SetFindText(c.Text);
    search.SetOptions(c.Options);
    std::vector<int> found;
    for (bool ok = search.Exec(subject.data(), static_cast<int>(subject.size())); ok; ok = search.ExecNext()) {
      found.push_back(search.GetMatchPos());
    }
    const int length = static_cast<int>(std::u16string(c.Occurrence).size());
    EXPECT_EQ(found, (std::vector<int>{5001, 5002 + length})) << WideToUtf8(c.Text);
  }
}

TEST(QuickSearch, LongTextWithSkipTable) {
  std::u16string subject(500, u'x');
  subject += u"needle in hay";
  TREQuickSearch search;
  search.SetFindText(u"needle");
  ASSERT_TRUE(search.Exec(subject.data(), static_cast<int>(subject.size())));
  EXPECT_EQ(search.GetMatchPos(), 501);
  search.SetFindText(u"needles");
  EXPECT_FALSE(search.Exec(subject.data(), static_cast<int>(subject.size())));
}

// The searcher against a fold-by-fold comparison at every place, for every
// start and window end, under each set of folds: subjects are built from
// each literal's forms under all folds (cases, widths, kana, a half-width
// letter with a sound mark after it) among filler, surrogate pairs and lone
// halves, so occurrences meet the window end and sound marks that join.
TEST(QuickSearch, AgreesWithComparingAtEveryPlace) {
  const std::u16string texts[] = {
      u"hotel", u"HoTeL", u"ホテル", u"ほてる", u"ﾎﾃﾙ", u"ガキ", u"ｶﾞｷ", u"sk", u"テ", u"ホテ",
      u"\U00020BB7z", u"z\U00020BB7", u"hotelホテルhotelホテル", u"abcdefghijklmnopq", u"〒100", u"Ａb",
      u"é", u"ǅ", u"\\x", u"ﾃﾞ", u"ア゛",
  };
  const TRECompareOptions all{coIgnoreCase, coIgnoreWidth, coIgnoreKana};
  const std::u16string fillers[] = {u"x", u"h", u"ﾞ", u"ﾟ", u"ｶ", u"\U00020BB7", u"\xd842", u"\xdfb7", u" ", u"テ"};
  std::mt19937 random(4127);
  for (const std::u16string& text : texts) {
    std::u16string subject;
    while (subject.size() < 60) {
      if (random() % 3 == 0) {
        subject += fillers[random() % std::size(fillers)];
        continue;
      }
      // One of the text's forms: each character as written or as any of
      // its variants, a half-width letter now and then with a sound mark.
      const char16_t* p = text.data();
      const char16_t* end = p + text.size();
      while (p < end) {
        int units = 1;
        const char32_t c = ReadCodePoint(p, end, units);
        std::vector<char32_t> forms = FoldVariants(c, all);
        forms.push_back(c);
        const char32_t form = forms[random() % forms.size()];
        AppendCodePoint(subject, form);
        if (form >= 0xFF66 && form <= 0xFF9D && random() % 4 == 0) subject += random() % 2 ? u'ﾞ' : u'ﾟ';
        p += units;
      }
    }
    const char16_t* begin = subject.data();
    const int size = static_cast<int>(subject.size());
    for (int bits = 0; bits < 8; ++bits) {
      const TRECompareOptions options = TRECompareOptions::FromBits(static_cast<uint8_t>(bits));
      TREQuickSearch search;
      search.SetFindText(text);
      search.SetOptions(options);
      search.Compile();
      for (int end = 0; end <= size; ++end) {
        // Where an occurrence begins, and its units, with this window end.
        std::vector<int> spans(end + 1, 0);
        for (int at = 0; at < end; ++at) {
          FoldedEqual(text.data(), static_cast<int>(text.size()), begin + at, begin + end, options, spans[at]);
        }
        for (int start = 0; start <= end; ++start) {
          int expected = start;
          while (expected < end && spans[expected] == 0) ++expected;
          int units = -1;
          const char16_t* found = search.Find(begin + start, begin + end, units);
          const std::string where = WideToUtf8(text) + " options " + std::to_string(bits) + " start " +
                                    std::to_string(start) + " end " + std::to_string(end);
          if (expected == end) {
            ASSERT_EQ(found, nullptr) << where;
          } else {
            ASSERT_EQ(found, begin + expected) << where;
            ASSERT_EQ(units, spans[expected]) << where;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace mxre
