// Long and deeply nested patterns compile on a small thread stack: flat ones
// succeed, nested ones beyond the nesting limit are refused with a compile
// error; neither may exhaust the stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/parser.h"
#include "regex/wide_text.h"
#include "tests/support/stack_thread.h"

namespace mxre {
namespace {

constexpr size_t SmallStack = 256 * 1024;
// Room for a pattern nested right at the limit, sanitizer frames included.
constexpr size_t LimitStack = 1024 * 1024;

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  repeated.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// "(accepted)" or the compile error, obtained on a stack of the given size.
std::string CompileOnStack(const std::string& pattern, size_t stackSize = SmallStack) {
  std::string outcome;
  stf::test::RunOnStack(stackSize, [&pattern, &outcome] {
    try {
      TMxRegExp regex;
      regex.SetExpression(Utf8ToWideReplacingInvalid(pattern));
      regex.Compile();
      outcome = "(accepted)";
    } catch (const EMxRegExpCompile& error) {
      outcome = error.what();
    }
  });
  return outcome;
}

std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  return Repeat(open, depth) + inner + Repeat(close, depth);
}

const std::string NestingError = "入れ子が深すぎます（上限は 250 段です）";

struct TShapeCase {
  const char* Name;
  std::string Pattern;
  bool Accepted;  // otherwise refused by the nesting limit
};

// Each shape at ten times the size that once overflowed an 8 MB stack.
TEST(CompileStackTest, LongAndDeepShapesEndWithResultOrNestingError) {
  const TShapeCase Cases[] = {
      {"alternatives", Repeat("a|", 520000), true},
      {"shorthand classes", Repeat("\\d", 1070000), true},
      {"inline options", Repeat("(?i)a", 580000), true},
      {"inline options with alternatives", Repeat("(?i)a", 1000) + "|" + Repeat("(?-i)b", 1000), true},
      {"keeps", Repeat("a\\K", 100000), true},
      {"comments", Repeat("(?#c)", 200000) + "a", true},
      {"quote ends", Repeat("\\E", 200000) + "a", true},
      {"nested groups", Nested("(", "a", ")", 310000), false},
      {"nested non-capturing groups", Nested("(?:", "a", ")", 310000), false},
      {"nested conditionals", "(a)" + Nested("(?(1)", "b", ")", 300000), false},
      {"nested look-aheads", Nested("(?=", "a", ")", 310000), false},
      {"option scopes with alternatives", Repeat("(?i)a|", 5000) + "b", false},
  };
  for (const TShapeCase& shape : Cases) {
    const std::string outcome = CompileOnStack(shape.Pattern);
    if (shape.Accepted) {
      EXPECT_EQ(outcome, "(accepted)") << shape.Name;
    } else {
      EXPECT_NE(outcome.find(NestingError), std::string::npos) << shape.Name << ": " << outcome.substr(0, 200);
    }
  }
}

// The limit itself is usable, one more level is not. The descent goes as
// deep as the limit only here, so these get the larger stack.
TEST(CompileStackTest, NestingLimitIsExact) {
  EXPECT_EQ(CompileOnStack(Nested("(", "a", ")", MaxNestingDepth), LimitStack), "(accepted)");
  EXPECT_EQ(CompileOnStack(Nested("(?:", "a", ")*", MaxNestingDepth), LimitStack), "(accepted)");
  // A group deep down followed by a run of items sits deepest in its level.
  EXPECT_EQ(CompileOnStack(Nested("(", "a", ")" + Repeat("\\d", 16), MaxNestingDepth), LimitStack), "(accepted)");
  EXPECT_EQ(CompileOnStack("(?x)" + Nested("( ", "a", " )", MaxNestingDepth), LimitStack), "(accepted)");
  const std::string overLimit = CompileOnStack(Nested("(", "a", ")", MaxNestingDepth + 1), LimitStack);
  EXPECT_NE(overLimit.find(NestingError), std::string::npos) << overLimit.substr(0, 200);
  // Scopes the parser counts on its own heap stack obey the same limit.
  EXPECT_EQ(CompileOnStack(Repeat("(?i)a|", MaxNestingDepth) + "b", LimitStack), "(accepted)");
  EXPECT_NE(CompileOnStack(Repeat("(?i)a|", MaxNestingDepth + 1) + "b").find(NestingError), std::string::npos);
}

}  // namespace
}  // namespace mxre
