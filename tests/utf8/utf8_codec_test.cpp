/*
 * Tests single-character UTF-8 decoding, including how many bytes a broken sequence covers, and
 * checks that AppendUtf8 and BeginsUtf8Char agree with it.
 */
#include "utf8/utf8_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TDecodeCase {
  const char* name;
  std::string text;
  bool valid;
  char32_t cp;         // when valid
  // The caller advances by length, so for a broken sequence it decides where decoding resumes.
  std::size_t length;  // bytes stepped over, also for a broken sequence
};

TEST(Utf8Codec, DecodesOneCharacterAndStepsOverABrokenSequenceWhole) {
  // "cut short" stops before "A" so the "A" is read next; five stray continuation bytes give a
  // length of 4, leaving the fifth for the next call.
  const TDecodeCase cases[] = {
      {"ascii", "A", true, U'A', 1},
      {"two bytes", "\xC3\xA9", true, 0xE9, 2},
      {"three bytes", "\xE3\x81\x82", true, 0x3042, 3},
      {"four bytes", "\xF0\xA0\xAE\xB7", true, 0x20BB7, 4},
      {"overlong", "\xC0\xAF", false, 0, 2},
      {"encoded surrogate", "\xED\xA0\x80", false, 0, 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, 4},
      {"cut short", "\xE3\x81" "A", false, 0, 2},
      {"stray continuation bytes", "\x80\x80\x80\x80\x80", false, 0, 4},
      {"no lead byte", "\xFF" "A", false, 0, 1},
  };
  for (const TDecodeCase& c : cases) {
    char32_t cp = 0;
    std::size_t length = 0;
    EXPECT_EQ(utf8::DecodeUtf8Char(c.text, 0, cp, length), c.valid) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    // cp is checked only for valid cases, because the cases give no value for a failure.
    if (c.valid) {
      EXPECT_EQ(cp, c.cp) << c.name;
    }
  }
}

TEST(Utf8Codec, AppendsWhatItDecodes) {
  // 0x7FF is the largest two-byte value and 0x10FFFF the largest code point.
  for (const char32_t cp : {char32_t{0x41}, char32_t{0x7FF}, char32_t{0xFFFD}, char32_t{0x10FFFF}}) {
    std::string text;
    utf8::AppendUtf8(text, cp);
    char32_t back = 0;
    std::size_t length = 0;
    ASSERT_TRUE(utf8::DecodeUtf8Char(text, 0, back, length));
    EXPECT_EQ(back, cp);
    // The decoder must consume exactly the bytes AppendUtf8 wrote.
    EXPECT_EQ(length, text.size());
  }
  EXPECT_TRUE(utf8::BeginsUtf8Char(0xE3));
  EXPECT_FALSE(utf8::BeginsUtf8Char(0x80));
  // 0x80 only continues a sequence; 0xF8 never begins one.
  EXPECT_FALSE(utf8::BeginsUtf8Char(0xF8));
}

}  // namespace
