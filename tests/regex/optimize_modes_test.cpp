// Every Optimize setting must give the answers of opNone: random patterns
// (folds, callouts, verbs, look-around, back references, anchors) over
// random subjects, every match of a find-all with its groups and mark.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

class TPatternMaker {
 public:
  explicit TPatternMaker(unsigned seed) : random_(seed) {}

  std::u16string Pattern() {
    repeatedReference_ = false;
    std::u16string pattern = Sequence(0);
    if (Pick(4) == 0) pattern += u"|" + Sequence(1);
    return pattern;
  }

  std::u16string Subject() {
    static const char16_t* const pieces[] = {u"a", u"b",  u"A",  u"k",  u"K", u"ガ", u"ｶﾞ", u"ｶ", u"か",
                                             u"カ", u"1", u" ",  u"\n", u"x", u"ab", u"ﾞ",  u"ﾎﾃﾙ", u"ホテル"};
    std::u16string subject;
    // The memo starts only after some back-tracks: a repeated reference
    // needs a subject long enough to be tried again under it.
    for (int i = repeatedReference_ ? 8 + Pick(10) : Pick(10); i > 0; --i) subject += pieces[Pick(std::size(pieces))];
    return subject;
  }

  TREOptions Options() {
    TREOptions options;
    if (Pick(3) == 0) options.Include(roIgnoreCase);
    if (Pick(3) == 0) options.Include(roIgnoreWidth);
    if (Pick(4) == 0) options.Include(roIgnoreKana);
    if (Pick(4) == 0) options.Include(roMultiLine);
    if (Pick(5) == 0) options.Include(roSingleLine);
    if (Pick(12) == 0) options.Include(roAutoCallout);
    return options;
  }

 private:
  int Pick(size_t count) { return static_cast<int>(random_() % count); }

  std::u16string Sequence(int depth) {
    std::u16string sequence = Item(depth);
    for (int i = Pick(4); i > 0; --i) sequence += Item(depth);
    return sequence;
  }

  std::u16string Item(int depth) {
    static const char16_t* const leaves[] = {
        u"a",    u"b",     u"ab",     u"k",     u"ガ",   u"カ",     u"か",    u"ホテル", u"[ab]", u"[^a]",
        u"[^ガ]", u"[ｶ-ｺ]", u"[a-zA-Z]", u"\\w",  u"\\d",  u"\\s",    u".",     u"x",      u"\\W",  u"[^\\d]"};
    static const char16_t* const zeroWidth[] = {
        u"^",     u"$",      u"\\A",    u"\\z",      u"\\Z",       u"\\b",     u"\\B",       u"\\G",
        u"(?C1)", u"(?C2)",  u"(?C3)",  u"(*SKIP)",  u"(*PRUNE)",  u"(*COMMIT)", u"(*THEN)", u"(*MARK:m)",
        u"(*SKIP:m)", u"(*FAIL)", u"(*ACCEPT)", u"\\K", u"\\1",   u"\\k<n>",  u"(?<=a)",   u"(?<!b)"};
    static const char16_t* const quantifiers[] = {u"*", u"+", u"?", u"*?", u"+?", u"{2}", u"{1,3}", u"*+", u"++"};
    const int kind = depth > 2 ? Pick(20) : Pick(32);
    std::u16string item;
    if (kind < 14) {
      item = leaves[Pick(std::size(leaves))];
    } else if (kind < 20) {
      const std::u16string step = zeroWidth[Pick(std::size(zeroWidth))];
      // A repeated reference to a group that may be empty depends on the
      // group's text at every repetition, not on the position alone.
      const bool reference = step == u"\\1" || step == u"\\k<n>";
      if (!reference || Pick(2) == 0) return step;
      return step + quantifiers[Pick(std::size(quantifiers))];
    } else if (kind < 23) {
      item = u"(" + Sequence(depth + 1) + u"|" + (Pick(3) == 0 ? u"" : Sequence(depth + 1)) + u")";
    } else if (kind < 25) {
      item = u"(?<n>" + Sequence(depth + 1) + u")";
    } else if (kind < 26) {
      item = u"(?:" + Sequence(depth + 1) + u")";
    } else if (kind < 27) {
      return (Pick(2) ? u"(?=" : u"(?!") + Sequence(depth + 1) + u")";
    } else if (kind < 28) {
      return u"(?<=" + Item(depth + 1) + u")";
    } else if (kind < 29) {
      item = u"(?>" + Sequence(depth + 1) + u")";
    } else if (kind < 30) {
      item = u".*";
    } else {
      // A group that may be empty, then repeats of a reference to it: the
      // text the repeat compares with differs between attempts.
      static const char16_t* const runs[] = {u".*", u"\\w*", u".*?", u"[ab]*"};
      repeatedReference_ = true;
      return u"(?<n>" + (Pick(2) ? runs[Pick(std::size(runs))] : Sequence(depth + 1)) + u"|)\\k<n>" +
             quantifiers[Pick(std::size(quantifiers))];
    }
    if (Pick(3) == 0) item += quantifiers[Pick(std::size(quantifiers))];
    return item;
  }

