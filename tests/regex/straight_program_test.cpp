#include "regex/straight_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/mx_regexp.h"
#include "regex/testing/stage_access.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

// The steps of the compiled pattern in short: T test, R repeat, U and V
// those of one unit compared in place (with the group they capture), | an
// alternative of the whole pattern and ! its end, O one of the literals after it, (?= (?! ) a look-ahead, B/E group begin and end, ( ) an optional loop;
// "-" when the program is not straight.
std::string Outline(const char16_t* pattern) {
  TMxRegExp regExp;
  regExp.SetExpression(pattern);
  regExp.Compile();
  const TREProgram& program = TREStageAccess::Program(regExp);
  // No look-around counts as one code: every straight look-ahead shows its body.
  const std::vector<TRECode*> noOneCodeLookArounds(program.StateList.TransitionCount(), nullptr);
  TREStraightSteps steps;
  if (!BuildStraightProgram(program, &noOneCodeLookArounds, steps)) return "-";
  std::string outline;
  for (const TREStraightStep& step : steps) {
    if (!outline.empty()) outline += ' ';
    const std::string group = step.Group >= 0 ? std::to_string(step.Group) : "";
    switch (step.Kind) {
      case TREStraightStepKind::Test: outline += "T" + group; break;
      case TREStraightStepKind::Repeat: outline += "R" + group; break;
      case TREStraightStepKind::Unit: outline += "U" + group; break;
      case TREStraightStepKind::UnitRepeat: outline += "V" + group; break;
      case TREStraightStepKind::LookAround: outline += "L"; break;
      case TREStraightStepKind::GroupBegin: outline += "B" + group; break;
      case TREStraightStepKind::GroupEnd: outline += "E" + group; break;
      case TREStraightStepKind::OptionalBegin: outline += "("; break;
      case TREStraightStepKind::OptionalEnd: outline += ")"; break;
      case TREStraightStepKind::Alternative: outline += "|"; break;
      case TREStraightStepKind::Accept: outline += "!"; break;
      case TREStraightStepKind::LookAheadBegin: outline += step.Transition->Kind == nkAheadMatch ? "(?=" : "(?!"; break;
      case TREStraightStepKind::LookAheadEnd: outline += ")"; break;
      case TREStraightStepKind::OneOf: outline += "O"; break;
    }
  }
  return outline;
}

