// Patterns that once took seconds and gigabytes to compile: wide bracket
// classes, classes of many repeated members, many optional groups in front
// of a call. Each must compile and give the right match; CTest's timeout
// guards the time.
#include <gtest/gtest.h>

#include <string>

#include "regex/mx_regexp.h"
#include "regex/wide_text.h"

namespace mxre {
namespace {

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  repeated.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

struct TCostCase {
  const char* Name;
  std::string Pattern;
  TREOptions Options;
  std::u16string Subject;
  std::u16string Match;  // the leftmost match expected
};

TEST(CompileCostTest, LargeClassesAndManyGroupsCompileAndMatch) {
  const std::string wholeRange = "[\\x{0}-\\x{10FFFF}]";
  const TCostCase Cases[] = {
      {"200 whole-range classes", Repeat(wholeRange, 200), {}, std::u16string(199, u'x') + u"\U00020BB7",
       std::u16string(199, u'x') + u"\U00020BB7"},
      {"whole-range class, ignore case and width", wholeRange + "b", {roIgnoreCase, roIgnoreWidth}, u"aB", u"aB"},
      {"200 whole-range classes, every fold", Repeat(wholeRange, 200), {roIgnoreCase, roIgnoreWidth, roIgnoreKana},
       std::u16string(200, u'x'), std::u16string(200, u'x')},
      {"full-width range, ignore case and width", "[\\x{FF21}-\\x{FF3A}]+", {roIgnoreCase, roIgnoreWidth},
       u"-aZ\uFF42-", u"aZ\uFF42"},
      {"hiragana range, ignore kana and width", "[\\x{3041}-\\x{3096}]+", {roIgnoreKana, roIgnoreWidth},
       u"-\u30AB\uFF76\u3042-", u"\u30AB\uFF76\u3042"},
      {"negated whole-range class", "a[^\\x{0}-\\x{10FFFF}]|b", {}, u"ab", u"b"},
      {"wide range, ignore case", "[\\x{100}-\\x{FFFF}]+", {roIgnoreCase}, u"a\u0100\u3042z", u"\u0100\u3042"},
      {"class of 100,000 shorthands", "[" + Repeat("\\d", 100000) + "]+", {}, u"ab123c", u"123"},
      {"class of mixed repeated shorthands", "[" + Repeat("\\d\\s\\w", 30000) + "]+", {}, u"-a 1-", u"a 1"},
  };
  for (const TCostCase& test : Cases) {
    TMxRegExp regex;
    regex.SetOptionSet(test.Options);
    regex.SetExpression(Utf8ToWideReplacingInvalid(test.Pattern));
    regex.Compile();
    ASSERT_TRUE(regex.Exec(test.Subject)) << test.Name;
    EXPECT_EQ(regex.Groups().GetItems(0).GetStrings(), test.Match) << test.Name;
  }
}

// The never-ending-recursion check looks at each node once. Matching such a
// pattern is the match engine's business; here it only has to compile.
TEST(CompileCostTest, ManyOptionalGroupsBeforeACallCompile) {
  for (const std::string& pattern : {Repeat("(a)?", 20000) + "(?1)", Repeat("(?:(a)?", 200) + "(?1)" +
                                         Repeat(")", 200), "(?<g>" + Repeat("(?:b)?", 20000) + "a(?&g)|c)"}) {
    TMxRegExp regex;
    regex.SetExpression(Utf8ToWideReplacingInvalid(pattern));
    regex.Compile();
    EXPECT_TRUE(regex.IsCompiled());
  }
}

}  // namespace
}  // namespace mxre