  std::mt19937 random_;
  bool repeatedReference_ = false;
};

// Callout 1 passes, 2 takes one unit when one is left, 3 fails on odd
// positions: enough to tell a callout assumed zero-width from one that is not.
void Callout(TMxRegExp&, PCalloutData data, bool& isMatch, int& matchLength) {
  isMatch = true;
  if (data->CalloutNumber == 2) matchLength = 1;
  if (data->CalloutNumber == 3) isMatch = data->CurrentPosition % 2 == 0;
}

constexpr int MaxMatches = 20;

// The outcome of a find-all as text: every match with its groups and mark,
// or the error that ended it.
std::string FindAll(const std::u16string& pattern, TREOptions options, const std::u16string& subject,
                    TOptimizeKind optimize, bool& compiled) {
  TMxRegExp regExp;
  regExp.Optimize = optimize;
  regExp.SetOptionSet(options);
  regExp.SetExpression(pattern);
  regExp.OnCallout = Callout;
  std::string outcome;
  compiled = true;
  try {
    regExp.Compile();
  } catch (const EMxRegExp&) {
    compiled = false;
    return outcome;
  }
  try {
    int matches = 0;
    for (bool found = regExp.Exec(subject); found && matches < MaxMatches; found = regExp.ExecNext(), ++matches) {
      for (int group = 0; group <= regExp.GetGroupCount(); ++group) {
        const TGroup& g = regExp.Groups()[group];
        outcome += g.GetSuccess() ? std::to_string(g.GetIndex()) + ":" + WideToUtf8(g.GetStrings()) : "-";
        outcome += ' ';
      }
      outcome += "mark=" + WideToUtf8(regExp.GetRegMark()) + "; ";
    }
  } catch (const std::exception& error) {
    // Compared like a result: the same error must end every mode's search.
    outcome += std::string("error: ") + error.what();
  }
  return outcome;
}

TEST(OptimizeModes, SameAnswersAsWithoutOptimisation) {
  TPatternMaker maker(20261213);
  int compared = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::u16string pattern = maker.Pattern();
    const TREOptions options = maker.Options();
    const std::u16string subject = maker.Subject();
    bool compiled = false;
    const std::string expected = FindAll(pattern, options, subject, opNone, compiled);
    for (TOptimizeKind optimize : {opCompileOnly, opRuntimeOnly, opBoth}) {
      bool modeCompiled = false;
      const std::string actual = FindAll(pattern, options, subject, optimize, modeCompiled);
      ASSERT_EQ(modeCompiled, compiled) << WideToUtf8(pattern) << " optimize " << optimize;
      ASSERT_EQ(actual, expected) << WideToUtf8(pattern) << " options " << options.Bits() << " over \""
                                  << WideToUtf8(subject) << "\" optimize " << optimize;
    }
    compared += compiled;
  }
  EXPECT_GT(compared, 600);
}

// Steps of fixed lengths, then literals one of which every match holds at
// a fixed offset, then more: the search for those literals steps back from
// each occurrence, past surrogate pairs that a code takes as one character
// or as two, lone surrogates, folds, line tops, look-arounds and verbs.
class TOffsetPatternMaker {
 public:
  explicit TOffsetPatternMaker(unsigned seed) : random_(seed) {}

  std::u16string Pattern() {
    static const char16_t* const steps[] = {
        u"\\d",   u".",       u"[^a]",    u"\\w{2}",  u"x",          u"ホ",      u"(\\w)", u"(?=\\w)",
        u"(?<!b)", u"\\b",    u"^",       u"\\G",     u"(?i:[k-l])", u"\xD842",  u"[ｶ-ｺ]", u"\\s",
        u"(?:a|b)", u"\\K",   u"(*MARK:m)", u".{2}",  u"(?i)"};
    static const char16_t* const literals[] = {u"(?:ab|ホテル)", u"ab", u"(?:WARN|ERROR)", u"(?:ab|)cd",
                                               u"\xDFB7x",      u"(?:WA|WE)", u"(?<n>cd|ab)"};
    static const char16_t* const tails[] = {u"",       u"\\b",    u"\\1",      u"(?!a)",   u"x?", u"(*SKIP)",
                                            u"(*PRUNE)", u"$",     u"\\w*",     u"(*COMMIT)", u".", u"(*ACCEPT)"};
    std::u16string pattern;
    for (int i = 1 + Pick(4); i > 0; --i) pattern += steps[Pick(std::size(steps))];
    pattern += literals[Pick(std::size(literals))];
    return pattern + tails[Pick(std::size(tails))];
  }

