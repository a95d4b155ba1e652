#include "text/cp932.h"

#include <gtest/gtest.h>

#include "text/page_text.h"

namespace stf {
namespace {

TEST(Utf8ToAnsi, KeepsWhatCodePage932Holds) {
  EXPECT_EQ(Utf8ToAnsi("ＡＢＣ ｱｲｳ 漢字 ①～"), "ＡＢＣ ｱｲｳ 漢字 ①～");
  EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(Utf8ToAnsi, TurnsEachMissingCharacterIntoOneQuestionMark) {
  EXPECT_EQ(Utf8ToAnsi("𠮷野家"), "?野家");           // astral: one character, one "?"
  EXPECT_EQ(Utf8ToAnsi("caf\xc3\xa9"), "caf?");        // é has no code page 932 form
  EXPECT_EQ(Utf8ToAnsi("\xe2\x80\x93"), "?");          // en dash
  EXPECT_EQ(NormalizeWidth(Utf8ToAnsi("1\xe2\x80\x93" "2")), "1-2");
}

TEST(Utf8ToAnsi, InvalidUtf8GivesEmptyText) {
  for (const char* bad : {"abc\xff", "\xc0\xaf", "\xe3\x81", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
    EXPECT_EQ(Utf8ToAnsi(bad), "") << bad;
  }
}

TEST(Utf8ToCp932, WritesByteExactShiftJis) {
  EXPECT_EQ(Utf8ToCp932("施設ID"), "\x8e\x7b\x90\xdd" "ID");
  EXPECT_EQ(Utf8ToCp932("ｱ"), "\xb1");
  EXPECT_EQ(Utf8ToCp932("①"), "\x87\x40");
  EXPECT_EQ(Utf8ToCp932("～"), "\x81\x60");
  EXPECT_EQ(Utf8ToCp932("𠮷a"), "?a");
  EXPECT_EQ(Cp932ToUtf8("\x8e\x7b\x90\xdd" "ID"), "施設ID");
}

TEST(Utf8ToCp932, EachBrokenSequenceBecomesOneQuestionMark) {
  const struct {
    const char* utf8;
    const char* cp932;
  } cases[] = {
      {"a\xe3\x81\"b", "a?\"b"},           // a three-byte character cut after two bytes
      {"\x81\x82x", "?x"},                   // stray continuation bytes
      {"\xc0\xafz", "?z"},                   // overlong "/"
      {"\xed\xa0\x80", "?"},                // an encoded surrogate
      {"\xff\"\xe3\x81\x82", "?\"\x82\xa0"}, // a bad lead byte before a good あ
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(Utf8ToCp932, TextFromUtf8ToAnsiRoundTrips) {
  // Characters with several Unicode forms in code page 932 settle on one,
  // so the file bytes are the same whichever form the page used.
  for (const char* text : {"〜", "～", "∥", "－", "−", "¬", "￢", "①", "ｶﾞ", "髙"}) {
    const std::string ansi = Utf8ToAnsi(text);
    EXPECT_EQ(Utf8ToCp932(ansi), Utf8ToCp932(Cp932ToUtf8(Utf8ToCp932(ansi)))) << text;
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(ansi)), ansi) << text;
  }
}

TEST(Utf16, ConvertsBothWaysWithSurrogatePairs) {
  const std::u16string wide = u"〒100 𠮷";
  EXPECT_EQ(Utf8ToUtf16IfValid("〒100 𠮷"), wide);
  EXPECT_EQ(Utf16ToUtf8(wide), "〒100 𠮷");
  EXPECT_FALSE(Utf8ToUtf16IfValid("\xff").has_value());
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace stf