TEST(StraightProgram, OnlyProgramsWithoutChoicesAreStraight) {
  const struct {
    const char16_t* Pattern;
    const char* Outline;
  } cases[] = {
      {u"[A-Z][a-z]+", "T R"},
      {u"(\\w)\\1", "T1 T"},
      {u"(?i)k\\d-\\d", "T T U T"},
      {u"(\\d+)-(\\d+)", "R1 U R2"},
      {u"(a(b)c)", "B1 U U2 U E1"},
      // '/?' and the optional group give nothing back to what follows.
      {u"</?[a-z][a-z0-9]*(?:\\s[^>]*)?>", "U V T R ( T R ) U"},
      {u"a(?:(b)(?:(c)y)?x)?", "U ( U1 ( U2 U ) U )"},
      {u"Sherlock|Watson|x", "| T ! | T ! U"},
      {u"(a)b|(c\\d*)x", "| U1 U ! B2 U R E2 U"},
      // Literals that begin with different units: at most one matches.
      {u"a(?:b|c)d", "U O U U U"},
      {u"(?m)^\\d{2} (?:WARN|ERROR)\\b", "T R U O T T T"},
      {u"a(?:bc|bd)e", "-"},
      {u"(?i)a(?:b|c)d", "-"},
      {u"a(?:b|c|)d", "-"},
      {u"a(?:b|c\\d)d", "-"},
      {u"a*|ab", "| V ! T"},
      {u"a*a|b", "-"},
      {u"\\b\\w+(?=\\s+Street)", "T R (?= R T )"},
      {u"\\d+(?=\\s*円)", "R (?= R U )"},
      // The negative look-ahead may fail at the longest run of digits only.
      {u"\\d+(?!\\s*円)", "-"},
      {u"(?=(a))a", "-"},
      {u"\\d(?<=\\d)", "-"},
      {u"a*a", "-"},
      {u"(?:ab)*a", "-"},
      {u"(?:\\s\\w*)?\\w", "-"},
      {u"(?:a|b)?c", "-"},
      {u"a(*COMMIT)b", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outline(c.Pattern), c.Outline) << WideToUtf8(c.Pattern);
}

// Every match of a find-all with its groups ("-" for a group without a
// capture).
std::string FindAll(const char16_t* pattern, const char16_t* subject, TOptimizeKind optimize) {
  TMxRegExp regExp;
  regExp.Optimize = optimize;
  regExp.SetExpression(pattern);
  std::string found;
  for (bool ok = regExp.Exec(subject); ok; ok = regExp.ExecNext()) {
    for (int group = 0; group <= regExp.GetGroupCount(); ++group) {
      const TGroup& g = regExp.Groups()[group];
      found += g.GetSuccess() ? std::to_string(g.GetIndex()) + ":" + WideToUtf8(g.GetStrings()) : "-";
      found += group < regExp.GetGroupCount() ? " " : "; ";
    }
  }
  return found;
}

// A failing optional loop undoes every capture made in it, also those of
// optional loops inside it that had ended.
TEST(StraightProgram, SameMatchesAndGroupsAsTheGeneralRun) {
  const struct {
    const char16_t* Pattern;
    const char16_t* Subject;
    const char* Found;
  } cases[] = {
      {u"a(?:(b)(c)x)?d*", u"abcd", "1:a - -; "},
      {u"a(?:(b)(?:(c)y)?x)?", u"abcyz abx", "1:a - -; 7:abx 8:b -; "},
      {u"<(/?)([a-z]+)(?:\\s([^>]*))?>", u"<a href=x></a>",
       "1:<a href=x> 2: 2:a 4:href=x; 11:</a> 12:/ 13:a -; "},
      // A character of two units is compared whole.
      {u"(\\w)\\1", u"abb\U0002000B\U0002000Bc", "2:bb 2:b; 4:\U0002000B\U0002000B 4:\U0002000B; "},
      {u"(?i)(\\w)\\1", u"aAb", "1:aA 1:a; "},
      {u"(\\w)\\1", u"a", ""},
      // The search passes over the starts without a character twice in a
      // row, pairs of two units included.
      {u"(\\w)\\1", u"xyzzy aab\U0002000B\U0002000C\U0002000Cqq",
       "3:zz 3:z; 7:aa 7:a; 12:\U0002000C\U0002000C 12:\U0002000C; 16:qq 16:q; "},
      {u"(.)\\1", u"aaa", "1:aa 1:a; "},
      {u"(.)\\1x", u"aab aaax", "6:aax 6:a; "},
      // Line tops up to the end of the subject, the last an empty line.
      {u"(?m)^(.)\\1", u"ab\ncc\nd\n", "4:cc 4:c; "},
      // A failed alternative's captures are undone before the next is tried.
      {u"(a)(x)|(a)y|(b)", u"ay b ax", "1:ay - - 1:a -; 4:b - - - 4:b; 6:ax 6:a 7:x - -; "},
      {u"(?<=x)(\\d+)(?!\\d)", u"x12 y3 x4", "2:12 2:12; 9:4 9:4; "},
      // Look-aheads of more than one code: inside an optional loop, and a
      // negative one whose body fails inside its own optional loop.
      {u"a(?:b(?=c\\d)\\w)?(\\w)", u"abc1 abcx", "1:abc1 4:1; 6:ab 7:b; "},
      {u"(\\d)x(?!(?:y\\d)?円)", u"1x円 2xy3円 3xy 4x", "11:3x 11:3; 15:4x 15:4; "},
      // A group of literals with different first units, also one that fails
      // inside an optional loop or runs into the end of the subject.
      {u"(a(?:bc|d))?e", u"abce ade abe e", "1:abce 1:abc; 6:ade 6:ad; 12:e -; 14:e -; "},
      {u"(?:ab|c)(d)?", u"abd cx ab", "1:abd 3:d; 5:c -; 8:ab -; "},
      {u"x(?:y|zz)", u"xz xzz xy", "4:xzz; 8:xy; "},
      // Runs whose ASCII units the steps answer themselves: a run longer
      // than the few units taken in place, one that goes on into wider
      // units, and one whose count ends inside the wider units.
      {u"<([a-z]+)(\\s[^>]*)?>", u"<abcdefghij x=ホテルabcdefghijk><b>",
       "1:<abcdefghij x=ホテルabcdefghijk> 2:abcdefghij 12: x=ホテルabcdefghijk; 30:<b> 31:b -; "},
      {u"[a-zあ-ん]{3,10}\\d", u"abcdefghあいう1 abcdefghijkl1", "2:bcdefghあいう1; 16:cdefghijkl1; "},
      {u"(?i)[a-z]+\\d", u"ABC1 \u017Fk2 \u212A3", "1:ABC1; 7:k2; "},
      // Tests before a group and its reference run before the attempt is
      // set up; the reference after it.
      {u"\\d{2}-(\\w)\\1", u"12-aa 34-ab 56-\u3042\u3042", "1:12-aa 4:a; 13:56-ああ 16:あ; "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindAll(c.Pattern, c.Subject, opBoth), c.Found) << WideToUtf8(c.Pattern);
    EXPECT_EQ(FindAll(c.Pattern, c.Subject, opNone), c.Found) << WideToUtf8(c.Pattern) << " without optimisation";
  }
}

}  // namespace
}  // namespace mxre