  std::u16string Subject() {
    static const char16_t* const pieces[] = {u"ab",   u"cd",  u"WARN", u"ERROR", u"WE", u"ホテル", u"ﾎﾃﾙ",  u"ホ",
                                             u"\U00020BB7", u"\xD842", u"\xDFB7", u"\n", u"\r\n", u"1",   u"x",  u"k",
                                             u"K",    u"\u212A", u" ",   u"ｶﾞ",  u"a",  u"b"};
    std::u16string subject;
    for (int i = 4 + Pick(14); i > 0; --i) subject += pieces[Pick(std::size(pieces))];
    return subject;
  }

  TREOptions Options() {
    TREOptions options;
    if (Pick(4) == 0) options.Include(roIgnoreCase);
    if (Pick(6) == 0) options.Include(roIgnoreWidth);
    if (Pick(2) == 0) options.Include(roMultiLine);
    return options;
  }

 private:
  int Pick(size_t count) { return static_cast<int>(random_() % count); }

  std::mt19937 random_;
};

TEST(OptimizeModes, LiteralsAtAFixedOffset) {
  TOffsetPatternMaker maker(20261214);
  int offsetSearches = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string pattern = maker.Pattern();
    const TREOptions options = maker.Options();
    const std::u16string subject = maker.Subject();
    bool compiled = false;
    const std::string expected = FindAll(pattern, options, subject, opNone, compiled);
    if (!compiled) continue;
    for (TOptimizeKind optimize : {opRuntimeOnly, opBoth}) {
      bool modeCompiled = false;
      ASSERT_EQ(FindAll(pattern, options, subject, optimize, modeCompiled), expected)
          << WideToUtf8(pattern) << " options " << options.Bits() << " over \"" << WideToUtf8(subject)
          << "\" optimize " << optimize;
    }
    TMxRegExp regExp;
    regExp.SetOptionSet(options);
    regExp.SetExpression(pattern);
    regExp.Compile();
    offsetSearches += TREStageAccess::Plan(regExp).LeadCharMode == lcmOffsetLiterals;
  }
  EXPECT_GT(offsetSearches, 400);
}

// A greedy loop around one single-character code may run as a repeat of
// that code; inside another loop whose iterations may be empty it must
// still leave the captures of the general loop (found by random search).
TEST(OptimizeModes, OneCodeLoopsInsideLoopsKeepTheirCaptures) {
  const struct {
    const char16_t* Pattern;
    TREOptions Options;
    const char16_t* Subject;
  } cases[] = {
      {u"(((?<=a)(?=a)|c*)|^(?!b))*", {},
       u"ac  ba11\nc  bbbbabba\nc\n ba aababcacab\n a11cb aab11aca11aaa\nab1 baa1 a\n"},
      {u"(?:(?>(?>.\\s)+)){1,3}(?:[^a]+?[ab]((a{2})[ab]++\\d|[^a]*+)*)(^){0,2}", TREOptions{roIgnoreCase},
       u" abaab a aba a1aab1 \na1 a\n\nbbc1ab c  \naaaa\n\n abb \n\n\na  1aac\n1ab1 \nb\n\nba cc caccb1a\naa  "
       u"aa\nb b\n baaca1 ab\n a acbca1a1cb1"},
      {u"a{1,3}((?<=a)*?b*)*[ab]", TREOptions{roIgnoreCase, roMultiLine},
       u"b1 caa  b1\nb1bbabbaab1\n\naa\nbba1aacca\naa11\n\nabba\naa ba\n1cb11 bb\na\nbaaaacbbaca\nb 11aa1aa1a "
       u"b\nbcacbc11\n1b\nbabbcbc"},
      {u"(((?<=a)*?(?:ab\\d?)(^ab+(?=\\s+a)|[ab]*)*)(?:\\b(?<=a))*+[^a]+?)b", TREOptions{roMultiLine},
       u"\ncbb\n1aacba ccb\na1a1  \na1bc\nc  bbab\n1abacbaa1bb1cababacccba \n11cabca11abbaaac\nbbbacba\naa\na\n bb "
       u"\na"},
  };
  for (const auto& c : cases) {
    bool compiled = false;
    const std::string expected = FindAll(c.Pattern, c.Options, c.Subject, opNone, compiled);
    for (TOptimizeKind optimize : {opRuntimeOnly, opBoth}) {
      bool modeCompiled = false;
      EXPECT_EQ(FindAll(c.Pattern, c.Options, c.Subject, optimize, modeCompiled), expected)
          << WideToUtf8(c.Pattern) << " optimize " << optimize;
    }
  }
}

}  // namespace
}  // namespace mxre
